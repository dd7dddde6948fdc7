#include "host/host.h"

#include <commctrl.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace standin {

namespace {

Host* currentHost = nullptr;

Host& H() { return *currentHost; }

std::string format(const char* fmt, ...) {
  char buf[512];
  va_list ap;
  va_start(ap, fmt);
  vsnprintf(buf, sizeof buf, fmt, ap);
  va_end(ap);
  return buf;
}

const wchar_t windowClassName[] = L"BevelkitStandInWindow";
const wchar_t controlClassName[] = L"BevelkitStandInControl";

void registerClasses() {
  static bool done = false;
  if (done) return;
  done = true;
  INITCOMMONCONTROLSEX icc = {sizeof icc, ICC_TAB_CLASSES};
  InitCommonControlsEx(&icc);
  WNDCLASSW wc = {};
  wc.lpfnWndProc = DefWindowProcW;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = windowClassName;
  RegisterClassW(&wc);
  wc.lpszClassName = controlClassName;
  RegisterClassW(&wc);
}

HBITMAP makeDib(int width, int height, uint32_t** bits) {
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

inline COLORREF fromDib(uint32_t v) { return RGB((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF); }
inline uint32_t toDib(COLORREF c) { return (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c); }

// Number of declared parameters of an event declaration.
int parameterCount(const std::string& declaration) {
  size_t open = declaration.find('('), close = declaration.find(')');
  if (open == std::string::npos || close == open + 1) return 0;
  return 1 + (int)std::count(declaration.begin() + open, declaration.begin() + close, ',');
}

std::string eventName(const std::string& declaration) { return declaration.substr(0, declaration.find('(')); }

constexpr int thunkCount = 256;
constexpr uint8_t guardByte = 0xCD;
constexpr int guardSize = 64;
// The host's own part of a control instance, before the instance data: a
// control that finds its data through another class's record writes here.
constexpr uint8_t hostPartByte = 0xA5;

// Instance-data offsets: the first class gets the first, each further class
// the next step; all above 0x10000, so a wrong record or an offset leaking
// into a result shows at once.
constexpr uint32_t firstInstanceOffset = 0x10124;
constexpr uint32_t instanceOffsetStep = 0x1244;

// The classes of a pair find their instance data through the first class's
// record, so the host gives both the same offset.
const char* const offsetPairs[][2] = {{"ChasingArrows", "ProgressWheel"}, {"LittleArrows", "UpDownArrows"}};

std::string offsetOwner(const std::string& className) {
  for (const auto& pair : offsetPairs)
    if (className == pair[1]) return pair[0];
  return className;
}

// A redraw or own context reaches from the control's corner to the canvas's
// far edge, at least over the bounds; a corner more than this far before the
// canvas sees none of it.
constexpr int maxContextExtent = 2048;

int contextExtent(int corner, int boundsSize, int canvasSize) {
  return std::min(std::max({canvasSize - corner, boundsSize, 1}), maxContextExtent);
}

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
    {"ChasingArrows", 16, 16, false}, {"ProgressWheel", 16, 16, false},    {"LittleArrows", 13, 23, false},
    {"UpDownArrows", 13, 23, false},  {"PopupArrow", 9, 9, false},         {"DisclosureTriangle", 11, 11, true},
};

// Classes whose off-screen drawing moves by the context's origin.
const char* const originShifted[] = {"BevelButton", "ChasingArrows", "ProgressWheel"};

// Event handler thunks: GetEventInstance hands out one per (control, event).
// All are cdecl, so a thunk may read more arguments than its event declares.
template <int N>
uint32_t __cdecl eventThunk(ControlInstance instance, int32_t a, int32_t b) {
  return H().fire(N, instance, a, b);
}

typedef uint32_t(__cdecl* ThunkFn)(ControlInstance, int32_t, int32_t);

template <int... N>
struct ThunkTable {
  static constexpr ThunkFn table[sizeof...(N)] = {&eventThunk<N>...};
};
template <int... N>
constexpr ThunkFn ThunkTable<N...>::table[sizeof...(N)];

template <int Count, int... N>
struct MakeThunks : MakeThunks<Count - 1, Count - 1, N...> {};
template <int... N>
struct MakeThunks<0, N...> {
  using type = ThunkTable<N...>;
};
const ThunkFn* thunks() { return MakeThunks<thunkCount>::type::table; }

int32_t __cdecl ticksMethod() {
  ++H().ticksCalls;
  return (int32_t)H().ticks;
}

void __cdecl performAction(HostObject receiver) {
  Tracked* t = H().tracked(receiver);
  H().log.push_back({"perform", t ? t->name : std::string("?"), nullptr, {}});
  if (t && t->onPerform) t->onPerform();
}

}  // namespace

// --- host entry points ------------------------------------------------------
struct Host::Entries {
  static void __cdecl RegisterPluginVersion(int32_t v) {
    H().announcedVersion = v;
    H().startLog.push_back(format("version %d", v));
  }
  static double __cdecl QIXOGetQXVersion() { return H().version; }
  static uint32_t __cdecl QIXOinRuntime() { return answer(H().inRuntime); }
  static void __cdecl PluginRegisterControl(ControlDefinition* rec) {
    Host& h = H();
    h.startLog.push_back(std::string("register ") + (rec && rec->className ? rec->className : "?"));
    if (!rec) return;
    rec->instanceDataOffset = h.offsetFor(rec->className);
    // A table already registered with another class (a pair shares one) keeps
    // the words the host gave it: the two classes then share those words.
    std::set<uint32_t>& words = h.classWords_[rec->className];
    for (uint32_t i = 0; i < rec->eventCount; ++i) {
      EventRecord& e = rec->events[i];
      if (!h.eventWords_.count(e.hostEventWord)) {
        e.hostEventWord = h.nextEventWord_++;
        h.eventWords_[e.hostEventWord] = e.declaration;
      }
      words.insert(e.hostEventWord);
    }
    h.registered.push_back(rec);
  }
  static HostString __cdecl PluginDefaultControlFont() { return owned(H().string(H().defaultFont)); }
  static int32_t __cdecl PluginDefaultControlFontSize() { return H().defaultFontSize; }
  static HostString __cdecl PluginDefaultControlCaption() { return owned(H().string(H().defaultCaption)); }
  static HostString __cdecl PluginInterpretConstantValue(HostString s) {
    Host& h = H();
    auto* t = dynamic_cast<StringObject*>(h.tracked(s));
    if (t) {
      auto it = h.constants.find(h.text(s));
      if (it != h.constants.end()) return owned(h.string(it->second, t->encoding));
    }
    h.lock(s, "PluginInterpretConstantValue");
    return s;
  }
  static void __cdecl QIXOLockString(HostString s) { H().lock(s, "QIXOLockString"); }
  static void __cdecl QIXOUnlockString(HostString s) { H().unlock(s, "QIXOUnlockString"); }
  static void __cdecl QIXOLockObject(HostObject o) { H().lock(o, "QIXOLockObject"); }
  static void __cdecl QIXOUnlockObject(HostObject o) { H().unlock(o, "QIXOUnlockObject"); }
  static void __cdecl lockPictureDescription(HostPicture p, void* description) {
    auto* pic = dynamic_cast<PictureObject*>(H().tracked(p));
    if (!pic) {
      H().violations.push_back("lockPictureDescription on something that is not a picture");
      return;
    }
    uint8_t d[24] = {};
    memcpy(d + 8, &pic->width, 4);
    memcpy(d + 12, &pic->height, 4);
    d[20] = pic->flagByte;
    memcpy(description, d, sizeof d);
    ++pic->descriptionLocks;
  }
  static void __cdecl unlockPictureDescription(HostPicture p) {
    auto* pic = dynamic_cast<PictureObject*>(H().tracked(p));
    if (!pic) {
      H().violations.push_back("unlockPictureDescription on something that is not a picture");
      return;
    }
    if (--pic->descriptionLocks < 0 && H().balanceExpected(Tracked::Picture, true))
      H().violations.push_back("picture description unlocked more often than locked");
  }
  static void __cdecl drawPicturePrimitive(HDC dc, HostPicture p, const Rect* r, uint32_t flag) {
    auto* pic = dynamic_cast<PictureObject*>(H().tracked(p));
    H().log.push_back({"picture", pic ? pic->name : "?", nullptr,
                       {r->top, r->left, r->bottom, r->right, (int32_t)flag}});
    if (!pic) return;
    HDC src = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(src, pic->bitmap);
    int w = r->right - r->left, h = r->bottom - r->top;
    if (w == pic->width && h == pic->height)
      BitBlt(dc, r->left, r->top, w, h, src, 0, 0, SRCCOPY);
    else
      StretchBlt(dc, r->left, r->top, w, h, src, 0, 0, pic->width, pic->height, SRCCOPY);
    SelectObject(src, old);
    DeleteDC(src);
  }
  static const char* __cdecl StringGetCString(HostString s) {
    auto* t = dynamic_cast<StringObject*>(H().tracked(s));
    return t ? reinterpret_cast<const char*>(t->record.header + 1) : nullptr;
  }
  static uint32_t __cdecl QIXOGetStringEncoding(HostString s) {
    auto* t = dynamic_cast<StringObject*>(H().tracked(s));
    return t ? t->encoding : 0;
  }
  static void* __cdecl GetEventInstance(ControlInstance instance, uint32_t word) {
    return H().eventHandler(instance, word);
  }
  static void* __cdecl GetInterfaceRoutine(HostObject o, const char* iface, const char* method) {
    Tracked* t = H().tracked(o);
    if (t && t->kind == Tracked::Receiver && t->implementsInterface &&
        strcmp(iface, "actionNotificationReceiver") == 0 && strcmp(method, "PerformAction") == 0)
      return (void*)&performAction;
    return nullptr;
  }
  static void* __cdecl QIXOLoadGlobalMethod(void* context, const char* declaration) {
    Host& h = H();
    ++h.lookups[std::string("global ") + (declaration ? declaration : "")];
    if (context || !declaration || h.removed_.count("Ticks")) return nullptr;
    return strcmp(declaration, "Ticks() as Integer") == 0 ? (void*)&ticksMethod : nullptr;
  }
  static HostObject __cdecl PluginNewInstance(const char* className) {
    auto t = std::make_unique<Tracked>();
    t->kind = Tracked::Exception;
    t->name = className ? className : "";
    t->pluginLocks = 1;
    Tracked* p = t.get();
    H().handles_[p] = p;
    H().objects_.push_back(std::move(t));
    return p;
  }
  static void __cdecl RuntimeRaiseException(HostObject o) {
    Tracked* t = H().tracked(o);
    H().log.push_back({"exception", t ? t->name : "?", nullptr, {}});
  }
  static void __cdecl GetControlBounds(ControlInstance instance, Rect* r) {
    if (Control* c = H().controlOf(instance)) *r = c->bounds;
  }
  static uint32_t __cdecl GetControlVisible(ControlInstance instance) {
    Control* c = H().controlOf(instance);
    return answer(c && c->visible);
  }
  static uint32_t __cdecl GetTabPanelVisible(ControlInstance instance) {
    Control* c = H().controlOf(instance);
    return answer(c && c->tabPanelVisible);
  }
  static uint32_t __cdecl QIXOGetControlEnabled(ControlInstance instance) {
    Control* c = H().controlOf(instance);
    return answer(c && c->enabled);
  }
  static GraphicsContext __cdecl QIXOGetControlGraphics(ControlInstance instance) {
    Host& h = H();
    Control* c = h.controlOf(instance);
    if (!c || h.ownGraphicsNull) return nullptr;
    GraphicsObject* g = h.newGraphics(GraphicsObject::Own, c);
    g->pluginLocks = 1;
    h.liveOwn_.insert(g);
    return g;
  }
  static HDC __cdecl QIXOGraphicsDC(GraphicsContext gc) {
    auto* g = dynamic_cast<GraphicsObject*>(H().tracked(gc));
    if (!gc) {
      H().violations.push_back("QIXOGraphicsDC with no graphics context");
      return nullptr;
    }
    if (!g || g->ended) {
      H().violations.push_back("QIXOGraphicsDC on a graphics context that is not live");
      return nullptr;
    }
    return H().graphicsDCNull ? nullptr : g->dc;
  }
  static void __cdecl QIXOGetGraphicsOrigin(GraphicsContext gc, int32_t* h, int32_t* v) {
    auto* g = dynamic_cast<GraphicsObject*>(H().tracked(gc));
    if (!g) return;
    *h = g->originH;
    *v = g->originV;
  }
  static void __cdecl QIXOInvalidateControl(ControlInstance instance) {
    Control* c = H().controlOf(instance);
    if (!c) return;
    ++c->invalidations;
    H().log.push_back({"invalidate", "", c, {}});
  }
  static HostWindow __cdecl getControlWindow(ControlInstance instance) {
    Control* c = H().controlOf(instance);
    return c ? c->window : nullptr;
  }
  static HWND __cdecl QIXOGetWindowHandle(HostWindow w) { return w ? static_cast<Window*>(w)->hwnd : nullptr; }
  static HWND __cdecl QIXOGetControlHandle(ControlInstance instance) {
    Control* c = H().controlOf(instance);
    return c ? c->hwnd : nullptr;
  }
  static void __cdecl QIXOSetAccelerator(ControlInstance instance, HostString s) {
    H().log.push_back({"accelerator", H().text(s), H().controlOf(instance), {}});
  }
  static int32_t __cdecl QIXOGetWin32Charset() { return H().charset; }

