// User code that destroys a control from inside one of its own events: a
// handler, a receiver's "PerformAction" or code run while the menu is open
// closes the window, so the host runs closing and destroy at once and the
// instance data is gone when that code returns. The host makes the pages of a
// destroyed instance unreadable, so a control that touches its data afterwards
// crashes the program; a host call with the dead instance, or an event fired
// for it, is a violation the host records.
//
// One table: every class, times every event it fires, times the ways a user
// reaches that event (a click, a held press, a key, the focus, the action
// asked for, the caption's shortcut, a property set from code); the bevel
// button runs each once plain and once with a menu whose choice performs the
// action. The handler destroys the control the first time the event comes.
#include <ostream>

#include "tests/support/fixture.h"
#include "tests/support/keys.h"

using ::testing::IsEmpty;

namespace {

struct DestroyCase {
  std::string cls;
  std::string event;  // "PerformAction": a receiver; "menu loop": code run while the menu is open
  std::string route;
  bool menu = false;  // a bevel button with a menu
  // The user's code places a new control of the class right after the destroy,
  // and the host hands it the block just freed: the dead control's address
  // then names a live instance.
  bool reuse = false;
};

void PrintTo(const DestroyCase& c, std::ostream* os) {
  *os << c.cls << (c.menu ? " with a menu" : "") << ": " << c.event << " by " << c.route
      << (c.reuse ? ", its block handed on" : "");
}

// Which routes reach which event. An event with no route is one the class
// declares but never fires.
struct Reach {
  const char* cls;
  const char* event;
  std::vector<const char*> routes;
  enum { Plain = 1, Menu = 2, Both = 3 } looks = Plain;
};
const Reach reaches[] = {
    {"BevelButton", "MouseDown", {"click", "key"}, Reach::Both},
    // A button with a menu ends the press with the menu: no MouseUp.
    {"BevelButton", "MouseUp", {"click", "key"}, Reach::Plain},
    {"BevelButton", "Action", {"click", "key", "action", "shortcut"}, Reach::Both},
    {"BevelButton", "PerformAction", {"click", "key", "action", "shortcut"}, Reach::Both},
    {"BevelButton", "GotFocus", {"focus", "key"}, Reach::Both},
    {"BevelButton", "LostFocus", {"focus"}, Reach::Both},
    {"BevelButton", "menu loop", {"click", "key", "shortcut"}, Reach::Menu},
    {"LittleArrows", "Up", {"click", "repeat"}},
    {"LittleArrows", "Down", {"click", "repeat"}},
    {"LittleArrows", "GainedFocus", {}},
    {"LittleArrows", "LostFocus", {}},
    {"UpDownArrows", "Up", {"click", "repeat", "key"}},
    {"UpDownArrows", "Down", {"click", "repeat", "key"}},
    {"UpDownArrows", "GainedFocus", {"focus", "key"}},
    {"UpDownArrows", "LostFocus", {"focus"}},
    {"DisclosureTriangle", "Action", {"click", "key", "action", "setter"}},
    {"DisclosureTriangle", "GotFocus", {"focus", "key"}},
    {"DisclosureTriangle", "LostFocus", {"focus"}},
    {"Placard", "MouseDown", {"click"}},
    {"Placard", "MouseDrag", {"click"}},
    {"Placard", "MouseUp", {"click"}},
    {"PopupArrow", "MouseDown", {"click"}},
    {"PopupArrow", "MouseDrag", {"click"}},
    {"PopupArrow", "MouseUp", {"click"}},
    {"ImageWell", "MouseDown", {"click"}},
    {"ImageWell", "MouseDrag", {"click"}},
    {"ImageWell", "MouseUp", {"click"}},
};

std::vector<DestroyCase> destroyCases() {
  std::vector<DestroyCase> out;
  for (const Reach& r : reaches)
    for (const char* route : r.routes)
      for (bool menu : {false, true})
        if (r.looks & (menu ? Reach::Menu : Reach::Plain)) out.push_back({r.cls, r.event, route, menu});
  return out;
}

// The presses of the classes that go on after their user's code returns, with
// the destroyed block handed at once to a new control.
std::vector<DestroyCase> reuseCases() {
  std::vector<DestroyCase> out;
  for (DestroyCase k : destroyCases())
    if ((k.route == "click" || k.route == "repeat") && k.cls != "Placard" && k.cls != "PopupArrow" &&
        k.cls != "ImageWell") {
      k.reuse = true;
      out.push_back(k);
    }
  return out;
}

std::string eventName(const char* declaration) {
  const std::string d = declaration;
  return d.substr(0, d.find('('));
}

// The table names every event of every class the plugin registers.
TEST(DestroyedFromItsOwnEvent, TheTableCoversEveryEventOfEveryClass) {
  Host h;
  h.start();
  for (ControlDefinition* rec : h.registered)
    for (uint32_t i = 0; i < rec->eventCount; ++i) {
      const std::string event = eventName(rec->events[i].declaration);
      bool listed = false;
      for (const Reach& r : reaches) listed |= r.cls == std::string(rec->className) && r.event == event;
      EXPECT_TRUE(listed) << rec->className << " " << event;
    }
  EXPECT_THAT(h.shutdown(), IsEmpty());
}

void method(Host& h, Control& c, const char* declaration, void* argument) {
  auto fn = reinterpret_cast<void(__cdecl*)(ControlInstance, void*)>(h.methodEntry(c, declaration));
  ASSERT_NE(fn, nullptr) << declaration;
  h.call(declaration, [&] { fn(c.instance(), argument); });
}

class DestroyRig : public ::testing::Test {
 protected:
  void SetUp() override {
    endTheProgramOnACrash("the control touched its instance data after its user's code destroyed it");
    h.calls().menuChoiceSet = true;
    h.calls().menuChoice = 1002;  // the second text row
    h.start();
  }

