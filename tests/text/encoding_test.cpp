// Encoding identifiers to code pages, and conversion of string values through
// Wine's real code pages.
#include "tests/support/fixture.h"
#include "tests/text/text_fixture.h"

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// The code-page conversions the plugin asked Windows for, as "MB 1250" and
// "WC 1252", one entry per run of calls (a count and a conversion).
std::vector<std::string> codePageCalls(const interpose::Interposer& t) {
  std::vector<std::string> out;
  for (const interpose::Call& c : t.trace) {
    std::string entry;
    if (c.name == "MultiByteToWideChar") entry = "MB " + std::to_string(c.arg(0));
    if (c.name == "WideCharToMultiByte") entry = "WC " + std::to_string(c.arg(0));
    // An entry equal to the last one is dropped, so MB 1250, MB 1250, WC 1252, WC 1252 becomes two
    // entries. Calls to other functions leave `entry` empty and do not break a run. Two separate
    // conversions from one page in a row also merge, so the list shows which pages were used and
    // in what order, not how often.
    if (!entry.empty() && (out.empty() || out.back() != entry)) out.push_back(entry);
  }
  return out;
}

// Looks identifiers up through the plugin's codePageFor, which gives two things: the page through
// its reference argument and, as its return value, whether that page can be used. The tests check
// them apart, because a page that Windows rejects is still reported.
class CodePageMap : public TextTest {
 protected:
  // The code page tried and the answer.
  std::pair<uint32_t, bool> lookUp(uint32_t identifier) {
    // No test expects 0xDEAD, so a lookup that should write the page and does not shows up as a
    // mismatch.
    uint32_t page = 0xDEAD;
    bool ok = ops().codePageFor(identifier, page);
    return {page, ok};
  }
};

TEST_F(CodePageMap, EveryMappedIdentifierGivesItsCodePageWhereWindowsHasIt) {
  const std::pair<uint32_t, uint32_t> map[] = {
      {0, 10000},   {1, 10001},   {2, 10002},    {3, 10003},   {4, 10004},   {5, 10005},   {6, 10006},   {7, 10007},
      {21, 10021},  {25, 10008},  {29, 10029},   {35, 10081},  {36, 10082},  {37, 10079},  {38, 10010},  {513, 28591},
      {514, 28592}, {515, 28593}, {516, 28594},  {517, 28595}, {518, 708},   {519, 28597}, {520, 28598}, {521, 28599},
      {527, 28605}, {1024, 437},  {1029, 737},   {1030, 775},  {1040, 850},  {1041, 851},  {1042, 852},  {1043, 855},
      {1044, 857},  {1045, 860},  {1046, 861},   {1047, 862},  {1048, 863},  {1049, 864},  {1050, 865},  {1051, 866},
      {1052, 869},  {1053, 874},  {1056, 932},   {1057, 936},  {1058, 949},  {1059, 950},  {1280, 1252}, {1281, 1250},
      {1282, 1251}, {1283, 1253}, {1284, 1254},  {1285, 1255}, {1286, 1256}, {1287, 1257}, {1288, 1258}, {1296, 1361},
      {1585, 936},  {2561, 932},  {2562, 20866}, {3073, 37},   {3074, 37},
  };
  for (const auto& e : map) {
    // Only the low 16 bits are looked up.
    for (uint32_t identifier : {e.first, e.first | 0x00030000u}) {
      auto [page, ok] = lookUp(identifier);
      EXPECT_EQ(page, e.second) << "identifier " << identifier;
      EXPECT_EQ(ok, IsValidCodePage(e.second) != 0) << "identifier " << identifier << ", code page " << e.second;
    }
  }
}

struct SpecialCase {
  const char* name;
  uint32_t identifier;
  // 0 leaves the page unchecked, for identifiers that have none to report.
  uint32_t codePage;
  bool ok;
  bool asksWindows;  // IsValidCodePage is called for the answer
};

class CodePageSpecial : public CodePageMap, public ::testing::WithParamInterface<SpecialCase> {};

TEST_P(CodePageSpecial, Answers) {
  const SpecialCase& c = GetParam();
  // Any call made by the one-time search for the system page is thus cleared from the trace. The
  // two system-page cases still expect IsValidCodePage to be called, so a later lookup validates
  // the page again.
  lookUp(0xFFFF);  // the system code page, found before the trace is read
  trace().clearTrace();
  auto [page, ok] = lookUp(c.identifier);
  if (c.codePage) {
    EXPECT_EQ(page, c.codePage);
  }
  EXPECT_EQ(ok, c.ok);
  EXPECT_EQ(trace().count("IsValidCodePage") > 0, c.asksWindows);
}

INSTANTIATE_TEST_SUITE_P(
    Identifiers, CodePageSpecial,
    ::testing::Values(
        // Windows has no code page 1200 to validate: UTF-16 is answered at once.
        SpecialCase{"utf16", 0x100, 1200, true, false}, SpecialCase{"utf16_257", 0x101, 1200, true, false},
        SpecialCase{"utf16_259", 0x103, 1200, true, false}, SpecialCase{"no_258", 0x102, 0, false, false},
        SpecialCase{"utf8", 0x08000100, 65001, true, false},
        SpecialCase{"utf8_format_of_257", 0x08000101, 1200, true, false},
        SpecialCase{"eucjp_marker", 0x920, 900000, true, false},
        SpecialCase{"iso2022jp_marker", 0x820, 900001, true, false},
        SpecialCase{"windows_932", cp(932), 932, true, true}, SpecialCase{"shift_jis", 0x0A01, 932, true, true},
        SpecialCase{"windows_1250", cp(1250), 1250, true, true},
        SpecialCase{"windows_0", 0xFFFF0000u, 0, false, false},
        SpecialCase{"windows_unknown_4660", cp(4660), 4660, false, true},
        SpecialCase{"all_ones_is_the_system_page", 0xFFFFFFFFu, 1252, true, true},
        SpecialCase{"none_is_the_system_page", 0xFFFF, 1252, true, true},
        SpecialCase{"unmapped", 0x9999, 0, false, false},
        SpecialCase{"unmapped_513_neighbour", 512, 0, false, false}),
    [](const ::testing::TestParamInfo<SpecialCase>& i) { return std::string(i.param.name); });

