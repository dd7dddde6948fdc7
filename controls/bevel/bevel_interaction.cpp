// BevelButton interaction: press tracking with pressed feedback, ButtonType,
// the drop-down menu, space and return, the caption's shortcut, focus and hot
// tracking, and the action: the receivers are notified, then "Action" fires.
#include <windows.h>

#include <cstdlib>

#include "controls/bevel/bevel_button.h"
#include "plugin/host_services.h"
#include "plugin/live_instances.h"
#include "support/platform/platform.h"
#include "support/text/text_encoding.h"

namespace {

constexpr UINT firstMenuCommand = 1000;
constexpr UINT menuTrackFlags = TPM_NONOTIFY | TPM_RETURNCMD;  // 0x180
constexpr int altKey = VK_MENU;

typedef void (*PerformActionRoutine)(HostObject receiver);

// Unlinks and frees the entries marked while a notification was under way.
void sweepRemoved(BevelData& d) {
  ReceiverEntry** link = &d.receivers;
  while (ReceiverEntry* e = *link) {
    if (!e->removed) {
      link = &e->next;
      continue;
    }
    *link = e->next;
    QIXOUnlockObject(e->receiver);
    free(e);
  }
}

// Every receiver registered when the action starts is called once, newest
// first. User code may add or remove receivers from inside "PerformAction":
// a new one waits for the next action (it stands before the walk's start), a
// removed one is only marked, skipped if its turn is still to come, and freed
// after the walk, so no entry is read after it is freed. A receiver that
// destroys the button ends the walk: the list is gone with it.
bool notifyReceivers(BevelData& d, const LiveInstance& live) {
  ++d.notifying;
  for (ReceiverEntry* e = d.receivers; e; e = e->next) {
    if (e->removed) continue;
    auto routine = reinterpret_cast<PerformActionRoutine>(
        GetInterfaceRoutine(e->receiver, "actionNotificationReceiver", "PerformAction"));
    if (!routine) continue;
    routine(e->receiver);
    if (!live.alive()) return false;
  }
  if (--d.notifying == 0) sweepRemoved(d);
  return true;
}

// Notifies the receivers, then fires "Action". False when the user's code
// destroyed the button meanwhile: the caller then touches nothing of it.
bool performAction(ControlInstance instance, BevelData& d) {
  const LiveInstance live(instance);
  if (!notifyReceivers(d, live)) return false;
  fireEvent(instance, bevelButtonEvents[BevelEvent::Action]);
  return live.alive();
}

void redraw(ControlInstance instance, BevelData& d, const Rect& bounds) {
  drawBevelButton(instance, nullptr, d, bounds, false);
}

// The caption's shortcut: the character after the last single ampersand, ASCII
// letters in upper case; 0 when there is none.
uint8_t mnemonicOf(const char* caption) {
  uint8_t mnemonic = 0;
  for (const char* p = caption; *p; ++p) {
    if (*p != '&') continue;
    if (p[1] == '&') {
      ++p;  // a doubled ampersand stands for itself
      continue;
    }
    if (p[1]) mnemonic = foldAsciiLetter((uint8_t)p[1]);
  }
  return mnemonic;
}

bool keyIsDown(int key) { return (GetKeyState(key) & 0x8000) != 0; }

bool shortcutHeld(const BevelData& d) {
  const uint8_t mnemonic = mnemonicOf(hostStringText(d.Caption));
  return mnemonic && keyIsDown(altKey) && keyIsDown(mnemonic);
}

void appendMenuRow(HMENU menu, const MenuRow& row, UINT command, UINT checked) {
  if (row.separator) {
    AppendMenuA(menu, MF_SEPARATOR, command, nullptr);
    return;
  }
  const char* bytes = StringGetCString(row.text);
  QIXOstring text = textValue(bytes ? bytes : "");
  text.setEncoding(QIXOGetStringEncoding(row.text));
  const UINT flags = command == checked ? MF_CHECKED : MF_STRING;
  if (onWindowsNT()) {
    QIXOstring wide = TextEncodingUtil::toUTF16(text);
    AppendMenuW(menu, flags, command, wide.wideChars());
  } else {
    QIXOstring local = TextEncodingUtil::toSystemEncoding(text);
    AppendMenuA(menu, flags, command, local.bytes());
  }
}

// Builds the menu from the rows, runs it at the button's corner and returns
// the index of the row chosen, or -1. Only a command of one of the rows
// counts; any other answer of the menu is no choice.
int32_t runMenu(ControlInstance instance, const BevelData& d, const Rect& bounds) {
  HMENU menu = CreatePopupMenu();
  const UINT checked = firstMenuCommand + d.MenuValue;
  UINT command = firstMenuCommand;
  for (const MenuRow* row = d.rows; row; row = row->next, ++command) appendMenuRow(menu, *row, command, checked);
  POINT at = d.HasMenu == menuBelow ? POINT{bounds.left, bounds.bottom} : POINT{bounds.right, bounds.top};
  HWND window = QIXOGetWindowHandle(getControlWindow(instance));
  ClientToScreen(window, &at);
  const UINT chosen = (UINT)TrackPopupMenu(menu, menuTrackFlags, at.x, at.y, 0, window, nullptr);
  DestroyMenu(menu);
  return chosen >= firstMenuCommand && chosen < command ? (int32_t)(chosen - firstMenuCommand) : -1;
}

// The drag's test: the right and bottom edges are outside.
bool insideBounds(const Rect& b, int32_t x, int32_t y) {
  return b.left <= x && x < b.right && b.top <= y && y < b.bottom;
}

}  // namespace

