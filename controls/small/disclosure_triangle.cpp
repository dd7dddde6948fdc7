// DisclosureTriangle: opens and closes a section of a window. Closed it points
// right or left by `Facing`, open it points down; a click, or space or return
// while focused, toggles `Value` and fires "Action".
#include <cstddef>

#include "plugin/classes.h"
#include "plugin/host_services.h"
#include "plugin/live_instances.h"
#include "support/gdi/colours.h"
#include "support/gdi/gdi_kit.h"
#include "support/theme/theme.h"

extern ControlDefinition disclosureTriangleClass;
extern EventRecord disclosureTriangleEvents[];

namespace {

struct TriangleData {
  uint32_t unused0;
  int32_t Facing;  // 0 points right when closed, anything else left
  uint32_t unused8;
  uint8_t Value;  // open
  uint8_t pressed;
  uint8_t hot;
  uint8_t AcceptFocus;
  uint8_t focused;
  uint8_t unused17[7];
};
static_assert(offsetof(TriangleData, Facing) == 4, "Facing property offset");
static_assert(offsetof(TriangleData, Value) == 12, "Value property offset");
static_assert(offsetof(TriangleData, pressed) == 13, "pressed");
static_assert(offsetof(TriangleData, hot) == 14, "hot");
static_assert(offsetof(TriangleData, AcceptFocus) == 15, "AcceptFocus property offset");
static_assert(offsetof(TriangleData, focused) == 16, "focused");

ClassTheme explorerBarTheme = {L"ExplorerBar", nullptr, 0};

// "ExplorerBar" parts of the normal group's buttons.
enum { partCollapse = 6, partExpand = 7 };

// Places in disclosureTriangleEvents.
namespace TriangleEvent {
enum : uint32_t { Action = 0, GotFocus = 1, LostFocus = 2 };
}

TriangleData* triangleData(ControlInstance instance) {
  return dataOf<TriangleData>(instance, disclosureTriangleClass);
}

// The triangle's three corners and its two bevel lines (from, to; each drawn
// with openPath, so it stops short of `to`), placed from the bounds' top-left.
struct TriangleShape {
  POINT corners[3];
  POINT highlight[2];
  POINT shadow[2];
};

TriangleShape shapeOf(const Rect& bounds, bool open, bool facingLeft) {
  const int L = bounds.left, T = bounds.top;
  const int half = (bounds.bottom - bounds.top) / 2;  // truncates toward zero
  if (open) {
    const int o = half - 4 > 0 ? half - 4 : 0;
    return {{{L, T + o + 2}, {L + 10, T + o + 2}, {L + 5, T + o + 7}},
            {{L + 2, T + o + 3}, {L + 9, T + o + 3}},
            {{L + 8, T + o + 3}, {L + 5, T + o + 6}}};
  }
  const int o = half - 5 > 0 ? half - 5 : 0;
  if (facingLeft)
    return {{{L + 7, T + o}, {L + 2, T + o + 5}, {L + 7, T + o + 10}},
            {{L + 6, T + o + 2}, {L + 6, T + o + 9}},
            {{L + 3, T + o + 5}, {L + 7, T + o + 9}}};
  return {{{L + 2, T + o}, {L + 7, T + o + 5}, {L + 2, T + o + 10}},
          {{L + 3, T + o + 2}, {L + 3, T + o + 9}},
          {{L + 6, T + o + 5}, {L + 3, T + o + 8}}};
}

// The focus rectangle: on the bounds when classic, one pixel inside them when
// themed; none where that leaves nothing, so empty or inverted bounds get none.
void drawFocus(HDC dc, const Rect& bounds, bool themed) {
  RECT r = toRECT(bounds);
  if (themed) InflateRect(&r, -1, -1);
  if (r.left < r.right && r.top < r.bottom) DrawFocusRect(dc, &r);
}

// Whether the look for `pressed` shows the focus rectangle: themed whenever
// focused, classic only enabled and not pressed.
bool showsFocus(const TriangleData& d, bool themed, bool enabled, bool pressed) {
  return d.focused && (themed || (enabled && !pressed));
}

// The theme's button fills the bounds, so bounds that hold no pixel get none.
void drawThemed(HDC dc, const Rect& bounds, const TriangleData& d, bool pressed) {
  const int part = d.Value ? partCollapse : partExpand;
  const int state = pressed ? themePressed : d.hot ? themeHot : themeNormal;
  if (bounds.left < bounds.right && bounds.top < bounds.bottom) {
    const RECT r = toRECT(bounds);
    DrawThemeBackground(explorerBarTheme.handle, dc, part, state, &r, nullptr);
  }
  if (showsFocus(d, true, true, pressed)) drawFocus(dc, bounds, true);
}

// The triangle's fill by state. Classic, it is outlined with whatever pen the
// context holds and bevelled; in high contrast it is a solid glyph, outline
// and fill in one colour: the window's text colour, the highlight colour while
// pressed, the grey-text colour when disabled.
const Role restingFill = {systemColour(COLOR_BTNFACE), systemColour(COLOR_WINDOWTEXT)};
const Role pressedFill = {systemColour(COLOR_BTNSHADOW), systemColour(COLOR_HIGHLIGHT)};
const Role disabledFill = {systemColour(COLOR_BTNSHADOW), systemColour(COLOR_GRAYTEXT)};

void drawClassic(HDC dc, const Rect& bounds, const TriangleData& d, bool enabled, bool pressed,
                 const Palette& palette) {
  const TriangleShape s = shapeOf(bounds, d.Value != 0, d.Facing != 0);
  {
    const Paint fill = palette[!enabled ? disabledFill : pressed ? pressedFill : restingFill];
    PaintPen outline(dc, palette.highContrast() ? fill : theContextPen);
    OwnedSelection brush(dc, CreateSolidBrush(colourOf(fill)));
    Polygon(dc, s.corners, 3);
  }
  if (!enabled || pressed) return;
  if (palette.highContrast()) {
    if (showsFocus(d, false, enabled, pressed)) drawFocus(dc, bounds, false);
    return;
  }
  {
    OwnedSelection highlight(dc, solidPen(GetSysColor(COLOR_BTNHIGHLIGHT)));
    openPath(dc, {s.highlight[0], s.highlight[1]});
  }
  OwnedSelection shadow(dc, solidPen(GetSysColor(COLOR_BTNSHADOW)));
  openPath(dc, {s.shadow[0], s.shadow[1]});
  if (showsFocus(d, false, enabled, pressed)) drawFocus(dc, bounds, false);
}

// Themed only while a visual style is active and the class has a handle to
// draw with, and never in high contrast; otherwise classic, so the triangle
// never disappears. Neither way fills the background.
bool drawsThemed(const Palette& palette) {
  return !palette.highContrast() && IsThemeActive() && explorerBarTheme.handle;
}

void drawTriangle(HDC dc, bool themed, const Rect& bounds, const TriangleData& d, bool enabled, bool pressed,
                  const Palette& palette) {
  if (themed)
    drawThemed(dc, bounds, d, pressed);
  else
    drawClassic(dc, bounds, d, enabled, pressed, palette);
}

// Feedback while the mouse is held: drawn at once into the control's own
// graphics context, always as enabled, over the look for `wasPressed`. The
// focus rectangle is drawn by inverting and the new look does not repaint all
// of it, so the one on the screen is taken away first; the new look draws its
// own where it has one.
void drawFeedback(ControlInstance instance, const TriangleData& d, bool wasPressed, bool pressed) {
  Rect bounds = {};
  GetControlBounds(instance, &bounds);
  DrawingGraphics graphics(instance, nullptr);
  if (!graphics.get()) return;  // nowhere to draw
  HDC dc = QIXOGraphicsDC(graphics.get());
  const Palette palette(highContrastOn());
  const bool themed = drawsThemed(palette);
  if (showsFocus(d, themed, true, wasPressed)) drawFocus(dc, bounds, themed);
  drawTriangle(dc, themed, bounds, d, true, pressed, palette);
}

bool inside(ControlInstance instance, int32_t x, int32_t y) {
  Rect b = {};
  GetControlBounds(instance, &b);
  const Point p = {(int16_t)y, (int16_t)x};
  return b.left <= p.h && p.h < b.right && b.top <= p.v && p.v < b.bottom;
}

void triangleCreate(ControlInstance instance) {
  TriangleData* d = triangleData(instance);
  d->pressed = 0;
  d->focused = 0;
  d->AcceptFocus = 0;
  attachClassTheme(explorerBarTheme);
  instanceCreated(instance);
}

void triangleDestroy(ControlInstance instance) {
  detachClassTheme(explorerBarTheme);
  instanceDestroyed(instance);
}

void trianglePaint(ControlInstance instance, GraphicsContext g) {
  const TriangleData* d = triangleData(instance);
  Rect bounds = {};
  GetControlBounds(instance, &bounds);
  const bool enabled = QIXOGetControlEnabled(instance);
  HDC dc = QIXOGraphicsDC(g);
  const Palette palette(highContrastOn());
  drawTriangle(dc, drawsThemed(palette), bounds, *d, enabled, d->pressed != 0, palette);
}

HostBoolean triangleMouseDown(ControlInstance instance, int32_t x, int32_t y) {
  if (!QIXOGetControlEnabled(instance)) return true;
  if (!inside(instance, x, y)) return false;
  TriangleData* d = triangleData(instance);
  const bool wasPressed = d->pressed != 0;
  d->pressed = 1;
  drawFeedback(instance, *d, wasPressed, true);
  return true;
}

void triangleMouseDrag(ControlInstance instance, int32_t x, int32_t y) {
  if (!QIXOGetControlEnabled(instance)) return;
  TriangleData* d = triangleData(instance);
  const bool in = inside(instance, x, y);
  if (in == (d->pressed != 0)) return;  // the pressed look changes only on crossing the edge
  d->pressed = in;
  drawFeedback(instance, *d, !in, in);
}

// Every release ends the press, so the pressed look goes at the next redraw;
// only a release inside an enabled triangle toggles and fires "Action".
void triangleMouseUp(ControlInstance instance, int32_t x, int32_t y) {
  TriangleData* d = triangleData(instance);
  const bool wasPressed = d->pressed != 0;
  if (QIXOGetControlEnabled(instance) && inside(instance, x, y)) {
    d->Value = !d->Value;
    d->pressed = 0;
    QIXOInvalidateControl(instance);
    fireEvent(instance, disclosureTriangleEvents[TriangleEvent::Action]);
    return;
  }
  d->pressed = 0;
  if (wasPressed) QIXOInvalidateControl(instance);
}

void triangleFocusGained(ControlInstance instance) {
  TriangleData* d = triangleData(instance);
  followFocus(instance, d->AcceptFocus, d->focused, true, disclosureTriangleEvents[TriangleEvent::GotFocus]);
}

void triangleFocusLost(ControlInstance instance) {
  TriangleData* d = triangleData(instance);
  followFocus(instance, d->AcceptFocus, d->focused, false, disclosureTriangleEvents[TriangleEvent::LostFocus]);
}

// Space and return click the middle of the control: the pressed look shows
// for 10 ms, then the release toggles and fires "Action".
HostBoolean triangleKeyDown(ControlInstance instance, int32_t charCode, uint32_t, uint32_t) {
  if (!triangleData(instance)->focused) return false;
  if (!clicksFocused(charCode)) return false;
  clickMiddle(instance, triangleMouseDown, triangleMouseUp);
  return true;
}

void triangleMouseEnter(ControlInstance instance) {
  triangleData(instance)->hot = 1;
  QIXOInvalidateControl(instance);
}

void triangleMouseExit(ControlInstance instance) {
  triangleData(instance)->hot = 0;
  QIXOInvalidateControl(instance);
}

void triangleActionRequested(ControlInstance instance) {
  fireEvent(instance, disclosureTriangleEvents[TriangleEvent::Action]);
}

HostBoolean triangleAcceptsFocus(ControlInstance instance) { return triangleData(instance)->AcceptFocus != 0; }

// Fires "Action" whether or not the value changed.
void setValue(ControlInstance instance, uint32_t, uint32_t value) {
  triangleData(instance)->Value = (uint8_t)value;
  const LiveInstance live(instance);
  fireEvent(instance, disclosureTriangleEvents[TriangleEvent::Action]);
  if (live.alive()) QIXOInvalidateControl(instance);
}

const char* const facingEntries[] = {"=#497", "=#498"};

}  // namespace

