// Windows and controls: the real windows and their canvases, placing and
// destroying controls, their behaviour slots, properties and methods.
#include "host/internal.h"

#include <commctrl.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace standin {

using namespace detail;

namespace {
// The two names keep top-level windows and controls apart as window classes. registerClasses must
// have run before window() or place() creates a window of either class, because CreateWindowExW
// fails for an unregistered name.
const wchar_t windowClassName[] = L"BevelkitStandInWindow";
const wchar_t controlClassName[] = L"BevelkitStandInControl";
}  // namespace

// The static flag makes later calls return at once, since registering a class name twice in one
// process fails. One WNDCLASSW serves both registrations with just the name changed between them.
void detail::registerClasses() {
  static bool done = false;
  if (done) return;
  done = true;
  // Loads the tab control class from the common controls library, which place() needs when a
  // control is put inside a tab control.
  INITCOMMONCONTROLSEX icc = {sizeof icc, ICC_TAB_CLASSES};
  InitCommonControlsEx(&icc);
  WNDCLASSW wc = {};
  // The default procedure handles the messages of both classes, so no window message turns into a
  // behaviour call here. The slots run when the Host methods below are called.
  wc.lpfnWndProc = DefWindowProcW;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = windowClassName;
  RegisterClassW(&wc);
  wc.lpszClassName = controlClassName;
  RegisterClassW(&wc);
}

// --- windows -------------------------------------------------------------------

COLORREF Window::pixel(int x, int y) const {
  // A point outside the canvas gives CLR_INVALID instead of reading past the bits. On a canvas 100
  // wide, x = 99 is the last valid column and x = 100 is already outside.
  if (x < 0 || y < 0 || x >= width || y >= height) return CLR_INVALID;
  return fromDib(bits[y * width + x]);
}

void Window::fill(COLORREF color) { fill(RECT{0, 0, width, height}, color); }

// Clips the rectangle to the canvas, so any coordinates may be passed. On a canvas 8 wide, left =
// -5 and right = 10 fill columns 0 to 7; an empty or inverted rectangle fills nothing.
void Window::fill(RECT r, COLORREF color) {
  for (int y = std::max<LONG>(r.top, 0); y < std::min<LONG>(r.bottom, height); ++y)
    for (int x = std::max<LONG>(r.left, 0); x < std::min<LONG>(r.right, width); ++x)
      bits[y * width + x] = toDib(color);
}

