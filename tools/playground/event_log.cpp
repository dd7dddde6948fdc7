#include "tools/playground/event_log.h"

#include "tools/playground/text_fields.h"

namespace designer {

namespace {

// Lines kept on the screen (the log file keeps every line), and how many of
// the oldest go when there are more.
constexpr int keptLines = 1000, droppedAtOnce = 200;

WNDPROC paneProc = nullptr;

LRESULT CALLBACK logPaneProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  if (selectAllKey(h, msg, wp)) return 0;
  return CallWindowProcW(paneProc, h, msg, wp, lp);
}

}  // namespace

EventLog::EventLog(HWND parent, const RECT& area, HFONT font, HFONT bold, int copyId) : copyId_(copyId) {
  HINSTANCE instance = GetModuleHandleW(nullptr);
  title_ = CreateWindowExW(0, L"STATIC", L"Event log", WS_CHILD | WS_VISIBLE | SS_LEFT, area.left, area.top, 200, 16,
                           parent, nullptr, instance, nullptr);
  SendMessageW(title_, WM_SETFONT, (WPARAM)bold, FALSE);
  copy_ = CreateWindowExW(0, L"BUTTON", L"Copy", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, area.right - 60, area.top - 2,
                          60, 20, parent, (HMENU)(INT_PTR)copyId, instance, nullptr);
  SendMessageW(copy_, WM_SETFONT, (WPARAM)font, FALSE);
  // Multi-line without a horizontal scroll: long lines wrap at the pane's width.
  text_ = CreateWindowExW(
      WS_EX_CLIENTEDGE, L"EDIT", L"",
      WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_TABSTOP | ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL, area.left,
      area.top + 20, area.right - area.left, area.bottom - area.top - 20, parent, nullptr, instance, nullptr);
  SendMessageW(text_, WM_SETFONT, (WPARAM)font, FALSE);
  SendMessageW(text_, EM_SETLIMITTEXT, 0, 0);  // as much as memory allows; dropOldest keeps it small
  paneProc = (WNDPROC)SetWindowLongPtrW(text_, GWLP_WNDPROC, (LONG_PTR)&logPaneProc);
}

EventLog::~EventLog() {
  DestroyWindow(text_);
  DestroyWindow(copy_);
  DestroyWindow(title_);
}

void EventLog::add(const std::string& line) {
  if (++lines_ > keptLines + droppedAtOnce) dropOldest();
  DWORD start = 0, end = 0;
  SendMessageW(text_, EM_GETSEL, (WPARAM)&start, (LPARAM)&end);
  const bool selecting = start != end;
  const int first = (int)SendMessageW(text_, EM_GETFIRSTVISIBLELINE, 0, 0);
  const int length = GetWindowTextLengthW(text_);
  const std::wstring text = (length ? L"\r\n" : L"") + wide(line);
  SendMessageW(text_, EM_SETSEL, length, length);
  SendMessageW(text_, EM_REPLACESEL, FALSE, (LPARAM)text.c_str());
  if (!selecting) {
    SendMessageW(text_, EM_SCROLLCARET, 0, 0);
    return;
  }
  // A selection being made stays, and so does the part of the log in view.
  SendMessageW(text_, EM_SETSEL, start, end);
  SendMessageW(text_, EM_LINESCROLL, 0, first - (int)SendMessageW(text_, EM_GETFIRSTVISIBLELINE, 0, 0));
}

// The oldest lines go, a batch at a time; a selection moves with the text it
// covers. (The pane's own line numbers count wrapped rows, so the lines are
// found in the text.)
void EventLog::dropOldest() {
  std::wstring text(GetWindowTextLengthW(text_), L'\0');
  GetWindowTextW(text_, &text[0], (int)text.size() + 1);
  size_t cut = 0;
  for (int k = 0; k < droppedAtOnce && cut != std::wstring::npos; ++k) {
    cut = text.find(L"\r\n", cut);
    if (cut != std::wstring::npos) cut += 2;
  }
  if (cut == std::wstring::npos || cut == 0) return;
  DWORD start = 0, end = 0;
  SendMessageW(text_, EM_GETSEL, (WPARAM)&start, (LPARAM)&end);
  SendMessageW(text_, EM_SETSEL, 0, (LPARAM)cut);
  SendMessageW(text_, EM_REPLACESEL, FALSE, (LPARAM)L"");
  const auto moved = [&](DWORD at) { return at > (DWORD)cut ? at - (DWORD)cut : 0; };
  SendMessageW(text_, EM_SETSEL, moved(start), moved(end));
  lines_ -= droppedAtOnce;
}

void EventLog::copy() {
  DWORD start = 0, end = 0;
  SendMessageW(text_, EM_GETSEL, (WPARAM)&start, (LPARAM)&end);
  if (start != end) {
    SendMessageW(text_, WM_COPY, 0, 0);
    return;
  }
  SendMessageW(text_, EM_SETSEL, 0, -1);
  SendMessageW(text_, WM_COPY, 0, 0);
  SendMessageW(text_, EM_SETSEL, start, end);
}

bool EventLog::command(WPARAM wp, LPARAM lp) {
  if ((HWND)lp != copy_ || LOWORD(wp) != copyId_) return false;
  if (HIWORD(wp) == BN_CLICKED) copy();
  return true;
}

}  // namespace designer
