// Thousands of redraws, presses and re-creations of every control leave
// nothing behind: no GDI object, no heap block, no theme handle, no lock.
#include "tests/support/fixture.h"

using ::testing::IsEmpty;

namespace {

// Every registered class at its record's default size, read from a host of
// its own when the cases are made.
struct SoakCase {
  std::string cls;
  int width, height;
};

std::vector<SoakCase> everyClass() {
  std::vector<SoakCase> cases;
  Host h;
  h.start();
  for (const ControlDefinition* r : h.registered)
    cases.push_back({r->className, (int)r->defaultWidth, (int)r->defaultHeight});
  h.shutdown();
  return cases;
}

class Soak : public ::testing::TestWithParam<SoakCase> {};

// No heap block beyond what the first round left in process-wide caches, no
// GDI object, menu or theme handle, no hold on `handles`, nothing else the
// host counts.
void expectNothingLeft(Host& h, size_t blocksAfterFirstRound, std::initializer_list<void*> handles) {
  interpose::Interposer& t = h.calls();
  // The comparison is exact in both directions: a round that frees a block cached by the first one
  // fails as well as a round that leaks one.
  EXPECT_EQ(t.liveBlocks.size(), blocksAfterFirstRound);
  EXPECT_EQ(t.objectsCreated, t.objectsDeleted);
  EXPECT_TRUE(t.liveObjects.empty());
  EXPECT_TRUE(t.liveMenus.empty());
  EXPECT_TRUE(t.openThemeHandles.empty());
  EXPECT_EQ(t.themeLoads, t.themeReleases);
  for (void* handle : handles) {
    EXPECT_EQ(h.locks(handle), 0);
    EXPECT_EQ(h.descriptionLocks(handle), 0);
  }
  EXPECT_THAT(h.shutdown(), IsEmpty());
}

TEST_P(Soak, RedrawsPressesAndRecreationsLeaveNothingBehind) {
  const SoakCase& c = GetParam();
  Host h;
  h.start();
  interpose::Interposer& t = h.calls();
  t.tracing = false;  // the trace itself would grow
  HostPicture picture = h.picture(12, 9, RGB(200, 40, 40));
  standin::Offscreen& off = h.offscreen(80, 80, 3, 4);
  size_t blocksAfterFirstRound = 0;
  for (int round = 0; round < 20; ++round) {
    Control& ctl = h.place(c.cls, 10, 10, c.width, c.height);
    ctl.on("MouseDown", 0u);
    if (c.cls == "ImageWell") h.setHandle(ctl, "Image", picture);
    for (int i = 0; i < 100; ++i) {
      h.paint(ctl);
      h.paintOffscreen(ctl, off);
      h.mouseDown(ctl, 15, 15);
      h.mouseDrag(ctl, 200, 200);
      h.mouseDrag(ctl, 15, 15);
      h.mouseUp(ctl, 15, 15);
      h.mouseMove(ctl, 15, 15);
      h.ticks += 2;
      h.idle(ctl);
    }
    h.destroy(ctl);
    // The first round may fill process-wide caches; after it nothing grows.
    if (round == 0) blocksAfterFirstRound = t.liveBlocks.size();
  }
  expectNothingLeft(h, blocksAfterFirstRound, {picture});
}

INSTANTIATE_TEST_SUITE_P(Controls, Soak, ::testing::ValuesIn(everyClass()),
                         [](const ::testing::TestParamInfo<SoakCase>& i) { return i.param.cls; });

// The bevel button's own paths: presses of each ButtonType, menu choices,
// space while focused, and receivers added, notified and removed.
TEST(BevelSoak, PressesMenusAndReceiversLeaveNothingBehind) {
  Host h;
  h.start();
  interpose::Interposer& t = h.calls();
  t.tracing = false;
  t.menuChoiceSet = true;
  HostPicture icon = h.picture(12, 9, RGB(200, 40, 40));
  HostObject receiver = h.receiver("R");
  standin::Offscreen& off = h.offscreen(120, 80, 3, 4);
  // The method entries are cast to these types, so the compiler cannot check them: the calling
  // convention and the argument list, instance first, have to match the entry exactly.
  typedef void(__cdecl * ReceiverMethod)(ControlInstance, HostObject);
  typedef void(__cdecl * RowMethod)(ControlInstance, HostString);
  size_t blocksAfterFirstRound = 0;
  for (int round = 0; round < 20; ++round) {
    Control& b = h.place("BevelButton", 10, 10, 60, 22, {.stored = [&](Host& host, Control& c) {
                           host.setHandle(c, "Caption", host.string("&Go"));
                           host.setHandle(c, "Icon", icon);
                           // With the Bevel line below, round 7 gives ButtonType 1 and Bevel 2.
                           // The pairs repeat after 15 rounds, so twenty rounds reach all 15
                           // combinations.
                           host.setInt(c, "ButtonType", round % 3);
                           host.setInt(c, "Bevel", round % 5);
                           host.setBool(c, "AcceptFocus", true);
                         }});
    b.on("Action");
    auto add = reinterpret_cast<ReceiverMethod>(
        h.methodEntry(b, "addActionNotificationReceiver(receiver As actionNotificationReceiver)"));
    auto remove = reinterpret_cast<ReceiverMethod>(
        h.methodEntry(b, "removeActionNotificationReceiver(receiver As actionNotificationReceiver)"));
    auto addRow = reinterpret_cast<RowMethod>(h.methodEntry(b, "AddRow(text As String)"));
    HostString row = h.string("Row");
    h.call("rows", [&] {
      for (int i = 0; i < 3; ++i) addRow(b.instance(), row);
    });
    h.focusGained(b);
    for (int i = 0; i < 50; ++i) {
      h.call("add", [&] { add(b.instance(), receiver); });
      // The previous pass left HasMenu at 1 or 2; back at 0, the press that follows takes the path
      // without a menu.
      h.setInt(b, "HasMenu", 0);
      h.paint(b);
      h.paintOffscreen(b, off);
      h.mouseDown(b, 15, 15);
      h.mouseDrag(b, 200, 200);
      h.mouseDrag(b, 15, 15);
      h.mouseUp(b, 15, 15);
      h.keyDown(b, ' ');
      // HasMenu alternates 1, 2 while the choice below runs 1000 to 1003, so the pairs repeat
      // every four passes: 1 with 1000, 2 with 1001, 1 with 1002, 2 with 1003.
      h.setInt(b, "HasMenu", 1 + i % 2);
      t.menuChoice = 1000 + i % 4;  // the last is no row
      h.mouseDown(b, 15, 15);
      h.mouseUp(b, 15, 15);
      h.mouseEnter(b);
      h.mouseExit(b);
      h.call("remove", [&] { remove(b.instance(), receiver); });
    }
    h.call("add", [&] { add(b.instance(), receiver); });  // left for destroy
    h.destroy(b);
    if (round == 0) blocksAfterFirstRound = t.liveBlocks.size();
  }
  // The receiver was added once more before each destroy, so a count of 0 here also shows that
  // destroying the button gives up the receivers still attached.
  expectNothingLeft(h, blocksAfterFirstRound, {icon, receiver});
}

}  // namespace
