/*
 * Fuzzes eucToShiftJis, passed twice because fuzzDecoder's parameter types select its two
 * overloads.
 */
#include "tests/fuzz/decoder_target.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzDecoder(data, size, TextEncodingUtil::eucToShiftJis, TextEncodingUtil::eucToShiftJis);
  return 0;
}
