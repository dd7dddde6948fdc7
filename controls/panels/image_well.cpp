// ImageWell: a picture in a sunken white well.
#include <cstring>

#include "plugin/classes.h"
#include "plugin/host_services.h"

namespace {

struct ImageWellData {
  uint8_t unused0[4];
  uint8_t description[24];  // filled by the host while Image is held
  HostPicture image;        // Image
  uint8_t unused32[4];
};
static_assert(sizeof(ImageWellData) == 36, "ImageWell instance data is 36 bytes");
static_assert(offsetof(ImageWellData, description) == 4, "description at byte 4");
static_assert(offsetof(ImageWellData, image) == 28, "Image at byte 28");

ImageWellData* imageWellData(ControlInstance instance) { return dataOf<ImageWellData>(instance, imageWellClass); }

// The picture's size, from the 32-bit fields at bytes 8 and 12 of its description.
int32_t descriptionField(const ImageWellData* d, size_t offset) {
  int32_t v;
  memcpy(&v, d->description + offset, sizeof v);
  return v;
}

const COLORREF borderGrey = RGB(153, 153, 153);

void releaseImage(ImageWellData* d) {
  if (!d->image) return;
  unlockPictureDescription(d->image);
  QIXOUnlockObject(d->image);
}

void imageWellCreate(ControlInstance) {}

void imageWellDestroy(ControlInstance instance) { releaseImage(imageWellData(instance)); }

// The picture's rectangle inside the interior: centred along an axis where it
// fits, pinned to the interior's left or top edge where it does not.
RECT pictureRect(const RECT& interior, int32_t width, int32_t height) {
  const int32_t room = interior.right - interior.left, roomV = interior.bottom - interior.top;
  const int32_t left = width <= room ? interior.left + (room - width) / 2 : interior.left;
  const int32_t top = height <= roomV ? interior.top + (roomV - height) / 2 : interior.top;
  RECT p;
  SetRect(&p, left, top, left + width, top + height);
  return p;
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

  // Sunken border: grey at the left and top, white at the right and bottom.
  // LineTo leaves its end point out, so (right - 2, top) and (left, bottom - 1)
  // stay unpainted.
  HPEN grey = CreatePen(PS_SOLID, 1, borderGrey);
  HGDIOBJ kept = SelectObject(dc, grey);
  MoveToEx(dc, left, bottom - 2, nullptr);
  LineTo(dc, left, top);
  LineTo(dc, right - 2, top);
  SelectObject(dc, GetStockObject(WHITE_PEN));
  MoveToEx(dc, right - 1, top, nullptr);
  LineTo(dc, right - 1, bottom - 1);
  LineTo(dc, left, bottom - 1);
  SelectObject(dc, kept);
  DeleteObject(grey);

  RECT interior;
  SetRect(&interior, left, top, right, bottom);
  InflateRect(&interior, -1, -1);
  FrameRect(dc, &interior, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  InflateRect(&interior, -1, -1);
  FillRect(dc, &interior, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));

  if (!d->image) return;

  const RECT p = pictureRect(interior, descriptionField(d, 8), descriptionField(d, 12));

  HRGN saved = CreateRectRgn(0, 0, 0, 0);
  const bool hadClip = GetClipRgn(dc, saved) == 1;

  // From the picture's top-left corner to the interior's bottom-right corner.
  RECT c;
  SetRect(&c, p.left, p.top, interior.right, interior.bottom);
  if (!offscreen) OffsetRect(&c, -left, -top);
  HRGN clip = CreateRectRgn(c.left, c.top, c.right, c.bottom);
  SelectClipRgn(dc, clip);

  const Rect destination = {(int16_t)p.top, (int16_t)p.left, (int16_t)p.bottom, (int16_t)p.right};
  drawPicturePrimitive(dc, d->image, &destination, 0);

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
  return fireBooleanEventInControl(instance, imageWellEvents[0], x, y);
}

void imageWellMouseDrag(ControlInstance instance, int32_t x, int32_t y) {
  firePointEventInControl(instance, imageWellEvents[1], x, y);
}

void imageWellMouseUp(ControlInstance instance, int32_t x, int32_t y) {
  firePointEventInControl(instance, imageWellEvents[2], x, y);
}

// Image setter: the old picture's holds are given back before the new ones are
// taken, so assigning the shown picture again keeps exactly one of each.
void imageWellSetImage(ControlInstance instance, uint32_t, uint32_t value) {
  ImageWellData* d = imageWellData(instance);
  releaseImage(d);
  d->image = reinterpret_cast<HostPicture>(static_cast<uintptr_t>(value));
  QIXOLockObject(d->image);  // asked also for null, which holds nothing
  if (d->image) lockPictureDescription(d->image, d->description);
  QIXOInvalidateControl(instance);
}

}  // namespace

PropertyRecord imageWellProperties[1] = {
    {"Appearance", "Image", "Picture", 1, STANDARD_ACCESSOR, (void*)imageWellSetImage, 28, 0, 0, nullptr},
};

EventRecord imageWellEvents[3] = {MOUSE_EVENT_DECLARATIONS};

BehaviourTable imageWellBehaviour = {
    .create = imageWellCreate,
    .destroy = imageWellDestroy,
    .paint = imageWellPaint,
    .mouseDown = imageWellMouseDown,
    .mouseDrag = imageWellMouseDrag,
    .mouseUp = imageWellMouseUp,
    .opened = sharedOpened,
    .closing = sharedClosing,
    .paintOffscreen = imageWellPaintOffscreen,
    .stateChanged = sharedStateChanged,
    .nativeHandle = sharedNativeHandle,
};