// Both ways to name code page 1250, the mapped identifier 0x501 and the label made by cp(), must
// pass the same check with Windows. Each still reports 1250 beside the refusal.
TEST_F(CodePageMap, ACodePageWindowsRejectsAnswersNo) {
  trace().invalidCodePages.insert(1250);
  EXPECT_EQ(lookUp(0x501), std::make_pair(1250u, false));
  EXPECT_EQ(lookUp(cp(1250)), std::make_pair(1250u, false));
}

// One system as US-ASCII text meets it: its ANSI code page, whether it has code page 20127, and
// the page that must be used as a result.
struct AsciiCase {
  const char* name;
  UINT acp;
  bool has20127;
  uint32_t codePage;
  const char* eAcute;  // U+00E9 converted to US-ASCII text
};

class UsAscii : public CodePageMap, public ::testing::WithParamInterface<AsciiCase> {};

TEST_P(UsAscii, Uses20127WhereWindowsHasItElseTheAnsiCodePage) {
  const AsciiCase& c = GetParam();
  // Both settings must come before the first lookup: the system code page is found once and then
  // kept, so a later change would have no effect on the fallback.
  trace().acp = c.acp;
  if (!c.has20127) trace().invalidCodePages.insert(20127);
  EXPECT_EQ(lookUp(0x600), std::make_pair(c.codePage, true));
  Value out = wrap(ops().transcode(make("\xC3\xA9", kUTF8).record(), kUTF8, kASCII));
  EXPECT_EQ(hex(out.text()), hex(c.eAcute));
  EXPECT_EQ(out.encoding(), kASCII);
  // The text passes through UTF-16. Without 20127 on a 1252 system, C3 A9 is read with page 65001
  // as U+00E9 and written with page 1252 as E9.
  EXPECT_THAT(codePageCalls(trace()), ElementsAre("MB 65001", "WC " + std::to_string(c.codePage)));
}

// The expected text alone does not tell every system apart: 20127 and 932 both give a plain "e".
// There the page number and the list of calls show which one was used.
INSTANTIATE_TEST_SUITE_P(Systems, UsAscii,
                         ::testing::Values(AsciiCase{"with_20127", 1252, true, 20127, "e"},  // best fit
                                           AsciiCase{"without_20127_on_1252", 1252, false, 1252, "\xE9"},
                                           AsciiCase{"without_20127_on_932", 932, false, 932, "e"}),
                         [](const ::testing::TestParamInfo<AsciiCase>& i) { return std::string(i.param.name); });

TEST_F(CodePageMap, SystemCodePageFallsBackTo1252WhenWindowsRejectsTheAnsiOne) {
  trace().acp = 851;  // a DOS code page Windows does not convert
  // A precondition: were 851 accepted here, the lookup would have no reason to fall back and the
  // checks below would not test it.
  ASSERT_FALSE(IsValidCodePage(851));
  // The label keeps the system's own number, 851, although the page used for converting is 1252.
  // The two may differ, so neither can be worked out from the other.
  EXPECT_EQ(ops().systemEncoding(), cp(851));
  EXPECT_EQ(lookUp(0xFFFF), std::make_pair(1252u, true));
}

TEST_F(CodePageMap, SystemEncodingAndCodePageAreFoundOnce) {
  trace().acp = 932;
  EXPECT_EQ(ops().systemEncoding(), cp(932));
  EXPECT_EQ(lookUp(0xFFFF).first, 932u);
  trace().acp = 1250;  // a later change is not seen
  EXPECT_EQ(ops().systemEncoding(), cp(932));
  EXPECT_EQ(lookUp(0xFFFF).first, 932u);
  Value sys = wrap(ops().toSystemEncoding(make("\xC3\xA9", kUTF8).record()));
  EXPECT_EQ(sys.encoding(), cp(932));
  EXPECT_EQ(trace().count("GetACP"), 1u);
  // Nor is the system code page chosen again when Windows later rejects it.
  trace().invalidCodePages.insert(932);
  EXPECT_EQ(lookUp(0xFFFF), std::make_pair(932u, false));
}

// The system encoding 0xFFFFFFFF maps back to the system code page, which is
// 1252 while it is being found: the look-up ends there. A look-up that came
// back to itself would overflow the stack, which otherwise ends the program
// with status 0.
TEST_F(CodePageMap, AnAnsiCodePageOf0xFFFFGivesTheSystemCodePage1252) {
  trace().acp = 0xFFFF;
  endTheProgramOnACrash("the system code page was looked up without end");
  EXPECT_EQ(ops().systemEncoding(), 0xFFFFFFFFu);
  EXPECT_EQ(lookUp(0xFFFF), std::make_pair(1252u, true));
  EXPECT_EQ(lookUp(0xFFFFFFFFu), std::make_pair(1252u, true));
}

