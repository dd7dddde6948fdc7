// BevelButton: the model (life cycle, property accessors, the list of menu
// rows and its methods) and the class tables.
#include "controls/bevel/bevel_button.h"

#include <cstdlib>

#include "plugin/host_services.h"
#include "plugin/live_instances.h"

// Keeps the state of one bevel button and gives the host the tables through which it creates,
// reads, changes and calls it. bevelButtonClass ties the property, method, event and behaviour
// tables together; a call arriving through one of them fetches the BevelData of its instance,
// works on it and, where the look changes, asks for a redraw that ends in drawBevelButton. The
// caption, the font, the icon and the row texts are held under host locks that are given back on
// replacement, on removal or at destroy. Menu rows form a singly linked list owned by the
// instance. Create and destroy are a pair, attaching and detaching the toolbar theme that the
// buttons share.
ClassTheme toolbarTheme = {L"Toolbar", nullptr, 0};

namespace {

// --- caption -------------------------------------------------------------------

// The host takes the keyboard shortcut from the caption with any project
// constant resolved; the drawing interprets the caption again at each redraw.
void applyCaption(ControlInstance instance, BevelData& d) {
  QIXOInvalidateControl(instance);
  // The interpreted text is a separate result, used for the accelerator and then unlocked here.
  // d.Caption keeps the raw form, so a later constant change can be resolved afresh.
  HostString text = PluginInterpretConstantValue(d.Caption);
  QIXOSetAccelerator(instance, text);
  QIXOUnlockString(text);
}

// --- life cycle ------------------------------------------------------------------

void bevelCreate(ControlInstance instance) {
  // rows, receivers and Icon are not set here, so the code counts on the instance data starting
  // out zeroed: a null there means an empty list or no icon.
  BevelData* d = bevelData(instance);
  // The default caption and font are stored without a lock call but unlocked on replacement and at
  // destroy, so these calls are relied on to hand over a lock with the string.
  d->Caption = PluginDefaultControlCaption();
  d->CaptionPlacement = 1;
  d->CaptionAlign = centredCaption;
  d->TextFont = PluginDefaultControlFont();
  d->TextSize = PluginDefaultControlFontSize();
  d->hot = 0;
  d->userTracking = 0;
  d->AcceptFocus = 0;
  attachClassTheme(toolbarTheme);
  instanceCreated(instance);
}

// Gives back the description hold and then the object lock, the reverse of the order in which
// setIcon takes them. d.Icon still points at the picture afterwards, so the caller must overwrite
// it at once.
void releaseIcon(BevelData& d) {
  if (!d.Icon) return;
  unlockPictureDescription(d.Icon);
  QIXOUnlockObject(d.Icon);
}

// The head moves on before its row is freed, so d.rows is never left pointing at freed memory and
// ends null. The list can be filled again afterwards, as after DeleteAllRows.
void deleteAllRows(BevelData& d) {
  while (MenuRow* row = d.rows) {
    d.rows = row->next;
    QIXOUnlockString(row->text);
    free(row);
  }
}

void bevelDestroy(ControlInstance instance) {
  BevelData* d = bevelData(instance);
  QIXOUnlockString(d->Caption);
  d->Caption = nullptr;
  QIXOUnlockString(d->TextFont);
  d->TextFont = nullptr;
  deleteAllRows(*d);
  // The receivers are unlocked and their list freed by the interaction code, which also adds and
  // removes them.
  releaseReceivers(*d);
  releaseIcon(*d);
  d->Icon = nullptr;
  detachClassTheme(toolbarTheme);
  instanceDestroyed(instance);
}

void bevelPlacedInEditor(ControlInstance instance) {
  BevelData* d = bevelData(instance);
  QIXOUnlockString(d->TextFont);
  d->TextFont = PluginDefaultControlFont();
  d->TextSize = PluginDefaultControlFontSize();
}

// The stored caption has not changed, but the constant it may name has, so the accelerator is
// worked out again.
void bevelConstantChanged(ControlInstance instance) { applyCaption(instance, *bevelData(instance)); }

void bevelPaint(ControlInstance instance, GraphicsContext g) {
  Rect bounds = {};
  GetControlBounds(instance, &bounds);
  drawBevelButton(instance, g, *bevelData(instance), bounds, false);
}

// Drawn in the context's own coordinates: its origin is taken off the bounds.
void bevelPaintOffscreen(ControlInstance instance, GraphicsContext g) {
  const Rect bounds = boundsInOffscreen(instance, g);
  drawBevelButton(instance, g, *bevelData(instance), bounds, true);
}

// --- property accessors --------------------------------------------------------------

uint32_t getCaption(ControlInstance instance, uint32_t) {
  // The caller gets a lock of its own, while the button's lock stays with the Caption field.
  HostString caption = bevelData(instance)->Caption;
  lockStringForCaller(caption);
  return (uint32_t)(uintptr_t)caption;
}

void setCaption(ControlInstance instance, uint32_t, uint32_t value) {
  BevelData* d = bevelData(instance);
  QIXOUnlockString(d->Caption);
  d->Caption = (HostString)(uintptr_t)value;
  QIXOLockString(d->Caption);
  applyCaption(instance, *d);
}

// CaptionAlign, CaptionPlacement, CaptionDelta, IconAlign, IconDX and IconDY:
// the 32-bit field at the parameter's offset, then a redraw.
void setLayoutField(ControlInstance instance, uint32_t offset, uint32_t value) {
  // The offset comes from the AT() column of the property table, for example 80 for IconDX. It
  // suits 32-bit fields only: used for Value at 34, the write would cover bytes 34 to 37 and reach
  // into the rows pointer at 36.
  auto* field = reinterpret_cast<uint8_t*>(bevelData(instance)) + offset;
  *reinterpret_cast<int32_t*>(field) = (int32_t)value;
  QIXOInvalidateControl(instance);
}

void setValue(ControlInstance instance, uint32_t, uint32_t value) {
  bevelData(instance)->Value = (uint8_t)value;
  QIXOInvalidateControl(instance);
}

void setIcon(ControlInstance instance, uint32_t, uint32_t value) {
  BevelData* d = bevelData(instance);
  releaseIcon(*d);
  HostPicture picture = (HostPicture)(uintptr_t)value;
  d->Icon = picture;
  QIXOLockObject(picture);
  // The description is filled into d->iconDescription and is held only for a real picture; a null
  // value leaves the button without an icon.
  if (picture) lockPictureDescription(picture, d->iconDescription);
  QIXOInvalidateControl(instance);
}

uint32_t getMenuValue(ControlInstance instance, uint32_t) {
  // The 16-bit value is sign-extended, so a stored -1 is returned as 0xFFFFFFFF.
  return (uint32_t)(int32_t)bevelData(instance)->MenuValue;
}

void setMenuValue(ControlInstance instance, uint32_t, uint32_t value) {
  // Only the low 16 bits are kept: 65537 is stored as 1 and 40000 as -25536. A 32-bit write here
  // would also run over Value, at offset 34.
  bevelData(instance)->MenuValue = (int16_t)(uint16_t)value;
}

void setTextFont(ControlInstance instance, uint32_t, uint32_t value) {
  BevelData* d = bevelData(instance);
  QIXOUnlockString(d->TextFont);
  d->TextFont = (HostString)(uintptr_t)value;
  QIXOLockString(d->TextFont);
}

// --- menu rows --------------------------------------------------------------------------

// The row with this index, counting from 0; null for a negative index or one
// at or beyond the row count.
MenuRow* rowAt(BevelData& d, int32_t index) {
  if (index < 0) return nullptr;
  MenuRow* row = d.rows;
  // With two rows and index 2, the second step makes row null and the loop stops, so an index
  // equal to the count gives null.
  for (int32_t i = 0; row && i < index; ++i) row = row->next;
  return row;
}

MenuRow* newRow(HostString text, bool separator) {
  auto* row = static_cast<MenuRow*>(malloc(sizeof(MenuRow)));
  // Checked before the text is locked, so a failed allocation leaves no lock behind.
  if (!row) return nullptr;  // no memory: the row is not added
  row->next = nullptr;
  row->text = text;
  row->separator = separator;
  QIXOLockString(text);
  return row;
}

void appendRow(BevelData& d, HostString text, bool separator) {
  MenuRow* row = newRow(text, separator);
  if (!row) return;
  // link points at the pointer to be filled rather than at a row, so an empty list, where that
  // pointer is d.rows, needs no case of its own.
  MenuRow** link = &d.rows;
  while (*link) link = &(*link)->next;
  *link = row;
}

// Raises nothing if the exception object could not be made. Callers still return by themselves
// afterwards, as they have no row to work on.
void raiseOutOfBounds() {
  HostObject exception = PluginNewInstance("OutOfBoundsException");
  if (exception) RuntimeRaiseException(exception);
  releaseOwnedObject(exception);
}

void methodDeleteAllRows(ControlInstance instance) { deleteAllRows(*bevelData(instance)); }

void methodAddRow(ControlInstance instance, HostString text) { appendRow(*bevelData(instance), text, false); }

void methodAddSeparator(ControlInstance instance) { appendRow(*bevelData(instance), nullptr, true); }

// An index outside the list is ignored without an exception, unlike in List.
void methodRemoveRow(ControlInstance instance, int32_t index) {
  BevelData* d = bevelData(instance);
  if (index < 0) return;
  MenuRow** link = &d->rows;
  // Stops at the pointer that leads to the row, either d->rows or the next field of the row
  // before, so removing row 0 also updates the head.
  for (int32_t i = 0; *link && i < index; ++i) link = &(*link)->next;
  MenuRow* row = *link;
  if (!row) return;
  *link = row->next;
  QIXOUnlockString(row->text);
  free(row);
}

void methodInsertRow(ControlInstance instance, int32_t index, HostString text) {
  BevelData* d = bevelData(instance);
  MenuRow* row = newRow(text, false);
  if (!row) return;
  // Walk while the count is below the index and rows remain; link after the
  // last row passed, or at the head when none was.
  MenuRow* passed = nullptr;
  MenuRow* next = d->rows;
  // With rows A, B, C and index 1, passed ends at A and the new row goes between A and B. An index
  // of 0 or less inserts at the head, and one beyond the count appends.
  for (int32_t i = 0; i < index && next; ++i) {
    passed = next;
    next = next->next;
  }
  MenuRow** link = passed ? &passed->next : &d->rows;
  row->next = *link;
  *link = row;
}

HostString methodList(ControlInstance instance, int32_t index) {
  MenuRow* row = rowAt(*bevelData(instance), index);
  if (!row) {
    raiseOutOfBounds();
    return nullptr;
  }
  // Locked for the caller, since the row keeps its own lock and may be removed while the caller
  // still uses the text. A separator without text returns null.
  lockStringForCaller(row->text);
  return row->text;
}

void methodAssignList(ControlInstance instance, int32_t index, HostString text) {
  MenuRow* row = rowAt(*bevelData(instance), index);
  if (!row) {
    raiseOutOfBounds();
    return;
  }
  // The new text is locked before the old one is unlocked, so assigning a row its own text cannot
  // drop the last lock on it in between. The separator mark is left as it was.
  QIXOLockString(text);
  QIXOUnlockString(row->text);
  row->text = text;
}

const char* const captionAlignEntries[] = {"=#484", "=#485", "=#486", "=#487"};
const char* const captionPlacementEntries[] = {"=#488", "=#489", "=#490", "=#491", "=#492", "=#493"};
const char* const iconAlignEntries[] = {"=#474", "=#475", "=#476", "=#477", "=#478",
                                        "=#479", "=#480", "=#481", "=#482", "=#483"};
const char* const bevelEntries[] = {"=#468", "=#469", "=#470", "=#241", "=#240", "=#242", "=#243", "=#244"};
const char* const hasMenuEntries[] = {"=#494", "=#495", "=#496"};
const char* const buttonTypeEntries[] = {"=#471", "=#472", "=#473"};

#define STD STANDARD_ACCESSOR
#define OWN(f) ((void*)(f))
// Fills two neighbouring columns, the count and the array, so it needs a real array and not a
// pointer. NOENUM fills the same two.
#define ENUM(a) sizeof(a) / sizeof(a[0]), a
#define NOENUM 0, nullptr
#define AT(field) offsetof(BevelData, field)

}  // namespace

