// The host-service wrappers: each one's fallback while its entry point is
// missing, and how often the resolver is asked.
#include <functional>
#include <map>

#include "plugin/host_services.h"
#include "tests/support/fixture.h"

using ::testing::IsEmpty;

namespace {

struct FallbackCase {
  const char* entry;
  // Calls the wrapper with the entry point missing and says whether the result
  // (or the lack of effect) is the fallback.
  std::function<bool(Host&)> fallback;
};

// Fn must be the wrapper's exact signature: the name is only a string at run time, so the compiler
// can't notice a mismatch.
template <class Fn>
Fn P(Host& h, const char* name) {
  return h.probe<Fn>(name);
}

const FallbackCase fallbackCases[] = {
    {"QIXOGetQXVersion", [](Host& h) { return P<double (*)()>(h, "QIXOGetQXVersion")() == 0.0; }},
    {"QIXOinRuntime",
     [](Host& h) {
       h.inRuntime = true;
       return !P<bool (*)()>(h, "QIXOinRuntime")();
     }},
    {"PluginDefaultControlFont",
     [](Host& h) { return P<HostString (*)()>(h, "PluginDefaultControlFont")() == nullptr; }},
    {"PluginDefaultControlFontSize",
     [](Host& h) {
       h.defaultFontSize = 13;
       return P<int32_t (*)()>(h, "PluginDefaultControlFontSize")() == 0;
     }},
    {"PluginDefaultControlCaption",
     [](Host& h) { return P<HostString (*)()>(h, "PluginDefaultControlCaption")() == nullptr; }},
    {"PluginInterpretConstantValue",
     [](Host& h) {
       // The argument comes back, locked once more for the caller.
       HostString s = h.string("#title");
       h.constants["#title"] = "Resolved";
       HostString r = P<HostString (*)(HostString)>(h, "PluginInterpretConstantValue")(s);
       bool ok = r == s && h.locks(s) == 1;
       P<void (*)(HostString)>(h, "QIXOUnlockString")(s);
       return ok;
     }},
    {"QIXOLockString",
     [](Host& h) {
       HostString s = h.string("x");
       P<void (*)(HostString)>(h, "QIXOLockString")(s);
       return h.locks(s) == 0;
     }},
    {"QIXOUnlockObject",
     [](Host& h) {
       HostPicture p = h.picture(2, 2, 0);
       P<void (*)(HostObject)>(h, "QIXOLockObject")(p);
       P<void (*)(HostObject)>(h, "QIXOUnlockObject")(p);  // missing: the lock stays
       bool ok = h.locks(p) == 1;
       h.restore("QIXOUnlockObject");
       P<void (*)(HostObject)>(h, "QIXOUnlockObject")(p);  // asked again, found now
       return ok && h.locks(p) == 0;
     }},
    {"lockPictureDescription",
     [](Host& h) {
       uint8_t d[24];
       memset(d, 0xAB, sizeof d);
       HostPicture p = h.picture(5, 7, 0);
       P<void (*)(HostPicture, void*)>(h, "lockPictureDescription")(p, d);
       return d[8] == 0xAB && h.descriptionLocks(p) == 0;
     }},
    {"StringGetCString",
     [](Host& h) { return P<const char* (*)(HostString)>(h, "StringGetCString")(h.string("abc")) == nullptr; }},
    {"QIXOGetStringEncoding",
     [](Host& h) { return P<uint32_t (*)(HostString)>(h, "QIXOGetStringEncoding")(h.string("abc", 0x600)) == 0; }},
    {"GetEventInstance",
     [](Host& h) { return P<void* (*)(void*, uint32_t)>(h, "GetEventInstance")(nullptr, 1) == nullptr; }},
    {"GetInterfaceRoutine",
     [](Host& h) {
       return P<void* (*)(HostObject, const char*, const char*)>(h, "GetInterfaceRoutine")(
                  h.receiver("r"), "actionNotificationReceiver", "PerformAction") == nullptr;
     }},
    {"QIXOLoadGlobalMethod",
     [](Host& h) {
       return P<void* (*)(void*, const char*)>(h, "QIXOLoadGlobalMethod")(nullptr, "Ticks() as Integer") == nullptr;
     }},
    {"PluginNewInstance",
     [](Host& h) {
       return P<HostObject (*)(const char*)>(h, "PluginNewInstance")("OutOfBoundsException") == nullptr;
     }},
    {"RuntimeRaiseException",
     [](Host& h) {
       P<void (*)(HostObject)>(h, "RuntimeRaiseException")(h.receiver("e"));
       return h.raisedExceptions().empty();
     }},
    {"GetControlBounds",
     [](Host& h) {
       Control& c = h.place("Separator", 3, 4, 50, 4);
       Rect r = {-7, -7, -7, -7};
       P<void (*)(ControlInstance, Rect*)>(h, "GetControlBounds")(c.instance(), &r);
       return r.top == -7 && r.left == -7 && r.bottom == -7 && r.right == -7;
     }},
    {"GetControlVisible",
     [](Host& h) {
       Control& c = h.place("Separator", 0, 0, 50, 4);
       return !P<bool (*)(ControlInstance)>(h, "GetControlVisible")(c.instance());
     }},
    {"GetTabPanelVisible",
     [](Host& h) {
       Control& c = h.place("Separator", 0, 0, 50, 4);
       return !P<bool (*)(ControlInstance)>(h, "GetTabPanelVisible")(c.instance());
     }},
    {"QIXOGetControlEnabled",
     [](Host& h) {
       Control& c = h.place("Separator", 0, 0, 50, 4);
       return !P<bool (*)(ControlInstance)>(h, "QIXOGetControlEnabled")(c.instance());
     }},
    {"QIXOGetControlGraphics",
     [](Host& h) {
       Control& c = h.place("Separator", 0, 0, 50, 4);
       return P<GraphicsContext (*)(ControlInstance)>(h, "QIXOGetControlGraphics")(c.instance()) == nullptr;
     }},
    {"QIXOGraphicsDC",
     [](Host& h) {
       standin::Offscreen& g = h.offscreen(4, 4);
       return P<HDC (*)(GraphicsContext)>(h, "QIXOGraphicsDC")(&g) == nullptr;
     }},
    {"QIXOGetGraphicsOrigin",
     [](Host& h) {
       standin::Offscreen& g = h.offscreen(4, 4, 3, 5);
       int32_t x = 11, y = 12;
       P<void (*)(GraphicsContext, int32_t*, int32_t*)>(h, "QIXOGetGraphicsOrigin")(&g, &x, &y);
       return x == 11 && y == 12;
     }},
    {"QIXOInvalidateControl",
     [](Host& h) {
       Control& c = h.place("Separator", 0, 0, 50, 4);
       P<void (*)(ControlInstance)>(h, "QIXOInvalidateControl")(c.instance());
       return c.invalidations == 0;
     }},
    {"getControlWindow",
     [](Host& h) {
       Control& c = h.place("Separator", 0, 0, 50, 4);
       return P<HostWindow (*)(ControlInstance)>(h, "getControlWindow")(c.instance()) == nullptr;
     }},
    {"QIXOGetWindowHandle",
     [](Host& h) { return P<HWND (*)(HostWindow)>(h, "QIXOGetWindowHandle")(&h.mainWindow()) == nullptr; }},
    {"QIXOGetControlHandle",
     [](Host& h) {
       Control& c = h.place("Separator", 0, 0, 50, 4);
       return P<HWND (*)(ControlInstance)>(h, "QIXOGetControlHandle")(c.instance()) == nullptr;
     }},
    {"QIXOSetAccelerator",
     [](Host& h) {
       Control& c = h.place("Separator", 0, 0, 50, 4);
       P<void (*)(ControlInstance, HostString)>(h, "QIXOSetAccelerator")(c.instance(), h.string("&Go"));
       return h.log.empty();
     }},
    {"QIXOGetWin32Charset",
     [](Host& h) {
       h.charset = 128;
       return P<int32_t (*)()>(h, "QIXOGetWin32Charset")() == 0;
     }},
    {"drawPicturePrimitive",
     [](Host& h) {
       standin::Offscreen& g = h.offscreen(8, 8);
       Rect r = {0, 0, 2, 2};
       P<void (*)(HDC, HostPicture, const Rect*, uint32_t)>(h, "drawPicturePrimitive")(g.dc, h.picture(2, 2, 0), &r,
                                                                                       0);
       return h.log.empty();
     }},
};

class Fallback : public ::testing::TestWithParam<FallbackCase> {};

// The entry point is gone before the plugin starts, so the wrapper can't have found it earlier.
// shutdown() then checks that the fallback left no trace, such as a lock still held.
TEST_P(Fallback, MissingEntryPointYieldsTheFallback) {
  Host h(standin::Library::Probe);
  h.without(GetParam().entry);
  h.start();
  EXPECT_TRUE(GetParam().fallback(h));
  EXPECT_THAT(h.shutdown(), IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(Wrappers, Fallback, ::testing::ValuesIn(fallbackCases),
                         [](const ::testing::TestParamInfo<FallbackCase>& i) { return std::string(i.param.entry); });

// A host without a lock entry point: the plugin gives back only what it holds,
// the locks it took and the owned results it was handed, never a lock it could
// not take; also when the entry point turns up between two locks of a handle.
struct LockPair {
  const char* lock;                    // the entry point the host lacks
  // Comes without a lock of its own, so its count starts at zero.
  std::function<void*(Host&)> handle;  // a handle the plugin is handed
  std::function<void*(Host&)> owned;   // a result that comes with a lock, if there is one
  // Both go through the plugin's wrappers, whereas count asks the host. That makes it possible to
  // compare what the plugin believes it holds with what the host has recorded.
  std::function<void(Host&, void*)> take, giveBack;
  std::function<int(Host&, void*)> count;
};

// The owned results are the default caption for strings and a new exception instance for objects.
// The picture description has none, so its member is an empty std::function, which tests as false
// in the test below.
const LockPair lockPairs[] = {
    {"QIXOLockString", [](Host& h) -> void* { return h.string("held"); },
     [](Host& h) -> void* { return P<HostString (*)()>(h, "PluginDefaultControlCaption")(); },
     [](Host& h, void* s) { P<void (*)(HostString)>(h, "QIXOLockString")((HostString)s); },
     [](Host& h, void* s) { P<void (*)(HostString)>(h, "QIXOUnlockString")((HostString)s); },
     [](Host& h, void* s) { return h.locks(s); }},
    {"QIXOLockObject", [](Host& h) -> void* { return h.receiver("held"); },
     [](Host& h) -> void* { return P<HostObject (*)(const char*)>(h, "PluginNewInstance")("OutOfBoundsException"); },
     [](Host& h, void* o) { P<void (*)(HostObject)>(h, "QIXOLockObject")(o); },
     [](Host& h, void* o) { P<void (*)(HostObject)>(h, "QIXOUnlockObject")(o); },
     [](Host& h, void* o) { return h.locks(o); }},
    {"lockPictureDescription", [](Host& h) -> void* { return h.picture(5, 7, 0); }, nullptr,
     [](Host& h, void* p) {
       // The description itself is not looked at; only the lock that comes with reading it matters
       // here.
       uint8_t d[24];
       P<void (*)(HostPicture, void*)>(h, "lockPictureDescription")((HostPicture)p, d);
     },
     [](Host& h, void* p) { P<void (*)(HostPicture)>(h, "unlockPictureDescription")((HostPicture)p); },
     [](Host& h, void* p) { return h.descriptionLocks((HostPicture)p); }},
};

class WithoutALock : public ::testing::TestWithParam<LockPair> {};

// Covers three handles: one never locked, one that arrives with a lock, and one whose lock
// function appears between two takes. In each case there are as many give-backs as the caller
// believes it owes, and the plugin has to work out which of them may reach the host.
TEST_P(WithoutALock, OnlyWhatWasHeldIsGivenBack) {
  const LockPair& c = GetParam();
  Host h(standin::Library::Probe);
  h.without(c.lock);
  h.start();
  // Taken before the first failed lock, because the plugin may allocate memory to remember such
  // locks. The count must be back at this value at the end.
  const size_t blocks = h.calls().liveBlocks.size();
  void* a = c.handle(h);
  c.take(h, a);
  c.take(h, a);
  // Both takes failed, so neither give-back may be passed on; the host would otherwise lose locks
  // that the plugin never took.
  c.giveBack(h, a);
  c.giveBack(h, a);
  EXPECT_EQ(c.count(h, a), 0);
  if (c.owned) {
    void* o = c.owned(h);
    ASSERT_NE(o, nullptr);
    // The result came with one lock and this take adds none. Of the two give-backs, one answers
    // the failed take and the other releases the lock that came with the result, which brings the
    // host's count to 0.
    c.take(h, o);
    c.giveBack(h, o);
    c.giveBack(h, o);
    EXPECT_EQ(c.count(h, o), 0) << "the owned result's lock is given back";
  }
  void* b = c.handle(h);
  // This take fails and the next one, after the restore, succeeds, so the host counts 1. Two
  // give-backs follow, but only one may reach the host: the count ends at 0 and not below.
  c.take(h, b);
  h.restore(c.lock);
  c.take(h, b);
  EXPECT_EQ(c.count(h, b), 1);
  c.giveBack(h, b);
  c.giveBack(h, b);
  EXPECT_EQ(c.count(h, b), 0);
  EXPECT_EQ(h.calls().liveBlocks.size(), blocks) << "nothing is left of what the plugin kept in memory";
  EXPECT_THAT(h.shutdown(), IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(Pairs, WithoutALock, ::testing::ValuesIn(lockPairs),
                         [](const ::testing::TestParamInfo<LockPair>& i) { return std::string(i.param.lock); });

// The counterpart of the fallback table: with nothing missing, each value must arrive unchanged.
// The numbers differ from the fallbacks, for instance 128, 13 and 0x600 where a missing entry
// point gives 0.
TEST(HostServices, PresentEntryPointsPassArgumentsAndResults) {
  Host h(standin::Library::Probe);
  h.charset = 128;
  h.defaultFontSize = 13;
  h.start();
  EXPECT_EQ(P<int32_t (*)()>(h, "QIXOGetWin32Charset")(), 128);
  EXPECT_EQ(P<int32_t (*)()>(h, "PluginDefaultControlFontSize")(), 13);
  EXPECT_EQ(P<double (*)()>(h, "QIXOGetQXVersion")(), 2007.04);
  HostString s = h.string("#title", 0x600);
  h.constants["#title"] = "Resolved";
  HostString r = P<HostString (*)(HostString)>(h, "PluginInterpretConstantValue")(s);
  EXPECT_EQ(h.text(r), "Resolved");
  EXPECT_EQ(P<uint32_t (*)(HostString)>(h, "QIXOGetStringEncoding")(s), 0x600u);
  EXPECT_STREQ(P<const char* (*)(HostString)>(h, "StringGetCString")(s), "#title");
  // The interpreted string is handed over with a lock, which the caller must give back before
  // shutdown.
  P<void (*)(HostString)>(h, "QIXOUnlockString")(r);
  standin::Offscreen& g = h.offscreen(4, 4, 3, 5);
  int32_t x = 0, y = 0;
  P<void (*)(GraphicsContext, int32_t*, int32_t*)>(h, "QIXOGetGraphicsOrigin")(&g, &x, &y);
  EXPECT_EQ(x, 3);
  EXPECT_EQ(y, 5);
  EXPECT_THAT(h.shutdown(), IsEmpty());
}

// A wrapper keeps the address once it has found it, but a failed lookup is repeated at the next
// call. This lets an entry point that appears late still be used.
TEST(HostServices, AFoundEntryPointIsAskedForOnceAMissingOneAtEveryCall) {
  Host h(standin::Library::Probe);
  h.without("QIXOGetControlEnabled");
  h.start();
  auto charset = P<int32_t (*)()>(h, "QIXOGetWin32Charset");
  auto enabled = P<bool (*)(ControlInstance)>(h, "QIXOGetControlEnabled");
  for (int i = 0; i < 3; ++i) {
    charset();
    // A null instance will do here: with the entry point missing, the wrapper has nobody to pass
    // it to.
    enabled(nullptr);
  }
  EXPECT_EQ(h.lookups["QIXOGetWin32Charset"], 1);
  EXPECT_EQ(h.lookups["QIXOGetControlEnabled"], 3);
  // Once the host has it, the next call finds it and keeps it.
  h.restore("QIXOGetControlEnabled");
  Control& c = h.place("Separator", 0, 0, 50, 4);
  EXPECT_TRUE(enabled(c.instance()));
  EXPECT_TRUE(enabled(c.instance()));
  // Three failed lookups plus the one that succeeded. The second call after the restore uses the
  // kept address and adds none.
  EXPECT_EQ(h.lookups["QIXOGetControlEnabled"], 4);
  EXPECT_THAT(h.shutdown(), IsEmpty());
}

TEST(HostServices, ABooleanIsReadFromTheLowByteOnly) {
  // Host entry points answer Booleans in the low 8 bits; the rest of the word
  // may hold anything.
  Host h(standin::Library::Probe);
  // With false in the low byte the whole word is still 0x5A5A5A00, which is not zero. A wrapper
  // that tested the full word would read every false as true.
  h.booleanHighBits = 0x5A5A5A00;
  h.start();
  Control& c = h.place("Separator", 0, 0, 50, 4);
  c.visible = true;
  EXPECT_TRUE(P<bool (*)(ControlInstance)>(h, "GetControlVisible")(c.instance()));
  c.visible = false;
  EXPECT_FALSE(P<bool (*)(ControlInstance)>(h, "GetControlVisible")(c.instance()));
  c.enabled = false;
  EXPECT_FALSE(P<bool (*)(ControlInstance)>(h, "QIXOGetControlEnabled")(c.instance()));
  h.inRuntime = false;
  EXPECT_FALSE(P<bool (*)()>(h, "QIXOinRuntime")());
  EXPECT_THAT(h.shutdown(), IsEmpty());
}

// The mouse reaches user handlers counted from the control's corner. Host
// coordinates anywhere in 32 bits are passed on as their wrapping difference
// from the corner; the probe build traps on signed overflow, so computing
// that difference in signed arithmetic would end the test.
struct FarPointCase {
  const char* name;
  int left, top;
  int32_t x, y;
};

class FarPoints : public ::testing::TestWithParam<FarPointCase> {};

TEST_P(FarPoints, ArePassedOnAsWrappingDifferences) {
  const FarPointCase& c = GetParam();
  endTheProgramOnACrash("the mouse position overflowed");
  Host host(standin::Library::Probe);
  host.start();
  const int32_t dx = (int32_t)((uint32_t)c.x - (uint32_t)c.left), dy = (int32_t)((uint32_t)c.y - (uint32_t)c.top);
  for (const char* cls : {"Placard", "PopupArrow", "ImageWell"}) {
    Control& ctl = host.place(cls, c.left, c.top, 30, 30);
    ctl.on("MouseDown", 1);
    ctl.on("MouseDrag");
    ctl.on("MouseUp");
    EXPECT_TRUE(host.mouseDown(ctl, c.x, c.y)) << cls;
    host.mouseDrag(ctl, c.x, c.y);
    host.mouseUp(ctl, c.x, c.y);
    std::vector<standin::LogEntry> events = host.events(&ctl);
    ASSERT_EQ(events.size(), 3u) << cls;
    for (const standin::LogEntry& e : events)
      EXPECT_EQ(e.args, (std::vector<int32_t>{dx, dy})) << cls << " " << e.name;
  }
  EXPECT_THAT(host.shutdown(), IsEmpty());
}

// The first two rows leave the signed range at opposite ends. The third wraps in both directions
// at once: x gives -2147450881 and y gives 2147450881. The ordinary row gives 5 and 8, so plain
// subtraction is covered as well.
INSTANTIATE_TEST_SUITE_P(
    Points, FarPoints,
    ::testing::Values(FarPointCase{"largest_right_of_a_negative_corner", -10, -20, INT32_MAX, INT32_MAX - 5},
                      FarPointCase{"smallest_left_of_a_positive_corner", 10, 20, INT32_MIN, INT32_MIN + 5},
                      FarPointCase{"near_the_16_bit_corner", -32768, 32767, INT32_MAX, INT32_MIN},
                      FarPointCase{"ordinary", 30, 12, 35, 20}),
    [](const ::testing::TestParamInfo<FarPointCase>& i) { return std::string(i.param.name); });

}  // namespace

// A host without the lock entry points, and the heap failing the 8-byte note
// of a hold: the hold is noted all the same (or, once even that cannot be,
// costs at most one release each), and nothing else the plugin gives back is
// held back: every own graphics context of a press, the owned default caption
// and font.
TEST(HoldsWithoutALock, AFailedNoteWithholdsNothingElse) {
  Host h(standin::Library::Probe);
  h.without("QIXOLockString").without("QIXOLockObject");
  h.start();
  Control& b = h.place("BevelButton", 10, 10, 60, 22);
  h.calls().failAllocations = 2;
  h.calls().failOnlySize = 8;
  h.setHandle(b, "Caption", h.string("Held"));
  h.setHandle(b, "Icon", h.picture(8, 8, RGB(200, 40, 40)));
  ASSERT_EQ(h.calls().failedAllocations, 2) << "the notes of the caption's and the icon's holds were asked for";
  for (int i = 0; i < 3; ++i) {
    h.mouseDown(b, 40, 20);
    h.mouseUp(b, 40, 20);
  }
  EXPECT_THAT(h.violations(), IsEmpty());
  EXPECT_THAT(h.shutdown(), IsEmpty());
}

TEST(HoldsWithoutALock, NotesThatAllFailLeaveNoGraphicsContextHeld) {
  Host h(standin::Library::Probe);
  h.without("QIXOLockString").without("QIXOLockObject");
  h.start();
  Control& b = h.place("BevelButton", 10, 10, 60, 22);
  auto add = reinterpret_cast<void(__cdecl*)(ControlInstance, HostObject)>(
      h.methodEntry(b, "addActionNotificationReceiver(receiver As actionNotificationReceiver)"));
  h.calls().failAllocations = 1000;
  h.calls().failOnlySize = 8;
  for (int i = 0; i < 40; ++i) h.call("add", [&] { add(b.instance(), h.receiver(standin::format("r%d", i))); });
  ASSERT_EQ(h.calls().failedAllocations, 40);
  for (int i = 0; i < 3; ++i) {
    h.mouseDown(b, 40, 20);
    h.mouseUp(b, 40, 20);
  }
  EXPECT_THAT(h.violations(), IsEmpty()) << "every press gives its own graphics context back";
}

// The reserve of hold notes, on a host without the string lock entry point:
// the plugin's lock, unlock and owned default caption.
class HoldReserve : public ::testing::Test {
 protected:
  HoldReserve() {
    h.without("QIXOLockString");
    h.start();
    lock = P<void (*)(HostString)>(h, "QIXOLockString");
    unlock = P<void (*)(HostString)>(h, "QIXOUnlockString");
    caption = P<HostString (*)()>(h, "PluginDefaultControlCaption");
  }
  Host h{standin::Library::Probe};
  void (*lock)(HostString) = nullptr;
  void (*unlock)(HostString) = nullptr;
  HostString (*caption)() = nullptr;
};

// Without the string lock entry point and with every note of a hold failing,
// the holds are noted in the reserve, then in its nodes given back, and the
// one hold past the reserve costs one release and no more: after each, the
// owned default caption's release still reaches the host, and every hold is
// given up without a call.
TEST_F(HoldReserve, TheReserveAndItsSparesNoteHoldsAndALostNoteWithholdsOneRelease) {
  auto ownedReachesTheHost = [&](const char* after) {
    HostString o = caption();
    ASSERT_NE(o, nullptr);
    ASSERT_EQ(h.locks(o), 1);
    unlock(o);
    EXPECT_EQ(h.locks(o), 0) << "the owned caption is held back after " << after;
  };
  h.calls().failAllocations = 1000;
  h.calls().failOnlySize = 8;
  HostString a = h.string("first");
  lock(a);  // noted in the reserve's first node
  ownedReachesTheHost("a hold noted in the reserve");
  unlock(a);  // its node becomes the spare
  HostString b = h.string("second");
  lock(b);  // noted in the spare
  ownedReachesTheHost("a hold noted in the spare");
  unlock(b);
  HostString c = h.string("third");
  for (int i = 0; i < 33; ++i) lock(c);  // the spare, the other 31 reserve nodes, then one lost
  for (int i = 0; i < 33; ++i) unlock(c);
  ownedReachesTheHost("the releases of a lost hold");
  EXPECT_GE(h.calls().failedAllocations, 35);
  for (HostString s : {a, b, c}) EXPECT_EQ(h.locks(s), 0);
  EXPECT_THAT(h.violations(), IsEmpty()) << "no release of a lock the host never gave";
  EXPECT_THAT(h.shutdown(), IsEmpty());
}

// The reserve serves again and again: while every note of a hold fails, each
// round holds 32 strings at once, all noted (the owned default caption's
// release still reaches the host), and a 33rd, past the reserve, whose release
// is withheld in its place; releasing them in an order other than the holds'
// gives every node back for the next round. No node of the reserve is handed
// to the heap's free, which gives back only blocks the heap gave.
TEST_F(HoldReserve, EveryNodeOfTheReserveServesAgainAfterItsRelease) {
  HostString held[32];
  for (int i = 0; i < 32; ++i) held[i] = h.string(standin::format("held %d", i));
  HostString past = h.string("past the reserve");
  interpose::Interposer& heap = h.calls();
  heap.failAllocations = 100000;
  heap.failOnlySize = 8;
  const std::map<void*, size_t> blocks = heap.liveBlocks;
  const long frees = heap.freeCalls;
  for (int round = 1; round <= 3; ++round) {
    for (HostString s : held) lock(s);
    HostString o = caption();
    ASSERT_NE(o, nullptr);
    unlock(o);
    EXPECT_EQ(h.locks(o), 0) << "round " << round << ": a hold of the 32 was not noted";
    lock(past);
    unlock(past);
    for (int i = 1; i < 32; i += 2) unlock(held[i]);
    for (int i = 0; i < 32; i += 2) unlock(held[i]);
    size_t givenBack = 0;
    for (const auto& b : blocks) givenBack += heap.liveBlocks.count(b.first) ? 0 : 1;
    ASSERT_EQ(heap.freeCalls - frees, (long)givenBack)
        << "round " << round << ": a free of a block the heap never gave";
  }
  for (HostString s : held) EXPECT_EQ(h.locks(s), 0);
  EXPECT_THAT(h.violations(), IsEmpty());
  EXPECT_THAT(h.shutdown(), IsEmpty());
}