// --- convertEncoding ---------------------------------------------------------

enum Path {
  Same,     // the source record itself
  Copy,     // a new record with the same bytes, no code-page conversion
  Windows,  // converted through UTF-16 by the code-page functions
  Empty,    // the empty value
};

struct ConvertCase {
  const char* name;
  std::string bytes;
  uint32_t encoding;
  uint32_t target;
  // Not compared for the Empty path, which ends before the checks of text and label.
  std::string expected;
  Path path;
  std::vector<std::string> calls;  // code-page conversions, for the Windows path
};

class ConvertEncoding : public TextTest, public ::testing::WithParamInterface<ConvertCase> {};

// Each path is told apart by what can be observed: whether the result is the source's own record,
// and which code-page functions ran. The bytes alone would not do, since a relabelled copy and a
// real conversion can give the same ones, as 0x80 from 1250 to 1252 does.
TEST_P(ConvertEncoding, TakesItsPath) {
  const ConvertCase& c = GetParam();
  Value source = make(c.bytes, c.encoding);
  // Cleared after the source is made, so that the trace holds the calls of this one conversion.
  trace().clearTrace();
  Value out = convert(source, c.target);
  const std::vector<std::string> calls = codePageCalls(trace());
  switch (c.path) {
    case Same:
      EXPECT_EQ(out.record(), source.record());
      break;
    case Copy:
      ASSERT_FALSE(out.empty());
      // A new label needs a new record: the source record is shared by whoever holds the value,
      // and relabelling it in place would change the encoding for all of them.
      EXPECT_NE(out.record(), source.record());
      EXPECT_THAT(calls, IsEmpty());
      break;
    case Windows:
      ASSERT_FALSE(out.empty());
      EXPECT_EQ(calls, c.calls);
      break;
    case Empty:
      EXPECT_TRUE(out.empty());
      // Returns rather than breaks, because an empty value has no record whose text or label the
      // checks below could read.
      return;
  }
  EXPECT_EQ(hex(out.text()), hex(c.expected));
  // On the Same path the label stays the source's, not the target's: text in 1250 converted to
  // kNone comes back still labelled 1250.
  EXPECT_EQ(out.encoding(), c.path == Same ? c.encoding : c.target);
  EXPECT_EQ(source.encoding(), c.encoding) << "the source keeps its label";
}

// A fixed label for code page 1252. It does not follow the ANSI code page that some tests set
// through `acp`.
const uint32_t sys1252 = cp(1252);

