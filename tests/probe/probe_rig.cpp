// Deliberate faults, built into the probe library only, so the rig's tests can
// show that the stand-in host catches each kind of fault the plugin could make.
#include <windows.h>

#include "plugin/host_services.h"
#include "tests/probe/probe.h"

namespace {
void leakPen() { CreatePen(PS_SOLID, 1, 0); }
void deleteStockBrush() { DeleteObject(GetStockObject(WHITE_BRUSH)); }
void leaveBrushSelected(HDC dc) {
  HBRUSH b = CreateSolidBrush(RGB(1, 2, 3));
  SelectObject(dc, b);
  // deleted while still selected, and never deselected
  DeleteObject(b);
}
void leaveClipRegion(HDC dc) {
  HRGN r = CreateRectRgn(0, 0, 2, 2);
  SelectClipRgn(dc, r);
  DeleteObject(r);
}
void unlockTwice(HostString s) {
  QIXOLockString(s);
  QIXOUnlockString(s);
  QIXOUnlockString(s);
}
void keepOwnGraphics(ControlInstance c) { QIXOGetControlGraphics(c); }
void lockAndKeep(HostString s) { QIXOLockString(s); }
// A Boolean slot answer of false that clears only the low byte.
HostBoolean garbageBoolean(ControlInstance, int32_t, int32_t) { return 0x100; }
// One pixel just right of the control's top-right corner, drawn into `g` or,
// without one, into the control's own graphics context.
void drawOutside(ControlInstance c, GraphicsContext g) {
  Rect b = {};
  GetControlBounds(c, &b);
  DrawingGraphics graphics(c, g);
  SetPixelV(QIXOGraphicsDC(graphics.get()), b.right, b.top, RGB(255, 0, 0));
}
// One pixel at a window point set beforehand, drawn as a paint slot would.
POINT pixelPoint;
void setPixelPoint(int32_t x, int32_t y) { pixelPoint = {x, y}; }
void drawPixel(ControlInstance c, GraphicsContext g) {
  DrawingGraphics graphics(c, g);
  SetPixelV(QIXOGraphicsDC(graphics.get()), pixelPoint.x, pixelPoint.y, RGB(255, 0, 0));
}
}  // namespace

PROBE("fault.leakPen", &leakPen);
PROBE("fault.deleteStockBrush", &deleteStockBrush);
PROBE("fault.leaveBrushSelected", &leaveBrushSelected);
PROBE("fault.leaveClipRegion", &leaveClipRegion);
PROBE("fault.unlockTwice", &unlockTwice);
PROBE("fault.keepOwnGraphics", &keepOwnGraphics);
PROBE("fault.lockAndKeep", &lockAndKeep);
PROBE("fault.garbageBoolean", &garbageBoolean);
PROBE("fault.drawOutside", &drawOutside);
PROBE("fault.setPixelPoint", &setPixelPoint);
PROBE("fault.drawPixel", &drawPixel);

// Windows calls made from inside the plugin module, so the interposer's fakes
// answer them as they would answer the controls.
namespace {
SHORT keyState(int key) { return GetKeyState(key); }
DWORD platform() {
  OSVERSIONINFOA info = {};
  info.dwOSVersionInfoSize = sizeof info;
  return GetVersionExA(&info) ? info.dwPlatformId : 0;
}
DWORD tickAfterSleep(DWORD ms) {
  Sleep(ms);
  return GetTickCount();
}
// A pop-up menu of three rows (commands 1000 to 1002) shown at (x, y).
UINT trackMenu(HWND owner, int x, int y) {
  HMENU menu = CreatePopupMenu();
  AppendMenuW(menu, 0, 1000, L"First");
  AppendMenuA(menu, MF_SEPARATOR, 1001, nullptr);
  AppendMenuW(menu, MF_CHECKED, 1002, L"Second");
  UINT r = TrackPopupMenu(menu, TPM_RETURNCMD | TPM_NONOTIFY, x, y, 0, owner, nullptr);
  DestroyMenu(menu);
  return r;
}
}  // namespace

PROBE("rig.keyState", &keyState);
PROBE("rig.platform", &platform);
PROBE("rig.tickAfterSleep", &tickAfterSleep);
PROBE("rig.trackMenu", &trackMenu);
