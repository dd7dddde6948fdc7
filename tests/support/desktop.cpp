/*
 * One environment variable decides for all these helpers: when it is set, the running test fails
 * and no colour is changed, no key posted and no scheme put in use.
 */
#include "tests/support/desktop.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "host/schemes.h"

namespace {

// False, and the test fails, when CTest runs this test beside others.
bool mayChangeTheDesktop() {
  if (!getenv("BEVELKIT_SHARES_THE_DESKTOP")) return true;
  ADD_FAILURE() << "this test changes what every Wine process shares but runs beside other tests: "
                   "end its suite's name in \"Alone\"";
  return false;
}

}  // namespace

ScopedSysColor::ScopedSysColor(int index, COLORREF color) : index_(index), old_(GetSysColor(index)) {
  if (!mayChangeTheDesktop()) return;
  changed_ = SetSysColors(1, &index_, &color) != 0;
  EXPECT_TRUE(changed_) << "SetSysColors " << index;
}

ScopedSysColor::~ScopedSysColor() {
  // Skipped when the change was refused or failed, so the old colour is not written over one that
  // another process has set since.
  if (changed_) SetSysColors(1, &index_, &old_);
}

bool postMenuKeys(HWND owner, std::initializer_list<WPARAM> keys) {
  if (!mayChangeTheDesktop()) return false;
  for (WPARAM key : keys) PostMessageW(owner, WM_KEYDOWN, key, 0);
  return true;
}

ScopedScheme::ScopedScheme(const standin::Scheme& scheme) {
  if (mayChangeTheDesktop()) inUse_.emplace(scheme);
}
