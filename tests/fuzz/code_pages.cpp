// Code pages for the native fuzz build, answering the Windows calls of the
// text conversion the way Windows does in what the conversion relies on: a
// count alone without a buffer, 0 for a buffer too small or an empty text,
// code pages Windows rejects, and texts whose units and bytes differ in
// number (UTF-8 with surrogate pairs and replacement units, double-byte
// pages, single-byte pages with an upper half of their own). The ANSI code
// page is FUZZ_ACP, 1252 unless set.
#include <windows.h>

#include <cstdlib>
#include <vector>

namespace {

bool doubleByte(UINT page) { return page == 932 || page == 936 || page == 949 || page == 950; }

bool leadByte(UINT page, uint8_t b) {
  if (page == 932) return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
  return b >= 0x81 && b <= 0xFE;
}

bool continuation(uint8_t b) { return (b & 0xC0) == 0x80; }

std::vector<uint16_t> decodeUTF8(const uint8_t* s, int n) {
  std::vector<uint16_t> out;
  for (int i = 0; i < n;) {
    const uint8_t b = s[i];
    const int more = b < 0x80                 ? 0
                     : b >= 0xC2 && b <= 0xDF ? 1
                     : b >= 0xE0 && b <= 0xEF ? 2
                     : b >= 0xF0 && b <= 0xF4 ? 3
                                              : -1;
    uint32_t cp = more > 0 ? b & (0x3F >> more) : b;
    bool ok = more >= 0 && i + more < n;
    for (int k = 1; ok && k <= more; ++k) {
      ok = continuation(s[i + k]);
      cp = cp << 6 | (s[i + k] & 0x3F);
    }
    ok = ok && !(more == 2 && cp < 0x800) && !(more == 3 && (cp < 0x10000 || cp > 0x10FFFF)) &&
         !(cp >= 0xD800 && cp <= 0xDFFF);
    if (!ok) {
      out.push_back(0xFFFD);  // one replacement unit for the first byte of an ill-formed sequence
      ++i;
      continue;
    }
    if (cp >= 0x10000) {
      out.push_back((uint16_t)(0xD800 + ((cp - 0x10000) >> 10)));
      out.push_back((uint16_t)(0xDC00 + ((cp - 0x10000) & 0x3FF)));
    } else {
      out.push_back((uint16_t)cp);
    }
    i += more + 1;
  }
  return out;
}

std::vector<uint16_t> decode(UINT page, const uint8_t* s, int n) {
  if (page == 65001) return decodeUTF8(s, n);
  std::vector<uint16_t> out;
  for (int i = 0; i < n; ++i) {
    const uint8_t b = s[i];
    if (b < 0x80) {
      out.push_back(b);
    } else if (page == 20127) {
      out.push_back('?');
    } else if (doubleByte(page) && leadByte(page, b)) {
      if (i + 1 < n && s[i + 1] >= 0x40) {
        out.push_back((uint16_t)(0x4000 + ((b - 0x80) << 8 | s[i + 1])));
        ++i;
      } else {
        out.push_back(0x30FB);  // a lead byte without its trail byte
      }
    } else if (page == 932 && b >= 0xA1 && b <= 0xDF) {
      out.push_back((uint16_t)(0xFF61 + (b - 0xA1)));  // half-width katakana
    } else {
      out.push_back((uint16_t)(0x100 + page % 97 * 0x80 + b));
    }
  }
  return out;
}

void putUTF8(std::vector<uint8_t>& out, uint32_t cp) {
  if (cp < 0x80) {
    out.push_back((uint8_t)cp);
  } else if (cp < 0x800) {
    out.push_back((uint8_t)(0xC0 | cp >> 6));
    out.push_back((uint8_t)(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back((uint8_t)(0xE0 | cp >> 12));
    out.push_back((uint8_t)(0x80 | (cp >> 6 & 0x3F)));
    out.push_back((uint8_t)(0x80 | (cp & 0x3F)));
  } else {
    out.push_back((uint8_t)(0xF0 | cp >> 18));
    out.push_back((uint8_t)(0x80 | (cp >> 12 & 0x3F)));
    out.push_back((uint8_t)(0x80 | (cp >> 6 & 0x3F)));
    out.push_back((uint8_t)(0x80 | (cp & 0x3F)));
  }
}

std::vector<uint8_t> encode(UINT page, const uint16_t* u, int n) {
  std::vector<uint8_t> out;
  for (int i = 0; i < n; ++i) {
    const uint16_t c = u[i];
    if (page == 65001) {
      if (c >= 0xD800 && c <= 0xDBFF && i + 1 < n && u[i + 1] >= 0xDC00 && u[i + 1] <= 0xDFFF) {
        putUTF8(out, 0x10000 + ((uint32_t)(c - 0xD800) << 10) + (u[i + 1] - 0xDC00));
        ++i;
      } else {
        putUTF8(out, c >= 0xD800 && c <= 0xDFFF ? 0xFFFD : c);
      }
    } else if (c < 0x80) {
      out.push_back((uint8_t)c);
    } else if (doubleByte(page) && c >= 0x4000 + 0x0100 && c < 0x4000 + 0x7F00 &&
               leadByte(page, (c - 0x4000) >> 8 | 0x80)) {
      out.push_back((uint8_t)(((c - 0x4000) >> 8) | 0x80));
      out.push_back((uint8_t)(c & 0xFF));
    } else if (page == 932 && c >= 0xFF61 && c <= 0xFF9F) {
      out.push_back((uint8_t)(0xA1 + (c - 0xFF61)));
    } else if (!doubleByte(page) && page != 20127 && c >= 0x100 + page % 97 * 0x80 + 0x80 &&
               c < 0x100 + page % 97 * 0x80 + 0x100) {
      out.push_back((uint8_t)(c - 0x100 - page % 97 * 0x80));
    } else {
      out.push_back('?');
    }
  }
  return out;
}

// Windows' answer: the count alone without a buffer, 0 when the buffer is too small.
template <class T>
int answer(const std::vector<T>& result, T* buffer, int capacity) {
  const int count = (int)result.size();
  if (!buffer || capacity == 0) return count;
  if (count > capacity) return 0;
  for (int i = 0; i < count; ++i) buffer[i] = result[i];
  return count;
}

}  // namespace

UINT WINAPI GetACP() {
  static const UINT acp = getenv("FUZZ_ACP") ? (UINT)atoi(getenv("FUZZ_ACP")) : 1252;
  return acp;
}

BOOL WINAPI IsValidCodePage(UINT page) {
  for (UINT valid : {437u, 850u, 932u, 936u, 949u, 950u, 1250u, 1251u, 1252u, 1253u, 10000u, 20127u, 28591u, 65001u})
    if (page == valid) return 1;
  return 0;
}

int WINAPI MultiByteToWideChar(UINT page, DWORD, LPCCH bytes, int count, LPWSTR units, int capacity) {
  if (count <= 0 || !IsValidCodePage(page)) return 0;
  return answer(decode(page, reinterpret_cast<const uint8_t*>(bytes), count), reinterpret_cast<uint16_t*>(units),
                capacity);
}

int WINAPI WideCharToMultiByte(UINT page, DWORD, LPCWCH units, int count, LPSTR bytes, int capacity, LPCCH, LPBOOL) {
  if (count <= 0 || !IsValidCodePage(page)) return 0;
  return answer(encode(page, reinterpret_cast<const uint16_t*>(units), count), reinterpret_cast<uint8_t*>(bytes),
                capacity);
}
