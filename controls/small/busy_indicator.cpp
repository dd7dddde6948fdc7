// ChasingArrows and ProgressWheel: one behaviour table for both classes. A ring
// of eight dots in the control's top-left 16 x 16 square whose shades turn
// clockwise by one step per idle call, at most once per two host ticks.
#include <windows.h>

#include "plugin/classes.h"
#include "plugin/host_services.h"
#include "support/gdi/colours.h"
#include "support/theme/theme.h"

extern ControlDefinition chasingArrowsClass;

namespace {

struct BusyData {
  uint32_t frame;     // current animation step, 0..7
  uint32_t lastTick;  // host tick count of the last step
  uint32_t unused[3];
};
static_assert(offsetof(BusyData, frame) == 0, "frame at byte 0");
static_assert(offsetof(BusyData, lastTick) == 4, "lastTick at byte 4");

// Both classes find their data through the ChasingArrows record; the host
// gives both records the same offset.
BusyData* busyData(ControlInstance instance) { return dataOf<BusyData>(instance, chasingArrowsClass); }

typedef int32_t (*TicksFn)();
TicksFn ticksEntry = nullptr;  // the host's "Ticks" global method, shared by all instances

struct Offset {
  int8_t dx, dy;
};

// Top-left of each dot, counted from the control's top-left: top, top right,
// right, bottom right, bottom, bottom left, left, top left.
const Offset dotPositions[8] = {{6, 0}, {10, 2}, {12, 6}, {10, 10}, {6, 12}, {2, 10}, {0, 6}, {2, 2}};

// A dot is a 4 x 4 square without its corners, set row by row.
const Offset dotPixels[12] = {{1, 0}, {2, 0}, {0, 1}, {1, 1}, {2, 1}, {3, 1},
                              {0, 2}, {1, 2}, {2, 2}, {3, 2}, {1, 3}, {2, 3}};

// Darkest to lightest. In high contrast the shades step from the text colour
// toward the face colour instead, so that every dot stands out from the face.
const COLORREF shades[8] = {RGB(106, 104, 100), RGB(119, 117, 113), RGB(131, 129, 125), RGB(144, 142, 138),
                            RGB(157, 155, 151), RGB(170, 168, 164), RGB(182, 180, 176), RGB(195, 193, 189)};

// Draws frame `frame` with the ring's top-left at (left, top), into `g` or,
// when there is none, into the control's own graphics context.
void drawFrame(ControlInstance instance, GraphicsContext g, int left, int top, uint32_t frame) {
  DrawingGraphics graphics(instance, g);
  if (!graphics.get()) return;  // nowhere to draw
  HDC dc = QIXOGraphicsDC(graphics.get());
  COLORREF schemeShades[8];
  const COLORREF* ring = shades;
  if (highContrastOn()) {
    const COLORREF text = GetSysColor(COLOR_BTNTEXT);
    stepsFrom(text, GetSysColor(COLOR_BTNFACE), schemeShades);
    ring = schemeShades;
  }
  // The dot at position 7 - i gets shade i + frame, so the darkest dot sits at
  // position 7 + frame and the lighter ones trail it counter-clockwise.
  for (uint32_t i = 0; i < 8; ++i) {
    const Offset& dot = dotPositions[7 - i];
    const COLORREF shade = ring[(i + frame) % 8];
    for (const Offset& p : dotPixels) SetPixelV(dc, left + dot.dx + p.dx, top + dot.dy + p.dy, shade);
  }
}

void busyCreate(ControlInstance) { loadThemeLibrary(); }

void busyDestroy(ControlInstance) { releaseThemeLibrary(); }

void busyPaint(ControlInstance instance, GraphicsContext g) {
  Rect bounds = {};
  GetControlBounds(instance, &bounds);
  drawFrame(instance, g, bounds.left, bounds.top, busyData(instance)->frame);
}

// Off-screen contexts are addressed from their origin, so the ring moves by it.
void busyPaintOffscreen(ControlInstance instance, GraphicsContext g) {
  const Rect bounds = boundsInOffscreen(instance, g);
  drawFrame(instance, g, bounds.left, bounds.top, busyData(instance)->frame);
}

void busyIdle(ControlInstance instance) {
  if (!GetControlVisible(instance) || !GetTabPanelVisible(instance)) return;
  if (!ticksEntry) ticksEntry = reinterpret_cast<TicksFn>(QIXOLoadGlobalMethod(nullptr, "Ticks() as Integer"));
  // Without the host's tick count every idle call takes a step.
  const uint32_t now = ticksEntry ? (uint32_t)ticksEntry() : 0xFFFFFFFFu;
  BusyData* d = busyData(instance);
  // Unsigned, wrapping: a step needs the count to have passed lastTick by two.
  if (d->lastTick + 1 >= now) return;
  d->lastTick = now;
  d->frame = (d->frame + 1) % 8;
  Rect bounds = {};
  GetControlBounds(instance, &bounds);
  drawFrame(instance, nullptr, bounds.left, bounds.top, d->frame);
}

}  // namespace

BehaviourTable busyIndicatorBehaviour = {
    .create = busyCreate,
    .destroy = busyDestroy,
    .paint = busyPaint,
    .opened = sharedOpened,
    .closing = sharedClosing,
    .idle = busyIdle,
    .paintOffscreen = busyPaintOffscreen,
    .stateChanged = sharedStateChanged,
    .nativeHandle = sharedNativeHandle,
};

// The two classes' records differ only in the name.
constexpr ControlDefinition busyIndicatorRecord(const char* className) {
  return {
      .version = pluginInterfaceVersion,
      .className = className,
      .dataSize = sizeof(BusyData),
      .flags = flagsPlain,
      .toolbarIcon = 178,
      .toolbarPressedIcon = 179,
      .defaultWidth = 16,
      .defaultHeight = 16,
      .behaviour = &busyIndicatorBehaviour,
  };
}

ControlDefinition chasingArrowsClass = busyIndicatorRecord("ChasingArrows");
ControlDefinition progressWheelClass = busyIndicatorRecord("ProgressWheel");
