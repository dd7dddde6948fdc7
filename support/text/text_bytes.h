// The byte-level parts of text encoding conversion: the 7-bit test, the byte
// comparison with its upper-case table, and the decoders from EUC-JP and
// ISO-2022-JP to Shift_JIS. Plain C++ (no Windows headers), so the same code
// also builds natively for fuzzing.
#pragma once

#include <cstdint>

#include "support/text/qixo_string.h"

namespace TextEncodingUtil {

// Windows code page 932 itself: the label of decoded Shift_JIS text.
constexpr uint32_t encodingShiftJisCodePage = 0xFFFF0000u + 932;

// Identifiers 0x100 to 0x1FF (whole value) are UTF-16; their text is never 7-bit.
inline bool inUTF16Family(uint32_t encoding) { return encoding >= 0x100 && encoding <= 0x1FF; }

// The 7-bit test, reached through this one-operation interface.
class AsciiTest {
 public:
  virtual bool isAllAscii(const uint8_t* bytes, uint32_t count) const = 0;

 protected:
  ~AsciiTest() = default;
};
// The one instance, created at the first use and kept for the life of the process.
const AsciiTest& asciiTest();

// Empty text, or text outside the UTF-16 family whose every byte is below 0x80.
bool isSevenBit(uint32_t encoding, const uint8_t* bytes, uint32_t length);
bool isSevenBit(const QIXOstring& s);

// Maps each byte (looked up unsigned) to itself, except ASCII lower-case
// letters and the lower-case letters of the Mac OS Roman upper half.
extern const uint8_t upperCaseTable[256];

// Equal lengths: ASCII letters folded to upper case, bytes taken as signed
// 8-bit values, a zero unit in both texts ends them; the answer is the first
// difference. Different lengths: bytes through the upper-case table, taken as
// signed 8-bit values, 1 or -1 at the first difference, else the shorter first.
// `unitSize` is 2 for UTF-16 text, whose units end it only when both their
// bytes are zero (every ASCII character has a zero high byte), 1 otherwise.
int compareBytes(const uint8_t* a, uint32_t lengthA, const uint8_t* b, uint32_t lengthB, uint32_t unitSize = 1);

// JIS X 0208 row and cell bytes to the Shift_JIS pair.
struct ShiftJisPair {
  uint8_t first, second;
};
ShiftJisPair jisToShiftJis(uint8_t j1, uint8_t j2);

// Decode `count` bytes (no terminator needed) into `out`, which may be null to
// only count; the result is the number of bytes produced, never more than
// `count`. A two-byte sequence or escape cut off by the end of the text
// produces nothing.
uint32_t eucToShiftJis(const uint8_t* bytes, uint32_t count, uint8_t* out);
uint32_t iso2022ToShiftJis(const uint8_t* bytes, uint32_t count, uint8_t* out);
using ShiftJisDecoder = uint32_t (*)(const uint8_t* bytes, uint32_t count, uint8_t* out);

// The same over a string value; the result is labelled code page 932, and is
// empty when nothing is produced or no memory is left.
QIXOstring eucToShiftJis(const QIXOstring& s);
QIXOstring iso2022ToShiftJis(const QIXOstring& s);
QIXOstring decodeToShiftJis(const QIXOstring& s, ShiftJisDecoder decode);

}  // namespace TextEncodingUtil
