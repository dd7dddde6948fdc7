// BevelButton interaction: press, drag and release by ButtonType, the user's
// "MouseDown" taking the press, the caption's shortcut, the drop-down menu,
// keys, focus, hot tracking and the receivers notified before "Action".
#include <algorithm>

#include "tests/bevel/bevel_fixture.h"
#include "tests/support/desktop.h"
#include "tests/support/keys.h"

namespace bevel {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Fixture for the tests below: a test places one button, simulates mouse, key or focus calls
// through the host, and compares the event log, the button's fields and the recorded system calls
// with what it expects. Set-up leaves entries in the log and the trace too, so tests that count
// drawings or compare whole logs clear both before the step under test. Receivers and menu rows go
// in through the control's own method entries, found by their signature text.
class BevelInteraction : public BevelTest {
 public:
  // Must match the parameters in the signature strings below: the cast from the looked-up entry is
  // unchecked, and the instance goes in as the first argument.
  typedef void(__cdecl* ReceiverMethod)(ControlInstance, HostObject);
  // Theming is switched off first, because draws() counts the frame of the classic look. The
  // handlers answer 0, which leaves the press with the button; a test that wants another answer
  // sets its own handler afterwards. The size of 60 by 22 is what the edge and centre coordinates
  // in the tests rest on.
  Control& push(int buttonType = 0, standin::PlaceOptions options = {}) {
    trace().themeOff = true;
    Control& b = button(60, 22, options);
    host.setInt(b, "ButtonType", buttonType);
    b.on("MouseDown", 0u);
    b.on("MouseUp", 0u);
    b.on("Action");
    b.on("GotFocus");
    b.on("LostFocus");
    return b;
  }
  void addReceiver(Control& b, HostObject r) {
    auto add = reinterpret_cast<ReceiverMethod>(
        host.methodEntry(b, "addActionNotificationReceiver(receiver As actionNotificationReceiver)"));
    host.call("addActionNotificationReceiver", [&] { add(b.instance(), r); });
  }
  void removeReceiver(Control& b, HostObject r) {
    auto remove = reinterpret_cast<ReceiverMethod>(
        host.methodEntry(b, "removeActionNotificationReceiver(receiver As actionNotificationReceiver)"));
    host.call("removeActionNotificationReceiver", [&] { remove(b.instance(), r); });
  }
  // Direct calls from inside user code (a receiver's "PerformAction").
  void addFromUserCode(Control& b, HostObject r) {
    // Not wrapped in host.call, since a host call is already running when a receiver's code gets
    // here.
    reinterpret_cast<ReceiverMethod>(host.methodEntry(
        b, "addActionNotificationReceiver(receiver As actionNotificationReceiver)"))(b.instance(), r);
  }
  void removeFromUserCode(Control& b, HostObject r) {
    reinterpret_cast<ReceiverMethod>(host.methodEntry(
        b, "removeActionNotificationReceiver(receiver As actionNotificationReceiver)"))(b.instance(), r);
  }
  // A null entry stands for a separator. Separators take a row number as well: in {"One", nullptr,
  // "Two"} the row "Two" is number 2, which is how MenuValue counts.
  void addRows(Control& b, std::initializer_list<const char*> rows, uint32_t encoding = standin::encodingUTF8) {
    for (const char* r : rows) {
      if (!r) {
        host.call("AddSeparator", [&] {
          reinterpret_cast<void(__cdecl*)(ControlInstance)>(host.methodEntry(b, "AddSeparator"))(b.instance());
        });
        // A null must not get as far as host.string below.
        continue;
      }
      HostString s = host.string(r, encoding);
      host.call("AddRow", [&] {
        reinterpret_cast<void(__cdecl*)(ControlInstance, HostString)>(host.methodEntry(b, "AddRow(text As String)"))(
            b.instance(), s);
      });
    }
  }
  // The button's drawings since the trace was cleared (each classic one frames the bounds).
  size_t draws() { return trace().count("FrameRect"); }
  // Events and receivers only.
  std::vector<std::string> fired() {
    // Redraw requests and picture entries are dropped, so that the order of events and receivers
    // can be compared by itself. Tests that care where the redraw falls use logged() instead.
    std::vector<std::string> out;
    for (const std::string& s : logged())
      if (s != "invalidate" && s != "picture") out.push_back(s);
    return out;
  }
};

// --- press, drag, release ---------------------------------------------------------------

struct Step {
  char kind;  // 'd' down, 'm' drag, 'u' up
  int x, y;   // from the button's top-left corner
};

// The drawings are totals for the whole sequence: one for the press, one for each drag that
// changes the look, and one for a release that finds the button pressed or lands inside.
struct PressCase {
  const char* name;
  std::vector<Step> steps;
  bool pressedAtRelease;  // ButtonType applies
  bool action;
  size_t draws;
};

// Each of the ten sequences runs with ButtonType 0, 1 and 2, because events and drawings must not
// depend on the type; Value alone does.
class BevelPress : public BevelInteraction, public ::testing::WithParamInterface<std::tuple<PressCase, int>> {};

TEST_P(BevelPress, ValueEventsReceiversAndRedraws) {
  const auto& [c, type] = GetParam();
  Control& b = push(type);
  addReceiver(b, host.receiver("R1"));
  addReceiver(b, host.receiver("R2"));
  host.clearLog();
  trace().clearTrace();
  for (const Step& s : c.steps) {
    const int x = L + s.x, y = T + s.y;
    if (s.kind == 'd') EXPECT_TRUE(host.mouseDown(b, x, y));
    if (s.kind == 'm') host.mouseDrag(b, x, y);
    if (s.kind == 'u') host.mouseUp(b, x, y);
  }
  const bool value = c.pressedAtRelease && (type == 1 || type == 2);
  EXPECT_EQ(b.field<uint8_t>(Value), value ? 1 : 0);
  EXPECT_EQ(b.field<uint8_t>(Pressed), 0);
  std::vector<std::string> expected(
      std::count_if(c.steps.begin(), c.steps.end(), [](const Step& s) { return s.kind == 'd'; }), "MouseDown");
  if (c.action) expected.insert(expected.end(), {"R2", "R1", "Action"});
  EXPECT_EQ(fired(), expected);
  EXPECT_EQ(draws(), c.draws);
}

const PressCase pressCases[] = {
    {"click_inside", {{'d', 5, 5}, {'u', 5, 5}}, true, true, 2},
    {"drag_out_and_release_outside", {{'d', 5, 5}, {'m', 80, 5}, {'u', 80, 5}}, false, false, 2},
    {"drag_out_and_back_in", {{'d', 5, 5}, {'m', 5, 40}, {'m', 6, 6}, {'u', 6, 6}}, true, true, 4},
    {"drags_inside_draw_nothing_more", {{'d', 5, 5}, {'m', 6, 6}, {'m', 30, 10}, {'u', 30, 10}}, true, true, 2},
    {"release_on_the_right_edge", {{'d', 5, 5}, {'u', 60, 5}}, true, true, 2},
    {"release_on_the_bottom_edge", {{'d', 5, 5}, {'u', 5, 22}}, true, true, 2},
    {"release_on_the_left_edge", {{'d', 5, 5}, {'u', 0, 5}}, true, true, 2},
    {"release_on_the_top_edge", {{'d', 5, 5}, {'u', 5, 0}}, true, true, 2},
    // After a drag the release is inside by the drag's own test: on the right
    // or bottom edge it is outside, on the left or top inside, as the look the
    // drag left says.
    {"drag_onto_the_edge_and_release_there", {{'d', 5, 5}, {'m', 60, 5}, {'u', 60, 5}}, false, false, 2},
    {"drag_onto_the_bottom_edge_and_release_there", {{'d', 5, 5}, {'m', 5, 22}, {'u', 5, 22}}, false, false, 2},
    {"drag_onto_the_left_edge_and_release_there", {{'d', 5, 5}, {'m', 0, 5}, {'u', 0, 5}}, true, true, 2},
    {"drag_onto_the_top_edge_and_release_there", {{'d', 5, 5}, {'m', 5, 0}, {'u', 5, 0}}, true, true, 2},
    {"drag_onto_the_edge_and_release_inside", {{'d', 5, 5}, {'m', 60, 5}, {'u', 59, 5}}, true, true, 3},
    {"release_past_the_edge_without_a_drag", {{'d', 5, 5}, {'u', 61, 5}}, false, false, 2},
    // The host delivers the lost release of a first press after a second
    // press came and went: that late release is no click of its own.
    {"a_late_release_after_the_next_click", {{'d', 5, 5}, {'d', 5, 5}, {'u', 5, 5}, {'u', 5, 5}}, true, true, 3},
    // A dragged press whose release was lost leaves the next press undragged:
    // its release on the edge counts as inside.
    {"a_click_on_the_edge_after_a_dragged_press_never_released",
     {{'d', 5, 5}, {'m', 6, 6}, {'d', 5, 5}, {'u', 60, 5}},
     true,
     true,
     3},
};

INSTANTIATE_TEST_SUITE_P(Sequences, BevelPress,
                         ::testing::Combine(::testing::ValuesIn(pressCases), ::testing::Values(0, 1, 2)),
                         [](const ::testing::TestParamInfo<std::tuple<PressCase, int>>& i) {
                           // Test names must be unique, so the type is added:
                           // "click_inside_type1".
                           return std::string(std::get<0>(i.param).name) + "_type" +
                                  std::to_string(std::get<1>(i.param));
                         });

// Value is read inside the "Action" handler, so a button that updated it after firing would fail
// here. Three clicks separate the types: 1 gives 1, 0, 1 and 2 gives 1, 1, 1. The unknown type 9
// behaves like 0.
TEST_F(BevelInteraction, ToggleFlipsAndStickyStaysOnBeforeActionFires) {
  for (auto [type, values] :
       {std::pair<int, std::vector<int>>{0, {0, 0, 0}}, {1, {1, 0, 1}}, {2, {1, 1, 1}}, {9, {0, 0, 0}}}) {
    Control& b = push(type);
    std::vector<int> seen;
    // Takes the place of the plain "Action" handler set by push().
    b.on("Action", [&](Control& c, const std::vector<int32_t>&) {
      seen.push_back(c.field<uint8_t>(Value));
      return 0u;
    });
    for (int i = 0; i < 3; ++i) {
      host.mouseDown(b, L + 5, T + 5);
      host.mouseUp(b, L + 5, T + 5);
    }
    EXPECT_EQ(seen, values) << "ButtonType " << type;
    // The next round presses at the same place, so this button has to be gone by then.
    host.destroy(b);
  }
}

TEST_F(BevelInteraction, ThePressedLookIsDrawnAtOnceAndClearedByTheRelease) {
  Control& b = push();
  host.mouseDown(b, L + 5, T + 5);
  // Read straight after the press with no paint request in between, so the colour can only come
  // from drawing done during the press itself.
  EXPECT_EQ(pixel(L + 30, T + 10), sysColor(COLOR_BTNSHADOW)) << "pushed face, drawn into the own context";
  host.mouseUp(b, L + 5, T + 5);
  EXPECT_EQ(pixel(L + 30, T + 10), sysColor(COLOR_BTNFACE));
}

// A press that starts on a disabled button is not the button's; a release
// after the button was enabled changes nothing. Nor is it the user's when a
// press the user's MouseDown took came before it, released or not: no
// "MouseUp" fires for it.
TEST_F(BevelInteraction, DisabledButtonsTakeThePressAndDoNothing) {
  enum Before { nothing, aUserPressReleased, aUserPressNeverReleased };
  for (Before before : {nothing, aUserPressReleased, aUserPressNeverReleased}) {
    SCOPED_TRACE(before);
    Control& b = push(1);
    if (before != nothing) {
      b.on("MouseDown", 1u);
      EXPECT_TRUE(host.mouseDown(b, L + 7, T + 3));
      if (before == aUserPressReleased) host.mouseUp(b, L + 7, T + 3);
      b.on("MouseDown", 0u);
    }
    b.enabled = false;
    host.clearLog();
    trace().clearTrace();
    EXPECT_TRUE(host.mouseDown(b, L + 5, T + 5));
    host.mouseDrag(b, L + 80, T + 5);
    host.mouseDrag(b, L + 6, T + 5);
    b.enabled = true;
    host.mouseUp(b, L + 5, T + 5);
    EXPECT_EQ(b.field<uint8_t>(Value), 0);
    EXPECT_EQ(b.field<uint8_t>(UserTracking), 0);
    EXPECT_THAT(fired(), IsEmpty());
    EXPECT_EQ(draws(), 0u);
    host.destroy(b);
  }
}

// A button disabled while it is held: the release changes nothing and takes
// the pressed look away; no later release counts that press.
TEST_F(BevelInteraction, DisabledWhileHeldTheReleaseOnlyRedraws) {
  Control& b = push(1);
  host.mouseDown(b, L + 5, T + 5);
  b.enabled = false;
  host.clearLog();
  trace().clearTrace();
  host.mouseUp(b, L + 5, T + 5);
  EXPECT_EQ(b.field<uint8_t>(Pressed), 0);
  EXPECT_EQ(draws(), 1u) << "redrawn once, in the disabled look";
  // The corner pixel belongs to the frame, which has this grey in the disabled look.
  EXPECT_EQ(pixel(L, T), RGB(0x40, 0x40, 0x40));
  // The second press begins disabled and ends enabled. If the first press were still remembered,
  // this release would flip Value to 1.
  host.mouseDown(b, L + 5, T + 5);
  b.enabled = true;
  host.mouseUp(b, L + 5, T + 5);
  EXPECT_EQ(b.field<uint8_t>(Value), 0);
  EXPECT_THAT(fired(), IsEmpty());
}

// A menu given to the button while the button holds its own press: the
// release takes the pressed look away and acts not.
TEST_F(BevelInteraction, AMenuGivenWhileHeldTheReleaseOnlyRedrawsAtRest) {
  Control& b = push(1);
  EXPECT_TRUE(host.mouseDown(b, L + 5, T + 5));
  host.setInt(b, "HasMenu", 1);
  host.mouseUp(b, L + 5, T + 5);
  EXPECT_EQ(b.field<uint8_t>(Pressed), 0);
  EXPECT_EQ(pixel(L + 30, T + 10), sysColor(COLOR_BTNFACE));
  EXPECT_EQ(b.field<uint8_t>(Value), 0);
  EXPECT_EQ(fired(), (std::vector<std::string>{"MouseDown"}));
}

// A press the user's MouseDown took, the button disabled while it is held:
// the release fires no "MouseUp" and the user's press is over.
TEST_F(BevelInteraction, DisabledWhileTheUserHoldsThePressTheReleaseEndsIt) {
  Control& b = push();
  b.on("MouseDown", 1u);
  EXPECT_TRUE(host.mouseDown(b, L + 5, T + 5));
  b.enabled = false;
  host.mouseUp(b, L + 5, T + 5);
  EXPECT_EQ(b.field<uint8_t>(UserTracking), 0);
  EXPECT_EQ(fired(), (std::vector<std::string>{"MouseDown"}));
}

// The user's MouseDown may move the button: the pressed look is drawn where
// the button is now (drawing at the old place would land outside its bounds,
// which the host reports).
TEST_F(BevelInteraction, APressMovedByTheUsersMouseDownIsDrawnAtTheNewPlace) {
  Control& b = push();
  b.on("MouseDown", [&](Control& c, const std::vector<int32_t>&) {
    // The move happens in the middle of the press, so bounds read before the handler ran are out
    // of date when the pressed look is drawn.
    host.setBounds(c, 120, 100, 60, 22);
    return 0u;
  });
  EXPECT_TRUE(host.mouseDown(b, L + 5, T + 5));
  EXPECT_EQ(pixel(120 + 30, 100 + 10), sysColor(COLOR_BTNSHADOW)) << "pushed face at the new place";
  EXPECT_EQ(pixel(L + 30, T + 10), kBackground) << "nothing at the old place";
  EXPECT_THAT(host.violations(), IsEmpty());
}

// Presses the button did not take itself: one that began while it was
// disabled (enabled before the drag) and one the caption's shortcut acted on
// at once. Neither shows the pressed look on a drag, nor changes Value or
// acts again on the release.
TEST_F(BevelInteraction, PressesTheButtonDidNotTakeShowNothingAndChangeNothing) {
  // One body serves both kinds of press: in the first round the button starts disabled, in the
  // second it is enabled and Alt and P are held.
  for (bool shortcut : {false, true}) {
    SCOPED_TRACE(shortcut ? "the shortcut" : "begun disabled");
    Control& b = push(1, {.enabled = shortcut});
    setCaption(b, "&Print");
    if (shortcut) trace().keysDown = {VK_MENU, 'P'};
    EXPECT_TRUE(host.mouseDown(b, L + 5, T + 5));
    // The keys matter at the press alone; they are up again for the drags and the release.
    trace().keysDown.clear();
    b.enabled = true;
    // The shortcut has already fired "Action" at the press. Clearing here leaves that out, so the
    // empty log below means it did not act a second time.
    host.clearLog();
    trace().clearTrace();
    host.mouseDrag(b, L + 80, T + 5);
    host.mouseDrag(b, L + 6, T + 5);
    EXPECT_EQ(b.field<uint8_t>(Pressed), 0);
    host.mouseUp(b, L + 6, T + 5);
    EXPECT_EQ(b.field<uint8_t>(Value), 0);
    EXPECT_THAT(fired(), IsEmpty());
    EXPECT_EQ(draws(), 0u);
    host.destroy(b);
  }
}

// Space while the mouse holds the button clicks it at once, and that click
// ends the mouse's press: a drag back onto the button shows no pressed look,
// and the mouse's release neither flips the toggle again nor acts.
TEST_F(BevelInteraction, SpaceDuringAMousePressEndsThatPress) {
  Control& b = push(1);
  host.setBool(b, "AcceptFocus", true);
  host.focusGained(b);
  EXPECT_TRUE(host.mouseDown(b, L + 5, T + 5));
  EXPECT_TRUE(host.keyDown(b, ' '));
  ASSERT_EQ(b.field<uint8_t>(Value), 1);
  host.clearLog();
  trace().clearTrace();
  host.mouseDrag(b, L + 80, T + 5);
  host.mouseDrag(b, L + 6, T + 5);
  EXPECT_EQ(b.field<uint8_t>(Pressed), 0);
  host.mouseUp(b, L + 6, T + 5);
  EXPECT_EQ(b.field<uint8_t>(Value), 1) << "flipped once, by the key";
  EXPECT_THAT(fired(), IsEmpty());
  EXPECT_EQ(draws(), 0u);
}

TEST_F(BevelInteraction, UserMouseDownThatAnswersTrueOwnsThePress) {
  Control& b = push(1);
  b.on("MouseDown", 1u);
  trace().clearTrace();
  host.clearLog();
  EXPECT_TRUE(host.mouseDown(b, L + 7, T + 3));
  EXPECT_EQ(logged(), (std::vector<std::string>{"MouseDown"})) << "nothing to redraw";
  host.mouseDrag(b, L + 90, T + 3);
  host.mouseUp(b, L + 12, T + 9);
  EXPECT_EQ(draws(), 0u) << "no feedback";
  EXPECT_EQ(b.field<uint8_t>(Value), 0);
  EXPECT_EQ(b.field<uint8_t>(UserTracking), 0) << "the user's press is over";
  std::vector<standin::LogEntry> events = host.events(&b);
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].name, "MouseDown");
  EXPECT_EQ(events[0].args, (std::vector<int32_t>{7, 3}));
  EXPECT_EQ(events[1].name, "MouseUp");
  EXPECT_EQ(events[1].args, (std::vector<int32_t>{12, 9}));

  // The next press is the button's own again.
  b.on("MouseDown", 0u);
  host.clearLog();
  host.mouseDown(b, L + 5, T + 5);
  host.mouseUp(b, L + 5, T + 5);
  EXPECT_EQ(fired(), (std::vector<std::string>{"MouseDown", "Action"}));
}

