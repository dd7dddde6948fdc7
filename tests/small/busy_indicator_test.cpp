// ChasingArrows and ProgressWheel: the dot ring on the real GDI, the order of
// its pixel writes, and the idle stepping against the host's tick count.
#include "tests/support/pictures.h"

namespace {

const COLORREF kShades[8] = {RGB(106, 104, 100), RGB(119, 117, 113), RGB(131, 129, 125), RGB(144, 142, 138),
                             RGB(157, 155, 151), RGB(170, 168, 164), RGB(182, 180, 176), RGB(195, 193, 189)};

// Frame 0 of the ring, one digit per pixel: the digit d is the shade
// kShades[d]. The darkest dot is the top-left one, the top one the lightest.
// clang-format off
const std::string kFrame0 = rows({
    ".......77.......",
    "......7777......",
    "...00.7777.66...",
    "..0000.77.6666..",
    "..0000....6666..",
    "...00......66...",
    ".11..........55.",
    "1111........5555",
    "1111........5555",
    ".11..........55.",
    "...22......44...",
    "..2222....4444..",
    "..2222.33.4444..",
    "...22.3333.44...",
    "......3333......",
    ".......33.......",
});
// clang-format on

// The classic letters, and a digit for each of the eight shades.
Legend ringLegend(COLORREF background) {
  Legend l = classicLegend(background);
  for (int d = 0; d < 8; ++d) l.colours.push_back({(char)('0' + d), kShades[d]});
  return l;
}

// Shade of each ring position (top, top right, right, ..., left, top left) in
// each frame: the darkest dot moves one position clockwise per step.
const char* const kShadesByFrame[8] = {"76543210", "07654321", "10765432", "21076543",
                                       "32107654", "43210765", "54321076", "65432107"};

// Ring position of a pixel of kFrame0: in frame 0, position p has shade 7 - p.
int positionOf(char digit) { return 7 - (digit - '0'); }

// The picture of the ring in `frame`.
std::string framePicture(int frame) {
  std::string out = kFrame0;
  for (char& d : out)
    if (d >= '0' && d <= '7') d = kShadesByFrame[frame][positionOf(d)];
  return out;
}

// The 16 x 16 square at (left, top) of a window or an off-screen context.
template <class Surface>
std::string ringPicture(const Surface& s, int left, int top, COLORREF background) {
  return picture(s, RECT{left, top, left + 16, top + 16}, ringLegend(background));
}

class BusyIndicatorTest : public HostTest {
 protected:
  // Advances the host's tick count by two and gives the control idle time,
  // which takes exactly one step.
  void step(Control& c, int times = 1) {
    for (int i = 0; i < times; ++i) {
      host.ticks += 2;
      host.idle(c);
    }
  }

  std::string ring(int left, int top) { return ringPicture(host.mainWindow(), left, top, kBackground); }

  // The frame that the canvas shows at (left, top); -1 when it shows none.
  int shownFrame(int left, int top) {
    for (int f = 0; f < 8; ++f)
      if (ring(left, top) == framePicture(f)) return f;
    return -1;
  }
};

TEST_F(BusyIndicatorTest, EveryFrameSetsTheNinetySixDotPixelsInItsShades) {
  // Larger than the ring: only the top-left 16 x 16 square is drawn.
  Control& c = place("ChasingArrows", 40, 30, 40, 30);
  for (int frame = 0; frame < 8; ++frame) {
    if (frame > 0) {
      step(c);
      // The step itself drew the frame into the control's own context...
      EXPECT_EQ(ring(40, 30), framePicture(frame));
    }
    // ...and a redraw repeats it without advancing.
    host.mainWindow().fill(kBackground);
    host.paint(c);
    host.paint(c);
    EXPECT_EQ(ring(40, 30), framePicture(frame));
    EXPECT_EQ(untouchedOutside({40, 30, 56, 46}), "");
  }
  step(c);
  EXPECT_EQ(shownFrame(40, 30), 0) << "the eighth step comes back to frame 0";
}

TEST_F(BusyIndicatorTest, SetsEachDotPixelByPixelFromTheTopLeftDotCounterClockwise) {
  const int left = 20, top = 10;
  Control& c = place("ChasingArrows", left, top, 16, 16);
  step(c, 3);
  trace().clearTrace();
  host.paint(c);

  // Dot top-lefts by ring position, visited from position 7 (top left) down to 0.
  const POINT dots[8] = {{6, 0}, {10, 2}, {12, 6}, {10, 10}, {6, 12}, {2, 10}, {0, 6}, {2, 2}};
  const POINT pixelOrder[12] = {{1, 0}, {2, 0}, {0, 1}, {1, 1}, {2, 1}, {3, 1},
                                {0, 2}, {1, 2}, {2, 2}, {3, 2}, {1, 3}, {2, 3}};
  std::vector<std::vector<long>> expected;
  for (int p = 7; p >= 0; --p) {
    const long color = (long)kShades[kShadesByFrame[3][p] - '0'];
    for (POINT q : pixelOrder) expected.push_back({left + dots[p].x + q.x, top + dots[p].y + q.y, color});
  }
  std::vector<interpose::Call> sets = trace().calls("SetPixelV");
  ASSERT_EQ(sets.size(), 96u);
  for (size_t i = 0; i < sets.size(); ++i) ASSERT_EQ(sets[i].args, expected[i]) << "call " << i;
  // SetPixelV is the only drawing call.
  EXPECT_EQ(trace().sequence({"SetPixelV", "SetPixel", "Polygon", "LineTo", "FillRect", "BitBlt", "PatBlt"}),
            std::vector<std::string>(96, "SetPixelV"));
}

TEST_F(BusyIndicatorTest, ProgressWheelLooksAndAnimatesLikeChasingArrows) {
  Control& arrows = place("ChasingArrows", 10, 10, 16, 16);
  Control& wheel = place("ProgressWheel", 50, 10, 16, 16);
  for (int n = 0; n < 10; ++n) {
    host.ticks += 2;
    host.idle(arrows);
    host.idle(wheel);
    ASSERT_EQ(shownFrame(10, 10), (n + 1) % 8);
    ASSERT_EQ(shownFrame(50, 10), (n + 1) % 8);
  }
  host.paint(arrows);
  host.paint(wheel);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) ASSERT_EQ(pixel(50 + x, 10 + y), pixel(10 + x, 10 + y)) << x << "," << y;
}

