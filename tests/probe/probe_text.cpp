// String values and encoding conversion for the text tests. Values cross as
// raw record pointers; a record handed back carries one reference for the
// caller, which gives it back with "text.release".
#include "support/text/drawing_text.h"
#include "support/text/text_encoding.h"
#include "tests/probe/probe.h"

#include <cstring>

using namespace TextEncodingUtil;

namespace {

// A value that takes over the caller's reference to `record`.
QIXOstring adopt(StringRecord* record) {
  QIXOstring value(record);
  QIXOstring::release(record);
  return value;
}

// The record of `value` with one reference for the caller.
StringRecord* handOut(const QIXOstring& value) {
  StringRecord* record = value.record();
  if (record) ++record->refCount;
  return record;
}

StringRecord* make(const void* bytes, uint32_t length, uint32_t encoding) {
  QIXOstring value;
  value.assignBytes(bytes, length);
  value.setEncoding(encoding);
  return handOut(value);
}

void release(StringRecord* record) { QIXOstring::release(record); }

StringRecord* copyOf(StringRecord* record) {
  QIXOstring source(record);
  QIXOstring copy(source);
  return handOut(copy);
}

// `held` takes `source` by assignment; with `source` equal to `held` the value
// is assigned to itself.
StringRecord* assign(StringRecord* held, StringRecord* source) {
  QIXOstring target = adopt(held);
  if (source == held) {
    QIXOstring& same = target;
    target = same;
  } else {
    QIXOstring other(source);
    target = other;
  }
  return handOut(target);
}

StringRecord* assignBytes(StringRecord* held, const void* bytes, uint32_t length) {
  QIXOstring value = adopt(held);
  value.assignBytes(bytes, length);
  return handOut(value);
}

uint32_t lengthOf(StringRecord* record) { return QIXOstring(record).Length(); }
const char* bytesOf(StringRecord* record) { return QIXOstring(record).bytes(); }
const wchar_t* wideCharsOf(StringRecord* record) { return QIXOstring(record).wideChars(); }
uint32_t encodingOf(StringRecord* record) { return QIXOstring(record).encoding(); }

StringRecord* convert(StringRecord* record, uint32_t target) {
  return handOut(convertEncoding(QIXOstring(record), target));
}
StringRecord* transcodeValue(StringRecord* record, uint32_t from, uint32_t to) {
  return handOut(transcode(QIXOstring(record), from, to));
}
StringRecord* utf16Of(StringRecord* record) { return handOut(toUTF16(QIXOstring(record))); }
StringRecord* systemOf(StringRecord* record) { return handOut(toSystemEncoding(QIXOstring(record))); }

// Converts text for the wide functions or the 8-bit ones. The answer is the
// number of UTF-16 units or bytes; as many of their bytes as fit in
// `capacity` are copied to `out`.
uint32_t convertedOut(DrawingText& text, uint32_t wide, void* out, uint32_t capacity) {
  text.convert(wide != 0);
  const uint32_t size = text.count() * (text.wide() ? 2 : 1);
  if (out) memcpy(out, text.bytes(), size < capacity ? size : capacity);
  return text.count();
}

// The conversion a redraw makes of the caption the button holds (read in place):
// `length` bytes labelled `encoding`.
uint32_t drawingText(const char* bytes, uint32_t length, uint32_t encoding, uint32_t wide, void* out,
                     uint32_t capacity) {
  DrawingText text;
  text.read(bytes, length, encoding);
  return convertedOut(text, wide, out, capacity);
}

// The same with the bytes copied first (keep), as a redraw converts a caption
// it cannot read in place.
uint32_t keptDrawingText(const char* bytes, uint32_t length, uint32_t encoding, uint32_t wide, void* out,
                         uint32_t capacity) {
  DrawingText text;
  text.keep(bytes, length, encoding);
  return convertedOut(text, wide, out, capacity);
}

// Both values may be replaced; the caller's references follow them.
uint32_t reconcile(StringRecord** s1, StringRecord** s2) {
  QIXOstring a = adopt(*s1), b = adopt(*s2);
  uint32_t answer = reconcileEncodings(a, b);
  *s1 = handOut(a);
  *s2 = handOut(b);
  return answer;
}

int compareValues(StringRecord* a, StringRecord* b) { return compare(QIXOstring(a), QIXOstring(b)); }

StringRecord* eucValue(StringRecord* record) { return handOut(eucToShiftJis(QIXOstring(record))); }
StringRecord* iso2022Value(StringRecord* record) { return handOut(iso2022ToShiftJis(QIXOstring(record))); }
uint32_t (*const eucBytes)(const uint8_t*, uint32_t, uint8_t*) = eucToShiftJis;
uint32_t (*const iso2022Bytes)(const uint8_t*, uint32_t, uint8_t*) = iso2022ToShiftJis;
int (*const bytesCompared)(const uint8_t*, uint32_t, const uint8_t*, uint32_t, uint32_t) = compareBytes;

uint32_t jisPair(uint32_t j1, uint32_t j2) {
  ShiftJisPair p = jisToShiftJis(static_cast<uint8_t>(j1), static_cast<uint8_t>(j2));
  return p.first << 8 | p.second;
}

}  // namespace

PROBE("text.make", &make);
PROBE("text.release", &release);
PROBE("text.copy", &copyOf);
PROBE("text.assign", &assign);
PROBE("text.assignBytes", &assignBytes);
PROBE("text.Length", &lengthOf);
PROBE("text.bytes", &bytesOf);
PROBE("text.wideChars", &wideCharsOf);
PROBE("text.encoding", &encodingOf);
PROBE("text.hostStringText", &hostStringText);
PROBE("text.cstrLength", &cstrLength);
PROBE("text.cstrCompareNoCase", &cstrCompareNoCase);
PROBE("text.moveBytes", &moveBytes);
PROBE("text.systemEncoding", &systemEncoding);
PROBE("text.codePageFor", &codePageFor);
PROBE("text.convertEncoding", &convert);
PROBE("text.transcode", &transcodeValue);
PROBE("text.toUTF16", &utf16Of);
PROBE("text.toSystemEncoding", &systemOf);
PROBE("text.drawingText", &drawingText);
PROBE("text.keptDrawingText", &keptDrawingText);
PROBE("text.commonEncoding", &commonEncoding);
PROBE("text.reconcileEncodings", &reconcile);
PROBE("text.compare", &compareValues);
PROBE("text.compareBytes", bytesCompared);
PROBE("text.eucToShiftJis", &eucValue);
PROBE("text.iso2022ToShiftJis", &iso2022Value);
PROBE("text.eucToShiftJisBytes", eucBytes);
PROBE("text.iso2022ToShiftJisBytes", iso2022Bytes);
PROBE("text.jisToShiftJis", &jisPair);
