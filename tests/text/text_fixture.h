// Fixture for the text tests: the probe build of the plugin, its string and
// conversion operations, and string values the test holds and gives back.
#pragma once

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "host/host.h"

// The string record as the host and Windows see it: five 32-bit words, the
// length byte behind the second word, then the text.
struct RecordView {
  uint32_t refCount;
  uint8_t* textHeader;
  uint32_t bufferSize;
  uint32_t length;
  uint32_t encoding;
};

constexpr uint32_t kNone = 0xFFFF, kASCII = 0x600, kUTF16 = 0x100, kUTF8 = 0x08000100;
constexpr uint32_t kEUCJP = 0x920, kISO2022JP = 0x820, kShiftJIS = 0x0A01;
constexpr uint32_t cp(uint32_t codePage) { return 0xFFFF0000u + codePage; }

// The probe operations, looked up once per test.
struct TextOps {
  RecordView* (*make)(const void*, uint32_t, uint32_t);
  void (*release)(RecordView*);
  RecordView* (*copy)(RecordView*);
  RecordView* (*assign)(RecordView*, RecordView*);
  RecordView* (*assignBytes)(RecordView*, const void*, uint32_t);
  uint32_t (*Length)(RecordView*);
  const char* (*bytes)(RecordView*);
  const wchar_t* (*wideChars)(RecordView*);
  const char* (*hostStringText)(void*);
  uint32_t (*cstrLength)(const char*);
  int (*cstrCompareNoCase)(const char*, const char*);
  void (*moveBytes)(void*, const void*, uint32_t);
  uint32_t (*systemEncoding)();
  bool (*codePageFor)(uint32_t, uint32_t&);
  RecordView* (*convertEncoding)(RecordView*, uint32_t);
  RecordView* (*transcode)(RecordView*, uint32_t, uint32_t);
  RecordView* (*toUTF16)(RecordView*);
  RecordView* (*toSystemEncoding)(RecordView*);
  // The conversion for drawing: count of units (wide) or bytes, their bytes copied out.
  uint32_t (*drawingText)(const char*, uint32_t, uint32_t, uint32_t, void*, uint32_t);
  uint32_t (*keptDrawingText)(const char*, uint32_t, uint32_t, uint32_t, void*, uint32_t);  // a copy kept first
  uint32_t (*commonEncoding)(uint32_t, uint32_t);
  uint32_t (*reconcileEncodings)(RecordView**, RecordView**);
  int (*compare)(RecordView*, RecordView*);
  int (*compareBytes)(const uint8_t*, uint32_t, const uint8_t*, uint32_t, uint32_t);
  RecordView* (*eucToShiftJis)(RecordView*);
  RecordView* (*iso2022ToShiftJis)(RecordView*);
  uint32_t (*eucToShiftJisBytes)(const uint8_t*, uint32_t, uint8_t*);
  uint32_t (*iso2022ToShiftJisBytes)(const uint8_t*, uint32_t, uint8_t*);
  uint32_t (*jisToShiftJis)(uint32_t, uint32_t);

  explicit TextOps(standin::Host& host);
};

// A string value the test holds: one reference, given back when it goes.
class Value {
 public:
  Value() = default;
  Value(RecordView* record, void (*release)(RecordView*)) : record_(record), release_(release) {}
  Value(Value&& other) noexcept : record_(std::exchange(other.record_, nullptr)), release_(other.release_) {}
  Value& operator=(Value&& other) noexcept {
    std::swap(record_, other.record_);
    std::swap(release_, other.release_);
    return *this;
  }
  Value(const Value&) = delete;
  Value& operator=(const Value&) = delete;
  ~Value() {
    if (record_) release_(record_);
  }

  RecordView* record() const { return record_; }
  RecordView** slot() { return &record_; }
  bool empty() const { return record_ == nullptr; }
  // The text read through the text header address.
  std::string text() const {
    return record_ ? std::string(reinterpret_cast<const char*>(record_->textHeader + 1), record_->length)
                   : std::string();
  }
  uint32_t encoding() const { return record_ ? record_->encoding : 0; }

 private:
  RecordView* record_ = nullptr;
  void (*release_)(RecordView*) = nullptr;
};

class TextTest : public ::testing::Test {
 protected:
  void SetUp() override { trace().acp = 1252; }
  void TearDown() override { EXPECT_THAT(host.shutdown(), ::testing::IsEmpty()); }

  interpose::Interposer& trace() { return host.calls(); }
  TextOps& ops() {
    if (!ops_) ops_.reset(new TextOps(host));
    return *ops_;
  }
  Value make(const std::string& bytes, uint32_t encoding) {
    return Value(ops().make(bytes.data(), (uint32_t)bytes.size(), encoding), ops().release);
  }
  Value wrap(RecordView* record) { return Value(record, ops().release); }
  Value convert(const Value& v, uint32_t target) { return wrap(ops().convertEncoding(v.record(), target)); }
  Value utf16(const Value& v) { return wrap(ops().toUTF16(v.record())); }
  int compare(const Value& a, const Value& b) { return ops().compare(a.record(), b.record()); }

  standin::Host host{standin::Library::Probe};

 private:
  std::unique_ptr<TextOps> ops_;
};

// Bytes placed at the very end of a readable page, with an inaccessible page
// after it: code that reads past them ends the program at once, saying so,
// rather than reading whatever happens to follow.
class PageEnd {
 public:
  PageEnd();
  ~PageEnd();
  PageEnd(const PageEnd&) = delete;
  PageEnd& operator=(const PageEnd&) = delete;
  // A copy of bytes whose last byte is the page's last; valid until the next place().
  const uint8_t* place(const std::string& bytes);

 private:
  uint8_t* region_ = nullptr;
  void* previousFilter_ = nullptr;
};

// UTF-16 code units as the bytes of a little-endian string.
std::string utf16Bytes(const std::u16string& units);
// Bytes as "41 42 c3" for failure messages.
std::string hex(const std::string& bytes);
