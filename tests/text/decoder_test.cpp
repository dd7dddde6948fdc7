// The EUC-JP and ISO-2022-JP decoders to Shift_JIS, and the JIS arithmetic
// behind them.
#include <cstdio>
#include <set>

#include "tests/text/text_fixture.h"

namespace {

TEST_F(TextTest, JisToShiftJisOverRowAndCellBoundaries) {
  struct {
    uint32_t j1, j2, sjis;
  } cases[] = {
      {0x30, 0x21, 0x889F},  // the first level-1 kanji
      {0x21, 0x21, 0x8140},  // ideographic space: odd row, low cell
      {0x21, 0x5F, 0x817E},  // odd row, last cell before the gap
      {0x21, 0x60, 0x8180},  // odd row, first cell after it
      {0x22, 0x21, 0x819F},  // even row
      {0x5E, 0x7E, 0x9FFC},  // last row below 0x5F
      {0x5F, 0x21, 0xE040},  // first row from 0x5F
      {0x7E, 0x7E, 0xEFFC},
  };
  for (const auto& c : cases) EXPECT_EQ(ops().jisToShiftJis(c.j1, c.j2), c.sjis) << std::hex << c.j1 << " " << c.j2;
}

struct DecodeCase {
  const char* name;
  std::string in;
  std::string out;
};

class Decoder : public TextTest {
 protected:
  std::string decode(uint32_t encoding, const std::string& in) {
    Value source = make(in, encoding);
    Value out =
        wrap(encoding == kEUCJP ? ops().eucToShiftJis(source.record()) : ops().iso2022ToShiftJis(source.record()));
    if (!out.empty()) {
      EXPECT_EQ(out.encoding(), cp(932));
    }
    return out.text();
  }
};

class EucJp : public Decoder, public ::testing::WithParamInterface<DecodeCase> {};

TEST_P(EucJp, DecodesToShiftJis) { EXPECT_EQ(hex(decode(kEUCJP, GetParam().in)), hex(GetParam().out)); }

INSTANTIATE_TEST_SUITE_P(
    Cases, EucJp,
    ::testing::Values(DecodeCase{"kanji", "\xB0\xA1", "\x88\x9F"}, DecodeCase{"ascii", "Ab 1", "Ab 1"},
                      DecodeCase{"mixed",
                                 "a\xB0\xA1"
                                 "b\xA4\xA2",
                                 "a\x88\x9F"
                                 "b\x82\xA0"},
                      DecodeCase{"last_row_and_cell", "\xFE\xFE", "\xEF\xFC"},
                      DecodeCase{"halfwidth_katakana", "\x8E\xA1\x8E\xB1\x8E\xDF", "\xA1\xB1\xDF"},
                      DecodeCase{"single_shift_without_katakana",
                                 "\x8E\xE0\x8E"
                                 "A",
                                 "\x8E\xE0\x8E"
                                 "A"},
                      DecodeCase{"lead_without_trail",
                                 "\xB0"
                                 "A",
                                 "\xB0"
                                 "A"},
                      DecodeCase{"high_byte_not_a_lead", "\x80\xA0\xFF", "\x80\xA0\xFF"},
                      DecodeCase{"single_shift_before_0xA0_is_no_katakana", "\x8E\xA0", "\x8E\xA0"},
                      // Leads and trails both run from 0xA1: 0xA0 is neither, even next to real ones.
                      DecodeCase{"0xA0_before_a_pair_is_no_lead", "\xA0\xB0\xA1\xA1\xA1", "\xA0\x88\x9F\x81\x40"},
                      DecodeCase{"0xA0_after_a_lead_is_no_trail", "\xB0\xA0\xB0\xA1", "\xB0\xA0\x88\x9F"},
                      // Trails end at 0xFE: 0xFF after a lead is copied with it.
                      DecodeCase{"0xFF_after_a_lead_is_no_trail", "\xB0\xFF\xB0\xA1", "\xB0\xFF\x88\x9F"},
                      // Cut off by the end of the text: the lone byte gives nothing.
                      DecodeCase{"truncated_lead", "a\xB0", "a"}, DecodeCase{"truncated_single_shift", "a\x8E", "a"},
                      DecodeCase{"only_a_lead", "\xA1", ""}),
    [](const ::testing::TestParamInfo<DecodeCase>& i) { return std::string(i.param.name); });

class Iso2022Jp : public Decoder, public ::testing::WithParamInterface<DecodeCase> {};

TEST_P(Iso2022Jp, DecodesToShiftJis) { EXPECT_EQ(hex(decode(kISO2022JP, GetParam().in)), hex(GetParam().out)); }

INSTANTIATE_TEST_SUITE_P(
    Cases, Iso2022Jp,
    ::testing::Values(DecodeCase{"kanji_and_back", "\x1B$B0!\x1B(B", "\x88\x9F"},
                      DecodeCase{"roman_around_kanji", "a\x1B$@0!\x1B(Jb",
                                 "a\x88\x9F"
                                 "b"},
                      DecodeCase{"katakana", "\x1B(I12\x1B(Bx", "\xB1\xB2x"},
                      DecodeCase{"esc_K_selects_kanji", "\x1BK0!", "\x88\x9F"},
                      DecodeCase{"other_escape_selects_roman", "\x1B$B0!\x1BN0!",
                                 "\x88\x9F"
                                 "0!"},
                      DecodeCase{"line_end_resets_to_roman", "\x1B$B0!\n0!\x1B(I1\r1", "\x88\x9F\n0!\xB1\r1"},
                      // Cut off by the end of the text: the escape or the lone byte gives nothing.
                      DecodeCase{"escape_at_end", "a\x1B", "a"}, DecodeCase{"escape_paren_at_end", "a\x1B(", "a"},
                      DecodeCase{"escape_dollar_at_end", "a\x1B$", "a"},
                      DecodeCase{"truncated_kanji", "\x1B$B0!0", "\x88\x9F"},
                      DecodeCase{"only_escapes", "\x1B$B\x1B(B", ""}),
    [](const ::testing::TestParamInfo<DecodeCase>& i) { return std::string(i.param.name); });

// The decoders read only the text's own bytes: each truncated text is placed
// at the very end of a readable page.
TEST_F(TextTest, DecodersStopAtTheEndOfTextWithoutATerminator) {
  PageEnd end;
  struct {
    bool euc;
    std::string in;
    uint32_t produced;
  } cases[] = {
      {true, "a\xB0", 1},   {true, "a\x8E", 1},   {true, "\xB0\xA1\xB0", 2}, {false, "a\x1B", 1},
      {false, "a\x1B(", 1}, {false, "a\x1B$", 1}, {false, "\x1B$B0!0", 2},
  };
  for (const auto& c : cases) {
    const uint8_t* text = end.place(c.in);
    ASSERT_NE(text, nullptr);
    uint8_t out[16] = {};
    auto decode = c.euc ? ops().eucToShiftJisBytes : ops().iso2022ToShiftJisBytes;
    EXPECT_EQ(decode(text, (uint32_t)c.in.size(), nullptr), c.produced) << hex(c.in);
    EXPECT_EQ(decode(text, (uint32_t)c.in.size(), out), c.produced) << hex(c.in);
  }
}

// Every JIS X 0208 pair of EUC-JP, decoded here and read as code page 932,
// gives the same character as Windows' own EUC-JP code page, except for the
// six cells that code page 932 maps to other (full-width) characters.
TEST_F(TextTest, EucJpAgreesWithWindowsEucJpOnEveryJisPair) {
  ASSERT_TRUE(IsValidCodePage(20932));
  const std::set<std::string> vendorMapped = {"a1 c1", "a1 c2", "a1 dd", "a1 f1", "a1 f2", "a2 cc"};
  std::string euc;
  for (int a = 0xA1; a <= 0xF4; ++a)
    for (int b = 0xA1; b <= 0xFE; ++b) {
      euc.push_back((char)a);
      euc.push_back((char)b);
    }
  Value decoded = utf16(make(euc, kEUCJP));
  const wchar_t* ours = ops().wideChars(decoded.record());
  const size_t units = ops().Length(decoded.record()) / 2;
  std::vector<wchar_t> windows(euc.size());
  int n = MultiByteToWideChar(20932, 0, euc.data(), (int)euc.size(), windows.data(), (int)windows.size());
  ASSERT_EQ(units, (size_t)n);
  int compared = 0;
  std::string differences;
  for (size_t i = 0; i < units; ++i) {
    // Unassigned cells read as the default character in one code page or the other.
    if (windows[i] == 0x30FB || ours[i] == 0x30FB || windows[i] == L'?' || ours[i] == L'?') continue;
    const std::string cell = hex(euc.substr(2 * i, 2));
    if (vendorMapped.count(cell)) continue;
    ++compared;
    if (windows[i] != ours[i])
      differences += cell + ": " + std::to_string(ours[i]) + " vs " + std::to_string(windows[i]) + "; ";
  }
  EXPECT_EQ(differences, "");
  EXPECT_GT(compared, 6000);
}

}  // namespace