INSTANTIATE_TEST_SUITE_P(
    Cases, ConvertEncoding,
    ::testing::Values(
        ConvertCase{"ascii_relabels", "Geneva", kASCII, sys1252, "Geneva", Copy, {}},
        // US-ASCII text is taken as it is, even with bytes from 0x80.
        ConvertCase{"ascii_high_bytes_relabel", "\xE9t\xE9", kASCII, sys1252, "\xE9t\xE9", Copy, {}},
        ConvertCase{"cp1250_7bit_relabels", "plain\x7F", cp(1250), sys1252, "plain\x7F", Copy, {}},
        // 513 (ISO Latin-1) is the first label past the UTF-16 family (256 to 512): 7-bit text relabels.
        ConvertCase{"cp1250_7bit_to_latin1_relabels", "plain", cp(1250), 513, "plain", Copy, {}},
        // 512, the last label of that family, names no code page: even 7-bit text is not relabelled to it.
        ConvertCase{"cp1250_7bit_to_512_is_refused", "plain", cp(1250), 512, "", Empty, {}},
        // 255, the last label before it, is no UTF-16 target: 7-bit text relabels.
        ConvertCase{"cp1250_7bit_to_255_relabels", "plain", cp(1250), 255, "plain", Copy, {}},
        ConvertCase{"cp1250_byte_0x80_converts", "\x80", cp(1250), sys1252, "\x80", Windows, {"MB 1250", "WC 1252"}},
        ConvertCase{"cp1250_letters_convert",
                    "\x8A\xE8",
                    cp(1250),
                    sys1252,
                    "\x8A"
                    "c",
                    Windows,
                    {"MB 1250", "WC 1252"}},  // c with caron: best fit in 1252
        ConvertCase{"already_in_target", "\xE9", sys1252, sys1252, "\xE9", Same, {}},
        ConvertCase{"labelled_none", "\xE9", kNone, sys1252, "\xE9", Same, {}},
        ConvertCase{"target_none", "\xE8", cp(1250), kNone, "\xE8", Same, {}},
        ConvertCase{"utf8_7bit_relabels", "Geneva", kUTF8, sys1252, "Geneva", Copy, {}},
        // Only ISO-2022-JP (2080) itself is converted when 7-bit, not its neighbour 2081.
        ConvertCase{"next_to_iso2022jp_7bit_relabels", "Geneva", 2081, sys1252, "Geneva", Copy, {}},
        ConvertCase{"utf8_converts", "caf\xC3\xA9", kUTF8, sys1252, "caf\xE9", Windows, {"MB 65001", "WC 1252"}},
        // UTF-16 text is never 7-bit, and its bytes already are the units.
        ConvertCase{"utf16_converts", utf16Bytes(u"Ge"), kUTF16, sys1252, "Ge", Windows, {"WC 1252"}},
        ConvertCase{"utf16_family_relabels_a_copy", utf16Bytes(u"Ge"), kUTF16, 0x103, utf16Bytes(u"Ge"), Copy, {}},
        // Every label of code page 1200 holds UTF-16 units, not bytes for Windows to read.
        ConvertCase{
            "utf16_label_257_converts", utf16Bytes(u"Ge\u00E9"), 0x101, sys1252, "Ge\xE9", Windows, {"WC 1252"}},
        ConvertCase{
            "utf16_label_259_to_utf8", utf16Bytes(u"\u4E9C"), 0x103, kUTF8, "\xE4\xBA\x9C", Windows, {"WC 65001"}},
        ConvertCase{"utf16_label_257_to_utf16_relabels_a_copy",
                    utf16Bytes(u"Ge"),
                    0x101,
                    kUTF16,
                    utf16Bytes(u"Ge"),
                    Copy,
                    {}},
        ConvertCase{"to_utf16_always_converts", "abc", kASCII, kUTF16, utf16Bytes(u"abc"), Windows, {"MB 20127"}},
        ConvertCase{"cp932_to_utf8", "\x88\x9F", cp(932), kUTF8, "\xE4\xBA\x9C", Windows, {"MB 932", "WC 65001"}},
        ConvertCase{
            "eucjp_through_shift_jis", "\xB0\xA1", kEUCJP, kUTF8, "\xE4\xBA\x9C", Windows, {"MB 932", "WC 65001"}},
        ConvertCase{"iso2022jp_through_shift_jis",
                    "\x1B$B0!\x1B(B",
                    kISO2022JP,
                    kUTF16,
                    utf16Bytes(u"\u4E9C"),
                    Windows,
                    {"MB 932"}},
        // Its bytes are all below 0x80, yet it is decoded for every target.
        ConvertCase{"iso2022jp_to_utf8_decodes",
                    "\x1B$B0!\x1B(B",
                    kISO2022JP,
                    kUTF8,
                    "\xE4\xBA\x9C",
                    Windows,
                    {"MB 932", "WC 65001"}},
        ConvertCase{"iso2022jp_to_shift_jis_decodes",
                    "A\x1B$B0!",
                    kISO2022JP,
                    cp(932),
                    "A\x88\x9F",
                    Windows,
                    {"MB 932", "WC 932"}},
        // 7-bit text needs no code page at all; 8-bit text does.
        ConvertCase{"7bit_to_unmapped_relabels", "abc", cp(1250), 0x9999, "abc", Copy, {}},
        ConvertCase{"8bit_to_unmapped_is_empty", "\xE8", cp(1250), 0x9999, "", Empty, {}},
        ConvertCase{"from_unmapped_is_empty", "\xE8", 0x9999, sys1252, "", Empty, {}},
        ConvertCase{"into_eucjp_is_empty", "\xE8", cp(1250), kEUCJP, "", Empty, {}}),
    [](const ::testing::TestParamInfo<ConvertCase>& i) { return std::string(i.param.name); });

// A record with no text, which a host may hand over for an empty string, is
// 7-bit whatever its label: it converts to the empty value without asking
// Windows for a code page or a conversion.
TEST_F(TextTest, ARecordWithNoTextConvertsToNothingWithoutWindows) {
  // Static: the conversion cache holds a reference to it until the library goes.
  alignas(4) static uint8_t text[8] = {};
  static RecordView record = {1000, text + 1, 5, 0, kUTF16};
  trace().clearTrace();
  RecordView* out = ops().convertEncoding(&record, sys1252);
  EXPECT_EQ(out, nullptr);
  if (out) ops().release(out);
  EXPECT_EQ(trace().count("IsValidCodePage"), 0u);
  EXPECT_THAT(codePageCalls(trace()), IsEmpty());
}

// The conversion cache has one entry, which holds a source record, a target and the result. A hit
// is recognised by the result being the very same record. That comparison needs the earlier result
// to be still alive, or a new record could land at its address.
class ConversionCache : public TextTest {};

TEST_F(ConversionCache, ARepeatReturnsTheSameResultRecord) {
  Value source = make("\x8A", cp(1250));
  Value first = convert(source, sys1252);
  // From here the trace covers the repeat alone, which must reach no code-page function.
  trace().clearTrace();
  Value second = convert(source, sys1252);
  EXPECT_EQ(second.record(), first.record());
  EXPECT_THAT(codePageCalls(trace()), IsEmpty());

  // Relabelled copies are kept too.
  Value ascii = make("Geneva", kASCII);
  Value copy1 = convert(ascii, sys1252);
  Value copy2 = convert(ascii, sys1252);
  EXPECT_EQ(copy2.record(), copy1.record());
}

// Each conversion here misses. The twin replaces the entry although its bytes and label are equal,
// UTF-8 replaces it through the target, and the last call finds neither its record nor its target
// together. `first` stays alive throughout, so a different address proves a different record.
TEST_F(ConversionCache, OneEntryKeyedByRecordAndTarget) {
  Value source = make("\x8A", cp(1250));
  Value twin = make("\x8A", cp(1250));
  Value first = convert(source, sys1252);
  EXPECT_NE(convert(twin, sys1252).record(), first.record()) << "another record with the same bytes misses";
  Value utf8 = convert(source, kUTF8);
  EXPECT_NE(utf8.record(), first.record());
  EXPECT_EQ(utf8.text(), "\xC5\xA0");
  EXPECT_NE(convert(source, sys1252).record(), first.record()) << "the entry was replaced";
}

