// The small controls with empty or inverted bounds: nothing is drawn outside
// them but a fixed glyph at their corner. For the triangle and the arrows the
// focus rectangle, which follows the bounds, has no room and is left out.
// Drawn off-screen, where the device context does not cut the drawing off at
// the control's size.
#include "tests/support/fixture.h"

namespace {

constexpr int L = 100, T = 80;

struct SmallControl {
  const char* cls;
  int glyphWidth, glyphHeight;  // the fixed glyph at the corner; 0 for none
};

class SmallBounds : public HostTest, public ::testing::WithParamInterface<std::tuple<SmallControl, BoundsSize>> {};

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

INSTANTIATE_TEST_SUITE_P(Bounds, SmallBounds,
                         ::testing::Combine(::testing::Values(SmallControl{"Separator", 0, 0},
                                                              SmallControl{"PopupArrow", 9, 5},
                                                              SmallControl{"ChasingArrows", 16, 16}),
                                            ::testing::ValuesIn(emptyOrInvertedBounds())),
                         [](const ::testing::TestParamInfo<std::tuple<SmallControl, BoundsSize>>& i) {
                           return std::string(std::get<0>(i.param).cls) + "_" + std::get<1>(i.param).name;
                         });

struct FocusedLook {
  const char* name;
  const char* cls;
  bool themed;
};

// Besides bounds with no pixel, bounds with no room for the focus rectangle.
std::vector<BoundsSize> stepperBounds() {
  std::vector<BoundsSize> all = emptyOrInvertedBounds();
  all.push_back({"focus_inset_leaves_nothing", 3, 3});
  return all;
}

class StepperBounds : public HostTest, public ::testing::WithParamInterface<std::tuple<FocusedLook, BoundsSize>> {};

TEST_P(StepperBounds, NothingIsDrawnOutsideThemButTheGlyph) {
  const FocusedLook& look = std::get<0>(GetParam());
  const BoundsSize& b = std::get<1>(GetParam());
  const bool triangle = std::string(look.cls) == "DisclosureTriangle";
  if (look.themed)
    trace().themeClassSubstitutes["ExplorerBar"] = "Spin";
  else
    trace().themeOff = true;
  Control& c = place(look.cls, L, T, b.width, b.height);
  host.setBool(c, "AcceptFocus", true);
  host.focusGained(c);
  RECT glyph = {L, T, L + 13, T + 23};
  if (triangle) {
    // The closed triangle, centred by its offset from the top.
    const int o = std::max(b.height / 2 - 5, 0);
    glyph = look.themed ? RECT{} : RECT{L, T + o, L + 11, T + o + 11};
  }
  standin::Offscreen& off = host.offscreen(300, 200);
  trace().clearTrace();
  host.paintOffscreen(c, off);
  EXPECT_EQ(::untouchedOutside(off, {c.windowsRect(), glyph}, kBackground), "");
  // Bounds without a pixel leave no room for a focus rectangle in any look, so
  // none is asked for, not even one that would draw nothing.
  if (b.width <= 0 || b.height <= 0) EXPECT_EQ(trace().count("DrawFocusRect"), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Bounds, StepperBounds,
    ::testing::Combine(::testing::Values(FocusedLook{"updown_classic", "UpDownArrows", false},
                                         FocusedLook{"updown_themed", "UpDownArrows", true},
                                         FocusedLook{"triangle_classic", "DisclosureTriangle", false},
                                         FocusedLook{"triangle_themed", "DisclosureTriangle", true}),
                       ::testing::ValuesIn(stepperBounds())),
    [](const ::testing::TestParamInfo<std::tuple<FocusedLook, BoundsSize>>& i) {
      return std::string(std::get<0>(i.param).name) + "_" + std::get<1>(i.param).name;
    });

}  // namespace
