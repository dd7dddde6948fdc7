// Text converted for the platform's text functions within one drawing: the
// bytes of a host string turned into UTF-16 units for the wide functions or
// into the system encoding for the 8-bit ones, with no string value, no
// record and no conversion cache. The steps run in buffers inside the object
// (a local of the drawing, so on its stack) and take a heap block only for a
// text too long for them; nothing is kept after the drawing.
//
// The result is the text that toUTF16 or toSystemEncoding gives for a value of
// the same bytes and label (tests/fuzz/drawing_text.cpp checks the two against
// each other).
#pragma once

#include <cstdint>
#include <cstdlib>

namespace TextEncodingUtil {

// Room for one step's output: inside the object when it fits, else one heap
// block, freed when the room is asked for again or the object goes.
class ScratchBuffer {
 public:
  static constexpr uint32_t inlineBytes = 256;

  ScratchBuffer() = default;
  ~ScratchBuffer() {
    if (heap_) free(heap_);
  }
  ScratchBuffer(const ScratchBuffer&) = delete;
  ScratchBuffer& operator=(const ScratchBuffer&) = delete;

  // `bytes` bytes to write (2-byte aligned); null when no memory is left.
  // What the buffer held before is given up.
  uint8_t* room(uint32_t bytes);

 private:
  alignas(4) uint8_t inline_[inlineBytes];
  uint8_t* heap_ = nullptr;
};

class DrawingText {
 public:
  DrawingText() : text_(noText) {}
  DrawingText(const DrawingText&) = delete;
  DrawingText& operator=(const DrawingText&) = delete;

  // The text to convert: `length` bytes labelled `encoding` (a host string's
  // text and its encoding). read() reads them where they are, which they must
  // stay until the object goes; keep() takes a copy, so that the host string
  // can be given back at once.
  void read(const char* bytes, uint32_t length, uint32_t encoding);
  void keep(const char* bytes, uint32_t length, uint32_t encoding);
  // Converts the text: to UTF-16 units when `wide`, otherwise to the
  // system encoding. The Windows calls are those of toUTF16 and
  // toSystemEncoding, except that UTF-8 text is converted by one
  // MultiByteToWideChar straight into room for as many units as it has bytes
  // (UTF-8 never gives more), without asking for the count first.
  void convert(bool wide);

  // No text: nothing kept, or nothing came of the conversion.
  bool empty() const { return length_ == 0; }
  bool wide() const { return wide_; }
  // UTF-16 code units (half the bytes, as wideChars gives them) when wide,
  // bytes otherwise.
  uint32_t count() const { return wide_ ? length_ / 2 : length_; }
  const wchar_t* units() const { return reinterpret_cast<const wchar_t*>(text_); }
  const char* bytes() const { return reinterpret_cast<const char*>(text_); }

 private:
  // The text of nothing: zero as 8-bit and as UTF-16 text.
  alignas(4) static constexpr uint8_t noText[4] = {0, 0, 0, 0};

  // Room for the next step's output, in the buffer that does not hold the
  // current text.
  uint8_t* next(uint32_t bytes) { return buffers_[1 - current_].room(bytes); }
  // The next step's `length` bytes at `room` become the text; no room, no text.
  void take(uint8_t* room, uint32_t length);
  void nothing();
  void fromUTF8();
  void toUnits(uint32_t codePage);
  void transcodeTo(uint32_t from, uint32_t to);

  ScratchBuffer buffers_[2];
  int current_ = 1;      // the buffer holding the text (none at first: the first step writes into 0)
  const uint8_t* text_;  // never null
  uint32_t length_ = 0;
  uint32_t encoding_ = 0;
  bool wide_ = false;
};

}  // namespace TextEncodingUtil
