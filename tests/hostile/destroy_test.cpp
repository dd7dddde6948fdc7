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
};

void PrintTo(const DestroyCase& c, std::ostream* os) {
  *os << c.cls << (c.menu ? " with a menu" : "") << ": " << c.event << " by " << c.route;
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
    auto destroyNow = [this, &c] {
      if (c.destroyed) return;
      destroyedAt = h.log.size();
      h.destroy(c);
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
      if (!h.mouseDown(c, x, y)) return;  // the host tracks only a press the control took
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
  std::string n = i.param.cls + (i.param.menu ? "_with_menu_" : "_") + i.param.event + "_by_" + i.param.route;
  for (char& ch : n)
    if (!isalnum((unsigned char)ch)) ch = '_';
  return n;
}

INSTANTIATE_TEST_SUITE_P(EveryClassAndEvent, DestroyedFromItsOwnEvent, ::testing::ValuesIn(destroyCases()), caseName);

}  // namespace
