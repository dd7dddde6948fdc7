// Small helpers for the playground's own text windows: the conversion between
// the designer's UTF-8 and the windows' UTF-16, and Ctrl+A in an edit field.
#pragma once

#include <windows.h>

#include <string>

namespace designer {

std::wstring wide(const std::string& s);
std::string narrow(const std::wstring& w);

// The text of a window, in UTF-8.
std::string windowText(HWND window);

// For an edit field's window procedure: Ctrl+A selects the whole text (the
// edit control of the platform does not), and its character is swallowed
// so that it does not beep. True when the message was taken.
bool selectAllKey(HWND edit, UINT msg, WPARAM wp);

}  // namespace designer
