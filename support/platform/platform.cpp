#include "support/platform/platform.h"

#include <windows.h>

bool onWindowsNT() {
  static int nt = -1;  // read once, kept for the life of the process
  if (nt < 0) {
    OSVERSIONINFOA info = {};
    info.dwOSVersionInfoSize = sizeof info;
    nt = GetVersionExA(&info) && info.dwPlatformId == VER_PLATFORM_WIN32_NT ? 1 : 0;
  }
  return nt == 1;
}
