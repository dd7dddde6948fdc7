// The conversion for drawing against the conversion of string values: for
// the wide functions the units of toUTF16, for the 8-bit ones the bytes of
// toSystemEncoding. The first input byte chooses the platform, whether the
// text is read in place or copied, and its label: one of the identifiers the
// conversions tell apart, or any 32-bit value from the next four bytes. The
// rest is the text. The ANSI code page is FUZZ_ACP (code_pages.cpp).
#include "support/text/drawing_text.h"

#include "support/text/text_encoding.h"
#include "tests/fuzz/fuzz_checks.h"

using namespace TextEncodingUtil;

namespace {

// The UTF-16 family, UTF-8 and a neighbour of it, no encoding, US-ASCII,
// EUC-JP (0x920), ISO-2022-JP (0x820), Shift_JIS (0xA01), identifiers of the
// map that Windows has or has not, Windows code pages themselves (1200 and
// 4660 rejected), and identifiers with no code page; 0xFFFF0000 plus n is
// Windows code page n.
const uint32_t labels[] = {encodingUTF16, 0x101,        0x103,         0x102,      0x1FF,      encodingUTF8,
                           0x08000101,    encodingNone, encodingASCII, 0x920,      0x820,      0xA01,
                           0x500,         0x501,        0x0A02,        0xFFFF04E4, 0xFFFF03A4, 0xFFFFFDE9,
                           0xFFFF04B0,    0xFFFF1234,   0xFFFFFFFF,    0x9999,     0x200};
constexpr uint32_t labelCount = sizeof labels / sizeof labels[0];

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > (1u << 12)) return 0;
  const uint8_t mode = data[0];
  const bool wide = mode & 0x20, copied = mode & 0x40;
  size_t at = 1;
  uint32_t encoding = labels[(mode & 0x1F) % labelCount];
  if ((mode & 0x1F) >= labelCount) {
    if (size < 5) return 0;
    memcpy(&encoding, data + 1, 4);
    at = 5;
  }
  const uint32_t length = static_cast<uint32_t>(size - at);
  uint8_t* text = exactCopy(data + at, length);
  const char* bytes = reinterpret_cast<const char*>(text);

  DrawingText drawn;
  if (copied)
    drawn.keep(bytes, length, encoding);
  else
    drawn.read(bytes, length, encoding);
  drawn.convert(wide);

  QIXOstring value;
  value.assignBytes(text, length);
  value.setEncoding(encoding);
  const QIXOstring converted = wide ? toUTF16(value) : toSystemEncoding(value);
  checkRecord(converted);
  const uint32_t count = wide ? converted.Length() / 2 : converted.Length();
  FUZZ_CHECK(drawn.wide() == wide);
  FUZZ_CHECK(drawn.count() == count);
  FUZZ_CHECK(drawn.empty() == converted.empty());
  FUZZ_CHECK(memcmp(drawn.bytes(), converted.bytes(), wide ? count * 2 : count) == 0);
  FUZZ_CHECK(value.empty() || value.encoding() == encoding);  // the value keeps its label
  free(text);
  return 0;
}
