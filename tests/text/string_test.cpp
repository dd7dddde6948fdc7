// String values: the record layout, sharing and release, host string text,
// the zero-terminated helpers, and running out of memory.
#include <cstring>

#include "tests/text/text_fixture.h"

namespace {

// The parameter is the length of the text in bytes.
class StringRecordLayout : public TextTest, public ::testing::WithParamInterface<uint32_t> {};

TEST_P(StringRecordLayout, HeaderLengthByteTextAndTerminatorInOneBlock) {
  const uint32_t n = GetParam();
  std::string text(n, '\0');
  // i * 7 % 250 runs from 0 to 249, so the bytes lie between 1 and 250: none is zero, and none can
  // pass for the terminator.
  for (uint32_t i = 0; i < n; ++i) text[i] = static_cast<char>(1 + i * 7 % 250);
  Value v = wrap(ops().assignBytes(nullptr, text.data(), n));
  ASSERT_FALSE(v.empty());
  const RecordView* r = v.record();
  const auto base = reinterpret_cast<uintptr_t>(r);

  // 20 bytes of words, one spare byte for alignment, the length byte, n bytes of text and four
  // zeros: 26 more than the text, so 300 bytes take a block of 326.
  EXPECT_EQ(trace().allocationSizes.back(), n + 26);
  ASSERT_EQ(trace().liveBlocks.count(const_cast<RecordView*>(r)), 1u) << "the record starts its block";
  EXPECT_EQ(trace().liveBlocks.at(const_cast<RecordView*>(r)), n + 26);
  EXPECT_EQ(r->refCount, 1u);
  EXPECT_EQ(r->length, n);
  EXPECT_EQ(r->bufferSize, n + 5);
  EXPECT_EQ(r->encoding, 0xFFFFu) << "no encoding until the caller sets one";
  // The length byte goes to the first odd address after the five words, which puts the text on an
  // even one. With a block at 0x1000 that is 0x1015; the text starts at 0x1016 and the last zero
  // is byte n + 25 of the block.
  const uintptr_t firstOdd = (base + 20) | 1;
  EXPECT_EQ(reinterpret_cast<uintptr_t>(r->textHeader), firstOdd);
  // One byte cannot hold more than 255, so a 300-byte text stores 255 here and its true length
  // only in the length word.
  EXPECT_EQ(r->textHeader[0], n >= 255 ? 255 : n);
  const uint8_t* t = r->textHeader + 1;
  EXPECT_EQ(reinterpret_cast<uintptr_t>(t) % 2, 0u) << "UTF-16 text needs an even address";
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(t), n), text);
  EXPECT_EQ(t[n] | t[n + 1] | t[n + 2] | t[n + 3], 0) << "four terminating zeros";
  EXPECT_LE(reinterpret_cast<uintptr_t>(t + n + 4), base + n + 26) << "the terminator stays inside the block";
  EXPECT_EQ(ops().bytes(v.record()), reinterpret_cast<const char*>(t)) << "bytes() reads through the header address";
  EXPECT_EQ(ops().Length(v.record()), n);
}

// 254, 255 and 300 lie around the point where the length byte stops growing; 1 and 2 give an odd
// and an even length.
INSTANTIATE_TEST_SUITE_P(Lengths, StringRecordLayout, ::testing::Values(1u, 2u, 254u, 255u, 300u));

class StringValue : public TextTest {};

TEST_F(StringValue, NullBytesLeaveTheTextToFillButWriteTheTerminator) {
  Value v = wrap(ops().assignBytes(nullptr, nullptr, 6));
  ASSERT_FALSE(v.empty());
  EXPECT_EQ(v.record()->length, 6u);
  const uint8_t* t = v.record()->textHeader + 1;
  EXPECT_EQ(t[6] | t[7] | t[8] | t[9], 0);
}

TEST_F(StringValue, LengthZeroIsTheEmptyValueWhateverTheBytes) {
  const char junk[] = "junk";
  for (const void* bytes : {static_cast<const void*>(junk), static_cast<const void*>(nullptr)}) {
    size_t before = trace().allocationSizes.size();
    Value v = wrap(ops().assignBytes(nullptr, bytes, 0));
    EXPECT_TRUE(v.empty());
    EXPECT_EQ(trace().allocationSizes.size(), before) << "no record of length 0";
  }
  // The empty value is a null record, yet reading it yields a pointer to a zero, not a null
  // pointer.
  EXPECT_STREQ(ops().bytes(nullptr), "");
  EXPECT_EQ(ops().Length(nullptr), 0u);
  EXPECT_EQ(ops().wideChars(nullptr)[0], L'\0');
}

