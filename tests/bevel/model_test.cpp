// BevelButton model: defaults, accessors, the caption and its shortcut, the
// icon's holds, the menu rows and their methods, and what destroy gives back.
#include <functional>

#include "tests/bevel/bevel_fixture.h"

namespace bevel {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Fixture for the button's model tests, and the home of the row helpers the scripts below use.
// Each helper looks up a method entry of the control by its declaration text, casts it to one of
// the function types here and runs it inside host.call under a short label. Tests then compare the
// control's fields, the lock counts of strings and pictures, the host's log and the count of live
// heap blocks. The helpers are public because the script table calls them from outside the class.
class BevelModel : public BevelTest {
 public:
  // These must match the plugin's entries in calling convention and argument order, with the
  // control instance first. The entries are reached through reinterpret_cast, so the compiler
  // checks none of it.
  typedef void(__cdecl* Plain)(ControlInstance);
  typedef void(__cdecl* WithString)(ControlInstance, HostString);
  typedef void(__cdecl* WithRow)(ControlInstance, int32_t);
  typedef void(__cdecl* WithRowAndString)(ControlInstance, int32_t, HostString);
  typedef HostString(__cdecl* ListFn)(ControlInstance, int32_t);

  // The declaration text is the lookup key, and assignForm picks the entry that stores a value
  // over the one that reads it. Fn has to fit that choice: List is a ListFn when read but a
  // WithRowAndString when assigned. The declaration is printed when no entry is found.
  template <class Fn>
  Fn method(Control& c, const char* declaration, bool assignForm = false) {
    void* entry = host.methodEntry(c, declaration, assignForm);
    EXPECT_NE(entry, nullptr) << declaration;
    return reinterpret_cast<Fn>(entry);
  }
  void addRow(Control& c, HostString s) {
    host.call("AddRow", [&] { method<WithString>(c, "AddRow(text As String)")(c.instance(), s); });
  }
  void addSeparator(Control& c) {
    host.call("AddSeparator", [&] { method<Plain>(c, "AddSeparator")(c.instance()); });
  }
  void insertRow(Control& c, int32_t row, HostString s) {
    host.call("InsertRow", [&] {
      method<WithRowAndString>(c, "InsertRow(row As Integer, text As String)")(c.instance(), row, s);
    });
  }
  void removeRow(Control& c, int32_t row) {
    host.call("RemoveRow", [&] { method<WithRow>(c, "RemoveRow(row As Integer)")(c.instance(), row); });
  }
  void deleteAllRows(Control& c) {
    host.call("DeleteAllRows", [&] { method<Plain>(c, "DeleteAllRows")(c.instance()); });
  }
  // Same declaration as the getter in list(); only the true passed for assignForm selects the
  // storing entry, which takes the text as an extra last argument.
  void assignRow(Control& c, int32_t row, HostString s) {
    host.call("List assign",
              [&] { method<WithRowAndString>(c, "List(row As Integer) As String", true)(c.instance(), row, s); });
  }
  // List(row) as user code sees it: the text, "(separator)" for a null
  // result, the lock passed to the caller given back.
  std::string list(Control& c, int32_t row) {
    HostString s = nullptr;
    host.call("List", [&] { s = method<ListFn>(c, "List(row As Integer) As String")(c.instance(), row); });
    // A separator and a row out of range both come back null, so this result alone can't tell them
    // apart. Tests that care also look at host.raisedExceptions().
    if (!s) return "(null)";
    host.unlock(s, "List result");
    return host.text(s);
  }
  std::vector<std::string> allRows(Control& c, int count) {
    std::vector<std::string> out;
    for (int i = 0; i < count; ++i) out.push_back(list(c, i));
    return out;
  }
};

TEST_F(BevelModel, NewButtonHasACentredCaptionAndTheHostsDefaults) {
  // The defaults have to be set before button() creates the control, since its fields are filled
  // from them at creation.
  host.defaultCaption = "Untitled";
  host.defaultFont = "Geneva";
  host.defaultFontSize = 11;
  Control& b = button();
  EXPECT_EQ(host.text(b.field<HostString>(Caption)), "Untitled");
  // One lock: the button owns the default string and has to give it back when it is replaced or
  // when the button is destroyed.
  EXPECT_EQ(host.locks(b.field<HostString>(Caption)), 1);
  EXPECT_EQ(host.text(b.field<HostString>(TextFont)), "Geneva");
  EXPECT_EQ(host.locks(b.field<HostString>(TextFont)), 1);
  EXPECT_EQ(field32(b, TextSize), 11);
  EXPECT_EQ(field32(b, CaptionAlign), 3);
  EXPECT_EQ(field32(b, CaptionPlacement), 1);
  for (Field f : {HasMenu, IconAlign, Rows, Icon, IconDX, IconDY, CaptionDelta, Bevel, ButtonType, Receivers})
    EXPECT_EQ(field32(b, f), 0) << "offset " << f;
  // These fields are one byte each. Reading them with field32 would pull in the neighbouring
  // bytes.
  for (Field f : {Value, AcceptFocus, Focused, Pressed, Hot, UserTracking}) EXPECT_EQ(b.field<uint8_t>(f), 0);
  EXPECT_EQ(b.field<int16_t>(MenuValue), 0);
}

// Uses its own Host in place of the fixture, because the entry points must be taken away before
// start().
TEST(BevelModelBare, WithoutTheDefaultEntryPointsTheFieldsStayEmpty) {
  Host host;
  host.without("PluginDefaultControlCaption")
      .without("PluginDefaultControlFont")
      .without("PluginDefaultControlFontSize");
  host.start();
  Control& b = host.place("BevelButton", L, T, 60, 22);
  EXPECT_EQ(b.field<HostString>(Caption), nullptr);
  EXPECT_EQ(b.field<HostString>(TextFont), nullptr);
  EXPECT_EQ(b.field<int32_t>(TextSize), 0);
  host.paint(b);  // draws with the default size and no caption
  EXPECT_THAT(host.shutdown(), IsEmpty());
}

// A host without QIXOLockString: the button holds the strings it is handed
// without a lock and gives back only the owned defaults; what it hands a
// caller (the Caption getter's result, a row read with List) is the caller's,
// and nothing of it stays behind in the plugin.
using BevelWithoutLockString = StartLater<BevelModel>;

TEST_F(BevelWithoutLockString, GivesBackOnlyTheOwnedDefaults) {
  host.without("QIXOLockString");
  host.start();
  Control& b = button();
  // Both handles are kept here because the Caption field is overwritten below and the fields can't
  // be read once the button is destroyed.
  HostString caption = b.field<HostString>(Caption), font = b.field<HostString>(TextFont);
  // Counted before the row is added, so the final comparison covers the row's block and whatever
  // the getter and List calls might leave behind.
  const size_t blocks = trace().liveBlocks.size();
  HostString go = host.string("Go"), row = host.string("Row");
  host.get(b, "Caption");
  host.setHandle(b, "Caption", go);
  EXPECT_EQ(host.locks(caption), 0) << "the default caption is given back";
  host.get(b, "Caption");
  addRow(b, row);
  HostString listed = nullptr;
  host.call("List", [&] { listed = method<ListFn>(b, "List(row As Integer) As String")(b.instance(), 0); });
  // Compares handles, not texts: List returns the very string that was added.
  EXPECT_EQ(listed, row);
  host.destroy(b);
  EXPECT_EQ(host.locks(font), 0) << "the default font is given back";
  EXPECT_EQ(host.locks(go), 0);
  EXPECT_EQ(host.locks(row), 0);
  EXPECT_EQ(trace().liveBlocks.size(), blocks) << "heap blocks left in the plugin";
}

// The own setters of the layout properties store the 32-bit value and ask
// for a redraw; the standard ones are written by the host alone.
TEST_F(BevelModel, LayoutSettersStoreTheValueAndRedraw) {
  Control& b = button();
  const std::pair<const char*, Field> layout[] = {{"CaptionAlign", CaptionAlign},
                                                  {"CaptionPlacement", CaptionPlacement},
                                                  {"CaptionDelta", CaptionDelta},
                                                  {"IconAlign", IconAlign},
                                                  {"IconDX", IconDX},
                                                  {"IconDY", IconDY}};
  for (const auto& [name, offset] : layout) {
    host.clearLog();
    // Negative and too wide for 16 bits: a store cut to 16 bits would read back as 61072 or -4464,
    // so only a full signed 32-bit store passes.
    host.setInt(b, name, -70000);
    EXPECT_EQ(field32(b, offset), -70000) << name;
    EXPECT_EQ(logged(), std::vector<std::string>{"invalidate"}) << name;
  }
}

TEST_F(BevelModel, ValueKeepsTheLowByteAndFiresNoEvent) {
  Control& b = button();
  b.on("Action");
  // A marker that a store wider than one byte would overwrite.
  b.setField<uint8_t>(Value + 1, 0x5A);  // the neighbouring byte
  auto setter =
      reinterpret_cast<void(__cdecl*)(ControlInstance, uint32_t, uint32_t)>(host.property(b, "Value")->setter);
  // Called directly so that the whole 32-bit argument reaches the setter. 0x101 keeps its low byte
  // and stores 1, while 0x100 stores 0 although it is not zero, so the setter truncates and does
  // not test for nonzero.
  host.call("Value", [&] { setter(b.instance(), 34, 0x101); });
  EXPECT_EQ(b.field<uint8_t>(Value), 1);
  EXPECT_EQ(b.field<uint8_t>(Value + 1), 0x5A);
  host.call("Value", [&] { setter(b.instance(), 34, 0x100); });
  EXPECT_EQ(b.field<uint8_t>(Value), 0);
  // One redraw for each call and nothing else, even though the Action handler is attached.
  EXPECT_EQ(logged(), (std::vector<std::string>{"invalidate", "invalidate"}));
}

TEST_F(BevelModel, MenuValueIsSixteenBitsSignedWithoutARedraw) {
  Control& b = button();
  b.setField<uint8_t>(Value, 1);
  // Pairs of the value set and the value read back. 70000 - 65536 = 4464 shows the cut to 16 bits,
  // and 0x8000 coming back as -32768 shows the sign extension on reading.
  for (auto [set, read] : {std::pair<int32_t, int32_t>{70000, 4464}, {-1, -1}, {0x7FFF, 32767}, {0x8000, -32768}}) {
    host.setInt(b, "MenuValue", set);
    EXPECT_EQ((int32_t)host.get(b, "MenuValue"), read) << set;
  }
  EXPECT_EQ(b.field<uint8_t>(Value), 1) << "the neighbouring Value is untouched";
  EXPECT_THAT(logged(), IsEmpty());
}

TEST_F(BevelModel, TextFontSwapsItsHoldWithoutARedraw) {
  Control& b = button();
  HostString old = b.field<HostString>(TextFont);
  HostString font = host.string("Times");
  host.setHandle(b, "TextFont", font);
  EXPECT_EQ(host.locks(old), 0);
  EXPECT_EQ(host.locks(font), 1);
  EXPECT_THAT(logged(), IsEmpty());
  // Drops earlier calls so that the single CreateFontA expected below belongs to this paint.
  trace().clearTrace();
  host.paint(b);
  ASSERT_EQ(trace().calls("CreateFontA").size(), 1u);
  EXPECT_EQ(trace().calls("CreateFontA")[0].text, "Times New Roman") << "the next redraw uses it";
}

TEST_F(BevelModel, CaptionSetterHoldsTheTextAndHandsItsShortcutToTheHost) {
  host.constants["#kSave"] = "&Save";
  Control& b = button();
  HostString first = b.field<HostString>(Caption);
  HostString caption = host.string("#kSave");
  host.setHandle(b, "Caption", caption);
  EXPECT_EQ(host.locks(first), 0);
  EXPECT_EQ(host.locks(caption), 1);
  // Fatal on purpose: host.log[1] is read next and exists only if both entries were logged, the
  // redraw first.
  ASSERT_EQ(logged(), (std::vector<std::string>{"invalidate", "accelerator"}));
  EXPECT_EQ(host.log[1].name, "&Save") << "the text with its constant resolved";
  // The getter returns the stored handle, still naming the constant. Only the text passed on for
  // the shortcut is resolved.
  EXPECT_EQ(host.get(b, "Caption"), (uint32_t)(uintptr_t)caption) << "the caption as the user set it";

  // A constant that changes is followed.
  host.constants["#kSave"] = "Sa&ve";
  host.clearLog();
  // No setter runs here. The button has to resolve its stored caption again, which works only
  // because it kept the unresolved text.
  host.constantChanged(b);
  ASSERT_EQ(logged(), (std::vector<std::string>{"invalidate", "accelerator"}));
  EXPECT_EQ(host.log[1].name, "Sa&ve");
}

TEST_F(BevelModel, PlacedInEditorTakesTheHostsDefaultFont) {
  Control& b = button();
  HostString chosen = host.string("Courier");
  host.setHandle(b, "TextFont", chosen);
  // Changed after the button exists, so the new font and size can only come from the placement
  // call and not from creation. Placement replaces even a font that was set explicitly.
  host.defaultFont = "Tahoma";
  host.defaultFontSize = 13;
  host.placedInEditor(b);
  EXPECT_EQ(host.locks(chosen), 0);
  EXPECT_EQ(host.text(b.field<HostString>(TextFont)), "Tahoma");
  EXPECT_EQ(host.locks(b.field<HostString>(TextFont)), 1);
  EXPECT_EQ(field32(b, TextSize), 13);
}

TEST_F(BevelModel, IconHoldsThePictureAndItsDescription) {
  Control& b = button();
  HostPicture p = host.picture(16, 12, RGB(1, 2, 3), 0x5C);
  host.setHandle(b, "Icon", p);
  EXPECT_EQ(host.locks(p), 1);
  EXPECT_EQ(host.descriptionLocks(p), 1);
  // The picture is 16 by 12: the width is expected 8 bytes into the description and the height at
  // 12. The last argument given to host.picture is expected at 20.
  EXPECT_EQ(b.field<int32_t>(IconDescription + 8), 16);
  EXPECT_EQ(b.field<int32_t>(IconDescription + 12), 12);
  EXPECT_EQ(b.field<uint8_t>(IconDescription + 20), 0x5C);
  EXPECT_EQ(logged(), std::vector<std::string>{"invalidate"});

  // The same picture again: both holds given back first, then taken again.
  host.setHandle(b, "Icon", p);
  EXPECT_EQ(host.locks(p), 1);
  EXPECT_EQ(host.descriptionLocks(p), 1);

  // Setting null releases the picture and its description and takes no new hold.
  host.setHandle(b, "Icon", nullptr);
  EXPECT_EQ(host.locks(p), 0);
  EXPECT_EQ(host.descriptionLocks(p), 0);
  EXPECT_EQ(b.field<HostPicture>(Icon), nullptr);
}

// --- menu rows ---------------------------------------------------------------

struct RowScript {
  // Becomes the suffix of the test name, so it has to be unique and limited to letters, digits and
  // underscores.
  const char* name;
  // Gets the fixture, button and host as arguments, since the table is built before any test
  // object exists and its lambdas have nothing to capture.
  std::function<void(BevelModel&, Control&, Host&)> run;
  std::vector<std::string> rows;  // List(0) ... List(n - 1); "(null)" for a separator
};

class BevelRowScripts : public BevelModel, public ::testing::WithParamInterface<RowScript> {};

// Runs one script, then checks the resulting rows in three ways: by heap blocks, by text and by
// what happens just outside both ends. With three rows those ends are List(3) and List(-1).
TEST_P(BevelRowScripts, ListShowsTheRowsAndRaisesPastTheEnd) {
  const RowScript& s = GetParam();
  Control& b = button();
  const size_t blocks = trace().liveBlocks.size();
  s.run(*this, b, host);
  // A separator costs a block just as a text row does, and a removed row must have freed its own.
  EXPECT_EQ(trace().liveBlocks.size() - blocks, s.rows.size()) << "one heap block for each row held, none more";
  // Discards what the script logged, so the exceptions checked next come from reading the rows.
  host.clearLog();
  EXPECT_EQ(allRows(b, (int)s.rows.size()), s.rows);
  EXPECT_THAT(host.raisedExceptions(), IsEmpty());
  for (int32_t past : {(int32_t)s.rows.size(), -1}) {
    host.clearLog();
    EXPECT_EQ(list(b, past), "(null)");
    EXPECT_THAT(host.raisedExceptions(), ElementsAre("OutOfBoundsException")) << "List(" << past << ")";
  }
}

const RowScript rowScripts[] = {
    {"append_text_separator_text",
     [](BevelModel& t, Control& b, Host& h) {
       t.addRow(b, h.string("A"));
       t.addSeparator(b);
       t.addRow(b, h.string("B"));
     },
     {"A", "(null)", "B"}},
    {"insert_at_zero_puts_first",
     [](BevelModel& t, Control& b, Host& h) {
       t.addRow(b, h.string("A"));
       t.addRow(b, h.string("B"));
       t.insertRow(b, 0, h.string("X"));
     },
     {"X", "A", "B"}},
    {"insert_in_the_middle",
     [](BevelModel& t, Control& b, Host& h) {
       t.addRow(b, h.string("A"));
       t.addRow(b, h.string("B"));
       t.insertRow(b, 1, h.string("X"));
     },
     {"A", "X", "B"}},
    {"insert_past_the_end_appends",
     [](BevelModel& t, Control& b, Host& h) {
       t.addRow(b, h.string("A"));
       t.addSeparator(b);
       t.addRow(b, h.string("B"));
       // Far beyond the three rows present: the index is clamped and the text becomes row 3.
       t.insertRow(b, 99, h.string("Y"));
     },
     {"A", "(null)", "B", "Y"}},
    {"negative_insert_puts_first",
     [](BevelModel& t, Control& b, Host& h) {
       t.addRow(b, h.string("A"));
       // Any negative index acts as 0.
       t.insertRow(b, -5, h.string("Z"));
     },
     {"Z", "A"}},
    {"insert_into_an_empty_list",
     [](BevelModel& t, Control& b, Host& h) { t.insertRow(b, 3, h.string("Only")); },
     {"Only"}},
    {"remove_out_of_range_changes_nothing",
     [](BevelModel& t, Control& b, Host& h) {
       t.addRow(b, h.string("A"));
       t.addRow(b, h.string("B"));
       t.addRow(b, h.string("C"));
       // Checks only that the rows stay as they are; whether the call raises is not looked at
       // here.
       t.removeRow(b, 7);
       t.removeRow(b, -1);
     },
     {"A", "B", "C"}},
    {"remove_head_middle_and_tail",
     [](BevelModel& t, Control& b, Host& h) {
       for (const char* s : {"A", "B", "C", "D", "E"}) t.addRow(b, h.string(s));
       // Indices shift after each removal: A B C D E loses row 4 and leaves A B C D, loses row 0
       // and leaves B C D, then loses row 1, which is now C, and leaves B D.
       t.removeRow(b, 4);
       t.removeRow(b, 0);
       t.removeRow(b, 1);
     },
     {"B", "D"}},
    {"delete_all_then_add",
     [](BevelModel& t, Control& b, Host& h) {
       t.addRow(b, h.string("A"));
       t.addSeparator(b);
       // Adding afterwards shows that an emptied list starts again at row 0 with nothing of the
       // old rows linked to it.
       t.deleteAllRows(b);
       t.addRow(b, h.string("New"));
     },
     {"New"}},
    {"assign_replaces_the_text",
     [](BevelModel& t, Control& b, Host& h) {
       t.addRow(b, h.string("A"));
       t.addRow(b, h.string("B"));
       t.assignRow(b, 1, h.string("Changed"));
     },
     {"A", "Changed"}},
    {"assign_to_a_separator_gives_it_a_text",
     [](BevelModel& t, Control& b, Host& h) {
       t.addRow(b, h.string("A"));
       t.addSeparator(b);
       t.assignRow(b, 1, h.string("Hidden"));
     },
     {"A", "Hidden"}},
    {"the_same_text_in_two_rows",
     [](BevelModel& t, Control& b, Host& h) {
       HostString s = h.string("Twice");
       t.addRow(b, s);
       t.addRow(b, s);
       // Each row takes its own lock on the string, so removing one must release exactly one and
       // leave the other row's text held.
       EXPECT_EQ(h.locks(s), 2);
       t.removeRow(b, 0);
       EXPECT_EQ(h.locks(s), 1);
     },
     {"Twice"}},
};

INSTANTIATE_TEST_SUITE_P(Scripts, BevelRowScripts, ::testing::ValuesIn(rowScripts),
                         [](const ::testing::TestParamInfo<RowScript>& i) { return std::string(i.param.name); });

TEST_F(BevelModel, RowMethodsNeitherRedrawNorChangeMenuValue) {
  Control& b = button();
  // Stays 2 to the end although rows are inserted before it, removed and finally all deleted: the
  // number is not adjusted to follow a row.
  host.setInt(b, "MenuValue", 2);
  addRow(b, host.string("A"));
  insertRow(b, 0, host.string("B"));
  addSeparator(b);
  removeRow(b, 0);
  assignRow(b, 0, host.string("C"));
  deleteAllRows(b);
  EXPECT_THAT(logged(), IsEmpty());
  EXPECT_EQ((int32_t)host.get(b, "MenuValue"), 2);
}

TEST_F(BevelModel, AssignOutOfRangeRaisesAndHoldsNothing) {
  Control& b = button();
  addRow(b, host.string("A"));
  HostString s = host.string("Nowhere");
  // With one row present, 1 is the first index past the end. Each of the three calls raises once,
  // and none may keep a lock on the string it failed to store.
  for (int32_t row : {1, -1, 1000}) assignRow(b, row, s);
  EXPECT_EQ(host.locks(s), 0);
  EXPECT_EQ(host.raisedExceptions(), std::vector<std::string>(3, "OutOfBoundsException"));
  EXPECT_EQ(allRows(b, 1), std::vector<std::string>{"A"});
}

// Without either entry point nothing is raised; List still answers null and
// every object it was given is given back.
class BevelWithoutExceptions : public ::testing::TestWithParam<const char*> {};

// Runs once with each entry point missing, because raising needs both: one creates the exception
// object and the other raises it.
TEST_P(BevelWithoutExceptions, ListPastTheEndReturnsNullSilently) {
  Host host;
  host.without(GetParam());
  host.start();
  Control& b = host.place("BevelButton", L, T, 60, 22);
  auto list = reinterpret_cast<HostString(__cdecl*)(ControlInstance, int32_t)>(
      host.methodEntry(b, "List(row As Integer) As String"));
  // Starts as a non-null value that is never dereferenced, so the null checked below must have
  // come from List.
  HostString r = reinterpret_cast<HostString>(1);
  // The list is empty, so row 0 is already past the end.
  host.call("List", [&] { r = list(b.instance(), 0); });
  EXPECT_EQ(r, nullptr);
  EXPECT_THAT(host.raisedExceptions(), IsEmpty());
  EXPECT_THAT(host.shutdown(), IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(Host, BevelWithoutExceptions,
                         ::testing::Values("PluginNewInstance", "RuntimeRaiseException"));

TEST_F(BevelModel, DestroyGivesBackRowsReceiversIconCaptionAndFont) {
  Control& b = button();
  HostString a = host.string("A"), c = host.string("C");
  addRow(b, a);
  addSeparator(b);
  addRow(b, c);
  HostObject r1 = host.receiver("R1"), r2 = host.receiver("R2");
  auto add = reinterpret_cast<void(__cdecl*)(ControlInstance, HostObject)>(
      host.methodEntry(b, "addActionNotificationReceiver(receiver As actionNotificationReceiver)"));
  host.call("add", [&] {
    add(b.instance(), r1);
    add(b.instance(), r2);
    // The same receiver a second time is not merged with the first: it gets its own entry and its
    // own lock, hence the count of 2 below.
    add(b.instance(), r1);
  });
  HostPicture p = host.picture(8, 8, RGB(9, 9, 9));
  host.setHandle(b, "Icon", p);
  // Read before destroy, since the button's fields are not available afterwards; the lock counts
  // are kept by the host and still are.
  HostString caption = b.field<HostString>(Caption), font = b.field<HostString>(TextFont);
  EXPECT_EQ(host.locks(r1), 2);
  const size_t blocks = trace().liveBlocks.size();
  host.destroy(b);
  for (void* h : {(void*)a, (void*)c, r1, r2, p, caption, font}) EXPECT_EQ(host.locks(h), 0);
  EXPECT_EQ(host.descriptionLocks(p), 0);
  // The separator holds no string but does own a block, so 3 rows + 3 receiver entries = 6.
  EXPECT_EQ(trace().liveBlocks.size(), blocks - 6) << "three rows and three receiver entries freed";
}

// All buttons share one "Toolbar" handle: it stays open while any button
// lives, and every handle opened is closed once.
TEST_F(BevelModel, TheToolbarHandleOutlivesEveryButtonButTheLast) {
  Control& a = button();
  host.setInt(a, "Bevel", 4);
  Control& b = place("BevelButton", 100, 20, 60, 22);
  host.setInt(b, "Bevel", 4);
  host.destroy(a);
  // Leaves only b's paint in the trace, so the one DrawThemeBackground call proves that destroying
  // a did not close the handle b still draws with.
  trace().clearTrace();
  host.paint(b);
  ASSERT_EQ(trace().calls("DrawThemeBackground").size(), 1u) << "still themed with the shared handle";
  host.destroy(b);
  // Only after the last button is gone may no handle remain open. The next check pairs theme
  // library loads with releases in the same way.
  EXPECT_TRUE(trace().openThemeHandles.empty());
  EXPECT_EQ(trace().themeLoads, trace().themeReleases);
}

}  // namespace
}  // namespace bevel
