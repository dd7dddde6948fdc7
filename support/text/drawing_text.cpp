#include "support/text/drawing_text.h"

#include <windows.h>

#include <cstdlib>
#include <cstring>

#include "support/text/text_encoding.h"

namespace TextEncodingUtil {

namespace {

// Windows takes counts as int; room for more units than this is never asked for.
constexpr uint32_t mostUnits = 0x3FFFFFFF;

}  // namespace

uint8_t* ScratchBuffer::room(uint32_t bytes) {
  if (heap_) {
    free(heap_);
    heap_ = nullptr;
  }
  if (bytes <= inlineBytes) return inline_;
  heap_ = static_cast<uint8_t*>(malloc(bytes));
  return heap_;
}

void DrawingText::take(uint8_t* room, uint32_t length) {
  if (!room) return nothing();
  current_ = 1 - current_;
  text_ = room;
  length_ = length;
}

void DrawingText::nothing() {
  text_ = noText;
  length_ = 0;
}

void DrawingText::read(const char* bytes, uint32_t length, uint32_t encoding) {
  encoding_ = encoding;
  text_ = length ? reinterpret_cast<const uint8_t*>(bytes) : noText;
  length_ = length;
}

void DrawingText::keep(const char* bytes, uint32_t length, uint32_t encoding) {
  encoding_ = encoding;
  uint8_t* room = length ? next(length) : nullptr;
  if (room) memcpy(room, bytes, length);
  take(room, length);
}

void DrawingText::convert(bool wide) {
  wide_ = wide;
  if (wide) {
    if (empty() || encoding_ == encodingUTF16) return;  // the bytes already are the units
    if (encoding_ == encodingUTF8) return fromUTF8();
    // Unlabelled text is read in the system encoding.
    return transcodeTo(encoding_ == encodingNone ? systemEncoding() : encoding_, encodingUTF16);
  }
  // Found at the first use, empty text or not, as toSystemEncoding finds it.
  const uint32_t system = systemEncoding();
  if (empty() || encoding_ == encodingNone || encoding_ == system) return;
  if (convertsByTranscoding(encoding_, system, text_, length_)) transcodeTo(encoding_, system);
}

// UTF-8 gives at most one unit for each byte, so room for that many needs no count first.
void DrawingText::fromUTF8() {
  if (length_ > mostUnits) return nothing();
  uint8_t* room = next(length_ * 2);
  const int units = room ? MultiByteToWideChar(utf8CodePage, 0, bytes(), (int)length_,
                                               reinterpret_cast<wchar_t*>(room), (int)length_)
                         : 0;
  take(units > 0 ? room : nullptr, (uint32_t)units * 2);
}

// The units of the text read in `codePage`: their count first, then the conversion.
void DrawingText::toUnits(uint32_t codePage) {
  const int length = (int)length_;
  const int units = MultiByteToWideChar(codePage, 0, bytes(), length, nullptr, 0);
  if (units <= 0 || (uint32_t)units > mostUnits) return nothing();
  uint8_t* room = next((uint32_t)units * 2);
  if (!room || MultiByteToWideChar(codePage, 0, bytes(), length, reinterpret_cast<wchar_t*>(room), units) != units)
    return nothing();
  take(room, (uint32_t)units * 2);
}

// transcode's steps over the text in the buffers.
void DrawingText::transcodeTo(uint32_t from, uint32_t to) {
  uint32_t fromPage = 0, toPage = 0;
  if (!transcodePages(from, to, fromPage, toPage)) return nothing();
  uint32_t label = from;
  if (ShiftJisDecoder decode = decoderFor(fromPage)) {
    // The Shift_JIS bytes are never more than the bytes they are decoded from.
    uint8_t* room = next(length_);
    take(room, room ? decode(text_, length_, room) : 0);
    label = encodingShiftJisCodePage;
    fromPage = shiftJisCodePage;
  }
  if (!holdsUTF16Units(label, fromPage)) toUnits(fromPage);
  if (empty() || toPage == utf16CodePage) return;

  const int units = (int)(length_ / 2);
  const int count = WideCharToMultiByte(toPage, 0, this->units(), units, nullptr, 0, nullptr, nullptr);
  if (count <= 0) return nothing();
  uint8_t* room = next((uint32_t)count);
  if (!room || WideCharToMultiByte(toPage, 0, this->units(), units, reinterpret_cast<char*>(room), count, nullptr,
                                   nullptr) != count)
    return nothing();
  take(room, (uint32_t)count);
}

}  // namespace TextEncodingUtil