TEST_F(StringValue, AssignBytesReleasesTheRecordItHeld) {
  Value shared = make("first", kASCII);
  RecordView* old = shared.record();
  Value held = wrap(ops().copy(old));
  ASSERT_EQ(held.record(), old);
  EXPECT_EQ(old->refCount, 2u);

  // The call uses up the reference passed in. Were the slot not cleared afterwards, held would
  // release the record a second time when it goes out of scope.
  Value replaced = wrap(ops().assignBytes(*held.slot(), "second", 6));
  *held.slot() = nullptr;  // the reference went into the call
  EXPECT_NE(replaced.record(), old);
  EXPECT_EQ(replaced.text(), "second");
  EXPECT_EQ(old->refCount, 1u);

  // Move assignment swaps, so the temporary takes the record and releases it at the end of this
  // statement. From here old is only an address to look up, not to read.
  shared = Value();
  EXPECT_EQ(trace().liveBlocks.count(old), 0u) << "the last release frees the block";
}

TEST_F(StringValue, CopyAndAssignmentShareTheRecord) {
  Value a = make("alpha", kASCII);
  Value b = make("beta", kASCII);
  RecordView* ra = a.record();
  RecordView* rb = b.record();

  Value copy = wrap(ops().copy(ra));
  EXPECT_EQ(copy.record(), ra);
  EXPECT_EQ(ra->refCount, 2u);

  // b's value takes a's record: a gains a holder, b's record loses its only one.
  Value assigned = wrap(ops().assign(*b.slot(), ra));
  *b.slot() = nullptr;
  EXPECT_EQ(assigned.record(), ra);
  EXPECT_EQ(ra->refCount, 3u);
  EXPECT_EQ(trace().liveBlocks.count(rb), 0u);

  // Assigning the empty value releases too.
  Value cleared = wrap(ops().assign(*copy.slot(), nullptr));
  *copy.slot() = nullptr;
  EXPECT_TRUE(cleared.empty());
  EXPECT_EQ(ra->refCount, 2u);
}

TEST_F(StringValue, SelfAssignmentKeepsTheRecordAndItsCount) {
  Value a = make("alpha", kASCII);
  RecordView* ra = a.record();
  // The same record is both the one given up and the one taken. Its count is 1, so releasing
  // before retaining would free it in between.
  Value again = wrap(ops().assign(*a.slot(), ra));
  *a.slot() = nullptr;
  EXPECT_EQ(again.record(), ra);
  EXPECT_EQ(ra->refCount, 1u);
  EXPECT_EQ(again.text(), "alpha");
}

// The new text may come from the value's own record, its only reference: the
// copy is made before that record is given back.
TEST_F(StringValue, AssignBytesFromItsOwnText) {
  // Pieces from the middle, the end, the whole and all but the first byte of a 12-byte text; the
  // last pair fits only the 300-byte one, as its second half.
  const struct { uint32_t offset, length; } cases[] = {{2, 8}, {7, 5}, {0, 12}, {1, 11}, {150, 150}};
  std::string text(300, '\0');
  for (size_t i = 0; i < text.size(); ++i) text[i] = static_cast<char>('A' + i % 26);
  for (const auto& c : cases) {
    for (uint32_t size : {12u, 300u}) {
      if (c.offset + c.length > size) continue;
      Value v = make(text.substr(0, size), kASCII);
      // Empties v without releasing, so the call receives the sole reference.
      RecordView* held = std::exchange(*v.slot(), nullptr);
      Value w = wrap(ops().assignBytes(held, held->textHeader + 1 + c.offset, c.length));
      EXPECT_EQ(w.text(), text.substr(c.offset, c.length)) << c.offset << " " << c.length << " of " << size;
      // The result may sit at the old address, in which case that block must be live; otherwise it
      // must be gone.
      EXPECT_EQ(trace().liveBlocks.count(held), w.record() == held ? 1u : 0u) << "the old record is given back";
    }
  }
}

TEST_F(StringValue, ReleaseOfNullDoesNothing) {
  size_t live = trace().liveBlocks.size();
  ops().release(nullptr);
  EXPECT_EQ(trace().liveBlocks.size(), live);
}

TEST_F(StringValue, UTF16TextOfFiveUnitsHasLengthTenAndEndsInZero) {
  Value v = utf16(make("Hello", kASCII));
  ASSERT_FALSE(v.empty());
  EXPECT_EQ(v.encoding(), kUTF16);
  // Lengths count bytes, not units: 5 units of 2 bytes.
  EXPECT_EQ(ops().Length(v.record()), 10u);
  const wchar_t* w = ops().wideChars(v.record());
  EXPECT_EQ(std::wstring(w, 5), L"Hello");
  EXPECT_EQ(w[5], L'\0');
}

TEST_F(StringValue, HostStringTextStartsOneByteAfterTheSecondWord) {
  HostString s = host.string("Geneva", standin::encodingASCII);
  const char* text = ops().hostStringText(s);
  auto* words = static_cast<unsigned char**>(s);
  EXPECT_EQ(text, reinterpret_cast<char*>(words[1]) + 1);
  EXPECT_STREQ(text, "Geneva");
  EXPECT_STREQ(ops().hostStringText(nullptr), "");
  // Only the second word is an address: a host's record has its buffer size next.
  unsigned char header[] = "\x06Geneva";
  // This record lives on the stack and is not wrapped in a Value, which would try to release it.
  // Its third word, 11, is no address to follow.
  RecordView record = {1, header, 11, 6, kASCII};
  EXPECT_EQ(ops().hostStringText(&record), reinterpret_cast<char*>(header) + 1);
}

