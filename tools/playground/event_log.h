// The playground's event log on the screen: a read-only text pane that wraps
// long lines, scrolls, and copies (Ctrl+C, Ctrl+A, its context menu and a
// Copy button that copies the selection, or the whole log when nothing is
// selected). The newest line is added at the bottom and kept in view, unless
// a selection is being made, which stays as it is.
#pragma once

#include <windows.h>

#include <string>

namespace designer {

class EventLog {
 public:
  // In `area` of `parent`'s client area; `copyId` is the Copy button's
  // command, which the parent passes back to command().
  EventLog(HWND parent, const RECT& area, HFONT font, HFONT bold, int copyId);
  ~EventLog();

  void add(const std::string& line);
  // The Copy button's command; true when it was this log's.
  bool command(WPARAM wp, LPARAM lp);
  // The text pane paints on white (it asks its parent, as a read-only edit).
  bool owns(HWND window) const { return window == text_; }
  // Copies the selection, or everything when nothing is selected.
  void copy();
  HWND pane() const { return text_; }
  HWND copyButton() const { return copy_; }

 private:
  void dropOldest();

  HWND title_ = nullptr, text_ = nullptr, copy_ = nullptr;
  int copyId_;
  int lines_ = 0;
};

}  // namespace designer
