#include "support/text/qixo_string.h"

#include <cstdlib>
#include <cstring>

namespace {

// Read by bytes() and wideChars() of the empty string: zero as 8-bit and as UTF-16 text.
alignas(4) const char emptyText[4] = {0, 0, 0, 0};

StringRecord* newRecord(uint32_t length) {
  if (length > UINT32_MAX - stringRecordOverhead) return nullptr;
  auto* block = static_cast<uint8_t*>(malloc(length + stringRecordOverhead));
  if (!block) return nullptr;
  auto* record = reinterpret_cast<StringRecord*>(block);
  // The length byte at the first odd address after the header puts the text at an even one.
  uint8_t* header = block + sizeof(StringRecord);
  if ((reinterpret_cast<uintptr_t>(header) & 1) == 0) ++header;
  record->refCount = 1;
  record->textHeader = header;
  record->bufferSize = length + 5;
  record->length = length;
  record->encoding = encodingNone;
  header[0] = static_cast<uint8_t>(length >= 255 ? 255 : length);
  memset(header + 1 + length, 0, 4);
  return record;
}

}  // namespace

const char* hostStringText(HostString s) {
  if (!s) return emptyText;
  const char* header = static_cast<const char* const*>(s)[1];
  return header + 1;
}

QIXOstring::QIXOstring(StringRecord* record) : record_(record) {
  if (record_) ++record_->refCount;
}

QIXOstring::QIXOstring(const QIXOstring& other) : record_(other.record_) {
  if (record_) ++record_->refCount;
}

QIXOstring& QIXOstring::operator=(const QIXOstring& other) {
  // Taking the new reference first keeps a shared record alive through the swap.
  if (other.record_) ++other.record_->refCount;
  release(record_);
  record_ = other.record_;
  return *this;
}

// The new record is filled before the old one is given back: the bytes may
// lie in the old record's own text.
void QIXOstring::assignBytes(const void* bytes, uint32_t length) {
  StringRecord* fresh = length == 0 ? nullptr : newRecord(length);
  if (fresh && bytes) memcpy(fresh->textHeader + 1, bytes, length);
  release(record_);
  record_ = fresh;
}

void QIXOstring::release(StringRecord* record) {
  if (record && --record->refCount == 0) free(record);
}

const char* QIXOstring::bytes() const {
  return record_ ? reinterpret_cast<const char*>(record_->textHeader + 1) : emptyText;
}

const wchar_t* QIXOstring::wideChars() const { return reinterpret_cast<const wchar_t*>(bytes()); }

uint32_t cstrLength(const char* s) {
  uint32_t n = 0;
  while (s[n]) ++n;
  return n;
}

int cstrCompareNoCase(const char* a, const char* b) {
  if (!a || !b) return (a ? 1 : 0) - (b ? 1 : 0);
  for (;; ++a, ++b) {
    const int ca = foldAsciiLetter(static_cast<uint8_t>(*a)), cb = foldAsciiLetter(static_cast<uint8_t>(*b));
    if (ca != cb) return ca - cb;
    if (!ca) return 0;
  }
}

void moveBytes(void* destination, const void* source, uint32_t count) {
  if (count) memmove(destination, source, count);
}

QIXOstring textValue(const char* text) {
  QIXOstring value;
  value.assignBytes(text, cstrLength(text));
  return value;
}