TEST_F(StringValue, CstrLengthCountsToTheFirstZero) {
  EXPECT_EQ(ops().cstrLength(""), 0u);
  EXPECT_EQ(ops().cstrLength("Geneva"), 6u);
  EXPECT_EQ(ops().cstrLength("ab\0cd"), 2u);
}

struct NoCaseCase {
  const char* a;
  const char* b;
  int sign;
};

// A prefix sorts before the longer text, and null before the empty text.
TEST_F(StringValue, CstrCompareNoCaseIgnoresTheCaseOfAsciiLetters) {
  const NoCaseCase cases[] = {
      {"SysTabControl32", "systabcontrol32", 0},
      {"SysTabControl32", "SysTabControl", 1},
      {"abc", "ABD", -1},
      {"ABD", "abc", 1},
      {"", "", 0},
      {"", "a", -1},
      {"\xE9", "\xC9", 1},  // bytes from 0x80 are not letters
      {nullptr, "", -1},
      {"", nullptr, 1},
      {nullptr, nullptr, 0},
  };
  for (const NoCaseCase& c : cases) {
    int r = ops().cstrCompareNoCase(c.a, c.b);
    EXPECT_EQ((r > 0) - (r < 0), c.sign) << (c.a ? c.a : "null") << " vs " << (c.b ? c.b : "null");
  }
}

TEST_F(StringValue, MoveBytesCopiesOverlappingRangesBothWays) {
  char up[] = "abcdef";
  // Copying from the front would overwrite source bytes before they are read and give aaaaaf.
  ops().moveBytes(up + 1, up, 4);
  EXPECT_STREQ(up, "aabcdf");
  char down[] = "abcdef";
  // The mirror case: copying from the back would give eeeeef.
  ops().moveBytes(down, down + 1, 4);
  EXPECT_STREQ(down, "bcdeef");
  char none[] = "abc";
  ops().moveBytes(none, "x", 0);
  EXPECT_STREQ(none, "abc");
}

// Out of memory: the value stays empty and nothing is thrown or leaked.
class OutOfMemory : public TextTest {};

TEST_F(OutOfMemory, ARecordThatCannotBeMadeLeavesTheValueEmpty) {
  Value held = make("old", kASCII);
  RecordView* old = held.record();
  // Set after make, so that the allocation for the new record is the one that fails.
  trace().failAllocations = 1;
  Value v = wrap(ops().assignBytes(*held.slot(), "new text", 8));
  *held.slot() = nullptr;
  EXPECT_TRUE(v.empty());
  EXPECT_EQ(trace().liveBlocks.count(old), 0u) << "the old record is released all the same";
}

struct FailureCase {
  const char* name;
  int succeedFirst;  // allocations that succeed before the one that fails
};

class TranscodeOutOfMemory : public TextTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(TranscodeOutOfMemory, YieldsTheEmptyValue) {
  Value source = make("caf\xE9", cp(1252));
  const size_t live = trace().liveBlocks.size();
  // The conversion from code page 1252 to UTF-8 passes through UTF-16 and so allocates twice. With
  // 0 the UTF-16 record fails; with 1 it is made, the result fails, and the UTF-16 record has to
  // be released.
  trace().allocationsBeforeFailure = GetParam().succeedFirst;
  trace().failAllocations = 1;
  Value out = wrap(ops().transcode(source.record(), cp(1252), kUTF8));
  EXPECT_TRUE(out.empty());
  // A count still at 1 would mean the conversion never got as far as the failure.
  EXPECT_EQ(trace().failAllocations, 0) << "the failing allocation was reached";
  EXPECT_EQ(trace().liveBlocks.size(), live) << "the UTF-16 step is not leaked";
}

INSTANTIATE_TEST_SUITE_P(Steps, TranscodeOutOfMemory,
                         ::testing::Values(FailureCase{"utf16_step", 0}, FailureCase{"result", 1}),
                         [](const ::testing::TestParamInfo<FailureCase>& i) { return std::string(i.param.name); });

TEST_F(OutOfMemory, DecodersAndDirectUTF8YieldTheEmptyValue) {
  Value euc = make("\xB0\xA1", kEUCJP);
  // The escape sequence selects JIS X 0208; 0x30 0x21 is then the same character as 0xB0 0xA1 in
  // EUC, where both high bits are set.
  Value iso = make("\x1B$B0!", kISO2022JP);
  Value utf8 = make("caf\xC3\xA9", kUTF8);
  // One failure for each conversion below; the sources are made first so that they do not use any
  // up.
  trace().failAllocations = 3;
  EXPECT_TRUE(wrap(ops().eucToShiftJis(euc.record())).empty());
  EXPECT_TRUE(wrap(ops().iso2022ToShiftJis(iso.record())).empty());
  EXPECT_TRUE(utf16(utf8).empty());
  EXPECT_EQ(trace().failAllocations, 0);
}

}  // namespace
