/*
 * Looks up the plugin's text operations by name, turns text into forms the tests can compare or
 * print, and catches reads past the end of a text. For the last, the text is set flush against an
 * inaccessible page, and an exception filter ends the process when that page is touched.
 */
#include "tests/text/text_fixture.h"

#include <windows.h>

#include <cstdio>
#include <cstring>

// Each member's name serves as the lookup key and its declared type as the pointer type, so the
// two cannot drift apart.
TextOps::TextOps(standin::Host& host) {
#define OP(name) name = host.probe<decltype(name)>("text." #name)
  OP(make);
  OP(release);
  OP(copy);
  OP(assign);
  OP(assignBytes);
  OP(Length);
  OP(bytes);
  OP(wideChars);
  OP(hostStringText);
  OP(cstrLength);
  OP(cstrCompareNoCase);
  OP(moveBytes);
  OP(systemEncoding);
  OP(codePageFor);
  OP(convertEncoding);
  OP(transcode);
  OP(toUTF16);
  OP(toSystemEncoding);
  OP(drawingText);
  OP(keptDrawingText);
  OP(commonEncoding);
  OP(reconcileEncodings);
  OP(compare);
  OP(compareBytes);
  OP(eucToShiftJis);
  OP(iso2022ToShiftJis);
  OP(eucToShiftJisBytes);
  OP(iso2022ToShiftJisBytes);
  OP(jisToShiftJis);
#undef OP
}

std::string utf16Bytes(const std::u16string& units) {
  std::string out;
  // Low byte first: 0x20AC becomes AC 20.
  for (char16_t u : units) {
    out.push_back(static_cast<char>(u & 0xFF));
    out.push_back(static_cast<char>(u >> 8));
  }
  return out;
}

std::string hex(const std::string& bytes) {
  std::string out;
  char buf[4];
  for (unsigned char b : bytes) {
    snprintf(buf, sizeof buf, out.empty() ? "%02x" : " %02x", b);
    out += buf;
  }
  return out;
}

namespace {

constexpr DWORD kPage = 4096;

LONG WINAPI readPastTheText(EXCEPTION_POINTERS*) {
  fprintf(stderr, "access violation: the plugin read past the end of a text\n");
  // TerminateProcess does not flush stdio buffers.
  fflush(stderr);
  TerminateProcess(GetCurrentProcess(), 3);
  return EXCEPTION_EXECUTE_HANDLER;
}

}  // namespace

PageEnd::PageEnd() {
  previousFilter_ = reinterpret_cast<void*>(SetUnhandledExceptionFilter(readPastTheText));
  region_ = static_cast<uint8_t*>(VirtualAlloc(nullptr, 2 * kPage, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE));
  DWORD old;
  if (!region_ || !VirtualProtect(region_ + kPage, kPage, PAGE_NOACCESS, &old)) {
    ADD_FAILURE() << "no guarded page";
    region_ = nullptr;
  }
}

PageEnd::~PageEnd() {
  if (region_) VirtualFree(region_, 0, MEM_RELEASE);
  // Puts back the filter found at construction, so nested objects must be destroyed in reverse
  // order.
  SetUnhandledExceptionFilter(reinterpret_cast<LPTOP_LEVEL_EXCEPTION_FILTER>(previousFilter_));
}

const uint8_t* PageEnd::place(const std::string& bytes) {
  if (!region_ || bytes.size() > kPage) return nullptr;
  // 5 bytes start at offset 4091 and end at 4095; an empty text gives the first inaccessible
  // address.
  uint8_t* text = region_ + kPage - bytes.size();
  memcpy(text, bytes.data(), bytes.size());
  return text;
}
