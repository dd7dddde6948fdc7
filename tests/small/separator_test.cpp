// Separator: the etched line pair on the real GDI.
#include "tests/support/desktop.h"
#include "tests/support/fixture.h"

namespace {

class SeparatorTest : public HostTest {};

struct LineCase {
  const char* name;
  int left, top, width, height;
  // expected lines: a horizontal pair at rows y and y + 1, or a vertical pair
  // at columns x and x + 1
  bool horizontal;
  int at;
};

class SeparatorLines : public SeparatorTest, public ::testing::WithParamInterface<LineCase> {};

// Bounds too thin for the pair put the highlight line just beside them, the
// one place a control draws outside its bounds (the host allows exactly that
// line, and the fixture fails on anything else it reports).
TEST_P(SeparatorLines, DrawsShadowThenHighlightAcrossTheBounds) {
  const LineCase& c = GetParam();
  Control& s = place("Separator", c.left, c.top, c.width, c.height);
  host.paint(s);
  const COLORREF shadow = sysColor(COLOR_BTNSHADOW), light = sysColor(COLOR_BTNHIGHLIGHT);
  RECT drawn;
  if (c.horizontal) {
    EXPECT_EQ(checkRuns(host.mainWindow(),
                        {{c.left, c.at, 1, 0, c.width, shadow}, {c.left, c.at + 1, 1, 0, c.width, light}}),
              "");
    drawn = {c.left, c.at, c.left + c.width, c.at + 2};
  } else {
    EXPECT_EQ(checkRuns(host.mainWindow(),
                        {{c.at, c.top, 0, 1, c.height, shadow}, {c.at + 1, c.top, 0, 1, c.height, light}}),
              "");
    drawn = {c.at, c.top, c.at + 2, c.top + c.height};
  }
  EXPECT_EQ(untouchedOutside(drawn), "");
}

INSTANTIATE_TEST_SUITE_P(Shapes, SeparatorLines,
                         ::testing::Values(LineCase{"default_64x4", 0, 0, 64, 4, true, 2},
                                           LineCase{"height5", 10, 0, 40, 5, true, 2},
                                           LineCase{"height2_highlight_below_bounds", 10, 0, 40, 2, true, 1},
                                           LineCase{"height1_highlight_below_bounds", 10, 20, 40, 1, true, 20},
                                           LineCase{"width2_highlight_right_of_bounds", 10, 5, 2, 30, false, 11},
                                           LineCase{"one_wider_than_tall", 20, 30, 9, 8, true, 34},
                                           LineCase{"square_is_vertical", 20, 30, 8, 8, false, 24},
                                           LineCase{"tall", 50, 10, 4, 60, false, 52}),
                         [](const ::testing::TestParamInfo<LineCase>& i) { return std::string(i.param.name); });

TEST_F(SeparatorTest, NegativeBoundsTruncateTowardZero) {
  // top -3, bottom 2: (−3 + 2) / 2 is 0 with truncation (a floor would give −1).
  Control& s = place("Separator", 0, -3, 40, 5);
  host.paint(s);
  std::vector<interpose::Call> moves = trace().calls("MoveToEx");
  ASSERT_EQ(moves.size(), 2u);
  EXPECT_EQ(moves[0].args, (std::vector<long>{0, 0}));
  EXPECT_EQ(moves[1].args, (std::vector<long>{0, 1}));
  EXPECT_EQ(pixel(0, 0), sysColor(COLOR_BTNSHADOW));
  EXPECT_EQ(pixel(0, 1), sysColor(COLOR_BTNHIGHLIGHT));
}

// A pair one pixel thin at a negative origin: truncating toward zero would put
// the middle on bottom (or right) itself and both lines outside; the first
// line stays on the last row (or column) inside, the second beside it, as at
// any other origin. Only what lies at or after (0, 0) can be seen.
struct ThinCase {
  const char* name;
  int left, top, width, height;
  bool horizontal;
  int at;  // the first line's row or column
};
class SeparatorThin : public SeparatorTest, public ::testing::WithParamInterface<ThinCase> {};

TEST_P(SeparatorThin, KeepsItsFirstLineInsideAtNegativeOrigins) {
  const ThinCase& c = GetParam();
  Control& s = place("Separator", c.left, c.top, c.width, c.height);
  host.paint(s);
  const std::vector<interpose::Call> moves = trace().calls("MoveToEx");
  ASSERT_EQ(moves.size(), 2u);
  if (c.horizontal) {
    EXPECT_EQ(moves[0].args, (std::vector<long>{c.left, c.at}));
    if (c.at + 1 >= 0) EXPECT_EQ(pixel(c.left + 1, c.at + 1), sysColor(COLOR_BTNHIGHLIGHT));
  } else {
    EXPECT_EQ(moves[0].args, (std::vector<long>{c.at, c.top}));
    if (c.at + 1 >= 0) EXPECT_EQ(pixel(c.at + 1, c.top + 1), sysColor(COLOR_BTNHIGHLIGHT));
  }
  const RECT drawn =
      c.horizontal ? RECT{c.left, c.at, c.left + c.width, c.at + 2} : RECT{c.at, c.top, c.at + 2, c.top + c.height};
  EXPECT_EQ(untouchedOutside(drawn), "");
}

INSTANTIATE_TEST_SUITE_P(Origins, SeparatorThin,
                         ::testing::Values(ThinCase{"one_high_at_top_minus_one", 10, -1, 40, 1, true, -1},
                                           ThinCase{"one_high_at_top_minus_four", 10, -4, 40, 1, true, -4},
                                           ThinCase{"two_high_at_top_minus_two", 10, -2, 40, 2, true, -1},
                                           ThinCase{"one_wide_at_left_minus_one", -1, 10, 1, 30, false, -1},
                                           ThinCase{"one_wide_at_left_minus_three", -3, 10, 1, 30, false, -3}),
                         [](const ::testing::TestParamInfo<ThinCase>& i) { return std::string(i.param.name); });

TEST_F(SeparatorTest, RestoresThePenBeforeDeletingBoth) {
  Control& s = place("Separator", 0, 0, 64, 4);
  trace().clearTrace();
  host.paint(s);
  EXPECT_EQ(trace().sequence({"CreatePen", "SelectObject", "MoveToEx", "LineTo", "DeleteObject"}),
            (std::vector<std::string>{"CreatePen", "CreatePen", "SelectObject", "MoveToEx", "LineTo", "SelectObject",
                                      "MoveToEx", "LineTo", "SelectObject", "DeleteObject", "DeleteObject"}));
}

TEST_F(SeparatorTest, OffscreenDrawsTheSamePixelsAtTheSameBounds) {
  Control& s = place("Separator", 30, 20, 64, 6);
  host.paint(s);
  standin::Offscreen& off = host.offscreen(host.mainWindow().width, host.mainWindow().height, 7, 9);
  host.paintOffscreen(s, off);
  for (int y = 15; y < 30; ++y)
    for (int x = 25; x < 100; ++x) ASSERT_EQ(off.pixel(x, y), pixel(x, y)) << x << "," << y;
}

// Changes a system colour, so runs alone.
class SeparatorAlone : public SeparatorTest {};

TEST_F(SeparatorAlone, ReadsTheSystemColoursAtEveryRedraw) {
  Control& s = place("Separator", 0, 0, 64, 4);
  host.paint(s);
  const COLORREF changed = RGB(200, 10, 30);
  COLORREF seen;
  {
    ScopedSysColor shadow(COLOR_BTNSHADOW, changed);
    host.paint(s);
    seen = pixel(5, 2);
  }
  EXPECT_EQ(seen, changed);
}

TEST_F(SeparatorTest, KeepsTheThemeLibraryLoadedWhileItLives) {
  Control& a = place("Separator", 0, 0, 64, 4);
  Control& b = place("Separator", 0, 10, 64, 4);
  EXPECT_EQ(trace().themeLoads, 2);
  host.destroy(a);
  EXPECT_EQ(trace().themeReleases, 1);
  host.destroy(b);
  EXPECT_EQ(trace().themeReleases, 2);
  EXPECT_EQ(trace().count("OpenThemeData"), 0u);
}

}  // namespace
