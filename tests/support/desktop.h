// Changes to what every Wine process shares: the system colours, and the
// keyboard focus and foreground window that a real menu takes while it runs.
// Only a test that runs alone may make them. CTest runs a test alone when its
// suite's name ends in "Alone" (tests/CMakeLists.txt) and tells every other
// test, through BEVELKIT_SHARES_THE_DESKTOP, that it runs beside others; these
// helpers then fail the test and change nothing. tests/check_desktop_calls.sh
// keeps such changes inside these helpers.
#pragma once

#include <windows.h>

#include <initializer_list>
#include <optional>

#include "host/schemes.h"

// A system colour changed for every Wine process until the guard ends.
class ScopedSysColor {
 public:
  ScopedSysColor(int index, COLORREF color);
  ~ScopedSysColor();
  ScopedSysColor(const ScopedSysColor&) = delete;
  ScopedSysColor& operator=(const ScopedSysColor&) = delete;

 private:
  int index_;
  COLORREF old_;
  bool changed_ = false;
};

// Posts WM_KEYDOWN for each key to `owner`, for the real menu that the next
// call opens there to read: the menu takes the keyboard and the foreground.
// False when the test may not open one; ASSERT_TRUE it, so that no menu opens
// that nothing closes.
[[nodiscard]] bool postMenuKeys(HWND owner, std::initializer_list<WPARAM> keys);

// Every system colour set to a scheme's for every Wine process until the guard
// ends, then given back.
class ScopedScheme {
 public:
  explicit ScopedScheme(const standin::Scheme& scheme);

 private:
  std::optional<standin::SchemeInUse> inUse_;
};