// A press the button took and never saw released (the host lost the
// release), then one the user's MouseDown takes: the second is the user's
// alone, with no pressed look, no change of Value and no Action at its
// release; the pressed look of the first goes with it.
TEST_F(BevelInteraction, APressNeverReleasedLeavesNothingToThePressTheUserTakes) {
  Control& b = push(1);
  EXPECT_TRUE(host.mouseDown(b, L + 5, T + 5));
  b.on("MouseDown", 1u);
  host.clearLog();
  EXPECT_TRUE(host.mouseDown(b, L + 7, T + 3));
  EXPECT_EQ(b.field<uint8_t>(Pressed), 0);
  EXPECT_EQ(logged(), (std::vector<std::string>{"MouseDown", "invalidate"})) << "the old pressed look goes";
  host.paint(b);
  EXPECT_EQ(pixel(L + 30, T + 10), sysColor(COLOR_BTNFACE)) << "drawn at rest while the user holds the press";
  trace().clearTrace();
  host.mouseDrag(b, L + 8, T + 4);
  host.mouseUp(b, L + 8, T + 4);
  EXPECT_EQ(b.field<uint8_t>(Value), 0) << "the toggle did not flip";
  EXPECT_EQ(b.field<uint8_t>(Pressed), 0);
  EXPECT_EQ(fired(), (std::vector<std::string>{"MouseDown", "MouseUp"}));
}