// One record converted to one target after another: each result has its own
// text and label, however the entry changes hands.
TEST_F(ConversionCache, OneRecordToTwoTargetsInARow) {
  Value source = make("\x8A", cp(1250));
  const struct {
    uint32_t target;
    std::string text;
  } steps[] = {{sys1252, "\x8A"},
               {kUTF8, "\xC5\xA0"},
               {sys1252, "\x8A"},
               {kUTF16, utf16Bytes(u"\u0160")},
               {kUTF8, "\xC5\xA0"}};
  std::vector<Value> results;
  for (const auto& s : steps) {
    results.push_back(convert(source, s.target));
    EXPECT_EQ(hex(results.back().text()), hex(s.text)) << "target " << std::hex << s.target;
    EXPECT_EQ(results.back().encoding(), s.target);
  }
  for (const Value& r : results) EXPECT_NE(r.record(), source.record());
  EXPECT_EQ(source.encoding(), cp(1250));
}

// Conversions that return their source, because the text or the target is unlabelled, must not
// push out the entry. The last call would otherwise miss and make a new record, which could not
// equal `first` while that is alive.
TEST_F(ConversionCache, AnswersAtOnceLeaveTheEntryAlone) {
  Value source = make("\x8A", cp(1250));
  Value first = convert(source, sys1252);
  Value other = make("x", kNone);
  Value same = convert(other, sys1252);
  EXPECT_EQ(same.record(), other.record());
  EXPECT_EQ(convert(source, kNone).record(), source.record());
  EXPECT_EQ(convert(source, sys1252).record(), first.record());
}

TEST_F(ConversionCache, AnEmptyResultIsNotAnswered) {
  trace().invalidCodePages.insert(1251);
  // The byte must be 0x80 or above. Text in 1250 that is all 7-bit is relabelled without asking
  // for a code page, so the conversion would succeed even with 1251 refused.
  Value source = make("\xE8", cp(1250));
  EXPECT_TRUE(convert(source, cp(1251)).empty());
  trace().clearTrace();
  EXPECT_TRUE(convert(source, cp(1251)).empty());
  EXPECT_GT(trace().count("IsValidCodePage"), 0u) << "the conversion was tried again";
}

TEST_F(ConversionCache, HoldsBothValuesUntilTheNextMiss) {
  Value source = make("\x8A", cp(1250));
  Value result = convert(source, sys1252);
  // Plain pointers, which hold no reference. Once both values are emptied below, only the cache
  // keeps the two records alive.
  RecordView* kept[] = {source.record(), result.record()};
  source = Value();
  result = Value();
  for (RecordView* r : kept) {
    // An assertion that stops the test, because the next line reads through `r`, which is valid
    // only while the block is live.
    ASSERT_EQ(trace().liveBlocks.count(r), 1u);
    EXPECT_EQ(r->refCount, 1u) << "the cache's own reference";
  }
  // Another record, so that converting it misses and takes over the single entry, which gives up
  // the references to both old records.
  Value next = make("\x9A", cp(1250));
  Value nextResult = convert(next, sys1252);
  // The pointers serve as keys here and must not be read through any more, as their records are
  // gone.
  for (RecordView* r : kept) EXPECT_EQ(trace().liveBlocks.count(r), 0u) << "released when replaced";
}

// However many conversions miss, only the last entry is kept: no block of the
// library's grows with their number (nor with the release at unload each
// could have registered).
TEST_F(ConversionCache, ManyMissesKeepOnlyTheLastEntry) {
  auto liveBytes = [&] {
    size_t bytes = 0;
    for (const auto& block : trace().liveBlocks) bytes += block.second;
    return bytes;
  };
  auto miss = [&] {
    Value source = make("\x8A", cp(1250));
    Value result = convert(source, sys1252);
  };
  miss();
  const size_t kept = liveBytes();
  for (int i = 0; i < 300; ++i) miss();
  EXPECT_EQ(liveBytes(), kept);
}

// --- transcode -----------------------------------------------------------

TEST_F(TextTest, TranscodeBetweenEqualEncodingsReturnsTheSource) {
  // The byte is above 0x7F, so the source comes back because the two encodings are equal, not
  // because the text is 7-bit.
  Value source = make("\xE8", cp(1250));
  EXPECT_EQ(wrap(ops().transcode(source.record(), cp(1250), cp(1250))).record(), source.record());
}

TEST_F(TextTest, TranscodeOfTextThatDecodesToNothingIsEmpty) {
  // A lone single-shift byte decodes to no Shift_JIS bytes, and Windows converts nothing.
  Value source = make("\x8E", kEUCJP);
  EXPECT_TRUE(wrap(ops().transcode(source.record(), kEUCJP, kUTF16)).empty());
}

// --- toUTF16 and toSystemEncoding ---------------------------------------------

struct WideCase {
  const char* name;
  // Decides the outcome just for unlabelled text, which is read in the ANSI code page; labelled
  // text uses the page of its label.
  UINT acp;
  std::string bytes;
  uint32_t encoding;
  std::u16string expected;
  std::vector<std::string> calls;
};

class ToUTF16 : public TextTest, public ::testing::WithParamInterface<WideCase> {};