// Makes a real window plus a separate memory canvas of the requested size. The Window lives on the
// heap, so the returned reference stays good when more windows are added to the list.
Window& Host::window(int width, int height, COLORREF background) {
  auto w = std::make_unique<Window>();
  w->width = width;
  w->height = height;
  // CreateWindowExW takes the outer size, frame and caption included, so the window is made larger
  // than the canvas.
  w->hwnd = CreateWindowExW(0, windowClassName, L"Bevelkit", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, width + 16,
                            height + 40, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
  w->canvasDC = CreateCompatibleDC(nullptr);
  w->canvas = makeDib(width, height, &w->bits);
  // The DC's first bitmap is kept because the canvas has to be selected out again before GDI can
  // delete it.
  w->oldCanvas = SelectObject(w->canvasDC, w->canvas);
  w->fill(background);
  windows_.push_back(std::move(w));
  return *windows_.back();
}

// The main window is whichever was created first. If there is none yet, one is made with the
// default arguments, so a control can be placed without any window set up beforehand.
Window& Host::mainWindow() {
  if (windows_.empty()) window();
  return *windows_.front();
}

// --- controls -------------------------------------------------------------------

uint8_t* Control::data() const { return block + host->instanceOffsetOf(record); }

// Destroyed controls must be skipped here: after reuseBlock a new control can have the same
// address as a destroyed one that is still in the list, and the address has to lead to the new
// one.
Control* Host::controlOf(ControlInstance instance) const {
  for (auto& c : controls_)
    if (c->block == instance && !c->destroyed) return c.get();
  return nullptr;
}

// Builds the control completely, with its bounds, block, parent and window, before the first
// callback, because create may already ask the host about the instance. An unregistered class name
// aborts the program.
Control& Host::place(const std::string& className, int left, int top, int width, int height, PlaceOptions options) {
  auto c = std::make_unique<Control>();
  c->host = this;
  c->className = className;
  c->record = record(className);
  if (!c->record) {
    fprintf(stderr, "stand-in host: class %s is not registered\n", className.c_str());
    abort();
  }
  // Rect is filled in the order top, left, bottom, right with 16-bit values. Left 10, top 20,
  // width 100 and height 30 give {20, 10, 50, 110}.
  c->bounds = Rect{(int16_t)top, (int16_t)left, (int16_t)(top + height), (int16_t)(left + width)};
  c->enabled = options.enabled;
  c->window = options.window ? options.window : &mainWindow();
  const uint32_t offset = instanceOffsetOf(c->record);
  // The block has three parts in a row: the host's part of `offset` bytes, the class's instance
  // data of dataSize bytes, and the guard bytes. With offset 16 and dataSize 40 the guard starts
  // at byte 56.
  size_t size = offset + c->record->dataSize;
  c->block = reuseDestroyedBlocks ? reuseBlock(size + guardSize) : nullptr;
  // Must be noted before the fallback below, which would make the pointer non-null in either case.
  lastPlaceReused_ = c->block != nullptr;
  if (!c->block) c->block = allocateBlock(size + guardSize);
  // Both outer parts get a known pattern that checkInstanceBlock compares when the control is
  // destroyed. The instance data between them is left zeroed, as the plugin's create finds it.
  memset(c->block, hostPartByte, offset);
  memset(c->block + size, guardByte, guardSize);
  HWND parent = c->window->hwnd;
  // The tab control is made on first demand, as large as the canvas, and is then shared by later
  // controls of the same window that ask for it.
  if (options.inTabControl) {
    if (!c->window->tabControl)
      c->window->tabControl =
          CreateWindowExW(0, WC_TABCONTROLW, L"", WS_CHILD | WS_VISIBLE, 0, 0, c->window->width, c->window->height,
                          c->window->hwnd, nullptr, GetModuleHandleW(nullptr), nullptr);
    parent = c->window->tabControl;
  }
  c->hwnd = CreateWindowExW(0, controlClassName, L"", WS_CHILD | WS_VISIBLE, left, top, width, height, parent,
                            nullptr, GetModuleHandleW(nullptr), nullptr);
  // The control must be in the list before create runs, otherwise controlOf would not find the
  // instance and entry points called from create would treat it as unknown.
  controls_.push_back(std::move(c));
  // Refers to the heap object, not to the list element, so it stays valid if a handler places
  // further controls while create or opened is running.
  Control& ref = *controls_.back();
  BehaviourTable* b = ref.record->behaviour;
  if (b->create) call("create", [&] { b->create(ref.instance()); });
  // The stored hook runs between create and opened, so values it sets land on initialised data and
  // are already there when opened looks at them.
  if (options.stored) options.stored(*this, ref);
  if (b->opened) call("opened", [&] { b->opened(ref.instance()); });
  return ref;
}

// After `destroy` the instance data is gone: its pages stay reserved for a
// while but cannot be read or written, so a control that touches its data
// after its user's code destroyed it crashes the program that did it. Only the
// last few destroyed blocks are kept so; older ones are given back.
void Host::destroy(Control& c) {
  // A second request does nothing, whether it comes from inside a handler or later, so shutdown
  // can pass over controls that were destroyed earlier.
  if (c.destroyed || c.destroying) return;
  c.destroying = true;  // a handler of closing or destroy may ask again
  BehaviourTable* b = c.record->behaviour;
  // Both callbacks run while `destroyed` is still false, so the instance still resolves through
  // controlOf and its slots can use the entry points as usual.
  if (b->closing) call("closing", [&] { b->closing(c.instance()); });
  if (b->destroy) call("destroy", [&] { b->destroy(c.instance()); });
  // The guard and host bytes have to be read before the pages lose access below; afterwards this
  // check would itself fault.
  checkInstanceBlock(c);
  c.destroyed = true;
  DWORD old = 0;
  VirtualProtect(c.block, blockSize(c), PAGE_NOACCESS, &old);
  // The list is ordered by age: the newest block is at the back, where reuseBlock takes it, and
  // the oldest at the front, where the limit below gives it back.
  unreadable_.push_back(&c);
  if (unreadable_.size() > keptUnreadable) {
    Control* oldest = unreadable_.front();
    unreadable_.pop_front();
    VirtualFree(oldest->block, 0, MEM_RELEASE);
    // Once the address is released the system may hand it out again, so liveControl must no longer
    // take it for this control.
    oldest->blockReleased = true;
  }
}

// VirtualAlloc gives each block whole pages of its own. That is what lets destroy() take away
// access to one instance without touching its neighbours, which a heap allocation could not offer.
uint8_t* Host::allocateBlock(size_t size) {
  void* p = VirtualAlloc(nullptr, size, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
  if (!p) {
    fprintf(stderr, "stand-in host: no memory for a control instance of %u bytes\n", (unsigned)size);
    abort();
  }
  return static_cast<uint8_t*>(p);  // zeroed
}

// Puts a new instance at the address of the control destroyed last, so a stale instance pointer
// then names a live control. Returns null when no such block is left or the address cannot be
// reserved again, for instance because the new size does not fit there; place() then allocates
// elsewhere.
uint8_t* Host::reuseBlock(size_t size) {
  if (unreadable_.empty()) return nullptr;
  Control* last = unreadable_.back();
  unreadable_.pop_back();
  // The old reservation must go first, since an address range that is still reserved cannot be
  // reserved again. MEM_RELEASE requires the size 0 and the block's base address.
  VirtualFree(last->block, 0, MEM_RELEASE);
  last->blockReleased = true;
  // Fresh pages at the same address, zeroed as every new block is.
  return static_cast<uint8_t*>(VirtualAlloc(last->block, size, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
}

size_t Host::blockSize(const Control& c) const { return instanceOffsetOf(c.record) + c.record->dataSize + guardSize; }

// Used by the entry points that take an instance. A live control is returned; a destroyed one
// whose block is still held is reported under the entry's name; an address that matches neither
// gives null without a report.
Control* Host::liveControl(ControlInstance instance, const char* entry) {
  if (Control* c = controlOf(instance)) return c;
  for (auto& c : controls_)
    if (c->block == instance && c->destroyed && !c->blockReleased) {
      violations_.push_back(format("%s: %s with a destroyed control instance", c->className.c_str(), entry));
      break;
    }
  return nullptr;
}

// The slots of a control, or none once it is destroyed: the host makes no
// call into a control that is gone.
const BehaviourTable* Host::slotsOf(const Control& c) const {
  // A table with every slot null lets the callers test the slot alone, without asking separately
  // whether the control is destroyed.
  static const BehaviourTable none = {};
  return c.destroyed ? &none : c.record->behaviour;
}

// Changes the stored bounds and the real window together, as both can be asked for by the plugin.
// No slot is called and no repaint is requested.
void Host::setBounds(Control& c, int left, int top, int width, int height) {
  c.bounds = Rect{(int16_t)top, (int16_t)left, (int16_t)(top + height), (int16_t)(left + width)};
  if (c.hwnd) MoveWindow(c.hwnd, left, top, width, height, FALSE);
}

// --- behaviour slots -----------------------------------------------------------

void Host::paint(Control& c, const RECT* deviceClip) {
  const BehaviourTable* b = slotsOf(c);
  if (!b->paint) return;
  // The redraw context lives for this one paint. The checks come before endGraphics because they
  // still read its DC and its pixels.
  GraphicsObject* g = newGraphics(GraphicsObject::Redraw, &c);
  if (deviceClip) {
    HRGN r = CreateRectRgnIndirect(deviceClip);
    SelectClipRgn(g->dc, r);
    // SelectClipRgn works on a copy, so the region can be deleted at once. lendCheck then records
    // the state with this clip in place, and checkRestored expects exactly that clip back.
    DeleteObject(r);
    lendCheck(g);
  }
  call("paint", [&] { b->paint(c.instance(), g); });
  checkRestored(g, "paint");
  checkContext(g, "paint");
  copyOut(g);
  endGraphics(g);
}

// Calls paint without a graphics context. There is no DC to compare, so just the checks made at
// the end of a callback apply.
void Host::paintNull(Control& c) {
  const BehaviourTable* b = slotsOf(c);
  if (b->paint) call("paint", [&] { b->paint(c.instance(), nullptr); });
}

void Host::paintOffscreen(Control& c, Offscreen& g) {
  const BehaviourTable* b = slotsOf(c);
  if (!b->paintOffscreen) return;
  // GDI may batch drawing calls, so pending ones must reach the bitmap before its bits are copied;
  // otherwise earlier drawing could be counted as the control's.
  GdiFlush();
  g.before.assign(g.bits, g.bits + g.width * g.height);
  call("paintOffscreen", [&] { b->paintOffscreen(c.instance(), &g); });
  checkRestored(&g, "paintOffscreen");
  checkOffscreen(c, g);
}

bool Host::mouseDown(Control& c, int x, int y) {
  // Starting at 0 makes a class without this slot answer false. The raw word is kept so that
  // booleanResult can see its high bits: 0x100 is reported and still counts as true.
  uint32_t r = 0;
  if (auto f = slotsOf(c)->mouseDown) call("mouseDown", [&] { r = f(c.instance(), x, y); });
  return booleanResult(c, "mouseDown", r);
}
void Host::mouseDrag(Control& c, int x, int y) {
  if (auto f = slotsOf(c)->mouseDrag) call("mouseDrag", [&] { f(c.instance(), x, y); });
}
void Host::mouseUp(Control& c, int x, int y) {
  if (auto f = slotsOf(c)->mouseUp) call("mouseUp", [&] { f(c.instance(), x, y); });
}
void Host::mouseMove(Control& c, int x, int y) {
  if (auto f = slotsOf(c)->mouseMove) call("mouseMove", [&] { f(c.instance(), x, y); });
}
void Host::mouseEnter(Control& c) {
  if (auto f = slotsOf(c)->mouseEnter) call("mouseEnter", [&] { f(c.instance()); });
}
void Host::mouseExit(Control& c) {
  if (auto f = slotsOf(c)->mouseExit) call("mouseExit", [&] { f(c.instance()); });
}
bool Host::keyDown(Control& c, int code) {
  uint32_t r = 0;
  // The slot takes two more arguments after the key code; they are passed as 0 here.
  if (auto f = slotsOf(c)->keyDown) call("keyDown", [&] { r = f(c.instance(), code, 0, 0); });
  return booleanResult(c, "keyDown", r);
}
void Host::focusGained(Control& c) {
  if (auto f = slotsOf(c)->focusGained) call("focusGained", [&] { f(c.instance()); });
}
void Host::focusLost(Control& c) {
  if (auto f = slotsOf(c)->focusLost) call("focusLost", [&] { f(c.instance()); });
}
void Host::idle(Control& c) {
  if (auto f = slotsOf(c)->idle) call("idle", [&] { f(c.instance()); });
}
void Host::actionRequested(Control& c) {
  if (auto f = slotsOf(c)->actionRequested) call("actionRequested", [&] { f(c.instance()); });
}
bool Host::acceptsFocus(Control& c) {
  uint32_t r = 0;
  if (auto f = slotsOf(c)->acceptsFocus) call("acceptsFocus", [&] { r = f(c.instance()); });
  return booleanResult(c, "acceptsFocus", r);
}

void Host::constantChanged(Control& c) {
  if (auto f = slotsOf(c)->constantChanged) call("constantChanged", [&] { f(c.instance()); });
}
void Host::placedInEditor(Control& c) {
  if (auto f = slotsOf(c)->placedInEditor) call("placedInEditor", [&] { f(c.instance()); });
}

// --- properties and methods -------------------------------------------------------

const PropertyRecord* Host::property(const Control& c, const std::string& name) const {
  // The name must match the record exactly, case included. An unknown name aborts, so the callers
  // use the result without a null check.
  for (uint32_t i = 0; i < c.record->propertyCount; ++i)
    if (name == c.record->properties[i].name) return &c.record->properties[i];
  fprintf(stderr, "stand-in host: %s has no property %s\n", c.className.c_str(), name.c_str());
  abort();
}

namespace {
enum class Width { Int, Byte, Handle };
// Chooses how many bytes a standard accessor reads. Type names are compared without regard to
// case, and whatever is neither boolean nor integer, such as String, is read as a pointer.
Width widthOf(const char* type) {
  if (_stricmp(type, "boolean") == 0) return Width::Byte;
  if (_stricmp(type, "integer") == 0) return Width::Int;
  return Width::Handle;
}
typedef void(__cdecl* SetterFn)(ControlInstance, uint32_t, uint32_t);
typedef uint32_t(__cdecl* GetterFn)(ControlInstance, uint32_t);
}  // namespace

void Host::setInt(Control& c, const std::string& name, int32_t value) {
  if (c.destroyed) return;
  // A standard accessor writes straight into the instance data, at the field `parameter` names,
  // and runs no plugin code. A setter function is called as a callback with its checks. With a
  // null setter the value is dropped silently.
  const PropertyRecord* p = property(c, name);
  if (p->setter == STANDARD_ACCESSOR)
    c.setField<int32_t>(p->parameter, value);
  else if (p->setter)
    call("setter", [&] { reinterpret_cast<SetterFn>(p->setter)(c.instance(), p->parameter, (uint32_t)value); });
}

void Host::setBool(Control& c, const std::string& name, bool value) {
  if (c.destroyed) return;
  // A Boolean field takes one byte; writing four, as setInt does, would overwrite the fields next
  // to it.
  const PropertyRecord* p = property(c, name);
  if (p->setter == STANDARD_ACCESSOR)
    c.setField<uint8_t>(p->parameter, value ? 1 : 0);
  else if (p->setter)
    call("setter", [&] { reinterpret_cast<SetterFn>(p->setter)(c.instance(), p->parameter, value ? 1u : 0u); });
}

void Host::setHandle(Control& c, const std::string& name, void* value) {
  if (c.destroyed) return;
  // The pointer is stored or passed on as it is, and no lock is taken here for the control.
  const PropertyRecord* p = property(c, name);
  if (p->setter == STANDARD_ACCESSOR)
    c.setField<void*>(p->parameter, value);
  else if (p->setter)
    call("setter",
         [&] { reinterpret_cast<SetterFn>(p->setter)(c.instance(), p->parameter, (uint32_t)(uintptr_t)value); });
}

uint32_t Host::get(Control& c, const std::string& name) {
  if (c.destroyed) return 0;
  const PropertyRecord* p = property(c, name);
  uint32_t v = 0;
  if (p->getter == STANDARD_ACCESSOR) {
    switch (widthOf(p->type)) {
      case Width::Int:
        v = (uint32_t)c.field<int32_t>(p->parameter);
        break;
      case Width::Byte:
        v = c.field<uint8_t>(p->parameter);
        break;
      case Width::Handle:
        v = (uint32_t)(uintptr_t)c.field<void*>(p->parameter);
        break;
    }
    // Returns before the unlocking step below: no getter ran, so no lock was taken for the caller
    // and none may be given back.
    return v;
  }
  // A property without a getter reads as 0.
  if (!p->getter) return 0;
  call("getter", [&] { v = reinterpret_cast<GetterFn>(p->getter)(c.instance(), p->parameter); });
  // The getter's lock for the caller is given back; without the lock entry
  // point it could take none.
  if (_stricmp(p->type, "string") == 0 && v && offers(Tracked::String, false))
    unlock((void*)(uintptr_t)v, "string getter result");
  if (_stricmp(p->type, "boolean") == 0) v = booleanResult(c, (name + " getter").c_str(), v);
  return v;
}

// The whole declaration text has to match, parameters and return type included. Null means that
// the class has no such method; a record's own entry for the chosen form is returned unchecked and
// may be null too.
void* Host::methodEntry(const Control& c, const std::string& declaration, bool assignForm) const {
  for (uint32_t i = 0; i < c.record->methodCount; ++i)
    if (declaration == c.record->methods[i].declaration)
      return assignForm ? c.record->methods[i].assignFunction : c.record->methods[i].function;
  return nullptr;
}

}  // namespace standin
