// Controls on the system clipboard: a copy holds them as a form file's text,
// under a format of the designer's own (and as plain text, for a reader), so
// a paste reads them through the form reader, with its checks, even from
// another playground.
#pragma once

#include <windows.h>

#include <string>

#include "tools/playground/form_file.h"

namespace designer {

bool putControls(HWND owner, const form::Form& controls);
// False with the problem when the clipboard holds no controls the reader takes.
bool takeControls(HWND owner, const form::Catalogue& catalogue, form::Form& out, std::string& problem);

}  // namespace designer
