// Wrappers of the host's named entry points. Each resolves its name through the
// host resolver at its first call, keeps a non-null answer and asks again while
// the answer is null; while the entry point is missing it returns its fallback.
#pragma once

#include <windows.h>

#include "plugin/classes.h"
#include "plugin/records.h"

typedef void* (*HostResolver)(const char* name);

// The resolver slot, written by QIXOPluginMain before anything else.
void setHostResolver(HostResolver resolver);
// Looks a name up through the stored resolver; null when there is none.
void* resolveHostEntry(const char* name);

double QIXOGetQXVersion();
bool QIXOinRuntime();
void PluginRegisterControl(ControlDefinition* record);
HostString PluginDefaultControlFont();  // owned
int32_t PluginDefaultControlFontSize();
HostString PluginDefaultControlCaption();                  // owned
HostString PluginInterpretConstantValue(HostString text);  // owned
// The lock wrappers hold what they are given, the unlock wrappers give back
// only what their lock took (or an owned result): without the lock entry point
// a hold takes no lock, and its release gives nothing back.
void QIXOLockString(HostString s);
void QIXOUnlockString(HostString s);
// A lock taken for the caller of an accessor or method, who gives it back
// itself: without the lock entry point it takes none, and holds nothing.
void lockStringForCaller(HostString s);
// Gives back an owned result that is never kept, such as a graphics context
// or an exception object: always through the unlock entry point, whatever
// holds were taken without a lock.
void releaseOwnedObject(HostObject o);
void QIXOLockObject(HostObject o);
void QIXOUnlockObject(HostObject o);
void lockPictureDescription(HostPicture picture, void* description);
void unlockPictureDescription(HostPicture picture);
void drawPicturePrimitive(HDC dc, HostPicture picture, const Rect* destination, uint32_t flag);
const char* StringGetCString(HostString s);
uint32_t QIXOGetStringEncoding(HostString s);
void* GetEventInstance(ControlInstance instance, uint32_t hostEventWord);
void* GetInterfaceRoutine(HostObject object, const char* interfaceName, const char* method);
void* QIXOLoadGlobalMethod(void* context, const char* declaration);
HostObject PluginNewInstance(const char* className);  // owned
void RuntimeRaiseException(HostObject exception);
void GetControlBounds(ControlInstance instance, Rect* bounds);
bool GetControlVisible(ControlInstance instance);
bool GetTabPanelVisible(ControlInstance instance);
bool QIXOGetControlEnabled(ControlInstance instance);
GraphicsContext QIXOGetControlGraphics(ControlInstance instance);  // owned
HDC QIXOGraphicsDC(GraphicsContext g);
void QIXOGetGraphicsOrigin(GraphicsContext g, int32_t* h, int32_t* v);
void QIXOInvalidateControl(ControlInstance instance);
HostWindow getControlWindow(ControlInstance instance);
HWND QIXOGetWindowHandle(HostWindow window);
HWND QIXOGetControlHandle(ControlInstance instance);
void QIXOSetAccelerator(ControlInstance instance, HostString caption);
int32_t QIXOGetWin32Charset();

// The graphics context a drawing uses: the one it was given or, when there is
// none, the control's own, fetched here and released when the drawing ends.
class DrawingGraphics {
 public:
  DrawingGraphics(ControlInstance instance, GraphicsContext given)
      : own_(given ? nullptr : QIXOGetControlGraphics(instance)), context_(given ? given : own_) {}
  ~DrawingGraphics() {
    if (own_) releaseOwnedObject(own_);
  }
  DrawingGraphics(const DrawingGraphics&) = delete;
  DrawingGraphics& operator=(const DrawingGraphics&) = delete;
  // Null when none was given and the host has none to lend.
  GraphicsContext get() const { return context_; }

 private:
  GraphicsContext own_;
  GraphicsContext context_;
};

// The user's handler of an event without parameters, or null when none is attached.
typedef void (*PlainEventHandler)(ControlInstance);
PlainEventHandler plainEventHandler(ControlInstance instance, const EventRecord& event);

// Event firing: asks the host for the user's handler of the event and calls it
// with the control instance first. A missing handler does nothing, and an event
// with a Boolean result then counts as false.
void fireEvent(ControlInstance instance, const EventRecord& event);
bool fireBooleanEvent(ControlInstance instance, const EventRecord& event, int32_t x, int32_t y);
void firePointEvent(ControlInstance instance, const EventRecord& event, int32_t x, int32_t y);
// The same with a point in window coordinates, passed on counted from the
// top-left corner of the control's bounds.
bool fireBooleanEventInControl(ControlInstance instance, const EventRecord& event, int32_t x, int32_t y);
void firePointEventInControl(ControlInstance instance, const EventRecord& event, int32_t x, int32_t y);

// Slots that pass the mouse on to the user's MouseDown, MouseDrag and MouseUp
// of a table of MOUSE_EVENT_DECLARATIONS, in the control's own coordinates.
template <EventRecord (&events)[3]>
HostBoolean userMouseDown(ControlInstance instance, int32_t x, int32_t y) {
  return fireBooleanEventInControl(instance, events[MouseEvent::MouseDown], x, y);
}
template <EventRecord (&events)[3]>
void userMouseDrag(ControlInstance instance, int32_t x, int32_t y) {
  firePointEventInControl(instance, events[MouseEvent::MouseDrag], x, y);
}
template <EventRecord (&events)[3]>
void userMouseUp(ControlInstance instance, int32_t x, int32_t y) {
  firePointEventInControl(instance, events[MouseEvent::MouseUp], x, y);
}

// Bounds in the coordinates of an off-screen context: its origin, as
// QIXOGetGraphicsOrigin reports it, taken off each edge in 16-bit arithmetic
// (only the low 16 bits of the origin count, and nothing overflows).
Rect boundsInOffscreen(ControlInstance instance, GraphicsContext g);

// A key that clicks a focused control: its own mouseDown at the middle of
// the bounds, the pressed look held for 10 ms, then its mouseUp there.
void clickMiddle(ControlInstance instance, MouseDownSlot mouseDown, MouseSlot mouseUp);
// Whether a key is one that clicks a focused control: space or return.
inline bool clicksFocused(int32_t charCode) { return charCode == keySpace || charCode == keyReturn; }

// A focus notice for a control that takes the focus only while `acceptFocus`
// is set: records it in `focused`, asks for a redraw when that changes the
// look and fires `event`. A gained focus without `acceptFocus` changes
// nothing; a lost one always clears `focused`.
void followFocus(ControlInstance instance, uint8_t acceptFocus, uint8_t& focused, bool gained,
                 const EventRecord& event);
