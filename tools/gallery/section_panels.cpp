// Gallery cells of the panel controls: the placard's three looks and the image
// well empty, with a picture that fits and with one larger than the well.
#include "tools/gallery/gallery.h"
#include "tools/pictures/pictures.h"

using pictures::checker;
using pictures::gradient;

GALLERY_SECTION(panels, 90) {
  sheet.heading("Placard", "placard");
  struct PlacardCell {
    const char* label;
    bool value, enabled;
  };
  for (const PlacardCell& p : {PlacardCell{"raised", false, true}, PlacardCell{"pressed in", true, true},
                               PlacardCell{"disabled", false, false}}) {
    sheet.cell(p.label, 64, 40, [&](standin::Host& h, int left, int top) {
      auto& c = h.place("Placard", left, top, 64, 40, {.enabled = p.enabled});
      h.setBool(c, "Value", p.value);
      h.paint(c);
    });
  }

  sheet.heading("ImageWell", "imagewell");
  sheet.cell("empty", 48, 48, [&](standin::Host& h, int left, int top) {
    auto& c = h.place("ImageWell", left, top, 48, 48);
    h.paint(c);
  });
  sheet.cell("picture centred", 48, 48, [&](standin::Host& h, int left, int top) {
    auto& c = h.place("ImageWell", left, top, 48, 48);
    // checker needs the picture's size to find its last column and row, 20 and 16 here, for the
    // red edge, so both sizes must match.
    h.setHandle(c, "Image", h.picture(21, 17, [](int x, int y) { return checker(21, 17, x, y); }));
    h.paint(c);
  });
  sheet.cell("picture larger, clipped", 48, 48, [&](standin::Host& h, int left, int top) {
    auto& c = h.place("ImageWell", left, top, 48, 48);
    // 70 x 64 exceeds the well both ways: the red edge at column 69 and row 63 lies beyond 48
    // pixels and cannot show if the picture starts at the top left.
    h.setHandle(c, "Image", h.picture(70, 64, [](int x, int y) { return gradient(70, 64, x, y); }));
    h.paint(c);
  });
  sheet.cell("wider, centred vertically", 64, 48, [&](standin::Host& h, int left, int top) {
    auto& c = h.place("ImageWell", left, top, 64, 48);
    // Wider than the well, 90 against 64, but lower, 20 against 48, so one axis is clipped and the
    // other centred.
    h.setHandle(c, "Image", h.picture(90, 20, [](int x, int y) { return checker(90, 20, x, y); }));
    h.paint(c);
  });
  sheet.cell("disabled", 48, 48, [&](standin::Host& h, int left, int top) {
    auto& c = h.place("ImageWell", left, top, 48, 48, {.enabled = false});
    // The same picture as in the centred cell, so the two differ in the enabled state alone.
    h.setHandle(c, "Image", h.picture(21, 17, [](int x, int y) { return checker(21, 17, x, y); }));
    h.paint(c);
  });
}
