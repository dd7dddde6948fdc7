// Checks shared by the fuzz targets: a failed one aborts, which libFuzzer
// reports as a finding.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "support/text/qixo_string.h"

#define FUZZ_CHECK(cond)                                                       \
  do {                                                                         \
    if (!(cond)) {                                                             \
      fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #cond); \
      abort();                                                                 \
    }                                                                          \
  } while (0)

// A copy of `n` bytes in a block of exactly that size, so that a read past
// the end is caught.
inline uint8_t* exactCopy(const uint8_t* bytes, size_t n) {
  auto* copy = static_cast<uint8_t*>(malloc(n ? n : 1));
  if (n) memcpy(copy, bytes, n);
  return copy;
}

// The record behind a value keeps its layout: length byte at the first odd
// address after the header, text at an even one, four zeros after the text.
inline void checkRecord(const QIXOstring& v) {
  const StringRecord* r = v.record();
  if (!r) {
    FUZZ_CHECK(v.Length() == 0 && v.bytes()[0] == 0);
    return;
  }
  const auto* end = reinterpret_cast<const uint8_t*>(r) + sizeof(StringRecord);
  const uint8_t* header = r->textHeader;
  FUZZ_CHECK(header == end + ((reinterpret_cast<uintptr_t>(end) & 1) ? 0 : 1));
  FUZZ_CHECK(r->bufferSize == r->length + 5);
  FUZZ_CHECK(header[0] == (r->length >= 255 ? 255 : r->length));
  const uint8_t* text = header + 1;
  FUZZ_CHECK(reinterpret_cast<const uint8_t*>(v.bytes()) == text);
  FUZZ_CHECK((reinterpret_cast<uintptr_t>(text) & 1) == 0);
  for (int i = 0; i < 4; ++i) FUZZ_CHECK(text[r->length + i] == 0);
}
