// TextEncodingUtil: encoding identifiers to Windows code pages, conversion of
// string values through the Windows code-page functions (with EUC-JP and
// ISO-2022-JP decoded here), common encodings for two values, and comparison.
#pragma once

#include <cstdint>

#include "support/text/qixo_string.h"
#include "support/text/text_bytes.h"

namespace TextEncodingUtil {

// Markers for the two Japanese encodings decoded here rather than by Windows.
constexpr uint32_t eucJpMarker = 900000;
constexpr uint32_t iso2022JpMarker = 900001;

constexpr uint32_t windowsEncoding(uint32_t codePage) { return 0xFFFF0000u + codePage; }

// 0xFFFF0000 plus the ANSI code page, found at first use.
uint32_t systemEncoding();

// The Windows code page for an identifier; false when there is none or
// Windows rejects it (`codePage` still tells which one was tried).
bool codePageFor(uint32_t identifier, uint32_t& codePage);

// `value` in `target`: the value itself when nothing needs converting, a
// relabelled copy for 7-bit text, otherwise through UTF-16. The last
// conversion is kept and answered again for the same record and target.
QIXOstring convertEncoding(const QIXOstring& value, uint32_t target);
// A new value in `to`, or the empty value when either side has no code page,
// Windows converts nothing or no memory is left.
QIXOstring transcode(const QIXOstring& value, uint32_t from, uint32_t to);
// Labelled UTF-16 (or empty); read with wideChars().
QIXOstring toUTF16(const QIXOstring& value);
// In the system encoding; read with bytes().
QIXOstring toSystemEncoding(const QIXOstring& value);

uint32_t commonEncoding(uint32_t e1, uint32_t e2);
// An encoding both values can be compared in, converting either or both into
// it when needed; 0xFFFF when there is none or a conversion yields nothing.
uint32_t reconcileEncodings(QIXOstring& s1, QIXOstring& s2);

// Negative, 0 or positive; texts in different encodings are compared in a
// common one where there is one.
int compare(const QIXOstring& a, const QIXOstring& b);

// --- the steps that the conversion of string values and the conversion for
// drawing (drawing_text.h) share -------------------------------------------

constexpr uint32_t utf16CodePage = 1200;
constexpr uint32_t utf8CodePage = 65001;
constexpr uint32_t shiftJisCodePage = 932;

// Whether convertEncoding takes `length` bytes labelled `from` to `target`
// through transcode rather than relabelling them: always for a UTF-16 target
// and for ISO-2022-JP (whose kanji are 7-bit bytes between escapes), and for
// any other text that is not US-ASCII and not 7-bit.
bool convertsByTranscoding(uint32_t from, uint32_t target, const uint8_t* bytes, uint32_t length);

// The two code pages of a transcode; false when either side has none, or when
// `to` is one of the two Japanese encodings decoded here (nothing encodes
// into them).
bool transcodePages(uint32_t from, uint32_t to, uint32_t& fromPage, uint32_t& toPage);

// The decoder to Shift_JIS for the EUC-JP or ISO-2022-JP marker; null for
// every other code page.
ShiftJisDecoder decoderFor(uint32_t codePage);

// Whether text labelled `label` and read in `codePage` already is UTF-16
// units: labelled 0x100, or any label of code page 1200, which Windows does
// not convert from.
inline bool holdsUTF16Units(uint32_t label, uint32_t codePage) {
  return label == encodingUTF16 || codePage == utf16CodePage;
}

}  // namespace TextEncodingUtil
