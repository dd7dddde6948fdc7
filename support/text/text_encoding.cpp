/*
 * Converts string values between encodings by way of UTF-16 and compares texts whose encodings
 * differ. A conversion first decides whether the bytes can simply be relabelled; if not, both
 * identifiers are turned into code pages, the source is widened to UTF-16 and the units are
 * narrowed to the target page. EUC-JP and ISO-2022-JP take one step more, being decoded to
 * Shift_JIS before they are widened. Comparison brings both texts to a common encoding through the
 * same conversion. The system encoding and the latest conversion are kept in file-level variables
 * filled on demand, so no set-up call is needed.
 */
#include "support/text/text_encoding.h"

#include <windows.h>

#include <cstdlib>

namespace TextEncodingUtil {

namespace {

// Identifiers looked up by their low 16 bits, and their Windows code pages.
struct CodePageEntry {
  uint16_t identifier;
  uint16_t codePage;
};
// No entry maps to code page 0, so codePageFor can read a page still at 0 as "not found".
const CodePageEntry codePageMap[] = {
    // Mac
    {0, 10000},
    {1, 10001},
    {2, 10002},
    {3, 10003},
    {4, 10004},
    {5, 10005},
    {6, 10006},
    {7, 10007},
    {21, 10021},
    {25, 10008},
    {29, 10029},
    {35, 10081},
    {36, 10082},
    {37, 10079},
    {38, 10010},
    // ISO 8859
    {513, 28591},
    {514, 28592},
    {515, 28593},
    {516, 28594},
    {517, 28595},
    {518, 708},
    {519, 28597},
    {520, 28598},
    {521, 28599},
    {527, 28605},
    // DOS and East Asian
    {1024, 437},
    {1029, 737},
    {1030, 775},
    {1040, 850},
    {1041, 851},
    {1042, 852},
    {1043, 855},
    {1044, 857},
    {1045, 860},
    {1046, 861},
    {1047, 862},
    {1048, 863},
    {1049, 864},
    {1050, 865},
    {1051, 866},
    {1052, 869},
    {1053, 874},
    {1056, 932},
    {1057, 936},
    {1058, 949},
    {1059, 950},
    // Windows
    {1280, 1252},
    {1281, 1250},
    {1282, 1251},
    {1283, 1253},
    {1284, 1254},
    {1285, 1255},
    {1286, 1256},
    {1287, 1257},
    {1288, 1258},
    {1296, 1361},
    // others
    {1585, 936},
    {2561, 932},
    {2562, 20866},
    {3073, 37},
    {3074, 37},
};

constexpr uint32_t usAsciiCodePage = 20127;

constexpr uint16_t iso2022JpIdentifier = 2080;

// An identifier whose high 16 bits are all ones names the Windows code page in
// its low 16 bits; every other is looked up by its low 16 bits.
bool namesWindowsCodePage(uint32_t identifier) { return (identifier >> 16) == 0xFFFF && identifier != 0xFFFFFFFFu; }

// The first test keeps 0xFFFF0820 out: its low half is also 2080, but there it is a Windows code
// page number.
bool namesIso2022Jp(uint32_t identifier) {
  return !namesWindowsCodePage(identifier) && (identifier & 0xFFFF) == iso2022JpIdentifier;
}

uint32_t systemEncodingValue = 0;  // 0 until found
bool systemCodePageFound = false;
uint32_t systemCodePageValue = 0;

uint32_t systemCodePage() {
  if (!systemCodePageFound) {
    // Kept before the look-up, so an ANSI code page of 0xFFFF cannot come back here.
    systemCodePageFound = true;
    // Stays the answer when Windows rejects the ANSI code page.
    systemCodePageValue = 1252;
    uint32_t page = 0;
    if (codePageFor(systemEncoding(), page)) systemCodePageValue = page;
  }
  return systemCodePageValue;
}

// The last conversion that was not answered at once: its source and result,
// each holding a reference, released when the library goes away.
StringRecord* cachedSource = nullptr;
StringRecord* cachedResult = nullptr;
bool cacheReleaseRegistered = false;

void hold(StringRecord*& slot, const QIXOstring& value) {
  StringRecord* record = value.record();
  // The new reference is taken before the old one is released, so a slot that already holds this
  // very record does not drop its last reference in between.
  if (record) ++record->refCount;
  QIXOstring::release(slot);
  slot = record;
}

void releaseConversionCache() {
  QIXOstring::release(cachedSource);
  QIXOstring::release(cachedResult);
  cachedSource = cachedResult = nullptr;
}

// UTF-16 units of `text` read in `codePage`; empty when Windows converts nothing.
QIXOstring wideFrom(uint32_t codePage, const QIXOstring& text) {
  const int length = static_cast<int>(text.Length());
  const int units = MultiByteToWideChar(codePage, 0, text.bytes(), length, nullptr, 0);
  QIXOstring wide;
  if (units <= 0) return wide;
  wide.assignBytes(nullptr, static_cast<uint32_t>(units) * 2);
  if (wide.empty()) return wide;
  if (MultiByteToWideChar(codePage, 0, text.bytes(), length, reinterpret_cast<wchar_t*>(wide.writableBytes()),
                          units) != units)
    return QIXOstring();
  wide.setEncoding(encodingUTF16);
  return wide;
}

int compareTexts(const QIXOstring& a, const QIXOstring& b) {
  // Two-byte units apply only when both texts are UTF-16; a mixed pair is compared byte by byte.
  const bool utf16 = inUTF16Family(a.encoding()) && inUTF16Family(b.encoding());
  return compareBytes(reinterpret_cast<const uint8_t*>(a.bytes()), a.Length(),
                      reinterpret_cast<const uint8_t*>(b.bytes()), b.Length(), utf16 ? 2 : 1);
}

}  // namespace

uint32_t systemEncoding() {
  if (!systemEncodingValue) systemEncodingValue = windowsEncoding(GetACP());
  return systemEncodingValue;
}

bool codePageFor(uint32_t identifier, uint32_t& codePage) {
  codePage = 0;
  if (namesWindowsCodePage(identifier)) {
    codePage = identifier & 0xFFFF;
  } else {
    switch (identifier & 0xFFFF) {
      case 256:
      case 257:
      case 259:
        // The whole identifier is compared here, since its low 16 bits alone have already led to
        // this case. This case and the two Japanese markers return at once because IsValidCodePage
        // would reject 1200 and the marker values.
        codePage = identifier == encodingUTF8 ? utf8CodePage : utf16CodePage;
        return true;
      case 2336:
        codePage = eucJpMarker;
        return true;
      case iso2022JpIdentifier:
        codePage = iso2022JpMarker;
        return true;
      case 1536:
        codePage = IsValidCodePage(usAsciiCodePage) ? usAsciiCodePage : GetACP();
        break;
      case 0xFFFF:
        codePage = systemCodePage();
        break;
      default:
        for (const CodePageEntry& e : codePageMap)
          if (e.identifier == (identifier & 0xFFFF)) {
            codePage = e.codePage;
            break;
          }
        if (!codePage) return false;
    }
  }
  // The zero test turns away 0xFFFF0000, whose page 0 the Windows conversion functions would read
  // as the current ANSI code page.
  return codePage != 0 && IsValidCodePage(codePage);
}

bool transcodePages(uint32_t from, uint32_t to, uint32_t& fromPage, uint32_t& toPage) {
  fromPage = toPage = 0;
  if (!codePageFor(from, fromPage) || !codePageFor(to, toPage)) return false;
  return toPage != eucJpMarker && toPage != iso2022JpMarker;
}

ShiftJisDecoder decoderFor(uint32_t codePage) {
  if (codePage == eucJpMarker) return eucToShiftJis;
  if (codePage == iso2022JpMarker) return iso2022ToShiftJis;
  return nullptr;
}

QIXOstring transcode(const QIXOstring& value, uint32_t from, uint32_t to) {
  if (from == to) return value;
  uint32_t fromPage = 0, toPage = 0;
  if (!transcodePages(from, to, fromPage, toPage)) return QIXOstring();

  QIXOstring working = value;
  if (ShiftJisDecoder decode = decoderFor(fromPage)) {
    working = decodeToShiftJis(value, decode);
    // The decoded bytes are now Shift_JIS, so the marker, which Windows does not know, must be
    // replaced before wideFrom uses it.
    fromPage = shiftJisCodePage;
  }

  QIXOstring wide = holdsUTF16Units(working.encoding(), fromPage) ? working : wideFrom(fromPage, working);
  if (wide.empty()) return wide;
  if (toPage == utf16CodePage) {
    // Relabel a copy, never the caller's own UTF-16 record.
    if (wide.sameRecord(value)) {
      QIXOstring copy;
      copy.assignBytes(value.bytes(), value.Length());
      wide = copy;
    }
    wide.setEncoding(to);
    return wide;
  }

  // Length() counts bytes and Windows expects units: 6 bytes are 3 units, and an odd last byte is
  // left out.
  const int units = static_cast<int>(wide.Length() / 2);
  const int count = WideCharToMultiByte(toPage, 0, wide.wideChars(), units, nullptr, 0, nullptr, nullptr);
  QIXOstring result;
  if (count <= 0) return result;
  result.assignBytes(nullptr, static_cast<uint32_t>(count));
  if (result.empty()) return result;
  if (WideCharToMultiByte(toPage, 0, wide.wideChars(), units, reinterpret_cast<char*>(result.writableBytes()), count,
                          nullptr, nullptr) != count)
    return QIXOstring();
  result.setEncoding(to);
  return result;
}

bool convertsByTranscoding(uint32_t from, uint32_t target, const uint8_t* bytes, uint32_t length) {
  const bool wideTarget = target != encodingUTF8 && target >= 256 && target <= 512;
  // The byte scan comes last, so it runs only when the labels alone do not decide. With a UTF-8
  // target, Mac text 61 62 is relabelled, while 61 8E is transcoded.
  return wideTarget || namesIso2022Jp(from) || (from != encodingASCII && !isSevenBit(from, bytes, length));
}

QIXOstring convertEncoding(const QIXOstring& value, uint32_t target) {
  const uint32_t from = value.encoding();
  if (target == encodingNone || value.empty() || from == encodingNone || from == target) return value;
  // Comparing record pointers is enough to recognise the source because the cache holds a
  // reference to it, so its address cannot be reused for another text meanwhile.
  if (cachedSource == value.record() && cachedResult && cachedResult->encoding == target)
    return QIXOstring(cachedResult);

  hold(cachedSource, value);
  // atexit returns 0 on success; after a failure the flag stays false and the next conversion
  // tries again.
  if (!cacheReleaseRegistered) cacheReleaseRegistered = atexit(releaseConversionCache) == 0;

  QIXOstring result;
  if (convertsByTranscoding(from, target, reinterpret_cast<const uint8_t*>(value.bytes()), value.Length())) {
    result = transcode(value, from, target);
  } else {
    result.assignBytes(value.bytes(), value.Length());
    result.setEncoding(target);
  }
  hold(cachedResult, result);
  return result;
}

QIXOstring toUTF16(const QIXOstring& value) {
  if (value.empty() || value.encoding() == encodingUTF16) return value;
  if (value.encoding() == encodingUTF8) return wideFrom(utf8CodePage, value);
  if (value.encoding() == encodingNone) {
    // Read as text in the system encoding for this one conversion only.
    QIXOstring asSystem = value;
    // convertEncoding hands unlabelled text back unchanged, so it needs a label to convert at all.
    // The copy shares the caller's record, which is why the label is put back afterwards.
    asSystem.setEncoding(systemEncoding());
    QIXOstring result = convertEncoding(asSystem, encodingUTF16);
    asSystem.setEncoding(encodingNone);
    return result;
  }
  return convertEncoding(value, encodingUTF16);
}

QIXOstring toSystemEncoding(const QIXOstring& value) { return convertEncoding(value, systemEncoding()); }

// Answers from the labels alone and converts nothing: US-ASCII with code page 932 gives 932,
// US-ASCII with UTF-8 gives UTF-8, and UTF-8 with 932 gives none.
uint32_t commonEncoding(uint32_t e1, uint32_t e2) {
  if (e1 == e2) return e1;
  const bool ascii1 = e1 == encodingASCII, ascii2 = e2 == encodingASCII;
  if ((ascii1 || e1 == encodingUTF8) && (ascii2 || e2 == encodingUTF8)) return encodingUTF8;
  if (ascii1 && !inUTF16Family(e2)) return e2;
  if (ascii2 && !inUTF16Family(e1)) return e1;
  return encodingNone;
}

uint32_t reconcileEncodings(QIXOstring& s1, QIXOstring& s2) {
  if (s1.empty()) return s2.encoding();  // US-ASCII when both are empty
  if (s2.empty()) return s1.encoding();
  const uint32_t e1 = s1.encoding(), e2 = s2.encoding();
  if (e1 == e2) return e1;
  if (e1 == encodingNone || e2 == encodingNone) return encodingNone;
  const uint32_t common = commonEncoding(e1, e2);
  if (common != encodingNone) return common;

  const bool eitherUTF16 = e1 == encodingUTF16 || e2 == encodingUTF16;
  // UTF-16 with code page 932 meets in UTF-16, UTF-16 with UTF-8 in UTF-8, and 932 with 1252 in
  // UTF-8, where both texts are converted.
  const uint32_t target = eitherUTF16 && e1 != encodingUTF8 && e2 != encodingUTF8 ? encodingUTF16 : encodingUTF8;
  QIXOstring* both[2] = {&s1, &s2};
  // `s1` is replaced before `s2` is tried, so it may already be converted when the answer is
  // encodingNone.
  for (QIXOstring* s : both) {
    if (s->encoding() == target) continue;
    QIXOstring converted = convertEncoding(*s, target);
    // A text that converts to nothing is kept as it stands.
    if (converted.empty()) return encodingNone;
    *s = converted;
  }
  return target;
}

int compare(const QIXOstring& a, const QIXOstring& b) {
  if (a.sameRecord(b)) return 0;
  const uint32_t ea = a.encoding(), eb = b.encoding();
  if (ea == eb || ea == encodingNone || eb == encodingNone) return compareTexts(a, b);
  // Reconciling may replace its arguments, so it works on copies. Its answer is not needed:
  // compareTexts reads the labels again, and texts without a common encoding are compared by their
  // bytes.
  QIXOstring ca = a, cb = b;
  reconcileEncodings(ca, cb);
  return compareTexts(ca, cb);
}

}  // namespace TextEncodingUtil
