#include "tools/playground/text_fields.h"

namespace designer {

std::wstring wide(const std::string& s) {
  std::wstring w(MultiByteToWideChar(CP_UTF8, 0, s.c_str(), (int)s.size(), nullptr, 0), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, s.c_str(), (int)s.size(), &w[0], (int)w.size());
  return w;
}

std::string narrow(const std::wstring& w) {
  std::string s(WideCharToMultiByte(CP_UTF8, 0, w.c_str(), (int)w.size(), nullptr, 0, nullptr, nullptr), '\0');
  WideCharToMultiByte(CP_UTF8, 0, w.c_str(), (int)w.size(), &s[0], (int)s.size(), nullptr, nullptr);
  return s;
}

std::string windowText(HWND window) {
  std::wstring w(GetWindowTextLengthW(window), L'\0');
  GetWindowTextW(window, &w[0], (int)w.size() + 1);
  return narrow(w);
}

bool selectAllKey(HWND edit, UINT msg, WPARAM wp) {
  const bool control = GetKeyState(VK_CONTROL) < 0;
  if (msg == WM_KEYDOWN && wp == 'A' && control && GetKeyState(VK_MENU) >= 0) {
    SendMessageW(edit, EM_SETSEL, 0, -1);
    return true;
  }
  return msg == WM_CHAR && wp == 1;  // the character Ctrl+A types
}

}  // namespace designer