// STD with an AT() offset leaves the access to the host; OWN is used where a write must also
// redraw, handle locks or convert the width. Caption and MenuValue pass offset 0 because their
// accessors name the field themselves.
PropertyRecord bevelButtonProperties[] = {
    {"Appearance", "Caption", "String", 0, OWN(getCaption), OWN(setCaption), 0, 0, NOENUM},
    {"Appearance", "CaptionAlign", "Integer", 1, STD, OWN(setLayoutField), AT(CaptionAlign), 0,
     ENUM(captionAlignEntries)},
    {"Appearance", "CaptionPlacement", "Integer", 1, STD, OWN(setLayoutField), AT(CaptionPlacement), 0,
     ENUM(captionPlacementEntries)},
    {"Appearance", "CaptionDelta", "Integer", 1, STD, OWN(setLayoutField), AT(CaptionDelta), 0, NOENUM},
    {"Appearance", "Icon", "Picture", 1, STD, OWN(setIcon), AT(Icon), 0, NOENUM},
    {"Appearance", "IconAlign", "Integer", 1, STD, OWN(setLayoutField), AT(IconAlign), 0, ENUM(iconAlignEntries)},
    {"Appearance", "IconDX", "Integer", 1, STD, OWN(setLayoutField), AT(IconDX), 0, NOENUM},
    {"Appearance", "IconDY", "Integer", 1, STD, OWN(setLayoutField), AT(IconDY), 0, NOENUM},
    {"Appearance", "Bevel", "Integer", 1, STD, STD, AT(Bevel), 0, ENUM(bevelEntries)},
    {"Appearance", "HasMenu", "Integer", 1, STD, STD, AT(HasMenu), 0, ENUM(hasMenuEntries)},
    {"Initial State", "Value", "Boolean", 1, STD, OWN(setValue), AT(Value), 0, NOENUM},
    {"Initial State", "MenuValue", "Integer", 1, OWN(getMenuValue), OWN(setMenuValue), 0, 0, NOENUM},
    {"Behavior", "ButtonType", "integer", 1, STD, STD, AT(ButtonType), 0, ENUM(buttonTypeEntries)},
    {"Behavior", "AcceptFocus", "Boolean", 1, STD, STD, AT(AcceptFocus), 0, NOENUM},
    {"Font", "TextFont", "string", 1, STD, OWN(setTextFont), AT(TextFont), 0, NOENUM},
    {"Font", "TextSize", "integer", 1, STD, STD, AT(TextSize), 0, NOENUM},
    {"Font", "Bold", "boolean", 1, STD, STD, AT(Bold), 0, NOENUM},
    {"Font", "Italic", "boolean", 1, STD, STD, AT(Italic), 0, NOENUM},
    {"Font", "Underline", "boolean", 1, STD, STD, AT(Underline), 0, NOENUM},
};

