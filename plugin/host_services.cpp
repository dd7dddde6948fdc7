#include "plugin/host_services.h"

#include <cstdlib>

#include "plugin/live_instances.h"

namespace {

HostResolver resolverSlot = nullptr;

// One cached host entry point: a non-null answer is kept for good, a null one
// is asked for again at the next call.
template <class Fn>
struct HostEntry {
  const char* name;
  Fn fn;
  Fn get() {
    if (!fn) fn = reinterpret_cast<Fn>(resolveHostEntry(name));
    return fn;
  }
};

#define HOST_ENTRY(var, type, name) HostEntry<type> var = {name, nullptr}

// A Boolean comes back in the low 8 bits of the result word.
inline bool lowByte(uint32_t word) { return (word & 0xFF) != 0; }

typedef double (*VersionFn)();
typedef uint32_t (*BoolFn)();
typedef void (*RegisterFn)(ControlDefinition*);
typedef HostString (*StringFn)();
typedef int32_t (*IntFn)();
typedef HostString (*StringToStringFn)(HostString);
typedef void (*HandleFn)(void*);
typedef void (*DescriptionFn)(HostPicture, void*);
typedef void (*DrawPictureFn)(HDC, HostPicture, const Rect*, uint32_t);
typedef const char* (*CStringFn)(HostString);
typedef uint32_t (*EncodingFn)(HostString);
typedef void* (*EventInstanceFn)(ControlInstance, uint32_t);
typedef void* (*InterfaceRoutineFn)(HostObject, const char*, const char*);
typedef void* (*GlobalMethodFn)(void*, const char*);
typedef HostObject (*NewInstanceFn)(const char*);
typedef void (*BoundsFn)(ControlInstance, Rect*);
typedef uint32_t (*ControlBoolFn)(ControlInstance);
typedef GraphicsContext (*ControlGraphicsFn)(ControlInstance);
typedef HDC (*GraphicsDCFn)(GraphicsContext);
typedef void (*OriginFn)(GraphicsContext, int32_t*, int32_t*);
typedef HostWindow (*ControlWindowFn)(ControlInstance);
typedef HWND (*WindowHandleFn)(HostWindow);
typedef HWND (*ControlHandleFn)(ControlInstance);
typedef void (*AcceleratorFn)(ControlInstance, HostString);

HOST_ENTRY(qxVersion, VersionFn, "QIXOGetQXVersion");
HOST_ENTRY(inRuntime, BoolFn, "QIXOinRuntime");
HOST_ENTRY(registerControl, RegisterFn, "PluginRegisterControl");
HOST_ENTRY(defaultFont, StringFn, "PluginDefaultControlFont");
HOST_ENTRY(defaultFontSize, IntFn, "PluginDefaultControlFontSize");
HOST_ENTRY(defaultCaption, StringFn, "PluginDefaultControlCaption");
HOST_ENTRY(interpretConstant, StringToStringFn, "PluginInterpretConstantValue");
HOST_ENTRY(lockString, HandleFn, "QIXOLockString");
HOST_ENTRY(unlockString, HandleFn, "QIXOUnlockString");
HOST_ENTRY(lockObject, HandleFn, "QIXOLockObject");
HOST_ENTRY(unlockObject, HandleFn, "QIXOUnlockObject");
HOST_ENTRY(lockDescription, DescriptionFn, "lockPictureDescription");
HOST_ENTRY(unlockDescription, HandleFn, "unlockPictureDescription");
HOST_ENTRY(drawPicture, DrawPictureFn, "drawPicturePrimitive");
HOST_ENTRY(stringCString, CStringFn, "StringGetCString");
HOST_ENTRY(stringEncoding, EncodingFn, "QIXOGetStringEncoding");
HOST_ENTRY(eventInstance, EventInstanceFn, "GetEventInstance");
HOST_ENTRY(interfaceRoutine, InterfaceRoutineFn, "GetInterfaceRoutine");
HOST_ENTRY(globalMethod, GlobalMethodFn, "QIXOLoadGlobalMethod");
HOST_ENTRY(newInstance, NewInstanceFn, "PluginNewInstance");
HOST_ENTRY(raiseException, HandleFn, "RuntimeRaiseException");
HOST_ENTRY(controlBounds, BoundsFn, "GetControlBounds");
HOST_ENTRY(controlVisible, ControlBoolFn, "GetControlVisible");
HOST_ENTRY(tabPanelVisible, ControlBoolFn, "GetTabPanelVisible");
HOST_ENTRY(controlEnabled, ControlBoolFn, "QIXOGetControlEnabled");
HOST_ENTRY(controlGraphics, ControlGraphicsFn, "QIXOGetControlGraphics");
HOST_ENTRY(graphicsDC, GraphicsDCFn, "QIXOGraphicsDC");
HOST_ENTRY(graphicsOrigin, OriginFn, "QIXOGetGraphicsOrigin");
HOST_ENTRY(invalidateControl, HandleFn, "QIXOInvalidateControl");
HOST_ENTRY(controlWindow, ControlWindowFn, "getControlWindow");
HOST_ENTRY(windowHandle, WindowHandleFn, "QIXOGetWindowHandle");
HOST_ENTRY(controlHandle, ControlHandleFn, "QIXOGetControlHandle");
HOST_ENTRY(setAccelerator, AcceleratorFn, "QIXOSetAccelerator");
HOST_ENTRY(win32Charset, IntFn, "QIXOGetWin32Charset");

// The holds a lock wrapper took without a lock, while the host lacked its lock
// entry point: one node per hold. Their release gives the host nothing back,
// since it never counted them; every other release (of a lock taken, or of an
// owned result) does. A host that offers its lock entry points never adds one.
// A node comes from the heap or, when the heap has none, from a small reserve
// of its own, so a failed allocation costs nothing while the reserve lasts.
class HoldsWithoutLock {
 public:
  void add(void* handle) {
    if (!handle) return;  // null holds nothing
    Node* node = static_cast<Node*>(malloc(sizeof(Node)));
    if (!node && spare_) {
      node = spare_;
      spare_ = spare_->next;
    } else if (!node && reserveUsed_ < reserveNodes) {
      node = &reserve_[reserveUsed_++];
    }
    if (!node) {
      ++lost_;
      return;
    }
    node->handle = handle;
    node->next = first_;
    first_ = node;
  }
  // Whether the release of `handle` is one of these holds, given up here. A
  // hold that could not be noted at all is rather kept than given back twice:
  // each withholds one release of a handle not noted, and no more.
  bool giveUp(void* handle) {
    if (!handle) return false;
    for (Node** link = &first_; *link; link = &(*link)->next) {
      if ((*link)->handle != handle) continue;
      Node* node = *link;
      *link = node->next;
      giveBackNode(node);
      return true;
    }
    if (lost_ == 0) return false;
    --lost_;
    return true;
  }