// A press the button took and never saw released, then the caption's
// shortcut: the shortcut acts at once and takes the pressed look away.
TEST_F(BevelInteraction, APressNeverReleasedLeavesNoPressedLookToTheShortcut) {
  Control& b = push(1);
  setCaption(b, "&Print");
  EXPECT_TRUE(host.mouseDown(b, L + 5, T + 5));
  host.clearLog();
  trace().keysDown = {VK_MENU, 'P'};
  EXPECT_TRUE(host.mouseDown(b, L + 5, T + 5));
  trace().keysDown.clear();
  EXPECT_EQ(b.field<uint8_t>(Pressed), 0);
  host.paint(b);
  EXPECT_EQ(pixel(L + 40, T + 4), sysColor(COLOR_BTNFACE)) << "at rest";
  host.mouseUp(b, L + 5, T + 5);
  EXPECT_EQ(b.field<uint8_t>(Value), 0);
  EXPECT_EQ(fired(), (std::vector<std::string>{"Action"}));
}

// The other way round: a press the user's MouseDown took and never saw
// released, then the caption's shortcut. The shortcut acts at once, and its
// release is no longer the user's: no "MouseUp" fires for it.
TEST_F(BevelInteraction, APressTheUserTookNeverReleasedLeavesNothingToTheShortcut) {
  Control& b = push(1);
  setCaption(b, "&Print");
  b.on("MouseDown", 1u);
  EXPECT_TRUE(host.mouseDown(b, L + 7, T + 3));
  b.on("MouseDown", 0u);
  host.clearLog();
  trace().keysDown = {VK_MENU, 'P'};
  EXPECT_TRUE(host.mouseDown(b, L + 5, T + 5));
  trace().keysDown.clear();
  host.mouseUp(b, L + 5, T + 5);
  EXPECT_EQ(b.field<uint8_t>(UserTracking), 0);
  EXPECT_EQ(fired(), (std::vector<std::string>{"Action"}));
}

