// Gallery cells of the small controls: the separator, the pop-up arrow in each
// facing and the busy indicators in each frame.
#include "tools/gallery/gallery.h"

GALLERY_SECTION(small, 40) {
  sheet.heading("Separator", "separator");
  sheet.cell("horizontal 64x4", 64, 4, [](standin::Host& h, int left, int top) {
    h.paint(h.place("Separator", left, top, 64, 4));
  });
  sheet.cell("vertical 4x40", 4, 40, [](standin::Host& h, int left, int top) {
    h.paint(h.place("Separator", left, top, 4, 40));
  });

  const char* const facings[8] = {"0 right", "1 left", "2 up", "3 down",
                                  "4 small right", "5 small left", "6 small up", "7 small down"};
  for (bool enabled : {true, false}) {
    sheet.heading(enabled ? "PopupArrow, enabled" : "PopupArrow, disabled",
                  enabled ? "popuparrow" : "popuparrow-disabled");
    for (int facing = 0; facing < 8; ++facing)
      sheet.cell(facings[facing], 10, 10, [&](standin::Host& h, int left, int top) {
        standin::Control& c = h.place("PopupArrow", left, top, 10, 10, {.enabled = enabled});
        h.setInt(c, "Facing", facing);
        h.paint(c);
      });
  }

  for (const char* cls : {"ChasingArrows", "ProgressWheel"}) {
    sheet.heading(std::string(cls) + ", frames 0 to 7", cls);
    for (int frame = 0; frame < 8; ++frame)
      sheet.cell("frame " + std::to_string(frame), 16, 16, [&](standin::Host& h, int left, int top) {
        standin::Control& c = h.place(cls, left, top, 16, 16);
        h.paint(c);
        // Each idle call two ticks after the last step draws the next frame.
        for (int i = 0; i < frame; ++i) {
          h.ticks += 2;
          h.idle(c);
        }
      });
  }
}