// List has two entries, one to read and one to assign. The soak finds methods by these exact
// declarations, so a changed spelling must be changed there too.
MethodRecord bevelButtonMethods[] = {
    {OWN(methodDeleteAllRows), nullptr, "DeleteAllRows", 0},
    {OWN(methodAddRow), nullptr, "AddRow(text As String)", 0},
    {OWN(methodAddSeparator), nullptr, "AddSeparator", 0},
    {OWN(methodRemoveRow), nullptr, "RemoveRow(row As Integer)", 0},
    {OWN(methodInsertRow), nullptr, "InsertRow(row As Integer, text As String)", 0},
    {OWN(methodList), OWN(methodAssignList), "List(row As Integer) As String", 0},
    {OWN(addActionNotificationReceiver), nullptr,
     "addActionNotificationReceiver(receiver As actionNotificationReceiver)", 0},
    {OWN(removeActionNotificationReceiver), nullptr,
     "removeActionNotificationReceiver(receiver As actionNotificationReceiver)", 0},
};

// The order must match the numbers in BevelEvent: Action, for example, is place 2 in both.
EventRecord bevelButtonEvents[] = {
    {"MouseUp(X As Integer, Y As Integer) As Boolean", 0},
    {"MouseDown(X As Integer, Y As Integer) As Boolean", 0},
    {"Action", 0},
    {"GotFocus", 0},
    {"LostFocus", 0},
};