// Only the low byte of the handler's answer counts.
TEST_F(BevelInteraction, HandlerAnswerIsReadFromItsLowByte) {
  Control& b = push();
  // 0x100 is not zero but its low byte is, so the button keeps the press: UserTracking stays 0 and
  // Pressed becomes 1. Testing the whole word would give the opposite.
  b.on("MouseDown", 0x100u);
  EXPECT_TRUE(host.mouseDown(b, L + 5, T + 5));
  EXPECT_EQ(b.field<uint8_t>(UserTracking), 0);
  EXPECT_EQ(b.field<uint8_t>(Pressed), 1);
}

// --- the caption's shortcut ---------------------------------------------------------------

struct MnemonicCase {
  const char* name;
  const char* caption;
  std::set<int> keys;
  bool shortcut;
  std::set<int> toggled = {};
};

class BevelMnemonic : public BevelInteraction, public ::testing::WithParamInterface<MnemonicCase> {};

TEST_P(BevelMnemonic, AltAndTheLetterActAtOnceWithoutFeedback) {
  const MnemonicCase& c = GetParam();
  Control& b = push();
  setCaption(b, c.caption);
  trace().keysDown = c.keys;
  trace().keysToggled = c.toggled;
  host.clearLog();
  trace().clearTrace();
  EXPECT_TRUE(host.mouseDown(b, L + 5, T + 5));
  host.mouseUp(b, L + 5, T + 5);
  if (c.shortcut) {
    EXPECT_EQ(logged(), (std::vector<std::string>{"Action", "invalidate"}));
    EXPECT_EQ(draws(), 0u);
  } else {
    EXPECT_EQ(fired(), (std::vector<std::string>{"MouseDown", "Action"}));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Captions, BevelMnemonic,
    ::testing::Values(MnemonicCase{"alt_p", "&Print", {VK_MENU, 'P'}, true},
                      MnemonicCase{"lower_case_letter", "&print", {VK_MENU, 'P'}, true},
                      MnemonicCase{"inside_the_caption", "Save &As", {VK_MENU, 'A'}, true},
                      MnemonicCase{"the_last_one_counts", "&One &Two", {VK_MENU, 'T'}, true},
                      MnemonicCase{"an_earlier_one_does_not", "&One &Two", {VK_MENU, 'O'}, false},
                      MnemonicCase{"letter_without_alt", "&Print", {'P'}, false},
                      MnemonicCase{"alt_without_letter", "&Print", {VK_MENU}, false},
                      MnemonicCase{"doubled_ampersand_is_no_mnemonic", "A&&B", {VK_MENU, 'B'}, false},
                      MnemonicCase{"digit", "&1st", {VK_MENU, '1'}, true},
                      MnemonicCase{"the_last_character", "Sav&e", {VK_MENU, 'E'}, true},
                      // A key's low bit only says it was pressed an odd number of times.
                      MnemonicCase{"toggled_but_not_held", "&Print", {}, false, {VK_MENU, 'P'}},
                      MnemonicCase{"ampersand_at_the_end", "End&", {VK_MENU}, false},
                      MnemonicCase{"an_ampersand_at_the_end_keeps_the_one_before", "&Print&", {VK_MENU, 'P'}, true},
                      // The mouse button is down during any click: a caption
                      // without a shortcut must not match it.
                      MnemonicCase{"no_ampersand_with_alt_held", "Print", {VK_MENU, VK_LBUTTON}, false},
                      MnemonicCase{"no_ampersand_with_alt_and_key_255", "Print", {VK_MENU, 0xFF}, false},
                      MnemonicCase{"ampersand_at_the_end_with_alt_held", "End&", {VK_MENU, VK_LBUTTON}, false}),
    [](const ::testing::TestParamInfo<MnemonicCase>& i) { return std::string(i.param.name); });

// Only a key held down counts for the shortcut, not one whose toggle state is
// on (each key toggles at every press): the key state is the thread's own,
// set here as Windows keeps it.
TEST_F(BevelInteraction, ToggledKeysAreNotHeldForTheShortcut) {
  Control& b = push();
  setCaption(b, "&Print");
  trace().fakeKeys = false;
  for (auto [state, shortcut] : {std::pair<BYTE, bool>{0x01, false}, {0x80, true}, {0x81, true}}) {
    BYTE keys[256] = {};
    keys[VK_MENU] = keys['P'] = state;
    ASSERT_TRUE(SetKeyboardState(keys));
    host.clearLog();
    EXPECT_TRUE(host.mouseDown(b, L + 5, T + 5));
    host.mouseUp(b, L + 5, T + 5);
    const std::vector<std::string> expected =
        shortcut ? std::vector<std::string>{"Action"} : std::vector<std::string>{"MouseDown", "Action"};
    EXPECT_EQ(fired(), expected) << "key state " << (int)state;
  }
  BYTE none[256] = {};
  SetKeyboardState(none);
}

// --- the menu -------------------------------------------------------------------------------

TEST_F(BevelInteraction, MenuIsBuiltFromTheRowsAndTheChoiceBecomesMenuValue) {
  Control& b = push();
  host.setInt(b, "HasMenu", 1);
  addRows(b, {"One", nullptr, "Two"});
  host.setInt(b, "MenuValue", 2);
  addReceiver(b, host.receiver("R"));
  trace().menuChoiceSet = true;
  trace().menuChoice = 1000;
  host.clearLog();
  trace().clearTrace();
  EXPECT_FALSE(host.mouseDown(b, L + 5, T + 5)) << "the press ends with the menu";
  std::vector<std::string> menu;
  for (const interpose::Call& c : trace().trace)
    if (c.name == "AppendMenuW" || c.name == "AppendMenuA")
      menu.push_back(c.name + " " + std::to_string(c.arg(0)) + " " + std::to_string(c.arg(1)) + " " + c.text);
  EXPECT_THAT(menu, ElementsAre("AppendMenuW 0 1000 One", "AppendMenuA 2048 1001 ", "AppendMenuW 8 1002 Two"));
  EXPECT_EQ(trace().sequence({"CreatePopupMenu", "ClientToScreen", "TrackPopupMenu", "DestroyMenu"}),
            (std::vector<std::string>{"CreatePopupMenu", "ClientToScreen", "TrackPopupMenu", "DestroyMenu"}));
  const HWND window = host.mainWindow().hwnd;
  EXPECT_EQ(trace().calls("ClientToScreen")[0].args, (std::vector<long>{(long)window, L, T + 22}));
  POINT screen = {L, T + 22};
  ClientToScreen(window, &screen);
  EXPECT_EQ(trace().calls("TrackPopupMenu")[0].args, (std::vector<long>{0x180, screen.x, screen.y, 0, (long)window}));
  EXPECT_EQ((int32_t)host.get(b, "MenuValue"), 0);
  EXPECT_EQ(fired(), (std::vector<std::string>{"MouseDown", "R", "Action"}));
  EXPECT_EQ(draws(), 2u) << "pressed while the menu is up, then at rest";
  EXPECT_EQ(b.field<uint8_t>(Pressed), 0);

  // The release that follows only redraws, at rest.
  host.clearLog();
  trace().clearTrace();
  host.mouseUp(b, L + 5, T + 5);
  EXPECT_THAT(fired(), IsEmpty());
  EXPECT_EQ(draws(), 1u);
  EXPECT_EQ(b.field<uint8_t>(Pressed), 0);
  EXPECT_EQ(pixel(L + 30, T + 10), sysColor(COLOR_BTNFACE));
}

TEST_F(BevelInteraction, HasMenuTwoOpensBesideTheTopRightCorner) {
  Control& b = push();
  host.setInt(b, "HasMenu", 2);
  addRows(b, {"A"});
  trace().menuChoiceSet = true;
  // Zero means the menu was closed without a choice; the position is all that matters here.
  trace().menuChoice = 0;
  host.mouseDown(b, L + 5, T + 5);
  EXPECT_EQ(trace().calls("ClientToScreen")[0].args, (std::vector<long>{(long)host.mainWindow().hwnd, L + 60, T}));
}

TEST_F(BevelInteraction, AnswersThatAreNotARowChangeNothing) {
  // Three rows have the ids 1000 to 1002, so 999 and 1003 lie just outside on either side. The
  // largest value catches a range check that goes wrong when 1000 is subtracted from it or when it
  // is read as signed.
  for (UINT answer : {0u, 999u, 1003u, 5000u, 0xFFFFFFFFu}) {
    Control& b = push();
    host.setInt(b, "HasMenu", 1);
    addRows(b, {"A", "B", "C"});
    // Starts on a real row, so that a wrong write of 0 or -1 would be noticed.
    host.setInt(b, "MenuValue", 1);
    trace().menuChoiceSet = true;
    trace().menuChoice = answer;
    host.clearLog();
    EXPECT_FALSE(host.mouseDown(b, L + 5, T + 5));
    EXPECT_EQ((int32_t)host.get(b, "MenuValue"), 1) << answer;
    EXPECT_EQ(fired(), std::vector<std::string>{"MouseDown"}) << answer;
    host.destroy(b);
  }
}

TEST_F(BevelInteraction, MenuTextsInUTF16OrTheSystemCodePageAndNoCheckBeyondTheRows) {
  // Split in two because "e" is a hex digit and would otherwise be read as part of the escape
  // before it.
  const char* umlauts =
      "Gr\xC3\xBC\xC3\x9F"
      "e";
  Control& b = push();
  host.setInt(b, "HasMenu", 1);
  addRows(b, {umlauts});
  // The byte E9 is an accented e in code page 1252; the trace reports texts in UTF-8, hence C3 A9
  // below.
  addRows(b, {"\xE9t\xE9"}, standin::windowsEncoding(1252));
  addRows(b, {"nothing"}, standin::windowsEncoding(12345));  // no such code page: converts to nothing
  addRows(b, {std::string(3000, 'x').c_str()});
  // The rows are numbered 0 to 3, so 4 is the first number past the end and no row may be checked.
  host.setInt(b, "MenuValue", 4);
  trace().menuChoiceSet = true;
  trace().menuChoice = 0;
  trace().clearTrace();
  host.mouseDown(b, L + 5, T + 5);
  std::vector<interpose::Call> rows = trace().calls("AppendMenuW");
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(rows[0].text, umlauts);
  EXPECT_EQ(rows[1].text, "\xC3\xA9t\xC3\xA9");
  // The text that could not be converted still gets its row, which keeps the ids of later rows in
  // step.
  EXPECT_EQ(rows[2].text, "");
  for (const interpose::Call& c : rows) EXPECT_EQ(c.arg(0), 0) << "MenuValue 4 names no row";
}

TEST_F(BevelInteraction, OnTheEightBitFamilyRowsAreAppendedInTheSystemCodePage) {
  // Makes the system look like the Windows 95 family, where menu rows have to go through the 8-bit
  // call.
  trace().platformId = VER_PLATFORM_WIN32_WINDOWS;
  Control& b = push();
  host.setInt(b, "HasMenu", 1);
  addRows(b, {"Gr\xC3\xBC\xC3\x9F"
              "e",
              nullptr});
  trace().menuChoiceSet = true;
  trace().menuChoice = 0;
  trace().clearTrace();
  host.mouseDown(b, L + 5, T + 5);
  EXPECT_TRUE(trace().calls("AppendMenuW").empty());
  std::vector<interpose::Call> rows = trace().calls("AppendMenuA");
  ASSERT_EQ(rows.size(), 2u);
  char expected[16] = {};
  // The expected bytes are worked out with the machine's own code page, so the test does not
  // depend on a certain language setting. The length -1 converts the terminator too.
  WideCharToMultiByte(CP_ACP, 0, L"Gr\u00FC\u00DFe", -1, expected, sizeof expected, nullptr, nullptr);
  EXPECT_EQ(rows[0].text, expected);
  EXPECT_EQ(rows[1].arg(0), MF_SEPARATOR);
}

// The real menu, driven by keys posted to its owner: the first Down selects
// the first row, the second skips the separator. Opens the real menu, so runs
// alone.
class BevelInteractionAlone : public BevelInteraction {};

TEST_F(BevelInteractionAlone, RealMenuChoiceWithTheKeyboard) {
  Control& b = push();
  host.setInt(b, "HasMenu", 1);
  addRows(b, {"First", nullptr, "Second"});
  // Posted before the press, because mouseDown does not return until the menu has closed. Without
  // the keys the menu would stay open, so a failure here stops the test.
  ASSERT_TRUE(postMenuKeys(host.mainWindow().hwnd, {VK_DOWN, VK_DOWN, VK_RETURN}));
  host.clearLog();
  EXPECT_FALSE(host.mouseDown(b, L + 5, T + 5));
  // The second selectable row has number 2, since the separator counts as row 1.
  EXPECT_EQ((int32_t)host.get(b, "MenuValue"), 2);
  EXPECT_EQ(fired(), (std::vector<std::string>{"MouseDown", "Action"}));
}

// --- keys, focus, hot tracking -----------------------------------------------------------------

TEST_F(BevelInteraction, SpaceAndReturnClickTheMiddleOfAFocusedButton) {
  Control& b = push(1);
  // Keys are refused until the button accepts focus and has received it.
  EXPECT_FALSE(host.keyDown(b, ' ')) << "not focused";
  host.setBool(b, "AcceptFocus", true);
  host.focusGained(b);
  for (int key : {(int)'a', kUpArrowKey, kTabKey}) EXPECT_FALSE(host.keyDown(b, key)) << key;
  EXPECT_THAT(fired(), ElementsAre("GotFocus"));
  for (int key : {' ', '\r'}) {
    host.clearLog();
    trace().clearTrace();
    EXPECT_TRUE(host.keyDown(b, key));
    EXPECT_EQ(fired(), (std::vector<std::string>{"MouseDown", "Action"}));
    // Half of 60 by 22: a key press is reported as a press in the middle of the button.
    EXPECT_EQ(host.events(&b)[0].args, (std::vector<int32_t>{30, 11}));
    // Drawn pressed, held for a moment and drawn at rest; without the pause the pressed look would
    // hardly be seen.
    EXPECT_EQ(trace().sequence({"FrameRect", "Sleep"}),
              (std::vector<std::string>{"FrameRect", "Sleep", "FrameRect"}));
    ASSERT_EQ(trace().calls("Sleep").size(), 1u);
    EXPECT_EQ(trace().calls("Sleep")[0].arg(0), 10);
  }
  // Space took Value from 0 to 1 and Return took it back.
  EXPECT_EQ(b.field<uint8_t>(Value), 0) << "toggled twice";
}

// A key press obeys the same ownership rule as the mouse: the user's handler claims it, so the
// button draws nothing and passes both halves on with the same point.
TEST_F(BevelInteraction, SpaceWhenTheUserOwnsThePressFiresMouseDownAndMouseUpAtTheCentre) {
  Control& b = push();
  b.on("MouseDown", 1u);
  host.setBool(b, "AcceptFocus", true);
  host.focusGained(b);
  host.clearLog();
  trace().clearTrace();
  EXPECT_TRUE(host.keyDown(b, ' '));
  std::vector<standin::LogEntry> events = host.events(&b);
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].name, "MouseDown");
  EXPECT_EQ(events[0].args, (std::vector<int32_t>{30, 11}));
  EXPECT_EQ(events[1].name, "MouseUp");
  EXPECT_EQ(events[1].args, (std::vector<int32_t>{30, 11}));
  EXPECT_EQ(draws(), 0u);
}

