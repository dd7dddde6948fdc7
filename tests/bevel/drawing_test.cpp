// BevelButton drawing: classic pixels on the real GDI, themed parts and states
// through the trace and against Wine's own "Toolbar" drawing, the font, the
// caption and icon placement, the menu arrows, and what bad values get.
#include "host/schemes.h"
#include "tests/bevel/bevel_fixture.h"
#include "tests/support/desktop.h"

namespace bevel {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

class BevelDrawing : public BevelTest {
 protected:
  Control& classic(int width = 60, int height = 22, bool enabled = true) {
    trace().themeOff = true;
    return button(width, height, {.enabled = enabled});
  }
  std::vector<interpose::Call> calls(const char* name) { return trace().calls(name); }
  // The first pixels, within `clip` (device coordinates) and bounds of
  // `width` x `height`, where the button at (L + dx, T) differs from the one at
  // (L, T): a clipped redraw against the whole one. Empty when there are none.
  std::string differencesInClip(const RECT& clip, int dx, LONG width, LONG height) {
    const standin::Window& w = host.mainWindow();
    std::string out;
    for (LONG y = std::max(0L, clip.top); y < std::min(height, clip.bottom); ++y)
      for (LONG x = std::max(0L, clip.left); x < std::min(width, clip.right); ++x)
        if (w.pixel(L + dx + x, T + y) != w.pixel(L + x, T + y) && out.size() < 200)
          out += " (" + std::to_string(x) + ", " + std::to_string(y) + ")";
    return out;
  }
  // The rectangle of a DrawTextW call: left, top, right, bottom.
  static std::vector<long> rectOf(const interpose::Call& c, size_t first) {
    return std::vector<long>(c.args.begin() + first, c.args.begin() + first + 4);
  }
};

// --- classic pictures -----------------------------------------------------------------

TEST_F(BevelDrawing, ClassicRestingButtonIsABlackFrameAroundOneRing) {
  Control& b = classic();
  host.paint(b);
  const standin::Window& w = host.mainWindow();
  const COLORREF black = RGB(0, 0, 0), face = sysColor(COLOR_BTNFACE), light = sysColor(COLOR_BTNHIGHLIGHT),
                 shadow = sysColor(COLOR_BTNSHADOW);
  // A run is a start point, a step in x and y, a length and a colour. The left highlight column
  // keeps the ring's bottom left pixel, as its 19 pixels go from T + 2 to T + 20, while the shadow
  // row starts one pixel further right and ends under the shadow column.
  std::vector<PixelRun> runs = {
      {L, T, 1, 0, 60, black},           {L, T + 21, 1, 0, 60, black},      {L, T, 0, 1, 22, black},
      {L + 59, T, 0, 1, 22, black},      {L + 1, T + 2, 0, 1, 19, light},   {L + 1, T + 1, 1, 0, 58, light},
      {L + 2, T + 20, 1, 0, 56, shadow}, {L + 58, T + 2, 0, 1, 19, shadow},
  };
  // Eighteen face rows, T + 2 to T + 19, of 56 pixels each. With the runs above they cover all 60
  // x 22 pixels of the button, so a stray pixel anywhere inside fails the test as well.
  for (int y = 2; y < 20; ++y) runs.push_back({L + 2, T + y, 1, 0, 56, face});
  EXPECT_EQ(checkRuns(w, runs), "");
  EXPECT_EQ(untouchedOutside(b.windowsRect()), "");
}

// A row of the table of small classic pictures. Two later tests take their expectation from the
// table by position, the resting button at 0 and the disabled one at 4, so new rows belong at the
// end.
struct Picture {
  // Becomes the last part of the test's name, so it must be unique in the table and hold only
  // letters, digits and underscores.
  const char* name;
  // The button draws one ring more than this number: 0 gives one ring, 1 gives two, and a negative
  // value gives none and leaves the face right inside the frame.
  int bevel;
  bool value, enabled;
  std::string expected;  // 12 x 10
};

// clang-format off
const Picture pictures[] = {
    {"bevel_0", 0, false, true,
     rows({
          "kkkkkkkkkkkk",
          "khhhhhhhhhhk",
          "khffffffffsk",
          "khffffffffsk",
          "khffffffffsk",
          "khffffffffsk",
          "khffffffffsk",
          "khffffffffsk",
          "khsssssssssk",
          "kkkkkkkkkkkk"})},
    {"bevel_1_draws_two_rings", 1, false, true,
     rows({
          "kkkkkkkkkkkk",
          "khhhhhhhhhhk",
          "khhhhhhhhhsk",
          "khhffffffssk",
          "khhffffffssk",
          "khhffffffssk",
          "khhffffffssk",
          "khhssssssssk",
          "khsssssssssk",
          "kkkkkkkkkkkk"})},
    {"negative_bevel_draws_no_ring", -3, false, true,
     rows({
          "kkkkkkkkkkkk",
          "kffffffffffk",
          "kffffffffffk",
          "kffffffffffk",
          "kffffffffffk",
          "kffffffffffk",
          "kffffffffffk",
          "kffffffffffk",
          "kffffffffffk",
          "kkkkkkkkkkkk"})},
    // On: the ring in shadow and face, the dark third line over the left and
    // top (down to the frame's bottom row), the face in shadow.
    {"value_pushes_it_in", 0, true, true,
     rows({
          "kkkkkkkkkkkk",
          "kggggggggggk",
          "kgssssssssfk",
          "kgssssssssfk",
          "kgssssssssfk",
          "kgssssssssfk",
          "kgssssssssfk",
          "kgssssssssfk",
          "kgfffffffffk",
          "kgkkkkkkkkkk"})},
    {"disabled_is_a_dark_grey_frame_whatever_the_bevel", 2, false, false,
     rows({
          "DDDDDDDDDDDD",
          "DffffffffffD",
          "DffffffffffD",
          "DffffffffffD",
          "DffffffffffD",
          "DffffffffffD",
          "DffffffffffD",
          "DffffffffffD",
          "DffffffffffD",
          "DDDDDDDDDDDD"})},
    {"disabled_and_on_has_the_shadow_face", 0, true, false,
     rows({
          "DDDDDDDDDDDD",
          "DssssssssssD",
          "DssssssssssD",
          "DssssssssssD",
          "DssssssssssD",
          "DssssssssssD",
          "DssssssssssD",
          "DssssssssssD",
          "DssssssssssD",
          "DDDDDDDDDDDD"})},
};
// clang-format on

class BevelPicture : public BevelDrawing, public ::testing::WithParamInterface<Picture> {};

// The fields are set between placing and painting, so the picture shows what a single paint makes
// of them. The button is 12 x 10 to match the rows of letters; another size would make every
// comparison fail.
TEST_P(BevelPicture, ClassicLook) {
  const Picture& p = GetParam();
  Control& b = classic(12, 10, p.enabled);
  host.setInt(b, "Bevel", p.bevel);
  host.setBool(b, "Value", p.value);
  host.paint(b);
  EXPECT_EQ(drawing(b), p.expected);
  EXPECT_EQ(untouchedOutside(b.windowsRect()), "");
}

INSTANTIATE_TEST_SUITE_P(States, BevelPicture, ::testing::ValuesIn(pictures),
                         [](const ::testing::TestParamInfo<Picture>& i) { return std::string(i.param.name); });

// Focus rectangle and menu arrows on a 20 x 14 button: the dotted focus
// rectangle three pixels inside the bounds; the large down arrow's box 10
// pixels from the right and 6 from the bottom of the face, the right arrow's
// 6 and 10; both filled black, or light grey when disabled.
struct WidePicture {
  const char* name;
  bool focused, enabled;
  // 0 draws no arrow, 1 the arrow pointing down and 2 the arrow pointing right.
  int hasMenu;
  std::string expected;
};

// clang-format off
const WidePicture widePictures[] = {
    {"focused", true, true, 0,
     rows({
          "kkkkkkkkkkkkkkkkkkkk",
          "khhhhhhhhhhhhhhhhhhk",
          "khffffffffffffffffsk",
          "khffxfxfxfxfxfxfxfsk",
          "khfxffffffffffffffsk",
          "khffffffffffffffxfsk",
          "khfxffffffffffffffsk",
          "khffffffffffffffxfsk",
          "khfxffffffffffffffsk",
          "khffffffffffffffxfsk",
          "khfxfxfxfxfxfxfxffsk",
          "khffffffffffffffffsk",
          "khsssssssssssssssssk",
          "kkkkkkkkkkkkkkkkkkkk"})},
    {"menu_below", false, true, 1,
     rows({
          "kkkkkkkkkkkkkkkkkkkk",
          "khhhhhhhhhhhhhhhhhhk",
          "khffffffffffffffffsk",
          "khffffffffffffffffsk",
          "khffffffffffffffffsk",
          "khffffffffffffffffsk",
          "khffffffkkkkkkkkkfsk",
          "khfffffffkkkkkkkffsk",
          "khffffffffkkkkkfffsk",
          "khfffffffffkkkffffsk",
          "khffffffffffkfffffsk",
          "khffffffffffffffffsk",
          "khsssssssssssssssssk",
          "kkkkkkkkkkkkkkkkkkkk"})},
    {"menu_right", false, true, 2,
     rows({
          "kkkkkkkkkkkkkkkkkkkk",
          "khhhhhhhhhhhhhhhhhhk",
          "khffffffffffkfffffsk",
          "khffffffffffkkffffsk",
          "khffffffffffkkkfffsk",
          "khffffffffffkkkkffsk",
          "khffffffffffkkkkkfsk",
          "khffffffffffkkkkffsk",
          "khffffffffffkkkfffsk",
          "khffffffffffkkffffsk",
          "khffffffffffkfffffsk",
          "khffffffffffffffffsk",
          "khsssssssssssssssssk",
          "kkkkkkkkkkkkkkkkkkkk"})},
    {"menu_disabled_and_focused", true, false, 1,
     rows({
          "DDDDDDDDDDDDDDDDDDDD",
          "DffffffffffffffffffD",
          "DffffffffffffffffffD",
          "DffffffffffffffffffD",
          "DffffffffffffffffffD",
          "DffffffffffffffffffD",
          "DffffffffffffffffffD",
          "DffffffffkkkkkkkkkfD",
          "DfffffffffkLLLLLkffD",
          "DffffffffffkLLLkfffD",
          "DfffffffffffkLkffffD",
          "DffffffffffffkfffffD",
          "DffffffffffffffffffD",
          "DDDDDDDDDDDDDDDDDDDD"})},
};
// clang-format on

class BevelWidePicture : public BevelDrawing, public ::testing::WithParamInterface<WidePicture> {};

// The focus rectangle inverts the face, which is why its dots have a letter of their own. They
// fall on the pixels whose column and row add up to an odd number, starting at column 4 of row 3.
// The disabled row of the table gets the focus as well, and its picture has no dots: a disabled
// button shows no focus rectangle.
TEST_P(BevelWidePicture, ClassicLook) {
  const WidePicture& p = GetParam();
  Control& b = classic(20, 14, p.enabled);
  host.setInt(b, "HasMenu", p.hasMenu);
  if (p.focused) {
    host.setBool(b, "AcceptFocus", true);
    host.focusGained(b);
  }
  host.paint(b);
  EXPECT_EQ(drawing(b), p.expected);
  EXPECT_EQ(untouchedOutside(b.windowsRect()), "");
}

INSTANTIATE_TEST_SUITE_P(States, BevelWidePicture, ::testing::ValuesIn(widePictures),
                         [](const ::testing::TestParamInfo<WidePicture>& i) { return std::string(i.param.name); });

// Compares a button held down with one that is on. Frame and face must be the same, but the press
// also moves the caption by one pixel and, in the classic look, turns it white; a button that is
// merely on does neither.
TEST_F(BevelDrawing, PressedLooksLikeOnAndMovesTheCaptionWhite) {
  Control& b = classic(40, 16);
  host.setBool(b, "Value", true);
  host.paint(b);
  const std::string on = drawing(b);
  host.setBool(b, "Value", false);
  // Wipes the picture of the button that was on. Without this the next comparison could pass on
  // pixels left over from it, even if the press drew nothing. No paint follows the press:
  // mouseDown itself has to redraw the button.
  host.mainWindow().fill(kBackground);
  EXPECT_TRUE(host.mouseDown(b, L + 5, T + 5));
  EXPECT_EQ(drawing(b), on) << "the same frame and face";

  setCaption(b, "I");
  host.mouseUp(b, L + 5, T + 5);
  host.setBool(b, "Value", true);
  trace().clearTrace();
  host.paint(b);
  ASSERT_EQ(calls("SetTextColor")[0].arg(0), (long)sysColor(COLOR_BTNTEXT));
  // The caption rectangle of the button that is on serves as the resting position; the press below
  // must shift all four of its edges by one pixel right and down.
  const std::vector<long> onText = rectOf(calls("DrawTextW")[0], 2);
  host.setBool(b, "Value", false);
  trace().clearTrace();
  host.mouseDown(b, L + 5, T + 5);
  EXPECT_EQ(calls("SetTextColor")[0].arg(0), (long)RGB(255, 255, 255));
  EXPECT_EQ(rectOf(calls("DrawTextW")[0], 2),
            (std::vector<long>{onText[0] + 1, onText[1] + 1, onText[2] + 1, onText[3] + 1}));
  // A pushed button has no highlight ring, so the letter h can come only from the caption. This
  // counts on the highlight colour being the same white as the pressed text.
  EXPECT_NE(drawing(b).find('h'), std::string::npos) << "white caption pixels";
}

// Bevel 2 means three rings, and with the one pixel frame they take four pixels from each side: 60
// x 22 leaves a face of 52 x 14. Fill, clip and caption are each checked against that same
// rectangle, since they could go wrong separately.
TEST_F(BevelDrawing, TwoBevelsInsetTheFaceClipAndCaptionByFourPixels) {
  Control& b = classic(60, 22);
  setCaption(b, "Go");
  host.setInt(b, "Bevel", 2);
  host.paint(b);
  ASSERT_EQ(calls("FillRect").size(), 1u);
  EXPECT_EQ(rectOf(calls("FillRect")[0], 0), (std::vector<long>{L + 4, T + 4, L + 56, T + 18}));
  ASSERT_EQ(calls("SelectClipRgn").size(), 2u);
  // The first argument changes from run to run, so it is compared with itself and only the
  // rectangle counts. This is the first of the two clip calls, the one made for the face; the
  // second gives the clip back.
  EXPECT_EQ(calls("SelectClipRgn")[0].args, (std::vector<long>{calls("SelectClipRgn")[0].arg(0), 4, 4, 56, 18}))
      << "device coordinates: the redraw's origin is the control's corner";
  EXPECT_EQ(calls("CreatePen").size(), 6u) << "three rings of two pens";
  const interpose::Call extent = calls("GetTextExtentPoint32W")[0];
  const long w = extent.arg(1);
  const interpose::Call text = calls("DrawTextW")[0];
  // The measured width comes from the trace, so the test doesn't depend on the installed font. A
  // text 12 pixels wide, for example, would start (52 - 12) / 2 = 20 pixels into the face, at L +
  // 24.
  EXPECT_EQ(text.arg(2), L + 4 + (52 - w) / 2) << "centred on the inset face";
}

// A Bevel of 100 used to run its rings past the bounds once the inset
// rectangle turned inside out; now the rings stop when it is used up, and a
// button looks the same as with the deepest bevel that fits.
TEST_F(BevelDrawing, RingsStopWhenTheFaceIsUsedUp) {
  trace().themeOff = true;
  std::vector<std::string> looks;
  // The frame takes two of the 22 rows and each ring two more, so ten rings use up the height and
  // Bevel 9 is the deepest that fits. The last value is the largest 32-bit number, where counting
  // one ring more than the bevel would overflow.
  for (int32_t bevel : {9, 100, 0x7FFFFFFF}) {
    standin::Offscreen& off = host.offscreen(120, 80, 0, 0, kBackground);
    Control& b = button(60, 22);
    host.setInt(b, "Bevel", bevel);
    trace().clearTrace();
    host.paintOffscreen(b, off);
    EXPECT_EQ(calls("CreatePen").size(), 20u) << bevel << ": ten rings of two pens fit in 22 rows";
    std::string look;
    for (int y = 0; y < 80; ++y)
      for (int x = 0; x < 120; ++x) {
        // Pixels outside the button must still be background; they enter the look as blanks. The
        // looks therefore compare just the button, letter by letter, and a failure prints
        // something that can be read as a picture.
        const bool inside = x >= L && x < L + 60 && y >= T && y < T + 22;
        if (!inside) EXPECT_EQ(off.pixel(x, y), kBackground) << bevel << " at " << x << ", " << y;
        look += inside ? bevelLegend(kBackground).letter(off.pixel(x, y)) : ' ';
      }
    looks.push_back(look);
    host.destroy(b);
  }
  EXPECT_EQ(looks[0], looks[1]);
  EXPECT_EQ(looks[0], looks[2]);
}

// Only the rings that reach the clip box are drawn. On a 100 x 80 button of
// Bevel 50 (39 rings, the face a line in the middle), each clip shows the
// pixels of the whole redraw, and the rings drawn are the ones with a pixel
// in it: two pens a ring, three when pushed. A pushed ring's dark line ends
// one pixel below it, on the ring before, which the corner cases reach.
struct ClipCase {
  const char* name;
  RECT clip;  // device coordinates
  size_t rings, pushedRings;
};
const ClipCase clipCases[] = {
    {"everything", {-5, -5, 105, 85}, 39, 39},
    {"top_left_corner", {0, 0, 12, 9}, 8, 8},
    {"centre", {45, 35, 55, 45}, 5, 5},
    {"middle_pixel", {49, 39, 50, 40}, 1, 1},
    {"inside_the_outer_rings", {20, 15, 80, 65}, 25, 25},
    {"frame_column_alone", {99, 0, 100, 80}, 0, 0},
    {"frame_row_alone", {0, 79, 100, 80}, 0, 1},
    {"ring_10_bottom_row", {30, 68, 40, 69}, 1, 1},
    {"ring_11_dark_line_end", {11, 69, 12, 70}, 1, 2},
    {"nothing", {30, 30, 30, 30}, 0, 0},
};

TEST_F(BevelDrawing, RingsOutsideTheClipBoxAreNotDrawn) {
  trace().themeOff = true;
  for (bool pushed : {false, true})
    for (const ClipCase& c : clipCases) {
      SCOPED_TRACE(std::string(c.name) + (pushed ? ", pushed" : ""));
      Control& whole = button(100, 80);
      Control& clipped = place("BevelButton", L + 110, T, 100, 80);
      for (Control* b : {&whole, &clipped}) {
        host.setInt(*b, "Bevel", 50);
        host.setBool(*b, "Value", pushed);
      }
      host.paint(whole);
      trace().clearTrace();
      host.paint(clipped, &c.clip);
      EXPECT_EQ(calls("CreatePen").size(), (pushed ? 3 : 2) * (pushed ? c.pushedRings : c.rings));
      EXPECT_EQ(differencesInClip(c.clip, 110, 100, 80), "") << "pixels of the clipped redraw unlike the whole one's";
      host.destroy(whole);
      host.destroy(clipped);
    }
}

// The largest bounds with the deepest bevel draw in a corner clip the rings a
// small button draws there: the rings drawn do not grow with the part of the
// button the clip leaves out.
TEST_F(BevelDrawing, RingsDrawnDoNotGrowWithTheUnseenPart) {
  trace().themeOff = true;
  const RECT corner = {0, 0, 40, 30}, edge = {500, 0, 540, 3};
  for (const RECT* clip : {&corner, &edge}) {
    std::vector<size_t> pens;
    for (auto [left, top, width, height] :
         {std::tuple<int, int, int, int>{L, T, 600, 100}, {L, T, 5000, 5000}, {-32768, -32768, 65535, 65535}}) {
      Control& b = place("BevelButton", left, top, width, height);
      host.setInt(b, "Bevel", INT32_MAX);
      trace().clearTrace();
      host.paint(b, clip);
      pens.push_back(calls("CreatePen").size());
      host.destroy(b);
    }
    // The corner's 29 rows inside the frame hold 29 rings, the edge's two rows two.
    const size_t rings = clip == &corner ? 29 : 2;
    EXPECT_THAT(pens, ElementsAre(2 * rings, 2 * rings, 2 * rings));
  }
}

// A paint changes the instance data here: Bevel 3, 5, 6 and 7 are stored back as 0, and 7 also
// sets ButtonType to 1, whatever it was before. Bevel 2 and 4 stay, as does the type beside any of
// the other values in the table. Code that reads these fields after a paint sees the replaced
// values.
TEST_F(BevelDrawing, UnusedBevelKindsAreWrittenBack) {
  for (auto [bevel, type, drawnBevel, drawnType] : {std::tuple<int, int, int, int>{3, 0, 0, 0},
                                                    {5, 2, 0, 2},
                                                    {6, 0, 0, 0},
                                                    {7, 0, 0, 1},
                                                    {7, 2, 0, 1},
                                                    {4, 2, 4, 2},
                                                    {2, 0, 2, 0}}) {
    // Each row gets a new button, because the paint before has overwritten the fields of the old
    // one.
    Control& b = classic();
    host.setInt(b, "Bevel", bevel);
    host.setInt(b, "ButtonType", type);
    host.paint(b);
    EXPECT_EQ((int)host.get(b, "Bevel"), drawnBevel) << bevel;
    EXPECT_EQ((int)host.get(b, "ButtonType"), drawnType) << bevel;
    host.destroy(b);
  }
}

// Being on doesn't hide the focus rectangle, but being pressed or disabled does. All four cases
// have the focus, so the differing results come from the button's state alone.
TEST_F(BevelDrawing, FocusRectangleThreePixelsInsideWhenEnabledAndNotPressed) {
  struct Case {
    bool value, pressed, enabled, drawn;
  };
  for (const Case& k : {Case{false, false, true, true}, Case{true, false, true, true}, Case{false, true, true, false},
                        Case{false, false, false, false}}) {
    Control& b = classic(30, 16, k.enabled);
    host.setBool(b, "AcceptFocus", true);
    host.focusGained(b);
    host.setBool(b, "Value", k.value);
    // Cleared after the focus and the value are set, so a redraw that either of them causes isn't
    // counted. The pressed case is drawn by mouseDown and the others by a paint; one drawing gives
    // at most one focus rectangle.
    trace().clearTrace();
    if (k.pressed)
      host.mouseDown(b, L + 2, T + 2);
    else
      host.paint(b);
    std::vector<interpose::Call> focus = calls("DrawFocusRect");
    ASSERT_EQ(focus.size(), k.drawn ? 1u : 0u);
    // Three pixels in from each side of 30 x 16: 30 - 3 = 27 and 16 - 3 = 13.
    if (k.drawn) EXPECT_EQ(focus[0].args, (std::vector<long>{L + 3, T + 3, L + 27, T + 13}));
    host.destroy(b);
  }
}

// The focus rectangle needs room three pixels inside the bounds: a button six
// pixels wide or tall has none and draws no focus rectangle; seven leave one
// pixel, which it marks.
TEST_F(BevelDrawing, FocusRectangleOnlyWhereItHasRoom) {
  for (auto [w, h, drawn] : {std::tuple<int, int, bool>{6, 20, false}, {20, 6, false}, {7, 7, true}}) {
    Control& b = classic(w, h);
    host.setBool(b, "AcceptFocus", true);
    host.focusGained(b);
    trace().clearTrace();
    host.paint(b);
    std::vector<interpose::Call> focus = calls("DrawFocusRect");
    ASSERT_EQ(focus.size(), drawn ? 1u : 0u) << w << " x " << h;
    if (drawn) EXPECT_EQ(focus[0].args, (std::vector<long>{L + 3, T + 3, L + w - 3, T + h - 3}));
    host.destroy(b);
  }
}

// --- themed -----------------------------------------------------------------------------

struct ThemedCase {
  const char* name;
  bool pressed, value, hot;
  // The state number expected in the DrawThemeBackground call, as in ThemeState. State 4,
  // disabled, has no row because a disabled themed button draws no button part at all;
  // ThemedDisabledDrawsOnlyTheEmbossedCaptionAndAGreyArrow covers it.
  long state;
};

class BevelThemedState : public BevelDrawing, public ::testing::WithParamInterface<ThemedCase> {};

// The press outranks both on and hot, and hot combined with on has a state of its own, 6. Bevel 4
// is what asks for the themed look; with any other bevel in these tests the button is drawn
// classic even while a theme is active.
TEST_P(BevelThemedState, DrawsTheToolbarButtonInset) {
  const ThemedCase& c = GetParam();
  Control& b = button(50, 20);
  host.setInt(b, "Bevel", 4);
  host.setBool(b, "Value", c.value);
  // The pointer enters before the trace is cleared, so a redraw caused by the hot state is not
  // taken for the one under test.
  if (c.hot) host.mouseEnter(b);
  trace().clearTrace();
  if (c.pressed)
    host.mouseDown(b, L + 3, T + 3);
  else
    host.paint(b);
  std::vector<interpose::Call> draws = calls("DrawThemeBackground");
  ASSERT_EQ(draws.size(), 1u);
  // The theme handle comes first and is left out, as its value isn't fixed. Then follow part 1,
  // the state, the button's bounds drawn in by one pixel on each side, and 0 for the absent clip
  // rectangle.
  EXPECT_EQ(std::vector<long>(draws[0].args.begin() + 1, draws[0].args.end()),
            (std::vector<long>{1, c.state, L + 1, T + 1, L + 49, T + 19, 0}));
  // Only the normal state asks the parent for its background first.
  EXPECT_EQ(calls("DrawThemeParentBackground").size(), c.state == 1 ? 1u : 0u);
  // Where both are drawn the button part must come last, or the parent's background would cover
  // it.
  EXPECT_EQ(trace().sequence({"DrawThemeParentBackground", "DrawThemeBackground"}).back(), "DrawThemeBackground");
  EXPECT_TRUE(calls("FrameRect").empty());
  EXPECT_TRUE(calls("FillRect").empty());
}

INSTANTIATE_TEST_SUITE_P(States, BevelThemedState,
                         ::testing::Values(ThemedCase{"normal", false, false, false, 1},
                                           ThemedCase{"hot", false, false, true, 2},
                                           ThemedCase{"pressed", true, false, false, 3},
                                           ThemedCase{"pressed_wins_over_on", true, true, true, 3},
                                           ThemedCase{"on", false, true, false, 5},
                                           ThemedCase{"on_and_hot", false, true, true, 6}),
                         [](const ::testing::TestParamInfo<ThemedCase>& i) { return std::string(i.param.name); });

// The themed look needs both a theme and Bevel 4; missing either one gives the classic look.
// Counting FrameRect beside DrawThemeBackground shows that exactly one of the two looks is drawn,
// not one over the other.
TEST_F(BevelDrawing, ThemedOnlyWithAHandleAndBevelFour) {
  for (auto [off, bevel, themed] :
       {std::tuple<bool, int, bool>{false, 4, true}, {false, 0, false}, {true, 4, false}}) {
    trace().themeOff = off;
    Control& b = button();
    host.setInt(b, "Bevel", bevel);
    trace().clearTrace();
    host.paint(b);
    EXPECT_EQ(calls("DrawThemeBackground").size(), themed ? 1u : 0u) << bevel << (off ? " off" : "");
    EXPECT_EQ(calls("FrameRect").size(), themed ? 0u : 1u);
    host.destroy(b);
  }
}

TEST_F(BevelDrawing, ThemedDisabledDrawsOnlyTheEmbossedCaptionAndAGreyArrow) {
  Control& b = button(60, 22, {.enabled = false});
  host.setInt(b, "Bevel", 4);
  host.setInt(b, "HasMenu", 1);
  setCaption(b, "Off");
  trace().clearTrace();
  host.paint(b);
  // The sequence keeps just the named functions, in the order they were called. Two DrawTextW
  // calls are the embossed caption, a highlight copy and a shadow copy; the arrow follows them,
  // and no frame, face or theme part is drawn.
  EXPECT_THAT(trace().sequence({"DrawThemeBackground", "DrawThemeParentBackground", "FrameRect", "FillRect",
                                "DrawTextW", "Polygon"}),
              ElementsAre("DrawTextW", "DrawTextW", "Polygon"));
  EXPECT_EQ(untouchedOutside(b.windowsRect()), "");
  // The triangle pointing down, in light grey.
  const long mid = T + 1 + 10;
  // The face is 58 x 20 inside the one pixel inset, so mid is 20 + 1 + 10 = 31 and the corners are
  // (69, 30), (73, 30) and (71, 32). The pixel read next, (71, 31), lies inside that triangle.
  EXPECT_EQ(calls("Polygon")[0].args, (std::vector<long>{L + 49, mid - 1, L + 53, mid - 1, L + 51, mid + 1}));
  EXPECT_EQ(pixel(L + 51, mid), RGB(0xC0, 0xC0, 0xC0));
}

// Wine's theme draws the "Toolbar" button itself; the button's pixels are
// exactly those of the part in its state, over the background.
class BevelOnWinesTheme : public BevelDrawing {
 protected:
  // Gives the window's pixels as Wine's theme would leave them with part 1 of "Toolbar" in the
  // given state and rectangle over a plain background.
  std::vector<COLORREF> reference(int state, const RECT& r) {
    return drawnByWinesTheme(host.mainWindow(), kBackground, L"Toolbar", {{1, state, r}});
  }
};

// Uses the pressed and the on state because neither draws the parent's background first, so the
// theme's part over the plain fill is the whole expected picture. There is no caption, icon or
// arrow to disturb it.
TEST_F(BevelOnWinesTheme, PressedAndOnAreTheThemesOwnParts) {
  Control& b = button(50, 20);
  host.setInt(b, "Bevel", 4);
  const RECT inset = {L + 1, T + 1, L + 49, T + 19};
  host.mouseDown(b, L + 3, T + 3);
  const std::vector<COLORREF> pressed = reference(3, inset);
  EXPECT_EQ(firstDifference(host.mainWindow(), pressed), "");
  host.mouseUp(b, L + 3, T + 3);

  host.mainWindow().fill(kBackground);
  host.setBool(b, "Value", true);
  host.paint(b);
  EXPECT_EQ(firstDifference(host.mainWindow(), reference(5, inset)), "");
  // Guards the comparison above against passing emptily: if the theme drew nothing for state 5,
  // button and reference would both be bare background and still agree. The size of the pressed
  // picture is used only as the number of pixels.
  EXPECT_NE(firstDifference(host.mainWindow(), std::vector<COLORREF>(pressed.size(), kBackground)), "")
      << "Wine's checked toolbar button is visible";
}

// A button on the plain window passes no rectangle to DrawThemeParentBackground, while one on a
// tab control passes a rectangle of its own size placed at the tab control's corner, not at the
// button. The trace records the missing rectangle as 0 and a given one as 1 followed by its edges.
TEST_F(BevelDrawing, ParentBackgroundOfTheTabControlItStandsOn) {
  Control& plain = button();
  host.setInt(plain, "Bevel", 4);
  Control& onTab = place("BevelButton", 100, 40, 50, 20, {.inTabControl = true});
  host.setInt(onTab, "Bevel", 4);
  trace().clearTrace();
  host.paint(plain);
  std::vector<interpose::Call> parent = calls("DrawThemeParentBackground");
  ASSERT_EQ(parent.size(), 1u);
  EXPECT_EQ(parent[0].args, (std::vector<long>{(long)plain.hwnd, 0}));
  // The parent paints its whole background: it is clipped to the button's
  // bounds (device coordinates), and the clip is given back after.
  std::vector<std::string> order = trace().sequence({"SelectClipRgn", "DrawThemeParentBackground"});
  ASSERT_GE(order.size(), 3u);
  EXPECT_EQ(std::vector<std::string>(order.begin(), order.begin() + 3),
            (std::vector<std::string>{"SelectClipRgn", "DrawThemeParentBackground", "SelectClipRgn"}));
  const std::vector<long> clip = calls("SelectClipRgn")[0].args;
  EXPECT_EQ(std::vector<long>(clip.begin() + 1, clip.end()), (std::vector<long>{0, 0, 60, 22}));

  trace().clearTrace();
  host.paint(onTab);
  std::vector<interpose::Call> names = calls("GetClassNameA");
  ASSERT_FALSE(names.empty());
  // The last class name asked for is the tab control's, so the search among the windows ends as
  // soon as it is found.
  EXPECT_EQ(names.back().text, "SysTabControl32");
  EXPECT_EQ(names.back().arg(1), 255);
  RECT tab;
  GetWindowRect(host.mainWindow().tabControl, &tab);
  POINT corner = {tab.left, tab.top};
  // GetWindowRect answers in screen coordinates, but the expected rectangle is in those of the
  // main window's client area, so the corner has to be converted first.
  ScreenToClient(host.mainWindow().hwnd, &corner);
  parent = calls("DrawThemeParentBackground");
  ASSERT_EQ(parent.size(), 1u);
  EXPECT_EQ(parent[0].args,
            (std::vector<long>{(long)onTab.hwnd, 1, corner.x, corner.y, corner.x + 50, corner.y + 20}));
}

// --- font and caption -------------------------------------------------------------------

struct FontCase {
  const char* textFont;
  const char* face;
};

class BevelFontName : public BevelDrawing, public ::testing::WithParamInterface<FontCase> {};

// The whole name must match, in any mix of capitals. "Genev" and "Geneva " with its trailing blank
// are therefore not taken for Geneva, and a name outside the table, even the empty one, reaches
// CreateFontA unchanged.
TEST_P(BevelFontName, TableMapsTheNameWithoutRegardToCase) {
  Control& b = classic();
  host.setHandle(b, "TextFont", host.string(GetParam().textFont));
  trace().clearTrace();
  host.paint(b);
  ASSERT_EQ(calls("CreateFontA").size(), 1u);
  EXPECT_EQ(calls("CreateFontA")[0].text, GetParam().face);
}

INSTANTIATE_TEST_SUITE_P(Names, BevelFontName,
                         ::testing::Values(FontCase{"System", "MS Sans Serif"},
                                           FontCase{"SmallSystem", "MS Sans Serif"},
                                           FontCase{"application", "MS Sans Serif"},
                                           FontCase{"gEnEvA", "MS Sans Serif"}, FontCase{"COURIER", "Courier New"},
                                           FontCase{"Times", "Times New Roman"}, FontCase{"helvetica", "Arial"},
                                           FontCase{"Osaka", "MS UI Gothic"}, FontCase{"Tahoma", "Tahoma"},
                                           FontCase{"Genev", "Genev"}, FontCase{"Geneva ", "Geneva "},
                                           FontCase{"Times New Roman", "Times New Roman"}, FontCase{"", ""}));

TEST_F(BevelDrawing, FontIsCreatedWithExactlyTheButtonsSettings) {
  host.charset = 128;
  struct Case {
    int32_t size;
    bool bold, italic, underline;
    long height, weight;
  };
  // The largest 16-bit size is asked for as it is; anything beyond it stops there.
  for (const Case& k : {Case{0, false, false, false, -12, 400}, Case{14, true, true, false, -14, 700},
                        Case{9, false, false, true, -9, 400}, Case{32767, false, false, false, -32767, 400},
                        Case{-32767, false, false, false, 32767, 400}, Case{40000, false, false, false, -32767, 400},
                        Case{-40000, false, false, false, 32767, 400}}) {
    Control& b = classic();
    b.setField<int32_t>(TextSize, k.size);
    b.setField<uint8_t>(Bold, k.bold);
    b.setField<uint8_t>(Italic, k.italic);
    b.setField<uint8_t>(Underline, k.underline);
    trace().clearTrace();
    host.paint(b);
    ASSERT_EQ(calls("CreateFontA").size(), 1u);
    EXPECT_EQ(calls("CreateFontA")[0].args,
              (std::vector<long>{k.height, 0, 0, 0, k.weight, k.italic, k.underline, 0, 128, 0, 0, 0, 0}));
    host.destroy(b);
  }
}

TEST_F(BevelDrawing, AmpersandsAreMeasuredWithoutAndDrawnWith) {
  struct Case {
    const char* caption;
    const char* measured;
  };
  for (const Case& k : {Case{"&Save", "Save"}, Case{"Fish && Chips", "Fish & Chips"}, Case{"A&&&B", "A&B"},
                        Case{"End&", "End"}, Case{"Fish &&", "Fish &"}, Case{"No mnemonic", "No mnemonic"}}) {
    Control& b = classic(120, 22);
    setCaption(b, k.caption);
    trace().clearTrace();
    host.paint(b);
    ASSERT_EQ(calls("GetTextExtentPoint32W").size(), 1u) << k.caption;
    EXPECT_EQ(calls("GetTextExtentPoint32W")[0].text, k.measured);
    ASSERT_EQ(calls("DrawTextW").size(), 1u);
    EXPECT_EQ(calls("DrawTextW")[0].text, k.caption);
    EXPECT_EQ(calls("DrawTextW")[0].arg(0), (long)strlen(k.caption));
    EXPECT_EQ(calls("DrawTextW")[0].arg(1), 0x120);
    host.destroy(b);
  }
}

// The measure looks no further than the caption's own units: an ampersand at
// its end stays a lone one, also where the room after it holds another (the
// fresh heap blocks are filled with ampersands here; a caption with a
// two-byte character converts to fewer units than its room holds).
TEST_F(BevelDrawing, ATrailingAmpersandIsMeasuredWithoutWhatLiesPastTheCaption) {
  trace().fillFreshBlocks = L'&';
  Control& b = classic(120, 22);
  const std::string text = "\xC3\xA9" + std::string(200, 'x');
  setCaption(b, text + "&");
  trace().clearTrace();
  host.paint(b);
  ASSERT_EQ(calls("GetTextExtentPoint32W").size(), 1u);
  EXPECT_EQ(calls("GetTextExtentPoint32W")[0].text, text);
}

// The constant's text is a string of its own, freed at its last unlock: the
// host scribbles over it there, so the caption drawn is the text as it was
// before the unlock.
TEST_F(BevelDrawing, CaptionIsInterpretedAtEveryRedraw) {
  host.scribbleFreedStrings = true;
  host.constants["#kName"] = "First";
  Control& b = classic();
  setCaption(b, "#kName");
  trace().clearTrace();
  host.paint(b);
  host.constants["#kName"] = "Second";
  host.paint(b);
  std::vector<interpose::Call> texts = calls("DrawTextW");
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_EQ(texts[0].text, "First");
  EXPECT_EQ(texts[1].text, "Second");
}

// An enabled button draws its caption once; a disabled one draws it twice, in highlight and then
// in shadow. White is used only for a classic press: a themed press keeps the normal text colour.
// Bevel 4 is set in all cases, so the theme switch alone decides the look.
TEST_F(BevelDrawing, TextColoursByState) {
  struct Case {
    const char* name;
    bool themed, enabled, pressed;
    std::vector<long> colours;  // SetTextColor in order, the restore last
  };
  const long text = sysColor(COLOR_BTNTEXT), white = RGB(255, 255, 255), light = sysColor(COLOR_BTNHIGHLIGHT),
             shadow = sysColor(COLOR_BTNSHADOW);
  for (const Case& k :
       {Case{"classic", false, true, false, {text}}, Case{"classic pressed", false, true, true, {white}},
        Case{"themed pressed", true, true, true, {text}},
        Case{"classic disabled", false, false, false, {light, shadow}},
        Case{"themed disabled", true, false, false, {light, shadow}}}) {
    trace().themeOff = !k.themed;
    Control& b = button(60, 22, {.enabled = k.enabled});
    host.setInt(b, "Bevel", 4);
    setCaption(b, "Text");
    trace().clearTrace();
    if (k.pressed)
      host.mouseDown(b, L + 2, T + 2);
    else
      host.paint(b);
    std::vector<interpose::Call> set = calls("SetTextColor");
    // One call more than there are colours, since the colour the context had before is put back at
    // the end.
    ASSERT_EQ(set.size(), k.colours.size() + 1) << k.name;
    for (size_t i = 0; i < k.colours.size(); ++i) EXPECT_EQ(set[i].arg(0), k.colours[i]) << k.name;
    std::vector<interpose::Call> draws = calls("DrawTextW");
    ASSERT_EQ(draws.size(), k.colours.size()) << k.name;
    // Shadow is drawn second and one pixel further left, so it lies over the highlight copy, which
    // shows as a light edge on the right.
    if (!k.enabled)
      EXPECT_EQ(rectOf(draws[0], 2)[0], rectOf(draws[1], 2)[0] + 1) << "the highlight copy one pixel right";
    host.destroy(b);
  }
}

// The 8-bit family draws with the A functions in the system code page.
TEST_F(BevelDrawing, OnTheEightBitFamilyTheCaptionIsInTheSystemCodePage) {
  trace().platformId = VER_PLATFORM_WIN32_WINDOWS;
  Control& b = classic(80, 22);
  setCaption(b,
             "Gr\xC3\xBC\xC3\x9F"
             "e &Ok");  // UTF-8
  trace().clearTrace();
  host.paint(b);
  EXPECT_TRUE(calls("DrawTextW").empty());
  ASSERT_EQ(calls("DrawTextA").size(), 1u);
  char expected[32] = {};
  WCHAR wide[32] = {};
  MultiByteToWideChar(CP_UTF8, 0,
                      "Gr\xC3\xBC\xC3\x9F"
                      "e &Ok",
                      -1, wide, 32);
  WideCharToMultiByte(CP_ACP, 0, wide, -1, expected, sizeof expected, nullptr, nullptr);
  EXPECT_EQ(calls("DrawTextA")[0].text, expected);
  EXPECT_EQ(calls("DrawTextA")[0].arg(0), (long)strlen(expected));
  ASSERT_EQ(calls("GetTextExtentPoint32A").size(), 1u);
  EXPECT_EQ(calls("GetTextExtentPoint32A")[0].arg(0), (long)strlen(expected) - 1);
  // The platform is asked for once, on this family too, and kept.
  trace().clearTrace();
  host.paint(b);
  EXPECT_EQ(trace().count("GetVersionExA"), 0u);
}

// Caption and icon placement against Wine's own text extents and metrics.
struct PlaceCase {
  int captionAlign, captionPlacement, iconAlign;
  bool icon;
};

class BevelPlacement : public BevelDrawing, public ::testing::WithParamInterface<PlaceCase> {};

// Works out both positions a second time from the text's measured size and compares them with what
// the host and DrawTextW were given. The icon is placed first because the caption may hang on it.
TEST_P(BevelPlacement, CaptionAndIconLandWhereTheTablesSay) {
  const PlaceCase& p = GetParam();
  // The icon's sides and the three distances all differ, so a mix-up of width and height, or of
  // one offset with another, changes the result.
  const int width = 100, height = 50, iw = 14, ih = 10, delta = 5, dx = 3, dy = 2;
  Control& b = classic(width, height);
  setCaption(b, "Wide&Text");
  host.setInt(b, "CaptionAlign", p.captionAlign);
  host.setInt(b, "CaptionPlacement", p.captionPlacement);
  host.setInt(b, "CaptionDelta", delta);
  host.setInt(b, "IconAlign", p.iconAlign);
  host.setInt(b, "IconDX", dx);
  host.setInt(b, "IconDY", dy);
  if (p.icon) host.setHandle(b, "Icon", host.picture(iw, ih, RGB(10, 200, 10), 7));
  host.clearLog();
  trace().clearTrace();
  host.paint(b);

  // Wine's extent and metrics of the same text in the same font.
  HDC dc = CreateCompatibleDC(nullptr);
  // The same font as the button's defaults give: 12 pixels high, weight 400, with the face that
  // "System" maps to. The text is measured as "WideText", without its ampersand.
  HFONT font = CreateFontA(-12, 0, 0, 0, 400, 0, 0, 0, 0, 0, 0, 0, 0, "MS Sans Serif");
  HGDIOBJ old = SelectObject(dc, font);
  SIZE size;
  GetTextExtentPoint32W(dc, L"WideText", 8, &size);
  TEXTMETRICA tm;
  GetTextMetricsA(dc, &tm);
  SelectObject(dc, old);
  DeleteObject(font);
  DeleteDC(dc);
  const long w = size.cx, textHeight = tm.tmAscent + tm.tmDescent + tm.tmExternalLeading;
  const long il = L + 2, it = T + 2, ir = L + width - 2, ib = T + height - 2;  // the face inside one ring

  // The starting point is the centre of the face, which is also what 1 and the values outside the
  // table get. The face runs from (22, 22) to (118, 68), so the icon starts at 22 + (96 - 14) / 2
  // = 63 across and 22 + (46 - 10) / 2 = 40 down.
  long ix = il + (ir - il - iw) / 2, iy = it + (ib - it - ih) / 2;
  if (p.icon) {
    const int a = p.iconAlign;
    // Alignments 0, 2, 6 and 7 go to the left edge, 3, 8 and 9 to the right, 4, 6 and 8 to the
    // top, and 5, 7 and 9 to the bottom; an axis not named stays centred. Alignment 9, for
    // example, gives 118 - 14 - 3 = 101 across and 68 - 10 - 2 = 56 down.
    if (a == 0 || a == 2 || a == 6 || a == 7) ix = il + dx;
    if (a == 3 || a == 8 || a == 9) ix = ir - iw - dx;
    if (a == 4 || a == 6 || a == 8) iy = it + dy;
    if (a == 5 || a == 7 || a == 9) iy = ib - ih - dy;
    std::vector<standin::LogEntry> pictures;
    for (const standin::LogEntry& e : host.log)
      if (e.kind == standin::LogEntry::Picture) pictures.push_back(e);
    ASSERT_EQ(pictures.size(), 1u);
    // The host gets the rectangle as top, left, bottom, right, followed by the picture's flag.
    EXPECT_EQ(pictures[0].args,
              (std::vector<int32_t>{(int32_t)iy, (int32_t)ix, (int32_t)(iy + ih), (int32_t)(ix + iw), 7}));
  }
  long x = il + (ir - il - w) / 2, y = it + (ib - it - textHeight) / 2;
  if (p.icon && p.captionPlacement == 2) x = ix + iw + delta;
  if (p.icon && p.captionPlacement == 3) x = ix - w - delta;
  // Above and below the icon the gap is a fixed 2 pixels; CaptionDelta acts only sideways. With a
  // centred icon, a caption below it starts at 40 + 10 + 2 = 52.
  if (p.icon && p.captionPlacement == 4) y = iy + ih + 2;
  if (p.icon && p.captionPlacement == 5) y = iy - textHeight - 2;
  // Beside the icon, the icon decides where the caption starts and CaptionAlign is ignored. Above,
  // below or without an icon, CaptionAlign still chooses the horizontal position; 3 and unknown
  // values leave it centred.
  if (!(p.icon && (p.captionPlacement == 2 || p.captionPlacement == 3))) {
    if (p.captionAlign == 0 || p.captionAlign == 2) x = il + delta;
    if (p.captionAlign == 1) x = ir - w - delta;
  }
  ASSERT_EQ(calls("GetTextExtentPoint32W").size(), 1u);
  EXPECT_EQ(calls("GetTextExtentPoint32W")[0].arg(1), w);
  ASSERT_EQ(calls("DrawTextW").size(), 1u);
  // Only the left and top edges place the text. Right and bottom are the button's bounds, not
  // those of the face.
  EXPECT_EQ(rectOf(calls("DrawTextW")[0], 2), (std::vector<long>{x, y, L + width, T + height}));
}

// Each table varies one thing: caption alignment against placement, then the icon alignments
// including one value past either end, then some with the caption above the icon, and last the
// cases without an icon. No case may come twice, since the test name is built from its values and
// names must be unique.
std::vector<PlaceCase> placeCases() {
  std::vector<PlaceCase> out;
  for (int align : {0, 1, 2, 3, -1})
    for (int placement : {0, 1, 2, 3, 4, 5, 6}) out.push_back({align, placement, 1, true});
  for (int iconAlign = -1; iconAlign <= 10; ++iconAlign)
    if (iconAlign != 1) out.push_back({3, 2, iconAlign, true});  // 1 is in the first table
  for (int iconAlign : {4, 5, 6, 9}) out.push_back({0, 5, iconAlign, true});
  for (int placement : {2, 3, 4, 5}) out.push_back({1, placement, 3, false});  // no icon: placement ignored
  return out;
}

INSTANTIATE_TEST_SUITE_P(Tables, BevelPlacement, ::testing::ValuesIn(placeCases()),
                         [](const ::testing::TestParamInfo<PlaceCase>& i) {
                           const PlaceCase& p = i.param;
                           // Alignments can be -1, and a minus sign isn't allowed in a test name,
                           // so they are shown one higher: align0 stands for -1. Placement starts
                           // at 0 and is shown as it is.
                           return std::string(p.icon ? "icon" : "no_icon") + "_align" +
                                  std::to_string(p.captionAlign + 1) + "_place" + std::to_string(p.captionPlacement) +
                                  "_iconalign" + std::to_string(p.iconAlign + 1);
                         });

// --- menu arrows ----------------------------------------------------------------------------

TEST_F(BevelDrawing, ClassicMenuArrowsAreTheLargePopupGlyphs) {
  struct Case {
    int hasMenu;
    std::vector<long> corners;  // I is the face inside one ring: (22, 22) to (78, 38)
  };
  for (const Case& k :
       {Case{1, {68, 32, 76, 32, 72, 36}}, Case{2, {72, 28, 76, 32, 72, 36}}, Case{3, {}}, Case{-1, {}}}) {
    Control& b = classic(60, 20);
    host.setInt(b, "HasMenu", k.hasMenu);
    trace().clearTrace();
    host.paint(b);
    std::vector<interpose::Call> polygons = calls("Polygon");
    ASSERT_EQ(polygons.size(), k.corners.empty() ? 0u : 1u) << k.hasMenu;
    if (!k.corners.empty()) {
      EXPECT_EQ(polygons[0].args, k.corners);
      // This point lies in both the down and the right arrow, so one check proves the fill for
      // either.
      EXPECT_EQ(pixel(72, 33), RGB(0, 0, 0));
    }
    // The arrow is drawn after the face's clip is given back, clipped to the
    // bounds alone.
    std::vector<std::string> order = trace().sequence({"SelectClipRgn", "Polygon"});
    if (!k.corners.empty()) {
      EXPECT_EQ(order, (std::vector<std::string>{"SelectClipRgn", "SelectClipRgn", "SelectClipRgn", "Polygon",
                                                 "SelectClipRgn"}));
      // The first two clip calls set the face's clip and give it back; the third sets the one the
      // arrow is drawn under.
      const std::vector<long> clip = calls("SelectClipRgn")[2].args;
      EXPECT_EQ(std::vector<long>(clip.begin() + 1, clip.end()), (std::vector<long>{0, 0, 60, 20}));
    }
    host.destroy(b);
    host.mainWindow().fill(kBackground);
  }
}

// A button too small for its menu arrow, or one or two pixels thin, draws
// nothing outside its bounds.
TEST_F(BevelDrawing, SmallButtonsKeepEverythingInside) {
  trace().themeOff = true;
  // Sizes for which the usual insets go wrong: the arrow's box is wider than the face, or a focus
  // rectangle three pixels inside a one pixel button has its bottom above its top. Every button
  // also has the focus and a caption wider than itself.
  for (auto [w, h, menu] : {std::tuple<int, int, int>{8, 8, 1}, {6, 14, 2}, {40, 1, 1}, {1, 40, 2}, {40, 2, 0}}) {
    Control& b = button(w, h);
    setCaption(b, "Wide caption");
    host.setInt(b, "HasMenu", menu);
    host.setBool(b, "AcceptFocus", true);
    host.focusGained(b);
    // The bitmap leaves at least 20 pixels around the button on each side, so anything drawn past
    // the bounds lands where it can be seen.
    standin::Offscreen& off = host.offscreen(120, 100, 0, 0, kBackground);
    host.paintOffscreen(b, off);
    for (int y = 0; y < 100; ++y)
      for (int x = 0; x < 120; ++x)
        if (x < L || x >= L + w || y < T || y >= T + h)
          ASSERT_EQ(off.pixel(x, y), kBackground) << w << " x " << h << " at " << x << ", " << y;
    host.destroy(b);
  }
}

// Bounds one or two pixels thin are all frame: no ring fits inside it, so
// none is drawn over it, at rest or pushed.
TEST_F(BevelDrawing, ThinButtonsAreAllFrame) {
  for (auto [w, h] : {std::pair<int, int>{40, 2}, {2, 40}, {2, 2}, {40, 1}, {1, 40}})
    for (bool on : {false, true}) {
      Control& b = classic(w, h);
      host.setInt(b, "ButtonType", 1);
      host.setBool(b, "Value", on);
      setCaption(b, "Wide caption");
      host.paint(b);
      std::string frame;
      for (int y = 0; y < h; ++y) (frame += std::string(w, 'k')) += '\n';
      EXPECT_EQ(drawing(b), frame) << w << " x " << h << (on ? ", on" : ", at rest");
      host.destroy(b);
      host.mainWindow().fill(kBackground);
    }
}

// A face one pixel across still takes its ring, and a deep bevel on an odd
// size rings the middle line too: the rings go on until nothing of the face
// is left. Each ring stays inside its rectangle, so the frame stays whole
// (only a pushed ring's dark line runs down to the frame's bottom row, as at
// any size).
TEST_F(BevelDrawing, RingsFillSmallAndOddFacesAndLeaveTheFrameWhole) {
  struct Case {
    const char* name;
    int width, height, bevel;
    bool value;
    std::string expected;
  };
  // clang-format off
  const Case cases[] = {
      {"one_pixel_wide", 3, 6, 0, false, rows({"kkk", "khk", "ksk", "ksk", "ksk", "kkk"})},
      {"one_pixel_wide_on", 3, 6, 0, true, rows({"kkk", "kgk", "kgk", "kgk", "kgk", "kgk"})},
      {"one_pixel_tall", 6, 3, 0, false, rows({"kkkkkk", "khsshk", "kkkkkk"})},
      {"one_pixel_tall_on", 6, 3, 0, true, rows({"kkkkkk", "kggggk", "kgkkkk"})},
      {"three_across_two_rings", 5, 5, 1, false, rows({"kkkkk", "khhhk", "khhsk", "khssk", "kkkkk"})},
      {"odd_height_deep_bevel", 7, 9, 9, false,
       rows({
            "kkkkkkk",
            "khhhhhk",
            "khhhhsk",
            "khhhssk",
            "khhsssk",
            "khhsssk",
            "khhsssk",
            "khssssk",
            "kkkkkkk"})},
  };
  // clang-format on
  for (const Case& k : cases) {
    Control& b = classic(k.width, k.height);
    host.setInt(b, "Bevel", k.bevel);
    host.setBool(b, "Value", k.value);
    host.paint(b);
    EXPECT_EQ(drawing(b), k.expected) << k.name;
    EXPECT_EQ(untouchedOutside(b.windowsRect()), "") << k.name;
    host.destroy(b);
    host.mainWindow().fill(kBackground);
  }
}

// A redraw clipped to part of a square button whose rings use up the face
// places the menu arrow where the whole redraw does, over the rings around
// the face's corner; the clip leaves out the rings further in.
TEST_F(BevelDrawing, AClippedRedrawPutsTheMenuArrowWhereTheWholeOneDoes) {
  trace().themeOff = true;
  for (int menu : {1, 2})
    for (const RECT& clip : {RECT{0, 0, 26, 60}, RECT{0, 0, 60, 26}, RECT{0, 20, 26, 40}}) {
      Control& whole = button(60, 60);
      Control& clipped = place("BevelButton", L + 70, T, 60, 60);
      for (Control* b : {&whole, &clipped}) {
        host.setInt(*b, "Bevel", 40);
        host.setInt(*b, "HasMenu", menu);
      }
      host.paint(whole);
      host.paint(clipped, &clip);
      EXPECT_EQ(differencesInClip(clip, 70, 60, 60), "") << "menu " << menu << ", clip " << clip.left << ", "
                                                         << clip.top << ", " << clip.right << ", " << clip.bottom;
      host.destroy(whole);
      host.destroy(clipped);
      host.mainWindow().fill(kBackground);
    }
}

TEST_F(BevelDrawing, ThemedMenuArrowsAreSmallTriangles) {
  Control& down = button(60, 22);
  host.setInt(down, "Bevel", 4);
  host.setInt(down, "HasMenu", 1);
  trace().clearTrace();
  host.paint(down);
  const long mid = T + 1 + 10;  // I.top + (I.bottom - I.top) / 2 on the face 21..41
  ASSERT_EQ(calls("Polygon").size(), 1u);
  EXPECT_EQ(calls("Polygon")[0].args, (std::vector<long>{L + 49, mid - 1, L + 53, mid - 1, L + 51, mid + 1}));
  EXPECT_EQ(pixel(L + 51, mid), RGB(0, 0, 0));

  host.setInt(down, "HasMenu", 2);
  trace().clearTrace();
  host.paint(down);
  ASSERT_EQ(calls("Polygon").size(), 1u);
  // Two pixels wide and four high, around the same middle line as the down arrow: (71, 29), (73,
  // 31) and (71, 33). The window isn't wiped between the two paints because only the recorded
  // corners are compared here.
  EXPECT_EQ(calls("Polygon")[0].args, (std::vector<long>{L + 51, mid - 2, L + 53, mid, L + 51, mid + 2}));
}

// --- contexts ---------------------------------------------------------------------------------

TEST_F(BevelDrawing, PaintAndPaintOffscreenGiveTheSamePixelsAtAnyOrigin) {
  trace().themeOff = true;
  // Every pixel of the icon has its own colour, so a shifted, mirrored or stretched copy is
  // noticed where a plain one might not be.
  HostPicture icon = host.picture(12, 8, [](int x, int y) { return RGB(x * 20, y * 30, 90); });
  // Clip regions are in device coordinates while drawing is in logical ones. With an origin of 0,
  // 0 the two can't be told apart; the other origins show a missing or reversed conversion. At 15,
  // 7 the button's corner (20, 20) lands on bitmap pixel (5, 13).
  for (auto [h, v] : {std::pair<int, int>{0, 0}, {15, 7}, {-30, -12}}) {
    host.mainWindow().fill(kBackground);
    Control& b = button(70, 30);
    setCaption(b, "&Offscreen");
    host.setInt(b, "Bevel", 1);
    host.setInt(b, "HasMenu", 1);
    host.setBool(b, "AcceptFocus", true);
    host.focusGained(b);
    host.setHandle(b, "Icon", icon);
    host.setInt(b, "IconAlign", 6);
    host.setInt(b, "CaptionPlacement", 2);
    host.paint(b);
    standin::Offscreen& off = host.offscreen(200, 120, h, v, kBackground);
    host.paintOffscreen(b, off);
    for (int y = T; y < T + 30; ++y)
      for (int x = L; x < L + 70; ++x)
        ASSERT_EQ(off.pixel(x - h, y - v), pixel(x, y)) << "origin " << h << ", " << v << " at " << x << ", " << y;
    host.destroy(b);
  }
}

TEST_F(BevelDrawing, PaintWithoutAContextDrawsIntoTheControlsOwn) {
  Control& b = classic(12, 10);
  // The picture is that of a plain paint, so a paint without a context must find the control's own
  // and draw the same resting button there.
  host.paintNull(b);
  EXPECT_EQ(drawing(b), pictures[0].expected);
}

TEST(BevelDrawingBare, WithoutAnOwnContextNothingIsDrawn) {
  // The host is built by hand so that the entry is already absent when it starts. With no fixture
  // around it, the test also has to shut the host down and check the result itself.
  Host host;
  host.without("QIXOGetControlGraphics");
  host.start();
  Control& b = host.place("BevelButton", L, T, 60, 22);
  host.paintNull(b);
  host.mouseDown(b, L + 5, T + 5);
  host.mouseUp(b, L + 5, T + 5);
  const standin::Window& w = host.mainWindow();
  for (int y = 0; y < w.height; ++y)
    for (int x = 0; x < w.width; ++x) ASSERT_EQ(w.pixel(x, y), RGB(0x12, 0x34, 0x56));
  EXPECT_THAT(host.shutdown(), IsEmpty());
}

TEST_F(BevelDrawing, HostClipRegionNarrowsTheCaptionsClip) {
  Control& b = classic(80, 22);
  setCaption(b, "WWWWWWWWWWWW");
  // The button's left half, in coordinates that start at its corner; the check below names the
  // same area in window coordinates. The caption is far wider than that, so a face clip that
  // replaced the host's region instead of narrowing it would let text through.
  const RECT leftHalf = {0, 0, 40, 22};  // device coordinates
  host.paint(b, &leftHalf);
  EXPECT_EQ(untouchedOutside(RECT{L, T, L + 40, T + 22}), "");
}

TEST_F(BevelDrawing, WithoutTheEnabledEntryTheButtonDrawsDisabled) {
  host.without("QIXOGetControlEnabled");
  Control& b = classic(12, 10);
  host.paint(b);
  // The picture was made with another bevel, but a disabled classic button looks the same whatever
  // its bevel.
  EXPECT_EQ(drawing(b), pictures[4].expected);
}

// --- bad values ---------------------------------------------------------------------------------

// Values outside an enumeration draw as its fallback; nothing reaches past
// the bounds and nothing is left behind (the host checks every callback).
struct BadValueCase {
  Field field;
  int32_t fallback;  // the value that draws the same
};

class BevelBadValue : public BevelDrawing, public ::testing::WithParamInterface<BadValueCase> {};

TEST_P(BevelBadValue, DrawsAsTheFallback) {
  trace().themeOff = true;
  const BadValueCase& c = GetParam();
  // Draws a new button with one field overwritten and returns the whole bitmap. The other settings
  // are the same each time, so two results differ only through that field. A caption and an icon
  // are present because several of the fields would otherwise have no visible effect.
  auto look = [&](int32_t value) {
    standin::Offscreen& off = host.offscreen(140, 80, 0, 0, kBackground);
    Control& b = button(80, 30);
    setCaption(b, "Odd &one");
    host.setHandle(b, "Icon", host.picture(10, 10, RGB(200, 0, 0)));
    host.setInt(b, "CaptionDelta", 4);
    // Written straight into the instance data and after all other settings, so nothing set later
    // can replace the value.
    b.setField<int32_t>(c.field, value);
    host.paintOffscreen(b, off);
    std::vector<COLORREF> out;
    for (int y = 0; y < 80; ++y)
      for (int x = 0; x < 140; ++x) {
        if (x < L || x >= L + 80 || y < T || y >= T + 30) EXPECT_EQ(off.pixel(x, y), kBackground) << x << ", " << y;
        out.push_back(off.pixel(x, y));
      }
    host.destroy(b);
    return out;
  };
  const std::vector<COLORREF> expected = look(c.fallback);
  for (int32_t bad : {-1, 8, 10, 0x7FFFFFFF, (int32_t)0x80000000}) {
    if (c.field == IconAlign && bad == 8) continue;  // 8 is an icon alignment
    if (c.field == Bevel && bad > 0) continue;       // deep bevels are checked above
    EXPECT_TRUE(look(bad) == expected) << "offset " << c.field << " = " << bad;
  }
}

INSTANTIATE_TEST_SUITE_P(Fields, BevelBadValue,
                         ::testing::Values(BadValueCase{Bevel, -1}, BadValueCase{IconAlign, 1},
                                           BadValueCase{CaptionAlign, 3}, BadValueCase{CaptionPlacement, 0},
                                           BadValueCase{HasMenu, 0}, BadValueCase{ButtonType, 0}),
                         [](const ::testing::TestParamInfo<BadValueCase>& i) {
                           return std::to_string(i.param.field);
                         });

// Any Integer user code or a form can store in a size or an offset paints,
// in both looks, and draws only inside the bounds (the host checks every
// callback); a font beyond what any bounds can show is asked for at the
// largest height that can.
TEST_F(BevelDrawing, ExtremeSizesAndOffsetsPaintInBothLooks) {
  const int32_t extremes[] = {0x7FFF0000, INT32_MAX, INT32_MIN, -0x7FFF0000, 0x40000000, 1000000, 32768, -32768};
  for (bool themed : {false, true}) {
    trace().themeOff = !themed;
    for (Field f : {TextSize, CaptionDelta, IconDX, IconDY, Bevel})
      for (int32_t v : extremes) {
        Control& b = button(60, 22);
        setCaption(b, "&Hostile");
        host.setHandle(b, "Icon", host.picture(10, 10, RGB(200, 0, 0)));
        host.setInt(b, "Bevel", themed ? 4 : 1);
        host.setInt(b, "CaptionPlacement", 2);
        host.setInt(b, "IconAlign", 6);
        b.setField<int32_t>(f, v);
        trace().clearTrace();
        host.paint(b);
        host.mouseDown(b, L + 5, T + 5);
        host.mouseUp(b, L + 5, T + 5);
        if (f == TextSize)
          for (const interpose::Call& c : calls("CreateFontA"))
            EXPECT_LE(std::abs(c.arg(0)), 32767) << "TextSize " << v;
        EXPECT_THAT(host.violations(), IsEmpty()) << "offset " << f << " = " << v << (themed ? ", themed" : "");
        host.destroy(b);
      }
  }
}

// An icon whose description has no area is left out; one pixel each way is
// enough to draw it.
TEST_F(BevelDrawing, AnIconIsDrawnOnlyWithArea) {
  for (auto [w, h, drawn] : {std::tuple<int, int, bool>{0, 10, false},
                             {10, 0, false},
                             {-5, 10, false},
                             {10, -1, false},
                             {1, 10, true},
                             {10, 1, true},
                             {1, 1, true}}) {
    Control& b = classic();
    host.setHandle(b, "Icon", host.picture(w, h, RGB(200, 0, 0)));
    host.clearLog();
    host.paint(b);
    size_t pictures = 0;
    for (const standin::LogEntry& e : host.log) pictures += e.kind == standin::LogEntry::Picture;
    EXPECT_EQ(pictures, drawn ? 1u : 0u) << w << " x " << h;
    host.destroy(b);
  }
}

// A toggle that is on keeps its icon where it rests; only the press moves it,
// one pixel right and down, whether the button is on or off.
TEST_F(BevelDrawing, OnlyThePressMovesTheIcon) {
  Control& b = classic(60, 30);
  host.setInt(b, "ButtonType", 1);
  host.setHandle(b, "Icon", host.picture(12, 8, RGB(10, 200, 10), 7));
  host.setInt(b, "IconAlign", 1);  // centred
  // Runs one drawing and returns the arguments of the last picture it logged, or an empty list if
  // there was none, which then fails the comparison.
  auto iconDrawnBy = [&](const std::function<void()>& draw) {
    host.clearLog();
    draw();
    std::vector<int32_t> at;
    for (const standin::LogEntry& e : host.log)
      if (e.kind == standin::LogEntry::Picture) at = e.args;
    return at;
  };
  // Centred on the face inside one ring, (22, 22) to (78, 48): top, left, bottom, right, flag.
  const std::vector<int32_t> resting = {31, 44, 39, 56, 7}, pressed = {32, 45, 40, 57, 7};
  EXPECT_EQ(iconDrawnBy([&] { host.paint(b); }), resting) << "off";
  host.setBool(b, "Value", true);
  EXPECT_EQ(iconDrawnBy([&] { host.paint(b); }), resting) << "on";
  EXPECT_EQ(iconDrawnBy([&] { host.mouseDown(b, L + 5, T + 5); }), pressed) << "pressed while on";
  // Type 1 switches its value on release, so letting go turns the button off. The last press
  // depends on this to show the case of a button pressed while off.
  host.mouseUp(b, L + 5, T + 5);
  ASSERT_FALSE(host.get(b, "Value")) << "the release turned it off";
  EXPECT_EQ(iconDrawnBy([&] { host.mouseDown(b, L + 5, T + 5); }), pressed) << "pressed while off";
  host.mouseUp(b, L + 5, T + 5);
}

// A caption whose units fit the buffers on the stack is converted and
// measured there: the drawing takes nothing from the heap.
TEST_F(BevelDrawing, ACaptionThatFitsTheStackBuffersTakesNoHeap) {
  Control& b = classic(120, 22);
  setCaption(b, std::string(128, 'M'));
  const long mallocs = trace().mallocCalls;
  host.paint(b);
  EXPECT_EQ(trace().mallocCalls, mallocs);
  ASSERT_EQ(calls("GetTextExtentPoint32W").size(), 1u);
  EXPECT_EQ(calls("GetTextExtentPoint32W")[0].text, std::string(128, 'M'));
}

// A caption beyond the stack's buffers whose copy without ampersands finds no
// room on the heap is measured as it stands, so it keeps its place; only its
// single ampersands then count in its width.
TEST_F(BevelDrawing, ACaptionMeasuredWithoutRoomKeepsItsPlace) {
  Control& b = classic(120, 22);
  for (const std::string& text : {std::string(200, 'M'), "&" + std::string(199, 'M')}) {
    setCaption(b, text);
    trace().clearTrace();
    host.paint(b);
    ASSERT_EQ(calls("DrawTextW").size(), 1u);
    const std::vector<long> placed = rectOf(calls("DrawTextW")[0], 2);
    const std::string measured = calls("GetTextExtentPoint32W").at(0).text;

    trace().clearTrace();
    const long failedBefore = trace().failedAllocations;
    trace().allocationsBeforeFailure = 1;  // the caption's conversion to units has its room
    trace().failAllocations = 1;           // the measure's copy has none
    host.paint(b);
    trace().failAllocations = trace().allocationsBeforeFailure = 0;
    ASSERT_EQ(trace().failedAllocations - failedBefore, 1) << text.substr(0, 2);
    ASSERT_EQ(calls("GetTextExtentPoint32W").size(), 1u);
    EXPECT_EQ(calls("GetTextExtentPoint32W")[0].text, text) << "the caption as it stands";
    ASSERT_EQ(calls("DrawTextW").size(), 1u);
    EXPECT_EQ(calls("DrawTextW")[0].text, text);
    if (measured == text)
      EXPECT_EQ(rectOf(calls("DrawTextW")[0], 2), placed) << "the same width, the same place";
    else
      EXPECT_EQ(measured, std::string(199, 'M')) << "with room, the ampersand is left out";
  }
}

TEST_F(BevelDrawing, LongAndMissingTextsDrawWithoutFault) {
  Control& b = classic();
  setCaption(b, std::string(5000, 'M'));
  host.setHandle(b, "TextFont", host.string(std::string(300, 'F')));
  trace().clearTrace();
  const size_t blocks = trace().liveBlocks.size();
  host.paint(b);
  EXPECT_EQ(trace().liveBlocks.size(), blocks) << "the buffers beyond the stack's are given back";
  ASSERT_EQ(calls("DrawTextW").size(), 1u);
  EXPECT_EQ(calls("DrawTextW")[0].arg(0), 5000);
  EXPECT_EQ(calls("CreateFontA")[0].text, std::string(300, 'F'));

  host.setHandle(b, "Caption", nullptr);
  host.setHandle(b, "TextFont", nullptr);
  trace().clearTrace();
  host.paint(b);
  EXPECT_TRUE(calls("DrawTextW").empty()) << "an empty caption draws no text";
  EXPECT_EQ(calls("CreateFontA")[0].text, "");
}

TEST_F(BevelDrawing, EmptyOrInvertedBoundsDrawNothing) {
  trace().themeOff = true;
  Control& b = button(60, 22);
  setCaption(b, "Gone");
  for (auto [w, h] : {std::pair<int, int>{0, 22}, {60, 0}, {-20, 22}, {60, -5}}) {
    // The button is moved well into the bitmap so that an inverted rectangle would still show:
    // with a width of -20 it reaches back from 50 to 30, which is inside the pixels checked below.
    host.setBounds(b, L + 30, T + 10, w, h);
    standin::Offscreen& off = host.offscreen(140, 80, 0, 0, kBackground);
    host.paintOffscreen(b, off);
    for (int y = 0; y < 80; ++y)
      for (int x = 0; x < 140; ++x) ASSERT_EQ(off.pixel(x, y), kBackground) << w << " x " << h;
  }
}

}  // namespace
}  // namespace bevel

