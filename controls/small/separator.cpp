// Separator: an etched line pair across the middle of the control, horizontal
// when the control is wider than tall, vertical otherwise.
#include <algorithm>

#include "plugin/classes.h"
#include "plugin/host_services.h"
#include "support/gdi/colours.h"
#include "support/gdi/gdi_kit.h"
#include "support/theme/theme.h"

namespace {

// The etched pair: a shadow line, then a highlight line. In high contrast the
// first line is in the window's text colour, so the separator stands out from
// the window whatever the scheme's shadow.
const Role firstLine = {systemColour(COLOR_BTNSHADOW), systemColour(COLOR_WINDOWTEXT)};
const Role secondLine = {systemColour(COLOR_BTNHIGHLIGHT), systemColour(COLOR_BTNHIGHLIGHT)};

// The host keeps one word for each Separator, which it never uses.
struct SeparatorData {
  uint32_t unused;
};

void separatorCreate(ControlInstance) { loadThemeLibrary(); }

void separatorDestroy(ControlInstance) { releaseThemeLibrary(); }

void separatorPaint(ControlInstance instance, GraphicsContext g) {
  Rect bounds = {};
  GetControlBounds(instance, &bounds);
  HDC dc = QIXOGraphicsDC(g);
  const int top = bounds.top, left = bounds.left, bottom = bounds.bottom, right = bounds.right;
  // Empty or inverted bounds hold no pixel for the lines.
  if (right <= left || bottom <= top) return;

  const Palette palette(highContrastOn());
  CreatedObjects<2> pens;
  const HPEN shadow = pens.add(solidPen(colourOf(palette[firstLine])));
  const HPEN highlight = pens.add(solidPen(colourOf(palette[secondLine])));
  SelectedObject pen(dc, shadow);
  // Each line stops one short of right (or bottom). The middle truncates
  // toward zero, also for negative bounds, where a pair one pixel thin would
  // then land on bottom (or right) itself: the first line stays on the last
  // row (or column) inside.
  if (right - left > bottom - top) {
    const int y = std::min((top + bottom) / 2, bottom - 1);
    openPath(dc, {{left, y}, {right, y}});
    pen.select(highlight);
    openPath(dc, {{left, y + 1}, {right, y + 1}});
  } else {
    const int x = std::min((left + right) / 2, right - 1);
    openPath(dc, {{x, top}, {x, bottom}});
    pen.select(highlight);
    openPath(dc, {{x + 1, top}, {x + 1, bottom}});
  }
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

ControlDefinition separatorClass = {
    .version = pluginInterfaceVersion,
    .className = "Separator",
    .dataSize = sizeof(SeparatorData),
    .flags = flagsPlain,
    .toolbarIcon = 180,
    .toolbarPressedIcon = 181,
    .defaultWidth = 64,
    .defaultHeight = 4,
    .behaviour = &separatorBehaviour,
};
