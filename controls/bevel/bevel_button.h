// BevelButton: the instance data and the routines its three files share (the
// model and tables, the drawing, the interaction).
#pragma once

#include <cstddef>

#include "plugin/classes.h"
#include "support/text/qixo_string.h"
#include "support/theme/theme.h"

// One menu row; a separator has no text (until `List(row) = text` gives it one,
// which the menu does not show).
struct MenuRow {
  MenuRow* next;
  HostString text;  // locked while held
  uint8_t separator;
};

// One action-notification receiver. An entry removed while the receivers are
// being notified is only marked, and unlinked once the notification is over.
struct ReceiverEntry {
  ReceiverEntry* next;
  HostObject receiver;  // locked while held
  uint8_t removed;
};

struct BevelData {
  uint32_t unused0;
  HostString Caption;  // 4, as the user set it (possibly a constant's name)
  uint32_t unused8;
  int32_t HasMenu;  // 12: 0 none, 1 opens below, 2 opens to the right
  uint32_t unused16;
  int32_t IconAlign;         // 20
  int32_t CaptionAlign;      // 24
  int32_t CaptionPlacement;  // 28
  int16_t MenuValue;         // 32
  uint8_t Value;             // 34
  uint8_t unused35;
  MenuRow* rows;        // 36
  HostString TextFont;  // 40
  int32_t TextSize;     // 44: 0 is the default size
  uint8_t Bold;         // 48
  uint8_t Italic;       // 49
  uint8_t Underline;    // 50
  uint8_t unused51;
  uint8_t iconDescription[24];  // 52: filled by the host while an icon is held
  HostPicture Icon;             // 76
  int32_t IconDX;               // 80
  int32_t IconDY;               // 84
  int32_t CaptionDelta;         // 88
  int32_t Bevel;                // 92
  uint32_t unused96[3];
  int32_t ButtonType;   // 108: 0 push, 1 toggle, 2 sticky
  uint8_t AcceptFocus;  // 112
  uint8_t focused;      // 113
  uint8_t unused114[2];
  ReceiverEntry* receivers;  // 116, newest first
  uint8_t pressed;           // 120
  uint8_t hot;               // 121
  uint8_t userTracking;      // 122
  // Plugin-private state in bytes the host never reads.
  uint8_t ownPress;    // 123: the current press was taken by the button itself
  uint32_t notifying;  // 124: notifications of the receivers under way
  uint8_t dragged;     // 128: the current press has been dragged
  uint8_t unused129[23];
};
static_assert(offsetof(BevelData, Caption) == 4, "Caption");
static_assert(offsetof(BevelData, HasMenu) == 12, "HasMenu property offset");
static_assert(offsetof(BevelData, IconAlign) == 20, "IconAlign property offset");
static_assert(offsetof(BevelData, CaptionAlign) == 24, "CaptionAlign property offset");
static_assert(offsetof(BevelData, CaptionPlacement) == 28, "CaptionPlacement property offset");
static_assert(offsetof(BevelData, MenuValue) == 32, "MenuValue");
static_assert(offsetof(BevelData, Value) == 34, "Value property offset");
static_assert(offsetof(BevelData, rows) == 36, "rows");
static_assert(offsetof(BevelData, TextFont) == 40, "TextFont property offset");
static_assert(offsetof(BevelData, TextSize) == 44, "TextSize property offset");
static_assert(offsetof(BevelData, Bold) == 48, "Bold property offset");
static_assert(offsetof(BevelData, Italic) == 49, "Italic property offset");
static_assert(offsetof(BevelData, Underline) == 50, "Underline property offset");
static_assert(offsetof(BevelData, iconDescription) == 52, "icon description");
static_assert(offsetof(BevelData, Icon) == 76, "Icon property offset");
static_assert(offsetof(BevelData, IconDX) == 80, "IconDX property offset");
static_assert(offsetof(BevelData, IconDY) == 84, "IconDY property offset");
static_assert(offsetof(BevelData, CaptionDelta) == 88, "CaptionDelta property offset");
static_assert(offsetof(BevelData, Bevel) == 92, "Bevel property offset");
static_assert(offsetof(BevelData, ButtonType) == 108, "ButtonType property offset");
static_assert(offsetof(BevelData, AcceptFocus) == 112, "AcceptFocus property offset");
static_assert(offsetof(BevelData, focused) == 113, "focused");
static_assert(offsetof(BevelData, receivers) == 116, "receivers");
static_assert(offsetof(BevelData, pressed) == 120, "pressed");
static_assert(offsetof(BevelData, hot) == 121, "hot");
static_assert(offsetof(BevelData, userTracking) == 122, "userTracking");

// The values of HasMenu, ButtonType and Bevel that the button tells apart.
enum HasMenuValue : int32_t { noMenu = 0, menuBelow = 1, menuToTheRight = 2 };
enum ButtonTypeValue : int32_t { pushButton = 0, toggleButton = 1, stickyButton = 2 };
constexpr int32_t toolbarBevel = 4;  // drawn as the theme's toolbar button while a style is active
// CaptionPlacement beside, below and above an icon; CaptionAlign from either edge or centred.
enum CaptionPlacementValue : int32_t { rightOfIcon = 2, leftOfIcon = 3, belowIcon = 4, aboveIcon = 5 };
enum CaptionAlignValue : int32_t { fromLeft = 0, fromRight = 1, alsoFromLeft = 2, centredCaption = 3 };

// Picture description fields the button reads: width, height and the byte it
// passes on to drawPicturePrimitive.
constexpr size_t iconWidthAt = 8, iconHeightAt = 12, iconFlagAt = 20;

// The button's definition record and its event table (controls/bevel/bevel_button.cpp).
extern ControlDefinition bevelButtonClass;
extern EventRecord bevelButtonEvents[];

inline BevelData* bevelData(ControlInstance instance) { return dataOf<BevelData>(instance, bevelButtonClass); }

// The "Toolbar" theme class handle shared by every bevel button.
extern ClassTheme toolbarTheme;

// Draws the button from its instance data into `given`, or into the control's
// own graphics context when `given` is null. `offscreen` tells paintOffscreen
// apart: its context has no device origin at the control's corner.
void drawBevelButton(ControlInstance instance, GraphicsContext given, BevelData& d, const Rect& bounds,
                     bool offscreen);

// Interaction slots, methods and the action.
HostBoolean bevelMouseDown(ControlInstance instance, int32_t x, int32_t y);
void bevelMouseDrag(ControlInstance instance, int32_t x, int32_t y);
void bevelMouseUp(ControlInstance instance, int32_t x, int32_t y);
HostBoolean bevelKeyDown(ControlInstance instance, int32_t charCode, uint32_t, uint32_t);
void bevelFocusGained(ControlInstance instance);
void bevelFocusLost(ControlInstance instance);
void bevelMouseEnter(ControlInstance instance);
void bevelMouseExit(ControlInstance instance);
void bevelActionRequested(ControlInstance instance);
HostBoolean bevelAcceptsFocus(ControlInstance instance);
void addActionNotificationReceiver(ControlInstance instance, HostObject receiver);
void removeActionNotificationReceiver(ControlInstance instance, HostObject receiver);
// Unlocks every receiver and frees the list (destroy).
void releaseReceivers(BevelData& d);

// Places in bevelButtonEvents.
namespace BevelEvent {
enum : uint32_t { MouseUp = 0, MouseDown = 1, Action = 2, GotFocus = 3, LostFocus = 4 };
}
