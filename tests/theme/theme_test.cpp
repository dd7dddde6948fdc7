// Visual-styles access: where the library comes from, its entry points, the
// fallbacks, the load counts and the shared class handles.
#include "support/theme/theme.h"
#include "tests/support/fixture.h"

using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

namespace {

const char* const entryNames[20] = {"OpenThemeData",
                                    "CloseThemeData",
                                    "GetThemeSysColor",
                                    "GetThemeSysColorBrush",
                                    "GetThemeColor",
                                    "IsAppThemed",
                                    "IsThemeActive",
                                    "IsThemePartDefined",
                                    "DrawThemeBackground",
                                    "GetCurrentThemeName",
                                    "GetThemeMetric",
                                    "GetThemePartSize",
                                    "GetThemeSysSize",
                                    "SetThemeAppProperties",
                                    "GetThemeRect",
                                    "DrawThemeText",
                                    "DrawThemeParentBackground",
                                    "DrawThemeBorder",
                                    "GetThemeBackgroundContentRect",
                                    "IsThemeBackgroundPartiallyTransparent"};

struct Theme {
  Host& h;
  void load() { h.probe<void (*)()>("loadThemeLibrary")(); }
  void release() { h.probe<void (*)()>("releaseThemeLibrary")(); }
  BOOL active() { return h.probe<BOOL (*)()>("IsThemeActive")(); }
  ThemeHandle open(const wchar_t* cls) {
    return h.probe<ThemeHandle (*)(HWND, const wchar_t*)>("OpenThemeData")(nullptr, cls);
  }
  HRESULT close(ThemeHandle t) { return h.probe<HRESULT (*)(ThemeHandle)>("CloseThemeData")(t); }
  HRESULT draw(ThemeHandle t, HDC dc) {
    RECT r = {0, 0, 13, 11};
    return h.probe<HRESULT (*)(ThemeHandle, HDC, int, int, const RECT*, const RECT*)>("DrawThemeBackground")(
        t, dc, 1, 1, &r, nullptr);
  }
  HRESULT drawParent(HDC dc) {
    return h.probe<HRESULT (*)(HWND, HDC, const RECT*)>("DrawThemeParentBackground")(nullptr, dc, nullptr);
  }
  void attach(ClassTheme& c) { h.probe<void (*)(ClassTheme&)>("attachClassTheme")(c); }
  void detach(ClassTheme& c) { h.probe<void (*)(ClassTheme&)>("detachClassTheme")(c); }
};

class ThemeTest : public ::testing::Test {
 protected:
  ThemeTest() : host(standin::Library::Probe), theme{host} {}
  void SetUp() override { host.start(); }
  void TearDown() override { EXPECT_THAT(host.shutdown(), IsEmpty()); }
  interpose::Interposer& trace() { return host.calls(); }
  Host host;
  Theme theme;
};

std::string systemThemePath() {
  char dir[MAX_PATH];
  GetSystemDirectoryA(dir, MAX_PATH);
  return std::string(dir) + "\\uxtheme.dll";
}

TEST_F(ThemeTest, LoadsTheLibraryFromTheSystemFolderOnly) {
  theme.load();
  ASSERT_EQ(trace().loadLibraryPaths.size(), 1u);
  EXPECT_EQ(trace().loadLibraryPaths[0], systemThemePath());
  char loaded[MAX_PATH] = {};
  GetModuleFileNameA(trace().themeModule, loaded, MAX_PATH);
  EXPECT_EQ(_stricmp(loaded, systemThemePath().c_str()), 0) << loaded;
  theme.release();
}

// Where Windows cannot name its system folder, no library is looked for
// elsewhere: nothing is loaded and every wrapper falls back.
TEST_F(ThemeTest, WithoutTheSystemFolderNothingIsLoaded) {
  trace().systemFolderUnknown = true;
  theme.load();
  EXPECT_EQ(trace().count("GetSystemDirectoryA"), 1u);
  EXPECT_THAT(trace().loadLibraryPaths, IsEmpty());
  EXPECT_EQ(theme.active(), 0);
  theme.release();
  EXPECT_EQ(trace().count("FreeLibrary"), 0u);
}

TEST_F(ThemeTest, EveryLoadLooksUpAllTwentyEntryPointsInOrder) {
  theme.load();
  theme.load();
  std::vector<std::string> names;
  for (const interpose::Call& c : trace().calls("GetProcAddress"))
    if (c.arg(0) == (long)trace().themeModule) names.push_back(c.text);
  std::vector<std::string> expected;
  for (int k = 0; k < 2; ++k) expected.insert(expected.end(), entryNames, entryNames + 20);
  EXPECT_THAT(names, ElementsAreArray(expected));
  theme.release();
  theme.release();
  EXPECT_EQ(trace().themeReleases, 2);
}

TEST_F(ThemeTest, WrappersPassThroughToTheLibrary) {
  theme.load();
  EXPECT_NE(theme.active(), 0);  // Wine's default style is on
  ThemeHandle spin = theme.open(L"Spin");
  ASSERT_NE(spin, nullptr);
  standin::Offscreen& g = host.offscreen(20, 20);
  EXPECT_EQ(theme.draw(spin, g.dc), S_OK);
  theme.close(spin);
  std::vector<interpose::Call> draws = trace().calls("DrawThemeBackground");
  ASSERT_EQ(draws.size(), 1u);
  EXPECT_EQ(draws[0].args, (std::vector<long>{(long)spin, 1, 1, 0, 0, 13, 11, 0}));
  EXPECT_EQ(trace().calls("OpenThemeData")[0].text, "Spin");
  theme.release();
}

TEST_F(ThemeTest, WithoutTheLibraryEveryWrapperFallsBack) {
  trace().themeLibraryMissing = true;
  theme.load();
  standin::Offscreen& g = host.offscreen(20, 20);
  EXPECT_EQ(theme.active(), 0);
  EXPECT_EQ(theme.open(L"Spin"), nullptr);
  EXPECT_EQ(theme.close((ThemeHandle)0x1234), 1);
  EXPECT_EQ(theme.draw((ThemeHandle)0x1234, g.dc), 1);
  EXPECT_EQ(theme.drawParent(g.dc), 1);
  theme.release();
  EXPECT_EQ(trace().count("FreeLibrary"), 0u);
  EXPECT_EQ(trace().count("GetProcAddress"), 0u);
}

// A load that fails leaves no entry point behind, not even from an earlier
// good load, whose library may be gone by now; nor does the release of the
// last good load.
struct EmptySlotsCase {
  const char* name;
  const char* steps;  // L good load, F failed load, R release
};

class SlotsEmptied : public ThemeTest, public ::testing::WithParamInterface<EmptySlotsCase> {};

TEST_P(SlotsEmptied, EveryWrapperFallsBackWithoutACall) {
  int held = 0;
  for (const char* p = GetParam().steps; *p; ++p) {
    trace().themeLibraryMissing = *p == 'F';
    if (*p == 'R') {
      theme.release();
      --held;
    } else {
      theme.load();
      ++held;
      if (*p == 'L') ASSERT_NE(theme.active(), 0);
    }
  }
  standin::Offscreen& g = host.offscreen(20, 20);
  trace().clearTrace();
  EXPECT_EQ(theme.active(), 0);
  EXPECT_EQ(theme.open(L"Spin"), nullptr);
  EXPECT_EQ(theme.close((ThemeHandle)0x1234), 1);
  EXPECT_EQ(theme.draw((ThemeHandle)0x1234, g.dc), 1);
  EXPECT_EQ(theme.drawParent(g.dc), 1);
  EXPECT_THAT(trace().sequence({"IsThemeActive", "OpenThemeData", "CloseThemeData", "DrawThemeBackground",
                                "DrawThemeParentBackground"}),
              IsEmpty());
  for (; held > 0; --held) theme.release();
  EXPECT_EQ(trace().themeReleases, trace().themeLoads);
}

INSTANTIATE_TEST_SUITE_P(Orders, SlotsEmptied,
                         ::testing::Values(EmptySlotsCase{"failed_load_after_the_release", "LRF"},
                                           EmptySlotsCase{"failed_load_while_loaded", "LF"},
                                           EmptySlotsCase{"last_release", "LR"},
                                           EmptySlotsCase{"last_of_two_releases", "LLRR"}),
                         [](const ::testing::TestParamInfo<EmptySlotsCase>& i) { return std::string(i.param.name); });

// Loads and releases in any order: every good load is released once, a failed
// one never, and a release with nothing held frees nothing.
struct BalanceCase {
  const char* name;
  const char* steps;  // L good load, F failed load, R release
  int loads;
};

class LoadBalance : public ThemeTest, public ::testing::WithParamInterface<BalanceCase> {};

TEST_P(LoadBalance, EveryGoodLoadIsReleasedOnce) {
  const BalanceCase& c = GetParam();
  for (const char* p = c.steps; *p; ++p) {
    trace().themeLibraryMissing = *p == 'F';
    if (*p == 'R')
      theme.release();
    else
      theme.load();
    EXPECT_LE(trace().themeReleases, trace().themeLoads) << "after step " << (p - c.steps);
  }
  EXPECT_EQ(trace().themeLoads, c.loads);
  EXPECT_EQ(trace().themeReleases, c.loads);
  EXPECT_EQ(trace().count("FreeLibrary"), (size_t)c.loads) << "nothing else is freed";
}

INSTANTIATE_TEST_SUITE_P(
    Orders, LoadBalance,
    ::testing::Values(BalanceCase{"failed_then_good", "FLRR", 1}, BalanceCase{"good_then_failed", "LFRR", 1},
                      BalanceCase{"release_without_a_load", "R", 0}, BalanceCase{"second_release", "LRR", 1},
                      BalanceCase{"failed_only", "FR", 0}, BalanceCase{"interleaved", "LLFRLRRRR", 3}),
    [](const ::testing::TestParamInfo<BalanceCase>& i) { return std::string(i.param.name); });

// A library that failed to load for one instance and loaded for another stays
// loaded until both are gone.
TEST_F(ThemeTest, ALiveGoodLoadOutlastsTheReleaseOfAFailedOne) {
  trace().themeLibraryMissing = true;
  theme.load();
  trace().themeLibraryMissing = false;
  theme.load();
  theme.release();
  EXPECT_EQ(trace().themeReleases, 0);
  EXPECT_NE(theme.active(), 0) << "the good load's entry points are in place";
  theme.release();
  EXPECT_EQ(trace().themeReleases, 1);
}

// Controls that load the library at create: a second destroy gives back nothing more.
class ThemeControlsTest : public HostTest {};

TEST_F(ThemeControlsTest, ASecondDestroyReleasesNothing) {
  for (const char* cls : {"Separator", "ChasingArrows", "LittleArrows", "DisclosureTriangle"}) {
    Control& c = place(cls, 10, 10, 20, 20);
    host.destroy(c);
    const long released = trace().themeReleases;
    host.call("destroy", [&] { c.record->behaviour->destroy(c.instance()); });
    EXPECT_EQ(trace().themeReleases, released) << cls;
  }
  EXPECT_EQ(trace().themeLoads, trace().themeReleases);
}

// Nor does it count as an instance of its class going away: the class's next
// instance still has its handle closed when it is destroyed.
TEST_F(ThemeControlsTest, ASecondDestroyLeavesTheClassHandleToItsNextInstance) {
  Control& first = place("LittleArrows", 10, 10, 13, 23);
  host.destroy(first);
  host.call("destroy", [&] { first.record->behaviour->destroy(first.instance()); });
  Control& next = place("LittleArrows", 40, 10, 13, 23);
  host.destroy(next);
  EXPECT_EQ(trace().themeHandlesOpened, 2);
  EXPECT_EQ(trace().themeHandlesClosed, 2);
  EXPECT_THAT(trace().openThemeHandles, IsEmpty());
}

// A create whose load fails, between creates whose loads succeed, with the
// style on: every theme handle opened is closed once. The failed load empties
// every entry point, so the handle opened before it must still be closed
// through the library that opened it: at the next create of its class, or at
// the destroy of its last instance.
struct FailedLoadCase {
  const char* name;
  const char* themed;  // the class that opens a handle
  const char* failed;  // the class whose create's load fails
  const char* steps;   // T create `themed`, F create `failed` with the load failing
};

class AFailedLoadBetweenGoodOnes : public ThemeControlsTest, public ::testing::WithParamInterface<FailedLoadCase> {};

TEST_P(AFailedLoadBetweenGoodOnes, ClosesEveryHandleOnce) {
  const FailedLoadCase& c = GetParam();
  std::vector<Control*> made;
  for (const char* p = c.steps; *p; ++p) {
    trace().themeLibraryMissing = *p == 'F';
    made.push_back(&place(*p == 'F' ? c.failed : c.themed, 10 + 40 * (int)made.size(), 10, 30, 23));
  }
  trace().themeLibraryMissing = false;
  EXPECT_LE(trace().openThemeHandles.size(), 1u) << "the class holds at most one handle";
  for (Control* m : made) host.destroy(*m);
  EXPECT_GT(trace().themeHandlesOpened, 0);
  EXPECT_EQ(trace().themeHandlesClosed, trace().themeHandlesOpened);
  EXPECT_THAT(trace().openThemeHandles, IsEmpty());
  EXPECT_EQ(trace().themeLoads, trace().themeReleases);
}

INSTANTIATE_TEST_SUITE_P(
    Classes, AFailedLoadBetweenGoodOnes,
    ::testing::Values(FailedLoadCase{"BevelButton", "BevelButton", "BevelButton", "TFT"},
                      FailedLoadCase{"LittleArrows", "LittleArrows", "LittleArrows", "TFT"},
                      FailedLoadCase{"UpDownArrows", "UpDownArrows", "UpDownArrows", "TFT"},
                      FailedLoadCase{"LittleArrows_after_UpDownArrows", "LittleArrows", "UpDownArrows", "TFT"},
                      FailedLoadCase{"BevelButton_then_Separator", "BevelButton", "Separator", "TF"},
                      FailedLoadCase{"LittleArrows_then_Separator", "LittleArrows", "Separator", "TF"},
                      FailedLoadCase{"UpDownArrows_then_ChasingArrows", "UpDownArrows", "ChasingArrows", "TF"}),
    [](const ::testing::TestParamInfo<FailedLoadCase>& i) { return std::string(i.param.name); });

struct MissingEntry {
  const char* name;
  std::function<bool(Theme&, HDC)> fallsBack;
};

class MissingEntryTest : public ThemeTest, public ::testing::WithParamInterface<MissingEntry> {};

TEST_P(MissingEntryTest, OnlyThatWrapperFallsBack) {
  trace().missingThemeEntries.insert(GetParam().name);
  theme.load();
  standin::Offscreen& g = host.offscreen(20, 20);
  EXPECT_TRUE(GetParam().fallsBack(theme, g.dc));
  // The others still reach the library.
  if (std::string(GetParam().name) != "IsThemeActive") EXPECT_NE(theme.active(), 0);
  theme.release();
}

INSTANTIATE_TEST_SUITE_P(
    Entries, MissingEntryTest,
    ::testing::Values(MissingEntry{"OpenThemeData", [](Theme& t, HDC) { return t.open(L"Spin") == nullptr; }},
                      MissingEntry{"CloseThemeData",
                                   [](Theme& t, HDC) {
                                     ThemeHandle h = t.open(L"Spin");
                                     bool ok = h && t.close(h) == 1 && t.h.calls().count("CloseThemeData") == 0;
                                     // Give the handle back through the real library so nothing is left open.
                                     t.h.calls().openThemeHandles.erase(h);
                                     return ok;
                                   }},
                      MissingEntry{"IsThemeActive", [](Theme& t, HDC) { return t.active() == 0; }},
                      MissingEntry{"DrawThemeBackground",
                                   [](Theme& t, HDC dc) {
                                     ThemeHandle h = t.open(L"Spin");
                                     bool ok = t.draw(h, dc) == 1 && t.h.calls().count("DrawThemeBackground") == 0;
                                     t.close(h);
                                     return ok;
                                   }},
                      MissingEntry{"DrawThemeParentBackground",
                                   [](Theme& t, HDC dc) {
                                     return t.drawParent(dc) == 1 &&
                                            t.h.calls().count("DrawThemeParentBackground") == 0;
                                   }}),
    [](const ::testing::TestParamInfo<MissingEntry>& i) { return std::string(i.param.name); });

TEST_F(ThemeTest, ThemeOffReadsAsInactive) {
  trace().themeOff = true;
  theme.load();
  EXPECT_EQ(theme.active(), 0);
  theme.release();
}

// The class handle: each create samples the theme; the handle stays open while
// any instance of the class lives; every handle opened is closed exactly once.
TEST_F(ThemeTest, ClassHandleOverInterleavedCreatesAndDestroys) {
  ClassTheme spin = {L"Spin", nullptr, 0};
  ClassTheme toolbar = {L"Toolbar", nullptr, 0};
  auto isOpen = [&](ThemeHandle h) { return h == nullptr || trace().openThemeHandles.count(h) == 1; };

  theme.attach(spin);  // style on: a handle
  ThemeHandle first = spin.handle;
  EXPECT_NE(first, nullptr);
  theme.attach(toolbar);
  theme.attach(spin);  // a second instance samples again
  EXPECT_NE(spin.handle, nullptr);
  EXPECT_TRUE(isOpen(spin.handle));

  trace().themeOff = true;
  theme.attach(spin);  // sampled off: the class draws classic from now on
  EXPECT_EQ(spin.handle, nullptr);
  theme.detach(spin);
  theme.detach(toolbar);  // last Toolbar instance: its handle is closed
  EXPECT_EQ(toolbar.handle, nullptr);

  trace().themeOff = false;
  theme.attach(spin);  // on again
  EXPECT_NE(spin.handle, nullptr);
  theme.detach(spin);
  EXPECT_TRUE(isOpen(spin.handle));  // two instances still live: still open
  EXPECT_NE(spin.handle, nullptr);
  theme.detach(spin);
  theme.detach(spin);
  EXPECT_EQ(spin.handle, nullptr);

  EXPECT_EQ(trace().themeHandlesOpened, 4);
  EXPECT_EQ(trace().themeHandlesClosed, 4);
  EXPECT_TRUE(trace().openThemeHandles.empty());
  EXPECT_EQ(trace().themeLoads, 5);
  EXPECT_EQ(trace().themeReleases, 5);
}

TEST_F(ThemeTest, TwoLoadsOneReleaseKeepTheLibraryLoaded) {
  ClassTheme spin = {L"Spin", nullptr, 0};
  theme.attach(spin);
  theme.attach(spin);
  theme.detach(spin);
  EXPECT_NE(GetModuleHandleA(systemThemePath().c_str()), nullptr);
  EXPECT_EQ(trace().themeLoads - trace().themeReleases, 1);
  theme.detach(spin);
  EXPECT_EQ(trace().themeLoads, trace().themeReleases);
}

TEST_F(ThemeTest, NoStyleClassMeansNoHandle) {
  ClassTheme bar = {L"ExplorerBar", nullptr, 0};  // Wine's style has no such class
  theme.attach(bar);
  EXPECT_EQ(bar.handle, nullptr);
  EXPECT_EQ(trace().calls("OpenThemeData").size(), 1u);
  theme.detach(bar);
  EXPECT_EQ(trace().count("CloseThemeData"), 0u);
}

}  // namespace
