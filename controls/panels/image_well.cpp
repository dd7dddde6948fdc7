// ImageWell: a picture in a sunken white well.
#include <cstring>

#include "plugin/classes.h"
#include "plugin/host_services.h"
#include "support/gdi/colours.h"
#include "support/gdi/gdi_kit.h"

extern ControlDefinition imageWellClass;
extern EventRecord imageWellEvents[MouseEvent::count];

namespace {

struct ImageWellData {
  uint8_t unused0[4];
  uint8_t description[24];  // filled by the host while Image is held
  HostPicture Image;
  uint8_t unused32[4];
};
static_assert(offsetof(ImageWellData, description) == 4, "description at byte 4");
static_assert(offsetof(ImageWellData, Image) == 28, "Image at byte 28");

ImageWellData* imageWellData(ControlInstance instance) { return dataOf<ImageWellData>(instance, imageWellClass); }

// The picture's size, from the 32-bit fields at bytes 8 and 12 of its description.
int32_t descriptionField(const ImageWellData* d, size_t offset) {
  int32_t v;
  memcpy(&v, d->description + offset, sizeof v);
  return v;
}

// The sunken border, the frame and the interior. In high contrast the border
// takes the scheme's shadow and highlight, the frame the window-frame colour
// and the interior the window colour.
const Role borderShadow = {fixedColour(RGB(153, 153, 153)), systemColour(COLOR_BTNSHADOW)};
const Role borderLight = {stockObject(WHITE_PEN), systemColour(COLOR_BTNHIGHLIGHT)};
const Role frameColour = {stockObject(BLACK_BRUSH), systemColour(COLOR_WINDOWFRAME)};
const Role interiorColour = {stockObject(WHITE_BRUSH), systemColour(COLOR_WINDOW)};

void releaseImage(ImageWellData* d) {
  if (!d->Image) return;
  unlockPictureDescription(d->Image);
  QIXOUnlockObject(d->Image);
}

void imageWellCreate(ControlInstance) {}

void imageWellDestroy(ControlInstance instance) { releaseImage(imageWellData(instance)); }

// A picture edge as a 16-bit coordinate; beyond the range it stays at its end.
int16_t clampToInt16(int64_t v) { return (int16_t)(v < INT16_MIN ? INT16_MIN : v > INT16_MAX ? INT16_MAX : v); }

// The picture's top-left corner inside the interior, along one axis: centred
// where it fits, pinned to the interior's left or top edge where it does not.
// In 64 bits, since the size is the host's and may be anything.
int64_t pictureStart(LONG low, LONG high, int32_t size) {
  const int64_t room = (int64_t)high - low;
  return size <= room ? low + (room - size) / 2 : low;
}

// Clip regions are in device coordinates. A redraw context has its device origin
// at the control's corner, so its clip is moved by the bounds; an off-screen
// context is addressed in device coordinates equal to the window's.
void drawWell(ControlInstance instance, GraphicsContext g, bool offscreen) {
  ImageWellData* d = imageWellData(instance);
  Rect bounds = {};
  GetControlBounds(instance, &bounds);
  HDC dc = QIXOGraphicsDC(g);
  const int left = bounds.left, top = bounds.top, right = bounds.right, bottom = bounds.bottom;
  // Empty or inverted bounds hold no pixel to draw.
  if (right <= left || bottom <= top) return;

  // Sunken border: grey at the left and top, white at the right and bottom.
  // (right - 2, top) and (left, bottom - 1) stay unpainted, since each path
  // stops short of its last point. A well one pixel high starts its grey line
  // at the top.
  const Palette palette(highContrastOn());
  {
    PaintPen pen(dc, palette[borderShadow]);
    openPath(dc, {{left, bottom - 2 < top ? top : bottom - 2}, {left, top}, {right - 2, top}});
    pen.select(palette[borderLight]);
    openPath(dc, {{right - 1, top}, {right - 1, bottom - 1}, {left, bottom - 1}});
  }

  // The frame and the interior only where the bounds leave room for them: GDI
  // would fill an inverted rectangle the other way round, outside the well.
  RECT frame = toRECT(bounds), interior;
  InflateRect(&frame, -1, -1);
  if (frame.left >= frame.right || frame.top >= frame.bottom) return;
  FrameRect(dc, &frame, PaintBrush(palette[frameColour]));
  interior = frame;
  InflateRect(&interior, -1, -1);
  if (interior.left >= interior.right || interior.top >= interior.bottom) return;
  FillRect(dc, &interior, PaintBrush(palette[interiorColour]));

  if (!d->Image) return;
  // A picture without width or height has nothing to show.
  const int32_t width = descriptionField(d, 8), height = descriptionField(d, 12);
  if (width <= 0 || height <= 0) return;
  const int64_t pictureLeft = pictureStart(interior.left, interior.right, width);
  const int64_t pictureTop = pictureStart(interior.top, interior.bottom, height);

  HRGN saved = CreateRectRgn(0, 0, 0, 0);
  const bool hadClip = GetClipRgn(dc, saved) == 1;

  // From the picture's top-left corner to the interior's bottom-right corner,
  // within the clip region the host set, if any.
  RECT c;
  SetRect(&c, (int)pictureLeft, (int)pictureTop, interior.right, interior.bottom);
  if (!offscreen) OffsetRect(&c, -left, -top);
  HRGN clip = CreateRectRgn(c.left, c.top, c.right, c.bottom);
  if (hadClip) CombineRgn(clip, clip, saved, RGN_AND);
  SelectClipRgn(dc, clip);

  const Rect destination = {clampToInt16(pictureTop), clampToInt16(pictureLeft), clampToInt16(pictureTop + height),
                            clampToInt16(pictureLeft + width)};
  drawPicturePrimitive(dc, d->Image, &destination, 0);

  SelectClipRgn(dc, hadClip ? saved : nullptr);
  DeleteObject(saved);
  DeleteObject(clip);
}

void imageWellPaint(ControlInstance instance, GraphicsContext g) { drawWell(instance, g, false); }

void imageWellPaintOffscreen(ControlInstance instance, GraphicsContext g) { drawWell(instance, g, true); }

// The mouse goes to the user's events in the well's own coordinates; a disabled
// well keeps presses from the user but still passes drags and releases.
HostBoolean imageWellMouseDown(ControlInstance instance, int32_t x, int32_t y) {
  if (!QIXOGetControlEnabled(instance)) return false;
  return userMouseDown<imageWellEvents>(instance, x, y);
}

// Image setter: the old picture's holds are given back before the new ones are
// taken, so assigning the shown picture again keeps exactly one of each.
void imageWellSetImage(ControlInstance instance, uint32_t, uint32_t value) {
  ImageWellData* d = imageWellData(instance);
  releaseImage(d);
  d->Image = reinterpret_cast<HostPicture>(static_cast<uintptr_t>(value));
  QIXOLockObject(d->Image);  // asked also for null, which holds nothing
  if (d->Image) lockPictureDescription(d->Image, d->description);
  QIXOInvalidateControl(instance);
}

}  // namespace

