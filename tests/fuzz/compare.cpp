// The byte comparison behind compare: the first input byte splits the rest
// into two texts. Each order gives opposite answers, a text equals itself,
// texts of different lengths answer 1 or -1, and the 7-bit test agrees with
// the bytes.
#include "support/text/text_bytes.h"
#include "tests/fuzz/fuzz_checks.h"

using namespace TextEncodingUtil;

namespace {
int sign(int v) { return (v > 0) - (v < 0); }

bool below0x80(const uint8_t* bytes, size_t n) {
  for (size_t i = 0; i < n; ++i)
    if (bytes[i] >= 0x80) return false;
  return true;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > (1u << 16)) return 0;
  const size_t lengthA = data[0] % size;
  const size_t lengthB = size - 1 - lengthA;
  uint8_t* a = exactCopy(data + 1, lengthA);
  uint8_t* b = exactCopy(data + 1 + lengthA, lengthB);
  const uint32_t na = static_cast<uint32_t>(lengthA), nb = static_cast<uint32_t>(lengthB);

  const int ab = compareBytes(a, na, b, nb), ba = compareBytes(b, nb, a, na);
  FUZZ_CHECK(sign(ab) == -sign(ba));
  FUZZ_CHECK(compareBytes(a, na, a, na) == 0);
  if (na != nb) FUZZ_CHECK(ab == 1 || ab == -1);
  // Compared as UTF-16 units.
  FUZZ_CHECK(sign(compareBytes(a, na, b, nb, 2)) == -sign(compareBytes(b, nb, a, na, 2)));
  FUZZ_CHECK(compareBytes(a, na, a, na, 2) == 0);

  QIXOstring va, vb;
  va.assignBytes(a, na);
  vb.assignBytes(b, nb);
  checkRecord(va);
  checkRecord(vb);
  va.setEncoding(encodingASCII);
  vb.setEncoding(encodingUTF16);
  FUZZ_CHECK(isSevenBit(va) == below0x80(a, lengthA));
  FUZZ_CHECK(isSevenBit(vb) == vb.empty());  // UTF-16 text is never 7-bit
  QIXOstring shared = va;
  FUZZ_CHECK(shared.sameRecord(va) && (va.empty() || va.record()->refCount == 2));
  free(a);
  free(b);
  return 0;
}