PropertyRecord disclosureTriangleProperties[] = {
    {"Initial State", "Value", "Boolean", 0, STANDARD_ACCESSOR, (void*)setValue, offsetof(TriangleData, Value), 0, 0,
     nullptr},
    {"Appearance", "Facing", "Integer", 1, STANDARD_ACCESSOR, STANDARD_ACCESSOR, offsetof(TriangleData, Facing), 0, 2,
     facingEntries},
    {"Behavior", "AcceptFocus", "Boolean", 0, STANDARD_ACCESSOR, STANDARD_ACCESSOR,
     offsetof(TriangleData, AcceptFocus), 0, 0, nullptr},
};

EventRecord disclosureTriangleEvents[] = {{"Action", 0}, {"GotFocus", 0}, {"LostFocus", 0}};

BehaviourTable disclosureTriangleBehaviour = {
    .create = triangleCreate,
    .destroy = triangleDestroy,
    .paint = trianglePaint,
    .mouseDown = triangleMouseDown,
    .mouseDrag = triangleMouseDrag,
    .mouseUp = triangleMouseUp,
    .focusGained = triangleFocusGained,
    .focusLost = triangleFocusLost,
    .keyDown = triangleKeyDown,
    .opened = sharedOpened,
    .closing = sharedClosing,
    .paintOffscreen = trianglePaint,
    .mouseEnter = triangleMouseEnter,
    .mouseExit = triangleMouseExit,
    .stateChanged = sharedStateChanged,
    .actionRequested = triangleActionRequested,
    .nativeHandle = sharedNativeHandle,
    .acceptsFocus = triangleAcceptsFocus,
};

ControlDefinition disclosureTriangleClass = {
    .version = pluginInterfaceVersion,
    .className = "DisclosureTriangle",
    .dataSize = sizeof(TriangleData),
    .flags = flagsPlain,
    .toolbarIcon = 174,
    .toolbarPressedIcon = 175,
    .defaultWidth = 18,
    .defaultHeight = 18,
    .properties = disclosureTriangleProperties,
    .propertyCount = countOf(disclosureTriangleProperties),
    .events = disclosureTriangleEvents,
    .eventCount = countOf(disclosureTriangleEvents),
    .behaviour = &disclosureTriangleBehaviour,
};