TEST_P(ToUTF16, ConvertsToLabelledUnits) {
  const WideCase& c = GetParam();
  // Set before anything is converted, since the system code page is found once and kept.
  trace().acp = c.acp;
  Value source = make(c.bytes, c.encoding);
  trace().clearTrace();
  Value out = utf16(source);
  ASSERT_FALSE(out.empty());
  EXPECT_EQ(out.encoding(), kUTF16);
  const wchar_t* w = ops().wideChars(out.record());
  // Length counts bytes, two for each unit: "Hello" has a length of 10 and gives 5 units. The cast
  // keeps the units as they are, because wchar_t has 16 bits on Windows.
  EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(w), ops().Length(out.record()) / 2), c.expected);
  // A zero unit follows the text, outside the length, so the pointer can be handed to functions
  // that expect terminated text.
  EXPECT_EQ(w[c.expected.size()], L'\0');
  EXPECT_EQ(codePageCalls(trace()), c.calls);
  EXPECT_EQ(source.encoding(), c.encoding) << "the value keeps its own label";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ToUTF16,
    ::testing::Values(WideCase{"ascii", 1252, "Hello", kASCII, u"Hello", {"MB 20127"}},
                      WideCase{"utf8_directly", 1252, "caf\xC3\xA9", kUTF8, u"caf\u00E9", {"MB 65001"}},
                      WideCase{"none_as_ansi_1252", 1252, "\xE9", kNone, u"\u00E9", {"MB 1252"}},
                      WideCase{"none_as_ansi_932", 932, "\x88\x9F", kNone, u"\u4E9C", {"MB 932"}},
                      WideCase{"cp1250", 1252, "\x8A\xE8", cp(1250), u"\u0160\u010D", {"MB 1250"}},
                      WideCase{"shift_jis", 1252, "\x88\x9F\xB1", kShiftJIS, u"\u4E9C\uFF71", {"MB 932"}},
                      WideCase{"eucjp",
                               1252,
                               "\xB0\xA1\x8E\xB1"
                               "A",
                               kEUCJP,
                               u"\u4E9C\uFF71A",
                               {"MB 932"}},
                      WideCase{"iso2022jp",
                               1252,
                               "\x1B$B0!\x1B(B"
                               "A\x1B(I1",
                               kISO2022JP,
                               u"\u4E9CA\uFF71",
                               {"MB 932"}}),
    [](const ::testing::TestParamInfo<WideCase>& i) { return std::string(i.param.name); });

TEST_F(TextTest, ToUTF16OfEmptyAndUTF16ValuesAnswersAtOnce) {
  EXPECT_TRUE(wrap(ops().toUTF16(nullptr)).empty());
  Value wide = make(utf16Bytes(u"Ge"), kUTF16);
  EXPECT_EQ(utf16(wide).record(), wide.record());
  // Conversion to UTF-16 needs the code page even for 7-bit text, so an unmapped label gives the
  // empty value here, whereas an 8-bit target would get a relabelled copy.
  EXPECT_TRUE(utf16(make("x", 0x9999)).empty());
}

// Two conversions of one UTF-8 value give two records, both alive when compared, so nothing was
// kept between them. The older entry for the 1250 text must survive both.
TEST_F(TextTest, ToUTF16FromUTF8BypassesTheCache) {
  Value cached = make("\x8A", cp(1250));
  Value cachedResult = convert(cached, kUTF16);
  Value utf8 = make("caf\xC3\xA9", kUTF8);
  Value a = utf16(utf8), b = utf16(utf8);
  EXPECT_NE(a.record(), b.record());
  EXPECT_EQ(convert(cached, kUTF16).record(), cachedResult.record()) << "the entry is still there";
}

// convert() hands unlabelled text back as it stands, but toUTF16 reads it in the ANSI code page.
// That result does go into the cache, so the repeat returns the same record without a code-page
// call.
TEST_F(TextTest, ToUTF16OfUnlabelledTextRepeatsFromTheCache) {
  Value source = make("\xE9", kNone);
  Value a = utf16(source);
  trace().clearTrace();
  Value b = utf16(source);
  EXPECT_EQ(b.record(), a.record());
  EXPECT_THAT(codePageCalls(trace()), IsEmpty());
}

struct SystemCase {
  const char* name;
  UINT acp;
  std::string bytes;
  uint32_t encoding;
  std::string expected;
};

class ToSystemEncoding : public TextTest, public ::testing::WithParamInterface<SystemCase> {};

TEST_P(ToSystemEncoding, ConvertsToTheAnsiCodePage) {
  const SystemCase& c = GetParam();
  trace().acp = c.acp;
  Value out = wrap(ops().toSystemEncoding(make(c.bytes, c.encoding).record()));
  EXPECT_EQ(hex(out.text()), hex(c.expected));
  // Unlabelled text keeps both its bytes and its missing label: E9 stays E9 on a 932 system,
  // although 1252 text with that byte becomes "e".
  EXPECT_EQ(out.encoding(), c.encoding == kNone ? kNone : cp(c.acp));
}

INSTANTIATE_TEST_SUITE_P(Systems, ToSystemEncoding,
                         ::testing::Values(SystemCase{"utf8_on_1252", 1252, "caf\xC3\xA9", kUTF8, "caf\xE9"},
                                           SystemCase{"utf8_on_932", 932, "\xE4\xBA\x9C", kUTF8, "\x88\x9F"},
                                           SystemCase{"eucjp_on_932", 932, "\xB0\xA1", kEUCJP, "\x88\x9F"},
                                           SystemCase{"utf16_on_932", 932, utf16Bytes(u"\u4E9Ca"), kUTF16,
                                                      "\x88\x9F"
                                                      "a"},
                                           SystemCase{"cp1252_on_932", 932, "\xE9", cp(1252),
                                                      "e"},  // best fit: no e-acute in 932
                                           SystemCase{"none_stays", 932, "\xE9", kNone, "\xE9"}),
                         [](const ::testing::TestParamInfo<SystemCase>& i) { return std::string(i.param.name); });

