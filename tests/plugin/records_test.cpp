// Every word of the ten control definition records and their tables, checked
// against the class tables the host expects.
#include <cstring>

#include "tests/support/fixture.h"

namespace {

// The accessor word is cut to 32 bits before it is compared with this value, so a getter or setter
// expected as STD must hold all ones.
const uint32_t STD = 0xFFFFFFFF;
// This value is never compared with a record. It only selects the other branch of the accessor
// check, where a word passes if it is neither null nor STANDARD_ACCESSOR, because a routine's
// address cannot be written down here.
const uint32_t OWN = 1;  // an entry of the plugin's own (neither standard nor null)

// One expected row of a property table. The texts are compared by content, case included, so
// "Integer" and "integer" are different types here and both occur in the BevelButton rows.
struct PropertyExpectation {
  const char* group;
  const char* name;
  const char* type;
  uint32_t flags;
  uint32_t getter, setter;  // STD or OWN
  // In the rows below this is 0 just where both accessors are the plugin's own (Caption,
  // MenuValue). In all other rows it is nonzero and smaller than the dataSize of its class, for
  // example 112 of 152 for AcceptFocus.
  uint32_t parameter;
  // Left empty, it demands both a count of 0 and a null entry pointer in the record.
  std::vector<const char*> entries;
};

// What one registered class must look like. The rows of classes() fill this by position, so a
// field added or moved here shifts the meaning of each row.
struct ClassExpectation {
  const char* name;
  // The one icon number stands for two consecutive words of the record: 172 for BevelButton
  // expects 172 and then 173.
  uint32_t dataSize, flags, icon, width, height;
  std::vector<PropertyExpectation> properties;
  std::vector<std::pair<const char*, bool>> methods;  // declaration, has assign form
  std::vector<const char*> events;
  // May be null; both sides of the comparison go through str(), so a null expectation matches only
  // a null field or the text "(null)".
  const char* interfaces;
  std::vector<std::pair<const char*, const char*>> attributes;
  // Order and repeats do not matter, since the list is turned into a set before use. A slot left
  // out is not ignored: it must be null in the plugin's table.
  std::vector<int> slots;  // behaviour slots filled
};

// Copied into the rows of Placard, PopupArrow and ImageWell. BevelButton cannot use it: its
// MouseUp returns a Boolean, it lists MouseUp first, and it has no MouseDrag.
const std::vector<const char*> mouseEvents = {"MouseDown(X As Integer, Y As Integer) As Boolean",
                                              "MouseDrag(X As Integer, Y As Integer)",
                                              "MouseUp(X As Integer, Y As Integer)"};

// Each value is an index into the behaviour table read as an array of pointers, so the order of
// the names is part of the check. Inserting a name in the middle would move all the following ones
// to the wrong slot.
enum Slot {
  create = 0,
  destroy,
  paint,
  mouseDown,
  mouseDrag,
  mouseUp,
  focusGained,
  focusLost,
  keyDown,
  opened,
  closing,
  idle,
  paintOffscreen,
  specialBackground,
  constantChanged,
  placedInEditor,
  mouseEnter,
  mouseExit,
  mouseMove,
  stateChanged,
  actionRequested,
  nativeHandle,
  // nativeHandle is 21, so the explicit value leaves 22 to 24 without a name. These, and 26 and 27
  // after it, appear in no class's list and are therefore expected to be null everywhere.
  acceptsFocus = 25
};

// The rows stand in registration order, because EveryClassWordByWord pairs row k with the k-th
// registered record. The slot test looks records up by name instead and does not depend on the
// order.
const std::vector<ClassExpectation>& classes() {
  // Built at the first call and kept, so the references handed out stay valid for the rest of the
  // run.
  static const std::vector<ClassExpectation> all = {
      {"BevelButton",
       152,
       0x1D8,
       172,
       60,
       22,
       {{"Appearance", "Caption", "String", 0, OWN, OWN, 0, {}},
        {"Appearance", "CaptionAlign", "Integer", 1, STD, OWN, 24, {"=#484", "=#485", "=#486", "=#487"}},
        {"Appearance",
         "CaptionPlacement",
         "Integer",
         1,
         STD,
         OWN,
         28,
         {"=#488", "=#489", "=#490", "=#491", "=#492", "=#493"}},
        {"Appearance", "CaptionDelta", "Integer", 1, STD, OWN, 88, {}},
        {"Appearance", "Icon", "Picture", 1, STD, OWN, 76, {}},
        {"Appearance",
         "IconAlign",
         "Integer",
         1,
         STD,
         OWN,
         20,
         {"=#474", "=#475", "=#476", "=#477", "=#478", "=#479", "=#480", "=#481", "=#482", "=#483"}},
        {"Appearance", "IconDX", "Integer", 1, STD, OWN, 80, {}},
        {"Appearance", "IconDY", "Integer", 1, STD, OWN, 84, {}},
        {"Appearance",
         "Bevel",
         "Integer",
         1,
         STD,
         STD,
         92,
         {"=#468", "=#469", "=#470", "=#241", "=#240", "=#242", "=#243", "=#244"}},
        {"Appearance", "HasMenu", "Integer", 1, STD, STD, 12, {"=#494", "=#495", "=#496"}},
        {"Initial State", "Value", "Boolean", 1, STD, OWN, 34, {}},
        {"Initial State", "MenuValue", "Integer", 1, OWN, OWN, 0, {}},
        {"Behavior", "ButtonType", "integer", 1, STD, STD, 108, {"=#471", "=#472", "=#473"}},
        {"Behavior", "AcceptFocus", "Boolean", 1, STD, STD, 112, {}},
        {"Font", "TextFont", "string", 1, STD, OWN, 40, {}},
        {"Font", "TextSize", "integer", 1, STD, STD, 44, {}},
        {"Font", "Bold", "boolean", 1, STD, STD, 48, {}},
        {"Font", "Italic", "boolean", 1, STD, STD, 49, {}},
        {"Font", "Underline", "boolean", 1, STD, STD, 50, {}}},
       {{"DeleteAllRows", false},
        {"AddRow(text As String)", false},
        {"AddSeparator", false},
        {"RemoveRow(row As Integer)", false},
        {"InsertRow(row As Integer, text As String)", false},
        {"List(row As Integer) As String", true},
        {"addActionNotificationReceiver(receiver As actionNotificationReceiver)", false},
        {"removeActionNotificationReceiver(receiver As actionNotificationReceiver)", false}},
       {"MouseUp(X As Integer, Y As Integer) As Boolean", "MouseDown(X As Integer, Y As Integer) As Boolean",
        "Action", "GotFocus", "LostFocus"},
       "ActionSource",
       {{"ActionSource", "%1 pressed"}},
       {create,     destroy,   paint,        mouseDown,       mouseDrag,      mouseUp,         focusGained,
        focusLost,  keyDown,   opened,       closing,         paintOffscreen, constantChanged, placedInEditor,
        mouseEnter, mouseExit, stateChanged, actionRequested, nativeHandle,   acceptsFocus}},
      {"ChasingArrows",
       20,
       0xD0,
       178,
       16,
       16,
       {},
       {},
       {},
       nullptr,
       {},
       {create, destroy, paint, opened, closing, idle, paintOffscreen, stateChanged, nativeHandle}},
      {"ProgressWheel",
       20,
       0xD0,
       178,
       16,
       16,
       {},
       {},
       {},
       nullptr,
       {},
       {create, destroy, paint, opened, closing, idle, paintOffscreen, stateChanged, nativeHandle}},
      {"LittleArrows",
       24,
       0xD0,
       176,
       13,
       23,
       {},
       {},
       {"Up", "Down", "GainedFocus", "LostFocus"},
       nullptr,
       {},
       {create, destroy, paint, mouseDown, mouseDrag, mouseUp, focusGained, focusLost, keyDown, opened, closing,
        paintOffscreen, mouseExit, mouseMove, stateChanged, nativeHandle, acceptsFocus}},
      {"UpDownArrows",
       24,
       0xD0,
       176,
       13,
       23,
       {{"Behavior", "AcceptFocus", "Boolean", 0, STD, STD, 4, {}}},
       {},
       {"Up", "Down", "GainedFocus", "LostFocus"},
       nullptr,
       {},
       {create, destroy, paint, mouseDown, mouseDrag, mouseUp, focusGained, focusLost, keyDown, opened, closing,
        paintOffscreen, mouseExit, mouseMove, stateChanged, nativeHandle, acceptsFocus}},
      {"Placard",
       12,
       0x158,
       186,
       64,
       64,
       {{"Initial State", "Value", "Boolean", 1, STD, OWN, 8, {}}},
       {},
       mouseEvents,
       nullptr,
       {},
       {create, paint, mouseDown, mouseDrag, mouseUp, closing, paintOffscreen, specialBackground, stateChanged,
        nativeHandle}},
      {"Separator",
       4,
       0xD0,
       180,
       64,
       4,
       {},
       {},
       {},
       nullptr,
       {},
       {create, destroy, paint, opened, closing, paintOffscreen, stateChanged, nativeHandle}},
      {"PopupArrow",
       12,
       0xD0,
       184,
       10,
       10,
       {{"Appearance",
         "Facing",
         "Integer",
         1,
         STD,
         STD,
         4,
         {"=#499", "=#500", "=#501", "=#502", "=#503", "=#504", "=#505", "=#506"}}},
       {},
       mouseEvents,
       nullptr,
       {},
       {paint, mouseDown, mouseDrag, mouseUp, opened, closing, paintOffscreen, stateChanged, nativeHandle}},
      {"DisclosureTriangle",
       24,
       0xD0,
       174,
       18,
       18,
       {{"Initial State", "Value", "Boolean", 0, STD, OWN, 12, {}},
        {"Appearance", "Facing", "Integer", 1, STD, STD, 4, {"=#497", "=#498"}},
        {"Behavior", "AcceptFocus", "Boolean", 0, STD, STD, 15, {}}},
       {},
       {"Action", "GotFocus", "LostFocus"},
       nullptr,
       {},
       {create, destroy, paint, mouseDown, mouseDrag, mouseUp, focusGained, focusLost, keyDown, opened, closing,
        paintOffscreen, mouseEnter, mouseExit, stateChanged, actionRequested, nativeHandle, acceptsFocus}},
      {"ImageWell",
       36,
       0x1D8,
       182,
       32,
       32,
       {{"Appearance", "Image", "Picture", 1, STD, OWN, 28, {}}},
       {},
       mouseEvents,
       nullptr,
       {},
       {create, destroy, paint, mouseDown, mouseDrag, mouseUp, opened, closing, paintOffscreen, stateChanged,
        nativeHandle}},
  };
  return all;
}

std::string str(const char* s) { return s ? s : "(null)"; }

class Records : public HostTest {};

// Fixed words are compared by index, while texts and table rows are read through the named fields,
// so both the layout and the contents are covered.
TEST_F(Records, EveryClassWordByWord) {
  // This has to stop the test on a mismatch: the loop runs over the expected classes and would
  // index past the end of a shorter registered list.
  ASSERT_EQ(host.registered.size(), classes().size());
  for (size_t k = 0; k < classes().size(); ++k) {
    const ClassExpectation& e = classes()[k];
    const ControlDefinition* r = host.registered[k];
    SCOPED_TRACE(e.name);
    // Views the record as consecutive 32-bit words. Indexes 1 and 18 are not read this way;
    // className and interfaces are compared as text instead.
    const uint32_t* w = reinterpret_cast<const uint32_t*>(r);
    EXPECT_EQ(w[0], 9u);
    EXPECT_EQ(str(r->className), e.name);
    EXPECT_EQ(w[2], e.dataSize);
    EXPECT_EQ(w[3], e.flags);
    EXPECT_EQ(w[4], e.icon);
    EXPECT_EQ(w[5], e.icon + 1);
    EXPECT_EQ(w[6], e.width);
    EXPECT_EQ(w[7], e.height);
    // A count and its table pointer are checked together: with no rows the count must be 0 and the
    // pointer null, so a pointer to an empty table fails as well.
    EXPECT_EQ(w[9], e.properties.size());
    EXPECT_EQ(w[8] != 0, !e.properties.empty());
    EXPECT_EQ(w[11], e.methods.size());
    EXPECT_EQ(w[10] != 0, !e.methods.empty());
    EXPECT_EQ(w[13], e.events.size());
    EXPECT_EQ(w[12] != 0, !e.events.empty());
    EXPECT_NE(w[14], 0u);
    EXPECT_EQ(w[15], host.instanceOffsetOf(r));  // written by the host at registration
    EXPECT_EQ(w[16], 0u);
    EXPECT_EQ(w[17], 0u);
    EXPECT_EQ(str(r->interfaces), str(e.interfaces));
    EXPECT_EQ(w[20], e.attributes.size());
    EXPECT_EQ(w[19] != 0, !e.attributes.empty());
    EXPECT_EQ(w[21], 0u);
    EXPECT_EQ(w[22], 0u);

    // The count check above does not stop the test, so the loop is bounded by both sizes. With a
    // differing count the common rows are still compared and neither table is read past its end.
    for (size_t i = 0; i < e.properties.size() && i < r->propertyCount; ++i) {
      const PropertyExpectation& p = e.properties[i];
      const PropertyRecord& q = r->properties[i];
      SCOPED_TRACE(p.name);
      EXPECT_EQ(str(q.group), p.group);
      EXPECT_EQ(str(q.name), p.name);
      EXPECT_EQ(str(q.type), p.type);
      EXPECT_EQ(q.flags, p.flags);
      // Getter and setter go through the same check. Only the first pair spells out its type; the
      // second takes it from there.
      for (auto [word, expected] : {std::pair<void*, uint32_t>{q.getter, p.getter}, {q.setter, p.setter}}) {
        if (expected == STD)
          EXPECT_EQ((uint32_t)(uintptr_t)word, STD);
        else
          EXPECT_TRUE(word && word != STANDARD_ACCESSOR);
      }
      EXPECT_EQ(q.parameter, p.parameter);
      EXPECT_EQ(q.reserved, 0u);
      // Unlike the row counts, this one ends the test when it differs, because the loop over the
      // entries is bounded by the expected size alone.
      ASSERT_EQ(q.enumCount, p.entries.size());
      EXPECT_EQ(q.enumEntries != nullptr, !p.entries.empty());
      for (size_t j = 0; j < p.entries.size(); ++j) EXPECT_EQ(str(q.enumEntries[j]), p.entries[j]);
    }
    for (size_t i = 0; i < e.methods.size() && i < r->methodCount; ++i) {
      const MethodRecord& m = r->methods[i];
      EXPECT_EQ(str(m.declaration), e.methods[i].first);
      EXPECT_EQ(m.flags, 0u);
      EXPECT_NE(m.function, nullptr) << e.methods[i].first;
      // Only List(row As Integer) As String expects an assign function; for a method such as
      // DeleteAllRows the field must be null.
      EXPECT_EQ(m.assignFunction != nullptr, e.methods[i].second) << e.methods[i].first;
    }
    // Only the declarations are compared here. The word beside each one changes when the host
    // starts, and the two tests that follow look at it.
    for (size_t i = 0; i < e.events.size() && i < r->eventCount; ++i)
      EXPECT_EQ(str(r->events[i].declaration), e.events[i]);
    for (size_t i = 0; i < e.attributes.size() && i < r->attributeCount; ++i) {
      EXPECT_EQ(str(r->attributes[i].name), e.attributes[i].first);
      EXPECT_EQ(str(r->attributes[i].value), e.attributes[i].second);
    }
  }
}

// Uses a host of its own rather than the fixture's, since start() must not have run before the
// words are read.
TEST(RecordsAsShipped, EventWordsAndOffsetAreZeroUntilTheHostWritesThem) {
  // A fresh copy of the plugin, not started: the static records as shipped.
  Host fresh(standin::Library::Probe);
  // The probe yields addresses: the list's address serves directly as an array of record pointers,
  // while the count has to be read through its pointer.
  auto records = fresh.probe<ControlDefinition* const*>("registrationList");
  const uint32_t count = *fresh.probe<const uint32_t*>("registrationCount");
  EXPECT_EQ(count, classes().size());
  // Bounded by the plugin's own count, so a count that differs from the expected one does not lead
  // past the list.
  for (uint32_t k = 0; k < count; ++k) {
    EXPECT_EQ(records[k]->instanceDataOffset, 0u) << records[k]->className;
    for (uint32_t i = 0; i < records[k]->eventCount; ++i) EXPECT_EQ(records[k]->events[i].hostEventWord, 0u);
  }
  EXPECT_THAT(fresh.shutdown(), ::testing::IsEmpty());
}

// Compares addresses, not contents. Since paired classes share a behaviour table, a slot changed
// for one changes for the other, and their slot lists in classes() must stay equal.
TEST_F(Records, PairsShareTheirTables) {
  auto rec = [&](const char* n) { return host.record(n); };
  EXPECT_EQ(rec("ChasingArrows")->behaviour, rec("ProgressWheel")->behaviour);
  EXPECT_EQ(rec("LittleArrows")->behaviour, rec("UpDownArrows")->behaviour);
  EXPECT_EQ(rec("LittleArrows")->events, rec("UpDownArrows")->events);
  // Placard, PopupArrow and ImageWell declare the same events in separate tables.
  EXPECT_NE(rec("Placard")->events, rec("PopupArrow")->events);
  EXPECT_NE(rec("Placard")->events, rec("ImageWell")->events);
  // The third comparison is needed: Placard's table differing from both others does not show that
  // those two differ from each other.
  EXPECT_NE(rec("PopupArrow")->events, rec("ImageWell")->events);
  // The shared table's events keep one word each, whichever class fires them.
  EXPECT_EQ(rec("LittleArrows")->events[0].hostEventWord, rec("UpDownArrows")->events[0].hostEventWord);
  // Gathers the event words of all registered classes; repeats, such as those of the shared arrows
  // table, collapse. The one thing asked of the set is that no word is still 0 after the start.
  std::set<uint32_t> words;
  for (ControlDefinition* r : host.registered)
    for (uint32_t i = 0; i < r->eventCount; ++i) words.insert(r->events[i].hostEventWord);
  EXPECT_EQ(words.count(0u), 0u);
}

TEST_F(Records, BehaviourSlotsFilledExactlyAsEachClassNeeds) {
  for (const ClassExpectation& e : classes()) {
    SCOPED_TRACE(e.name);
    void* const* slots = reinterpret_cast<void* const*>(host.record(e.name)->behaviour);
    std::set<int> filled(e.slots.begin(), e.slots.end());
    // Checks both directions over all 28 slots. For Separator, slot 10 (closing) must be filled
    // and slot 3 (mouseDown) must be null.
    for (int s = 0; s < 28; ++s) EXPECT_EQ(slots[s] != nullptr, filled.count(s) == 1) << "slot " << s;
  }
  // closing and stateChanged are one shared routine each; nativeHandle answers null.
  void* closingRoutine = nullptr;
  for (ControlDefinition* r : host.registered) {
    BehaviourTable* b = r->behaviour;
    if (!b->closing) continue;
    // The first record with a closing routine sets the address that the remaining ones are
    // compared with.
    if (!closingRoutine) closingRoutine = (void*)b->closing;
    EXPECT_EQ((void*)b->closing, closingRoutine) << r->className;
    EXPECT_EQ((void*)b->stateChanged, (void*)host.record("Separator")->behaviour->stateChanged) << r->className;
    // Must stop the test on null, because the next line calls through this pointer.
    ASSERT_NE(b->nativeHandle, nullptr);
    EXPECT_EQ(b->nativeHandle(), nullptr);
  }
}

}  // namespace