namespace bevel {
namespace {

// In High Contrast Black, each state of the classic button in the scheme's
// colours: w white (text), k black (face, highlight text), c cyan
// (highlight), g green (grey text), s grey (shadow).

// clang-format off
const std::string onInTheScheme =
     rows({
          "wwwwwwwwwwww",
          "wkkkkkkkkkkw",
          "wkcccccccckw",
          "wkcccccccckw",
          "wkcccccccckw",
          "wkcccccccckw",
          "wkcccccccckw",
          "wkcccccccckw",
          "wkkkkkkkkkkw",
          "wwwwwwwwwwww"});

const Picture schemePictures[] = {
    {"at_rest", 0, false, true,
     rows({
          "wwwwwwwwwwww",
          "wwwwwwwwwwww",
          "wwkkkkkkkksw",
          "wwkkkkkkkksw",
          "wwkkkkkkkksw",
          "wwkkkkkkkksw",
          "wwkkkkkkkksw",
          "wwkkkkkkkksw",
          "wwsssssssssw",
          "wwwwwwwwwwww"})},
    // On: a ring in the highlight text colour parts the frame from the
    // highlight face, also where the bevel is negative.
    {"on", 0, true, true, onInTheScheme},
    {"on_with_a_negative_bevel", -2, true, true, onInTheScheme},
    {"on_with_bevel_minus_one", -1, true, true, onInTheScheme},
    {"disabled", 2, false, false,
     rows({
          "gggggggggggg",
          "gkkkkkkkkkkg",
          "gkkkkkkkkkkg",
          "gkkkkkkkkkkg",
          "gkkkkkkkkkkg",
          "gkkkkkkkkkkg",
          "gkkkkkkkkkkg",
          "gkkkkkkkkkkg",
          "gkkkkkkkkkkg",
          "gggggggggggg"})},
    {"disabled_and_on_shows_a_grey_text_face", 0, true, false,
     rows({
          "gggggggggggg",
          "gggggggggggg",
          "gggggggggggg",
          "gggggggggggg",
          "gggggggggggg",
          "gggggggggggg",
          "gggggggggggg",
          "gggggggggggg",
          "gggggggggggg",
          "gggggggggggg"})},
};
// clang-format on

class BevelHighContrastAlone : public BevelDrawing, public ::testing::WithParamInterface<Picture> {};

TEST_P(BevelHighContrastAlone, EachStateInTheSchemesColours) {
  const Picture& p = GetParam();
  ScopedScheme scheme(standin::highContrastBlack());
  trace().forceHighContrast = trace().highContrast = true;
  Control& b = classic(12, 10, p.enabled);
  host.setInt(b, "Bevel", p.bevel);
  host.setBool(b, "Value", p.value);
  host.paint(b);
  const Legend legend = {{{'.', kBackground},
                          {'w', RGB(255, 255, 255)},
                          {'k', RGB(0, 0, 0)},
                          {'c', RGB(26, 235, 255)},
                          {'g', RGB(63, 242, 63)},
                          {'s', RGB(128, 128, 128)}}};
  EXPECT_EQ(picture(host.mainWindow(), b.windowsRect(), legend), p.expected);
  EXPECT_EQ(untouchedOutside(b.windowsRect()), "");
}

INSTANTIATE_TEST_SUITE_P(States, BevelHighContrastAlone, ::testing::ValuesIn(schemePictures),
                         [](const auto& info) { return std::string(info.param.name); });

// In High Contrast Black a menu arrow stands out from its face, at rest and
// on: an enabled one in the text colour, or in the highlight text colour on
// the highlight face of a button that is on; a disabled one in grey text on
// the face, or in the face colour on the grey-text face of a button that is on.
class BevelHighContrastMenuAlone : public BevelDrawing {};

TEST_F(BevelHighContrastMenuAlone, ArrowsAgainstTheFace) {
  ScopedScheme scheme(standin::highContrastBlack());
  trace().forceHighContrast = trace().highContrast = true;
  const COLORREF black = RGB(0, 0, 0), white = RGB(255, 255, 255), green = RGB(63, 242, 63), cyan = RGB(26, 235, 255);
  struct Case {
    bool enabled, on;
    COLORREF face, arrow;
  };
  for (const Case& c : {Case{true, false, black, white}, Case{true, true, cyan, black},
                        Case{false, false, black, green}, Case{false, true, green, black}}) {
    Control& b = classic(20, 14, c.enabled);
    host.setInt(b, "HasMenu", 1);
    host.setBool(b, "Value", c.on);
    host.paint(b);
    EXPECT_EQ(pixel(L + 4, T + 4), c.face) << "face, enabled " << c.enabled << ", on " << c.on;
    EXPECT_EQ(pixel(L + 12, T + 8), c.arrow) << "arrow, enabled " << c.enabled << ", on " << c.on;
    host.destroy(b);
    host.mainWindow().fill(kBackground);
  }
}

// A disabled button's caption stands out from its face the same way: grey
// text on the face, or the face colour on the grey-text face of one that is on.
TEST_F(BevelHighContrastMenuAlone, DisabledCaptionAgainstTheFace) {
  ScopedScheme scheme(standin::highContrastBlack());
  trace().forceHighContrast = trace().highContrast = true;
  const COLORREF black = RGB(0, 0, 0), green = RGB(63, 242, 63);
  for (bool on : {false, true}) {
    Control& b = classic(40, 20, false);
    setCaption(b, "WW");
    host.setBool(b, "Value", on);
    host.paint(b);
    const COLORREF face = on ? green : black, text = on ? black : green;
    int faces = 0, texts = 0;
    for (int y = T + 1; y < T + 19; ++y)
      for (int x = L + 1; x < L + 39; ++x) {
        faces += pixel(x, y) == face;
        texts += pixel(x, y) == text;
      }
    EXPECT_GT(texts, 10) << "caption pixels, on " << on;
    EXPECT_EQ(faces + texts, 38 * 18) << "nothing but face and caption, on " << on;
    host.destroy(b);
    host.mainWindow().fill(kBackground);
  }
}

}  // namespace
}  // namespace bevel
