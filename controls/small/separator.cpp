// Separator: an etched line pair across the middle of the control, horizontal
// when the control is wider than tall, vertical otherwise.
#include "plugin/classes.h"
#include "plugin/host_services.h"
#include "support/theme/theme.h"

namespace {

void separatorCreate(ControlInstance) { loadThemeLibrary(); }

void separatorDestroy(ControlInstance) { releaseThemeLibrary(); }

void separatorPaint(ControlInstance instance, GraphicsContext g) {
  Rect bounds = {};
  GetControlBounds(instance, &bounds);
  HDC dc = QIXOGraphicsDC(g);
  const int top = bounds.top, left = bounds.left, bottom = bounds.bottom, right = bounds.right;
  // Empty or inverted bounds hold no pixel for the lines.
  if (right <= left || bottom <= top) return;

  HPEN shadow = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNSHADOW));
  HPEN highlight = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNHIGHLIGHT));
  HGDIOBJ kept = SelectObject(dc, shadow);
  // LineTo leaves its end point out, so each line stops one short of right (or bottom).
  if (right - left > bottom - top) {
    const int y = (top + bottom) / 2;  // truncates toward zero, also for negative bounds
    MoveToEx(dc, left, y, nullptr);
    LineTo(dc, right, y);
    SelectObject(dc, highlight);
    MoveToEx(dc, left, y + 1, nullptr);
    LineTo(dc, right, y + 1);
  } else {
    const int x = (left + right) / 2;
    MoveToEx(dc, x, top, nullptr);
    LineTo(dc, x, bottom);
    SelectObject(dc, highlight);
    MoveToEx(dc, x + 1, top, nullptr);
    LineTo(dc, x + 1, bottom);
  }
  SelectObject(dc, kept);
  DeleteObject(shadow);
  DeleteObject(highlight);
}

}  // namespace

BehaviourTable separatorBehaviour = {
    .create = separatorCreate,
    .destroy = separatorDestroy,
    .paint = separatorPaint,
    .opened = sharedOpened,
    .closing = sharedClosing,
    .paintOffscreen = separatorPaint,
    .stateChanged = sharedStateChanged,
    .nativeHandle = sharedNativeHandle,
};