  // A control as a user sets it up: it takes the focus, a toggle bevel button
  // with a shortcut, rows and two receivers, a well with a picture.
  Control& placeControl(const DestroyCase& k) {
    const ControlDefinition* rec = h.record(k.cls);
    standin::PlaceOptions options;
    options.stored = [&](Host& host, Control& c) {
      for (uint32_t i = 0; i < c.record->propertyCount; ++i) {
        const std::string name = c.record->properties[i].name;
        if (name == "AcceptFocus") host.setBool(c, name, true);
        if (name == "Caption") host.setHandle(c, name, host.string("&OK"));
        if (name == "ButtonType") host.setInt(c, name, 1);
        if (name == "HasMenu") host.setInt(c, name, k.menu ? 1 : 0);
        if (name == "Image") host.setHandle(c, name, host.picture(12, 9, RGB(200, 40, 40)));
      }
    };
    Control& c = h.place(k.cls, 30, 30, (int)rec->defaultWidth, (int)rec->defaultHeight, options);
    if (k.cls == "BevelButton") {
      method(h, c, "AddRow(text As String)", h.string("One"));
      method(h, c, "AddSeparator", nullptr);
      method(h, c, "AddRow(text As String)", h.string("Two"));
      for (const char* name : {"first", "second"}) {
        receivers.push_back(h.receiver(name));
        method(h, c, "addActionNotificationReceiver(receiver As actionNotificationReceiver)", receivers.back());
      }
    }
    return c;
  }

  // The user's code: the event under test closes the window the first time it
  // comes (for a held press, at its first repeat); every other handler lets
  // it be. A MouseDown handler takes the press when the event under test
  // comes later in that press.
  void attachHandlers(Control& c, const DestroyCase& k) {
    const int destroyAt = k.route == "repeat" ? 2 : 1;
    auto destroyNow = [this, &c, &k] {
      if (c.destroyed) return;
      destroyedAt = h.log.size();
      const Rect b = c.bounds;
      h.destroy(c);
      if (!k.reuse) return;
      h.reuseDestroyedBlocks = true;
      successor = &h.place(k.cls, b.left, b.top, b.right - b.left, b.bottom - b.top);
      h.reuseDestroyedBlocks = false;
      EXPECT_TRUE(h.blockReused());
      EXPECT_EQ(successor->instance(), c.instance());
    };
    const bool takePress = k.event == "MouseUp" || k.event == "MouseDrag";
    for (uint32_t i = 0; i < c.record->eventCount; ++i) {
      const std::string event = eventName(c.record->events[i].declaration);
      const uint32_t answer = event == "MouseDown" && takePress ? 1 : 0;
      if (event != k.event) {
        c.on(event, answer);
        continue;
      }
      c.on(event, [this, destroyAt, destroyNow, answer](Control&, const std::vector<int32_t>&) {
        if (++firings == destroyAt) destroyNow();
        return answer;
      });
    }
    // The receiver notified first, so the walk would go on to the other.
    if (k.event == "PerformAction") h.tracked(receivers.back())->onPerform = destroyNow;
    if (k.event == "menu loop") h.calls().duringMenu = destroyNow;
  }

