// Gallery cells of the bevel button: every bevel kind, the states, the menu
// arrows, caption alignments and the caption placed around an icon.
#include "tools/gallery/gallery.h"
#include "tools/pictures/pictures.h"

#include <vector>

namespace {

using pictures::folder;

// Built by position in the functions below, as in Look{"", 1, false, false, true, false, false, 0,
// "Caption"}: a field added anywhere but at the end shifts the values after it, and two swapped
// bools still compile.
struct Look {
  const char* label;
  int bevel = 0;
  bool value = false, pressed = false, enabled = true, focused = false, hot = false;
  int hasMenu = 0;
  const char* caption = "OK";
};

// Places the button and sets its state but does not call paint, so a caller can set further
// properties on the returned control first. `look.pressed` is not applied here: show() turns it
// into a mouse press.
standin::Control& button(standin::Host& h, int left, int top, int width, int height, const Look& look) {
  standin::Control& c = h.place("BevelButton", left, top, width, height, {.enabled = look.enabled});
  h.setHandle(c, "Caption", h.string(look.caption));
  h.setInt(c, "Bevel", look.bevel);
  h.setInt(c, "HasMenu", look.hasMenu);
  h.setBool(c, "Value", look.value);
  if (look.focused) {
    h.setBool(c, "AcceptFocus", true);
    h.focusGained(c);
  }
  if (look.hot) h.mouseEnter(c);  // a themed button lights up under the mouse
  return c;
}

// Draws the finished button either by a press or by a paint, not both. The press lands 4 pixels in
// from the top left corner, so the bounds must be larger than that.
void show(standin::Host& h, standin::Control& c, bool pressed) {
  if (pressed)
    h.mouseDown(c, c.bounds.left + 4, c.bounds.top + 4);  // the pressed look, drawn at once
  else
    h.paint(c);
}

// The size of the cells that show one look each.
constexpr int W = 76, H = 26;

// Every bevel kind at rest.
void bevelKinds(gallery::Sheet& sheet) {
  // Only the heading's text depends on the look. The cells and their order must be the same in
  // both, because docsPictures pairs classic and themed pictures by position.
  sheet.heading(sheet.themed ? "BevelButton (Bevel 4 draws the themed toolbar button)" : "BevelButton",
                "bevelbutton");
  // Bevel 4 draws as 0 without a visual style: the docs show its themed look.
  for (const Look& look : {Look{"Bevel 0"}, Look{"Bevel 1", 1}, Look{"Bevel 2", 2}, Look{"Bevel 4", 4},
                           Look{"Bevel 7 (toggle)", 7}, Look{"Bevel -1", -1}}) {
    // The lambda holds `look` by reference, which is enough because cell() calls it before
    // returning.
    sheet.cell(
        look.label, W, H,
        [&](standin::Host& h, int left, int top) { show(h, button(h, left, top, W, H, look), look.pressed); },
        look.bevel == 4);
  }
}

// At rest, on, pressed, focused and disabled, classic and themed.
void bevelStates(gallery::Sheet& sheet) {
  for (int bevel : {0, 4}) {
    // Both passes use the same labels, so the bevel in the prefix keeps the picture names apart:
    // "on (Value)" becomes bevelbutton-bevel0-on-value and bevelbutton-bevel4-on-value.
    sheet.heading(std::string("States, Bevel ") + std::to_string(bevel), "bevelbutton-bevel" + std::to_string(bevel));
    std::vector<Look> states = {{"at rest"}, {"on (Value)"}, {"pressed"},     {"on and pressed"},
                                {"focused"}, {"disabled"},   {"disabled, on"}};
    // These indices follow the order of the list above: 1, 3 and 6 are the states that are on.
    // They must be used before the insert below, which moves everything after "at rest" along by
    // one.
    states[1].value = states[3].value = states[6].value = true;
    states[2].pressed = states[3].pressed = true;
    states[4].focused = true;
    states[5].enabled = states[6].enabled = false;
    if (bevel == 4) {
      Look hot{"hot (mouse over it)"};
      hot.hot = true;
      states.insert(states.begin() + 1, hot);
    }
    for (Look& look : states) {
      look.bevel = bevel;
      look.caption = "&Save";
      sheet.cell(
          look.label, W, H,
          [&](standin::Host& h, int left, int top) { show(h, button(h, left, top, W, H, look), look.pressed); },
          bevel == 4);
    }
  }
}

// Both passes share one picture prefix, so the label alone tells the cells apart: "HasMenu 1, B4
// off" gives bevelbutton-menu-hasmenu-1-b4-off. Without the B4 part docsPictures would report two
// cells of one name.
void menuArrows(gallery::Sheet& sheet) {
  for (int bevel : {1, 4}) {
    sheet.heading(bevel == 1 ? "Menu arrows: HasMenu 1 (opens below) and 2 (opens to the right), enabled and "
                               "disabled (off), on Bevel 1"
                             : "Menu arrows on Bevel 4 (B4)",
                  "bevelbutton-menu");
    for (int hasMenu : {1, 2})
      for (bool enabled : {true, false}) {
        Look look{"", bevel, false, false, enabled, false, false, hasMenu, "Menu"};
        std::string label =
            "HasMenu " + std::to_string(hasMenu) + (bevel == 4 ? ", B4" : "") + (enabled ? "" : " off");
        sheet.cell(
            label, W, H,
            [&](standin::Host& h, int left, int top) { show(h, button(h, left, top, W, H, look), false); },
            bevel == 4);
      }
  }
}

void captionAligns(gallery::Sheet& sheet) {
  sheet.heading("CaptionAlign 0 to 3 (CaptionDelta 6)", "bevelbutton-captionalign");
  for (int align = 0; align < 4; ++align) {
    const char* names[] = {"0: left", "1: right", "2: left", "3: centred"};
    sheet.cell(names[align], 90, H, [&](standin::Host& h, int left, int top) {
      standin::Control& c = button(h, left, top, 90, H, Look{"", 1, false, false, true, false, false, 0, "Caption"});
      h.setInt(c, "CaptionAlign", align);
      h.setInt(c, "CaptionDelta", 6);
      h.paint(c);
    });
  }
}

void captionPlacements(gallery::Sheet& sheet) {
  sheet.heading("CaptionPlacement 0 to 5 around an icon (IconAlign 1, CaptionDelta 3)",
                "bevelbutton-captionplacement");
  const char* placements[] = {"0: over the icon", "1: over the icon", "2: right of it",
                              "3: left of it",    "4: below it",      "5: above it"};
  for (int placement = 0; placement < 6; ++placement) {
    // Placements 4 and 5 stack caption and icon, so they get a narrower, higher button. At 64 wide
    // it is centred in the 72 pixels that cell() reserves at least, 4 on each side.
    const bool tall = placement >= 4;
    const int width = tall ? 64 : 84, height = tall ? 52 : 30;
    sheet.cell(placements[placement], width, height, [&](standin::Host& h, int left, int top) {
      standin::Control& c =
          button(h, left, top, width, height, Look{"", 1, false, false, true, false, false, 0, "Open"});
      // The icon is made inside the lambda because cell() compares host.picturesMade before and
      // after the drawing to set hasPicture.
      h.setHandle(c, "Icon", h.picture(16, 16, folder));
      h.setInt(c, "IconAlign", 1);
      h.setInt(c, "CaptionPlacement", placement);
      h.setInt(c, "CaptionDelta", 3);
      h.paint(c);
    });
  }
}

void iconAlignments(gallery::Sheet& sheet) {
  sheet.heading("IconAlign with the caption right of the icon (IconDX 4)", "bevelbutton-iconalign");
  const char* iconAligns[] = {"0: left", "3: right", "6: top left", "9: bottom right"};
  // Runs parallel to iconAligns: entry k of one labels entry k of the other.
  const int aligns[] = {0, 3, 6, 9};
  for (int k = 0; k < 4; ++k) {
    sheet.cell(iconAligns[k], 84, 34, [&](standin::Host& h, int left, int top) {
      standin::Control& c = button(h, left, top, 84, 34, Look{"", 2, false, false, true, false, false, 0, "Open"});
      h.setHandle(c, "Icon", h.picture(16, 16, folder));
      h.setInt(c, "IconAlign", aligns[k]);
      h.setInt(c, "IconDX", 4);
      h.setInt(c, "IconDY", 3);
      // With the icon at the right edge (3 and 9) the caption goes to its left, placement 3;
      // otherwise it goes to the right, placement 2.
      h.setInt(c, "CaptionPlacement", aligns[k] == 3 || aligns[k] == 9 ? 3 : 2);
      h.setInt(c, "CaptionDelta", 4);
      h.paint(c);
    });
  }
}

}  // namespace

// Runs once for every sheet rendered. The 5 puts these rows before sections with a higher order,
// and the calls below fix the order of the rows and of the docs pictures.
GALLERY_SECTION(bevel, 5) {
  bevelKinds(sheet);
  bevelStates(sheet);
  menuArrows(sheet);
  captionAligns(sheet);
  captionPlacements(sheet);
  iconAlignments(sheet);
}