// --- idle timing ---

struct TickStep {
  uint32_t ticks;  // the host's tick count at this idle call
  int frame;       // the frame shown after it
};

TEST_F(BusyIndicatorTest, StepsWhenTheTickCountHasPassedTheLastStepByTwo) {
  Control& c = place("ChasingArrows", 10, 10, 16, 16);
  host.paint(c);
  int shown = 0;  // the last step starts at tick 0, frame 0
  // clang-format off
  const TickStep steps[] = {
      {1, 0},           {2, 1},           // one tick is not enough, two are
      {3, 1},           {4, 2},           // one tick after a step: none
      {100, 3},         {50, 3},          // a count below the last step (restarted)...
      {101, 3},         {102, 4},         // ...waits until it passes it again
      {0x7FFFFFF0, 5},  {0x7FFFFFF1, 5},  // unsigned: 0x80000000 is above 0x7FFFFFF0 + 1
      {0x80000000, 6},  {0xFFFFFFFF, 7},
      {0, 7},           {1, 0},           // lastTick + 1 wraps to 0, so 1 is two past 0xFFFFFFFF
  };
  // clang-format on
  for (const TickStep& s : steps) {
    host.ticks = s.ticks;
    trace().clearTrace();
    host.idle(c);
    ASSERT_EQ(shownFrame(10, 10), s.frame) << "at tick " << s.ticks;
    EXPECT_EQ(trace().count("SetPixelV"), s.frame != shown ? 96u : 0u) << "at tick " << s.ticks;
    shown = s.frame;
  }
}

TEST_F(BusyIndicatorTest, LoadsTheTicksMethodOnceForAllInstances) {
  Control& a = place("ChasingArrows", 10, 10, 16, 16);
  Control& b = place("ProgressWheel", 40, 10, 16, 16);
  for (int i = 0; i < 3; ++i) {
    host.ticks += 2;
    host.idle(a);
    host.idle(b);
  }
  EXPECT_EQ(host.lookups["global Ticks() as Integer"], 1);
  EXPECT_EQ(host.ticksCalls, 6);
  EXPECT_EQ(shownFrame(10, 10), 3);
  EXPECT_EQ(shownFrame(40, 10), 3);
}

struct Hidden {
  const char* name;
  bool visible, tabPanelVisible;
};

TEST_F(BusyIndicatorTest, AHiddenControlKeepsItsFrameAndResumesFromIt) {
  const Hidden cases[] = {{"hidden", false, true}, {"tab panel hidden", true, false}, {"both", false, false}};
  for (const Hidden& h : cases) {
    SCOPED_TRACE(h.name);
    Control& c = place("ChasingArrows", 10, 10, 16, 16, {.inTabControl = true});
    step(c, 2);
    c.visible = h.visible;
    c.tabPanelVisible = h.tabPanelVisible;
    const int lookups = host.lookups["global Ticks() as Integer"];
    trace().clearTrace();
    step(c, 5);
    EXPECT_EQ(trace().count("SetPixelV"), 0u);
    EXPECT_EQ(host.lookups["global Ticks() as Integer"], lookups);
    c.visible = c.tabPanelVisible = true;
    host.idle(c);  // the count moved on long ago: a step at once
    EXPECT_EQ(shownFrame(10, 10), 3);
    host.destroy(c);
  }
}