  // A Boolean as the host answers it: in the low 8 bits of the word.
  static uint32_t answer(bool b) { return H().booleanHighBits | (b ? 1 : 0); }
  static HostString owned(HostString s) {
    H().tracked(s)->pluginLocks = 1;
    return s;
  }
};

namespace {
struct EntryName {
  const char* name;
  void* fn;
};
#define E(n) {#n, (void*)&Host::Entries::n}
const EntryName entryTable[] = {
    E(RegisterPluginVersion), E(QIXOGetQXVersion), E(QIXOinRuntime), E(PluginRegisterControl),
    E(PluginDefaultControlFont), E(PluginDefaultControlFontSize), E(PluginDefaultControlCaption),
    E(PluginInterpretConstantValue), E(QIXOLockString), E(QIXOUnlockString), E(QIXOLockObject),
    E(QIXOUnlockObject), E(lockPictureDescription), E(unlockPictureDescription), E(drawPicturePrimitive),
    E(StringGetCString), E(QIXOGetStringEncoding), E(GetEventInstance), E(GetInterfaceRoutine),
    E(QIXOLoadGlobalMethod), E(PluginNewInstance), E(RuntimeRaiseException), E(GetControlBounds),
    E(GetControlVisible), E(GetTabPanelVisible), E(QIXOGetControlEnabled), E(QIXOGetControlGraphics),
    E(QIXOGraphicsDC), E(QIXOGetGraphicsOrigin), E(QIXOInvalidateControl), E(getControlWindow),
    E(QIXOGetWindowHandle), E(QIXOGetControlHandle), E(QIXOSetAccelerator), E(QIXOGetWin32Charset),
};

void* __cdecl hostResolver(const char* name) {
  if (!currentHost || !name) return nullptr;
  ++currentHost->lookups[name];
  return currentHost->resolve(name);
}
}  // namespace

// --- Host --------------------------------------------------------------------

Host* Host::current() { return currentHost; }

Host::Host(Library library) : library_(library) {
  // Hosts nest: a test may make a second one for a while.
  previous_ = currentHost;
  currentHost = this;
  registerClasses();
  thunks_.reserve(thunkCount);
}

Host::~Host() {
  if (!shutDown_) shutdown();
  for (auto& c : controls_) {
    if (c->hwnd) DestroyWindow(c->hwnd);
    free(c->block);
  }
  for (auto& w : windows_) {
    SelectObject(w->canvasDC, w->oldCanvas);
    DeleteDC(w->canvasDC);
    DeleteObject(w->canvas);
    if (w->hwnd) DestroyWindow(w->hwnd);
  }
  for (auto& o : objects_) {
    if (auto* p = dynamic_cast<PictureObject*>(o.get())) DeleteObject(p->bitmap);
    if (auto* g = dynamic_cast<GraphicsObject*>(o.get())) endGraphics(g);
  }
  if (currentHost == this) currentHost = previous_;
}

void* Host::resolve(const char* name) {
  if (removed_.count(name)) return nullptr;
  for (const EntryName& e : entryTable)
    if (strcmp(e.name, name) == 0) return e.fn;
  return nullptr;
}

std::vector<std::string> Host::entryPointNames() {
  std::vector<std::string> out;
  for (const EntryName& e : entryTable) out.push_back(e.name);
  return out;
}

void Host::loadPlugin() {
  char exe[MAX_PATH];
  GetModuleFileNameA(nullptr, exe, MAX_PATH);
  std::string dir(exe);
  dir = dir.substr(0, dir.find_last_of("\\/"));
  std::string file = library_ == Library::Probe ? "bevelkit-probe.dll" : "bevelkit.dll";
  std::vector<std::string> candidates;
  candidates.push_back(dir + "\\" + file);
  candidates.push_back(dir + "\\..\\" + file);
  for (const std::string& p : candidates)
    if ((module_ = LoadLibraryA(p.c_str()))) return;
  fprintf(stderr, "stand-in host: %s not found next to %s\n", file.c_str(), exe);
  abort();
}

void Host::unloadPlugin() {
  interposer_.uninstall();
  if (module_) FreeLibrary(module_);
  module_ = nullptr;
}

// The interposer patches the plugin before any of its code runs: a function
// may keep an import in a register.
void Host::ensureLoaded() {
  if (module_) return;
  loadPlugin();
  interposer_.install(module_);
}

void* Host::probe(const char* name) {
  ensureLoaded();
  auto lookup = reinterpret_cast<void* (*)(const char*)>(
      reinterpret_cast<void*>(GetProcAddress(module_, "BevelkitProbe")));
  void* fn = lookup ? lookup(name) : nullptr;
  if (!fn) {
    fprintf(stderr, "stand-in host: the plugin has no probe \"%s\"\n", name);
    abort();
  }
  return fn;
}

void Host::start() {
  ensureLoaded();
  auto main = reinterpret_cast<void(__cdecl*)(void* (*)(const char*))>(
      reinterpret_cast<void*>(GetProcAddress(module_, "QIXOPluginMain")));
  if (!main) {
    violations.push_back("QIXOPluginMain is not exported");
    return;
  }
  main(&hostResolver);
}

ControlDefinition* Host::record(const std::string& className) const {
  for (ControlDefinition* r : registered)
    if (className == r->className) return r;
  return nullptr;
}

uint32_t Host::offsetFor(const char* className) {
  const std::string owner = offsetOwner(className ? className : "");
  auto it = classOffsets_.find(owner);
  if (it == classOffsets_.end())
    it = classOffsets_.emplace(owner, firstInstanceOffset + instanceOffsetStep * (uint32_t)classOffsets_.size())
             .first;
  return it->second;
}

uint32_t Host::instanceOffsetOf(const ControlDefinition* record) const {
  if (!record || !record->className) return 0;
  auto it = classOffsets_.find(offsetOwner(record->className));
  return it == classOffsets_.end() ? 0 : it->second;
}

// --- host objects -------------------------------------------------------------

HostString Host::string(const std::string& text, uint32_t encoding) {
  auto s = std::make_unique<StringObject>();
  s->kind = Tracked::String;
  s->name = text;
  s->encoding = encoding;
  s->storage.resize(text.size() + 3, 0);
  s->storage[0] = (unsigned char)std::min<size_t>(text.size(), 255);
  memcpy(s->storage.data() + 1, text.data(), text.size());
  s->record.tag = 0x53545231;
  s->record.header = s->storage.data();
  HostString h = &s->record;
  handles_[h] = s.get();
  objects_.push_back(std::move(s));
  return h;
}

HostPicture Host::picture(int width, int height, COLORREF color, uint8_t flagByte) {
  return picture(width, height, [color](int, int) { return color; }, flagByte);
}

HostPicture Host::picture(int width, int height, const std::function<COLORREF(int, int)>& colorAt,
                          uint8_t flagByte) {
  auto p = std::make_unique<PictureObject>();
  p->kind = Tracked::Picture;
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

HostObject Host::receiver(const std::string& name, bool implementsPerformAction) {
  auto t = std::make_unique<Tracked>();
  t->kind = Tracked::Receiver;
  t->name = name;
  t->implementsInterface = implementsPerformAction;
  HostObject h = t.get();
  handles_[h] = t.get();
  objects_.push_back(std::move(t));
  return h;
}

Tracked* Host::tracked(void* handle) const {
  auto it = handles_.find(handle);
  return it == handles_.end() ? nullptr : it->second;
}

std::string Host::text(HostString s) const {
  auto* t = dynamic_cast<StringObject*>(tracked(s));
  return t ? t->name : std::string();
}

int Host::locks(void* handle) const {
  Tracked* t = tracked(handle);
  return t ? t->pluginLocks : 0;
}

int Host::descriptionLocks(HostPicture p) const {
  Tracked* t = tracked(p);
  return t ? t->descriptionLocks : 0;
}

void Host::lock(void* handle, const char* entry) {
  if (!handle) return;
  Tracked* t = tracked(handle);
  if (!t) {
    violations.push_back(format("%s on an unknown handle %p", entry, handle));
    return;
  }
  ++t->pluginLocks;
}

void Host::unlock(void* handle, const char* entry) {
  if (!handle) return;
  Tracked* t = tracked(handle);
  if (!t) {
    violations.push_back(format("%s on an unknown handle %p", entry, handle));
    return;
  }
  if (--t->pluginLocks < 0 && balanceExpected(t->kind))
    violations.push_back(format("%s: '%s' unlocked more often than locked", entry, t->name.c_str()));
  auto* g = dynamic_cast<GraphicsObject*>(t);
  if (g && g->mode == GraphicsObject::Own && g->pluginLocks == 0 && !g->ended) {
    checkRestored(g, "own graphics context");
    releaseOwn(g);
    liveOwn_.erase(g);
  }
}

void Host::releaseOwn(GraphicsObject* g) {
  checkContext(g, "own graphics context");
  copyOut(g);
  endGraphics(g);
}

// --- windows and graphics -------------------------------------------------------

COLORREF Window::pixel(int x, int y) const {
  if (x < 0 || y < 0 || x >= width || y >= height) return CLR_INVALID;
  return fromDib(bits[y * width + x]);
}

void Window::fill(COLORREF color) { fill(RECT{0, 0, width, height}, color); }

void Window::fill(RECT r, COLORREF color) {
  for (int y = std::max<LONG>(r.top, 0); y < std::min<LONG>(r.bottom, height); ++y)
    for (int x = std::max<LONG>(r.left, 0); x < std::min<LONG>(r.right, width); ++x)
      bits[y * width + x] = toDib(color);
}

COLORREF GraphicsObject::pixel(int x, int y) const {
  if (x < 0 || y < 0 || x >= width || y >= height) return CLR_INVALID;
  GdiFlush();
  return fromDib(bits[y * width + x]);
}

Window& Host::window(int width, int height, COLORREF background) {
  auto w = std::make_unique<Window>();
  w->width = width;
  w->height = height;
  w->hwnd = CreateWindowExW(0, windowClassName, L"Bevelkit", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0,
                            width + 16, height + 40, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
  w->canvasDC = CreateCompatibleDC(nullptr);
  w->canvas = makeDib(width, height, &w->bits);
  w->oldCanvas = SelectObject(w->canvasDC, w->canvas);
  w->fill(background);
  windows_.push_back(std::move(w));
  return *windows_.back();
}

Window& Host::mainWindow() {
  if (windows_.empty()) window();
  return *windows_.front();
}

GraphicsObject* Host::newGraphics(GraphicsObject::Mode mode, Control* c, int width, int height) {
  if (c) {
    width = contextExtent(c->bounds.left, c->bounds.right - c->bounds.left, c->window->width);
    height = contextExtent(c->bounds.top, c->bounds.bottom - c->bounds.top, c->window->height);
  }
  auto g = std::make_unique<GraphicsObject>();
  g->kind = Tracked::Graphics;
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

bool Host::balanceExpected(Tracked::Kind kind, bool descriptions) const {
  auto offered = [&](const char* lock, const char* unlock) { return !removed_.count(lock) && !removed_.count(unlock); };
  if (descriptions) return offered("lockPictureDescription", "unlockPictureDescription");
  if (kind == Tracked::String) return offered("QIXOLockString", "QIXOUnlockString");
  return offered("QIXOLockObject", "QIXOUnlockObject");
}

Rect Host::reportedBounds(const Control& c) const { return removed_.count("GetControlBounds") ? Rect{} : c.bounds; }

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
// points inside `bounds` or inside the class's corner glyph at its corner;
// pixel (x, y) shows the window point (x + h, y + v).
void Host::checkDrawnInside(const Control& c, const char* what, const uint32_t* before, const uint32_t* after,
                            int width, int height, RECT bounds, int h, int v) {
  RECT glyph = {};
  for (const CornerGlyph& cg : cornerGlyphs)
    if (c.className == cg.className)
      glyph = RECT{bounds.left, bounds.top, bounds.left + cg.width,
                   bounds.top + (cg.centredInHeight ? std::max<LONG>(cg.height, bounds.bottom - bounds.top) : cg.height)};
  auto inside = [](const RECT& r, int x, int y) { return r.left <= x && x < r.right && r.top <= y && y < r.bottom; };
  int changed = 0, firstX = 0, firstY = 0;
  for (int y = 0; y < height; ++y) {
    if (memcmp(before + y * width, after + y * width, width * sizeof *after) == 0) continue;
    for (int x = 0; x < width; ++x) {
      if (before[y * width + x] == after[y * width + x]) continue;
      if (inside(bounds, x + h, y + v) || inside(glyph, x + h, y + v)) continue;
      if (!changed++) firstX = x + h, firstY = y + v;
    }
  }
  if (changed)
    violations.push_back(format("%s: %s drew outside its bounds: %d pixel(s), the first at (%d, %d)",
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
  auto fail = [&](const char* what) { violations.push_back(format("%s: %s not restored", where, what)); };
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
}

Offscreen& Host::offscreen(int width, int height, int originH, int originV, COLORREF background) {
  GraphicsObject* g = newGraphics(GraphicsObject::Offscreen, nullptr, width, height);
  g->originH = originH;
  g->originV = originV;
  for (int i = 0; i < width * height; ++i) g->bits[i] = toDib(background);
  return *g;
}

// --- controls -------------------------------------------------------------------

uint8_t* Control::data() const { return block + host->instanceOffsetOf(record); }

Control* Host::controlOf(ControlInstance instance) const {
  for (auto& c : controls_)
    if (c->block == instance && !c->destroyed) return c.get();
  return nullptr;
}

Control& Host::place(const std::string& className, int left, int top, int width, int height,
                     PlaceOptions options) {
  auto c = std::make_unique<Control>();
  c->host = this;
  c->className = className;
  c->record = record(className);
  if (!c->record) {
    fprintf(stderr, "stand-in host: class %s is not registered\n", className.c_str());
    abort();
  }
  c->bounds = Rect{(int16_t)top, (int16_t)left, (int16_t)(top + height), (int16_t)(left + width)};
  c->enabled = options.enabled;
  c->window = options.window ? options.window : &mainWindow();
  const uint32_t offset = instanceOffsetOf(c->record);
  size_t size = offset + c->record->dataSize;
  c->block = static_cast<uint8_t*>(calloc(1, size + guardSize));
  memset(c->block, hostPartByte, offset);
  memset(c->block + size, guardByte, guardSize);
  HWND parent = c->window->hwnd;
  if (options.inTabControl) {
    if (!c->window->tabControl)
      c->window->tabControl = CreateWindowExW(0, WC_TABCONTROLW, L"", WS_CHILD | WS_VISIBLE, 0, 0,
                                              c->window->width, c->window->height, c->window->hwnd, nullptr,
                                              GetModuleHandleW(nullptr), nullptr);
    parent = c->window->tabControl;
  }
  c->hwnd = CreateWindowExW(0, controlClassName, L"", WS_CHILD | WS_VISIBLE, left, top, width, height, parent,
                            nullptr, GetModuleHandleW(nullptr), nullptr);
  controls_.push_back(std::move(c));
  Control& ref = *controls_.back();
  BehaviourTable* b = ref.record->behaviour;
  if (b->create) call("create", [&] { b->create(ref.instance()); });
  if (options.stored) options.stored(*this, ref);
  if (b->opened) call("opened", [&] { b->opened(ref.instance()); });
  return ref;
}

void Host::destroy(Control& c) {
  if (c.destroyed) return;
  BehaviourTable* b = c.record->behaviour;
  if (b->closing) call("closing", [&] { b->closing(c.instance()); });
  if (b->destroy) call("destroy", [&] { b->destroy(c.instance()); });
  const uint32_t offset = instanceOffsetOf(c.record);
  size_t size = offset + c.record->dataSize;
  for (int i = 0; i < guardSize; ++i)
    if (c.block[size + i] != guardByte) {
      violations.push_back(c.className + ": instance data written past its end");
      break;
    }
  for (uint32_t i = 0; i < offset; ++i)
    if (c.block[i] != hostPartByte) {
      violations.push_back(format("%s: the host's part of the control instance written at byte 0x%X",
                                  c.className.c_str(), i));
      break;
    }
  c.destroyed = true;
}

void Host::setBounds(Control& c, int left, int top, int width, int height) {
  c.bounds = Rect{(int16_t)top, (int16_t)left, (int16_t)(top + height), (int16_t)(left + width)};
  if (c.hwnd) MoveWindow(c.hwnd, left, top, width, height, FALSE);
}

// --- callbacks -----------------------------------------------------------------

void Host::beginCallback() { ++callbackDepth_; }

void Host::endCallback(const char* what) {
  if (--callbackDepth_ > 0) return;
  if (!interposer_.liveObjects.empty()) {
    violations.push_back(format("%s: %d GDI object(s) created and not deleted", what,
                                (int)interposer_.liveObjects.size()));
    interposer_.liveObjects.clear();
  }
  if (!interposer_.liveMenus.empty()) {
    violations.push_back(format("%s: menu not destroyed", what));
    interposer_.liveMenus.clear();
  }
  if (!liveOwn_.empty()) {
    if (balanceExpected(Tracked::Graphics))
      violations.push_back(format("%s: own graphics context not released", what));
    for (GraphicsObject* g : liveOwn_) releaseOwn(g);
    liveOwn_.clear();
  }
  for (const std::string& v : interposer_.violations) violations.push_back(std::string(what) + ": " + v);
  interposer_.violations.clear();
}

void Host::call(const char* what, const std::function<void()>& fn) {
  beginCallback();
  fn();
  endCallback(what);
}

void Host::paint(Control& c, const RECT* deviceClip) {
  BehaviourTable* b = c.record->behaviour;
  if (!b->paint) return;
  GraphicsObject* g = newGraphics(GraphicsObject::Redraw, &c);
  if (deviceClip) {
    HRGN r = CreateRectRgnIndirect(deviceClip);
    SelectClipRgn(g->dc, r);
    DeleteObject(r);
    lendCheck(g);
  }
  call("paint", [&] { b->paint(c.instance(), g); });
  checkRestored(g, "paint");
  checkContext(g, "paint");
  copyOut(g);
  endGraphics(g);
}

void Host::paintNull(Control& c) {
  BehaviourTable* b = c.record->behaviour;
  if (b->paint) call("paint", [&] { b->paint(c.instance(), nullptr); });
}

void Host::paintOffscreen(Control& c, Offscreen& g) {
  BehaviourTable* b = c.record->behaviour;
  if (!b->paintOffscreen) return;
  GdiFlush();
  g.before.assign(g.bits, g.bits + g.width * g.height);
  call("paintOffscreen", [&] { b->paintOffscreen(c.instance(), &g); });
  checkRestored(&g, "paintOffscreen");
  GdiFlush();
  // The bevel button and the busy indicators move their bounds by the
  // context's origin as the host reports it, in the bounds' own 16-bit
  // arithmetic; every other class draws at its bounds.
  int32_t h = 0, v = 0;
  if (!removed_.count("QIXOGetGraphicsOrigin") &&
      std::any_of(std::begin(originShifted), std::end(originShifted),
                  [&](const char* n) { return c.className == n; })) {
    h = g.originH;
    v = g.originV;
  }
  auto moved = [](int16_t x, int32_t by) { return (LONG)(int16_t)(uint16_t)((uint32_t)x - (uint32_t)by); };
  const Rect r = reportedBounds(c);
  checkDrawnInside(c, "paintOffscreen", g.before.data(), g.bits, g.width, g.height,
                   RECT{moved(r.left, h), moved(r.top, v), moved(r.right, h), moved(r.bottom, v)}, 0, 0);
}

bool Host::mouseDown(Control& c, int x, int y) {
  uint32_t r = 0;
  if (auto f = c.record->behaviour->mouseDown) call("mouseDown", [&] { r = f(c.instance(), x, y); });
  return booleanResult(c, "mouseDown", r);
}
void Host::mouseDrag(Control& c, int x, int y) {
  if (auto f = c.record->behaviour->mouseDrag) call("mouseDrag", [&] { f(c.instance(), x, y); });
}
void Host::mouseUp(Control& c, int x, int y) {
  if (auto f = c.record->behaviour->mouseUp) call("mouseUp", [&] { f(c.instance(), x, y); });
}
void Host::mouseMove(Control& c, int x, int y) {
  if (auto f = c.record->behaviour->mouseMove) call("mouseMove", [&] { f(c.instance(), x, y); });
}
void Host::mouseEnter(Control& c) {
  if (auto f = c.record->behaviour->mouseEnter) call("mouseEnter", [&] { f(c.instance()); });
}
void Host::mouseExit(Control& c) {
  if (auto f = c.record->behaviour->mouseExit) call("mouseExit", [&] { f(c.instance()); });
}
bool Host::keyDown(Control& c, int code) {
  uint32_t r = 0;
  if (auto f = c.record->behaviour->keyDown) call("keyDown", [&] { r = f(c.instance(), code, 0, 0); });
  return booleanResult(c, "keyDown", r);
}
void Host::focusGained(Control& c) {
  if (auto f = c.record->behaviour->focusGained) call("focusGained", [&] { f(c.instance()); });
}
void Host::focusLost(Control& c) {
  if (auto f = c.record->behaviour->focusLost) call("focusLost", [&] { f(c.instance()); });
}
void Host::idle(Control& c) {
  if (auto f = c.record->behaviour->idle) call("idle", [&] { f(c.instance()); });
}
void Host::actionRequested(Control& c) {
  if (auto f = c.record->behaviour->actionRequested) call("actionRequested", [&] { f(c.instance()); });
}
bool Host::acceptsFocus(Control& c) {
  uint32_t r = 0;
  if (auto f = c.record->behaviour->acceptsFocus) call("acceptsFocus", [&] { r = f(c.instance()); });
  return booleanResult(c, "acceptsFocus", r);
}

// The host tests the whole result word.
bool Host::booleanResult(const Control& c, const char* what, uint32_t word) {
  if (word > 1)
    violations.push_back(format("%s: %s answered 0x%X, not a Boolean 0 or 1", c.className.c_str(), what, word));
  return word != 0;
}
void Host::constantChanged(Control& c) {
  if (auto f = c.record->behaviour->constantChanged) call("constantChanged", [&] { f(c.instance()); });
}
void Host::placedInEditor(Control& c) {
  if (auto f = c.record->behaviour->placedInEditor) call("placedInEditor", [&] { f(c.instance()); });
}

// --- properties and methods -------------------------------------------------------

const PropertyRecord* Host::property(const Control& c, const std::string& name) const {
  for (uint32_t i = 0; i < c.record->propertyCount; ++i)
    if (name == c.record->properties[i].name) return &c.record->properties[i];
  fprintf(stderr, "stand-in host: %s has no property %s\n", c.className.c_str(), name.c_str());
  abort();
}

namespace {
enum class Width { Int, Byte, Handle };
Width widthOf(const char* type) {
  if (_stricmp(type, "boolean") == 0) return Width::Byte;
  if (_stricmp(type, "integer") == 0) return Width::Int;
  return Width::Handle;
}
typedef void(__cdecl* SetterFn)(ControlInstance, uint32_t, uint32_t);
typedef uint32_t(__cdecl* GetterFn)(ControlInstance, uint32_t);
}  // namespace

void Host::setInt(Control& c, const std::string& name, int32_t value) {
  const PropertyRecord* p = property(c, name);
  if (p->setter == STANDARD_ACCESSOR)
    c.setField<int32_t>(p->parameter, value);
  else if (p->setter)
    call("setter", [&] { reinterpret_cast<SetterFn>(p->setter)(c.instance(), p->parameter, (uint32_t)value); });
}

void Host::setBool(Control& c, const std::string& name, bool value) {
  const PropertyRecord* p = property(c, name);
  if (p->setter == STANDARD_ACCESSOR)
    c.setField<uint8_t>(p->parameter, value ? 1 : 0);
  else if (p->setter)
    call("setter", [&] { reinterpret_cast<SetterFn>(p->setter)(c.instance(), p->parameter, value ? 1u : 0u); });
}

void Host::setHandle(Control& c, const std::string& name, void* value) {
  const PropertyRecord* p = property(c, name);
  if (p->setter == STANDARD_ACCESSOR)
    c.setField<void*>(p->parameter, value);
  else if (p->setter)
    call("setter", [&] {
      reinterpret_cast<SetterFn>(p->setter)(c.instance(), p->parameter, (uint32_t)(uintptr_t)value);
    });
}

uint32_t Host::get(Control& c, const std::string& name) {
  const PropertyRecord* p = property(c, name);
  uint32_t v = 0;
  if (p->getter == STANDARD_ACCESSOR) {
    switch (widthOf(p->type)) {
      case Width::Int: v = (uint32_t)c.field<int32_t>(p->parameter); break;
      case Width::Byte: v = c.field<uint8_t>(p->parameter); break;
      case Width::Handle: v = (uint32_t)(uintptr_t)c.field<void*>(p->parameter); break;
    }
    return v;
  }
  if (!p->getter) return 0;
  call("getter", [&] { v = reinterpret_cast<GetterFn>(p->getter)(c.instance(), p->parameter); });
  if (_stricmp(p->type, "string") == 0 && v) unlock((void*)(uintptr_t)v, "string getter result");
  if (_stricmp(p->type, "boolean") == 0) v = booleanResult(c, (name + " getter").c_str(), v);
  return v;
}

void* Host::methodEntry(const Control& c, const std::string& declaration, bool assignForm) const {
  for (uint32_t i = 0; i < c.record->methodCount; ++i)
    if (declaration == c.record->methods[i].declaration)
      return assignForm ? c.record->methods[i].assignFunction : c.record->methods[i].function;
  return nullptr;
}

// --- events -------------------------------------------------------------------------

std::string Host::eventNameOfWord(uint32_t word) const {
  auto it = eventWords_.find(word);
  return it == eventWords_.end() ? std::string() : it->second;
}

void* Host::eventHandler(ControlInstance instance, uint32_t word) {
  Control* c = controlOf(instance);
  if (!c) {
    violations.push_back(format("GetEventInstance for %p, which is no live control instance", instance));
    return nullptr;
  }
  if (!classWords_[c->className].count(word)) {
    violations.push_back(
        format("%s: GetEventInstance with event word 0x%X, not one of its class's", c->className.c_str(), word));
    return nullptr;
  }
  const std::string declaration = eventNameOfWord(word);
  std::string name = eventName(declaration);
  if (!c->handlers.count(name)) return nullptr;
  for (size_t i = 0; i < thunks_.size(); ++i)
    if (thunks_[i].control == c && thunks_[i].event == name) return (void*)thunks()[i];
  if (thunks_.size() >= (size_t)thunkCount) {
    violations.push_back("stand-in host: out of event thunks");
    return nullptr;
  }
  thunks_.push_back({c, name, parameterCount(declaration)});
  return (void*)thunks()[thunks_.size() - 1];
}

uint32_t Host::fire(int thunk, ControlInstance instance, int32_t a, int32_t b) {
  ThunkBinding& t = thunks_[thunk];
  if (instance != t.control->instance())
    violations.push_back(t.control->className + ": event handler called with another control instance");
  std::vector<int32_t> args;
  if (t.argCount > 0) args.push_back(a);
  if (t.argCount > 1) args.push_back(b);
  log.push_back({"event", t.event, t.control, args});
  auto it = t.control->handlers.find(t.event);
  return it == t.control->handlers.end() ? 0 : it->second(*t.control, args);
}

std::vector<LogEntry> Host::events(const Control* c) const {
  std::vector<LogEntry> out;
  for (const LogEntry& e : log)
    if (e.kind == "event" && (!c || e.control == c)) out.push_back(e);
  return out;
}

std::vector<std::string> Host::eventNames(const Control* c) const {
  std::vector<std::string> out;
  for (const LogEntry& e : events(c)) out.push_back(e.name);
  return out;
}

std::vector<std::string> Host::raisedExceptions() const {
  std::vector<std::string> out;
  for (const LogEntry& e : log)
    if (e.kind == "exception") out.push_back(e.name);
  return out;
}

// --- end of a test ------------------------------------------------------------------

std::vector<std::string> Host::shutdown() {
  if (shutDown_) return violations;
  shutDown_ = true;
  for (auto& c : controls_) destroy(*c);
  for (auto& o : objects_) {
    if (o->kind == Tracked::Receiver) continue;
    if (o->pluginLocks != 0 && balanceExpected(o->kind))
      violations.push_back(format("%s '%s' has %d lock(s) of the plugin left",
                                  o->kind == Tracked::String ? "string" : "object", o->name.c_str(),
                                  o->pluginLocks));
    if (o->kind == Tracked::Picture && o->descriptionLocks != 0 && balanceExpected(o->kind, true))
      violations.push_back(format("%s: %d description lock(s) left", o->name.c_str(), o->descriptionLocks));
  }
  for (auto& o : objects_)
    if (o->kind == Tracked::Receiver && o->pluginLocks != 0 && balanceExpected(o->kind))
      violations.push_back(format("receiver '%s' has %d lock(s) of the plugin left", o->name.c_str(),
                                  o->pluginLocks));
  // Without CloseThemeData no handle can be closed.
  if (!interposer_.missingThemeEntries.count("CloseThemeData"))
    for (auto& kv : interposer_.openThemeHandles)
      violations.push_back(format("theme handle %p left open %d time(s)", kv.first, kv.second));
  if (interposer_.themeLoads != interposer_.themeReleases)
    violations.push_back(format("visual-styles library loaded %ld time(s), released %ld time(s)",
                                interposer_.themeLoads, interposer_.themeReleases));
  for (const std::string& v : interposer_.violations) violations.push_back(v);
  interposer_.violations.clear();
  unloadPlugin();
  return violations;
}

std::string colorName(COLORREF c) {
  return format("RGB(%d, %d, %d)", GetRValue(c), GetGValue(c), GetBValue(c));
}

}  // namespace standin
