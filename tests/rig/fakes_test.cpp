// The interposer's fakes answer the plugin's own Windows calls; without them
// the real functions run.
#include "tests/support/desktop.h"
#include "tests/support/fixture.h"

using ::testing::IsEmpty;

namespace {

// Each test gets a fresh host on the probe library. TearDown accepts no violation from shutdown,
// so a test also fails when its probe call leaves something behind.
class Fakes : public ::testing::Test {
 protected:
  Fakes() : host(standin::Library::Probe) {}
  void SetUp() override { host.start(); }
  void TearDown() override { EXPECT_THAT(host.shutdown(), IsEmpty()); }
  interpose::Interposer& trace() { return host.calls(); }
  Host host;
};

TEST_F(Fakes, KeyStateAnswersFromTheKeysHeldDown) {
  auto keyState = host.probe<SHORT (*)(int)>("rig.keyState");
  trace().keysDown = {VK_MENU, 'P'};
  EXPECT_TRUE(keyState(VK_MENU) & 0x8000);
  EXPECT_TRUE(keyState('P') & 0x8000);
  EXPECT_FALSE(keyState('Q') & 0x8000);
  trace().keysDown.clear();
  EXPECT_FALSE(keyState(VK_MENU) & 0x8000);
}

TEST_F(Fakes, PlatformIsTheRealOneUnlessSet) {
  auto platform = host.probe<DWORD (*)()>("rig.platform");
  // The probe returns 0 when GetVersionExA fails, so this match also shows that the real call
  // succeeded.
  EXPECT_EQ(platform(), (DWORD)VER_PLATFORM_WIN32_NT);
  trace().platformId = VER_PLATFORM_WIN32_WINDOWS;
  EXPECT_EQ(platform(), (DWORD)VER_PLATFORM_WIN32_WINDOWS);
}

TEST_F(Fakes, SleepAdvancesTheFakeClockAtOnce) {
  auto tickAfterSleep = host.probe<DWORD (*)(DWORD)>("rig.tickAfterSleep");
  trace().ticks = 5000;
  // Called from the test's own module, this reads the real clock. The plugin's clock jumps from
  // 5000 to 15000 while less than 5000 ms may pass here; the unsigned difference holds even if the
  // tick count wraps.
  DWORD before = GetTickCount();
  EXPECT_EQ(tickAfterSleep(10'000), 15000u);
  EXPECT_LT(GetTickCount() - before, 5000u) << "the fake clock does not wait";
}

TEST_F(Fakes, AChosenMenuCommandComesBackWithoutAMenu) {
  auto trackMenu = host.probe<UINT (*)(HWND, int, int)>("rig.trackMenu");
  trace().menuChoiceSet = true;
  trace().menuChoice = 1002;
  EXPECT_EQ(trackMenu(host.mainWindow().hwnd, 10, 10), 1002u);
  EXPECT_TRUE(trace().liveMenus.empty());
  std::vector<interpose::Call> rows = trace().calls("AppendMenuW");
  // The probe appends three rows, but its separator goes through AppendMenuA, so only commands
  // 1000 and 1002 are recorded here and rows[1] is the checked one.
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[1].text, "Second");
  EXPECT_EQ(rows[1].args, (std::vector<long>{MF_CHECKED, 1002}));
}

// Opens the real menu, so runs alone.
class FakesAlone : public Fakes {};

TEST_F(FakesAlone, TheRealMenuCanBeDrivenByPostedKeys) {
  // No row starts highlighted: the first Down selects the first row, the
  // second Down skips the separator.
  auto trackMenu = host.probe<UINT (*)(HWND, int, int)>("rig.trackMenu");
  HWND owner = host.mainWindow().hwnd;
  // The keys must be queued first: TrackPopupMenu runs its own message loop and does not return
  // until the menu closes.
  ASSERT_TRUE(postMenuKeys(owner, {VK_DOWN, VK_DOWN, VK_RETURN}));
  EXPECT_EQ(trackMenu(owner, 10, 10), 1002u);
  ASSERT_TRUE(postMenuKeys(owner, {VK_ESCAPE}));
  EXPECT_EQ(trackMenu(owner, 10, 10), 0u) << "closed without a choice";
}

}  // namespace