using BusyIndicatorWithout = StartLater<BusyIndicatorTest>;

TEST_F(BusyIndicatorWithout, TicksEveryIdleCallStepsAndTheLoadIsRetried) {
  host.without("Ticks").start();
  Control& c = place("ChasingArrows", 10, 10, 16, 16);
  for (int n = 1; n <= 10; ++n) {
    host.idle(c);  // host.ticks never moves
    ASSERT_EQ(shownFrame(10, 10), n % 8) << "idle call " << n;
  }
  EXPECT_EQ(host.lookups["global Ticks() as Integer"], 10);
}

class BusyIndicatorWithoutVisibility : public BusyIndicatorWithout,
                                       public ::testing::WithParamInterface<const char*> {};

TEST_P(BusyIndicatorWithoutVisibility, NeverAnimatesButStillPaints) {
  host.without(GetParam()).start();
  Control& c = place("ChasingArrows", 10, 10, 16, 16);
  step(c, 3);
  EXPECT_EQ(trace().count("SetPixelV"), 0u);
  host.paint(c);
  EXPECT_EQ(ring(10, 10), framePicture(0));
}

INSTANTIATE_TEST_SUITE_P(Entries, BusyIndicatorWithoutVisibility,
                         ::testing::Values("GetControlVisible", "GetTabPanelVisible"));

// --- other contexts ---

TEST_F(BusyIndicatorTest, OffscreenMovesTheRingByTheContextsOrigin) {
  struct Origin {
    int h, v;
  };
  Control& c = place("ChasingArrows", 40, 30, 20, 20);
  step(c, 5);
  host.paint(c);
  for (Origin o : {Origin{0, 0}, Origin{7, 9}, Origin{-3, 12}}) {
    SCOPED_TRACE(std::to_string(o.h) + "," + std::to_string(o.v));
    standin::Offscreen& off = host.offscreen(host.mainWindow().width, host.mainWindow().height, o.h, o.v);
    host.paintOffscreen(c, off);
    // The same 96 pixels as the redraw, h to the left and v above.
    EXPECT_EQ(ringPicture(off, 40 - o.h, 30 - o.v, kBackground), framePicture(5));
    for (int y = 0; y < off.height; ++y)
      for (int x = 0; x < off.width; ++x) {
        const int wx = x + o.h, wy = y + o.v;
        ASSERT_EQ(off.pixel(x, y),
                  wx >= 0 && wy >= 0 && wx < off.width && wy < off.height ? pixel(wx, wy) : kBackground)
            << x << "," << y;
      }
  }
}

TEST_F(BusyIndicatorTest, PaintWithoutAContextDrawsIntoItsOwn) {
  Control& c = place("ChasingArrows", 10, 10, 16, 16);
  step(c, 6);
  host.mainWindow().fill(kBackground);
  host.paintNull(c);
  EXPECT_EQ(ring(10, 10), framePicture(6));
}

TEST_F(BusyIndicatorTest, KeepsTheThemeLibraryLoadedWhileItLives) {
  Control& a = place("ChasingArrows", 0, 0, 16, 16);
  Control& b = place("ProgressWheel", 20, 0, 16, 16);
  EXPECT_EQ(trace().themeLoads, 2);
  host.destroy(a);
  host.destroy(b);
  EXPECT_EQ(trace().themeReleases, 2);
  EXPECT_EQ(trace().count("OpenThemeData"), 0u);
}

// The graphics origin moves the ring in 16-bit arithmetic: an origin anywhere
// in 32 bits draws where its low 16 bits would. The probe build traps on
// signed overflow, so computing the move in 32-bit signed arithmetic would end
// the test.
TEST(BusyOrigin, FarOriginsMoveTheRingByTheirLow16Bits) {
  endTheProgramOnACrash("the graphics origin overflowed");
  Host host(standin::Library::Probe);
  host.start();
  Control& c = host.place("ChasingArrows", 40, 30, 16, 16);
  auto dots = [&](int32_t h, int32_t v) {
    host.calls().clearTrace();
    host.paintOffscreen(c, host.offscreen(100, 100, h, v));
    std::vector<std::vector<long>> out;
    for (const interpose::Call& p : host.calls().calls("SetPixelV")) out.push_back(p.args);
    return out;
  };
  const std::vector<std::vector<long>> moved = dots(3, 5);
  ASSERT_EQ(moved.size(), 96u);
  EXPECT_EQ(moved[0][0], 40 - 3 + 2 + 1) << "the first dot, top left, moved by the origin";
  EXPECT_EQ(dots(INT32_MIN + 3, INT32_MIN + 5), moved);
  EXPECT_EQ(dots(INT32_MAX - 0xFFFC, INT32_MAX - 0xFFFA), moved);
  EXPECT_THAT(host.shutdown(), ::testing::IsEmpty());
}

}  // namespace