PropertyRecord imageWellProperties[] = {
    {"Appearance", "Image", "Picture", 1, STANDARD_ACCESSOR, (void*)imageWellSetImage, offsetof(ImageWellData, Image),
     0, 0, nullptr},
};

EventRecord imageWellEvents[] = {MOUSE_EVENT_DECLARATIONS};

BehaviourTable imageWellBehaviour = {
    .create = imageWellCreate,
    .destroy = imageWellDestroy,
    .paint = imageWellPaint,
    .mouseDown = imageWellMouseDown,
    .mouseDrag = userMouseDrag<imageWellEvents>,
    .mouseUp = userMouseUp<imageWellEvents>,
    .opened = sharedOpened,
    .closing = sharedClosing,
    .paintOffscreen = imageWellPaintOffscreen,
    .stateChanged = sharedStateChanged,
    .nativeHandle = sharedNativeHandle,
};

ControlDefinition imageWellClass = {
    .version = pluginInterfaceVersion,
    .className = "ImageWell",
    .dataSize = sizeof(ImageWellData),
    .flags = flagsFramed,
    .toolbarIcon = 182,
    .toolbarPressedIcon = 183,
    .defaultWidth = 32,
    .defaultHeight = 32,
    .properties = imageWellProperties,
    .propertyCount = countOf(imageWellProperties),
    .events = imageWellEvents,
    .eventCount = countOf(imageWellEvents),
    .behaviour = &imageWellBehaviour,
};