// --- the conversion for drawing ------------------------------------------------

// Units (wide) or bytes of a string value's text, as a string of bytes.
std::string textOf(const Value& v, bool wide) {
  const std::string t = v.text();
  // Drops an odd last byte, because the drawing conversion counts whole units: the 3 bytes of
  // "G\0e" compare as 3 / 2 * 2 = 2.
  return wide ? t.substr(0, t.size() / 2 * 2) : t;
}

// Carries no expected text: the value conversion of the same bytes supplies it in the test.
struct DrawingCase {
  const char* name;
  std::string bytes;
  uint32_t encoding;
};

// Every code-page conversion the plugin asked Windows for, one entry per call,
// as "MB 932 0 5 0": the code page, the flags, the count given and the room
// offered (0 when asking for the count).
std::vector<std::string> conversionCalls(const interpose::Interposer& t) {
  std::vector<std::string> out;
  for (const interpose::Call& c : t.trace) {
    const char* kind = c.name == "MultiByteToWideChar" ? "MB" : c.name == "WideCharToMultiByte" ? "WC" : nullptr;
    if (!kind) continue;
    std::string entry = kind;
    for (size_t i = 0; i < 4; ++i) entry += " " + std::to_string(c.arg(i));
    out.push_back(entry);
  }
  return out;
}

class DrawingText : public TextTest, public ::testing::WithParamInterface<std::tuple<UINT, DrawingCase>> {
 protected:
  // The drawing's conversion: its units or bytes, and the code-page conversions it asked for.
  std::pair<std::string, std::vector<std::string>> drawn(const DrawingCase& c, bool wide) {
    std::string out(c.bytes.size() * 2 + 8, '\0');
    trace().clearTrace();
    const uint32_t n = ops().drawingText(c.bytes.data(), (uint32_t)c.bytes.size(), c.encoding, wide, out.data(),
                                         (uint32_t)out.size());
    out.resize(wide ? n * 2 : n);
    return {out, conversionCalls(trace())};
  }
  // The same text converted from a copy kept first.
  std::string kept(const DrawingCase& c, bool wide) {
    std::string out(c.bytes.size() * 2 + 8, '\0');
    const uint32_t n = ops().keptDrawingText(c.bytes.data(), (uint32_t)c.bytes.size(), c.encoding, wide, out.data(),
                                             (uint32_t)out.size());
    out.resize(wide ? n * 2 : n);
    return out;
  }
};

// For the wide functions the units of toUTF16, for the 8-bit ones the bytes of
// toSystemEncoding, through the same code-page calls, one for one; only UTF-8
// to units skips the count and converts at once into room for a unit per byte.
TEST_P(DrawingText, GivesWhatTheValueConversionGives) {
  const auto& [acp, c] = GetParam();
  trace().acp = acp;
  for (bool wide : {true, false}) {
    const auto [text, calls] = drawn(c, wide);
    Value source = make(c.bytes, c.encoding);
    trace().clearTrace();
    Value value = wide ? utf16(source) : wrap(ops().toSystemEncoding(source.record()));
    EXPECT_EQ(hex(text), hex(textOf(value, wide))) << (wide ? "wide" : "8-bit");
    std::vector<std::string> expected = conversionCalls(trace());
    if (wide && c.encoding == kUTF8) {
      const std::string n = std::to_string(c.bytes.size());
      expected = {"MB 65001 0 " + n + " " + n};
    }
    EXPECT_EQ(calls, expected) << (wide ? "wide" : "8-bit");
    EXPECT_EQ(hex(kept(c, wide)), hex(text)) << (wide ? "wide" : "8-bit") << ", from a copy";
  }
}

std::string repeated(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DrawingText,
    ::testing::Combine(
        ::testing::Values(1252u, 932u),
        ::testing::Values(
            DrawingCase{"ascii", "Hello", kASCII}, DrawingCase{"utf8", "caf\xC3\xA9", kUTF8},
            DrawingCase{"utf8_7bit", "Geneva", kUTF8},
            // Every ill-formed byte gives one replacement unit, so the units never outnumber the bytes.
            DrawingCase{"utf8_ill_formed", "\xC3(\xFF\xE2\x82", kUTF8},
            DrawingCase{"utf8_surrogate_pair", "\xF0\x9F\x98\x80", kUTF8},
            DrawingCase{"none_as_ansi", "\xE9\x88\x9F", kNone}, DrawingCase{"cp1250", "\x8A\xE8", cp(1250)},
            DrawingCase{"cp1250_7bit", "plain", cp(1250)}, DrawingCase{"system_1252", "\xE9", cp(1252)},
            DrawingCase{"shift_jis", "\x88\x9F\xB1", kShiftJIS},
            DrawingCase{"eucjp",
                        "\xB0\xA1\x8E\xB1"
                        "A",
                        kEUCJP},
            DrawingCase{"eucjp_to_nothing", "\x8E", kEUCJP},
            DrawingCase{"iso2022jp",
                        "\x1B$B0!\x1B(B"
                        "A\x1B(I1",
                        kISO2022JP},
            DrawingCase{"iso2022jp_7bit", "abc", kISO2022JP}, DrawingCase{"utf16", utf16Bytes(u"Ge"), kUTF16},
            DrawingCase{"utf16_odd_length", std::string("G\0e", 3), kUTF16},
            // Half a unit: no unit to convert to bytes.
            DrawingCase{"utf16_one_byte", "G", kUTF16}, DrawingCase{"utf16_label_257", utf16Bytes(u"G\u00E9"), 0x101},
            DrawingCase{"unmapped", "zz", 0x9999}, DrawingCase{"rejected_code_page", "\xE9", cp(4660)},
            // Beyond the buffers on the stack.
            DrawingCase{"utf8_long", repeated("\xC3\xA9", 300), kUTF8},
            DrawingCase{"cp1250_long", repeated("\x8A", 600), cp(1250)},
            DrawingCase{"eucjp_long", repeated("\xB0\xA1", 200), kEUCJP})),
    [](const ::testing::TestParamInfo<std::tuple<UINT, DrawingCase>>& i) {
      return std::string(std::get<1>(i.param).name) + "_on_" + std::to_string(std::get<0>(i.param));
    });

