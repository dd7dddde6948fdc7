// The stand-in host catches the faults a plugin can make: each deliberate
// fault of the probe library must show up as a violation.
#include "tests/support/fixture.h"

using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;

namespace {

struct FaultCase {
  const char* name;
  std::function<void(Host&)> run;
  const char* reported;  // part of the violation text
};

class RigCatches : public ::testing::TestWithParam<FaultCase> {};

TEST_P(RigCatches, Fault) {
  Host h(standin::Library::Probe);
  h.start();
  GetParam().run(h);
  std::vector<std::string> v = h.shutdown();
  std::string all;
  for (const std::string& s : v) all += s + "\n";
  EXPECT_THAT(all, HasSubstr(GetParam().reported));
}

INSTANTIATE_TEST_SUITE_P(
    Faults, RigCatches,
    ::testing::Values(
        FaultCase{"leaked_pen",
                  [](Host& h) { h.call("leak", [&] { h.probe<void (*)()>("fault.leakPen")(); }); },
                  "GDI object(s) created and not deleted"},
        FaultCase{"stock_object_deleted",
                  [](Host& h) { h.call("stock", [&] { h.probe<void (*)()>("fault.deleteStockBrush")(); }); },
                  "stock object"},
        FaultCase{"brush_left_selected",
                  [](Host& h) {
                    standin::Offscreen& g = h.offscreen(4, 4);
                    h.call("select", [&] { h.probe<void (*)(HDC)>("fault.leaveBrushSelected")(g.dc); });
                    h.checkRestored(&g, "off-screen");
                  },
                  "brush not restored"},
        FaultCase{"deleted_while_selected",
                  [](Host& h) {
                    standin::Offscreen& g = h.offscreen(4, 4);
                    h.call("select", [&] { h.probe<void (*)(HDC)>("fault.leaveBrushSelected")(g.dc); });
                  },
                  "still selected"},
        FaultCase{"clip_left_set",
                  [](Host& h) {
                    standin::Offscreen& g = h.offscreen(4, 4);
                    h.probe<void (*)(HDC)>("fault.leaveClipRegion")(g.dc);
                    h.checkRestored(&g, "off-screen");
                  },
                  "clip region not restored"},
        FaultCase{"unlocked_twice",
                  [](Host& h) { h.probe<void (*)(HostString)>("fault.unlockTwice")(h.string("x")); },
                  "unlocked more often than locked"},
        FaultCase{"lock_kept",
                  [](Host& h) { h.probe<void (*)(HostString)>("fault.lockAndKeep")(h.string("kept")); },
                  "string 'kept' has 1 lock(s)"},
        FaultCase{"own_graphics_kept",
                  [](Host& h) {
                    Control& c = h.place("Separator", 0, 0, 20, 4);
                    h.call("draw", [&] { h.probe<void (*)(ControlInstance)>("fault.keepOwnGraphics")(c.instance()); });
                  },
                  "own graphics context not released"}),
    [](const ::testing::TestParamInfo<FaultCase>& i) { return std::string(i.param.name); });

TEST(Rig, ACleanRunReportsNothing) {
  Host h(standin::Library::Probe);
  h.start();
  Control& c = h.place("Separator", 0, 0, 20, 4);
  h.paint(c);
  EXPECT_THAT(h.shutdown(), IsEmpty());
}

TEST(Rig, StoredValuesArriveBetweenCreateAndOpened) {
  Host h;
  h.start();
  // create clears AcceptFocus; the stored value must come after it.
  Control& t = h.place("DisclosureTriangle", 0, 0, 18, 18, {.stored = [](Host& host, Control& c) {
                         host.setBool(c, "AcceptFocus", true);
                         host.setBool(c, "Value", true);
                       }});
  EXPECT_EQ(h.get(t, "AcceptFocus"), 1u);
  EXPECT_EQ(h.get(t, "Value"), 1u);
  EXPECT_THAT(h.shutdown(), IsEmpty());
}

TEST(Rig, RedrawContextAddressesWindowCoordinatesWithTheDeviceOriginAtTheControl) {
  Host h;
  h.start();
  Control& c = h.place("Separator", 40, 30, 20, 4);
  h.paint(c);
  // The line pair lands at the control's place in the window...
  EXPECT_EQ(h.mainWindow().pixel(40, 32), sysColor(COLOR_BTNSHADOW));
  // ...and nothing outside the control's bounds is painted by a redraw.
  h.setBounds(c, 40, 30, 20, 2);  // highlight row falls just below the bounds
  h.mainWindow().fill(RGB(0x12, 0x34, 0x56));
  h.paint(c);
  EXPECT_EQ(h.mainWindow().pixel(40, 31), sysColor(COLOR_BTNSHADOW));
  EXPECT_EQ(h.mainWindow().pixel(40, 32), RGB(0x12, 0x34, 0x56));
  EXPECT_THAT(h.shutdown(), IsEmpty());
}

}  // namespace
