// BevelButton tests: a placed button, its instance-data fields by name, the
// host log and classic pictures.
#pragma once

#include <string>
#include <vector>

#include "tests/support/pictures.h"

namespace bevel {

constexpr int L = 20, T = 20;

// Instance-data offsets, as the host reads them.
enum Field : uint32_t {
  Caption = 4,
  HasMenu = 12,
  IconAlign = 20,
  CaptionAlign = 24,
  CaptionPlacement = 28,
  MenuValue = 32,
  Value = 34,
  Rows = 36,
  TextFont = 40,
  TextSize = 44,
  Bold = 48,
  Italic = 49,
  Underline = 50,
  IconDescription = 52,
  Icon = 76,
  IconDX = 80,
  IconDY = 84,
  CaptionDelta = 88,
  Bevel = 92,
  ButtonType = 108,
  AcceptFocus = 112,
  Focused = 113,
  Receivers = 116,
  Pressed = 120,
  Hot = 121,
  UserTracking = 122
};

// Legend of the classic pictures: the common letters, plus the darker third
// ring line of a pushed button, white caption text and the focus rectangle's
// inverted face.
inline Legend bevelLegend(COLORREF background) {
  Legend l = classicLegend(background);
  l.colours.push_back({'g', RGB(85, 85, 85)});
  l.colours.push_back({'w', RGB(255, 255, 255)});
  l.colours.push_back({'x', sysColor(COLOR_BTNFACE) ^ 0xFFFFFF});
  return l;
}

class BevelTest : public HostTest {
 protected:
  void SetUp() override {
    host.defaultCaption = "";  // pictures of the frame alone, unless a test sets a caption
    HostTest::SetUp();
  }
  Control& button(int width = 60, int height = 22, standin::PlaceOptions options = {}) {
    return place("BevelButton", L, T, width, height, options);
  }
  void setCaption(Control& c, const std::string& text, uint32_t encoding = standin::encodingUTF8) {
    host.setHandle(c, "Caption", host.string(text, encoding));
  }
  std::string drawing(const Control& c) {
    const RECT r = c.windowsRect();
    return picture(host.mainWindow(), r, bevelLegend(kBackground));
  }
  int32_t field32(const Control& c, Field f) { return c.field<int32_t>(f); }
};

}  // namespace bevel