AttributeRecord bevelButtonAttributes[] = {{"ActionSource", "%1 pressed"}};

BehaviourTable bevelButtonBehaviour = {
    .create = bevelCreate,
    .destroy = bevelDestroy,
    .paint = bevelPaint,
    .mouseDown = bevelMouseDown,
    .mouseDrag = bevelMouseDrag,
    .mouseUp = bevelMouseUp,
    .focusGained = bevelFocusGained,
    .focusLost = bevelFocusLost,
    .keyDown = bevelKeyDown,
    .opened = sharedOpened,
    .closing = sharedClosing,
    .paintOffscreen = bevelPaintOffscreen,
    .constantChanged = bevelConstantChanged,
    .placedInEditor = bevelPlacedInEditor,
    .mouseEnter = bevelMouseEnter,
    .mouseExit = bevelMouseExit,
    .stateChanged = sharedStateChanged,
    .actionRequested = bevelActionRequested,
    .nativeHandle = sharedNativeHandle,
    .acceptsFocus = bevelAcceptsFocus,
};

// bevelData() finds the instance data through this record, and dataSize covers the whole
// BevelData, including the plugin's private bytes at its end.
ControlDefinition bevelButtonClass = {
    .version = pluginInterfaceVersion,
    .className = "BevelButton",
    .dataSize = sizeof(BevelData),
    .flags = flagsFramed,
    .toolbarIcon = 172,
    .toolbarPressedIcon = 173,
    .defaultWidth = 60,
    .defaultHeight = 22,
    .properties = bevelButtonProperties,
    .propertyCount = countOf(bevelButtonProperties),
    .methods = bevelButtonMethods,
    .methodCount = countOf(bevelButtonMethods),
    .events = bevelButtonEvents,
    .eventCount = countOf(bevelButtonEvents),
    .behaviour = &bevelButtonBehaviour,
    .interfaces = "ActionSource",
    .attributes = bevelButtonAttributes,
    .attributeCount = countOf(bevelButtonAttributes),
};
