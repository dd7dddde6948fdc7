// ImageWell: a picture in a sunken white well.
#include "plugin/classes.h"

PropertyRecord imageWellProperties[1] = {
    {"Appearance", "Image", "Picture", 1, STANDARD_ACCESSOR, nullptr, 28, 0, 0, nullptr},
};

EventRecord imageWellEvents[3] = {MOUSE_EVENT_DECLARATIONS};

BehaviourTable imageWellBehaviour = {};
