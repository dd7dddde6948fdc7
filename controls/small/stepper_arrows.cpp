// LittleArrows and UpDownArrows: a pair of stacked arrow buttons in a 13 by 23
// glyph at the control's top-left corner. A press on a half fires "Up" or
// "Down", and holding it repeats the event after a delay. One behaviour table
// and one event table serve both classes; the instance data of both is found
// through the LittleArrows record.
#include <cstddef>

#include "plugin/classes.h"
#include "plugin/host_services.h"
#include "plugin/live_instances.h"
#include "support/gdi/colours.h"
#include "support/gdi/gdi_kit.h"
#include "support/theme/theme.h"

extern ControlDefinition littleArrowsClass;
extern EventRecord stepperArrowsEvents[];

namespace {

enum Half { halfNone = 0, halfUpper = 1, halfLower = 2 };

struct ArrowsData {
  uint32_t unused0;
  uint8_t AcceptFocus;  // the UpDownArrows property; never set on LittleArrows
  uint8_t focused;
  uint8_t unused6[2];
  int32_t pressedPart;  // Half being pressed
  int32_t drawnPart;    // Half last drawn pressed while tracking
  uint32_t pressTick;   // coarse tick count at the press
  uint8_t hotPart;      // Half under the mouse, themed only
  uint8_t unused21[3];
};
static_assert(offsetof(ArrowsData, AcceptFocus) == 4, "AcceptFocus property offset");
static_assert(offsetof(ArrowsData, focused) == 5, "focused");
static_assert(offsetof(ArrowsData, pressedPart) == 8, "pressedPart");
static_assert(offsetof(ArrowsData, drawnPart) == 12, "drawnPart");
static_assert(offsetof(ArrowsData, pressTick) == 16, "pressTick");
static_assert(offsetof(ArrowsData, hotPart) == 20, "hotPart");

// One "Spin" handle for all arrows controls of both classes; whether it is
// open decides between themed and classic drawing and whether hot tracking runs.
ClassTheme spinTheme = {L"Spin", nullptr, 0};

// "Spin" parts.
enum { partUp = 1, partDown = 2 };

// Places in stepperArrowsEvents.
namespace ArrowsEvent {
enum : uint32_t { Up = 0, Down = 1, GainedFocus = 2, LostFocus = 3 };
}

// Auto-repeat: after 25 coarse ticks (16 ms each) from the press, at most one
// repeated event per 15 ms for each of "Up" and "Down", across all controls.
// Both are compared as differences, which stay right when the tick count wraps.
constexpr uint32_t repeatDelayCoarseTicks = 25;
constexpr DWORD repeatSpacingMs = 15;
DWORD lastRepeat[3] = {};  // indexed by Half

uint32_t coarseTicks() { return GetTickCount() >> 4; }
// Coarse ticks wrap with the millisecond count, at 2^28.
constexpr uint32_t coarseTickMask = 0xFFFFFFFFu >> 4;

ArrowsData* arrowsData(ControlInstance instance) { return dataOf<ArrowsData>(instance, littleArrowsClass); }

constexpr int glyphWidth = 13, glyphHeight = 23;

// The glyph's rectangles, shared by the drawing and the hit test: the upper
// half is rows T to T+10, the lower rows T+12 to T+22, row T+11 divides them.
struct Glyph {
  int L, T;
  explicit Glyph(const Rect& b) : L(b.left), T(b.top) {}
  int right() const { return L + glyphWidth; }
  int bottom() const { return T + glyphHeight; }
  int dividerRow() const { return T + 11; }
  int lowerTop() const { return T + 12; }
};

// The half under (x, y). Only the right and bottom edges are tested (row T+11
// counts as upper); a drag also counts negative coordinates as outside.
Half hitTest(const Rect& bounds, int32_t x, int32_t y, bool dragging) {
  const Glyph g(bounds);
  if (x >= g.right() || y >= g.bottom()) return halfNone;
  if (dragging && (x < 0 || y < 0)) return halfNone;
  return y < g.lowerTop() ? halfUpper : halfLower;
}

// One bevelled half of the classic glyph, relative to the glyph's corner:
// the face, the highlight and shadow paths (drawn with openPath, so each stops
// short of its last point) and the arrow at rest.
struct HalfShape {
  RECT face;
  POINT light[3];
  POINT dark[3];
  POINT arrow[3];
};

// The halves' bevels differ by a pixel: the upper highlight runs to column 10
// and its shadow up to row 2, the lower ones stop at column 9 and row 14.
const HalfShape halfShapes[2] = {
    {{1, 1, 12, 11}, {{1, 9}, {1, 1}, {11, 1}}, {{2, 10}, {11, 10}, {11, 1}}, {{3, 7}, {6, 4}, {9, 7}}},
    {{1, 12, 12, 22}, {{1, 20}, {1, 12}, {10, 12}}, {{2, 21}, {11, 21}, {11, 13}}, {{3, 15}, {6, 18}, {9, 15}}},
};

void polyline(HDC dc, const Glyph& g, const POINT (&p)[3]) {
  openPath(dc, {{g.L + p[0].x, g.T + p[0].y}, {g.L + p[1].x, g.T + p[1].y}, {g.L + p[2].x, g.T + p[2].y}});
}

// The pens and the face brush of one half, deleted once the half is done.
struct HalfTools {
  HPEN light, dark;
  HBRUSH face;
  void release() const {
    DeleteObject(face);
    DeleteObject(light);
    DeleteObject(dark);
  }
};

// A half's colours by state: its bevel's light and dark lines, its face and
// its arrow. In high contrast the pressed half shows the highlight colours,
// between lines of the highlight text colour that part it from the frame,
// the hot one (tracked while a visual style is active) an arrow in the
// hot-tracking colour, and a disabled one a grey-text arrow.
struct HalfColours {
  Role light, dark, face, arrow;
};
const HalfColours restingHalf = {{systemColour(COLOR_BTNHIGHLIGHT), systemColour(COLOR_BTNHIGHLIGHT)},
                                 {systemColour(COLOR_BTNSHADOW), systemColour(COLOR_BTNSHADOW)},
                                 {systemColour(COLOR_BTNFACE), systemColour(COLOR_BTNFACE)},
                                 {stockObject(BLACK_BRUSH), systemColour(COLOR_BTNTEXT)}};
const HalfColours hotHalf = {
    restingHalf.light, restingHalf.dark, restingHalf.face, {stockObject(BLACK_BRUSH), systemColour(COLOR_HOTLIGHT)}};
const HalfColours pressedHalf = {{systemColour(COLOR_BTNSHADOW), systemColour(COLOR_HIGHLIGHTTEXT)},
                                 {systemColour(COLOR_BTNFACE), systemColour(COLOR_HIGHLIGHTTEXT)},
                                 {systemColour(COLOR_BTNFACE), systemColour(COLOR_HIGHLIGHT)},
                                 {stockObject(BLACK_BRUSH), systemColour(COLOR_HIGHLIGHTTEXT)}};
const HalfColours disabledHalf = {
    restingHalf.face, restingHalf.face, restingHalf.face, {stockObject(LTGRAY_BRUSH), systemColour(COLOR_GRAYTEXT)}};
// The frame and the divider; classic, the divider takes the context's pen.
const Role enabledFrame = {stockObject(BLACK_BRUSH), systemColour(COLOR_BTNTEXT)};
const Role disabledFrame = {stockObject(DKGRAY_BRUSH), systemColour(COLOR_GRAYTEXT)};

HalfTools drawClassicHalf(HDC dc, const Glyph& g, const HalfShape& s, const HalfColours& colours, bool pressed,
                          const Palette& palette) {
  const HalfTools t = {solidPen(colourOf(palette[colours.light])), solidPen(colourOf(palette[colours.dark])),
                       CreateSolidBrush(colourOf(palette[colours.face]))};
  RECT r;
  SetRect(&r, g.L + s.face.left, g.T + s.face.top, g.L + s.face.right, g.T + s.face.bottom);
  FillRect(dc, &r, t.face);
  {
    SelectedObject pen(dc, t.light);
    polyline(dc, g, s.light);
    pen.select(t.dark);
    polyline(dc, g, s.dark);
  }
  // In high contrast the pressed half's lines go round all of its face, so no
  // corner of the face meets the frame or the divider.
  if (palette.highContrast() && pressed) FrameRect(dc, &r, PaintBrush(palette[colours.light]));

  // The arrow moves one pixel right and down when pressed; its outline is
  // the context's pen, in high contrast the arrow's own colour.
  const int d = pressed ? 1 : 0;
  POINT arrow[3];
  for (int i = 0; i < 3; ++i) arrow[i] = {g.L + s.arrow[i].x + d, g.T + s.arrow[i].y + d};
  const Paint arrowPaint = palette[colours.arrow];
  PaintPen outline(dc, palette.highContrast() ? arrowPaint : theContextPen);
  PaintBrush fill(arrowPaint);
  SelectedObject brush(dc, fill);
  Polygon(dc, arrow, 3);
  return t;
}

const HalfColours& coloursOf(const ArrowsData& d, Half half, Half pressed, bool enabled) {
  if (!enabled) return disabledHalf;
  if (pressed == half) return pressedHalf;
  return d.hotPart == half ? hotHalf : restingHalf;
}

// The focus rectangle follows the control's bounds, not the glyph: `inset`
// pixels inside them, and none where that leaves nothing.
void drawFocus(HDC dc, const Rect& bounds, int inset) {
  RECT r;
  SetRect(&r, bounds.left + inset, bounds.top + inset, bounds.right - inset, bounds.bottom - inset);
  if (r.left < r.right && r.top < r.bottom) DrawFocusRect(dc, &r);
}
// In high contrast the focus rectangle lies on the bounds, over the frame at
// the default size, where it never meets a half's highlight colours.
constexpr int classicFocusInset = 2, themedFocusInset = 1, highContrastFocusInset = 0;

void drawClassic(HDC dc, const Rect& bounds, const ArrowsData& d, Half part, bool enabled, const Palette& palette) {
  const Glyph g(bounds);
  RECT r;
  SetRect(&r, g.L, g.T, g.right(), g.bottom());
  const Role& frame = enabled ? enabledFrame : disabledFrame;
  FrameRect(dc, &r, PaintBrush(palette[frame]));
  {
    // The divider stops short of the frame's column.
    PaintPen divider(dc, palette.highContrast() ? palette[frame] : theContextPen);
    openPath(dc, {{g.L, g.dividerRow()}, {g.L + 12, g.dividerRow()}});
  }
  drawClassicHalf(dc, g, halfShapes[0], coloursOf(d, halfUpper, part, enabled), part == halfUpper, palette).release();
  const HalfTools lower =
      drawClassicHalf(dc, g, halfShapes[1], coloursOf(d, halfLower, part, enabled), part == halfLower, palette);
  if (d.focused && enabled)
    drawFocus(dc, bounds, palette.highContrast() ? highContrastFocusInset : classicFocusInset);
  lower.release();
}

void drawThemed(HDC dc, const Rect& bounds, const ArrowsData& d, Half part, bool enabled) {
  const Glyph g(bounds);
  RECT up, down;
  SetRect(&up, g.L, g.T, g.right(), g.dividerRow());
  SetRect(&down, g.L, g.lowerTop(), g.right(), g.bottom());
  ThemeHandle theme = spinTheme.handle;
  if (!enabled) {
    DrawThemeBackground(theme, dc, partUp, themeDisabled, &up, nullptr);
    DrawThemeBackground(theme, dc, partDown, themeDisabled, &down, nullptr);
    return;
  }
  // While a half is pressed only that half is drawn.
  if (part == halfUpper) {
    DrawThemeBackground(theme, dc, partUp, themePressed, &up, nullptr);
  } else if (part == halfLower) {
    DrawThemeBackground(theme, dc, partDown, themePressed, &down, nullptr);
  } else {
    DrawThemeBackground(theme, dc, partUp, d.hotPart == halfUpper ? themeHot : themeNormal, &up, nullptr);
    DrawThemeBackground(theme, dc, partDown, d.hotPart == halfLower ? themeHot : themeNormal, &down, nullptr);
  }
  if (d.focused) drawFocus(dc, bounds, themedFocusInset);
}

// Draws the glyph into `g`, or into the control's own graphics context when
// there is none; without either nothing is drawn. Nothing outside the glyph is
// painted but the focus rectangle.
void drawArrows(ControlInstance instance, GraphicsContext g, Half part, bool enabled, bool feedback = false) {
  const ArrowsData* d = arrowsData(instance);
  Rect bounds = {};
  GetControlBounds(instance, &bounds);
  DrawingGraphics graphics(instance, g);
  if (!graphics.get()) return;  // nowhere to draw
  HDC dc = QIXOGraphicsDC(graphics.get());
  const Palette palette(highContrastOn());
  const bool themed = !palette.highContrast() && spinTheme.handle != nullptr;
  // Feedback draws over the last drawing, whose focus rectangle was drawn by
  // inverting and is not all repainted by the glyph: it is taken away first,
  // and the glyph's drawing puts it back.
  const int focusInset = themed                   ? themedFocusInset
                         : palette.highContrast() ? highContrastFocusInset
                                                  : classicFocusInset;
  if (feedback && d->focused) drawFocus(dc, bounds, focusInset);
  if (themed)
    drawThemed(dc, bounds, *d, part, enabled);
  else
    drawClassic(dc, bounds, *d, part, enabled, palette);
}

// Feedback outside a redraw: the control's own context, always as enabled.
void drawFeedback(ControlInstance instance, Half part) { drawArrows(instance, nullptr, part, true, true); }

Half halfOf(int32_t part) { return part == halfUpper ? halfUpper : part == halfLower ? halfLower : halfNone; }

const EventRecord& eventOf(Half h) {
  return stepperArrowsEvents[h == halfUpper ? ArrowsEvent::Up : ArrowsEvent::Down];
}

void arrowsCreate(ControlInstance instance) {
  ArrowsData* d = arrowsData(instance);
  d->hotPart = halfNone;
  attachClassTheme(spinTheme);
  d->focused = 0;
  d->AcceptFocus = 0;
  instanceCreated(instance);
}

void arrowsDestroy(ControlInstance instance) {
  detachClassTheme(spinTheme);
  instanceDestroyed(instance);
}

void arrowsPaint(ControlInstance instance, GraphicsContext g) {
  ArrowsData* d = arrowsData(instance);
  drawArrows(instance, g, halfOf(d->pressedPart), QIXOGetControlEnabled(instance));
  d->drawnPart = d->pressedPart;
}

void arrowsPaintOffscreen(ControlInstance instance, GraphicsContext g) {
  drawArrows(instance, g, halfOf(arrowsData(instance)->pressedPart), QIXOGetControlEnabled(instance));
}

HostBoolean arrowsMouseDown(ControlInstance instance, int32_t x, int32_t y) {
  if (!QIXOGetControlEnabled(instance)) return false;
  Rect bounds = {};
  GetControlBounds(instance, &bounds);
  const Half h = hitTest(bounds, x, y, false);
  if (h == halfNone) return false;
  ArrowsData* d = arrowsData(instance);
  d->pressTick = coarseTicks();
  const LiveInstance live(instance);
  fireEvent(instance, eventOf(h));
  if (!live.alive()) return false;  // the user's code closed it: no press to track
  d->pressedPart = h;
  drawFeedback(instance, h);
  d->drawnPart = h;
  return true;
}

void arrowsMouseDrag(ControlInstance instance, int32_t x, int32_t y) {
  ArrowsData* d = arrowsData(instance);
  Rect bounds = {};
  GetControlBounds(instance, &bounds);
  const Half h = hitTest(bounds, x, y, true);
  if (h == halfNone || h != d->pressedPart) {
    if (d->drawnPart != halfNone) {
      drawFeedback(instance, halfNone);
      d->drawnPart = halfNone;
    }
    return;
  }
  if (d->drawnPart != h) {
    drawFeedback(instance, h);
    d->drawnPart = h;
  }
  // The delay counts from the press, so coming back onto the half after it
  // has passed resumes the repeats at once.
  if (((coarseTicks() - d->pressTick) & coarseTickMask) > repeatDelayCoarseTicks) {
    PlainEventHandler handler = plainEventHandler(instance, eventOf(h));
    if (GetTickCount() - lastRepeat[h] > repeatSpacingMs) {
      lastRepeat[h] = GetTickCount();
      if (handler) handler(instance);
    }
  }
}

// The release fires nothing, wherever it happens.
void arrowsMouseUp(ControlInstance instance, int32_t, int32_t) {
  arrowsData(instance)->pressedPart = halfNone;
  drawFeedback(instance, halfNone);
}

void arrowsFocusGained(ControlInstance instance) {
  ArrowsData* d = arrowsData(instance);
  followFocus(instance, d->AcceptFocus, d->focused, true, stepperArrowsEvents[ArrowsEvent::GainedFocus]);
}

void arrowsFocusLost(ControlInstance instance) {
  ArrowsData* d = arrowsData(instance);
  followFocus(instance, d->AcceptFocus, d->focused, false, stepperArrowsEvents[ArrowsEvent::LostFocus]);
}

// The up and down arrow keys step once per key press, with a 10 ms flash of
// the pressed half.
HostBoolean arrowsKeyDown(ControlInstance instance, int32_t charCode, uint32_t, uint32_t) {
  ArrowsData* d = arrowsData(instance);
  // A disabled control ignores the keys, as it ignores the mouse.
  if (!d->focused || !QIXOGetControlEnabled(instance)) return false;
  Half h;
  if (charCode == keyUpArrow)
    h = halfUpper;
  else if (charCode == keyDownArrow)
    h = halfLower;
  else
    return false;
  const LiveInstance live(instance);
  fireEvent(instance, eventOf(h));
  if (!live.alive()) return true;
  d->pressedPart = h;
  drawFeedback(instance, h);
  d->drawnPart = h;
  Sleep(10);
  d->pressedPart = halfNone;
  drawFeedback(instance, halfNone);
  return true;
}

// Hot tracking, themed only; every move asks for a redraw.
void arrowsMouseMove(ControlInstance instance, int32_t x, int32_t y) {
  if (!spinTheme.handle) return;
  Rect bounds = {};
  GetControlBounds(instance, &bounds);
  arrowsData(instance)->hotPart = (uint8_t)hitTest(bounds, x, y, false);
  QIXOInvalidateControl(instance);
}

// The hot half goes when the mouse leaves, also when the class's handle was
// closed meanwhile (a later instance found the style off).
void arrowsMouseExit(ControlInstance instance) {
  ArrowsData* d = arrowsData(instance);
  if (!spinTheme.handle && d->hotPart == halfNone) return;
  d->hotPart = halfNone;
  QIXOInvalidateControl(instance);
}

HostBoolean arrowsAcceptsFocus(ControlInstance instance) { return arrowsData(instance)->AcceptFocus != 0; }

}  // namespace

