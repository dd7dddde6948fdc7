/*
 * Fills the TextOps pointers by asking the host for probe operations by name, and turns test
 * strings into little-endian bytes or printable hex.
 */
#include "tests/text/text_fixture.h"

#include <cstdio>

TextOps::TextOps(standin::Host& host) {
// The member's name is also the lookup key after "text.", and decltype supplies its signature, so
// renaming a member changes what is looked up.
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
  OP(commonEncoding);
  OP(reconcileEncodings);
  OP(compare);
  OP(eucToShiftJis);
  OP(iso2022ToShiftJis);
  OP(eucToShiftJisBytes);
  OP(iso2022ToShiftJisBytes);
  OP(jisToShiftJis);
#undef OP
}

std::string utf16Bytes(const std::u16string& units) {
  std::string out;
  for (char16_t u : units) {
    // Low byte first: 0x3042 becomes 42 30.
    out.push_back(static_cast<char>(u & 0xFF));
    out.push_back(static_cast<char>(u >> 8));
  }
  return out;
}

std::string hex(const std::string& bytes) {
  std::string out;
  char buf[4];
  // Unsigned, so 0xC3 prints as c3 rather than sign-extended.
  for (unsigned char b : bytes) {
    // Space, two digits and the terminator fill buf exactly.
    snprintf(buf, sizeof buf, out.empty() ? "%02x" : " %02x", b);
    out += buf;
  }
  return out;
}
