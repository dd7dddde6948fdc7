// LittleArrows and UpDownArrows: the classic glyph on the real GDI, the "Spin"
// parts on Wine's real theme and through the trace, the hit test, pressing,
// dragging and auto-repeat on a faked clock, keys, focus, hot tracking and the
// class-wide theme handles.
#include "tests/support/keys.h"
#include "tests/support/pictures.h"

namespace {

constexpr int L = 20, T = 20;
// The glyph is 13 by 23 pixels and sits at the control's top left, so with L and T at 20 it covers
// x 20 to 32 and y 20 to 42. The right and bottom values are exclusive, as usual for a RECT.
const RECT glyphRect = {L, T, L + 13, T + 23};
const RECT upRect = {L, T, L + 13, T + 11};
// Row T + 11, the divider, lies in neither half: upRect ends before it and downRect starts after
// it. The hit test still gives that row to the upper half, so these rectangles describe drawing,
// not clicking.
const RECT downRect = {L, T + 12, L + 13, T + 23};

// Window coordinates of a point on each half.
constexpr int upperX = L + 5, upperY = T + 3;
constexpr int lowerX = L + 5, lowerY = T + 16;

// Instance-data offsets, as the host reads them.
enum Field : uint32_t { AcceptFocus = 4, Focused = 5, PressedPart = 8, DrawnPart = 12, HotPart = 20 };

// Shared fixture: places a control at (L, T) unless told otherwise, reads the glyph back as
// letters and turns the recorded theme calls into (part, state) pairs. The fixtures below derive
// from it and add a parameter type or a later host start.
class ArrowsTest : public HostTest {
 protected:
  // The default size of 20 by 30 is larger than the glyph, so a point can lie inside the control
  // and still miss the arrows. The four events are named here so that tests can compare the
  // complete event list, order included. The theme is sampled at creation, so a test that sets
  // themeOff has to do so before calling this.
  Control& arrows(const char* cls = "UpDownArrows", int width = 20, int height = 30, bool enabled = true,
                  int left = L, int top = T) {
    Control& c = place(cls, left, top, width, height, {.enabled = enabled});
    c.on("Up");
    c.on("Down");
    c.on("GainedFocus");
    c.on("LostFocus");
    return c;
  }
  Control& focusedArrows() {
    Control& c = arrows();
    host.setBool(c, "AcceptFocus", true);
    host.focusGained(c);
    host.clearLog();
    return c;
  }
  // Covers just the 13 by 23 glyph. Pixels beyond it have to be checked separately, with
  // untouchedOutside or a snapshot of the window.
  std::string glyph() { return picture(host.mainWindow(), glyphRect, classicLegend(kBackground)); }
  // (part, state) of every themed draw in the trace, checking each rectangle.
  std::vector<std::pair<long, long>> themedDraws() {
    std::vector<std::pair<long, long>> out;
    // Argument 1 is the part and argument 2 the state. A call for part 2, or for an unexpected
    // part, is checked against downRect. The check does not stop the test, so the caller still
    // gets the full list to compare.
    for (const interpose::Call& c : trace().calls("DrawThemeBackground")) {
      const RECT& r = c.arg(1) == 1 ? upRect : downRect;
      // Arguments from index 3 on must be the four edges and then 0, in the place where
      // DrawThemeBackground takes its optional clip rectangle. Comparing whole vectors also
      // catches a missing or extra argument.
      EXPECT_EQ(std::vector<long>(c.args.begin() + 3, c.args.end()),
                (std::vector<long>{r.left, r.top, r.right, r.bottom, 0}))
          << "part " << c.arg(1);
      out.push_back({c.arg(1), c.arg(2)});
    }
    return out;
  }
};

// --- classic drawing ------------------------------------------------------------

// clang-format off
const std::string atRest = rows({
    "kkkkkkkkkkkkk",
    "khhhhhhhhhhfk",
    "khfffffffffsk",
    "khfffffffffsk",
    "khffffkffffsk",
    "khfffkkkfffsk",
    "khffkkkkkffsk",
    "khfkkkkkkkfsk",
    "khfffffffffsk",
    "khfffffffffsk",
    "kfssssssssssk",
    "kkkkkkkkkkkkk",
    "khhhhhhhhhffk",
    "khffffffffffk",
    "khfffffffffsk",
    "khfkkkkkkkfsk",
    "khffkkkkkffsk",
    "khfffkkkfffsk",
    "khffffkffffsk",
    "khfffffffffsk",
    "khfffffffffsk",
    "kfssssssssssk",
    "kkkkkkkkkkkkk"
});

// Pressed: the bevel swaps to shadow over face and the arrow moves one pixel
// right and down.
const std::string upperPressed = rows({
    "kkkkkkkkkkkkk",
    "kssssssssssfk",
    "ksffffffffffk",
    "ksffffffffffk",
    "ksffffffffffk",
    "ksfffffkffffk",
    "ksffffkkkfffk",
    "ksfffkkkkkffk",
    "ksffkkkkkkkfk",
    "ksffffffffffk",
    "kfffffffffffk",
    "kkkkkkkkkkkkk",
    "khhhhhhhhhffk",
    "khffffffffffk",
    "khfffffffffsk",
    "khfkkkkkkkfsk",
    "khffkkkkkffsk",
    "khfffkkkfffsk",
    "khffffkffffsk",
    "khfffffffffsk",
    "khfffffffffsk",
    "kfssssssssssk",
    "kkkkkkkkkkkkk"
});

// Rows 0 to 11 equal those of atRest, since a press changes one half. The lower arrow's wide row
// moves from row 15, columns 3 to 9, to row 16, columns 4 to 10.
const std::string lowerPressed = rows({
    "kkkkkkkkkkkkk",
    "khhhhhhhhhhfk",
    "khfffffffffsk",
    "khfffffffffsk",
    "khffffkffffsk",
    "khfffkkkfffsk",
    "khffkkkkkffsk",
    "khfkkkkkkkfsk",
    "khfffffffffsk",
    "khfffffffffsk",
    "kfssssssssssk",
    "kkkkkkkkkkkkk",
    "ksssssssssffk",
    "ksffffffffffk",
    "ksffffffffffk",
    "ksffffffffffk",
    "ksffkkkkkkkfk",
    "ksfffkkkkkffk",
    "ksffffkkkfffk",
    "ksfffffkffffk",
    "ksffffffffffk",
    "kfffffffffffk",
    "kkkkkkkkkkkkk"
});

// Disabled: dark grey frame, flat halves, light grey arrows inside the
// context's pen; the divider keeps the context's pen too.
const std::string disabledGlyph = rows({
    "DDDDDDDDDDDDD",
    "DfffffffffffD",
    "DfffffffffffD",
    "DfffffffffffD",
    "DfffffkfffffD",
    "DffffkLkffffD",
    "DfffkLLLkfffD",
    "DffkkkkkkkffD",
    "DfffffffffffD",
    "DfffffffffffD",
    "DfffffffffffD",
    "kkkkkkkkkkkkD",
    "DfffffffffffD",
    "DfffffffffffD",
    "DfffffffffffD",
    "DffkkkkkkkffD",
    "DfffkLLLkfffD",
    "DffffkLkffffD",
    "DfffffkfffffD",
    "DfffffffffffD",
    "DfffffffffffD",
    "DfffffffffffD",
    "DDDDDDDDDDDDD"
});
// clang-format on

struct ClassicCase {
  // Becomes the suffix of the test's name, so it has to be unique within the suite and may hold
  // just letters, digits and underscores, as GoogleTest demands of parameter names.
  const char* name;
  const char* cls;
  bool enabled;
  int pressX, pressY;  // 0: painted at rest
  std::string expected;
};

class ArrowsClassic : public ArrowsTest, public ::testing::WithParamInterface<ClassicCase> {};

// The control is 30 by 40 here, so there are pixels inside its bounds but outside the glyph that a
// drawing stretched to the bounds would touch.
TEST_P(ArrowsClassic, DrawsTheGlyphAtTheTopLeftOnly) {
  const ClassicCase& c = GetParam();
  trace().themeOff = true;
  Control& a = arrows(c.cls, 30, 40, c.enabled);
  // A pressed case is not painted first, so the whole expected picture has to come from the press.
  // In classic style a press therefore draws both halves, while the themed cases further down
  // expect just the pressed one. The unbraced else is sound because GoogleTest's assertion macros
  // guard against a dangling else.
  if (c.pressX)
    ASSERT_TRUE(host.mouseDown(a, c.pressX, c.pressY));  // drawn at once into the control's own context
  else
    host.paint(a);
  EXPECT_EQ(glyph(), c.expected);
  // An empty string means no difference. A failure carries the helper's description of what was
  // found.
  EXPECT_EQ(untouchedOutside(glyphRect), "");
}

// The cases alternate between the two class names, so both are drawn through the same expectations
// without doubling the table.
INSTANTIATE_TEST_SUITE_P(
    States, ArrowsClassic,
    ::testing::Values(ClassicCase{"at_rest", "LittleArrows", true, 0, 0, atRest},
                      ClassicCase{"upper_pressed", "UpDownArrows", true, upperX, upperY, upperPressed},
                      ClassicCase{"lower_pressed", "LittleArrows", true, lowerX, lowerY, lowerPressed},
                      ClassicCase{"disabled", "UpDownArrows", false, 0, 0, disabledGlyph}),
    [](const ::testing::TestParamInfo<ClassicCase>& i) { return std::string(i.param.name); });

// Tests that set the host up before it starts.
using ArrowsBareTest = StartLater<ArrowsTest>;

TEST_F(ArrowsBareTest, WithoutTheEnabledEntryTheArrowsDrawDisabledAndIgnorePresses) {
  // Entries have to be withheld before host.start, which is why this test uses the fixture that
  // starts later.
  host.without("QIXOGetControlEnabled");
  host.start();
  trace().themeOff = true;
  // The control is created as enabled, so the disabled picture and the refused press below come
  // from the missing entry: when the control can't ask, it counts as disabled.
  Control& a = arrows("LittleArrows", 13, 23);
  EXPECT_FALSE(host.mouseDown(a, upperX, upperY));
  host.paint(a);
  EXPECT_EQ(glyph(), disabledGlyph);
  EXPECT_TRUE(host.eventNames().empty());
}

// Without a graphics context of its own to lend, the host gets no drawing at
// all: no device context is asked for and nothing is drawn.
TEST_F(ArrowsBareTest, WithoutAnOwnGraphicsContextNothingIsDrawnOutsideARedraw) {
  host.without("QIXOGetControlGraphics");
  host.start();
  for (bool themed : {false, true}) {
    SCOPED_TRACE(themed ? "themed" : "classic");
    // Set before the control is created, because the style in force at creation decides how it
    // draws. Each pass makes its own control.
    trace().themeOff = !themed;
    Control& a = arrows("UpDownArrows", 13, 23);
    host.setBool(a, "AcceptFocus", true);
    host.focusGained(a);
    // Drops the calls made while creating and focusing, so the empty sequence expected below
    // speaks for the press, drags, release, key and redraw.
    trace().clearTrace();
    // The press is still taken although nothing can be drawn: missing graphics must not cost the
    // user the step or its event.
    EXPECT_TRUE(host.mouseDown(a, upperX, upperY));
    host.mouseDrag(a, lowerX, lowerY);
    host.mouseDrag(a, upperX, upperY);
    host.mouseUp(a, upperX, upperY);
    EXPECT_TRUE(host.keyDown(a, kDownArrowKey));
    host.paintNull(a);
    EXPECT_THAT(trace().sequence({"FrameRect", "FillRect", "Polygon", "LineTo", "DrawFocusRect",
                                  "DrawThemeBackground", "CreatePen", "CreateSolidBrush"}),
                ::testing::IsEmpty());
    // "Up" comes from the press and "Down" from the key. The drags and the release add nothing,
    // and the faked clock isn't moved, so no repeat comes due.
    EXPECT_EQ(host.eventNames(&a), (std::vector<std::string>{"GainedFocus", "Up", "Down"}));
    EXPECT_THAT(host.violations(), ::testing::IsEmpty());
    // Removes this control before the next pass places another at the same spot.
    host.destroy(a);
  }
}

// The focus rectangle is drawn by inverting: whatever a press sequence draws,
// a focused control ends up looking as its redraw draws it, also where the
// focus rectangle runs outside the glyph.
struct FocusedPressCase {
  // One case is a style plus a sequence of input. The sequence is a function so that the same
  // three sequences can run in both styles against one test body.
  const char* name;
  bool themed;
  std::function<void(Host&, Control&)> press;
};

class ArrowsFocusedPress : public ArrowsTest, public ::testing::WithParamInterface<FocusedPressCase> {};

// The control is 30 by 40, so in classic style the focus rectangle runs from (L + 2, T + 2) to (L
// + 28, T + 38): partly across the glyph, partly beyond it. Drawing it a second time over
// unchanged pixels would erase it, and redrawing the glyph without it would leave a gap. Either
// shows up as a difference from the redraw.
TEST_P(ArrowsFocusedPress, KeepsTheFocusRectangle) {
  const FocusedPressCase& c = GetParam();
  trace().themeOff = !c.themed;
  Control& a = arrows("UpDownArrows", 30, 40);
  host.setBool(a, "AcceptFocus", true);
  host.focusGained(a);
  host.paint(a);
  // Taken after a focused redraw, so the reference already holds the rectangle. The sequences must
  // leave the control unpressed, or the comparison would fail on the bevel alone.
  const std::vector<COLORREF> painted = snapshot(host.mainWindow());
  c.press(host, a);
  EXPECT_EQ(firstDifference(host.mainWindow(), painted), "");
}

// Goes through four changes of look: pressed, at rest over the lower half, pressed again, at rest
// outside. L + 25 is right of the glyph but inside the 30 pixel wide control, so the release finds
// the glyph already at rest.
void pressDragOutRelease(Host& h, Control& a) {
  h.mouseDown(a, upperX, upperY);
  h.mouseDrag(a, lowerX, lowerY);
  h.mouseDrag(a, upperX, upperY);
  h.mouseDrag(a, L + 25, upperY);
  h.mouseUp(a, L + 25, upperY);
}
// The shortest sequence: the press draws the pressed look and the release itself has to restore
// the resting one.
void pressAndRelease(Host& h, Control& a) {
  h.mouseDown(a, lowerX, lowerY);
  h.mouseUp(a, lowerX, lowerY);
}
// No release is needed, because the key press draws both the pressed look and the return to rest
// before it comes back.
void keyFlash(Host& h, Control& a) { h.keyDown(a, kUpArrowKey); }

INSTANTIATE_TEST_SUITE_P(Sequences, ArrowsFocusedPress,
                         ::testing::Values(FocusedPressCase{"classic_drag_out", false, pressDragOutRelease},
                                           FocusedPressCase{"classic_press_release", false, pressAndRelease},
                                           FocusedPressCase{"classic_key", false, keyFlash},
                                           FocusedPressCase{"themed_drag_out", true, pressDragOutRelease},
                                           FocusedPressCase{"themed_press_release", true, pressAndRelease},
                                           FocusedPressCase{"themed_key", true, keyFlash}),
                         [](const ::testing::TestParamInfo<FocusedPressCase>& i) {
                           return std::string(i.param.name);
                         });

// A null context on a redraw is not an error: the control falls back to its own graphics context
// and draws the same picture as a normal paint.
TEST_F(ArrowsTest, PaintWithoutAContextDrawsIntoTheControlsOwn) {
  trace().themeOff = true;
  Control& a = arrows("LittleArrows", 13, 23);
  host.paintNull(a);
  EXPECT_EQ(glyph(), atRest);
}

// The focus rectangle follows the bounds: classic two pixels inside, themed
// one, and only while enabled.
struct FocusCase {
  const char* name;
  bool themed, enabled;
  int inset;  // -1: none
};

// Where the inset leaves nothing of the bounds, no focus rectangle is drawn.
TEST_F(ArrowsTest, NoFocusRectangleWhereTheInsetLeavesNothing) {
  trace().themeOff = true;
  for (auto [width, height] : {std::pair<int, int>{24, 4}, {4, 40}}) {
    Control& a = arrows("UpDownArrows", width, height);
    host.setBool(a, "AcceptFocus", true);
    host.focusGained(a);
    trace().clearTrace();
    host.paint(a);
    EXPECT_EQ(trace().count("DrawFocusRect"), 0u) << width << " x " << height;
    host.destroy(a);
  }
}

class ArrowsFocusRect : public ArrowsTest, public ::testing::WithParamInterface<FocusCase> {};

TEST_P(ArrowsFocusRect, FollowsTheBounds) {
  const FocusCase& c = GetParam();
  trace().themeOff = !c.themed;
  Control& a = arrows("UpDownArrows", 24, 40, c.enabled);
  host.setBool(a, "AcceptFocus", true);
  // The expected picture is built first, while the control is unfocused: a plain redraw, with the
  // rectangle then added by the test itself. Since DrawFocusRect inverts, it has to go over the
  // finished picture, as the control does it too.
  host.paint(a);
  if (c.inset >= 0) {
    // For the 24 by 40 control the classic inset of 2 gives (22, 22) to (42, 58), and the themed
    // inset of 1 gives (21, 21) to (43, 59). The rectangle depends on the control's size, not on
    // the fixed glyph.
    const RECT r = {L + c.inset, T + c.inset, L + 24 - c.inset, T + 40 - c.inset};
    DrawFocusRect(host.mainWindow().canvasDC, &r);
  }
  const std::vector<COLORREF> expected = snapshot(host.mainWindow());
  // Wipes the window so that the second redraw can't pass by leaving the first one's pixels in
  // place.
  host.mainWindow().fill(kBackground);
  host.focusGained(a);
  // From here on the count belongs to the redraw alone, without the drawing the test did for its
  // reference or anything done on gaining focus.
  trace().clearTrace();
  host.paint(a);
  EXPECT_EQ(trace().count("DrawFocusRect"), c.inset >= 0 ? 1u : 0u);
  EXPECT_EQ(firstDifference(host.mainWindow(), expected), "");
}

INSTANTIATE_TEST_SUITE_P(States, ArrowsFocusRect,
                         ::testing::Values(FocusCase{"classic", false, true, 2},
                                           FocusCase{"classic_disabled", false, false, -1},
                                           FocusCase{"themed", true, true, 1},
                                           FocusCase{"themed_disabled", true, false, -1}),
                         [](const ::testing::TestParamInfo<FocusCase>& i) { return std::string(i.param.name); });

// --- themed drawing -----------------------------------------------------------------

struct ThemedCase {
  const char* name;
  bool enabled;
  int moveY;   // a mouseMove at (L + 5, moveY) first; 0: none
  int pressY;  // a press at (L + 5, pressY); 0: none
  bool redrawAfterPress;
  std::vector<std::pair<long, long>> expected;  // (part, state) in order
};

class ArrowsThemed : public ArrowsTest, public ::testing::WithParamInterface<ThemedCase> {};

// The glyph's calls are read from the trace instead of from pixels, so the exact parts, states and
// order are fixed even where two states might look alike.
TEST_P(ArrowsThemed, DrawsTheSpinPartsForTheState) {
  const ThemedCase& c = GetParam();
  Control& a = arrows("LittleArrows", 13, 23, c.enabled);
  if (c.moveY) host.mouseMove(a, L + 5, c.moveY);
  // Cleared after the move, so what is compared comes from the press or the redraw that follows.
  trace().clearTrace();
  if (c.pressY) {
    host.mouseDown(a, L + 5, c.pressY);
    // A press draws by itself. Clearing its calls and painting again shows what a full redraw does
    // while the button is held, which by the table is again just the pressed half.
    if (c.redrawAfterPress) {
      trace().clearTrace();
      host.paint(a);
    }
  } else {
    host.paint(a);
  }
  EXPECT_EQ(themedDraws(), c.expected);
  EXPECT_EQ(trace().count("FrameRect") + trace().count("Polygon"), 0u);
}

// As the case names show, state 1 is at rest, 2 hot, 3 pressed and 4 disabled, with part 1 the
// upper and part 2 the lower half. Pressed wins over hot: with the pointer at T + 16 before and
// during the press, the lower part is drawn as (2, 3), not (2, 2). T + 11 still makes the upper
// half hot, T + 12 the lower, and T + 23 neither.
INSTANTIATE_TEST_SUITE_P(
    States, ArrowsThemed,
    ::testing::Values(ThemedCase{"at_rest", true, 0, 0, false, {{1, 1}, {2, 1}}},
                      ThemedCase{"hot_upper_on_the_divider_row", true, T + 11, 0, false, {{1, 2}, {2, 1}}},
                      ThemedCase{"hot_lower", true, T + 12, 0, false, {{1, 1}, {2, 2}}},
                      ThemedCase{"hot_outside_the_glyph", true, T + 23, 0, false, {{1, 1}, {2, 1}}},
                      ThemedCase{"upper_pressed_draws_only_that_half", true, 0, upperY, false, {{1, 3}}},
                      ThemedCase{"lower_pressed_while_hot", true, lowerY, lowerY, false, {{2, 3}}},
                      ThemedCase{"redraw_while_pressed", true, 0, upperY, true, {{1, 3}}},
                      ThemedCase{"disabled", false, 0, 0, false, {{1, 4}, {2, 4}}}),
    [](const ::testing::TestParamInfo<ThemedCase>& i) { return std::string(i.param.name); });

// Wine's real "Spin" parts, compared with what this test draws itself with
// its own handle and the same rectangles.
class ArrowsOnWinesTheme : public ArrowsTest {
 protected:
  // The window as it would look after drawing `parts` (part, state) in order.
  std::vector<COLORREF> reference(const std::vector<std::pair<long, long>>& parts) {
    std::vector<ThemePart> drawn;
    for (const auto& p : parts) drawn.push_back({(int)p.first, (int)p.second, p.first == 1 ? upRect : downRect});
    return drawnByWinesTheme(host.mainWindow(), kBackground, L"Spin", drawn);
  }
};

TEST_F(ArrowsOnWinesTheme, EveryStateMatchesTheThemesOwnParts) {
  Control& a = arrows("UpDownArrows", 13, 23);
  standin::Window& w = host.mainWindow();
  host.paint(a);
  const std::vector<COLORREF> rest = reference({{1, 1}, {2, 1}});
  EXPECT_EQ(firstDifference(w, rest), "");

  w.fill(kBackground);
  // A move just records the hot half and asks for a redraw. The pixels change with the paint that
  // follows.
  host.mouseMove(a, lowerX, lowerY);
  host.paint(a);
  const std::vector<COLORREF> hot = reference({{1, 1}, {2, 2}});
  EXPECT_EQ(firstDifference(w, hot), "");
  // Guards against an empty success: if the theme drew both states alike, the match above would
  // prove nothing about the state chosen.
  EXPECT_NE(hot, rest) << "the hot lower part differs from the normal one";

  w.fill(kBackground);
  // Clears the hot lower half, so the paint that follows gives a plain resting glyph for the press
  // to draw on.
  host.mouseExit(a);
  host.paint(a);
  host.mouseDown(a, upperX, upperY);
  // The press draws the upper half alone over the painted glyph, so the reference draws both
  // halves at rest first and then (1, 3) on top.
  const std::vector<COLORREF> pressed = reference({{1, 1}, {2, 1}, {1, 3}});
  EXPECT_EQ(firstDifference(w, pressed), "");
  EXPECT_NE(pressed, rest);
  // With the window wiped, the resting picture can only appear if the release draws both halves,
  // not just the one that was pressed.
  w.fill(kBackground);
  host.mouseUp(a, upperX, upperY);
  EXPECT_EQ(firstDifference(w, rest), "");

  w.fill(kBackground);
  // Changed directly on the control, without recreating it or telling it, so the redraw has to ask
  // for the enabled state afresh.
  a.enabled = false;
  host.paint(a);
  const std::vector<COLORREF> disabled = reference({{1, 4}, {2, 4}});
  EXPECT_EQ(firstDifference(w, disabled), "");
  EXPECT_NE(disabled, rest);
}

// The theme is sampled when an instance is created, by IsThemeActive alone.
struct SampleCase {
  const char* name;
  // The two flags differ in both cases, so the expected style can be traced to the one in force at
  // creation: themed is the opposite of offAtCreate.
  bool offAtCreate, offAtPaint;
  bool themed;
};

class ArrowsThemeSample : public ArrowsTest, public ::testing::WithParamInterface<SampleCase> {};

TEST_P(ArrowsThemeSample, TheHandleNotTheStyleDecides) {
  const SampleCase& c = GetParam();
  trace().themeOff = c.offAtCreate;
  Control& a = arrows("LittleArrows", 13, 23);
  trace().themeOff = c.offAtPaint;
  trace().clearTrace();
  host.paint(a);
  host.mouseMove(a, upperX, upperY);
  EXPECT_EQ(trace().count("IsThemeActive"), 0u) << "asked only at create";
  // One themed draw for each half, against a single FrameRect for a whole classic glyph. The later
  // mouse move asks for a redraw but doesn't draw, so it doesn't change the counts.
  EXPECT_EQ(trace().count("DrawThemeBackground"), c.themed ? 2u : 0u);
  EXPECT_EQ(trace().count("FrameRect"), c.themed ? 0u : 1u);
  EXPECT_EQ(logged(), c.themed ? std::vector<std::string>{"invalidate"} : std::vector<std::string>{})
      << "hot tracking only while themed";
}

INSTANTIATE_TEST_SUITE_P(Styles, ArrowsThemeSample,
                         ::testing::Values(SampleCase{"created_off_stays_classic_when_turned_on", true, false, false},
                                           SampleCase{"created_on_stays_themed_when_turned_off", false, true, true}),
                         [](const ::testing::TestParamInfo<SampleCase>& i) { return std::string(i.param.name); });

TEST_F(ArrowsBareTest, WithoutTheThemeLibraryTheArrowsDrawClassic) {
  // Set before host.start, and themeOff is left alone, so it is the missing library that leads to
  // the classic glyph. Without a theme there is no hot look, so the move records no hot half and
  // asks for no redraw.
  trace().themeLibraryMissing = true;
  host.start();
  Control& a = arrows("UpDownArrows", 13, 23);
  host.paint(a);
  host.mouseMove(a, upperX, upperY);
  EXPECT_EQ(glyph(), atRest);
  EXPECT_EQ(a.field<uint8_t>(HotPart), 0);
  EXPECT_TRUE(logged().empty());
}

TEST_F(ArrowsTest, HotTrackingInvalidatesOnEveryMoveAndClearsOnExit) {
  Control& a = arrows();
  host.mouseMove(a, upperX, upperY);
  EXPECT_EQ(a.field<uint8_t>(HotPart), 1);
  // A move within the same half invalidates again. The five moves and the exit give the six
  // entries expected at the end, with the move to L + 13 counted although it leaves the glyph.
  host.mouseMove(a, upperX, upperY + 1);
  host.mouseMove(a, lowerX, lowerY);
  EXPECT_EQ(a.field<uint8_t>(HotPart), 2);
  host.mouseMove(a, L + 13, lowerY);
  EXPECT_EQ(a.field<uint8_t>(HotPart), 0);
  host.mouseMove(a, lowerX, lowerY);
  host.mouseExit(a);
  EXPECT_EQ(a.field<uint8_t>(HotPart), 0);
  EXPECT_EQ(logged(), std::vector<std::string>(6, "invalidate"));
}

// In high contrast the glyph is drawn classic while a style is active, and
// the half the style's hot tracking follows shows its arrow in the
// hot-tracking colour; the other keeps the button text colour.
TEST_F(ArrowsTest, InHighContrastTheHotHalfsArrowTakesTheHotTrackingColour) {
  trace().forceHighContrast = trace().highContrast = true;
  const COLORREF hot = sysColor(COLOR_HOTLIGHT), text = sysColor(COLOR_BTNTEXT);
  ASSERT_NE(hot, text);
  Control& a = arrows("LittleArrows", 13, 23);
  struct Step {
    int moveY;  // 0: no move
    COLORREF upper, lower;
  };
  const Step steps[] = {{0, text, text}, {upperY, hot, text}, {lowerY, text, hot}, {T + 30, text, text}};
  for (const Step& s : steps) {
    SCOPED_TRACE(s.moveY);
    if (s.moveY) host.mouseMove(a, upperX, s.moveY);
    host.paint(a);
    EXPECT_EQ(pixel(L + 6, T + 6), s.upper) << "the upper arrow";
    EXPECT_EQ(pixel(L + 6, T + 16), s.lower) << "the lower arrow";
  }
}

// --- pressing --------------------------------------------------------------------------

struct PressCase {
  const char* name;
  int dx, dy;  // from the control's corner; the control is 20 by 30
  bool taken;
  const char* event;  // nullptr: none
};

class ArrowsPress : public ArrowsTest, public ::testing::WithParamInterface<PressCase> {};

// The button is not released, so PressedPart still holds the half that took the press: 1 for "Up",
// 2 for "Down" and 0 for a refused press.
TEST_P(ArrowsPress, HitTestOfTheGlyph) {
  const PressCase& c = GetParam();
  Control& a = arrows();
  EXPECT_EQ(host.mouseDown(a, L + c.dx, T + c.dy), c.taken);
  EXPECT_EQ(host.eventNames(), c.event ? std::vector<std::string>{c.event} : std::vector<std::string>{});
  EXPECT_EQ(a.field<int32_t>(PressedPart), !c.event ? 0 : std::string(c.event) == "Up" ? 1 : 2);
}

INSTANTIATE_TEST_SUITE_P(Points, ArrowsPress,
                         ::testing::Values(PressCase{"top_left", 0, 0, true, "Up"},
                                           PressCase{"divider_row_counts_as_upper", 6, 11, true, "Up"},
                                           PressCase{"first_lower_row", 6, 12, true, "Down"},
                                           PressCase{"last_glyph_pixel", 12, 22, true, "Down"},
                                           PressCase{"right_of_the_glyph", 13, 5, false, nullptr},
                                           PressCase{"below_the_glyph", 5, 23, false, nullptr},
                                           PressCase{"left_edge_is_not_tested", -4, 5, true, "Up"}),
                         [](const ::testing::TestParamInfo<PressCase>& i) { return std::string(i.param.name); });

TEST_F(ArrowsTest, DisabledArrowsRefuseThePress) {
  Control& a = arrows("UpDownArrows", 13, 23, false);
  // Creation may have left calls in the trace. After this, a zero count in both styles means the
  // refused press drew nothing.
  trace().clearTrace();
  EXPECT_FALSE(host.mouseDown(a, upperX, upperY));
  EXPECT_TRUE(host.eventNames().empty());
  EXPECT_EQ(trace().count("DrawThemeBackground") + trace().count("FrameRect"), 0u);
}

TEST_F(ArrowsTest, DragMovesThePressedLookAndTheReleaseFiresNothing) {
  trace().themeOff = true;
  Control& a = arrows("LittleArrows", 13, 23);
  host.paint(a);
  ASSERT_TRUE(host.mouseDown(a, upperX, upperY));
  EXPECT_EQ(glyph(), upperPressed);

  struct Step {
    int x, y;
    const std::string& look;
    bool drawn;  // the look changed, so the glyph was drawn
  };
  const Step steps[] = {
      {upperX + 1, upperY, upperPressed, false},
      {lowerX, lowerY, atRest, true},  // the other half: not pressed
      {lowerX, lowerY + 1, atRest, false},
      {upperX, T + 11, upperPressed, true},
      {-1, upperY, atRest, true},  // negative coordinates are outside while dragging
      {upperX, -1, atRest, false},
      {0, 0, upperPressed, true},  // zero is not negative
      {upperX, -1, atRest, true},
      {L - 5, T - 5, upperPressed, true},  // above and left of the control, but not negative
      {L + 13, upperY, atRest, true},
  };
  for (const Step& s : steps) {
    trace().clearTrace();
    host.mouseDrag(a, s.x, s.y);
    SCOPED_TRACE(std::to_string(s.x) + ", " + std::to_string(s.y));
    EXPECT_EQ(glyph(), s.look);
    EXPECT_EQ(trace().count("FrameRect"), s.drawn ? 1u : 0u);
  }
  host.mouseDrag(a, upperX, upperY);
  host.mouseUp(a, L + 40, T + 40);
  EXPECT_EQ(glyph(), atRest);
  EXPECT_EQ(a.field<int32_t>(PressedPart), 0);
  EXPECT_EQ(host.eventNames(), (std::vector<std::string>{"Up"}));
}

// A redraw records what it drew as the tracking state; an off-screen drawing
// does not.
TEST_F(ArrowsTest, OnlyTheWindowRedrawCountsAsDrawnWhileTracking) {
  trace().themeOff = true;
  Control& a = arrows("LittleArrows", 13, 23);
  standin::Offscreen& off = host.offscreen(100, 100);
  host.mouseDown(a, upperX, upperY);
  host.mouseDrag(a, lowerX, lowerY);
  // The drag to the other half put the glyph back to rest, so nothing is shown pressed although
  // the button is still held.
  EXPECT_EQ(a.field<int32_t>(DrawnPart), 0);
  host.paintOffscreen(a, off);
  EXPECT_EQ(a.field<int32_t>(DrawnPart), 0);
  // Column 1 of row 5 is shadow in upperPressed and highlight in atRest, so this one pixel tells
  // the two looks apart.
  EXPECT_EQ(off.pixel(L + 1, T + 5), sysColor(COLOR_BTNSHADOW)) << "drawn with the pressed half";
  host.paint(a);
  // The redraw shows the held half as pressed again, wherever the pointer is. If it didn't record
  // that, the next drag over the lower half would see no change and leave the glyph looking
  // pressed.
  EXPECT_EQ(a.field<int32_t>(DrawnPart), 1);
  trace().clearTrace();
  host.mouseDrag(a, lowerX, lowerY);  // what the window shows is pressed again, so it is undone
  EXPECT_EQ(trace().count("FrameRect"), 1u);
  EXPECT_EQ(glyph(), atRest);
}

// --- auto-repeat ------------------------------------------------------------------------

// The delay is 25 coarse (16 ms) ticks from the coarse tick of the press, so
// when the first repeat comes depends on where in its coarse tick the press fell.
struct DelayCase {
  const char* name;
  DWORD pressAt, firstRepeatAt;
};

class ArrowsRepeatDelay : public ArrowsTest, public ::testing::WithParamInterface<DelayCase> {};

// More than 25 coarse ticks have to pass. A press at 1000000 is in coarse tick 62500; 1000400 is
// tick 62525, exactly 25 later, and stays silent, while 1000416 is tick 62526 and fires. A press
// at 1000015 shares tick 62500 and so waits 401 ms instead of 416.
TEST_P(ArrowsRepeatDelay, FirstRepeatAfterTwentyFiveCoarseTicks) {
  const DelayCase& c = GetParam();
  Control& a = arrows();
  trace().ticks = c.pressAt;
  host.mouseDown(a, upperX, upperY);
  // Repeats come from drags, so the loop keeps dragging through the delay to show that none fires
  // early. The last millisecond before the repeat is then tried on its own.
  for (DWORD t = c.pressAt; t < c.firstRepeatAt; t += 50) {
    trace().ticks = t;
    host.mouseDrag(a, upperX, upperY);
  }
  trace().ticks = c.firstRepeatAt - 1;
  host.mouseDrag(a, upperX, upperY);
  EXPECT_EQ(host.eventNames(), (std::vector<std::string>{"Up"}));
  trace().ticks = c.firstRepeatAt;
  host.mouseDrag(a, upperX, upperY);
  EXPECT_EQ(host.eventNames(), (std::vector<std::string>{"Up", "Up"}));
}

INSTANTIATE_TEST_SUITE_P(Clock, ArrowsRepeatDelay,
                         ::testing::Values(DelayCase{"press_at_a_coarse_tick", 1000000, 1000416},
                                           DelayCase{"press_late_in_a_coarse_tick", 1000015, 1000416},
                                           DelayCase{"press_at_the_next_coarse_tick", 1000016, 1000432}),
                         [](const ::testing::TestParamInfo<DelayCase>& i) { return std::string(i.param.name); });

// The tick counts wrap after 49.7 days: the delay and the spacing are
// differences, so a press or a repeat just before the wrap is followed as
// one anywhere else.
struct WrapCase {
  // In the first case the drag at 0x200 comes 768 ms after the press, beyond the delay. In the
  // spacing case the repeat at 0xFFFFFFF8 is followed by 0x6, 14 ms later and too soon, and by
  // 0x8, 16 ms later and due. In the last case 0x100 is 272 ms after the press and silent, 0x1A0
  // is 432 ms after it and fires.
  const char* name;
  DWORD pressAt;
  std::vector<DWORD> dragsAt;
  size_t repeats;
};

class ArrowsRepeatAcrossTheWrap : public ArrowsTest, public ::testing::WithParamInterface<WrapCase> {};

TEST_P(ArrowsRepeatAcrossTheWrap, KeepsRepeating) {
  const WrapCase& c = GetParam();
  Control& a = arrows();
  trace().ticks = c.pressAt;
  host.mouseDown(a, upperX, upperY);
  for (DWORD t : c.dragsAt) {
    trace().ticks = t;
    host.mouseDrag(a, upperX, upperY);
  }
  // The press fires the first "Up" by itself, so the list is one longer than the number of
  // repeats.
  EXPECT_EQ(host.eventNames(), std::vector<std::string>(1 + c.repeats, "Up"));
}

INSTANTIATE_TEST_SUITE_P(
    Clock, ArrowsRepeatAcrossTheWrap,
    ::testing::Values(WrapCase{"press_just_before_the_wrap", 0xFFFFFF00u, {0x200u}, 1},
                      WrapCase{"repeat_just_before_the_wrap", 0xFFFFFD00u, {0xFFFFFFE0u, 0x10u, 0x18u}, 2},
                      WrapCase{"spacing_across_the_wrap", 0xFFFFFD00u, {0xFFFFFFF8u, 0x6u, 0x8u}, 2},
                      WrapCase{"delay_across_the_wrap", 0xFFFFFFF0u, {0x100u, 0x1A0u}, 1},
                      // The coarse clock runs 28 bits: a press held for 2^31 ms (24.8 days) still repeats.
                      WrapCase{"held_for_25_days", 0x100u, {0x80000200u}, 1}),
    [](const ::testing::TestParamInfo<WrapCase>& i) { return std::string(i.param.name); });

TEST_F(ArrowsTest, RepeatsAtMostOncePerDragAndNeverWithinFifteenMilliseconds) {
  Control& a = arrows();
  trace().ticks = 1000000;
  host.mouseDown(a, lowerX, lowerY);
  // A repeat needs more than 15 ms since the last one: after 1000416, a drag at 1000431 is refused
  // and one at 1000432 fires. The time over the other half doesn't restart the delay, so 1000470
  // fires at once, 38 ms after the last repeat.
  struct Step {
    DWORD ticks;
    int y;
    bool fires;
  };
  const Step steps[] = {
      {1000416, lowerY, true},  {1000416, lowerY, false}, {1000431, lowerY, false},
      {1000432, lowerY, true},  {1000460, upperY, false},  // over the other half: no repeat, no "Up"
      {1000470, lowerY, true},                             // back: resumes at once
      {1000480, lowerY, false}, {1000486, lowerY, true},
  };
  size_t expected = 1;
  for (const Step& s : steps) {
    trace().ticks = s.ticks;
    host.mouseDrag(a, lowerX, s.y);
    // The flag adds 0 or 1, so the full list is checked after each drag and a stray event is
    // reported at the tick where it came. Four steps fire, which makes five events with the press.
    expected += s.fires;
    EXPECT_EQ(host.eventNames(), std::vector<std::string>(expected, "Down")) << "at " << s.ticks;
  }
  host.mouseUp(a, lowerX, lowerY);
  EXPECT_EQ(host.eventNames().size(), expected) << "the release fires nothing";
}

// Two controls fire "Up" and one "Down", each held by its own press, to show that the spacing
// belongs to the event and not to the control.
TEST_F(ArrowsTest, RepeatSpacingIsSharedByEveryArrowsControlPerEvent) {
  Control& a = arrows("LittleArrows", 13, 23, true, 20, 20);
  Control& b = arrows("UpDownArrows", 13, 23, true, 50, 20);
  Control& c = arrows("LittleArrows", 13, 23, true, 80, 20);
  trace().ticks = 1000000;
  host.mouseDown(a, 25, 23);
  host.mouseDown(b, 55, 23);
  host.mouseDown(c, 85, 36);
  // Drops the three events of the presses, leaving just the repeats to compare.
  host.clearLog();
  trace().ticks = 1000416;
  host.mouseDrag(a, 25, 23);
  host.mouseDrag(b, 55, 23);  // within 15 ms of a's "Up"
  host.mouseDrag(c, 85, 36);  // "Down" keeps its own time
  trace().ticks = 1000432;
  // At 1000432 a's last "Up" is 16 ms old, so a fires and uses up the slot again. Being dragged
  // second at the same tick, b gets no turn in either round.
  host.mouseDrag(a, 25, 23);
  host.mouseDrag(b, 55, 23);
  // The control is kept beside the name, because the names alone would not tell a's second "Up"
  // from one fired by b.
  std::vector<std::pair<Control*, std::string>> fired;
  for (const standin::LogEntry& e : host.events()) fired.push_back({e.control, e.name});
  EXPECT_EQ(fired, (std::vector<std::pair<Control*, std::string>>{{&a, "Up"}, {&c, "Down"}, {&a, "Up"}}));
}

// --- keys and focus ----------------------------------------------------------------------

struct KeyCase {
  const char* name;
  const char* cls;
  bool acceptFocus;
  int key;
  bool handled;
  const char* event;
};

class ArrowsKeys : public ArrowsTest, public ::testing::WithParamInterface<KeyCase> {};

// Focus is offered in all cases, but it takes hold just where AcceptFocus was set. The key path
// shares the pressed drawing with the mouse but has to finish on its own, with no release to wait
// for.
TEST_P(ArrowsKeys, ArrowKeysStepOnceWithAFlashWhileFocused) {
  const KeyCase& c = GetParam();
  trace().themeOff = true;
  Control& a = arrows(c.cls, 13, 23);
  if (c.acceptFocus) host.setBool(a, "AcceptFocus", true);
  host.focusGained(a);
  host.clearLog();
  trace().clearTrace();
  EXPECT_EQ(host.keyDown(a, c.key), c.handled);
  EXPECT_EQ(host.eventNames(), c.event ? std::vector<std::string>{c.event} : std::vector<std::string>{});
  // An unhandled key must leave no trace at all. The return also keeps the lines below from
  // reading an event name that is null and a Sleep call that isn't there.
  if (!c.handled) {
    EXPECT_TRUE(trace().trace.empty());
    return;
  }
  // Pressed half, 10 ms, then at rest: the first arrow polygon of each drawing
  // shows which half was pressed.
  EXPECT_EQ(trace().sequence({"FrameRect", "Sleep"}), (std::vector<std::string>{"FrameRect", "Sleep", "FrameRect"}));
  EXPECT_EQ(trace().calls("Sleep")[0].arg(0), 10);
  std::vector<interpose::Call> arrowsDrawn = trace().calls("Polygon");
  // Two drawings with two arrows each make four polygons. This has to be an ASSERT, because the
  // lines below index up to 3.
  ASSERT_EQ(arrowsDrawn.size(), 4u);
  // Within a drawing the upper arrow comes first, then the lower. For "Up" polygon 0 is therefore
  // the shifted one, starting at L + 4, and polygon 1 starts at L + 3. For "Down" the two swap.
  // Polygons 2 and 3 belong to the second drawing, at rest.
  const bool up = std::string(c.event) == "Up";
  EXPECT_EQ(arrowsDrawn[up ? 0 : 1].arg(0), L + 4) << "pressed arrow moved right";
  EXPECT_EQ(arrowsDrawn[up ? 1 : 0].arg(0), L + 3);
  EXPECT_EQ(arrowsDrawn[2].arg(0), L + 3);
  EXPECT_EQ(arrowsDrawn[3].arg(0), L + 3);
  EXPECT_EQ(a.field<int32_t>(PressedPart), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, ArrowsKeys,
    ::testing::Values(KeyCase{"up_arrow", "UpDownArrows", true, kUpArrowKey, true, "Up"},
                      KeyCase{"down_arrow", "UpDownArrows", true, kDownArrowKey, true, "Down"},
                      KeyCase{"space_is_not_a_step", "UpDownArrows", true, kSpaceKey, false, nullptr},
                      KeyCase{"not_focused_without_AcceptFocus", "UpDownArrows", false, kUpArrowKey, false, nullptr},
                      KeyCase{"LittleArrows_never_has_the_focus", "LittleArrows", false, kUpArrowKey, false,
                              nullptr}),
    [](const ::testing::TestParamInfo<KeyCase>& i) { return std::string(i.param.name); });

// The user's code may close the control from the key's event: the key was
// still taken, and nothing more is drawn for the control that is gone.
TEST_F(ArrowsTest, AKeyWhoseEventClosesTheControlIsStillTaken) {
  trace().themeOff = true;
  for (auto [key, event] : {std::pair<int, const char*>{kUpArrowKey, "Up"}, {kDownArrowKey, "Down"}}) {
    SCOPED_TRACE(event);
    Control& a = focusedArrows();
    a.on(event, [this](Control& c, const std::vector<int32_t>&) {
      host.destroy(c);
      return 0u;
    });
    trace().clearTrace();
    EXPECT_TRUE(host.keyDown(a, key));
    EXPECT_TRUE(a.destroyed);
    EXPECT_EQ(trace().count("FrameRect") + trace().count("Sleep"), 0u);
    EXPECT_EQ(host.eventNames(&a), std::vector<std::string>{event});
  }
}

// A key's flash during a mouse press ends the press: the next drag undoes the
// flash's pressed drawing once, and after that the half under the mouse is
// neither drawn pressed nor repeated.
TEST_F(ArrowsTest, AKeyDuringAPressEndsThePress) {
  trace().themeOff = true;
  Control& a = focusedArrows();
  host.paint(a);
  const std::vector<COLORREF> atRestFocused = snapshot(host.mainWindow());
  trace().ticks = 1000000;
  ASSERT_TRUE(host.mouseDown(a, upperX, upperY));
  host.mouseDrag(a, lowerX, lowerY);  // off the pressed half: drawn at rest
  EXPECT_TRUE(host.keyDown(a, kDownArrowKey));
  struct Step {
    DWORD ticks;
    int x, y;
    size_t drawings;
  };
  const Step steps[] = {{1000100, upperX, upperY, 1}, {1000500, upperX, upperY, 0}, {1000600, lowerX, lowerY, 0}};
  for (const Step& s : steps) {
    SCOPED_TRACE(std::to_string(s.ticks));
    trace().clearTrace();
    trace().ticks = s.ticks;
    host.mouseDrag(a, s.x, s.y);
    EXPECT_EQ(trace().count("FrameRect"), s.drawings);
    EXPECT_EQ(firstDifference(host.mainWindow(), atRestFocused), "");
  }
  host.mouseUp(a, upperX, upperY);
  EXPECT_EQ(host.eventNames(), (std::vector<std::string>{"Up", "Down"}));
}

// Both controls first go through focus changes without the property and must log nothing, not even
// a redraw request. With it set, the redraw is requested before the event is fired, on gaining as
// well as on losing focus.
TEST_F(ArrowsTest, FocusEventsOnlyWithAcceptFocus) {
  Control& little = arrows("LittleArrows", 13, 23, true, 60, 20);
  Control& updown = arrows();
  EXPECT_FALSE(host.acceptsFocus(little));
  EXPECT_FALSE(host.acceptsFocus(updown));
  host.focusGained(little);
  host.focusLost(little);
  host.focusGained(updown);
  EXPECT_TRUE(logged().empty());
  host.setBool(updown, "AcceptFocus", true);
  EXPECT_TRUE(host.acceptsFocus(updown));
  host.focusGained(updown);
  host.focusLost(updown);
  EXPECT_EQ(logged(), (std::vector<std::string>{"invalidate", "GainedFocus", "invalidate", "LostFocus"}));
  EXPECT_EQ(updown.field<uint8_t>(Focused), 0);
}

// --- class-wide theme handles --------------------------------------------------------------

// Creates and destroys of every class that keeps a theme handle, interleaved,
// with the style switched between them; every live control redraws after
// every step, so a drawing with a closed handle would be caught.
TEST_F(ArrowsTest, ClassHandlesAreClosedOnceAndNeverUsedAfterClosing) {
  trace().themeClassSubstitutes["ExplorerBar"] = "Spin";
  // "+Class" creates, "-n" destroys the n-th created, "on" and "off" switch the style.
  const char* script[] = {"+LittleArrows",
                          "+DisclosureTriangle",
                          "off",
                          "+UpDownArrows",
                          "on",
                          "+DisclosureTriangle",
                          "-0",
                          "+LittleArrows",
                          "-2",
                          "off",
                          "-1",
                          "+UpDownArrows",
                          "on",
                          "-4",
                          "+DisclosureTriangle",
                          "-3",
                          "-5",
                          "-6"};
  std::vector<Control*> made;
  // Whether the latest create of each family found the style on: all its
  // live controls draw with that sample (the triangle only while the style is on).
  bool arrowsSample = false, triangleSample = false;
  for (const char* step : script) {
    SCOPED_TRACE(step);
    const std::string s = step;
    if (s == "on" || s == "off") {
      trace().themeOff = s == "off";
    } else if (s[0] == '+') {
      const std::string cls = s.substr(1);
      made.push_back(&place(cls, 10 + 30 * (int)made.size(), 10, 18, 23));
      (cls == "DisclosureTriangle" ? triangleSample : arrowsSample) = !trace().themeOff;
    } else {
      host.destroy(*made[std::stoi(s.substr(1))]);
    }
    for (Control* c : made) {
      if (c->destroyed) continue;
      trace().clearTrace();
      host.paint(*c);
      const bool themed = c->className == "DisclosureTriangle" ? triangleSample && !trace().themeOff : arrowsSample;
      EXPECT_EQ(trace().count("DrawThemeBackground") > 0, themed) << c->className;
    }
    EXPECT_THAT(host.violations(), ::testing::IsEmpty());
    // At most one handle per class family is open at a time.
    EXPECT_LE(trace().openThemeHandles.size(), 2u);
  }
  EXPECT_TRUE(trace().openThemeHandles.empty());
  EXPECT_GT(trace().themeHandlesOpened, 2);
  EXPECT_EQ(trace().themeHandlesOpened, trace().themeHandlesClosed);
  EXPECT_EQ(trace().themeLoads, trace().themeReleases);
}

}  // namespace
