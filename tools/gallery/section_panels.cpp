// Gallery cells of the panel controls: the placard's three looks and the image
// well empty, with a picture that fits and with one larger than the well.
#include "tools/gallery/gallery.h"

namespace {

// A checker of 4-pixel squares inside a red one-pixel edge, so that centring
// and the cut-off edges of a picture are visible.
COLORREF checker(int width, int height, int x, int y) {
  if (x == 0 || y == 0 || x == width - 1 || y == height - 1) return RGB(220, 30, 30);
  return ((x / 4 + y / 4) % 2) ? RGB(40, 90, 200) : RGB(250, 210, 60);
}

// A diagonal gradient with the same red edge: pinned at the top-left, the red
// edge shows on the left and top only.
COLORREF gradient(int width, int height, int x, int y) {
  if (x == 0 || y == 0 || x == width - 1 || y == height - 1) return RGB(220, 30, 30);
  return RGB(30 + x * 2, 160, 40 + y * 2);
}

}  // namespace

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
    h.setHandle(c, "Image", h.picture(21, 17, [](int x, int y) { return checker(21, 17, x, y); }));
    h.paint(c);
  });
  sheet.cell("picture larger, clipped", 48, 48, [&](standin::Host& h, int left, int top) {
    auto& c = h.place("ImageWell", left, top, 48, 48);
    h.setHandle(c, "Image", h.picture(70, 64, [](int x, int y) { return gradient(70, 64, x, y); }));
    h.paint(c);
  });
  sheet.cell("wider, centred vertically", 64, 48, [&](standin::Host& h, int left, int top) {
    auto& c = h.place("ImageWell", left, top, 64, 48);
    h.setHandle(c, "Image", h.picture(90, 20, [](int x, int y) { return checker(90, 20, x, y); }));
    h.paint(c);
  });
  sheet.cell("disabled", 48, 48, [&](standin::Host& h, int left, int top) {
    auto& c = h.place("ImageWell", left, top, 48, 48, {.enabled = false});
    h.setHandle(c, "Image", h.picture(21, 17, [](int x, int y) { return checker(21, 17, x, y); }));
    h.paint(c);
  });
}
