// The separator, the pop-up arrow and the busy indicator with empty or
// inverted bounds: nothing is drawn outside them but a fixed glyph at their
// corner. Drawn off-screen, where the device context does not cut the drawing
// off at the control's size.
#include "tests/support/fixture.h"

namespace {

constexpr int L = 100, T = 80;

struct SmallControl {
  const char* cls;
  int glyphWidth, glyphHeight;  // the fixed glyph at the corner; 0 for none
};

class SmallBounds : public HostTest,
                    public ::testing::WithParamInterface<std::tuple<SmallControl, BoundsSize>> {};

TEST_P(SmallBounds, NothingIsDrawnOutsideThemButTheGlyph) {
  const SmallControl& s = std::get<0>(GetParam());
  const BoundsSize& b = std::get<1>(GetParam());
  Control& c = place(s.cls, L, T, b.width, b.height);
  if (c.className == "PopupArrow") host.setInt(c, "Facing", 3);
  standin::Offscreen& off = host.offscreen(300, 200);
  host.paintOffscreen(c, off);
  EXPECT_EQ(::untouchedOutside(off, {c.windowsRect(), RECT{L, T, L + s.glyphWidth, T + s.glyphHeight}}, kBackground),
            "");
}

INSTANTIATE_TEST_SUITE_P(
    Bounds, SmallBounds,
    ::testing::Combine(::testing::Values(SmallControl{"Separator", 0, 0}, SmallControl{"PopupArrow", 9, 5},
                                         SmallControl{"ChasingArrows", 16, 16}),
                       ::testing::ValuesIn(emptyOrInvertedBounds())),
    [](const ::testing::TestParamInfo<std::tuple<SmallControl, BoundsSize>>& i) {
      return std::string(std::get<0>(i.param).cls) + "_" + std::get<1>(i.param).name;
    });

}  // namespace