TEST_F(BevelInteraction, FocusFollowsOnlyWithAcceptFocus) {
  Control& b = push();
  EXPECT_FALSE(host.acceptsFocus(b));
  host.focusGained(b);
  // Without AcceptFocus a focus change is ignored altogether: no event and no redraw request.
  EXPECT_THAT(logged(), IsEmpty());
  host.setBool(b, "AcceptFocus", true);
  EXPECT_TRUE(host.acceptsFocus(b));
  host.focusGained(b);
  EXPECT_EQ(b.field<uint8_t>(Focused), 1);
  host.focusLost(b);
  EXPECT_EQ(b.field<uint8_t>(Focused), 0);
  // The redraw request comes before the event in both directions.
  EXPECT_EQ(logged(), (std::vector<std::string>{"invalidate", "GotFocus", "invalidate", "LostFocus"}));
}

// The light goes out when the mouse leaves, also when Bevel left 4 while the
// mouse was over the button; an exit from a button that is not lit redraws
// nothing.
TEST_F(BevelInteraction, TheHotLookGoesWithTheMouseWhateverTheBevelBecame) {
  // Made with button() and not push(), because push() turns theming off and the hot look needs it.
  Control& b = button();
  host.setInt(b, "Bevel", 4);
  host.mouseEnter(b);
  ASSERT_EQ(b.field<uint8_t>(Hot), 1);
  // The button is still lit but no longer has the bevel that lights up, so the exit has to go by
  // Hot and not by Bevel.
  host.setInt(b, "Bevel", 0);
  host.clearLog();
  host.mouseExit(b);
  EXPECT_EQ(b.field<uint8_t>(Hot), 0);
  EXPECT_EQ(logged(), (std::vector<std::string>{"invalidate"}));
  host.clearLog();
  host.mouseExit(b);
  EXPECT_THAT(logged(), IsEmpty());
}

