// Gallery cells of the small controls: the separator, the pop-up arrow in each
// facing, the busy indicators in each frame, the DisclosureTriangle and the
// LittleArrows / UpDownArrows.
#include "tools/gallery/gallery.h"

namespace {

using standin::Control;
using standin::Host;

void focus(Host& h, Control& c) {
  h.setBool(c, "AcceptFocus", true);
  h.focusGained(c);
}

void separators(gallery::Sheet& sheet) {
  sheet.heading("Separator", "separator");
  sheet.cell("horizontal 64x4", 64, 4,
             [](standin::Host& h, int left, int top) { h.paint(h.place("Separator", left, top, 64, 4)); });
  sheet.cell("vertical 4x40", 4, 40,
             [](standin::Host& h, int left, int top) { h.paint(h.place("Separator", left, top, 4, 40)); });
}

// Each facing at the default size, enabled and disabled.
void popupArrows(gallery::Sheet& sheet) {
  const SIZE size = gallery::defaultSize(sheet.host, "PopupArrow");
  const char* const facings[8] = {"0 right",       "1 left",       "2 up",       "3 down",
                                  "4 small right", "5 small left", "6 small up", "7 small down"};
  for (bool enabled : {true, false}) {
    sheet.heading(enabled ? "PopupArrow, enabled" : "PopupArrow, disabled",
                  enabled ? "popuparrow" : "popuparrow-disabled", 4);
    for (int facing = 0; facing < 8; ++facing)
      sheet.cell(facings[facing], size.cx, size.cy, [&](standin::Host& h, int left, int top) {
        standin::Control& c = h.place("PopupArrow", left, top, size.cx, size.cy, {.enabled = enabled});
        h.setInt(c, "Facing", facing);
        h.paint(c);
      });
  }
}

// Both busy indicators in each of their eight frames.
void busyFrames(gallery::Sheet& sheet) {
  for (const char* cls : {"ChasingArrows", "ProgressWheel"}) {
    const SIZE size = gallery::defaultSize(sheet.host, cls);
    sheet.heading(std::string(cls) + ", frames 0 to 7", cls, 4);
    for (int frame = 0; frame < 8; ++frame)
      sheet.cell("frame " + std::to_string(frame), size.cx, size.cy, [&](standin::Host& h, int left, int top) {
        standin::Control& c = h.place(cls, left, top, size.cx, size.cy);
        h.paint(c);
        // Each idle call two ticks after the last step draws the next frame.
        for (int i = 0; i < frame; ++i) {
          h.ticks += 2;
          h.idle(c);
        }
      });
  }
}

void disclosureTriangles(gallery::Sheet& sheet) {
  const SIZE size = gallery::defaultSize(sheet.host, "DisclosureTriangle");
  sheet.heading("DisclosureTriangle", "disclosuretriangle", 4);
  struct Triangle {
    const char* label;
    int facing;
    bool open, enabled, pressed, focused;
  };
  const Triangle triangles[] = {
      {"closed, facing right", 0, false, true, false, false},
      {"closed, facing left", 1, false, true, false, false},
      {"open", 0, true, true, false, false},
      {"open, facing left", 1, true, true, false, false},
      {"pressed", 0, false, true, true, false},
      {"disabled", 0, false, false, false, false},
      {"focused", 0, false, true, false, true},
      {"open, focused", 0, true, true, false, true},
  };
  for (const Triangle& t : triangles)
    sheet.cell(t.label, size.cx, size.cy, [&](Host& h, int left, int top) {
      Control& c = h.place("DisclosureTriangle", left, top, size.cx, size.cy, {.enabled = t.enabled});
      h.setInt(c, "Facing", t.facing);
      h.setBool(c, "Value", t.open);
      if (t.focused) focus(h, c);
      h.paint(c);
      if (t.pressed) h.mouseDown(c, left + size.cx / 2, top + size.cy / 2);
    });
}

// The steppers at rest, pressed, hot, disabled and focused, at the default
// size and in larger bounds.
void stepperArrows(gallery::Sheet& sheet) {
  const SIZE size = gallery::defaultSize(sheet.host, "LittleArrows");
  struct Arrows {
    const char* label;
    const char* cls;
    bool enabled;
    int pressY;  // 0: none, else a press at this row of the glyph
    int hotY;    // 0: none, else a mouse move over this row
    bool focused;
  };
  const Arrows arrows[] = {
      {"LittleArrows at rest", "LittleArrows", true, 0, 0, false},
      {"up pressed", "LittleArrows", true, 3, 0, false},
      {"down pressed", "LittleArrows", true, 16, 0, false},
      {"up hot", "LittleArrows", true, 0, 3, false},
      {"down hot", "LittleArrows", true, 0, 16, false},
      {"disabled", "LittleArrows", false, 0, 0, false},
      {"UpDownArrows focused", "UpDownArrows", true, 0, 0, true},
      {"focused, down pressed", "UpDownArrows", true, 16, 0, true},
  };
  sheet.heading("LittleArrows and UpDownArrows", "arrows", 4);
  // Only the visual style lights an arrow under the mouse.
  for (const Arrows& a : arrows)
    sheet.cell(
        a.label, size.cx, size.cy,
        [&](Host& h, int left, int top) {
          Control& c = h.place(a.cls, left, top, size.cx, size.cy, {.enabled = a.enabled});
          if (a.focused) focus(h, c);
          if (a.hotY) h.mouseMove(c, left + 5, top + a.hotY);
          h.paint(c);
          if (a.pressY) h.mouseDown(c, left + 5, top + a.pressY);
        },
        a.hotY != 0);
  // A larger control: the glyph stays at the corner, the focus rectangle
  // follows the bounds.
  sheet.cell("focused, 24 x 32 bounds", 24, 32, [&](Host& h, int left, int top) {
    Control& c = h.place("UpDownArrows", left, top, 24, 32);
    focus(h, c);
    h.paint(c);
  });
}

}  // namespace

GALLERY_SECTION(small, 40) {
  separators(sheet);
  popupArrows(sheet);
  busyFrames(sheet);
  disclosureTriangles(sheet);
  stepperArrows(sheet);
}