  // The host's calls for the route; once the control is gone the host makes
  // none (its slots do nothing for a destroyed control).
  void run(Control& c, const DestroyCase& k) {
    const Rect b = c.bounds;
    // Over the half that fires the event, for the steppers.
    const int x = (b.left + b.right) / 2, y = k.event == "Down" ? b.top + 17
                                              : k.event == "Up" ? b.top + 5
                                                                : (b.top + b.bottom) / 2;
    interpose::Interposer& t = h.calls();
    if (k.route == "click" || k.route == "repeat" || k.route == "shortcut") {
      if (k.route == "shortcut") t.keysDown = {VK_MENU, 'O'};
      const bool taken = h.mouseDown(c, x, y);
      if (c.destroyed) EXPECT_FALSE(taken) << "a press that ended with the control is not taken";
      if (!taken) return;  // the host tracks only a press the control took
      if (k.route == "repeat") {
        t.ticks += 600;  // past the auto-repeat delay
        h.mouseDrag(c, x, y);
        t.ticks += 20;
        h.mouseDrag(c, x, y);
      } else {
        h.mouseDrag(c, x, y);
        h.mouseDrag(c, b.right + 40, b.bottom + 40);
        h.mouseDrag(c, x, y);
      }
      h.mouseUp(c, x, y);
    } else if (k.route == "key") {
      h.focusGained(c);
      for (int key : {kSpaceKey, kReturnKey, kUpArrowKey, kDownArrowKey}) h.keyDown(c, key);
      h.focusLost(c);
    } else if (k.route == "focus") {
      h.focusGained(c);
      h.focusLost(c);
    } else if (k.route == "action") {
      h.actionRequested(c);
    } else if (k.route == "setter") {
      h.setBool(c, "Value", true);
    }
    // What the host may still do with the window's other controls.
    h.paint(c);
  }

  // Once destroyed, nothing more of the control: no host call with it, no
  // event, no receiver notified; everything it held given back once.
  void expectNothingAfterDestroy(Control& c, const std::string& what) {
    ASSERT_TRUE(c.destroyed) << "the route never reached " << what;
    for (size_t i = destroyedAt; i < h.log.size(); ++i) {
      const standin::LogEntry& e = h.log[i];
      EXPECT_FALSE(e.control == &c || e.kind == standin::LogEntry::Perform)
          << e.kind << " " << e.name << " after the control was destroyed";
      if (successor) EXPECT_NE(e.control, successor) << e.kind << " " << e.name << " for the control at its address";
    }
    EXPECT_THAT(h.violations(), IsEmpty());
    EXPECT_THAT(h.shutdown(), IsEmpty());
    for (HostObject r : receivers) EXPECT_EQ(h.locks(r), 0) << h.tracked(r)->name;
    EXPECT_THAT(h.calls().openThemeHandles, IsEmpty());
    EXPECT_EQ(h.calls().themeHandlesOpened, h.calls().themeHandlesClosed);
    EXPECT_EQ(h.calls().themeLoads, h.calls().themeReleases);
  }