// A press the user's code destroys the button in is not tracked further.
HostBoolean bevelMouseDown(ControlInstance instance, int32_t x, int32_t y) {
  BevelData* d = bevelData(instance);
  d->ownPress = 0;  // until the button takes this press, below
  d->dragged = 0;
  d->userTracking = 0;  // until the user's MouseDown takes it, below
  if (!QIXOGetControlEnabled(instance)) return true;
  const LiveInstance live(instance);
  if (shortcutHeld(*d)) {
    if (d->HasMenu == noMenu) {
      if (!performAction(instance, *d)) return false;
      d->pressed = 0;
      QIXOInvalidateControl(instance);
      return true;
    }
  } else {
    const bool taken = fireBooleanEventInControl(instance, bevelButtonEvents[BevelEvent::MouseDown], x, y);
    if (!live.alive()) return false;
    d->userTracking = taken;
    if (taken) {
      // The pressed look of a press whose release the host lost goes now.
      if (d->pressed) {
        d->pressed = 0;
        QIXOInvalidateControl(instance);
      }
      return true;
    }
  }
  // Read after the user's MouseDown, which may have moved the button.
  Rect bounds = {};
  GetControlBounds(instance, &bounds);
  d->pressed = 1;
  redraw(instance, *d, bounds);
  if (d->HasMenu == noMenu) {
    d->ownPress = 1;
    return true;
  }

  const int32_t row = runMenu(instance, *d, bounds);
  if (!live.alive()) return false;  // closed from the menu's loop
  d->pressed = 0;
  redraw(instance, *d, bounds);
  if (row >= 0) {
    d->MenuValue = (int16_t)row;
    performAction(instance, *d);
  }
  return false;  // the press ends with the menu
}

// Only a press the button took itself shows the pressed look.
void bevelMouseDrag(ControlInstance instance, int32_t x, int32_t y) {
  BevelData* d = bevelData(instance);
  if (!d->ownPress || d->HasMenu != noMenu || !QIXOGetControlEnabled(instance) || d->userTracking) return;
  d->dragged = 1;
  Rect b = {};
  GetControlBounds(instance, &b);
  const bool inside = insideBounds(b, x, y);
  if (inside == (d->pressed != 0)) return;
  d->pressed = inside;
  redraw(instance, *d, b);
}