// Windows fails a UTF-8 conversion asked with flags other than
// MB_ERR_INVALID_CHARS, so every conversion for drawing asks with none; and
// a text whose units fit the buffers on the stack takes no heap block on any
// of its steps.
TEST_F(TextTest, DrawingConversionsAskWithoutFlagsAndFitTheStacksBuffers) {
  char out[300];
  const std::pair<std::string, uint32_t> texts[] = {
      {repeated("\xC3\xA9", 60), kUTF8}, {repeated("\x8A", 120), cp(1250)}, {repeated("\xB0\xA1", 60), kEUCJP}};
  for (const auto& [text, encoding] : texts)
    for (bool wide : {true, false}) {
      trace().clearTrace();
      const long mallocs = trace().mallocCalls;
      ops().drawingText(text.data(), (uint32_t)text.size(), encoding, wide, out, sizeof out);
      EXPECT_EQ(trace().mallocCalls, mallocs) << "0x" << std::hex << encoding << (wide ? " to units" : " to bytes");
      size_t conversions = 0;
      for (const interpose::Call& c : trace().trace)
        if (c.name == "MultiByteToWideChar" || c.name == "WideCharToMultiByte") {
          ++conversions;
          EXPECT_EQ(c.arg(1), 0) << c.name << " " << c.arg(0);
        }
      EXPECT_GT(conversions, 0u);
    }
}

// Only the text's own bytes decide whether it is 7-bit: a byte from 0x80
// just past its end leaves it to be taken as it is, without a conversion.
TEST_F(TextTest, OnlyTheTextsOwnBytesMakeItSevenBit) {
  const std::string buffer = "plain\x80";
  char out[16] = {};
  trace().clearTrace();
  ops().drawingText(buffer.data(), 5, cp(1250), false, out, sizeof out);
  EXPECT_EQ(trace().count("MultiByteToWideChar"), 0u);
  EXPECT_EQ(std::string(out, 5), "plain");
}

// The conversion keeps nothing: no heap block for a text that fits its
// buffers, one given back for a text beyond them, and the conversion cache
// left as it was.
TEST_F(TextTest, TheConversionForDrawingKeepsNothing) {
  Value cached = make("\x8A", cp(1250));
  Value result = convert(cached, kUTF16);
  const size_t blocks = trace().liveBlocks.size();
  char out[8];
  const long mallocs = trace().mallocCalls;
  for (bool wide : {true, false}) ops().drawingText("\x8A\xE8", 2, cp(1250), wide, out, sizeof out);
  EXPECT_EQ(trace().mallocCalls, mallocs) << "the buffers on the stack hold it";
  // Texts beyond the buffers, through one step (UTF-8 to units) and through
  // up to three, where a buffer is asked for room a second time (EUC-JP and
  // ISO-2022-JP by way of Shift_JIS, then to the system's bytes): 200 kanji
  // give the system's bytes room on the stack, 300 need a second heap block
  // in the buffer that held the Shift_JIS bytes.
  const std::pair<std::string, uint32_t> longTexts[] = {
      {repeated("\xC3\xA9", 300), kUTF8},  {repeated("\x8A", 600), cp(1250)},
      {repeated("\xB0\xA1", 200), kEUCJP}, {"\x1B$B" + repeated("0!", 200) + "\x1B(B", kISO2022JP},
      {repeated("\xB0\xA1", 300), kEUCJP}, {"\x1B$B" + repeated("0!", 300) + "\x1B(B", kISO2022JP}};
  for (const auto& [text, encoding] : longTexts)
    for (bool wide : {true, false}) {
      const long before = trace().mallocCalls, freesBefore = trace().freeCalls;
      ops().drawingText(text.data(), (uint32_t)text.size(), encoding, wide, nullptr, 0);
      const long blocksTaken = trace().mallocCalls - before;
      EXPECT_GT(blocksTaken, 0) << "beyond the buffers: 0x" << std::hex << encoding;
      EXPECT_EQ(trace().liveBlocks.size(), blocks) << "every block given back: 0x" << std::hex << encoding;
      // Each block is freed once, also by a buffer that gave its block up for
      // a step that fits on the stack (the kanji texts to the system's bytes).
      EXPECT_EQ(trace().freeCalls - freesBefore, blocksTaken) << "each block freed once: 0x" << std::hex << encoding;
    }
  EXPECT_EQ(convert(cached, kUTF16).record(), result.record()) << "the cache still holds its entry";
}

}  // namespace
