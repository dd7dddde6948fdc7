// The checks: after every callback no GDI object, menu or own context is left
// and every lent DC is as it was; every Boolean result is 0 or 1; no drawing
// lands outside the control's bounds; no write lands outside a control's
// instance data; at the end of a test every lock is given back.
#include "host/internal.h"

#include <algorithm>
#include <cstring>

namespace standin {

using namespace detail;

namespace {

// The fixed-size glyph some classes place at their bounds' top-left corner
// whatever the bounds' size, including its outline: the ring of dots, the
// stacked arrows, the largest pop-up triangle. The disclosure triangle is
// centred in the bounds' height and starts at their top when they are lower
// than the glyph.
struct CornerGlyph {
  const char* className;
  int width, height;
  bool centredInHeight;
};
const CornerGlyph cornerGlyphs[] = {
    {"ChasingArrows", 16, 16, false}, {"ProgressWheel", 16, 16, false}, {"LittleArrows", 13, 23, false},
    {"UpDownArrows", 13, 23, false},  {"PopupArrow", 9, 9, false},      {"DisclosureTriangle", 11, 11, true},
};

// A Separator too thin for its line pair draws the second line just beside
// its bounds: on the row below a horizontal pair, or the column right of a
// vertical one, over the line's extent. Empty when the pair fits inside. The
// first line lies on the middle truncated toward zero, and never past the
// last row (or column) inside, also at negative coordinates.
RECT separatorLineBeside(const RECT& b) {
  if (b.right - b.left > b.bottom - b.top) {
    if (std::min((b.top + b.bottom) / 2, b.bottom - 1) + 1 == b.bottom)
      return RECT{b.left, b.bottom, b.right, b.bottom + 1};
  } else if (std::min((b.left + b.right) / 2, b.right - 1) + 1 == b.right) {
    return RECT{b.right, b.top, b.right + 1, b.bottom};
  }
  return RECT{};
}

// Classes whose off-screen drawing moves by the context's origin.
const char* const originShifted[] = {"BevelButton", "ChasingArrows", "ProgressWheel"};

}  // namespace

// --- callbacks -----------------------------------------------------------------

void Host::beginCallback() { ++callbackDepth_; }

void Host::endCallback(const char* what) {
  if (--callbackDepth_ > 0) return;
  if (!interposer_.liveObjects.empty()) {
    violations_.push_back(
        format("%s: %d GDI object(s) created and not deleted", what, (int)interposer_.liveObjects.size()));
    interposer_.liveObjects.clear();
  }
  if (!interposer_.liveMenus.empty()) {
    violations_.push_back(format("%s: menu not destroyed", what));
    interposer_.liveMenus.clear();
  }
  if (!liveOwn_.empty()) {
    if (offers(Tracked::Graphics, true)) violations_.push_back(format("%s: own graphics context not released", what));
    for (GraphicsObject* g : liveOwn_) releaseOwn(g);
    liveOwn_.clear();
  }
  for (const std::string& v : interposer_.violations) violations_.push_back(std::string(what) + ": " + v);
  interposer_.violations.clear();
}

void Host::call(const char* what, const std::function<void()>& fn) {
  beginCallback();
  fn();
  endCallback(what);
}

// The host tests the whole result word.
bool Host::booleanResult(const Control& c, const char* what, uint32_t word) {
  if (word > 1)
    violations_.push_back(format("%s: %s answered 0x%X, not a Boolean 0 or 1", c.className.c_str(), what, word));
  return word != 0;
}

// --- locks ---------------------------------------------------------------------

bool Host::offers(Tracked::Kind kind, bool unlock, bool descriptions) const {
  static const char* const entries[3][2] = {{"QIXOLockString", "QIXOUnlockString"},
                                            {"QIXOLockObject", "QIXOUnlockObject"},
                                            {"lockPictureDescription", "unlockPictureDescription"}};
  const int pair = descriptions ? 2 : kind == Tracked::String ? 0 : 1;
  return !removed_.count(entries[pair][unlock ? 1 : 0]);
}

// --- drawing: inside the bounds, DC state given back -------------------------

Rect Host::reportedBounds(const Control& c) const { return removed_.count("GetControlBounds") ? Rect{} : c.bounds; }

// An off-screen context after paintOffscreen, against its pixels before. The
// bevel button and the busy indicators move their bounds by the context's
// origin as the host reports it, in the bounds' own 16-bit arithmetic; every
// other class draws at its bounds.
void Host::checkOffscreen(const Control& c, Offscreen& g) {
  GdiFlush();
  int32_t h = 0, v = 0;
  if (!removed_.count("QIXOGetGraphicsOrigin") && std::any_of(std::begin(originShifted), std::end(originShifted),
                                                              [&](const char* n) { return c.className == n; })) {
    h = g.originH;
    v = g.originV;
  }
  auto moved = [](int16_t x, int32_t by) { return (LONG)(int16_t)(uint16_t)((uint32_t)x - (uint32_t)by); };
  const Rect r = reportedBounds(c);
  checkDrawnInside(c, "paintOffscreen", g.before.data(), g.bits, g.width, g.height,
                   RECT{moved(r.left, h), moved(r.top, v), moved(r.right, h), moved(r.bottom, v)}, 0, 0);
}

// A redraw or own context as the control left it, against its pixels when it
// was lent; its pixel (0, 0) shows the window point at the bounds' corner.
void Host::checkContext(GraphicsObject* g, const char* what) {
  if (!g->control || g->before.empty()) return;
  const Rect b = reportedBounds(*g->control);
  GdiFlush();
  checkDrawnInside(*g->control, what, g->before.data(), g->bits, g->width, g->height,
                   RECT{b.left, b.top, b.right, b.bottom}, g->control->bounds.left, g->control->bounds.top);
  g->before.clear();
}

// Pixels of `after` (width x height) that differ from `before` must show window
// points inside `bounds`, inside the class's corner glyph at its corner, or on
// a thin Separator's second line; pixel (x, y) shows the window point (x + h, y + v).
void Host::checkDrawnInside(const Control& c, const char* what, const uint32_t* before, const uint32_t* after,
                            int width, int height, RECT bounds, int h, int v) {
  RECT glyph = {};
  for (const CornerGlyph& cg : cornerGlyphs)
    if (c.className == cg.className)
      glyph =
          RECT{bounds.left, bounds.top, bounds.left + cg.width,
               bounds.top + (cg.centredInHeight ? std::max<LONG>(cg.height, bounds.bottom - bounds.top) : cg.height)};
  const RECT beside = c.className == "Separator" ? separatorLineBeside(bounds) : RECT{};
  auto inside = [](const RECT& r, int x, int y) { return r.left <= x && x < r.right && r.top <= y && y < r.bottom; };
  int changed = 0, firstX = 0, firstY = 0;
  for (int y = 0; y < height; ++y) {
    if (memcmp(before + y * width, after + y * width, width * sizeof *after) == 0) continue;
    for (int x = 0; x < width; ++x) {
      if (before[y * width + x] == after[y * width + x]) continue;
      if (inside(bounds, x + h, y + v) || inside(glyph, x + h, y + v) || inside(beside, x + h, y + v)) continue;
      if (!changed++) firstX = x + h, firstY = y + v;
    }
  }
  if (changed)
    violations_.push_back(format("%s: %s drew outside its bounds: %d pixel(s), the first at (%d, %d)",
                                 c.className.c_str(), what, changed, firstX, firstY));
}

void Host::lendCheck(GraphicsObject* g) {
  g->pen = GetCurrentObject(g->dc, OBJ_PEN);
  g->brush = GetCurrentObject(g->dc, OBJ_BRUSH);
  g->font = GetCurrentObject(g->dc, OBJ_FONT);
  g->textColor = GetTextColor(g->dc);
  g->bkMode = GetBkMode(g->dc);
  g->textAlign = GetTextAlign(g->dc);
  HRGN r = CreateRectRgn(0, 0, 0, 0);
  g->hadClip = GetClipRgn(g->dc, r) == 1;
  if (g->hadClip) GetRgnBox(r, &g->clipBox);
  DeleteObject(r);
  interposer_.watchedDCs.insert(g->dc);
}

void Host::checkRestored(GraphicsObject* g, const char* where) {
  auto fail = [&](const char* what) { violations_.push_back(format("%s: %s not restored", where, what)); };
  if (GetCurrentObject(g->dc, OBJ_PEN) != g->pen) fail("pen");
  if (GetCurrentObject(g->dc, OBJ_BRUSH) != g->brush) fail("brush");
  if (GetCurrentObject(g->dc, OBJ_FONT) != g->font) fail("font");
  if (GetTextColor(g->dc) != g->textColor) fail("text colour");
  if (GetBkMode(g->dc) != g->bkMode) fail("background mode");
  if (GetTextAlign(g->dc) != g->textAlign) fail("text alignment");
  HRGN r = CreateRectRgn(0, 0, 0, 0);
  bool hasClip = GetClipRgn(g->dc, r) == 1;
  RECT box{};
  if (hasClip) GetRgnBox(r, &box);
  DeleteObject(r);
  if (hasClip != g->hadClip || (hasClip && !EqualRect(&box, &g->clipBox))) fail("clip region");
}

// --- instance data ------------------------------------------------------------

// The guard bytes after a control's instance data and the host's part before
// it, as the host wrote them at `place`.
void Host::checkInstanceBlock(const Control& c) {
  const uint32_t offset = instanceOffsetOf(c.record);
  size_t size = offset + c.record->dataSize;
  for (int i = 0; i < guardSize; ++i)
    if (c.block[size + i] != guardByte) {
      violations_.push_back(c.className + ": instance data written past its end");
      break;
    }
  for (uint32_t i = 0; i < offset; ++i)
    if (c.block[i] != hostPartByte) {
      violations_.push_back(
          format("%s: the host's part of the control instance written at byte 0x%X", c.className.c_str(), i));
      break;
    }
}

// --- end of a test ------------------------------------------------------------------

std::vector<std::string> Host::shutdown() {
  if (shutDown_) return violations_;
  shutDown_ = true;
  for (auto& c : controls_) destroy(*c);
  // Locks left that the plugin could have given back, or given back too often.
  auto locksLeft = [&](int count, Tracked::Kind kind, bool descriptions = false) {
    return count < 0 || (count > 0 && offers(kind, true, descriptions));
  };
  for (auto& o : objects_) {
    if (o->kind == Tracked::Receiver) continue;
    if (locksLeft(o->pluginLocks, o->kind))
      violations_.push_back(format("%s '%s' has %d lock(s) of the plugin left",
                                   o->kind == Tracked::String ? "string" : "object", o->name.c_str(),
                                   o->pluginLocks));
    if (o->kind == Tracked::Picture && locksLeft(o->descriptionLocks, o->kind, true))
      violations_.push_back(format("%s: %d description lock(s) left", o->name.c_str(), o->descriptionLocks));
  }
  for (auto& o : objects_)
    if (o->kind == Tracked::Receiver && locksLeft(o->pluginLocks, o->kind))
      violations_.push_back(
          format("receiver '%s' has %d lock(s) of the plugin left", o->name.c_str(), o->pluginLocks));
  // Without CloseThemeData no handle can be closed.
  if (!interposer_.missingThemeEntries.count("CloseThemeData"))
    for (auto& kv : interposer_.openThemeHandles)
      violations_.push_back(format("theme handle %p left open %d time(s)", kv.first, kv.second));
  if (interposer_.themeLoads != interposer_.themeReleases)
    violations_.push_back(format("visual-styles library loaded %ld time(s), released %ld time(s)",
                                 interposer_.themeLoads, interposer_.themeReleases));
  for (const std::string& v : interposer_.violations) violations_.push_back(v);
  interposer_.violations.clear();
  unloadPlugin();
  return violations_;
}

}  // namespace standin
