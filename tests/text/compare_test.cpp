// Comparison of string values, within one encoding and across encodings, and
// the common encoding two values are compared in.
#include "tests/text/text_fixture.h"

namespace {

int sign(int v) { return (v > 0) - (v < 0); }

struct CompareCase {
  const char* name;
  std::string a;
  uint32_t encodingA;
  std::string b;
  uint32_t encodingB;
  int sign;
};

class Compare : public TextTest, public ::testing::WithParamInterface<CompareCase> {};

TEST_P(Compare, Answers) {
  const CompareCase& c = GetParam();
  Value a = make(c.a, c.encodingA), b = make(c.b, c.encodingB);
  EXPECT_EQ(sign(compare(a, b)), c.sign);
  EXPECT_EQ(sign(compare(b, a)), -c.sign);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Compare,
    ::testing::Values(
        CompareCase{"letters_fold", "Geneva", kASCII, "geneva", kASCII, 0},
        CompareCase{"both_ends_of_the_alphabet_fold", "az", kASCII, "AZ", kASCII, 0},
        CompareCase{"one_byte_more", "Geneva", kASCII, "Geneva ", kASCII, -1},
        CompareCase{"empty_first", "", kASCII, "a", kASCII, -1},
        CompareCase{"first_difference", "abc", kASCII, "ABD", kASCII, -1},
        // Equal lengths: bytes are signed, and from 0x80 they are not folded.
        CompareCase{"high_bytes_sort_first", "\x80", kASCII, "A", kASCII, -1},
        CompareCase{"high_bytes_not_folded", "CAF\xC9", cp(1252), "caf\xE9", cp(1252), -1},
        CompareCase{"byte_7f_last_above_0x80", "\x7F", kASCII, "\x80", kASCII, 1},
        // 0xFF is -1 signed: below a zero byte that does not end the other text.
        CompareCase{"byte_ff_below_zero", "\xFF", kASCII, std::string("\0", 1), kASCII, -1},
        CompareCase{"two_zeros_end_the_text", std::string("a\0x", 3), kASCII, std::string("a\0y", 3), kASCII, 0},
        // Different lengths: signed too.
        CompareCase{"high_byte_before_longer_ascii", "\x80", kASCII, "AB", kASCII, -1},
        CompareCase{"byte_ff_below_zero_of_a_shorter_text", "\xFF!", kASCII, std::string("\0", 1), kASCII, -1},
        // The shorter text is compared no further than its end: the longer one's
        // next byte, the lowest there is, cannot make it the greater.
        CompareCase{"shorter_first_whatever_follows_it", "ab", kASCII, "ab\x80", kASCII, -1},
        // Across encodings, in the common one.
        CompareCase{"utf8_with_cp1252", "caf\xC3\xA9", kUTF8, "CAF\xE9", cp(1252), 0},
        CompareCase{"cp1250_with_utf8", "\xE8", cp(1250), "\xC4\x8D", kUTF8, 0},
        CompareCase{"cp1250_with_cp1252",
                    "\x8A"
                    "a",
                    cp(1250),
                    "\x8A"
                    "A",
                    cp(1252), 0},
        CompareCase{"cp1250_with_cp1252_differ", "\xE8", cp(1250), "\xE8", cp(1252), 1},
        CompareCase{"utf16_with_ascii", utf16Bytes(u"Geneva"), kUTF16, "GENEVA", kASCII, 0},
        // UTF-16 text ends only at a zero code unit, not where two high bytes are zero.
        CompareCase{"utf16_second_unit_decides", utf16Bytes(u"AB"), kUTF16, utf16Bytes(u"AC"), kUTF16, -1},
        CompareCase{"utf16_last_letter_decides", utf16Bytes(u"Geneva"), kUTF16, utf16Bytes(u"Gxxxxx"), kUTF16, -1},
        CompareCase{"utf16_family_label", utf16Bytes(u"AB"), 0x103, utf16Bytes(u"AC"), 0x103, -1},
        // 0xFF is the last label before that family: its texts end at a zero byte.
        CompareCase{"label_ff_is_8bit", std::string("a\0x", 3), 0xFF, std::string("a\0y", 3), 0xFF, 0},
        CompareCase{"utf16_zero_unit_ends_the_text", utf16Bytes(std::u16string(u"a\0x", 3)), kUTF16,
                    utf16Bytes(std::u16string(u"a\0y", 3)), kUTF16, 0},
        // Two zero bytes across a unit boundary (the high byte of U+0041, the
        // low byte of U+4100) are no zero unit: the next byte decides.
        CompareCase{"utf16_zero_bytes_across_units_are_no_end", utf16Bytes(u"A\u4100"), kUTF16,
                    utf16Bytes(u"A\u4200"), kUTF16, -1},
        CompareCase{"ascii_with_cp1250_unconverted", "abc", kASCII, "ABC", cp(1250), 0},
        // Unlabelled text, or no common encoding: the bytes as they stand.
        CompareCase{"none_as_bytes", "abc", kNone, "ABC", cp(1252), 0},
        // Beside unlabelled text, UTF-16 text too is compared byte by byte:
        // the zero first bytes end both texts.
        CompareCase{"none_with_utf16_as_bytes", std::string("\0A", 2), kNone, std::string("\0B", 2), kUTF16, 0},
        CompareCase{"none_not_converted", "\xE9", kNone, "\xC3\xA9", kUTF8, 1},  // 0xE9 > 0xC3 signed
        CompareCase{"unconvertible_as_bytes", "\xE9", 0x9999, "\xE9", kUTF8, 0}),
    [](const ::testing::TestParamInfo<CompareCase>& i) { return std::string(i.param.name); });

TEST_F(TextTest, CompareOfOneRecordOrTwoEmptyValuesIsZeroWithoutConverting) {
  Value a = make("\xE8", cp(1250));
  Value shared = wrap(ops().copy(a.record()));
  trace().clearTrace();
  EXPECT_EQ(compare(a, shared), 0);
  EXPECT_EQ(compare(Value(), Value()), 0);
  EXPECT_EQ(trace().count("MultiByteToWideChar"), 0u);
}

// A text is read no further than its end, also where its last unit is cut
// off: each text is placed at the very end of a readable page.
TEST_F(TextTest, CompareReadsEachTextNoFurtherThanItsEnd) {
  PageEnd endA, endB;
  struct {
    std::string a, b;
    uint32_t unitSize;
    int sign;
  } cases[] = {
      {std::string("\0", 1), std::string("\0", 1), 2, 0},
      {std::string("a\0\0", 3), std::string("a\0\0", 3), 2, 0},
      {std::string("a\0b", 3), std::string("a\0c", 3), 2, -1},
      // Equal to their ends, where the last unit is cut off.
      {std::string("a\0b", 3), std::string("a\0b", 3), 2, 0},
      {"ab", "aB", 1, 0},
      {"ab", "abc", 1, -1},
  };
  for (const auto& c : cases) {
    const uint8_t *a = endA.place(c.a), *b = endB.place(c.b);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(sign(ops().compareBytes(a, (uint32_t)c.a.size(), b, (uint32_t)c.b.size(), c.unitSize)), c.sign)
        << hex(c.a) << " with " << hex(c.b);
    EXPECT_EQ(sign(ops().compareBytes(b, (uint32_t)c.b.size(), a, (uint32_t)c.a.size(), c.unitSize)), -c.sign)
        << hex(c.b) << " with " << hex(c.a);
  }
}

// Texts of different lengths go through the upper-case table, which also folds
// the lower-case letters of the Mac OS Roman upper half.
TEST_F(TextTest, CompareOfDifferentLengthsFoldsThroughTheUpperCaseTable) {
  std::vector<std::pair<uint8_t, uint8_t>> folded = {
      {0x87, 0xE7}, {0x88, 0xCB}, {0x89, 0xE5}, {0x8A, 0x80}, {0x8B, 0xCC}, {0x8C, 0x81}, {0x8D, 0x82}, {0x8E, 0x83},
      {0x8F, 0xE9}, {0x90, 0xE6}, {0x91, 0xE8}, {0x92, 0xEA}, {0x93, 0xED}, {0x94, 0xEB}, {0x95, 0xEC}, {0x96, 0x84},
      {0x97, 0xEE}, {0x98, 0xF1}, {0x99, 0xEF}, {0x9A, 0x85}, {0x9B, 0xCD}, {0x9C, 0xF2}, {0x9D, 0xF4}, {0x9E, 0xF3},
      {0x9F, 0x86}, {0xBE, 0xAE}, {0xBF, 0xAF}, {0xCF, 0xCE}, {0xD8, 0xD9}, {0xF5, 0x49}};
  for (int c = 'a'; c <= 'z'; ++c) folded.push_back({(uint8_t)c, (uint8_t)(c - 0x20)});
  auto text = [](uint8_t b, bool longer) { return longer ? std::string{(char)b, '!'} : std::string{(char)b}; };
  for (const auto& [lower, upper] : folded) {
    // Folded to the same byte, the longer text sorts last whichever it is.
    EXPECT_EQ(compare(make(text(lower, true), kNone), make(text(upper, false), kNone)), 1) << std::hex << +lower;
    EXPECT_EQ(compare(make(text(lower, false), kNone), make(text(upper, true), kNone)), -1) << std::hex << +lower;
  }
  // Unfolded bytes: the first difference decides, as signed bytes.
  EXPECT_EQ(compare(make(text(0xE7, true), kNone), make(text(0x87, false), kNone)), 1);  // 0xE7 maps to itself
  EXPECT_EQ(compare(make(text(0x87, true), kNone), make(text(0x88, false), kNone)), 1);  // 0xE7 > 0xCB signed
  EXPECT_EQ(compare(make(text(0xA0, true), kNone), make(text(0xA1, false), kNone)), -1);
  EXPECT_EQ(compare(make(text('[', true), kNone), make(text('{', false), kNone)), -1);
  // At equal lengths only ASCII letters fold.
  EXPECT_NE(compare(make("\x87", kNone), make("\xE7", kNone)), 0);
}

// --- commonEncoding and reconcileEncodings ---------------------------------------

TEST_F(TextTest, CommonEncodingOfTwoIdentifiers) {
  struct {
    uint32_t e1, e2, common;
  } cases[] = {
      {cp(1252), cp(1252), cp(1252)}, {kASCII, kASCII, kASCII},     {kASCII, kUTF8, kUTF8},
      {kUTF8, kASCII, kUTF8},         {kASCII, cp(1250), cp(1250)}, {cp(1250), kASCII, cp(1250)},
      {kASCII, kUTF16, kNone},        {kUTF16, kASCII, kNone},      {kASCII, 0x1FF, kNone},
      {kASCII, 0x200, 0x200},         {cp(1250), cp(1252), kNone},  {kUTF8, cp(1252), kNone},
      {kUTF16, kUTF8, kNone},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ops().commonEncoding(c.e1, c.e2), c.common) << std::hex << c.e1 << ", " << c.e2;
}

struct ReconcileCase {
  const char* name;
  std::string bytes1;
  uint32_t encoding1;
  std::string bytes2;
  uint32_t encoding2;
  uint32_t answer;
  // the values afterwards
  std::string after1;
  uint32_t label1;
  std::string after2;
  uint32_t label2;
};

class Reconcile : public TextTest, public ::testing::WithParamInterface<ReconcileCase> {};

TEST_P(Reconcile, AnswersAndConvertsWhatItMust) {
  const ReconcileCase& c = GetParam();
  Value s1 = c.bytes1.empty() ? Value() : make(c.bytes1, c.encoding1);
  Value s2 = c.bytes2.empty() ? Value() : make(c.bytes2, c.encoding2);
  RecordView* before1 = s1.record();
  RecordView* before2 = s2.record();
  EXPECT_EQ(ops().reconcileEncodings(s1.slot(), s2.slot()), c.answer);
  EXPECT_EQ(hex(s1.text()), hex(c.after1));
  EXPECT_EQ(hex(s2.text()), hex(c.after2));
  if (!s1.empty()) {
    EXPECT_EQ(s1.encoding(), c.label1);
  }
  if (!s2.empty()) {
    EXPECT_EQ(s2.encoding(), c.label2);
  }
  if (c.label1 == c.encoding1) {
    EXPECT_EQ(s1.record(), before1) << "s1 kept";
  }
  if (c.label2 == c.encoding2) {
    EXPECT_EQ(s2.record(), before2) << "s2 kept";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Reconcile,
    ::testing::Values(
        ReconcileCase{"both_empty", "", 0, "", 0, kASCII, "", 0, "", 0},
        ReconcileCase{"first_empty", "", 0, "\xE8", cp(1250), cp(1250), "", 0, "\xE8", cp(1250)},
        ReconcileCase{"second_empty", "\xE8", cp(1250), "", 0, cp(1250), "\xE8", cp(1250), "", 0},
        ReconcileCase{"equal", "\xE8", cp(1250), "x", cp(1250), cp(1250), "\xE8", cp(1250), "x", cp(1250)},
        ReconcileCase{"one_unlabelled", "\xE8", cp(1250), "x", kNone, kNone, "\xE8", cp(1250), "x", kNone},
        ReconcileCase{"common_without_change", "abc", kASCII, "\xE8", cp(1250), cp(1250), "abc", kASCII, "\xE8",
                      cp(1250)},
        ReconcileCase{"both_to_utf8", "\x8A", cp(1250), "x", cp(1252), kUTF8, "\xC5\xA0", kUTF8, "x", kUTF8},
        ReconcileCase{"utf16_wins_over_8bit", utf16Bytes(u"G"), kUTF16, "\xE9", cp(1252), kUTF16, utf16Bytes(u"G"),
                      kUTF16, utf16Bytes(u"\u00E9"), kUTF16},
        ReconcileCase{"utf8_wins_over_utf16", utf16Bytes(u"\u00E9"), kUTF16, "x", kUTF8, kUTF8, "\xC3\xA9", kUTF8,
                      "x", kUTF8},
        // A text that converts to nothing stays as it stands; one converted before it stays converted.
        ReconcileCase{"first_unconvertible", "\xE9", 0x9999, "x", cp(1252), kNone, "\xE9", 0x9999, "x", cp(1252)},
        ReconcileCase{"second_unconvertible", "\xE9", cp(1252), "\xE9", 0x9999, kNone, "\xC3\xA9", kUTF8, "\xE9",
                      0x9999}),
    [](const ::testing::TestParamInfo<ReconcileCase>& i) { return std::string(i.param.name); });

}  // namespace