// A release inside applies ButtonType and performs the action, both or
// neither. After a drag it is inside by the drag's own test, so the release
// agrees with the look the drag left; a release that follows no drag also
// counts the right and bottom edges as inside.
void bevelMouseUp(ControlInstance instance, int32_t x, int32_t y) {
  BevelData* d = bevelData(instance);
  Rect b = {};
  const bool ownPress = d->ownPress != 0, dragged = d->dragged != 0;
  d->ownPress = 0;
  d->dragged = 0;
  if (!QIXOGetControlEnabled(instance)) {
    // Disabled while held: the press ends without a change, but its look
    // does not outlast it.
    d->userTracking = 0;
    if (d->pressed) {
      d->pressed = 0;
      GetControlBounds(instance, &b);
      redraw(instance, *d, b);
    }
    return;
  }
  GetControlBounds(instance, &b);
  if (d->HasMenu != noMenu) {
    d->pressed = 0;
    redraw(instance, *d, b);
    return;
  }
  const bool released =
      ownPress && (dragged ? insideBounds(b, x, y) : b.left <= x && x <= b.right && b.top <= y && y <= b.bottom);
  const bool wasPressed = d->pressed != 0;
  d->pressed = 0;
  if (released) {
    if (d->ButtonType == toggleButton)
      d->Value = !d->Value;
    else if (d->ButtonType == stickyButton)
      d->Value = 1;
  }
  if (wasPressed || released) redraw(instance, *d, b);
  const LiveInstance live(instance);
  if (d->userTracking) {
    fireBooleanEventInControl(instance, bevelButtonEvents[BevelEvent::MouseUp], x, y);
    if (!live.alive()) return;
  } else if (released && !performAction(instance, *d)) {
    return;
  }
  d->userTracking = 0;
}

// Space and return click the middle of a focused button, with a 10 ms flash
// of the pressed look.
HostBoolean bevelKeyDown(ControlInstance instance, int32_t charCode, uint32_t, uint32_t) {
  if (!bevelData(instance)->focused || !clicksFocused(charCode)) return false;
  clickMiddle(instance, bevelMouseDown, bevelMouseUp);
  return true;
}

void bevelFocusGained(ControlInstance instance) {
  BevelData* d = bevelData(instance);
  followFocus(instance, d->AcceptFocus, d->focused, true, bevelButtonEvents[BevelEvent::GotFocus]);
}

void bevelFocusLost(ControlInstance instance) {
  BevelData* d = bevelData(instance);
  followFocus(instance, d->AcceptFocus, d->focused, false, bevelButtonEvents[BevelEvent::LostFocus]);
}

// Only a themed button lights up under the mouse; the light goes out when
// the mouse leaves, whatever the button has become meanwhile. Redrawn only
// when the look changes.
void bevelMouseEnter(ControlInstance instance) {
  BevelData* d = bevelData(instance);
  if (!toolbarTheme.handle || d->Bevel != toolbarBevel || d->hot) return;
  d->hot = 1;
  QIXOInvalidateControl(instance);
}

void bevelMouseExit(ControlInstance instance) {
  BevelData* d = bevelData(instance);
  if (!d->hot) return;
  d->hot = 0;
  QIXOInvalidateControl(instance);
}

void bevelActionRequested(ControlInstance instance) { performAction(instance, *bevelData(instance)); }

HostBoolean bevelAcceptsFocus(ControlInstance instance) { return bevelData(instance)->AcceptFocus != 0; }

void addActionNotificationReceiver(ControlInstance instance, HostObject receiver) {
  BevelData* d = bevelData(instance);
  auto* e = static_cast<ReceiverEntry*>(malloc(sizeof(ReceiverEntry)));
  if (!e) return;  // no memory: the receiver is not added
  QIXOLockObject(receiver);
  e->receiver = receiver;
  e->removed = 0;
  e->next = d->receivers;
  d->receivers = e;
}

void removeActionNotificationReceiver(ControlInstance instance, HostObject receiver) {
  BevelData* d = bevelData(instance);
  for (ReceiverEntry* e = d->receivers; e; e = e->next) {
    if (e->removed || e->receiver != receiver) continue;
    e->removed = 1;
    if (d->notifying == 0) sweepRemoved(*d);
    return;
  }
}

void releaseReceivers(BevelData& d) {
  while (ReceiverEntry* e = d.receivers) {
    d.receivers = e->next;
    QIXOUnlockObject(e->receiver);
    free(e);
  }
}
