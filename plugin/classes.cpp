// The ten control definition records. The host writes word 15 (the instance-data
// offset) of each at registration, so they are writable and never copied.
#include "plugin/classes.h"

// Builds the static records through which ten controls are described to the host, each tying a
// name and numeric settings to the property, method, event and behaviour tables defined with the
// controls. The records are filled by position, so a value added or dropped in the middle shifts
// all later ones. registrationList gathers their addresses for registration, and the empty
// routines at the end serve as common entries for behaviour tables. COUNT needs a real array whose
// bound is visible, which the header's declarations supply: bevelButtonProperties[19] gives 19,
// while a pointer would give a wrong quotient.
#define COUNT(a) (sizeof(a) / sizeof((a)[0]))

namespace {
constexpr uint32_t flagsPlain = 0xD0;
// Holds the bits of flagsPlain plus 0x108; flagsPanel is this value without 0x80.
constexpr uint32_t flagsFramed = 0x1D8;
constexpr uint32_t flagsPanel = 0x158;
}  // namespace

ControlDefinition bevelButtonClass = {
    pluginInterfaceVersion, "BevelButton", 152, flagsFramed, 172, 173, 60, 22,
    bevelButtonProperties, COUNT(bevelButtonProperties),
    bevelButtonMethods, COUNT(bevelButtonMethods),
    bevelButtonEvents, COUNT(bevelButtonEvents),
    &bevelButtonBehaviour, 0, 0, 0, "ActionSource",
    bevelButtonAttributes, COUNT(bevelButtonAttributes), 0, 0};

// A null table is paired with a count of 0, here for properties, methods and events alike.
ControlDefinition chasingArrowsClass = {
    pluginInterfaceVersion, "ChasingArrows", 20, flagsPlain, 178, 179, 16, 16,
    nullptr, 0, nullptr, 0, nullptr, 0,
    &busyIndicatorBehaviour, 0, 0, 0, nullptr, nullptr, 0, 0, 0};

// Differs from chasingArrowsClass in the name alone, so a change to busyIndicatorBehaviour reaches
// both controls.
ControlDefinition progressWheelClass = {
    pluginInterfaceVersion, "ProgressWheel", 20, flagsPlain, 178, 179, 16, 16,
    nullptr, 0, nullptr, 0, nullptr, 0,
    &busyIndicatorBehaviour, 0, 0, 0, nullptr, nullptr, 0, 0, 0};

ControlDefinition littleArrowsClass = {
    pluginInterfaceVersion, "LittleArrows", 24, flagsPlain, 176, 177, 13, 23,
    nullptr, 0, nullptr, 0,
    stepperArrowsEvents, COUNT(stepperArrowsEvents),
    &stepperArrowsBehaviour, 0, 0, 0, nullptr, nullptr, 0, 0, 0};

// Shares events and behaviour with littleArrowsClass but adds a property table, so the shared
// routines must also suit a control without that property.
ControlDefinition upDownArrowsClass = {
    pluginInterfaceVersion, "UpDownArrows", 24, flagsPlain, 176, 177, 13, 23,
    upDownArrowsProperties, COUNT(upDownArrowsProperties), nullptr, 0,
    stepperArrowsEvents, COUNT(stepperArrowsEvents),
    &stepperArrowsBehaviour, 0, 0, 0, nullptr, nullptr, 0, 0, 0};

ControlDefinition placardClass = {
    pluginInterfaceVersion, "Placard", 12, flagsPanel, 186, 187, 64, 64,
    placardProperties, COUNT(placardProperties), nullptr, 0,
    placardEvents, COUNT(placardEvents),
    &placardBehaviour, 0, 0, 0, nullptr, nullptr, 0, 0, 0};

ControlDefinition separatorClass = {
    pluginInterfaceVersion, "Separator", 4, flagsPlain, 180, 181, 64, 4,
    nullptr, 0, nullptr, 0, nullptr, 0,
    &separatorBehaviour, 0, 0, 0, nullptr, nullptr, 0, 0, 0};

ControlDefinition popupArrowClass = {
    pluginInterfaceVersion, "PopupArrow", 12, flagsPlain, 184, 185, 10, 10,
    popupArrowProperties, COUNT(popupArrowProperties), nullptr, 0,
    popupArrowEvents, COUNT(popupArrowEvents),
    &popupArrowBehaviour, 0, 0, 0, nullptr, nullptr, 0, 0, 0};

ControlDefinition disclosureTriangleClass = {
    pluginInterfaceVersion, "DisclosureTriangle", 24, flagsPlain, 174, 175, 18, 18,
    disclosureTriangleProperties, COUNT(disclosureTriangleProperties), nullptr, 0,
    disclosureTriangleEvents, COUNT(disclosureTriangleEvents),
    &disclosureTriangleBehaviour, 0, 0, 0, nullptr, nullptr, 0, 0, 0};

ControlDefinition imageWellClass = {
    pluginInterfaceVersion, "ImageWell", 36, flagsFramed, 182, 183, 32, 32,
    imageWellProperties, COUNT(imageWellProperties), nullptr, 0,
    imageWellEvents, COUNT(imageWellEvents),
    &imageWellBehaviour, 0, 0, 0, nullptr, nullptr, 0, 0, 0};

// The pointers are const but the records are not, so the host's write at registration lands in the
// records themselves. A new class needs the bound raised here and in the header; a bound larger
// than the list would leave null entries at the end.
ControlDefinition* const registrationList[10] = {
    &bevelButtonClass,   &chasingArrowsClass, &progressWheelClass,     &littleArrowsClass,
    &upDownArrowsClass,  &placardClass,       &separatorClass,         &popupArrowClass,
    &disclosureTriangleClass, &imageWellClass};

// The instance is ignored, so these calls change no state.
void sharedClosing(ControlInstance) {}
void sharedStateChanged(ControlInstance, uint32_t) {}
void* sharedNativeHandle() { return nullptr; }
void sharedOpened(ControlInstance) {}
void sharedSpecialBackground() {}
