// PopupArrow: the pop-up menu glyph, with the mouse passed to the user's events
// in the control's own coordinates.
#include "controls/small/popup_arrow.h"

#include <windows.h>

#include "plugin/classes.h"
#include "plugin/host_services.h"
#include "support/gdi/colours.h"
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

// The glyph stands on the window's background: in high contrast it takes the
// window's text colour.
const Role enabledGlyph = {stockObject(BLACK_BRUSH), systemColour(COLOR_WINDOWTEXT)};
const Role disabledGlyph = {stockObject(LTGRAY_BRUSH), systemColour(COLOR_GRAYTEXT)};

void popupPaint(ControlInstance instance, GraphicsContext g) {
  Rect bounds = {};
  GetControlBounds(instance, &bounds);
  const Palette palette(highContrastOn());
  const uint32_t facing = (uint32_t)popupArrowData(instance)->Facing;
  HDC dc = QIXOGraphicsDC(g);
  drawPopupArrow(dc, bounds, facing, palette, QIXOGetControlEnabled(instance) ? enabledGlyph : disabledGlyph);
}

}  // namespace

void drawPopupArrow(HDC dc, const Rect& box, uint32_t facing, const Palette& palette, const Role& glyph) {
  if (facing >= popupArrowFacings) return;  // no glyph: nothing to draw
  const int left = box.left, top = box.top;
  POINT corners[3];
  for (int k = 0; k < 3; ++k) corners[k] = POINT{left + arrowCorners[facing][k].dx, top + arrowCorners[facing][k].dy};
  // Classic: a stock brush, borrowed, and the device context's own pen for the
  // outline. High contrast: brush and outline in the glyph's colour.
  const Paint paint = palette[glyph];
  PaintPen outline(dc, palette.highContrast() ? paint : theContextPen);
  PaintBrush fill(paint);
  SelectedObject brush(dc, fill);
  Polygon(dc, corners, 3);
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
