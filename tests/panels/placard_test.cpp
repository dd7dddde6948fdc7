// Placard: the framed panel's three looks on the real GDI, its Value setter and
// its mouse events.
#include "tests/panels/expected_image.h"
#include "tests/support/desktop.h"
#include "tests/support/fixture.h"

namespace {

// Instance-data offsets, as the host reads them.
enum Field : uint32_t { Value = 8 };

struct Look {
  COLORREF frame, face, light, dark;
};

Look raised() {
  return {RGB(0, 0, 0), sysColor(COLOR_BTNFACE), sysColor(COLOR_BTNHIGHLIGHT), sysColor(COLOR_BTNSHADOW)};
}
Look pressed() {
  return {RGB(0, 0, 0), sysColor(COLOR_BTNSHADOW), sysColor(COLOR_BTNHIGHLIGHT), sysColor(COLOR_3DDKSHADOW)};
}
Look disabled() {
  const COLORREF face = RGB(238, 238, 238);
  return {RGB(153, 153, 153), face, face, face};
}

// The placard at r: a one-pixel frame, the face inside, the light line along the
// left column and top row of the inner rectangle I and the dark line along its
// right column and bottom row; LineTo leaves out its end points, so the corners
// (I.right - 1, I.top) and (I.left, I.bottom - 1) keep the face colour.
ExpectedImage placardImage(RECT r, Look look, COLORREF background) {
  return [=](int x, int y) {
    if (!inside(r, x, y)) return background;
    RECT i = r;
    InflateRect(&i, -1, -1);
    if (!inside(i, x, y)) return look.frame;
    if ((x == i.left && y <= i.bottom - 2) || (y == i.top && x <= i.right - 2)) return look.light;
    if ((x == i.right - 1 && y >= i.top + 1 && y <= i.bottom - 2) || (y == i.bottom - 1 && x >= i.left + 1))
      return look.dark;
    return look.face;
  };
}

class PlacardTest : public HostTest {
 protected:
  std::string differenceFrom(const Control& p, Look look) {
    const standin::Window& w = host.mainWindow();
    return firstDifference(w, w.width, w.height, placardImage(p.windowsRect(), look, kBackground));
  }
};

struct LookCase {
  const char* name;
  bool enabled;
  bool value;
  Look (*look)();
  long objectsCreated;  // brushes and pens of one redraw; the black frame is a stock brush
};
void PrintTo(const LookCase& c, std::ostream* os) { *os << c.name; }

class PlacardLooks : public PlacardTest, public ::testing::WithParamInterface<LookCase> {};

TEST_P(PlacardLooks, PaintsEveryPixelOfTheBoundsAndNothingElse) {
  const LookCase& c = GetParam();
  const Look look = c.look();
  if (c.enabled) {
    // The edge lines are only visible against a face of another colour.
    ASSERT_NE(look.light, look.face);
    ASSERT_NE(look.dark, look.face);
  }
  Control& p = place("Placard", 12, 8, 64, 64, {.enabled = c.enabled});
  host.setBool(p, "Value", c.value);
  const long before = trace().objectsCreated;
  host.paint(p);
  EXPECT_EQ(differenceFrom(p, look), "");
  EXPECT_EQ(trace().objectsCreated - before, c.objectsCreated);
}

INSTANTIATE_TEST_SUITE_P(States, PlacardLooks,
                         ::testing::Values(LookCase{"raised", true, false, raised, 3},
                                           LookCase{"pressed_in", true, true, pressed, 3},
                                           LookCase{"disabled", false, false, disabled, 2},
                                           LookCase{"disabled_with_value", false, true, disabled, 2}),
                         [](const ::testing::TestParamInfo<LookCase>& i) { return std::string(i.param.name); });

// Small bounds on the window: under three pixels across the frame is all
// there is, and with two pixels inside the frame the edge lines keep to the
// inner rectangle, each stopping short of its corner. With one pixel inside,
// the lines lie on each other, and neither reaches the frame.
class PlacardSmall : public PlacardTest, public ::testing::WithParamInterface<BoundsSize> {};

TEST_P(PlacardSmall, DrawsTheFrameAndWhatFitsInside) {
  const BoundsSize& b = GetParam();
  Control& p = place("Placard", 12, 8, b.width, b.height);
  host.paint(p);
  const RECT r = p.windowsRect();
  std::string frame;
  for (int y = r.top; y < r.bottom; ++y)
    for (int x = r.left; x < r.right; ++x) {
      const bool onFrame = x == r.left || x == r.right - 1 || y == r.top || y == r.bottom - 1;
      if (onFrame && pixel(x, y) != raised().frame && frame.empty())
        frame = "the frame at (" + std::to_string(x - r.left) + ", " + std::to_string(y - r.top) + ") is not black";
    }
  EXPECT_EQ(frame, "");
  if (b.width != 3 && b.height != 3) EXPECT_EQ(differenceFrom(p, raised()), "");
}

INSTANTIATE_TEST_SUITE_P(Sizes, PlacardSmall,
                         ::testing::Values(BoundsSize{"one_pixel", 1, 1}, BoundsSize{"two_by_two", 2, 2},
                                           BoundsSize{"two_wide", 2, 40}, BoundsSize{"two_high", 40, 2},
                                           BoundsSize{"three_by_three", 3, 3}, BoundsSize{"three_wide", 3, 40},
                                           BoundsSize{"three_high", 40, 3}, BoundsSize{"three_high_short", 6, 3},
                                           BoundsSize{"four_by_four", 4, 4}, BoundsSize{"four_wide", 4, 40},
                                           BoundsSize{"four_high", 40, 4}),
                         [](const ::testing::TestParamInfo<BoundsSize>& i) { return std::string(i.param.name); });

TEST_F(PlacardTest, AtTheOriginTheEdgeLinesStopShortOfTheCorners) {
  Control& p = place("Placard", 0, 0, 64, 64);
  host.paint(p);
  const COLORREF face = sysColor(COLOR_BTNFACE), light = sysColor(COLOR_BTNHIGHLIGHT),
                 shadow = sysColor(COLOR_BTNSHADOW), black = RGB(0, 0, 0);
  EXPECT_EQ(checkRuns(host.mainWindow(), {{0, 0, 1, 0, 64, black},
                                          {0, 63, 1, 0, 64, black},
                                          {0, 0, 0, 1, 64, black},
                                          {63, 0, 0, 1, 64, black},
                                          {1, 2, 0, 1, 60, light},    // column 1, rows 2 to 61
                                          {1, 1, 1, 0, 61, light},    // row 1, columns 1 to 61
                                          {62, 2, 0, 1, 60, shadow},  // column 62, rows 2 to 61
                                          {2, 62, 1, 0, 61, shadow},  // row 62, columns 2 to 62
                                          {62, 1, 0, 0, 1, face},
                                          {1, 62, 0, 0, 1, face},
                                          {2, 2, 1, 1, 60, face}}),
            "");
}

// Changes a system colour, so runs alone.
class PlacardAlone : public PlacardTest {};

TEST_F(PlacardAlone, EachRedrawReadsValueEnabledAndTheSystemColours) {
  Control& p = place("Placard", 20, 30, 40, 24);
  host.paint(p);
  EXPECT_EQ(differenceFrom(p, raised()), "");

  host.setBool(p, "Value", true);
  host.paint(p);
  EXPECT_EQ(differenceFrom(p, pressed()), "");

  p.enabled = false;
  host.paint(p);
  EXPECT_EQ(differenceFrom(p, disabled()), "");

  p.enabled = true;
  p.setField<uint8_t>(Value, 0);  // as the host writes it through the standard accessor
  const COLORREF changed = RGB(200, 10, 30);
  std::string seen;
  COLORREF face;
  {
    ScopedSysColor faceColour(COLOR_BTNFACE, changed);
    host.paint(p);
    seen = differenceFrom(p, raised());
    face = pixel(40, 42);
  }
  EXPECT_EQ(seen, "");
  EXPECT_EQ(face, changed);
}

TEST_F(PlacardTest, OffscreenDrawsTheSamePixelsAtTheSameBounds) {
  Control& p = place("Placard", 30, 20, 50, 40);
  host.setBool(p, "Value", true);
  host.paint(p);
  const standin::Window& w = host.mainWindow();
  standin::Offscreen& off = host.offscreen(w.width, w.height, 7, 9);
  host.paintOffscreen(p, off);
  EXPECT_EQ(firstDifference(off, w.width, w.height, [&](int x, int y) { return w.pixel(x, y); }), "");
}

TEST_F(PlacardTest, ValueSetterKeepsTheLowByteAndAlwaysAsksForARedraw) {
  Control& p = place("Placard", 0, 0, 64, 64);
  host.clearLog();
  host.setBool(p, "Value", true);
  host.setBool(p, "Value", true);  // unchanged, still redrawn
  EXPECT_EQ(host.get(p, "Value"), 1u);
  host.setBool(p, "Value", false);
  EXPECT_EQ(host.get(p, "Value"), 0u);

  // A Boolean arrives in the low 8 bits of the word; the rest is not part of it.
  auto setter =
      reinterpret_cast<void(__cdecl*)(ControlInstance, uint32_t, uint32_t)>(host.property(p, "Value")->setter);
  host.call("setter", [&] { setter(p.instance(), Value, 0x100); });
  EXPECT_EQ(host.get(p, "Value"), 0u);
  host.call("setter", [&] { setter(p.instance(), Value, 0x1FF); });
  EXPECT_EQ(p.field<uint8_t>(Value), 0xFF);
  EXPECT_EQ(p.field<uint8_t>(Value + 1), 0) << "the byte after Value";

  int invalidations = 0;
  for (const standin::LogEntry& e : host.log)
    if (e.kind == standin::LogEntry::Invalidate && e.control == &p) ++invalidations;
  EXPECT_EQ(invalidations, 5);
}

struct MouseCase {
  const char* name;
  bool enabled;
  bool value;
  uint32_t answer;  // what the user's MouseDown handler returns
  int x, y;         // window coordinates; the placard sits at (30, 40)
};
void PrintTo(const MouseCase& c, std::ostream* os) { *os << c.name; }

class PlacardMouse : public PlacardTest, public ::testing::WithParamInterface<MouseCase> {};

TEST_P(PlacardMouse, PassesTheMouseInOwnCoordinatesWithoutChangingValue) {
  const MouseCase& c = GetParam();
  Control& p = place("Placard", 30, 40, 64, 32, {.enabled = c.enabled});
  host.setBool(p, "Value", c.value);
  p.on("MouseDown", c.answer);
  p.on("MouseDrag");
  p.on("MouseUp");
  host.clearLog();

  EXPECT_EQ(host.mouseDown(p, c.x, c.y), c.answer != 0);
  host.mouseDrag(p, c.x + 3, c.y - 2);
  host.mouseUp(p, c.x + 5, c.y + 1);

  const int h = c.x - 30, v = c.y - 40;
  std::vector<standin::LogEntry> log = host.log;
  ASSERT_EQ(log.size(), 3u) << "events only, and no redraw";
  EXPECT_EQ(log[0].name, "MouseDown");
  EXPECT_EQ(log[0].args, (std::vector<int32_t>{h, v}));
  EXPECT_EQ(log[1].name, "MouseDrag");
  EXPECT_EQ(log[1].args, (std::vector<int32_t>{h + 3, v - 2}));
  EXPECT_EQ(log[2].name, "MouseUp");
  EXPECT_EQ(log[2].args, (std::vector<int32_t>{h + 5, v + 1}));
  for (const standin::LogEntry& e : log) EXPECT_EQ(e.kind, standin::LogEntry::Event);
  EXPECT_EQ(host.get(p, "Value"), c.value ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(States, PlacardMouse,
                         ::testing::Values(MouseCase{"raised_taken", true, false, 1, 41, 52},
                                           MouseCase{"pressed_in_declined", true, true, 0, 93, 71},
                                           MouseCase{"disabled_still_fires", false, false, 1, 30, 40},
                                           MouseCase{"outside_the_bounds", true, false, 1, 10, 5}),
                         [](const ::testing::TestParamInfo<MouseCase>& i) { return std::string(i.param.name); });

TEST_F(PlacardTest, WithoutHandlersAPressIsDeclined) {
  Control& p = place("Placard", 30, 40, 64, 32);
  host.clearLog();
  EXPECT_FALSE(host.mouseDown(p, 35, 45));
  host.mouseDrag(p, 36, 46);
  host.mouseUp(p, 36, 46);
  EXPECT_TRUE(host.log.empty());
}

using PlacardWithoutEnabledEntry = StartLater<PlacardTest>;

TEST_F(PlacardWithoutEnabledEntry, DrawsTheDisabledLook) {
  host.without("QIXOGetControlEnabled").start();
  Control& p = place("Placard", 12, 8, 64, 64);
  host.setBool(p, "Value", true);
  host.paint(p);
  EXPECT_EQ(differenceFrom(p, disabled()), "");
}

}  // namespace
