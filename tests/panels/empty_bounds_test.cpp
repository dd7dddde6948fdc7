// The panels with bounds that hold few pixels or none (a window resized to
// nothing, a sloppy host's inverted bounds): they draw nothing outside them,
// and with no pixel they make no Windows call at all.
// Drawn off-screen, where the device context does not cut the drawing off at
// the control's size.
#include "tests/support/fixture.h"

namespace {

struct PanelLook {
  const char* name;
  const char* cls;
  bool enabled;
  bool valueOrPicture;  // Placard: Value; ImageWell: a picture larger than the well
};

// Besides bounds with no pixel, bounds too small for the frame or the interior.
std::vector<BoundsSize> smallBounds() {
  std::vector<BoundsSize> all = emptyOrInvertedBounds();
  all.insert(all.end(), {{"one_pixel", 1, 1},
                         {"one_wide", 1, 40},
                         {"one_high", 40, 1},
                         {"two_by_two", 2, 2},
                         {"two_wide", 2, 40},
                         {"three_by_three", 3, 3},
                         {"four_high", 40, 4},
                         {"five_by_five", 5, 5}});
  return all;
}

class PanelBounds : public HostTest, public ::testing::WithParamInterface<std::tuple<PanelLook, BoundsSize>> {};

TEST_P(PanelBounds, NothingIsDrawnOutsideThem) {
  const PanelLook& look = std::get<0>(GetParam());
  const BoundsSize& b = std::get<1>(GetParam());
  Control& c = place(look.cls, 100, 80, b.width, b.height, {.enabled = look.enabled});
  if (look.valueOrPicture) {
    if (c.className == "Placard")
      host.setBool(c, "Value", true);
    else
      host.setHandle(c, "Image", host.picture(60, 50, RGB(200, 30, 30)));
  }
  standin::Offscreen& off = host.offscreen(300, 200);
  trace().clearTrace();
  host.paintOffscreen(c, off);
  EXPECT_EQ(::untouchedOutside(off, {c.windowsRect()}, kBackground), "");
  // Bounds without a pixel are left before any pen, brush or drawing call.
  if (b.width <= 0 || b.height <= 0) EXPECT_THAT(trace().sequence(), ::testing::IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(Bounds, PanelBounds,
                         ::testing::Combine(::testing::Values(PanelLook{"placard", "Placard", true, false},
                                                              PanelLook{"placard_pressed_in", "Placard", true, true},
                                                              PanelLook{"placard_disabled", "Placard", false, false},
                                                              PanelLook{"well", "ImageWell", true, false},
                                                              PanelLook{"well_with_picture", "ImageWell", true,
                                                                        true}),
                                            ::testing::ValuesIn(smallBounds())),
                         [](const ::testing::TestParamInfo<std::tuple<PanelLook, BoundsSize>>& i) {
                           return std::string(std::get<0>(i.param).name) + "_" + std::get<1>(i.param).name;
                         });

}  // namespace
