// Control definition records: the word-by-word formats the host reads when it
// registers a control class, and the shared types of every callback.
#pragma once

#include <cstddef>
#include <cstdint>

// A rectangle in the coordinates of the control's window; right and bottom are
// exclusive. Note the order: top, left, bottom, right.
struct Rect {
  int16_t top;
  int16_t left;
  int16_t bottom;
  int16_t right;
};
static_assert(sizeof(Rect) == 8, "Rect is four 16-bit values");

struct Point {
  int16_t v;
  int16_t h;
};
static_assert(sizeof(Point) == 4, "Point is two 16-bit values");

// Opaque host handles.
typedef void* ControlInstance;
typedef void* HostString;
typedef void* HostObject;
typedef void* HostPicture;
typedef void* GraphicsContext;
typedef void* HostWindow;

// The standard accessor: the host reads or writes the field itself.
#define STANDARD_ACCESSOR ((void*)(intptr_t)-1)

struct PropertyRecord {
  const char* group;
  const char* name;
  const char* type;
  uint32_t flags;
  void* getter;  // entry or STANDARD_ACCESSOR
  void* setter;  // entry or STANDARD_ACCESSOR
  uint32_t parameter;
  uint32_t reserved;
  uint32_t enumCount;
  const char* const* enumEntries;
};
static_assert(sizeof(PropertyRecord) == 40, "property record is 10 words");

struct MethodRecord {
  void* function;
  void* assignFunction;
  const char* declaration;
  uint32_t flags;
};
static_assert(sizeof(MethodRecord) == 16, "method record is 4 words");

struct EventRecord {
  const char* declaration;
  uint32_t hostEventWord;  // written by the host at registration
};
static_assert(sizeof(EventRecord) == 8, "event record is 2 words");

struct AttributeRecord {
  const char* name;
  const char* value;
};
static_assert(sizeof(AttributeRecord) == 8, "attribute record is 2 words");

// A Boolean handed to the host: the whole 32-bit word is 0 or 1, since the host
// may test the full return register.
typedef uint32_t HostBoolean;

// The character codes keyDown receives for the keys the controls and the host
// use: the host passes the arrow keys as control characters, not as virtual
// keys.
enum HostKey : int32_t {
  keyReturn = 13,
  keyLeftArrow = 28,
  keyRightArrow = 29,
  keyUpArrow = 30,
  keyDownArrow = 31,
  keySpace = 32
};

// Behaviour slots; every entry is cdecl and takes the control instance first.
typedef void (*CreateSlot)(ControlInstance);
typedef void (*PaintSlot)(ControlInstance, GraphicsContext);
typedef HostBoolean (*MouseDownSlot)(ControlInstance, int32_t x, int32_t y);
typedef void (*MouseSlot)(ControlInstance, int32_t x, int32_t y);
typedef HostBoolean (*KeyDownSlot)(ControlInstance, int32_t charCode, uint32_t, uint32_t);
typedef void (*StateSlot)(ControlInstance, uint32_t state);
typedef void* (*NativeHandleSlot)();
typedef void (*NoArgSlot)();
typedef HostBoolean (*AcceptsFocusSlot)(ControlInstance);

