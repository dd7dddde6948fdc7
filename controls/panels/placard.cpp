// Placard: a framed panel, raised or pressed in.
#include "plugin/classes.h"

PropertyRecord placardProperties[1] = {
    {"Initial State", "Value", "Boolean", 1, STANDARD_ACCESSOR, nullptr, 8, 0, 0, nullptr},
};

EventRecord placardEvents[3] = {MOUSE_EVENT_DECLARATIONS};

BehaviourTable placardBehaviour = {};
