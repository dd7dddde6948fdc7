/*
 * Checks both iso2022ToShiftJis overloads against each other on inputs up to 65536 bytes.
 */
#include "tests/fuzz/decoder_target.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzDecoder(data, size, TextEncodingUtil::iso2022ToShiftJis, TextEncodingUtil::iso2022ToShiftJis);
  return 0;
}