TEST_F(BevelInteraction, OnlyAThemedBevelFourButtonLightsUp) {
  for (auto [off, bevel, hot] : {std::tuple<bool, int, bool>{false, 4, true}, {false, 0, false}, {true, 4, false}}) {
    trace().themeOff = off;
    Control& b = button();
    host.setInt(b, "Bevel", bevel);
    host.clearLog();
    host.mouseEnter(b);
    EXPECT_EQ(b.field<uint8_t>(Hot), hot ? 1 : 0);
    host.mouseExit(b);
    EXPECT_EQ(b.field<uint8_t>(Hot), 0);
    // One redraw request for entering and one for leaving; a button that does not light up asks
    // for none.
    EXPECT_EQ(logged().size(), hot ? 2u : 0u);
    for (const std::string& s : logged()) EXPECT_EQ(s, "invalidate");
    host.destroy(b);
  }
}

// --- receivers -----------------------------------------------------------------------------------

TEST_F(BevelInteraction, ReceiversNewestFirstThenActionAndRemovedByTheFirstMatch) {
  Control& b = push();
  HostObject r1 = host.receiver("R1"), r2 = host.receiver("R2"), mute = host.receiver("Mute", false);
  // R1 is registered twice and gets two entries, each with its own lock. Newest first, the walk is
  // R1, R2, Mute, R1.
  addReceiver(b, r1);
  addReceiver(b, mute);
  addReceiver(b, r2);
  addReceiver(b, r1);
  EXPECT_EQ(host.locks(r1), 2);
  host.actionRequested(b);
  EXPECT_EQ(fired(), (std::vector<std::string>{"R1", "R2", "R1", "Action"})) << "Mute has no PerformAction";
  // Takes out the newest R1 entry alone, so the remaining one comes after R2.
  removeReceiver(b, r1);
  // Removing a receiver that was not registered changes nothing.
  removeReceiver(b, host.receiver("Stranger"));
  EXPECT_EQ(host.locks(r1), 1);
  host.clearLog();
  host.actionRequested(b);
  EXPECT_EQ(fired(), (std::vector<std::string>{"R2", "R1", "Action"}));
}

