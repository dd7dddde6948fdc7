// The stand-in host catches the faults a plugin can make: each deliberate
// fault of the probe library must show up as a violation.
#include "tests/support/fixture.h"

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;

namespace {

// One row of the fault table. `run` gets a host that has already started and commits a single
// misuse on it. `reported` only has to occur somewhere in the violations, so further violations
// caused by the same misuse don't fail the row.
struct FaultCase {
  const char* name;
  std::function<void(Host&)> run;
  const char* reported;  // part of the violation text
};

class RigCatches : public ::testing::TestWithParam<FaultCase> {};

// A host entry point as the plugin resolves it.
template <class Fn>
Fn entry(Host& h, const char* name) {
  // The cast is unchecked: `Fn` must match the entry point's real signature, because neither the
  // compiler nor the lookup by name notices a mismatch.
  return reinterpret_cast<Fn>(h.resolve(name));
}

// A deliberate misuse: the control's class as the host sees it, with one
// behaviour slot taken by a fault of the probe library.
void replaceSlot(Control& c, const std::function<void(BehaviourTable&)>& replace) {
  // Both copies are static because the control goes on pointing at them after this function
  // returns. There is one pair for the whole test program, so replacing a slot of a second control
  // would also change the class seen by the first; each test here replaces the slots of one
  // control only.
  static ControlDefinition record;
  static BehaviourTable behaviour;
  // The definition and its table are both copied before anything is changed. Editing through
  // `c.record` directly would alter the table shared by every control of the class.
  record = *c.record;
  behaviour = *record.behaviour;
  replace(behaviour);
  record.behaviour = &behaviour;
  // Only this control is pointed at the altered copy, and only once the copy is complete;
  // `h.record(name)` is not redirected by it.
  c.record = &record;
}

// The signature shared by the paint and paintOffscreen slots. One drawing fault can therefore be
// placed in either slot or called directly with a null context.
typedef void (*DrawFault)(ControlInstance, GraphicsContext);

// Runs one row against a fresh host on the probe library, since the plain plugin has no faults to
// look up. The violations are read from `shutdown`, so things that can only be judged at the end,
// such as a leaked pen or a kept lock, are included. Joining them with a newline after each keeps
// the expected text from matching across two neighbouring violations.
TEST_P(RigCatches, Fault) {
  Host h(standin::Library::Probe);
  h.start();
  GetParam().run(h);
  std::vector<std::string> v = h.shutdown();
  std::string all;
  for (const std::string& s : v) all += s + "\n";
  EXPECT_THAT(all, HasSubstr(GetParam().reported));
}

// The row name becomes part of the test's name, so it must be unique and made of letters, digits
// and underscores only.
INSTANTIATE_TEST_SUITE_P(
    Faults, RigCatches,
    ::testing::Values(
        FaultCase{"leaked_pen", [](Host& h) { h.call("leak", [&] { h.probe<void (*)()>("fault.leakPen")(); }); },
                  "GDI object(s) created and not deleted"},
        FaultCase{"stock_object_deleted",
                  [](Host& h) { h.call("stock", [&] { h.probe<void (*)()>("fault.deleteStockBrush")(); }); },
                  "stock object"},
        FaultCase{"brush_left_selected",
                  [](Host& h) {
                    standin::Offscreen& g = h.offscreen(4, 4);
                    h.call("select", [&] { h.probe<void (*)(HDC)>("fault.leaveBrushSelected")(g.dc); });
                    // The check for restored state is asked for explicitly, after the call that
                    // left the brush selected.
                    h.checkRestored(&g, "off-screen");
                  },
                  "brush not restored"},
        FaultCase{"deleted_while_selected",
                  [](Host& h) {
                    // The same fault as in the row before, which breaks two rules at once: it
                    // leaves a brush selected and deletes it in that state. This row looks for the
                    // report of the deletion, so it needs no `checkRestored`.
                    standin::Offscreen& g = h.offscreen(4, 4);
                    h.call("select", [&] { h.probe<void (*)(HDC)>("fault.leaveBrushSelected")(g.dc); });
                  },
                  "still selected"},
        FaultCase{"clip_left_set",
                  [](Host& h) {
                    standin::Offscreen& g = h.offscreen(4, 4);
                    // SelectClipRgn works on a copy of the region, so the fault's own DeleteObject
                    // is correct and the clip left on the DC is the only thing to report.
                    h.probe<void (*)(HDC)>("fault.leaveClipRegion")(g.dc);
                    h.checkRestored(&g, "off-screen");
                  },
                  "clip region not restored"},
        FaultCase{"unlocked_twice",
                  [](Host& h) { h.probe<void (*)(HostString)>("fault.unlockTwice")(h.string("x")); },
                  "unlocked more often than locked"},
        FaultCase{"lock_kept", [](Host& h) { h.probe<void (*)(HostString)>("fault.lockAndKeep")(h.string("kept")); },
                  "string 'kept' has 1 lock(s)"},
        FaultCase{"own_graphics_kept",
                  [](Host& h) {
                    Control& c = h.place("Separator", 0, 0, 20, 4);
                    h.call("draw",
                           [&] { h.probe<void (*)(ControlInstance)>("fault.keepOwnGraphics")(c.instance()); });
                  },
                  "own graphics context not released"},
        FaultCase{"own_graphics_used_after_its_release",
                  [](Host& h) {
                    Control& c = h.place("Placard", 0, 0, 20, 20);
                    h.call("draw", [&] {
                      // The context is taken and released through the host's entry points, then
                      // its stale handle is used once more. All three steps stay inside one call.
                      GraphicsContext g =
                          entry<GraphicsContext (*)(ControlInstance)>(h, "QIXOGetControlGraphics")(c.instance());
                      entry<void (*)(HostObject)>(h, "QIXOUnlockObject")(g);
                      entry<HDC (*)(GraphicsContext)>(h, "QIXOGraphicsDC")(g);
                    });
                  },
                  "QIXOGraphicsDC on a graphics context that is not live"},
        FaultCase{"lock_on_a_redraw_context_kept_past_the_redraw",
                  [](Host& h) {
                    Control& c = h.place("Separator", 0, 0, 20, 4);
                    replaceSlot(c, [](BehaviourTable& b) {
                      // The lambda captures nothing, as a slot needs a plain function, so it
                      // reaches the host through `Host::current()` instead of `h`.
                      b.paint = [](ControlInstance, GraphicsContext g) {
                        entry<void (*)(HostObject)>(*Host::current(), "QIXOLockObject")(g);
                      };
                    });
                    h.paint(c);
                  },
                  "object 'redraw context' has 1 lock(s) of the plugin left"},
        FaultCase{"drawn_outside_in_a_redraw",
                  [](Host& h) {
                    Control& c = h.place("Separator", 40, 30, 20, 4);
                    // The right edge is exclusive: a control at left 40 and 20 wide covers columns
                    // 40 to 59, so the fault's pixel at `b.right` lands on column 60, the first
                    // one outside. At 4 high this Separator is not one of the thin ones that may
                    // draw beside their bounds.
                    replaceSlot(c, [&](BehaviourTable& b) { b.paint = h.probe<DrawFault>("fault.drawOutside"); });
                    h.paint(c);
                  },
                  "Separator: paint drew outside its bounds: 1 pixel(s), the first at (60, 30)"},
        FaultCase{"drawn_outside_an_own_context",
                  [](Host& h) {
                    Control& c = h.place("Placard", 40, 30, 20, 20);
                    // No slot is replaced here: the null context makes the fault draw through the
                    // control's own graphics, outside any redraw.
                    h.call("draw", [&] { h.probe<DrawFault>("fault.drawOutside")(c.instance(), nullptr); });
                  },
                  "Placard: own graphics context drew outside its bounds: 1 pixel(s), the first at (60, 30)"},
        FaultCase{"drawn_outside_off_screen",
                  [](Host& h) {
                    Control& c = h.place("PopupArrow", 40, 30, 10, 10);
                    replaceSlot(
                        c, [&](BehaviourTable& b) { b.paintOffscreen = h.probe<DrawFault>("fault.drawOutside"); });
                    // The reported point is in window coordinates, 40 + 10 = 50 across and 30
                    // down; the 5, 5 given to the off-screen context does not show in it.
                    h.paintOffscreen(c, h.offscreen(100, 80, 5, 5));
                  },
                  "PopupArrow: paintOffscreen drew outside its bounds: 1 pixel(s), the first at (50, 30)"},
        FaultCase{"boolean_with_garbage_above_the_low_byte",
                  [](Host& h) {
                    Control& c = h.place("Placard", 0, 0, 20, 20);
                    replaceSlot(
                        c, [&](BehaviourTable& b) { b.mouseDown = h.probe<MouseDownSlot>("fault.garbageBoolean"); });
                    // 0x100 has a low byte of zero but is not zero as a word, so an answer meant
                    // as false is taken as true. The row expects both that effect and the
                    // violation.
                    EXPECT_TRUE(h.mouseDown(c, 5, 5)) << "the host tests the whole word";
                  },
                  "Placard: mouseDown answered 0x100, not a Boolean 0 or 1"},
        FaultCase{"another_class_event_word",
                  [](Host& h) {
                    Control& c = h.place("Placard", 0, 0, 20, 20);
                    c.on("MouseDown", 1u);
                    // The Placard does have a MouseDown handler, yet a word taken from
                    // PopupArrow's record must still find nothing.
                    const uint32_t word = h.record("PopupArrow")->events[0].hostEventWord;
                    EXPECT_EQ(h.probe<void* (*)(ControlInstance, uint32_t)>("GetEventInstance")(c.instance(), word),
                              nullptr);
                  },
                  "Placard: GetEventInstance with event word"},
        FaultCase{"data_through_another_class_record",
                  [](Host& h) {
                    // The arrows' focus notice, given a triangle: it finds its
                    // data through the LittleArrows record's offset.
                    Control& c = h.place("DisclosureTriangle", 0, 0, 18, 18);
                    h.focusLost(c);
                    h.call("focusGained", [&] { h.record("LittleArrows")->behaviour->focusGained(c.instance()); });
                  },
                  "DisclosureTriangle: the host's part of the control instance written"}),
    [](const ::testing::TestParamInfo<FaultCase>& i) { return std::string(i.param.name); });

// The one place a control may draw outside its bounds: a Separator too thin
// for its line pair draws the second line just beside them, on the row below
// a horizontal pair or the column right of a vertical one, over the line's
// extent. Nothing else beside the bounds is allowed, nor to another class.
struct BesideCase {
  const char* name;
  const char* cls;
  int left, top, width, height;
  // Serves twice: as the point handed to the drawing fault and as the point expected in the
  // violation.
  int x, y;  // the pixel drawn, in window coordinates
  bool allowed;
};

class RigBesideTheBounds : public ::testing::TestWithParam<BesideCase> {};

// The replaced paintOffscreen draws a single pixel and nothing else, so the outcome depends only
// on where that pixel lies relative to the control. A refused pixel must give exactly one
// violation, and an allowed one none at all.
TEST_P(RigBesideTheBounds, OnlyTheSecondLineOfAThinSeparator) {
  const BesideCase& k = GetParam();
  Host h(standin::Library::Probe);
  h.start();
  Control& c = h.place(k.cls, k.left, k.top, k.width, k.height);
  replaceSlot(c, [&](BehaviourTable& b) { b.paintOffscreen = h.probe<DrawFault>("fault.drawPixel"); });
  // The point is kept in a variable of the probe library, as a paint slot has no parameter for it,
  // so it must be set before the paint that reads it.
  h.probe<void (*)(int32_t, int32_t)>("fault.setPixelPoint")(k.x, k.y);
  h.paintOffscreen(c, h.offscreen(100, 80));
  if (k.allowed)
    EXPECT_THAT(h.shutdown(), IsEmpty());
  else
    EXPECT_THAT(h.shutdown(),
                ElementsAre(HasSubstr(standin::format(
                    "paintOffscreen drew outside its bounds: 1 pixel(s), the first at (%d, %d)", k.x, k.y))));
}

// A Separator at (40, 30) sized 20 by 2 covers columns 40 to 59 and rows 30 and 31. Its second
// line may use row 32 from column 40 to 59, so 39 and 60 are refused, as is row 33. At 3 high the
// pair fits inside, and the row below is refused as well. Rows with a negative top or left put the
// control just off the window's edge, where the line beside it can be the first visible one: top
// -1 and 1 high allows row 0 but not row 1.
INSTANTIATE_TEST_SUITE_P(
    Pixels, RigBesideTheBounds,
    ::testing::Values(
        BesideCase{"row_below_two_high_first", "Separator", 40, 30, 20, 2, 40, 32, true},
        BesideCase{"row_below_two_high_last", "Separator", 40, 30, 20, 2, 59, 32, true},
        BesideCase{"row_below_one_high", "Separator", 40, 30, 20, 1, 50, 31, true},
        BesideCase{"column_right_two_wide", "Separator", 40, 30, 2, 20, 42, 49, true},
        BesideCase{"row_below_past_the_line_end", "Separator", 40, 30, 20, 2, 60, 32, false},
        BesideCase{"row_below_before_the_line_start", "Separator", 40, 30, 20, 2, 39, 32, false},
        BesideCase{"two_rows_below", "Separator", 40, 30, 20, 2, 40, 33, false},
        BesideCase{"row_above", "Separator", 40, 30, 20, 2, 40, 29, false},
        BesideCase{"column_right_of_a_horizontal_pair", "Separator", 40, 30, 20, 2, 60, 30, false},
        BesideCase{"row_below_three_high", "Separator", 40, 30, 20, 3, 40, 33, false},
        BesideCase{"column_right_past_the_line_end", "Separator", 40, 30, 2, 20, 42, 50, false},
        BesideCase{"row_below_a_vertical_pair", "Separator", 40, 30, 2, 20, 40, 50, false},
        BesideCase{"row_below_another_class", "Placard", 40, 30, 20, 2, 40, 32, false},
        BesideCase{"row_below_one_high_at_top_minus_one", "Separator", 40, -1, 20, 1, 50, 0, true},
        BesideCase{"two_rows_below_one_high_at_top_minus_one", "Separator", 40, -1, 20, 1, 50, 1, false},
        BesideCase{"row_below_one_high_at_top_minus_three", "Separator", 40, -3, 20, 1, 50, -1, true},
        BesideCase{"row_below_two_high_at_top_minus_two", "Separator", 40, -2, 20, 2, 50, 0, true},
        BesideCase{"column_right_one_wide_at_left_minus_one", "Separator", -1, 30, 1, 20, 0, 40, true},
        BesideCase{"two_columns_right_one_wide_at_left_minus_one", "Separator", -1, 30, 1, 20, 1, 40, false}),
    [](const ::testing::TestParamInfo<BesideCase>& i) { return std::string(i.param.name); });

// A context that ends with no lock of the plugin left is forgotten whole: its
// handle reads as unknown at once, and lending contexts again and again keeps
// no more of them.
TEST(Rig, AnEndedContextIsForgottenWhole) {
  Host h(standin::Library::Probe);
  h.start();
  Control& c = h.place("Placard", 0, 0, 20, 20);
  // Static so that the paint lambda can store the handle without capturing anything.
  static GraphicsContext lent = nullptr;
  replaceSlot(c, [](BehaviourTable& b) { b.paint = [](ControlInstance, GraphicsContext g) { lent = g; }; });
  auto own = entry<GraphicsContext (*)(ControlInstance)>(h, "QIXOGetControlGraphics");
  auto unlock = entry<void (*)(HostObject)>(h, "QIXOUnlockObject");
  // The baseline is taken after the control is placed, so whatever the host tracks for the control
  // itself is already counted.
  const size_t kept = h.trackedObjects();
  for (int i = 0; i < 100; ++i) {
    h.paint(c);
    // Shows on the first round that the replaced slot really ran; without it, the next check could
    // pass on a null handle.
    ASSERT_NE(lent, nullptr);
    EXPECT_EQ(h.tracked(lent), nullptr) << "the redraw context after its redraw";
    h.call("draw", [&] {
      GraphicsContext g = own(c.instance());
      // This unlock ends the context, so the handle has to be unknown already inside the same
      // call, not merely once the call is over.
      unlock(g);
      EXPECT_EQ(h.tracked(g), nullptr) << "the own context after its release";
    });
  }
  // One object left behind per round would raise the count by 100 or more, so an exact match shows
  // that nothing accumulates.
  EXPECT_EQ(h.trackedObjects(), kept);
  EXPECT_THAT(h.shutdown(), IsEmpty());
}

// The counterpart to the fault rows: the same probe library with no slot replaced must stay
// silent, or a violation there would prove little about the fault.
TEST(Rig, ACleanRunReportsNothing) {
  Host h(standin::Library::Probe);
  h.start();
  Control& c = h.place("Separator", 0, 0, 20, 4);
  h.paint(c);
  EXPECT_THAT(h.shutdown(), IsEmpty());
}

// More controls are made and destroyed over a window's life (every re-creation)
// than the host has event thunks: a destroyed control's are bound afresh.
TEST(Rig, ControlsMadeAgainAndAgainStillReachTheirHandlers) {
  Host h;
  h.start();
  const int rounds = 300;  // more than the host's 256 event thunks
  int fired = 0;
  for (int round = 0; round < rounds; ++round) {
    Control& c = h.place("Placard", 0, 0, 20, 20);
    // The comma expression counts the event and then answers 0 to the control.
    c.on("MouseDown", [&](Control&, const std::vector<int32_t>&) { return ++fired, 0u; });
    h.mouseDown(c, 5, 5);
    // Destroying the control in each round is what frees its thunk. If thunks were kept, the host
    // would run out after 256 rounds at the latest and `fired` would fall short of 300.
    h.destroy(c);
  }
  EXPECT_EQ(fired, rounds);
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
  // Read after placing has finished, so this also shows that no later step of it overwrote the
  // stored values.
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
  // ...while a clip region in device coordinates counts from the control's corner.
  h.mainWindow().fill(RGB(0x12, 0x34, 0x56));
  // In device coordinates, with an exclusive right edge: columns 0 to 4 are window columns 40 to
  // 44. Column 44 is therefore repainted, while 45 keeps the fill colour that wiped out the first
  // paint.
  const RECT firstFiveColumns = {0, 0, 5, 4};
  h.paint(c, &firstFiveColumns);
  EXPECT_EQ(h.mainWindow().pixel(44, 32), sysColor(COLOR_BTNSHADOW));
  EXPECT_EQ(h.mainWindow().pixel(45, 32), RGB(0x12, 0x34, 0x56));
  EXPECT_THAT(h.shutdown(), IsEmpty());
}

TEST(Rig, EveryClassHasItsOwnLargeInstanceOffsetAndPairsShareTheirs) {
  Host h;
  h.start();
  std::map<uint32_t, std::set<std::string>> classesAt;
  for (ControlDefinition* r : h.registered) {
    // An offset this large makes a plugin that ignores it, or assumes a small one, miss its data
    // by a wide margin.
    EXPECT_GT(h.instanceOffsetOf(r), 0x10000u) << r->className;
    EXPECT_EQ(r->instanceDataOffset, h.instanceOffsetOf(r)) << r->className;
    classesAt[r->instanceDataOffset].insert(r->className);
  }
  // Two pairs share an offset, and each pair turns two classes into one key, hence two fewer keys
  // than classes. The count alone would accept any two sharings; together with the two equalities
  // below it rules out every other one.
  EXPECT_EQ(classesAt.size(), h.registered.size() - 2);
  EXPECT_EQ(h.record("ChasingArrows")->instanceDataOffset, h.record("ProgressWheel")->instanceDataOffset);
  EXPECT_EQ(h.record("LittleArrows")->instanceDataOffset, h.record("UpDownArrows")->instanceDataOffset);
  EXPECT_THAT(h.shutdown(), IsEmpty());
}

}  // namespace