  Host h{standin::Library::Probe};
  std::vector<HostObject> receivers;
  int firings = 0;
  size_t destroyedAt = 0;
  Control* successor = nullptr;  // placed in the destroyed control's block
};

class DestroyedFromItsOwnEvent : public DestroyRig, public ::testing::WithParamInterface<DestroyCase> {};

TEST_P(DestroyedFromItsOwnEvent, TouchesNothingOfTheDeadControl) {
  const DestroyCase& k = GetParam();
  Control& c = placeControl(k);
  attachHandlers(c, k);
  run(c, k);
  expectNothingAfterDestroy(c, k.event);
}

// An action inside an action: the receiver notified first asks for the
// action again, and inside that inner action the user's code destroys the
// button, while the outer walk of the receivers is still under way.
TEST_F(DestroyRig, ADestroyInsideANestedActionEndsTheOuterOneToo) {
  const DestroyCase k{"BevelButton", "", "action"};
  Control& c = placeControl(k);
  for (const char* event : {"MouseDown", "MouseUp", "GotFocus", "LostFocus"}) c.on(event, 0u);
  int depth = 0;
  h.tracked(receivers.back())->onPerform = [&] {
    if (depth++ == 0) h.actionRequested(c);  // the inner action notifies both again
  };
  h.tracked(receivers.front())->onPerform = [&] {
    if (depth < 2 || c.destroyed) return;
    destroyedAt = h.log.size();
    h.destroy(c);
  };
  h.actionRequested(c);
  expectNothingAfterDestroy(c, "the inner action");
}

// More controls than the record of live instances keeps without the heap:
// the record grows, still tells the dead from the living, and is given back
// when the last control goes.
TEST_F(DestroyRig, AWindowOfManyControlsStillKnowsWhichAreAlive) {
  const size_t blocks = h.calls().liveBlocks.size();
  std::vector<Control*> buttons;
  for (int i = 0; i < 100; ++i) buttons.push_back(&h.place("BevelButton", 10 + i % 10, 10 + i / 10, 60, 22));
  Control& last = *buttons.back();
  for (const char* event : {"MouseDown", "MouseUp", "GotFocus", "LostFocus"}) last.on(event, 0u);
  last.on("Action", [&](Control& c, const std::vector<int32_t>&) {
    destroyedAt = h.log.size();
    h.destroy(c);
    return 0u;
  });
  const int x = last.bounds.left + 5, y = last.bounds.top + 5;
  h.mouseDown(last, x, y);
  h.mouseUp(last, x, y);
  ASSERT_TRUE(last.destroyed);
  for (Control* b : buttons) h.destroy(*b);
  EXPECT_EQ(h.calls().liveBlocks.size(), blocks);
  expectNothingAfterDestroy(last, "Action");
}

// Among more controls than that, a destroy of one inside another's action
// leaves the rest known alive: the button whose receiver destroyed a
// neighbour still notifies its other receiver and fires "Action".
TEST_F(DestroyRig, ADestroyAmongManyControlsLeavesTheOthersAlive) {
  std::vector<Control*> buttons;
  for (int i = 0; i < 100; ++i) buttons.push_back(&h.place("BevelButton", 10 + i % 10, 10 + i / 10, 60, 22));
  Control& b = *buttons[80];
  HostObject later = h.receiver("later"), sooner = h.receiver("sooner");
  for (HostObject r : {later, sooner})  // the newest is notified first
    method(h, b, "addActionNotificationReceiver(receiver As actionNotificationReceiver)", r);
  bool laterNotified = false, actionFired = false;
  h.tracked(sooner)->onPerform = [&] { h.destroy(*buttons[1]); };
  h.tracked(later)->onPerform = [&] { laterNotified = true; };
  b.on("Action", [&](Control&, const std::vector<int32_t>&) {
    actionFired = true;
    return 0u;
  });
  h.actionRequested(b);
  EXPECT_TRUE(laterNotified) << "the walk went on after a neighbour's destroy";
  EXPECT_TRUE(actionFired);
  for (Control* c : buttons)
    if (!c->destroyed) h.destroy(*c);
}

// The record of live instances full without the heap, and its growth failing:
// the control it has no room for still works, and still stops when its
// user's code destroys it.
struct UnrecordedCase {
  const char* cls;
  const char* event;  // fired by a click at (x, y) from the corner
  int x, y;
  bool destroyInside;
};
class UnrecordedControl : public DestroyRig, public ::testing::WithParamInterface<UnrecordedCase> {};

TEST_P(UnrecordedControl, StillWorks) {
  const UnrecordedCase& k = GetParam();
  std::vector<Control*> others;
  // The record keeps 64 without the heap; the 65th needs it to grow to 128 entries.
  for (int i = 0; i < 64; ++i) others.push_back(&h.place("BevelButton", 10 + i % 10, 10 + i / 10, 60, 22));
  h.calls().failAllocations = 1;
  h.calls().failOnlySize = 128 * 8;
  const ControlDefinition* rec = h.record(k.cls);
  Control& c = h.place(k.cls, 30, 30, (int)rec->defaultWidth, (int)rec->defaultHeight);
  ASSERT_EQ(h.calls().failedAllocations, 1) << "the record's growth was asked for and failed";
  int fired = 0;
  for (uint32_t i = 0; i < c.record->eventCount; ++i) c.on(eventName(c.record->events[i].declaration), 0u);
  c.on(k.event, [&](Control& ctl, const std::vector<int32_t>&) {
    ++fired;
    if (k.destroyInside) {
      destroyedAt = h.log.size();
      h.destroy(ctl);
    }
    return 0u;
  });
  const int x = c.bounds.left + k.x, y = c.bounds.top + k.y;
  if (h.mouseDown(c, x, y)) h.mouseUp(c, x, y);
  EXPECT_EQ(fired, 1) << k.event << " of the control the record has no room for";
  for (Control* o : others) h.destroy(*o);
  if (k.destroyInside) {
    expectNothingAfterDestroy(c, k.event);
  } else {
    EXPECT_THAT(h.shutdown(), IsEmpty());
  }
}

const UnrecordedCase unrecordedCases[] = {
    {"BevelButton", "Action", 5, 5, false},        {"BevelButton", "Action", 5, 5, true},
    {"UpDownArrows", "Up", 6, 5, false},           {"UpDownArrows", "Up", 6, 5, true},
    {"DisclosureTriangle", "Action", 5, 5, false}, {"DisclosureTriangle", "Action", 5, 5, true},
};
INSTANTIATE_TEST_SUITE_P(RecordFull, UnrecordedControl, ::testing::ValuesIn(unrecordedCases),
                         [](const ::testing::TestParamInfo<UnrecordedCase>& i) {
                           return std::string(i.param.cls) + (i.param.destroyInside ? "_destroyed_inside" : "");
                         });

TEST_F(DestroyRig, ADestroyInsideAnActionHandlerCalledFromAnotherAction) {
  const DestroyCase k{"BevelButton", "", "action"};
  Control& c = placeControl(k);
  for (const char* event : {"MouseDown", "MouseUp", "GotFocus", "LostFocus"}) c.on(event, 0u);
  int actions = 0;
  c.on("Action", [&](Control& ctl, const std::vector<int32_t>&) -> uint32_t {
    if (++actions == 1) {
      h.actionRequested(ctl);  // the user's Action performs the action once more
    } else if (!ctl.destroyed) {
      destroyedAt = h.log.size();
      h.destroy(ctl);
    }
    return 0;
  });
  h.actionRequested(c);
  expectNothingAfterDestroy(c, "the inner Action");
}

std::string caseName(const ::testing::TestParamInfo<DestroyCase>& i) {
  std::string n = i.param.cls + (i.param.menu ? "_with_menu_" : "_") + i.param.event + "_by_" + i.param.route +
                  (i.param.reuse ? "_block_handed_on" : "");
  for (char& ch : n)
    if (!isalnum((unsigned char)ch)) ch = '_';
  return n;
}

INSTANTIATE_TEST_SUITE_P(EveryClassAndEvent, DestroyedFromItsOwnEvent, ::testing::ValuesIn(destroyCases()), caseName);
INSTANTIATE_TEST_SUITE_P(BlockHandedOn, DestroyedFromItsOwnEvent, ::testing::ValuesIn(reuseCases()), caseName);

}  // namespace