// What the slots receive and where they draw.
// - Coordinates: every point a slot receives (mouseDown, mouseDrag, mouseUp,
//   mouseMove) and the bounds GetControlBounds reports are window coordinates.
//   User events that carry a point get it counted from the control's top-left
//   instead (fireBooleanEventInControl, firePointEventInControl). keyDown
//   receives a character code (HostKey), not a virtual key.
// - paint: the context is a redraw context whose device (0, 0) is the
//   control's top-left corner, with the window origin set so that drawing uses
//   window coordinates; the control's own context (QIXOGetControlGraphics) is
//   the same. Clip regions are in device coordinates, so they are moved by the
//   bounds.
// - paintOffscreen: an off-screen context, addressed in its own device
//   coordinates; QIXOGetGraphicsOrigin reports where its origin lies.
//   ChasingArrows, ProgressWheel and BevelButton take that origin off their
//   bounds; the other controls draw at their bounds as given. Clip regions are
//   not moved.
// - Feedback: a press's look is drawn at once into the control's own graphics
//   context (DrawingGraphics with none given) during mouseDown and mouseDrag,
//   and for the 10 ms flash of a key that clicks; the steppers and BevelButton
//   also draw the released look at once at mouseUp, and the busy indicators
//   draw each idle step the same way. Every other change (a property set, the
//   focus, the hot state, DisclosureTriangle's release) only asks for a redraw
//   with QIXOInvalidateControl, and the host calls paint later.
struct BehaviourTable {
  CreateSlot create;              // 0
  CreateSlot destroy;             // 1
  PaintSlot paint;                // 2
  MouseDownSlot mouseDown;        // 3
  MouseSlot mouseDrag;            // 4
  MouseSlot mouseUp;              // 5
  CreateSlot focusGained;         // 6
  CreateSlot focusLost;           // 7
  KeyDownSlot keyDown;            // 8
  CreateSlot opened;              // 9
  CreateSlot closing;             // 10
  CreateSlot idle;                // 11
  PaintSlot paintOffscreen;       // 12
  NoArgSlot specialBackground;    // 13
  CreateSlot constantChanged;     // 14
  CreateSlot placedInEditor;      // 15
  CreateSlot mouseEnter;          // 16
  CreateSlot mouseExit;           // 17
  MouseSlot mouseMove;            // 18
  StateSlot stateChanged;         // 19
  CreateSlot actionRequested;     // 20
  NativeHandleSlot nativeHandle;  // 21
  void* unused22;
  void* unused23;
  void* unused24;
  AcceptsFocusSlot acceptsFocus;  // 25
  void* unused26;
  void* unused27;
};
static_assert(sizeof(BehaviourTable) == 28 * 4, "behaviour table is 28 slots");
static_assert(offsetof(BehaviourTable, acceptsFocus) == 25 * 4, "slot 25");

struct ControlDefinition {
  uint32_t version;
  const char* className;
  uint32_t dataSize;
  uint32_t flags;
  uint32_t toolbarIcon;
  uint32_t toolbarPressedIcon;
  uint32_t defaultWidth;
  uint32_t defaultHeight;
  PropertyRecord* properties;
  uint32_t propertyCount;
  MethodRecord* methods;
  uint32_t methodCount;
  EventRecord* events;
  uint32_t eventCount;
  BehaviourTable* behaviour;
  uint32_t instanceDataOffset;  // written by the host at registration
  uint32_t reserved16;
  uint32_t reserved17;
  const char* interfaces;
  AttributeRecord* attributes;
  uint32_t attributeCount;
  uint32_t reserved21;
  uint32_t reserved22;
};
static_assert(sizeof(ControlDefinition) == 23 * 4, "definition record is 23 words");
static_assert(offsetof(ControlDefinition, instanceDataOffset) == 15 * 4, "word 15");
static_assert(offsetof(ControlDefinition, interfaces) == 18 * 4, "word 18");

static_assert(sizeof(void*) == 4, "the plugin is a 32-bit library");

// The number of entries of a table, for the counts beside it in a record.
template <class T, size_t n>
constexpr uint32_t countOf(T (&)[n]) {
  return n;
}

// The instance data of a control: the control instance plus word 15 of its
// class's record, read afresh at every call.
inline void* instanceDataOf(ControlInstance instance, const ControlDefinition& record) {
  return static_cast<char*>(instance) + *(volatile const uint32_t*)&record.instanceDataOffset;
}

template <class Data>
inline Data* dataOf(ControlInstance instance, const ControlDefinition& record) {
  return static_cast<Data*>(instanceDataOf(instance, record));
}
