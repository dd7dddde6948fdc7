// PopupArrow: the pop-up menu glyph, with the mouse passed to the user's events
// in the control's own coordinates.
#include "controls/small/popup_arrow.h"

#include <windows.h>

#include "plugin/classes.h"
#include "plugin/host_services.h"
#include "support/gdi/gdi_kit.h"

extern ControlDefinition popupArrowClass;
extern EventRecord popupArrowEvents[MouseEvent::count];

namespace {

const char* const facingEntries[] = {"=#499", "=#500", "=#501", "=#502", "=#503", "=#504", "=#505", "=#506"};

struct PopupArrowData {
  uint32_t unused0;
  int32_t Facing;  // written by the host through the standard accessor
  uint32_t unused8;
};
static_assert(offsetof(PopupArrowData, Facing) == 4, "Facing lies at byte 4");

struct Corner {
  int8_t dx, dy;
};

// The triangle's three corners for each facing, as offsets from the box's
// top-left, in the order Polygon receives them.
const Corner arrowCorners[popupArrowFacings][3] = {
    {{0, 0}, {4, 4}, {0, 8}},  // 0: right, 4 x 8
    {{4, 0}, {0, 4}, {4, 8}},  // 1: left, 4 x 8
    {{0, 4}, {4, 0}, {8, 4}},  // 2: up, 8 x 4
    {{0, 0}, {8, 0}, {4, 4}},  // 3: down, 8 x 4
    {{0, 0}, {2, 2}, {0, 4}},  // 4: right, 2 x 4
    {{2, 0}, {0, 2}, {2, 4}},  // 5: left, 2 x 4
    {{0, 2}, {2, 0}, {4, 2}},  // 6: up, 4 x 2
    {{0, 0}, {4, 0}, {2, 2}},  // 7: down, 4 x 2
};

PopupArrowData* popupArrowData(ControlInstance instance) { return dataOf<PopupArrowData>(instance, popupArrowClass); }

void popupPaint(ControlInstance instance, GraphicsContext g) {
  Rect bounds = {};
  GetControlBounds(instance, &bounds);
  drawPopupArrow(instance, g, bounds, (uint32_t)popupArrowData(instance)->Facing);
}

}  // namespace

void drawPopupArrow(ControlInstance instance, GraphicsContext g, const Rect& box, uint32_t facing) {
  if (facing >= popupArrowFacings) return;  // no glyph: nothing to draw
  HDC dc = QIXOGraphicsDC(g);
  const int left = box.left, top = box.top;
  POINT corners[3];
  for (int k = 0; k < 3; ++k) corners[k] = POINT{left + arrowCorners[facing][k].dx, top + arrowCorners[facing][k].dy};
  // Stock brushes are borrowed: selected and selected back, never deleted.
  SelectedObject brush(dc, GetStockObject(QIXOGetControlEnabled(instance) ? BLACK_BRUSH : LTGRAY_BRUSH));
  Polygon(dc, corners, 3);  // outlined with the device context's own pen
}

PropertyRecord popupArrowProperties[] = {
    {"Appearance", "Facing", "Integer", 1, STANDARD_ACCESSOR, STANDARD_ACCESSOR, offsetof(PopupArrowData, Facing), 0,
     8, facingEntries},
};

EventRecord popupArrowEvents[] = {MOUSE_EVENT_DECLARATIONS};

BehaviourTable popupArrowBehaviour = {
    .paint = popupPaint,
    .mouseDown = userMouseDown<popupArrowEvents>,
    .mouseDrag = userMouseDrag<popupArrowEvents>,
    .mouseUp = userMouseUp<popupArrowEvents>,
    .opened = sharedOpened,
    .closing = sharedClosing,
    .paintOffscreen = popupPaint,
    .stateChanged = sharedStateChanged,
    .nativeHandle = sharedNativeHandle,
};

ControlDefinition popupArrowClass = {
    .version = pluginInterfaceVersion,
    .className = "PopupArrow",
    .dataSize = sizeof(PopupArrowData),
    .flags = flagsPlain,
    .toolbarIcon = 184,
    .toolbarPressedIcon = 185,
    .defaultWidth = 10,
    .defaultHeight = 10,
    .properties = popupArrowProperties,
    .propertyCount = countOf(popupArrowProperties),
    .events = popupArrowEvents,
    .eventCount = countOf(popupArrowEvents),
    .behaviour = &popupArrowBehaviour,
};
