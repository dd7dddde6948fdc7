#include "support/text/text_bytes.h"

#include <new>

namespace TextEncodingUtil {

namespace {

class BelowHex80 final : public AsciiTest {
 public:
  bool isAllAscii(const uint8_t* bytes, uint32_t count) const override {
    for (uint32_t i = 0; i < count; ++i)
      if (bytes[i] >= 0x80) return false;
    return true;
  }
};

alignas(BelowHex80) unsigned char asciiTestStorage[sizeof(BelowHex80)];
const AsciiTest* asciiTestInstance = nullptr;

inline int signedByte(uint8_t b) { return b < 0x80 ? b : b - 256; }

// Collects decoded bytes, or only counts them when there is nowhere to write.
struct Output {
  uint8_t* out;
  uint32_t count;
  void put(uint8_t b) {
    if (out) out[count] = b;
    ++count;
  }
  void put(ShiftJisPair p) {
    put(p.first);
    put(p.second);
  }
};

}  // namespace

QIXOstring decodeToShiftJis(const QIXOstring& s, ShiftJisDecoder decode) {
  const auto* source = reinterpret_cast<const uint8_t*>(s.bytes());
  QIXOstring result;
  result.assignBytes(nullptr, decode(source, s.Length(), nullptr));
  if (!result.empty()) {
    decode(source, s.Length(), result.writableBytes());
    result.setEncoding(encodingShiftJisCodePage);
  }
  return result;
}

const AsciiTest& asciiTest() {
  if (!asciiTestInstance) asciiTestInstance = new (asciiTestStorage) BelowHex80();
  return *asciiTestInstance;
}

bool isSevenBit(uint32_t encoding, const uint8_t* bytes, uint32_t length) {
  if (length == 0) return true;
  if (inUTF16Family(encoding)) return false;
  return asciiTest().isAllAscii(bytes, length);
}

bool isSevenBit(const QIXOstring& s) {
  return isSevenBit(s.encoding(), reinterpret_cast<const uint8_t*>(s.bytes()), s.Length());
}

// clang-format off
const uint8_t upperCaseTable[256] = {
    0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A, 0x0B, 0x0C, 0x0D, 0x0E, 0x0F,
    0x10, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17, 0x18, 0x19, 0x1A, 0x1B, 0x1C, 0x1D, 0x1E, 0x1F,
    0x20, 0x21, 0x22, 0x23, 0x24, 0x25, 0x26, 0x27, 0x28, 0x29, 0x2A, 0x2B, 0x2C, 0x2D, 0x2E, 0x2F,
    0x30, 0x31, 0x32, 0x33, 0x34, 0x35, 0x36, 0x37, 0x38, 0x39, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F,
    0x40, 0x41, 0x42, 0x43, 0x44, 0x45, 0x46, 0x47, 0x48, 0x49, 0x4A, 0x4B, 0x4C, 0x4D, 0x4E, 0x4F,
    0x50, 0x51, 0x52, 0x53, 0x54, 0x55, 0x56, 0x57, 0x58, 0x59, 0x5A, 0x5B, 0x5C, 0x5D, 0x5E, 0x5F,
    0x60, 0x41, 0x42, 0x43, 0x44, 0x45, 0x46, 0x47, 0x48, 0x49, 0x4A, 0x4B, 0x4C, 0x4D, 0x4E, 0x4F,
    0x50, 0x51, 0x52, 0x53, 0x54, 0x55, 0x56, 0x57, 0x58, 0x59, 0x5A, 0x7B, 0x7C, 0x7D, 0x7E, 0x7F,
    // 0x80: Mac OS Roman lower-case letters to their capitals
    0x80, 0x81, 0x82, 0x83, 0x84, 0x85, 0x86, 0xE7, 0xCB, 0xE5, 0x80, 0xCC, 0x81, 0x82, 0x83, 0xE9,
    0xE6, 0xE8, 0xEA, 0xED, 0xEB, 0xEC, 0x84, 0xEE, 0xF1, 0xEF, 0x85, 0xCD, 0xF2, 0xF4, 0xF3, 0x86,
    0xA0, 0xA1, 0xA2, 0xA3, 0xA4, 0xA5, 0xA6, 0xA7, 0xA8, 0xA9, 0xAA, 0xAB, 0xAC, 0xAD, 0xAE, 0xAF,
    0xB0, 0xB1, 0xB2, 0xB3, 0xB4, 0xB5, 0xB6, 0xB7, 0xB8, 0xB9, 0xBA, 0xBB, 0xBC, 0xBD, 0xAE, 0xAF,
    0xC0, 0xC1, 0xC2, 0xC3, 0xC4, 0xC5, 0xC6, 0xC7, 0xC8, 0xC9, 0xCA, 0xCB, 0xCC, 0xCD, 0xCE, 0xCE,
    0xD0, 0xD1, 0xD2, 0xD3, 0xD4, 0xD5, 0xD6, 0xD7, 0xD9, 0xD9, 0xDA, 0xDB, 0xDC, 0xDD, 0xDE, 0xDF,
    0xE0, 0xE1, 0xE2, 0xE3, 0xE4, 0xE5, 0xE6, 0xE7, 0xE8, 0xE9, 0xEA, 0xEB, 0xEC, 0xED, 0xEE, 0xEF,
    0xF0, 0xF1, 0xF2, 0xF3, 0xF4, 0x49, 0xF6, 0xF7, 0xF8, 0xF9, 0xFA, 0xFB, 0xFC, 0xFD, 0xFE, 0xFF,
};
// clang-format on

// Whether the unit starting at byte i is zero; a unit cut off by the end of
// the text is judged by the bytes it has.
bool zeroUnitAt(const uint8_t* text, uint32_t i, uint32_t length, uint32_t unitSize) {
  for (uint32_t k = i; k < i + unitSize && k < length; ++k)
    if (text[k]) return false;
  return true;
}

int compareBytes(const uint8_t* a, uint32_t lengthA, const uint8_t* b, uint32_t lengthB, uint32_t unitSize) {
  if (lengthA == lengthB) {
    for (uint32_t i = 0; i < lengthA; ++i) {
      if (i % unitSize == 0 && zeroUnitAt(a, i, lengthA, unitSize) && zeroUnitAt(b, i, lengthB, unitSize)) return 0;
      const int ca = signedByte(foldAsciiLetter(a[i])), cb = signedByte(foldAsciiLetter(b[i]));
      if (ca != cb) return ca - cb;
    }
    return 0;
  }
  const uint32_t shorter = lengthA < lengthB ? lengthA : lengthB;
  for (uint32_t i = 0; i < shorter; ++i) {
    const int ca = signedByte(upperCaseTable[a[i]]), cb = signedByte(upperCaseTable[b[i]]);
    if (ca != cb) return ca > cb ? 1 : -1;
  }
  return lengthA < lengthB ? -1 : 1;
}

ShiftJisPair jisToShiftJis(uint8_t j1, uint8_t j2) {
  ShiftJisPair p;
  p.first = static_cast<uint8_t>(((j1 + 1) >> 1) + (j1 < 0x5F ? 0x70 : 0xB0));
  if ((j1 & 1) == 0)
    p.second = static_cast<uint8_t>(j2 + 0x7E);
  else
    p.second = static_cast<uint8_t>(j2 + (j2 <= 0x5F ? 0x1F : 0x20));
  return p;
}

uint32_t eucToShiftJis(const uint8_t* bytes, uint32_t count, uint8_t* out) {
  Output o = {out, 0};
  for (uint32_t i = 0; i < count; ++i) {
    const uint8_t a = bytes[i];
    const bool lead = a >= 0xA1 && a <= 0xFE;
    if (!lead && a != 0x8E) {
      o.put(a);
      continue;
    }
    if (i + 1 == count) break;  // the pair is cut off: nothing
    const uint8_t b = bytes[++i];
    if (lead && b >= 0xA1 && b <= 0xFE) {
      o.put(jisToShiftJis(a - 0x80, b - 0x80));
    } else if (!lead && b >= 0xA1 && b <= 0xDF) {
      o.put(b);  // half-width katakana is one byte in Shift_JIS
    } else {
      o.put(a);
      o.put(b);
    }
  }
  return o.count;
}

uint32_t iso2022ToShiftJis(const uint8_t* bytes, uint32_t count, uint8_t* out) {
  enum { Roman, Kanji, Katakana } mode = Roman;
  Output o = {out, 0};
  for (uint32_t i = 0; i < count; ++i) {
    const uint8_t a = bytes[i];
    if (a == 0x1B) {
      // An escape emits nothing; one cut off by the end of the text is ignored.
      if (i + 1 == count) break;
      const uint8_t c = bytes[++i];
      if (c == 0x28) {
        if (i + 1 == count) break;
        mode = bytes[++i] == 0x49 ? Katakana : Roman;
      } else if (c == 0x24) {
        if (i + 1 == count) break;
        ++i;  // the character set byte: any value selects kanji
        mode = Kanji;
      } else {
        mode = c == 0x4B ? Kanji : Roman;
      }
    } else if (a == 0x0A || a == 0x0D) {
      mode = Roman;
      o.put(a);
    } else if (mode == Kanji) {
      if (i + 1 == count) break;  // the pair is cut off: nothing
      const uint8_t b = bytes[++i];
      o.put(jisToShiftJis(a, b));
    } else if (mode == Katakana) {
      o.put(static_cast<uint8_t>(a + 0x80));
    } else {
      o.put(a);
    }
  }
  return o.count;
}

QIXOstring eucToShiftJis(const QIXOstring& s) { return decodeToShiftJis(s, eucToShiftJis); }

QIXOstring iso2022ToShiftJis(const QIXOstring& s) { return decodeToShiftJis(s, iso2022ToShiftJis); }

}  // namespace TextEncodingUtil
