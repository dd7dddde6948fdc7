// PopupArrow: the pop-up menu glyph.
#include "plugin/classes.h"

namespace {
const char* const facingEntries[] = {"=#499", "=#500", "=#501", "=#502",
                                     "=#503", "=#504", "=#505", "=#506"};
}

PropertyRecord popupArrowProperties[1] = {
    {"Appearance", "Facing", "Integer", 1, STANDARD_ACCESSOR, STANDARD_ACCESSOR, 4, 0, 8, facingEntries},
};

EventRecord popupArrowEvents[3] = {MOUSE_EVENT_DECLARATIONS};

BehaviourTable popupArrowBehaviour = {};
