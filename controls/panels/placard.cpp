// Placard: a framed panel, raised or pressed in.
#include "plugin/classes.h"
#include "plugin/host_services.h"
#include "support/gdi/colours.h"
#include "support/gdi/gdi_kit.h"

extern ControlDefinition placardClass;
extern EventRecord placardEvents[MouseEvent::count];

namespace {

struct PlacardData {
  uint8_t unused0[8];
  uint8_t Value;  // false raised, true pressed in
  uint8_t unused9[3];
};
static_assert(offsetof(PlacardData, Value) == 8, "Value at byte 8");

PlacardData* placardData(ControlInstance instance) { return dataOf<PlacardData>(instance, placardClass); }

// Colours of the enabled looks, by Value. In high contrast the frame is in
// the window-frame colour, as a framed panel of Windows' own is, and a placard
// pressed in shows the highlight colour.
struct EnabledLook {
  Role face;
  Role dark;
};
const EnabledLook raisedLook = {.face = {systemColour(COLOR_BTNFACE), systemColour(COLOR_BTNFACE)},
                                .dark = {systemColour(COLOR_BTNSHADOW), systemColour(COLOR_BTNSHADOW)}};
const EnabledLook pressedLook = {.face = {systemColour(COLOR_BTNSHADOW), systemColour(COLOR_HIGHLIGHT)},
                                 .dark = {systemColour(COLOR_3DDKSHADOW), systemColour(COLOR_BTNSHADOW)}};
const Role enabledFrame = {stockObject(BLACK_BRUSH), systemColour(COLOR_WINDOWFRAME)};
const Role light = {systemColour(COLOR_BTNHIGHLIGHT), systemColour(COLOR_BTNHIGHLIGHT)};
const Role disabledFace = {fixedColour(RGB(238, 238, 238)), systemColour(COLOR_BTNFACE)};
const Role disabledFrame = {fixedColour(RGB(153, 153, 153)), systemColour(COLOR_GRAYTEXT)};

void placardCreate(ControlInstance) {}

void placardPaint(ControlInstance instance, GraphicsContext g) {
  const bool value = placardData(instance)->Value != 0;
  const bool enabled = QIXOGetControlEnabled(instance);
  Rect bounds = {};
  GetControlBounds(instance, &bounds);
  HDC dc = QIXOGraphicsDC(g);
  // Empty or inverted bounds hold no pixel to draw (GDI would fill an inverted
  // rectangle the other way round, outside them).
  if (bounds.right <= bounds.left || bounds.bottom <= bounds.top) return;

  const RECT r = toRECT(bounds);
  RECT inner = r;
  InflateRect(&inner, -1, -1);
  // Under three pixels across, the frame is all there is: the inner rectangle
  // is empty and has no face and no edges.
  const bool hasInner = inner.left < inner.right && inner.top < inner.bottom;
  const Palette palette(highContrastOn());

  if (!enabled) {
    CreatedObjects<2> brushes;
    const HBRUSH face = brushes.add(CreateSolidBrush(colourOf(palette[disabledFace])));
    const HBRUSH frame = brushes.add(CreateSolidBrush(colourOf(palette[disabledFrame])));
    FrameRect(dc, &r, frame);
    if (hasInner) FillRect(dc, &inner, face);
    return;
  }

  const EnabledLook& look = value ? pressedLook : raisedLook;
  CreatedObjects<3> tools;
  const HBRUSH face = tools.add(CreateSolidBrush(colourOf(palette[look.face])));
  const HPEN lightPen = tools.add(solidPen(colourOf(palette[light])));
  const HPEN dark = tools.add(solidPen(colourOf(palette[look.dark])));
  FrameRect(dc, &r, PaintBrush(palette[enabledFrame]));
  if (!hasInner) return;
  FillRect(dc, &inner, face);
  // In high contrast a placard pressed in has a ring in the highlight text
  // colour between its frame and its highlight face.
  if (palette.highContrast() && value) {
    FrameRect(dc, &inner, PaintBrush(systemColour(COLOR_HIGHLIGHTTEXT)));
    return;
  }
  // The light line stops short of the bottom-left and top-right corners of the
  // inner rectangle, which keep the face colour. An inner rectangle one pixel
  // high has no room between those corners: both lines start on its one row,
  // not on the frame above or below it.
  const int lightFrom = inner.bottom - 2 < inner.top ? inner.top : inner.bottom - 2;
  const int darkFrom = inner.top + 1 > inner.bottom - 1 ? inner.bottom - 1 : inner.top + 1;
  SelectedObject pen(dc, lightPen);
  openPath(dc, {{inner.left, lightFrom}, {inner.left, inner.top}, {inner.right - 1, inner.top}});
  pen.select(dark);
  openPath(dc, {{inner.right - 1, darkFrom}, {inner.right - 1, inner.bottom - 1}, {inner.left, inner.bottom - 1}});
}

// Value setter: the host reads the field directly; every assignment redraws,
// also one that keeps the value.
void placardSetValue(ControlInstance instance, uint32_t, uint32_t value) {
  placardData(instance)->Value = static_cast<uint8_t>(value & 0xFF);
  QIXOInvalidateControl(instance);
}

}  // namespace

PropertyRecord placardProperties[] = {
    {"Initial State", "Value", "Boolean", 1, STANDARD_ACCESSOR, (void*)placardSetValue, offsetof(PlacardData, Value),
     0, 0, nullptr},
};

EventRecord placardEvents[] = {MOUSE_EVENT_DECLARATIONS};

BehaviourTable placardBehaviour = {
    .create = placardCreate,
    .paint = placardPaint,
    // The mouse goes to the user's events in the placard's own coordinates; the
    // placard itself neither redraws nor changes Value.
    .mouseDown = userMouseDown<placardEvents>,
    .mouseDrag = userMouseDrag<placardEvents>,
    .mouseUp = userMouseUp<placardEvents>,
    .closing = sharedClosing,
    .paintOffscreen = placardPaint,
    .specialBackground = sharedSpecialBackground,
    .stateChanged = sharedStateChanged,
    .nativeHandle = sharedNativeHandle,
};

ControlDefinition placardClass = {
    .version = pluginInterfaceVersion,
    .className = "Placard",
    .dataSize = sizeof(PlacardData),
    .flags = flagsPanel,
    .toolbarIcon = 186,
    .toolbarPressedIcon = 187,
    .defaultWidth = 64,
    .defaultHeight = 64,
    .properties = placardProperties,
    .propertyCount = countOf(placardProperties),
    .events = placardEvents,
    .eventCount = countOf(placardEvents),
    .behaviour = &placardBehaviour,
};