 private:
  struct Node {
    void* handle;
    Node* next;
  };
  static constexpr int reserveNodes = 32;
  void giveBackNode(Node* node) {
    if (node >= reserve_ && node < reserve_ + reserveNodes) {
      node->next = spare_;
      spare_ = node;
    } else {
      free(node);
    }
  }
  Node reserve_[reserveNodes];
  int reserveUsed_ = 0;    // reserve nodes handed out at least once
  Node* spare_ = nullptr;  // reserve nodes given back
  Node* first_ = nullptr;
  uint32_t lost_ = 0;
};

HoldsWithoutLock stringsNotLocked, objectsNotLocked, descriptionsNotLocked;

}  // namespace

void setHostResolver(HostResolver resolver) { resolverSlot = resolver; }

void* resolveHostEntry(const char* name) { return resolverSlot ? resolverSlot(name) : nullptr; }

// The host answers on the x87 stack, possibly with more precision than a
// double holds; stored through a double, the version compares with the
// thresholds as the double value it is.
double QIXOGetQXVersion() {
  auto fn = qxVersion.get();
  volatile double version = fn ? fn() : 0.0;
  return version;
}

bool QIXOinRuntime() {
  auto fn = inRuntime.get();
  return fn ? lowByte(fn()) : false;
}

void PluginRegisterControl(ControlDefinition* record) {
  if (auto fn = registerControl.get()) fn(record);
}

HostString PluginDefaultControlFont() {
  auto fn = defaultFont.get();
  return fn ? fn() : nullptr;
}

int32_t PluginDefaultControlFontSize() {
  auto fn = defaultFontSize.get();
  return fn ? fn() : 0;
}

HostString PluginDefaultControlCaption() {
  auto fn = defaultCaption.get();
  return fn ? fn() : nullptr;
}

