// DisclosureTriangle: opens and closes a section of a window.
#include "plugin/classes.h"

namespace {
const char* const facingEntries[] = {"=#497", "=#498"};
}

PropertyRecord disclosureTriangleProperties[3] = {
    {"Initial State", "Value", "Boolean", 0, STANDARD_ACCESSOR, nullptr, 12, 0, 0, nullptr},
    {"Appearance", "Facing", "Integer", 1, STANDARD_ACCESSOR, STANDARD_ACCESSOR, 4, 0, 2, facingEntries},
    {"Behavior", "AcceptFocus", "Boolean", 0, STANDARD_ACCESSOR, STANDARD_ACCESSOR, 15, 0, 0, nullptr},
};

EventRecord disclosureTriangleEvents[3] = {{"Action", 0}, {"GotFocus", 0}, {"LostFocus", 0}};

BehaviourTable disclosureTriangleBehaviour = {};
