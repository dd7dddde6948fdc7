// One decoder under test: the count-only and the writing pass agree, the
// output is never longer than the input, and the string-value form gives the
// same bytes in a well-formed record.
#pragma once

#include "support/text/text_bytes.h"
#include "tests/fuzz/fuzz_checks.h"

inline void fuzzDecoder(const uint8_t* data, size_t size, uint32_t (*decode)(const uint8_t*, uint32_t, uint8_t*),
                        QIXOstring (*decodeValue)(const QIXOstring&)) {
  if (size > (1u << 16)) return;
  const uint32_t n = static_cast<uint32_t>(size);
  uint8_t* text = exactCopy(data, n);  // no terminator after the text
  const uint32_t counted = decode(text, n, nullptr);
  FUZZ_CHECK(counted <= n);
  uint8_t* out = static_cast<uint8_t*>(malloc(counted ? counted : 1));
  FUZZ_CHECK(decode(text, n, out) == counted);

  QIXOstring source;
  source.assignBytes(text, n);
  checkRecord(source);
  QIXOstring decoded = decodeValue(source);
  checkRecord(decoded);
  FUZZ_CHECK(decoded.Length() == counted);
  FUZZ_CHECK(counted == 0 || memcmp(decoded.bytes(), out, counted) == 0);
  free(out);
  free(text);
}
