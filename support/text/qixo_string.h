// Host string text and the plugin's own string values: reference-counted byte
// buffers with an encoding identifier. Plain C++ (no Windows headers), so the
// same code also builds natively for fuzzing.
#pragma once

#include <cstddef>
#include <cstdint>

typedef void* HostString;

// Encoding identifiers the string code itself names.
constexpr uint32_t encodingNone = 0xFFFF;  // the bytes' encoding is not recorded
constexpr uint32_t encodingASCII = 0x600;  // US-ASCII; taken for the empty string
constexpr uint32_t encodingUTF16 = 0x100;  // little-endian code units
constexpr uint32_t encodingUTF8 = 0x08000100;

// The text of a host string: its record's second word points one byte before
// the text, which ends at the first zero byte. A null handle reads as "".
const char* hostStringText(HostString s);

// One heap block: these five words, then the length byte at the first odd
// address after them, the text (at an even address) and four zero bytes.
struct StringRecord {
  uint32_t refCount;
  uint8_t* textHeader;  // the length byte; the text follows it
  uint32_t bufferSize;  // length + 5: the length byte, the text, the terminator
  uint32_t length;      // bytes; twice the code units for UTF-16 text
  uint32_t encoding;
};
#if UINTPTR_MAX == 0xFFFFFFFFu
static_assert(sizeof(StringRecord) == 20, "five 32-bit header words");
static_assert(offsetof(StringRecord, textHeader) == 4, "text header address is word 1");
static_assert(offsetof(StringRecord, encoding) == 16, "encoding is word 4");
#endif

// Header, one byte of alignment, the length byte and the four-byte terminator
// around the text: 26 bytes in the 32-bit plugin.
constexpr size_t stringRecordOverhead = sizeof(StringRecord) + 6;

class QIXOstring {
 public:
  QIXOstring() : record_(nullptr) {}
  // Shares `record` (null for the empty string).
  explicit QIXOstring(StringRecord* record);
  QIXOstring(const QIXOstring& other);
  QIXOstring& operator=(const QIXOstring& other);
  ~QIXOstring() { release(record_); }

  // Drops the record held; length 0 leaves the value empty. Otherwise the value
  // gets a new record of `length` bytes (count 1, encoding none, terminated),
  // with a copy of `bytes` as its text, or left for the caller to fill when
  // `bytes` is null. When no memory is left the value stays empty.
  void assignBytes(const void* bytes, uint32_t length);

  // Lowers the count and frees the block at zero; null is ignored.
  static void release(StringRecord* record);

  uint32_t Length() const { return record_ ? record_->length : 0; }
  bool empty() const { return record_ == nullptr; }
  // The encoding word; US-ASCII for the empty string, where nothing is stored.
  uint32_t encoding() const { return record_ ? record_->encoding : encodingASCII; }
  void setEncoding(uint32_t encoding) {
    if (record_) record_->encoding = encoding;
  }
  // The text through the text header address; "" for the empty string.
  const char* bytes() const;
  // The text to fill right after assignBytes with null bytes (null when empty).
  uint8_t* writableBytes() { return record_ ? record_->textHeader + 1 : nullptr; }
  // The text as UTF-16 code units (Length() / 2 of them), for UTF-16 values.
  const wchar_t* wideChars() const;

  StringRecord* record() const { return record_; }
  bool sameRecord(const QIXOstring& other) const { return record_ == other.record_; }

 private:
  StringRecord* record_;
};
static_assert(sizeof(QIXOstring) == sizeof(void*), "a string value is one word");

// A string value holding a copy of `text` (not labelled).
QIXOstring textValue(const char* text);

// An ASCII lower-case letter as its capital; every other byte as it is.
inline uint8_t foldAsciiLetter(uint8_t b) { return b >= 'a' && b <= 'z' ? static_cast<uint8_t>(b - ('a' - 'A')) : b; }

// Bytes before the terminating zero.
uint32_t cstrLength(const char* s);
// 0 when equal, negative when a sorts first; ASCII letters compare without
// regard to case; null sorts before everything else and equals null.
int cstrCompareNoCase(const char* a, const char* b);
// Copies count bytes; the ranges may overlap.
void moveBytes(void* destination, const void* source, uint32_t count);
