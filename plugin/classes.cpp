// The registration list: every control definition record, in the order the
// host receives them. The host writes word 15 (the instance-data offset) of
// each at registration, so the records are writable and never copied.
#include "plugin/classes.h"

// Each record is defined beside its control, with its tables and data size.
extern ControlDefinition bevelButtonClass, chasingArrowsClass, progressWheelClass, littleArrowsClass,
    upDownArrowsClass, placardClass, separatorClass, popupArrowClass, disclosureTriangleClass, imageWellClass;

ControlDefinition* const registrationList[] = {
    &bevelButtonClass, &chasingArrowsClass, &progressWheelClass, &littleArrowsClass,       &upDownArrowsClass,
    &placardClass,     &separatorClass,     &popupArrowClass,    &disclosureTriangleClass, &imageWellClass};
const uint32_t registrationCount = countOf(registrationList);

// The instance is ignored, so these calls change no state.
void sharedClosing(ControlInstance) {}
void sharedStateChanged(ControlInstance, uint32_t) {}
void* sharedNativeHandle() { return nullptr; }
void sharedOpened(ControlInstance) {}
void sharedSpecialBackground() {}