PropertyRecord upDownArrowsProperties[] = {
    {"Behavior", "AcceptFocus", "Boolean", 0, STANDARD_ACCESSOR, STANDARD_ACCESSOR, offsetof(ArrowsData, AcceptFocus),
     0, 0, nullptr},
};

EventRecord stepperArrowsEvents[] = {{"Up", 0}, {"Down", 0}, {"GainedFocus", 0}, {"LostFocus", 0}};

BehaviourTable stepperArrowsBehaviour = {
    .create = arrowsCreate,
    .destroy = arrowsDestroy,
    .paint = arrowsPaint,
    .mouseDown = arrowsMouseDown,
    .mouseDrag = arrowsMouseDrag,
    .mouseUp = arrowsMouseUp,
    .focusGained = arrowsFocusGained,
    .focusLost = arrowsFocusLost,
    .keyDown = arrowsKeyDown,
    .opened = sharedOpened,
    .closing = sharedClosing,
    .paintOffscreen = arrowsPaintOffscreen,
    .mouseExit = arrowsMouseExit,
    .mouseMove = arrowsMouseMove,
    .stateChanged = sharedStateChanged,
    .nativeHandle = sharedNativeHandle,
    .acceptsFocus = arrowsAcceptsFocus,
};

// The two classes' records differ in the name and UpDownArrows' one property.
constexpr ControlDefinition stepperArrowsRecord(const char* className, PropertyRecord* properties,
                                                uint32_t propertyCount) {
  return {
      .version = pluginInterfaceVersion,
      .className = className,
      .dataSize = sizeof(ArrowsData),
      .flags = flagsPlain,
      .toolbarIcon = 176,
      .toolbarPressedIcon = 177,
      .defaultWidth = 13,
      .defaultHeight = 23,
      .properties = properties,
      .propertyCount = propertyCount,
      .events = stepperArrowsEvents,
      .eventCount = countOf(stepperArrowsEvents),
      .behaviour = &stepperArrowsBehaviour,
  };
}

ControlDefinition littleArrowsClass = stepperArrowsRecord("LittleArrows", nullptr, 0);
ControlDefinition upDownArrowsClass =
    stepperArrowsRecord("UpDownArrows", upDownArrowsProperties, countOf(upDownArrowsProperties));