HostString PluginInterpretConstantValue(HostString text) {
  if (auto fn = interpretConstant.get()) {
    HostString result = fn(text);
    // A host without a lock entry point hands the text itself back as it is:
    // it had no lock to take, so the release of that result gives nothing back.
    if (result && result == text && !lockString.get()) stringsNotLocked.add(result);
    return result;
  }
  // Without the host's interpretation the text stands as it is; the result is
  // owned all the same.
  QIXOLockString(text);
  return text;
}

// Each unlock wrapper gives back only what its lock wrapper took, or an owned
// result: a hold taken while the lock entry point was missing is given up
// without a call.
void QIXOLockString(HostString s) {
  if (auto fn = lockString.get())
    fn(s);
  else
    stringsNotLocked.add(s);
}

void QIXOUnlockString(HostString s) {
  if (stringsNotLocked.giveUp(s)) return;
  if (auto fn = unlockString.get()) fn(s);
}

void lockStringForCaller(HostString s) {
  if (auto fn = lockString.get()) fn(s);
}

void releaseOwnedObject(HostObject o) {
  if (auto fn = unlockObject.get()) fn(o);
}

void QIXOLockObject(HostObject o) {
  if (auto fn = lockObject.get())
    fn(o);
  else
    objectsNotLocked.add(o);
}

void QIXOUnlockObject(HostObject o) {
  if (objectsNotLocked.giveUp(o)) return;
  if (auto fn = unlockObject.get()) fn(o);
}

void lockPictureDescription(HostPicture picture, void* description) {
  if (auto fn = lockDescription.get())
    fn(picture, description);
  else
    descriptionsNotLocked.add(picture);
}

void unlockPictureDescription(HostPicture picture) {
  if (descriptionsNotLocked.giveUp(picture)) return;
  if (auto fn = unlockDescription.get()) fn(picture);
}

void drawPicturePrimitive(HDC dc, HostPicture picture, const Rect* destination, uint32_t flag) {
  if (auto fn = drawPicture.get()) fn(dc, picture, destination, flag);
}

const char* StringGetCString(HostString s) {
  auto fn = stringCString.get();
  return fn ? fn(s) : nullptr;
}

uint32_t QIXOGetStringEncoding(HostString s) {
  auto fn = stringEncoding.get();
  return fn ? fn(s) : 0;
}

void* GetEventInstance(ControlInstance instance, uint32_t hostEventWord) {
  auto fn = eventInstance.get();
  return fn ? fn(instance, hostEventWord) : nullptr;
}

void* GetInterfaceRoutine(HostObject object, const char* interfaceName, const char* method) {
  auto fn = interfaceRoutine.get();
  return fn ? fn(object, interfaceName, method) : nullptr;
}

void* QIXOLoadGlobalMethod(void* context, const char* declaration) {
  auto fn = globalMethod.get();
  return fn ? fn(context, declaration) : nullptr;
}

HostObject PluginNewInstance(const char* className) {
  auto fn = newInstance.get();
  return fn ? fn(className) : nullptr;
}

void RuntimeRaiseException(HostObject exception) {
  if (auto fn = raiseException.get()) fn(exception);
}

void GetControlBounds(ControlInstance instance, Rect* bounds) {
  if (auto fn = controlBounds.get()) fn(instance, bounds);
}

bool GetControlVisible(ControlInstance instance) {
  auto fn = controlVisible.get();
  return fn ? lowByte(fn(instance)) : false;
}

bool GetTabPanelVisible(ControlInstance instance) {
  auto fn = tabPanelVisible.get();
  return fn ? lowByte(fn(instance)) : false;
}

bool QIXOGetControlEnabled(ControlInstance instance) {
  auto fn = controlEnabled.get();
  return fn ? lowByte(fn(instance)) : false;
}

GraphicsContext QIXOGetControlGraphics(ControlInstance instance) {
  auto fn = controlGraphics.get();
  return fn ? fn(instance) : nullptr;
}

HDC QIXOGraphicsDC(GraphicsContext g) {
  auto fn = graphicsDC.get();
  return fn ? fn(g) : nullptr;
}

void QIXOGetGraphicsOrigin(GraphicsContext g, int32_t* h, int32_t* v) {
  if (auto fn = graphicsOrigin.get()) fn(g, h, v);
}

void QIXOInvalidateControl(ControlInstance instance) {
  if (auto fn = invalidateControl.get()) fn(instance);
}

