/*
 * Carries controls between forms through the Windows clipboard as the text of a form file. Copying
 * stores that text twice, as NUL-ended UTF-8 under a registered format and as UTF-16 plain text;
 * pasting looks at the registered format alone and leaves it to the form reader to accept or
 * refuse the text.
 */
#include "tools/playground/clipboard.h"

#include <cstring>

namespace designer {

namespace {

// Windows gives the same number for the same name to other processes too, so one playground can
// paste from another.
UINT formFormat() {
  static const UINT format = RegisterClipboardFormatW(L"Bevelkit playground form");
  return format;
}

// Hands a copy of the bytes to the clipboard, which owns it once it is set.
bool setData(UINT format, const void* data, size_t size) {
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, size);
  if (!h) return false;
  void* p = GlobalLock(h);
  if (!p) {
    GlobalFree(h);
    return false;
  }
  memcpy(p, data, size);
  GlobalUnlock(h);
  // Ownership passes only on success; after a failure the block is still ours to free.
  if (!SetClipboardData(format, h)) {
    GlobalFree(h);
    return false;
  }
  return true;
}

}  // namespace

bool putControls(HWND owner, const form::Form& controls) {
  const std::string text = form::write(controls);
  if (!OpenClipboard(owner)) return false;
  EmptyClipboard();
  bool ok = setData(formFormat(), text.c_str(), text.size() + 1);
  std::wstring wide(MultiByteToWideChar(CP_UTF8, 0, text.c_str(), (int)text.size(), nullptr, 0), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.c_str(), (int)text.size(), &wide[0], (int)wide.size());
  ok = setData(CF_UNICODETEXT, wide.c_str(), (wide.size() + 1) * sizeof(wchar_t)) && ok;
  CloseClipboard();
  return ok;
}

bool takeControls(HWND owner, const form::Catalogue& catalogue, form::Form& out, std::string& problem) {
  problem = "the clipboard holds no controls";
  if (!IsClipboardFormatAvailable(formFormat()) || !OpenClipboard(owner)) return false;
  std::string text;
  if (HGLOBAL h = GetClipboardData(formFormat())) {
    const size_t size = GlobalSize(h);
    if (const char* p = (const char*)GlobalLock(h)) {
      // The block may be larger than the text, so the length is the distance to the terminator,
      // with the block's size as the limit.
      text.assign(p, strnlen(p, size));
      GlobalUnlock(h);
    }
  }
  CloseClipboard();
  form::Refusal why;
  if (text.empty()) return false;
  if (!form::read(text, catalogue, out, why)) {
    problem = "the clipboard's controls are refused: " + why.text();
    return false;
  }
  return true;
}

}  // namespace designer
