// BevelButton: class tables. The model, drawing and interaction fill the
// accessor, method and behaviour entries.
#include "plugin/classes.h"

namespace {
const char* const captionAlignEntries[] = {"=#484", "=#485", "=#486", "=#487"};
const char* const captionPlacementEntries[] = {"=#488", "=#489", "=#490", "=#491", "=#492", "=#493"};
const char* const iconAlignEntries[] = {"=#474", "=#475", "=#476", "=#477", "=#478",
                                        "=#479", "=#480", "=#481", "=#482", "=#483"};
const char* const bevelEntries[] = {"=#468", "=#469", "=#470", "=#241",
                                    "=#240", "=#242", "=#243", "=#244"};
const char* const hasMenuEntries[] = {"=#494", "=#495", "=#496"};
const char* const buttonTypeEntries[] = {"=#471", "=#472", "=#473"};

#define STD STANDARD_ACCESSOR
#define OWN nullptr
#define ENUM(a) sizeof(a) / sizeof(a[0]), a
#define NOENUM 0, nullptr
}  // namespace

PropertyRecord bevelButtonProperties[19] = {
    {"Appearance", "Caption", "String", 0, OWN, OWN, 0, 0, NOENUM},
    {"Appearance", "CaptionAlign", "Integer", 1, STD, OWN, 24, 0, ENUM(captionAlignEntries)},
    {"Appearance", "CaptionPlacement", "Integer", 1, STD, OWN, 28, 0, ENUM(captionPlacementEntries)},
    {"Appearance", "CaptionDelta", "Integer", 1, STD, OWN, 88, 0, NOENUM},
    {"Appearance", "Icon", "Picture", 1, STD, OWN, 76, 0, NOENUM},
    {"Appearance", "IconAlign", "Integer", 1, STD, OWN, 20, 0, ENUM(iconAlignEntries)},
    {"Appearance", "IconDX", "Integer", 1, STD, OWN, 80, 0, NOENUM},
    {"Appearance", "IconDY", "Integer", 1, STD, OWN, 84, 0, NOENUM},
    {"Appearance", "Bevel", "Integer", 1, STD, STD, 92, 0, ENUM(bevelEntries)},
    {"Appearance", "HasMenu", "Integer", 1, STD, STD, 12, 0, ENUM(hasMenuEntries)},
    {"Initial State", "Value", "Boolean", 1, STD, OWN, 34, 0, NOENUM},
    {"Initial State", "MenuValue", "Integer", 1, OWN, OWN, 0, 0, NOENUM},
    {"Behavior", "ButtonType", "integer", 1, STD, STD, 108, 0, ENUM(buttonTypeEntries)},
    {"Behavior", "AcceptFocus", "Boolean", 1, STD, STD, 112, 0, NOENUM},
    {"Font", "TextFont", "string", 1, STD, OWN, 40, 0, NOENUM},
    {"Font", "TextSize", "integer", 1, STD, STD, 44, 0, NOENUM},
    {"Font", "Bold", "boolean", 1, STD, STD, 48, 0, NOENUM},
    {"Font", "Italic", "boolean", 1, STD, STD, 49, 0, NOENUM},
    {"Font", "Underline", "boolean", 1, STD, STD, 50, 0, NOENUM},
};

MethodRecord bevelButtonMethods[8] = {
    {nullptr, nullptr, "DeleteAllRows", 0},
    {nullptr, nullptr, "AddRow(text As String)", 0},
    {nullptr, nullptr, "AddSeparator", 0},
    {nullptr, nullptr, "RemoveRow(row As Integer)", 0},
    {nullptr, nullptr, "InsertRow(row As Integer, text As String)", 0},
    {nullptr, nullptr, "List(row As Integer) As String", 0},
    {nullptr, nullptr, "addActionNotificationReceiver(receiver As actionNotificationReceiver)", 0},
    {nullptr, nullptr, "removeActionNotificationReceiver(receiver As actionNotificationReceiver)", 0},
};

EventRecord bevelButtonEvents[5] = {
    {"MouseUp(X As Integer, Y As Integer) As Boolean", 0},
    {"MouseDown(X As Integer, Y As Integer) As Boolean", 0},
    {"Action", 0},
    {"GotFocus", 0},
    {"LostFocus", 0},
};

AttributeRecord bevelButtonAttributes[1] = {{"ActionSource", "%1 pressed"}};

BehaviourTable bevelButtonBehaviour = {};