HostWindow getControlWindow(ControlInstance instance) {
  auto fn = controlWindow.get();
  return fn ? fn(instance) : nullptr;
}

HWND QIXOGetWindowHandle(HostWindow window) {
  auto fn = windowHandle.get();
  return fn ? fn(window) : nullptr;
}

HWND QIXOGetControlHandle(ControlInstance instance) {
  auto fn = controlHandle.get();
  return fn ? fn(instance) : nullptr;
}

void QIXOSetAccelerator(ControlInstance instance, HostString caption) {
  if (auto fn = setAccelerator.get()) fn(instance, caption);
}

int32_t QIXOGetWin32Charset() {
  auto fn = win32Charset.get();
  return fn ? fn() : 0;
}

// --- events ----------------------------------------------------------------

typedef uint32_t (*BooleanPointHandler)(ControlInstance, int32_t, int32_t);
typedef void (*PointHandler)(ControlInstance, int32_t, int32_t);

PlainEventHandler plainEventHandler(ControlInstance instance, const EventRecord& event) {
  return reinterpret_cast<PlainEventHandler>(GetEventInstance(instance, event.hostEventWord));
}

void fireEvent(ControlInstance instance, const EventRecord& event) {
  if (auto handler = plainEventHandler(instance, event)) handler(instance);
}

bool fireBooleanEvent(ControlInstance instance, const EventRecord& event, int32_t x, int32_t y) {
  auto handler = reinterpret_cast<BooleanPointHandler>(GetEventInstance(instance, event.hostEventWord));
  return handler ? lowByte(handler(instance, x, y)) : false;
}

void firePointEvent(ControlInstance instance, const EventRecord& event, int32_t x, int32_t y) {
  if (auto handler = reinterpret_cast<PointHandler>(GetEventInstance(instance, event.hostEventWord)))
    handler(instance, x, y);
}

namespace {
// A host coordinate counted from the control's corner, wrapping: the host's
// values may lie anywhere in 32 bits, where a signed difference overflows.
int32_t fromCorner(int32_t coordinate, int16_t corner) {
  return (int32_t)((uint32_t)coordinate - (uint32_t)(int32_t)corner);
}
}  // namespace

bool fireBooleanEventInControl(ControlInstance instance, const EventRecord& event, int32_t x, int32_t y) {
  Rect bounds = {};
  GetControlBounds(instance, &bounds);
  return fireBooleanEvent(instance, event, fromCorner(x, bounds.left), fromCorner(y, bounds.top));
}

void firePointEventInControl(ControlInstance instance, const EventRecord& event, int32_t x, int32_t y) {
  Rect bounds = {};
  GetControlBounds(instance, &bounds);
  firePointEvent(instance, event, fromCorner(x, bounds.left), fromCorner(y, bounds.top));
}

Rect boundsInOffscreen(ControlInstance instance, GraphicsContext g) {
  Rect bounds = {};
  GetControlBounds(instance, &bounds);
  int32_t h = 0, v = 0;
  QIXOGetGraphicsOrigin(g, &h, &v);
  auto movedBack = [](int16_t edge, int32_t origin) {
    return (int16_t)(uint16_t)((uint16_t)edge - (uint16_t)origin);
  };
  bounds.left = movedBack(bounds.left, h);
  bounds.right = movedBack(bounds.right, h);
  bounds.top = movedBack(bounds.top, v);
  bounds.bottom = movedBack(bounds.bottom, v);
  return bounds;
}

void clickMiddle(ControlInstance instance, MouseDownSlot mouseDown, MouseSlot mouseUp) {
  Rect b = {};
  GetControlBounds(instance, &b);
  const int32_t x = (b.left + b.right) / 2, y = (b.top + b.bottom) / 2;  // truncated toward zero
  const LiveInstance live(instance);
  mouseDown(instance, x, y);
  if (!live.alive()) return;  // the user's code closed it: no release follows
  Sleep(10);
  mouseUp(instance, x, y);
}

void followFocus(ControlInstance instance, uint8_t acceptFocus, uint8_t& focused, bool gained,
                 const EventRecord& event) {
  if (gained && !acceptFocus) return;
  // A lost focus takes the ring with it, also when AcceptFocus was turned off
  // while the control had the focus.
  const uint8_t now = gained ? 1 : 0;
  const bool changed = focused != now;
  focused = now;
  if (changed) QIXOInvalidateControl(instance);
  if (acceptFocus) fireEvent(instance, event);
}
