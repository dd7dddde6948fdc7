// Graphics contexts and pictures: the redraw, own and off-screen contexts lent
// to the plugin, the window canvas copied in and out around them, and the host
// pictures.
#include "host/internal.h"

#include <algorithm>
#include <iterator>

namespace standin {

using namespace detail;

namespace {

// A redraw or own context reaches from the control's corner to the canvas's
// far edge, at least over the bounds; a corner more than this far before the
// canvas sees none of it.
constexpr int maxContextExtent = 2048;

int contextExtent(int corner, int boundsSize, int canvasSize) {
  return std::min(std::max({canvasSize - corner, boundsSize, 1}), maxContextExtent);
}
}  // namespace

HBITMAP detail::makeDib(int width, int height, uint32_t** bits) {
  BITMAPINFO bi = {};
  bi.bmiHeader.biSize = sizeof bi.bmiHeader;
  bi.bmiHeader.biWidth = std::max(width, 1);
  bi.bmiHeader.biHeight = -std::max(height, 1);  // top-down
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  bi.bmiHeader.biCompression = BI_RGB;
  void* p = nullptr;
  HBITMAP b = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &p, nullptr, 0);
  *bits = static_cast<uint32_t*>(p);
  return b;
}

COLORREF GraphicsObject::pixel(int x, int y) const {
  if (x < 0 || y < 0 || x >= width || y >= height) return CLR_INVALID;
  GdiFlush();
  return fromDib(bits[y * width + x]);
}

GraphicsObject* Host::newGraphics(GraphicsObject::Mode mode, Control* c, int width, int height) {
  if (c) {
    width = contextExtent(c->bounds.left, c->bounds.right - c->bounds.left, c->window->width);
    height = contextExtent(c->bounds.top, c->bounds.bottom - c->bounds.top, c->window->height);
  }
  auto g = std::make_unique<GraphicsObject>();
  g->mode = mode;
  g->name = mode == GraphicsObject::Redraw ? "redraw context"
            : mode == GraphicsObject::Own  ? "own graphics context"
                                           : "off-screen context";
  g->control = c;
  g->width = width;
  g->height = height;
  g->dc = CreateCompatibleDC(nullptr);
  g->bitmap = makeDib(width, height, &g->bits);
  g->oldBitmap = SelectObject(g->dc, g->bitmap);
  if (c) {
    // As in a child window's DC: device (0, 0) is the control's top-left corner,
    // while drawing is addressed in the window's coordinates.
    SetWindowOrgEx(g->dc, c->bounds.left, c->bounds.top, nullptr);
    copyIn(g.get());
    GdiFlush();
    g->before.assign(g->bits, g->bits + width * height);
  }
  lendCheck(g.get());
  GraphicsObject* p = g.get();
  handles_[p] = p;
  objects_.push_back(std::move(g));
  return p;
}

void Host::copyIn(GraphicsObject* g) {
  Window* w = g->control->window;
  BitBlt(g->dc, g->control->bounds.left, g->control->bounds.top, g->width, g->height, w->canvasDC,
         g->control->bounds.left, g->control->bounds.top, SRCCOPY);
}

void Host::copyOut(GraphicsObject* g) {
  if (!g->control) return;
  Window* w = g->control->window;
  GdiFlush();
  BitBlt(w->canvasDC, g->control->bounds.left, g->control->bounds.top, g->width, g->height, g->dc,
         g->control->bounds.left, g->control->bounds.top, SRCCOPY);
  if (canvasDrawn) canvasDrawn(*w, g->control->windowsRect());
}

// A context gives back its DC, its bitmap and its copy of the pixels when it
// ends. One the plugin holds no lock on is then forgotten whole, so that a
// host lending contexts for hours (the busy indicators take one at every
// frame) keeps only the live ones; its handle reads as unknown from then on,
// as a context no longer lent. One with a lock left stays as this summary,
// without pixels, for shutdown to report. Shutdown's own teardown ends what
// is left and frees it with the host.
void Host::endGraphics(GraphicsObject* g) {
  if (g->ended) return;
  g->ended = true;
  interposer_.watchedDCs.erase(g->dc);
  SelectObject(g->dc, g->oldBitmap);
  DeleteDC(g->dc);
  DeleteObject(g->bitmap);
  g->dc = nullptr;
  g->bitmap = nullptr;
  g->bits = nullptr;
  std::vector<uint32_t>().swap(g->before);
  if (g->pluginLocks == 0 && !shutDown_) forget(g);
}

void Host::forget(GraphicsObject* g) {
  handles_.erase(g);
  // The context ending is most often the one lent last.
  auto it = std::find_if(objects_.rbegin(), objects_.rend(),
                         [g](const std::unique_ptr<Tracked>& o) { return o.get() == g; });
  if (it != objects_.rend()) objects_.erase(std::next(it).base());
}

void Host::releaseOwn(GraphicsObject* g) {
  checkContext(g, "own graphics context");
  copyOut(g);
  endGraphics(g);
}

Offscreen& Host::offscreen(int width, int height, int originH, int originV, COLORREF background) {
  GraphicsObject* g = newGraphics(GraphicsObject::Offscreen, nullptr, width, height);
  g->originH = originH;
  g->originV = originV;
  for (int i = 0; i < width * height; ++i) g->bits[i] = toDib(background);
  return *g;
}

// --- pictures ------------------------------------------------------------------

HostPicture Host::picture(int width, int height, COLORREF color, uint8_t flagByte) {
  return picture(
      width, height, [color](int, int) { return color; }, flagByte);
}

HostPicture Host::picture(int width, int height, const std::function<COLORREF(int, int)>& colorAt, uint8_t flagByte) {
  ++picturesMade;
  auto p = std::make_unique<PictureObject>();
  p->name = format("picture %dx%d", width, height);
  p->width = width;
  p->height = height;
  p->flagByte = flagByte;
  p->bitmap = makeDib(width, height, &p->bits);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) p->bits[y * width + x] = toDib(colorAt(x, y));
  HostPicture h = p.get();
  handles_[h] = p.get();
  objects_.push_back(std::move(p));
  return h;
}

}  // namespace standin
