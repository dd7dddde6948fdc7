// The ten control classes: their definition records (in plugin/classes.cpp) and
// the tables that each control's own file provides.
#pragma once

#include "plugin/records.h"

constexpr uint32_t pluginInterfaceVersion = 9;

extern ControlDefinition bevelButtonClass;
extern ControlDefinition chasingArrowsClass;
extern ControlDefinition progressWheelClass;
extern ControlDefinition littleArrowsClass;
extern ControlDefinition upDownArrowsClass;
extern ControlDefinition placardClass;
extern ControlDefinition separatorClass;
extern ControlDefinition popupArrowClass;
extern ControlDefinition disclosureTriangleClass;
extern ControlDefinition imageWellClass;

// The registration list, in the order the host receives it.
extern ControlDefinition* const registrationList[10];

// Tables provided by the controls.
extern PropertyRecord bevelButtonProperties[19];
extern MethodRecord bevelButtonMethods[8];
extern EventRecord bevelButtonEvents[5];
extern AttributeRecord bevelButtonAttributes[1];
extern BehaviourTable bevelButtonBehaviour;

extern BehaviourTable busyIndicatorBehaviour;  // ChasingArrows and ProgressWheel

extern PropertyRecord upDownArrowsProperties[1];
extern EventRecord stepperArrowsEvents[4];     // LittleArrows and UpDownArrows
extern BehaviourTable stepperArrowsBehaviour;  // LittleArrows and UpDownArrows

extern PropertyRecord placardProperties[1];
extern EventRecord placardEvents[3];
extern BehaviourTable placardBehaviour;

extern BehaviourTable separatorBehaviour;

extern PropertyRecord popupArrowProperties[1];
extern EventRecord popupArrowEvents[3];
extern BehaviourTable popupArrowBehaviour;

extern PropertyRecord disclosureTriangleProperties[3];
extern EventRecord disclosureTriangleEvents[3];
extern BehaviourTable disclosureTriangleBehaviour;

extern PropertyRecord imageWellProperties[1];
extern EventRecord imageWellEvents[3];
extern BehaviourTable imageWellBehaviour;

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
enum : uint32_t { MouseDown = 0, MouseDrag = 1, MouseUp = 2 };
}
