// The controls that take the keyboard focus, side by side: a lost focus
// always takes the focus ring with it, and a disabled control ignores its
// keys. One table of the three classes and their keys.
#include "tests/support/fixture.h"
#include "tests/support/keys.h"

using ::testing::IsEmpty;

namespace {

struct Focusable {
  const char* cls;
  int width, height;
  std::vector<int> keys;  // the keys it acts on while focused
};
const Focusable focusables[] = {
    {"BevelButton", 60, 22, {kSpaceKey, kReturnKey}},
    {"DisclosureTriangle", 18, 18, {kSpaceKey, kReturnKey}},
    {"UpDownArrows", 13, 23, {kUpArrowKey, kDownArrowKey}},
};

class Focus : public HostTest, public ::testing::WithParamInterface<Focusable> {
 protected:
  Control& focusable() {
    const Focusable& k = GetParam();
    trace().themeOff = true;
    Control& c = place(k.cls, 20, 20, k.width, k.height);
    host.setBool(c, "AcceptFocus", true);
    for (uint32_t i = 0; i < c.record->eventCount; ++i) {
      const std::string d = c.record->events[i].declaration;
      c.on(d.substr(0, d.find('(')), 0u);
    }
    host.focusGained(c);
    return c;
  }
};

// AcceptFocus turned off while the control has the focus: the focus still
// leaves, and its ring with it, in one redraw; LostFocus fires only for a
// control that takes the focus.
TEST_P(Focus, ALostFocusTakesTheRingAlsoAfterAcceptFocusWasTurnedOff) {
  Control& c = focusable();
  host.paint(c);
  ASSERT_EQ(trace().count("DrawFocusRect"), 1u) << "focused before";
  host.setBool(c, "AcceptFocus", false);
  host.clearLog();
  host.focusLost(c);
  EXPECT_EQ(logged(), (std::vector<std::string>{"invalidate"}));
  trace().clearTrace();
  host.paint(c);
  EXPECT_EQ(trace().count("DrawFocusRect"), 0u);
  host.clearLog();
  host.focusLost(c);
  EXPECT_THAT(logged(), IsEmpty()) << "a second lost focus changes nothing, so redraws nothing";
}

// Disabled while it has the focus: its keys fire nothing and draw nothing.
TEST_P(Focus, ADisabledControlIgnoresItsKeys) {
  Control& c = focusable();
  c.enabled = false;
  host.clearLog();
  trace().clearTrace();
  for (int key : GetParam().keys) host.keyDown(c, key);
  EXPECT_THAT(logged(), IsEmpty());
  EXPECT_EQ(trace().count("FrameRect") + trace().count("Polygon") + trace().count("DrawThemeBackground"), 0u);
}

INSTANTIATE_TEST_SUITE_P(EveryFocusableClass, Focus, ::testing::ValuesIn(focusables),
                         [](const ::testing::TestParamInfo<Focusable>& i) { return std::string(i.param.cls); });

// The stepper's hot half goes when the mouse leaves, also when a later
// instance found the style off and the class's handle was closed meanwhile:
// it does not light up again once the style is back.
TEST_F(HostTest, TheSteppersHotHalfGoesWithTheMouseAfterTheHandleClosed) {
  Control& a = place("UpDownArrows", 20, 20, 13, 23);
  host.mouseMove(a, 25, 25);  // over the upper half
  trace().themeOff = true;
  Control& b = place("UpDownArrows", 60, 20, 13, 23);  // the class's handle is closed
  host.clearLog();
  host.mouseExit(a);
  EXPECT_EQ(logged(), (std::vector<std::string>{"invalidate"}));
  trace().themeOff = false;
  Control& c = place("UpDownArrows", 100, 20, 13, 23);  // a handle again
  trace().clearTrace();
  host.paint(a);
  std::vector<long> states;
  for (const interpose::Call& call : trace().calls("DrawThemeBackground")) states.push_back(call.arg(2));
  EXPECT_EQ(states, (std::vector<long>{1, 1})) << "both halves at rest";
  host.destroy(b);
  host.destroy(c);
}

}  // namespace
