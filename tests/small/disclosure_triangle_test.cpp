// DisclosureTriangle: classic pixels on the real GDI, themed parts and states
// through the trace, the press, drag and release, keys, focus and the Value setter.
#include "tests/support/keys.h"
#include "tests/support/pictures.h"

namespace {

// Left and top of the triangle in window coordinates. With the default 18 by 18 size the bounds
// cover 20 to 37 both ways, and 38 is already outside.
constexpr int L = 20, T = 20;

// Instance-data offsets, as the host reads them.
enum Field : uint32_t { Facing = 4, Value = 12, Pressed = 13, Hot = 14, AcceptFocus = 15, Focused = 16 };

// A test picks the look before it creates the control, with themeOff for classic or
// offerExplorerBar() for themed. The order matters because a style turned on after creation still
// gives the classic triangle.
class TriangleTest : public HostTest {
 protected:
  // The position is fixed, so a test that needs a second triangle places that one itself. The
  // enabled flag is given at creation, while Facing, Value and AcceptFocus are set afterwards.
  Control& triangle(int width = 18, int height = 18, bool enabled = true) {
    return place("DisclosureTriangle", L, T, width, height, {.enabled = enabled});
  }
  // Holds what was recorded since the last clearTrace(), so a test that counts the draws of one
  // step clears the trace right before it.
  std::vector<interpose::Call> themedDraws() { return trace().calls("DrawThemeBackground"); }
  // Themed drawing needs a handle for "ExplorerBar", which Wine's style lacks:
  // the interposer opens Wine's real "Spin" class in its place.
  void offerExplorerBar() { trace().themeClassSubstitutes["ExplorerBar"] = "Spin"; }
};

// --- classic drawing ---------------------------------------------------------

struct ClassicCase {
  // Becomes part of the test's name, so it must be unique and made of letters, digits and
  // underscores, as gtest demands.
  const char* name;
  int height;
  // 0 points right and other values point left; an open triangle ignores it.
  int facing;
  bool open;
  bool enabled;
  bool pressed;          // pressed by a mouseDown in the middle, drawn at once
  std::string expected;  // the 18 columns of the bounds, every row (at least the glyph's 11)
};

// clang-format off
const std::string closedRight = rows({
    "..................",
    "..................",
    "..................",
    "..................",
    "..k...............",
    "..kk..............",
    "..khk.............",
    "..khfk............",
    "..khffk...........",
    "..khffsk..........",
    "..khfsk...........",
    "..khsk............",
    "..khk.............",
    "..kk..............",
    "..k...............",
    "..................",
    "..................",
    ".................."
});

// Mirrors closedRight within the same columns 2 to 7, so the highlight stands at the right. The
// lowest inner pixel is the exception: shadow here, highlight there.
const std::string closedLeft = rows({
    "..................",
    "..................",
    "..................",
    "..................",
    ".......k..........",
    "......kk..........",
    ".....khk..........",
    "....kfhk..........",
    "...kffhk..........",
    "..ksffhk..........",
    "...ksfhk..........",
    "....kshk..........",
    ".....ksk..........",
    "......kk..........",
    ".......k..........",
    "..................",
    "..................",
    ".................."
});

// Eleven columns wide but six rows high. In 18 rows the glyph moves down by (18 - 8) / 2 = 5, and
// its outline begins two rows below that, at row 7.
const std::string openDown = rows({
    "..................",
    "..................",
    "..................",
    "..................",
    "..................",
    "..................",
    "..................",
    "kkkkkkkkkkk.......",
    ".khhhhhhsk........",
    "..kffffsk.........",
    "...kffsk..........",
    "....kfk...........",
    ".....k............",
    "..................",
    "..................",
    "..................",
    "..................",
    ".................."
});

// Pressed and disabled: shadow fill, no bevel lines.
const std::string closedRightFlat = rows({
    "..................",
    "..................",
    "..................",
    "..................",
    "..k...............",
    "..kk..............",
    "..ksk.............",
    "..kssk............",
    "..ksssk...........",
    "..kssssk..........",
    "..ksssk...........",
    "..kssk............",
    "..ksk.............",
    "..kk..............",
    "..k...............",
    "..................",
    "..................",
    ".................."
});

// Less than 11 pixels high: the triangle starts at the top row and keeps its
// size, running past the bounds' bottom.
const std::string shortClosedRight = rows({
    "..k...............",
    "..kk..............",
    "..khk.............",
    "..khfk............",
    "..khffk...........",
    "..khffsk..........",
    "..khfsk...........",
    "..khsk............",
    "..khk.............",
    "..kk..............",
    "..k..............."
});
// clang-format on

class TriangleClassic : public TriangleTest, public ::testing::WithParamInterface<ClassicCase> {};

TEST_P(TriangleClassic, DrawsTheTriangleAtTheLeftAndTouchesNothingElse) {
  const ClassicCase& c = GetParam();
  trace().themeOff = true;
  Control& t = triangle(18, c.height, c.enabled);
  host.setInt(t, "Facing", c.facing);
  t.setField<uint8_t>(Value, c.open);  // as the host writes a stored value, without the setter
  if (c.pressed) {
    // The press draws by itself. No paint follows, so the picture compared below is the one the
    // press made.
    ASSERT_TRUE(host.mouseDown(t, L + 9, T + c.height / 2));
  } else {
    host.paint(t);
  }
  // A control of 8 rows still draws 11, so the compared area grows to the glyph's height;
  // otherwise its last three rows would count as stray pixels outside.
  const RECT drawn = {L, T, L + 18, T + std::max(c.height, 11)};
  EXPECT_EQ(picture(host.mainWindow(), drawn, classicLegend(kBackground)), c.expected);
  EXPECT_EQ(untouchedOutside(drawn), "");
}

// Pressed and disabled expect the same flat picture, so the look alone does not tell them apart.
// The value -3 shows that Facing is tested against zero and not against 1.
INSTANTIATE_TEST_SUITE_P(
    States, TriangleClassic,
    ::testing::Values(ClassicCase{"closed_facing_right", 18, 0, false, true, false, closedRight},
                      ClassicCase{"closed_facing_left", 18, 1, false, true, false, closedLeft},
                      ClassicCase{"any_nonzero_facing_points_left", 18, -3, false, true, false, closedLeft},
                      ClassicCase{"open_points_down_whatever_the_facing", 18, 1, true, true, false, openDown},
                      ClassicCase{"pressed", 18, 0, false, true, true, closedRightFlat},
                      ClassicCase{"disabled", 18, 0, false, false, false, closedRightFlat},
                      ClassicCase{"short_control_starts_at_the_top", 8, 0, false, true, false, shortClosedRight}),
    [](const ::testing::TestParamInfo<ClassicCase>& i) { return std::string(i.param.name); });

// The triangle stands at the top of a short control and moves down by a row
// for every two rows of height past its own, so that it stays centred: open
// past 8 rows, closed past 10.
TEST_F(TriangleTest, TriangleMovesDownOneRowPerTwoRowsOfHeight) {
  trace().themeOff = true;
  struct Shape {
    bool open;
    int top;  // each shape on a band of the window of its own
    // Pairs of control height and expected shift. The first pair must have a shift of 0, because
    // its picture serves as the reference for the others.
    std::vector<std::pair<int, int>> rowsDownByHeight;
  };
  // Open, a height of 14 gives (14 - 8) / 2 = 3 rows; closed, it gives (14 - 10) / 2 = 2. An odd
  // row is dropped, as in closed 13 giving 1, and a closed height of 8 stays at 0 instead of
  // moving up.
  const Shape shapes[] = {
      {true, T, {{8, 0}, {9, 0}, {10, 1}, {11, 1}, {12, 2}, {14, 3}}},
      {false, T + 60, {{8, 0}, {10, 0}, {11, 0}, {12, 1}, {13, 1}, {14, 2}, {18, 4}}},
  };
  for (const Shape& s : shapes) {
    SCOPED_TRACE(s.open ? "open" : "closed");
    int left = L;
    // Paints a new control and returns the 11 rows that begin rowsDown below its top. If that
    // picture equals the reference, the shape is unchanged and has moved by exactly that many
    // rows.
    auto glyph = [&](int height, int rowsDown) {
      Control& t = place("DisclosureTriangle", left, s.top, 18, height);
      t.setField<uint8_t>(Value, s.open);
      host.paint(t);
      const RECT r = {left, s.top + rowsDown, left + 18, s.top + rowsDown + 11};
      left += 20;  // each on a background of its own
      return picture(host.mainWindow(), r, classicLegend(kBackground));
    };
    // The reference comes from the first height. The loop draws that height again on the next free
    // spot, so the first comparison also shows that the place in the window does not matter.
    const std::string atTheTop = glyph(s.rowsDownByHeight[0].first, 0);
    for (auto [height, rowsDown] : s.rowsDownByHeight)
      EXPECT_EQ(glyph(height, rowsDown), atTheTop) << "height " << height;
  }
}

TEST_F(TriangleTest, ClassicOutlineIsTheContextsPenAndEveryObjectIsGivenBack) {
  trace().themeOff = true;
  Control& t = triangle();
  // Drops the calls made while the control was created, leaving those of one redraw.
  trace().clearTrace();
  host.paint(t);
  // One brush fills the polygon, then two pens draw one bevel line each. No pen is created before
  // Polygon, so the outline uses the one already in the context. The second SelectObject of each
  // group puts the former object back before the deletion, since GDI must not be asked to delete
  // an object that is still selected.
  EXPECT_EQ(
      trace().sequence(
          {"CreateSolidBrush", "CreatePen", "SelectObject", "Polygon", "MoveToEx", "LineTo", "DeleteObject"}),
      (std::vector<std::string>{"CreateSolidBrush", "SelectObject", "Polygon", "SelectObject", "DeleteObject",
                                "CreatePen", "SelectObject", "MoveToEx", "LineTo", "SelectObject", "DeleteObject",
                                "CreatePen", "SelectObject", "MoveToEx", "LineTo", "SelectObject", "DeleteObject"}));
}

// The focus rectangle of a redraw: classic on the bounds, only when enabled
// and not pressed; themed one pixel inside, whatever the state. High contrast
// draws classic, also while a style is offered.
struct FocusCase {
  const char* name;
  bool themed, enabled, pressed;
  int inset;  // -1: no focus rectangle
  // Left out by the cases without high contrast, which then get false.
  bool highContrast = false;
};

class TriangleFocusRect : public TriangleTest, public ::testing::WithParamInterface<FocusCase> {};

TEST_P(TriangleFocusRect, DrawnWhereTheLookAllowsIt) {
  const FocusCase& c = GetParam();
  if (c.themed)
    offerExplorerBar();
  else
    trace().themeOff = true;
  // Set before the control is created, like the theme, so creation and redraw see the same
  // settings.
  trace().forceHighContrast = trace().highContrast = c.highContrast;
  Control& t = triangle(24, 18, c.enabled);
  // Must come before the focus notice, which a triangle without AcceptFocus ignores.
  host.setBool(t, "AcceptFocus", true);
  host.focusGained(t);
  if (c.pressed) host.mouseDown(t, L + 3, T + 3);
  // The press has already drawn once; clearing here leaves the redraw's own focus rectangle to be
  // counted.
  trace().clearTrace();
  host.paint(t);
  std::vector<interpose::Call> rects = trace().calls("DrawFocusRect");
  if (c.inset < 0) {
    EXPECT_TRUE(rects.empty());
    return;
  }
  ASSERT_EQ(rects.size(), 1u);
  // With an inset of 1 the rectangle is 21, 21, 43, 37. The width of 24 differs from the height of
  // 18, so swapped sides would be noticed.
  EXPECT_EQ(rects[0].args, (std::vector<long>{L + c.inset, T + c.inset, L + 24 - c.inset, T + 18 - c.inset}));
}

// The first two high contrast cases offer a style yet expect the classic results: no inset at
// rest, and no rectangle while pressed.
INSTANTIATE_TEST_SUITE_P(States, TriangleFocusRect,
                         ::testing::Values(FocusCase{"classic", false, true, false, 0},
                                           FocusCase{"classic_pressed", false, true, true, -1},
                                           FocusCase{"classic_disabled", false, false, false, -1},
                                           FocusCase{"themed", true, true, false, 1},
                                           FocusCase{"themed_pressed", true, true, true, 1},
                                           FocusCase{"themed_disabled", true, false, false, 1},
                                           FocusCase{"high_contrast", true, true, false, 0, true},
                                           FocusCase{"high_contrast_pressed", true, true, true, -1, true},
                                           FocusCase{"high_contrast_disabled", false, false, false, -1, true}),
                         [](const ::testing::TestParamInfo<FocusCase>& i) { return std::string(i.param.name); });

TEST_F(TriangleTest, ClassicFocusRectangleInvertsTheBoundsEdge) {
  trace().themeOff = true;
  Control& t = triangle();
  host.setBool(t, "AcceptFocus", true);
  host.paint(t);
  const RECT bounds = {L, T, L + 18, T + 18};
  // The expected picture is an unfocused triangle with the system's own focus rectangle laid over
  // it, so no dot pattern needs to be written out here.
  DrawFocusRect(host.mainWindow().canvasDC, &bounds);
  const std::vector<COLORREF> expected = snapshot(host.mainWindow());
  // DrawFocusRect inverts pixels, so a second rectangle over the first would erase it. The
  // background is restored before the control draws its own.
  host.mainWindow().fill(kBackground);
  host.focusGained(t);
  host.paint(t);
  EXPECT_EQ(firstDifference(host.mainWindow(), expected), "");
}

TEST_F(TriangleTest, OffscreenDrawsTheSamePixelsAtTheSameBounds) {
  trace().themeOff = true;
  Control& t = triangle();
  host.paint(t);
  // The origin of 5, 7 must have no effect: the loops compare the same x and y on both surfaces.
  // Their 60 by 60 area also covers where the triangle would land if it were moved by the origin
  // in either direction.
  standin::Offscreen& off = host.offscreen(host.mainWindow().width, host.mainWindow().height, 5, 7);
  host.paintOffscreen(t, off);
  for (int y = 0; y < 60; ++y)
    for (int x = 0; x < 60; ++x) ASSERT_EQ(off.pixel(x, y), pixel(x, y)) << x << "," << y;
}

// --- themed drawing ------------------------------------------------------------

struct ThemedCase {
  const char* name;
  bool open;
  bool hot;      // after mouseEnter
  bool pressed;  // drawn by the press itself
  bool enabled;
  int facing;
  // Part 7 is expected for closed and 6 for open; state 1 at rest, 2 when hot and 3 when pressed.
  int part, state;
};

class TriangleThemed : public TriangleTest, public ::testing::WithParamInterface<ThemedCase> {};

TEST_P(TriangleThemed, DrawsTheExplorerBarButtonOverTheBounds) {
  const ThemedCase& c = GetParam();
  offerExplorerBar();
  Control& t = triangle(18, 18, c.enabled);
  t.setField<uint8_t>(Value, c.open);
  host.setInt(t, "Facing", c.facing);
  // Entering just asks for a redraw, so the hot look first appears in the draw made below.
  if (c.hot) host.mouseEnter(t);
  // Exactly one themed draw is expected after this point, from the press or from the paint,
  // whichever the case uses.
  trace().clearTrace();
  if (c.pressed)
    ASSERT_TRUE(host.mouseDown(t, L + 5, T + 5));
  else
    host.paint(t);
  std::vector<interpose::Call> draws = themedDraws();
  ASSERT_EQ(draws.size(), 1u);
  EXPECT_EQ(draws[0].arg(1), c.part);
  EXPECT_EQ(draws[0].arg(2), c.state);
  // Behind the part and state come the four sides of the bounds and a final 0.
  EXPECT_EQ(std::vector<long>(draws[0].args.begin() + 3, draws[0].args.end()),
            (std::vector<long>{L, T, L + 18, T + 18, 0}));
  EXPECT_EQ(trace().count("Polygon"), 0u);
  EXPECT_EQ(trace().count("DrawFocusRect"), 0u);
}

// The disabled case is hot as well and still expects state 2, so being disabled changes nothing in
// the themed look. Likewise pressed and hot together give 3, not 2.
INSTANTIATE_TEST_SUITE_P(States, TriangleThemed,
                         ::testing::Values(ThemedCase{"closed_expand_button", false, false, false, true, 0, 7, 1},
                                           ThemedCase{"open_collapse_button", true, false, false, true, 0, 6, 1},
                                           ThemedCase{"hot", false, true, false, true, 0, 7, 2},
                                           ThemedCase{"pressed_wins_over_hot", true, true, true, true, 0, 6, 3},
                                           ThemedCase{"facing_plays_no_part", false, false, false, true, 1, 7, 1},
                                           ThemedCase{"disabled_looks_enabled", false, true, false, false, 0, 7, 2}),
                         [](const ::testing::TestParamInfo<ThemedCase>& i) { return std::string(i.param.name); });

TEST_F(TriangleTest, EnterAndExitMoveTheHotLookThroughRedraws) {
  offerExplorerBar();
  Control& t = triangle();
  host.mouseEnter(t);
  EXPECT_EQ(logged(), (std::vector<std::string>{"invalidate"}));
  host.paint(t);
  host.mouseExit(t);
  host.paint(t);
  std::vector<interpose::Call> draws = themedDraws();
  ASSERT_EQ(draws.size(), 2u);
  EXPECT_EQ(draws[0].arg(2), 2);
  EXPECT_EQ(draws[1].arg(2), 1);
  // The log keeps what was read before, so this is one request from entering and one from leaving;
  // the two paints add none.
  EXPECT_EQ(logged(), (std::vector<std::string>{"invalidate", "invalidate"}));
}

// Whether a redraw is themed is asked of IsThemeActive every time, and needs
// a handle: without one the classic triangle stands in, so the control never
// becomes invisible (Wine's own style has no "ExplorerBar" at all).
struct ThemeChoiceCase {
  const char* name;
  bool explorerBar;  // the style offers the class
  // The first flag holds while the control is created and the second while it is painted, so a
  // style can be switched in between.
  bool offAtCreate, offAtPaint;
  bool themed;
};

class TriangleThemeChoice : public TriangleTest, public ::testing::WithParamInterface<ThemeChoiceCase> {};

TEST_P(TriangleThemeChoice, ThemedOnlyWithAnActiveStyleAndAHandle) {
  const ThemeChoiceCase& c = GetParam();
  if (c.explorerBar) offerExplorerBar();
  trace().themeOff = c.offAtCreate;
  Control& t = triangle();
  trace().themeOff = c.offAtPaint;
  trace().clearTrace();
  host.paint(t);
  // The question is asked once per redraw even when there is no handle and the answer cannot make
  // the drawing themed.
  EXPECT_EQ(trace().count("IsThemeActive"), 1u);
  EXPECT_EQ(themedDraws().size(), c.themed ? 1u : 0u);
  if (!c.themed) {
    const RECT bounds = {L, T, L + 18, T + 18};
    EXPECT_EQ(picture(host.mainWindow(), bounds, classicLegend(kBackground)), closedRight);
  }
}

// A style turned on after creation stays classic, as the redraw does not make up for the handle
// missed earlier. One turned off after creation is classic although the class was offered from the
// start.
INSTANTIATE_TEST_SUITE_P(
    Styles, TriangleThemeChoice,
    ::testing::Values(ThemeChoiceCase{"style_without_the_class_draws_classic", false, false, false, false},
                      ThemeChoiceCase{"style_turned_on_after_create_draws_classic", true, true, false, false},
                      ThemeChoiceCase{"style_turned_off_after_create_draws_classic", true, false, true, false},
                      ThemeChoiceCase{"style_on_with_the_class_draws_themed", true, false, false, true}),
    [](const ::testing::TestParamInfo<ThemeChoiceCase>& i) { return std::string(i.param.name); });

// --- mouse -----------------------------------------------------------------------

TEST_F(TriangleTest, PressDragAndReleaseInside) {
  trace().themeOff = true;
  Control& t = triangle();
  t.on("Action");
  host.paint(t);
  const COLORREF face = sysColor(COLOR_BTNFACE), shadow = sysColor(COLOR_BTNSHADOW);
  // In closedRight this pixel is face colour and in closedRightFlat it is shadow, so it alone
  // tells which look is on the screen.
  const int fx = L + 4, fy = T + 9;  // inside the closed triangle's fill

  ASSERT_TRUE(host.mouseDown(t, L + 9, T + 9));
  EXPECT_EQ(pixel(fx, fy), shadow) << "the pressed look is drawn at once";
  // The press changes the picture but neither asks for a redraw nor fires the event; both wait for
  // the release.
  EXPECT_TRUE(logged().empty());

  trace().clearTrace();
  host.mouseDrag(t, L + 17, T + 17);  // still inside
  EXPECT_EQ(trace().count("Polygon"), 0u);
  host.mouseDrag(t, L + 18, T + 9);  // right is exclusive
  EXPECT_EQ(pixel(fx, fy), face);
  EXPECT_EQ(pixel(L + 3, T + 9), sysColor(COLOR_BTNHIGHLIGHT));
  // The pointer was already outside, so this move draws nothing and the count stays at the one
  // draw made on leaving.
  host.mouseDrag(t, L - 1, T + 9);
  EXPECT_EQ(trace().count("Polygon"), 1u) << "drawn only when the look changes";
  // The top-left corner belongs to the bounds, so the pressed look returns with a second draw.
  host.mouseDrag(t, L, T);
  EXPECT_EQ(pixel(fx, fy), shadow);
  EXPECT_EQ(trace().count("Polygon"), 2u);

  host.mouseUp(t, L + 9, T + 9);
  EXPECT_EQ(host.get(t, "Value"), 1u);
  EXPECT_EQ(t.field<uint8_t>(Pressed), 0);
  // A release asks for the redraw before it fires "Action". The Value setter does the two in the
  // opposite order.
  EXPECT_EQ(logged(), (std::vector<std::string>{"invalidate", "Action"}));
  EXPECT_EQ(trace().count("Polygon"), 2u) << "the release only invalidates";
}

TEST_F(TriangleTest, ReleaseOutsideNeitherTogglesNorFires) {
  Control& t = triangle();
  t.on("Action");
  ASSERT_TRUE(host.mouseDown(t, L + 1, T + 1));
  host.mouseDrag(t, L + 30, T + 1);
  host.mouseUp(t, L + 30, T + 1);
  EXPECT_EQ(host.get(t, "Value"), 0u);
  // The log has no redraw request either: the drag had already drawn the released look. Without
  // that drag the release has to ask for one, as in the outside_without_a_drag case.
  EXPECT_TRUE(logged().empty());
}

TEST_F(TriangleTest, PressOutsideIsRefusedAndADisabledTriangleSwallowsTheMouse) {
  Control& t = triangle();
  Control& off = place("DisclosureTriangle", 60, T, 18, 18, {.enabled = false});
  t.on("Action");
  off.on("Action");
  trace().clearTrace();
  EXPECT_FALSE(host.mouseDown(t, L + 18, T));  // right and bottom are exclusive
  EXPECT_FALSE(host.mouseDown(t, L, T + 18));
  EXPECT_FALSE(host.mouseDown(t, L, T - 1));
  // A disabled triangle accepts the press, so the host gets true, but it neither draws nor marks
  // itself pressed.
  EXPECT_TRUE(host.mouseDown(off, 61, T + 1));
  host.mouseDrag(off, 200, 200);
  host.mouseUp(off, 61, T + 1);
  // The test leaves the look open, so the draw calls of both looks are added up.
  EXPECT_EQ(trace().count("Polygon") + trace().count("DrawThemeBackground"), 0u);
  EXPECT_EQ(off.field<uint8_t>(Pressed), 0);
  EXPECT_EQ(host.get(off, "Value"), 0u);
  EXPECT_TRUE(logged().empty());
}

// Every release ends the press: the pressed look goes at the next redraw,
// while only a release inside an enabled triangle toggles and fires "Action".
struct ReleaseCase {
  const char* name;
  // Where the button is released, in window coordinates; the press itself is in the middle.
  int upX, upY;
  bool disableFirst;  // the triangle is disabled between the press and the release
  std::vector<std::string> logged;
  uint32_t value;
};

class TriangleRelease : public TriangleTest, public ::testing::WithParamInterface<ReleaseCase> {};

TEST_P(TriangleRelease, ClearsThePressedLook) {
  const ReleaseCase& c = GetParam();
  trace().themeOff = true;
  Control& t = triangle();
  t.on("Action");
  ASSERT_TRUE(host.mouseDown(t, L + 9, T + 9));
  // Changed directly, without any call to the control, so the release is where it first meets the
  // new state.
  if (c.disableFirst) t.enabled = false;
  host.mouseUp(t, c.upX, c.upY);
  EXPECT_EQ(t.field<uint8_t>(Pressed), 0);
  EXPECT_EQ(logged(), c.logged);
  EXPECT_EQ(host.get(t, "Value"), c.value);
  // A disabled triangle is drawn as flat as a pressed one, which would hide a pressed look left
  // behind. Enabling it again makes the two distinguishable.
  t.enabled = true;
  host.mainWindow().fill(kBackground);
  host.paint(t);
  EXPECT_EQ(picture(host.mainWindow(), RECT{L, T, L + 18, T + 18}, classicLegend(kBackground)),
            c.value ? openDown : closedRight);
}

// The pressed look is still on the screen in these four cases, since no drag removed it. That is
// why each expects a redraw request, including those that leave Value at 0.
INSTANTIATE_TEST_SUITE_P(
    Releases, TriangleRelease,
    ::testing::Values(ReleaseCase{"outside_without_a_drag", L + 30, T + 9, false, {"invalidate"}, 0},
                      ReleaseCase{"inside_after_being_disabled", L + 9, T + 9, true, {"invalidate"}, 0},
                      ReleaseCase{"outside_after_being_disabled", L - 5, T + 9, true, {"invalidate"}, 0},
                      ReleaseCase{"inside", L + 9, T + 9, false, {"invalidate", "Action"}, 1}),
    [](const ::testing::TestParamInfo<ReleaseCase>& i) { return std::string(i.param.name); });

// The focus rectangle is drawn by inverting: whatever a press sequence draws,
// a focused triangle ends up looking as its redraw draws it.
struct FocusedPressCase {
  const char* name;
  bool themed;
  bool dragOut;      // drag out before the release
  bool redrawAtEnd;  // the release asks for a redraw, and the host makes it
};

class TriangleFocusedPress : public TriangleTest, public ::testing::WithParamInterface<FocusedPressCase> {};

TEST_P(TriangleFocusedPress, KeepsTheFocusRectangle) {
  const FocusedPressCase& c = GetParam();
  if (c.themed)
    offerExplorerBar();
  else
    trace().themeOff = true;
  Control& t = triangle(24, 18);
  host.setBool(t, "AcceptFocus", true);
  host.focusGained(t);
  host.paint(t);
  // The focused triangle at rest, which the end of the sequence must match pixel for pixel.
  const std::vector<COLORREF> painted = snapshot(host.mainWindow());
  ASSERT_TRUE(host.mouseDown(t, L + 9, T + 9));
  // While pressed, as a redraw of the pressed triangle over the same background.
  const std::vector<COLORREF> pressed = snapshot(host.mainWindow());
  host.mainWindow().fill(kBackground);
  host.paint(t);
  // The press drew over the existing picture, while this redraw started from plain background.
  // Equal pixels mean the press handled the old focus rectangle correctly, removing it in the
  // classic look and keeping it in the themed one.
  EXPECT_EQ(firstDifference(host.mainWindow(), pressed), "") << "pressed";
  if (c.dragOut) {
    host.mouseDrag(t, L + 40, T + 9);
    // The drag draws directly, without a redraw by the host, so it has to bring the focus
    // rectangle back itself.
    EXPECT_EQ(firstDifference(host.mainWindow(), painted), "") << "dragged out";
    // Going in and out once more would expose a rectangle inverted one time too many or too few.
    host.mouseDrag(t, L + 9, T + 9);
    host.mouseDrag(t, L + 40, T + 9);
  }
  // Removes the redraw request that gaining the focus left in the log.
  host.clearLog();
  host.mouseUp(t, L + 40, T + 9);
  EXPECT_EQ(logged(), c.redrawAtEnd ? std::vector<std::string>{"invalidate"} : std::vector<std::string>{});
  if (c.redrawAtEnd) host.paint(t);
  EXPECT_EQ(firstDifference(host.mainWindow(), painted), "");
}

INSTANTIATE_TEST_SUITE_P(Sequences, TriangleFocusedPress,
                         ::testing::Values(FocusedPressCase{"classic_drag_out", false, true, false},
                                           FocusedPressCase{"classic_release_outside_redraw", false, false, true},
                                           FocusedPressCase{"themed_drag_out", true, true, false},
                                           FocusedPressCase{"themed_release_outside_redraw", true, false, true}),
                         [](const ::testing::TestParamInfo<FocusedPressCase>& i) {
                           return std::string(i.param.name);
                         });

using TriangleWithoutEnabled = StartLater<TriangleTest>;

TEST_F(TriangleWithoutEnabled, CountsAsDisabled) {
  // The function has to be withheld before start(), which is why this fixture leaves starting the
  // host to the test.
  host.without("QIXOGetControlEnabled");
  host.start();
  trace().themeOff = true;
  // The control is created as enabled, so the flat look and the ignored click below come from the
  // missing function alone.
  Control& t = triangle();
  EXPECT_TRUE(host.mouseDown(t, L + 5, T + 5));
  host.mouseUp(t, L + 5, T + 5);
  EXPECT_EQ(host.get(t, "Value"), 0u);
  host.paint(t);
  EXPECT_EQ(picture(host.mainWindow(), RECT{L, T, L + 18, T + 18}, classicLegend(kBackground)), closedRightFlat);
}

// --- keys, focus, action, Value ---------------------------------------------------

struct KeyCase {
  const char* name;
  bool acceptFocus;
  // Whether the focus notice is sent; without AcceptFocus it has no effect and the key is refused.
  bool focusGained;
  int key;
  bool handled;
};

class TriangleKeys : public TriangleTest, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(TriangleKeys, SpaceAndReturnClickTheMiddleOnlyWhileFocused) {
  const KeyCase& c = GetParam();
  trace().themeOff = true;
  Control& t = triangle();
  t.on("Action");
  host.setBool(t, "AcceptFocus", c.acceptFocus);
  if (c.focusGained) host.focusGained(t);
  host.clearLog();
  trace().clearTrace();
  // The result tells whether the control used the key. Value starts at 0, so a handled key leaves
  // it at 1.
  EXPECT_EQ(host.keyDown(t, c.key), c.handled);
  EXPECT_EQ(host.get(t, "Value"), c.handled ? 1u : 0u);
  if (!c.handled) {
    EXPECT_TRUE(logged().empty());
    // A refused key makes no traced call at all, so nothing is drawn and there is no pause.
    EXPECT_TRUE(trace().trace.empty());
    return;
  }
  EXPECT_EQ(logged(), (std::vector<std::string>{"invalidate", "Action"}));
  // The pressed triangle shows for 10 ms before the release.
  EXPECT_EQ(trace().sequence({"CreateSolidBrush", "Polygon", "Sleep"}),
            (std::vector<std::string>{"CreateSolidBrush", "Polygon", "Sleep"}));
  // The one brush has the shadow colour, so what shows during the pause is the pressed look. The
  // release adds no drawing of its own and leaves that to the redraw it requests.
  EXPECT_EQ(trace().calls("CreateSolidBrush")[0].arg(0), (long)GetSysColor(COLOR_BTNSHADOW));
  EXPECT_EQ(trace().calls("Sleep")[0].arg(0), 10);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, TriangleKeys,
    ::testing::Values(KeyCase{"space", true, true, kSpaceKey, true}, KeyCase{"return", true, true, kReturnKey, true},
                      KeyCase{"other_key", true, true, kUpArrowKey, false},
                      KeyCase{"not_focused", true, false, kSpaceKey, false},
                      KeyCase{"focus_refused_without_AcceptFocus", false, true, kSpaceKey, false}),
    [](const ::testing::TestParamInfo<KeyCase>& i) { return std::string(i.param.name); });

TEST_F(TriangleTest, FocusFollowsTheNoticesOnlyWhileAcceptFocusIsOn) {
  Control& t = triangle();
  t.on("GotFocus");
  t.on("LostFocus");
  EXPECT_FALSE(host.acceptsFocus(t));
  // With AcceptFocus off the notice is dropped: no redraw request and no "GotFocus".
  host.focusGained(t);
  EXPECT_TRUE(logged().empty());
  host.setBool(t, "AcceptFocus", true);
  EXPECT_TRUE(host.acceptsFocus(t));
  host.focusGained(t);
  host.focusLost(t);
  host.focusGained(t);
  // Each change of focus asks for a redraw first and fires its event second.
  EXPECT_EQ(logged(), (std::vector<std::string>{"invalidate", "GotFocus", "invalidate", "LostFocus", "invalidate",
                                                "GotFocus"}));
  // Turning AcceptFocus off while focused: the lost focus still takes the
  // focus look away, in one redraw, and fires nothing.
  host.setBool(t, "AcceptFocus", false);
  host.clearLog();
  host.focusLost(t);
  EXPECT_EQ(logged(), (std::vector<std::string>{"invalidate"}));
  EXPECT_EQ(t.field<uint8_t>(Focused), 0);
}

TEST_F(TriangleTest, ValueSetterFiresActionThenInvalidatesEvenWithoutAChange) {
  Control& t = triangle();
  t.on("Action");
  host.setBool(t, "Value", true);
  host.setBool(t, "Value", true);
  EXPECT_EQ(host.get(t, "Value"), 1u);
  host.setBool(t, "Value", false);
  EXPECT_EQ(host.get(t, "Value"), 0u);
  // Three assignments give three pairs, although the second sets the value it already has. Code
  // that assigns Value inside its own "Action" handler would therefore fire the event again.
  EXPECT_EQ(logged(),
            (std::vector<std::string>{"Action", "invalidate", "Action", "invalidate", "Action", "invalidate"}));
}

TEST_F(TriangleTest, ActionRequestedFiresWithoutToggling) {
  Control& t = triangle();
  t.on("Action");
  // The request fires the event alone: Value stays as it was and no redraw is asked for.
  host.actionRequested(t);
  EXPECT_EQ(logged(), (std::vector<std::string>{"Action"}));
  EXPECT_EQ(host.get(t, "Value"), 0u);
}

}  // namespace
