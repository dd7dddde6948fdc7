// LittleArrows and UpDownArrows: one behaviour table and one event table.
#include "plugin/classes.h"

PropertyRecord upDownArrowsProperties[1] = {
    {"Behavior", "AcceptFocus", "Boolean", 0, STANDARD_ACCESSOR, STANDARD_ACCESSOR, 4, 0, 0, nullptr},
};

EventRecord stepperArrowsEvents[4] = {{"Up", 0}, {"Down", 0}, {"GainedFocus", 0}, {"LostFocus", 0}};

BehaviourTable stepperArrowsBehaviour = {};
