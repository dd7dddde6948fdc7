// What the control classes share: the interface version and flags of their
// definition records, the registration list and the routines that do nothing.
#pragma once

#include "plugin/records.h"

constexpr uint32_t pluginInterfaceVersion = 9;

// The flags words of the definition records: a plain control, one with a
// frame, a panel.
constexpr uint32_t flagsPlain = 0xD0;
constexpr uint32_t flagsFramed = 0x1D8;
constexpr uint32_t flagsPanel = 0x158;

// The registration list, in the order the host receives it. Each control's
// file defines its record (`<name>Class`) with its tables.
extern ControlDefinition* const registrationList[];
extern const uint32_t registrationCount;

// Shared behaviour routines: `closing` and `stateChanged` have no effect in any
// control, and no control has a native handle.
void sharedClosing(ControlInstance);
void sharedStateChanged(ControlInstance, uint32_t);
void* sharedNativeHandle();
// `opened` and `specialBackground` are filled only with routines that do nothing.
void sharedOpened(ControlInstance);
void sharedSpecialBackground();

// The three mouse events that Placard, PopupArrow and ImageWell declare, and
// their places in each of those event tables.
#define MOUSE_EVENT_DECLARATIONS                                                                           \
  {"MouseDown(X As Integer, Y As Integer) As Boolean", 0}, {"MouseDrag(X As Integer, Y As Integer)", 0}, { \
    "MouseUp(X As Integer, Y As Integer)", 0                                                               \
  }
namespace MouseEvent {
enum : uint32_t { MouseDown = 0, MouseDrag = 1, MouseUp = 2, count = 3 };
}