// User code may change the receivers from inside "PerformAction". Everyone
// registered when the action starts is notified once, in order, unless
// removed before its turn; newcomers wait for the next action.
struct WalkCase {
  const char* name;
  // R3 was added first, then R2, then R1: the walk goes R1, R2, R3.
  std::function<void(BevelInteraction&, Control&, HostObject r1, HostObject r2, HostObject r3, HostObject r4)>
      duringR2;
  // The log of the action in which R2 makes its change, and of the one after it.
  std::vector<std::string> first, second;
};

class BevelReceiverWalk : public BevelInteraction, public ::testing::WithParamInterface<WalkCase> {};

TEST_P(BevelReceiverWalk, ChangesDuringTheWalkAreSafe) {
  const WalkCase& c = GetParam();
  Control& b = push();
  HostObject r3 = host.receiver("R3"), r2 = host.receiver("R2"), r1 = host.receiver("R1"), r4 = host.receiver("R4");
  addReceiver(b, r3);
  addReceiver(b, r2);
  addReceiver(b, r1);
  bool once = true;
  host.tracked(r2)->onPerform = [&] {
    if (!once) return;
    once = false;
    c.duringR2(*this, b, r1, r2, r3, r4);
  };
  const size_t blocks = trace().liveBlocks.size();
  host.actionRequested(b);
  EXPECT_EQ(fired(), c.first);
  // Once the walk is over, a receiver removed during it is given back; one
  // still registered (the next action notifies it) stays locked once.
  const std::pair<HostObject, const char*> names[] = {{r1, "R1"}, {r2, "R2"}, {r3, "R3"}, {r4, "R4"}};
  for (auto [r, name] : names) {
    const bool registered = std::find(c.second.begin(), c.second.end(), name) != c.second.end();
    EXPECT_EQ(host.locks(r), registered ? 1 : 0) << name << " after the walk";
  }
  host.clearLog();
  host.actionRequested(b);
  EXPECT_EQ(fired(), c.second);
  host.destroy(b);
  for (HostObject r : {r1, r2, r3, r4}) EXPECT_EQ(host.locks(r), 0);
  EXPECT_LE(trace().liveBlocks.size(), blocks) << "every entry freed";
}

INSTANTIATE_TEST_SUITE_P(
    Changes, BevelReceiverWalk,
    ::testing::Values(
        WalkCase{"removes_itself",
                 [](BevelInteraction& t, Control& b, HostObject, HostObject r2, HostObject, HostObject) {
                   // The entry goes away while its own receiver is running, and the walk must
                   // still find its way to R3.
                   t.removeFromUserCode(b, r2);
                 },
                 {"R1", "R2", "R3", "Action"},
                 {"R1", "R3", "Action"}},
        WalkCase{"removes_one_still_to_come",
                 [](BevelInteraction& t, Control& b, HostObject, HostObject, HostObject r3, HostObject) {
                   t.removeFromUserCode(b, r3);
                 },
                 {"R1", "R2", "Action"},
                 {"R1", "R2", "Action"}},
        WalkCase{"removes_one_already_notified",
                 [](BevelInteraction& t, Control& b, HostObject r1, HostObject, HostObject, HostObject) {
                   t.removeFromUserCode(b, r1);
                 },
                 {"R1", "R2", "R3", "Action"},
                 {"R2", "R3", "Action"}},
        WalkCase{"adds_one",
                 [](BevelInteraction& t, Control& b, HostObject, HostObject, HostObject, HostObject r4) {
                   // R4 is newer than the others, so it leads the next action but does not join
                   // the current one.
                   t.addFromUserCode(b, r4);
                 },
                 {"R1", "R2", "R3", "Action"},
                 {"R4", "R1", "R2", "R3", "Action"}},
        WalkCase{"removes_all_and_adds_one",
                 [](BevelInteraction& t, Control& b, HostObject r1, HostObject r2, HostObject r3, HostObject r4) {
                   // R1 and R2 have had their turn, R3 loses its own, and R4 has to wait although
                   // the list now holds nothing else.
                   for (HostObject r : {r1, r2, r3}) t.removeFromUserCode(b, r);
                   t.addFromUserCode(b, r4);
                 },
                 {"R1", "R2", "Action"},
                 {"R4", "Action"}},
        WalkCase{"removes_and_adds_itself_again",
                 [](BevelInteraction& t, Control& b, HostObject, HostObject r2, HostObject, HostObject) {
                   // The new entry for R2 counts as a newcomer: it is not called again in this
                   // action and moves to the front for the next.
                   t.removeFromUserCode(b, r2);
                   t.addFromUserCode(b, r2);
                 },
                 {"R1", "R2", "R3", "Action"},
                 {"R2", "R1", "R3", "Action"}},
        WalkCase{"asks_for_the_action_again",
                 [](BevelInteraction& t, Control& b, HostObject, HostObject, HostObject r3, HostObject) {
                   // The inner action runs in full, R1, R2 and "Action", before the outer walk
                   // goes on. The outer one then finds R3 removed and ends with its own "Action".
                   t.removeFromUserCode(b, r3);
                   reinterpret_cast<void(__cdecl*)(ControlInstance)>((void*)b.record->behaviour->actionRequested)(
                       b.instance());
                 },
                 {"R1", "R2", "R1", "R2", "Action", "Action"},
                 {"R1", "R2", "Action"}}),
    [](const ::testing::TestParamInfo<WalkCase>& i) { return std::string(i.param.name); });

}  // namespace
}  // namespace bevel
