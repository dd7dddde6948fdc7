/*
 * Lets the user build a form by hand: mouse, key and command messages become placing, selecting,
 * moving, resizing and deleting of controls, and a whole form can be read from or written to a
 * file. The controls live in the stage's item list; the designer keeps a pointer to the selected
 * control and looks its item up again when needed. A drag runs from button down through moveTo at
 * the mouse moves to endDrag, which logs the result once. Mouse and key input is handled in design
 * mode and passed on in run mode. Changes are shown in the inspector and written to the stage's
 * log.
 */
#include "tools/playground/designer.h"

#include <algorithm>
#include <cstdio>

#include "tools/pictures/pictures.h"
#include "tools/playground/property_editor.h"

namespace designer {

using standin::format;

namespace {

// command() tells the designer's own windows apart by these ids and hands what it does not
// recognise to the inspector, so the inspector's fields need other ids.
constexpr int designBoxId = 101, openId = 103, saveId = 104, paletteId = 105;
constexpr int handleSize = 6;
constexpr COLORREF selectionColor = RGB(0, 96, 192);

const char designHint[] =
    "Click a control to select it: drag it to move it, drag its handles to resize it, Delete removes it.\r\n\r\n"
    "Pick a class in the palette, then click on the form to place one.";
const char runHint[] =
    "Run mode: the controls take the mouse and the keys.\r\n\r\nF5 or \"Design mode\" returns to the designer.";

// Returns the text as UTF-8. The extra 1 leaves room for the terminating null, which lands on the
// string's own terminator. The first conversion call just measures, the second fills; an empty
// window gives an empty string.
std::string windowText(HWND h) {
  std::wstring w(GetWindowTextLengthW(h), L'\0');
  GetWindowTextW(h, &w[0], (int)w.size() + 1);
  std::string s(WideCharToMultiByte(CP_UTF8, 0, w.c_str(), (int)w.size(), nullptr, 0, nullptr, nullptr), '\0');
  WideCharToMultiByte(CP_UTF8, 0, w.c_str(), (int)w.size(), &s[0], (int)s.size(), nullptr, nullptr);
  return s;
}

// A path as typed: a Windows path, a path of this machine's file system (on
// Wine's Z: drive), or a path inside the repository, from its root.
std::string windowsPath(const std::string& path) {
  if (!path.empty() && path[0] == '/') return "Z:" + path;
  if (path.size() > 1 && path[1] == ':') return path;
  return std::string(BEVELKIT_SOURCE_DIR) + "/" + path;
}

RECT unite(const RECT& a, const RECT& b) {
  RECT r;
  UnionRect(&r, &a, &b);
  return r;
}

}  // namespace

Designer::Designer(Stage& stage, HFONT font, HFONT bold)
    : stage_(stage), font_(font), bold_(bold), objects_(stage.host()) {
  // Fill the catalogue before the palette below: the list rows are added in this order, and
  // command() uses a row's number as the index into classes.
  for (const ControlDefinition* r : stage.host().registered) catalogue_.classes.push_back(r);
  for (const pictures::BuiltIn& b : pictures::builtIns()) catalogue_.pictures.push_back(b.name);
  // A change of place made in the inspector takes the same path as a finished drag. The old
  // rectangle has to be read before moveTo, or noteMove would find no difference to log.
  inspector_ = std::make_unique<Inspector>(stage_, objects_, font_, bold_, [this](Item& item, const RECT& r) {
    const RECT from = item.control->windowsRect();
    moveTo(item, r);
    noteMove(item, from);
  });

  HINSTANCE instance = GetModuleHandleW(nullptr);
  auto make = [&](const wchar_t* cls, const wchar_t* text, DWORD style, int x, int y, int w, int h, int id) {
    HWND hwnd = CreateWindowExW(0, cls, text, WS_CHILD | WS_VISIBLE | style, x, y, w, h, stage_.frame(),
                                (HMENU)(INT_PTR)id, instance, nullptr);
    SendMessageW(hwnd, WM_SETFONT, (WPARAM)font_, FALSE);
    return hwnd;
  };
  designBox_ = make(L"BUTTON", L"Design mode (F5)", BS_AUTOCHECKBOX, 140, 6, 130, 20, designBoxId);
  pathLabel_ = make(L"STATIC", L"Form file:", SS_LEFT, 296, 9, 56, 16, 0);
  path_ = make(L"EDIT", L"", WS_BORDER | ES_AUTOHSCROLL | WS_TABSTOP, 354, 5, 340, 21, 0);
  openButton_ = make(L"BUTTON", L"Open", BS_PUSHBUTTON, 700, 4, 64, 23, openId);
  saveButton_ = make(L"BUTTON", L"Save", BS_PUSHBUTTON, 768, 4, 64, 23, saveId);
  status_ = make(L"STATIC", L"", SS_LEFT | SS_NOPREFIX | SS_ENDELLIPSIS, 840, 9, windowWidth - 848, 16, 0);
  paletteTitle_ = make(L"STATIC", L"Palette", SS_LEFT, paletteArea.left, paletteArea.top, 140, 16, 0);
  SendMessageW(paletteTitle_, WM_SETFONT, (WPARAM)bold_, FALSE);
  // Ten rows of 18 pixels plus 4 make the list 184 high; LBS_NOINTEGRALHEIGHT keeps Windows from
  // rounding that to whole rows, and the text below the list is placed by the same row count.
  palette_ = make(L"LISTBOX", L"", WS_BORDER | WS_VSCROLL | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT, paletteArea.left,
                  paletteArea.top + 18, paletteArea.right - paletteArea.left, 18 * 10 + 4, paletteId);
  SendMessageW(palette_, LB_SETITEMHEIGHT, 0, 18);
  // Every class the DLL registered, in the order of registration, with the
  // size a new control gets from its record.
  for (const ControlDefinition* r : catalogue_.classes) {
    std::string text = format("%s  (%u x %u)", r->className, r->defaultWidth, r->defaultHeight);
    SendMessageA(palette_, LB_ADDSTRING, 0, (LPARAM)text.c_str());
  }
  make(L"STATIC", L"Pick a class, then click on the form where it goes.", SS_LEFT, paletteArea.left,
       paletteArea.top + 18 * 10 + 28, 140, 48, 0);
  inspector_->show(nullptr, runHint);
}

Designer::~Designer() = default;

// --- modes -------------------------------------------------------------------------------

void Designer::setDesign(bool design) {
  // Set even when the mode stays the same, so the box agrees with the mode whichever way the
  // change was asked for.
  SendMessageW(designBox_, BM_SETCHECK, design ? BST_CHECKED : BST_UNCHECKED, 0);
  if (design == design_) return;
  // Ends the drag while the selection still exists, so that a control already moved gets its log
  // lines.
  endDrag();
  design_ = design;
  // The host at design time answers false; the built application runs with true.
  stage_.host().inRuntime = !design;
  tool_ = nullptr;
  SendMessageW(palette_, LB_SETCURSEL, (WPARAM)-1, 0);
  stage_.modeChanged(design);
  // Comes after design_ has changed, because select(nullptr) shows the inspector's hint for the
  // current mode.
  select(nullptr);
  stage_.note(design ? "design mode" : "run mode", true);
}

// --- forms ---------------------------------------------------------------------------------

bool Designer::openFile(const std::string& typed, std::string& problem) {
  // On failure the reason goes into problem, the log and the status line, and the form on screen
  // stays as it is.
  const std::string path = windowsPath(typed);
  FILE* f = fopen(path.c_str(), "rb");
  if (!f) {
    problem = "cannot read " + typed;
  } else {
    std::string text;
    char buf[4096];
    for (size_t n; (n = fread(buf, 1, sizeof buf, f)) > 0;) text.append(buf, n);
    fclose(f);
    // Read into a separate form first: open() clears the stage, so it must not run before the
    // whole text has been accepted.
    form::Form opened;
    form::Refusal why;
    if (form::read(text, catalogue_, opened, why)) {
      open(opened);
      SetWindowTextA(path_, typed.c_str());
      stage_.writeLayout();
      stage_.note(format("opened %s (%d controls)", typed.c_str(), (int)opened.controls.size()), true);
      status("Opened " + typed, false);
      return true;
    }
    problem = why.text();
  }
  stage_.note("refused form " + typed + ": " + problem, true);
  status(problem, true);
  return false;
}

bool Designer::saveFile(const std::string& typed, std::string& problem) {
  const form::Form f = snapshot();
  const std::string text = form::write(f);
  FILE* out = fopen(windowsPath(typed).c_str(), "wb");
  // A short write counts as a failure just like a file that does not open; the file is closed here
  // in the first case alone, as there is no handle in the second.
  if (!out || fwrite(text.data(), 1, text.size(), out) != text.size()) {
    if (out) fclose(out);
    problem = "cannot write " + typed;
    stage_.note("not saved: " + problem, true);
    status(problem, true);
    return false;
  }
  fclose(out);
  stage_.note(format("saved %s (%d controls)", typed.c_str(), (int)f.controls.size()), true);
  status("Saved " + typed, false);
  return true;
}

// Builds a form from the live controls: place, enabled state and properties are read from the
// control itself, while calls, shows and steps come from the item, which remembers them.
form::Form Designer::snapshot() {
  form::Form f;
  f.labels = stage_.labels();
  for (Item& item : stage_.items()) {
    standin::Control& c = *item.control;
    form::Control fc;
    fc.name = item.name;
    fc.className = c.className;
    // Positions are stored relative to the form: a control 12 pixels right of formArea.left is
    // saved with left 12.
    fc.left = c.bounds.left - formArea.left;
    fc.top = c.bounds.top - formArea.top;
    fc.width = c.bounds.right - c.bounds.left;
    fc.height = c.bounds.bottom - c.bounds.top;
    fc.enabled = c.enabled;
    for (uint32_t i = 0; i < c.record->propertyCount; ++i) {
      const PropertyRecord& p = c.record->properties[i];
      form::Value::Kind kind;
      // A property whose type has no kind of form value is left out; kind itself is not used
      // further.
      if (form::kindOfType(p.type, kind))
        fc.properties.emplace_back(p.name, readProperty(stage_.host(), c, p, objects_));
    }
    fc.calls = item.calls;
    fc.shows = item.shows;
    fc.steps = item.steps;
    f.controls.push_back(fc);
  }
  return f;
}

void Designer::open(const form::Form& f) {
  // Deselect before clearing, so that neither selection_ nor the inspector holds on to a control
  // that is about to go.
  select(nullptr);
  stage_.clear();
  stage_.labels() = f.labels;
  for (const form::Control& fc : f.controls) {
    // The properties are set in the callback handed to place(), the calls further down once it has
    // returned. A property name that the class does not have matches nothing and is skipped.
    Item& item = stage_.place(fc, [&](standin::Control& c) {
      for (const auto& [name, value] : fc.properties)
        for (uint32_t i = 0; i < c.record->propertyCount; ++i)
          if (name == c.record->properties[i].name)
            setProperty(stage_.host(), c, c.record->properties[i], value, objects_);
    });
    item.shows = fc.shows;
    item.steps = fc.steps;
    // The calls run after the control opened, as code in the window's Open event.
    standin::Control& c = *item.control;
    for (const form::Call& call : fc.calls) {
      const MethodRecord* m = methodNamed(*c.record, call.method);
      stage_.slot([&] { callMethod(stage_.host(), c, *m, call, objects_); });
      // Remembered in the item just placed, the last in the list, so that a later snapshot()
      // contains the call again.
      stage_.items().back().calls.push_back(call);
    }
  }
  stage_.modeChanged(design_);
  stage_.redraw(formArea);
}

// Opening replaces the controls, which makes the old pointer useless, so the selection is carried
// over by name. The name is copied before open() clears the items.
void Designer::reopen(const form::Form& f) {
  Item* s = selected();
  const std::string name = s ? s->name : "";
  open(f);
  selectNamed(name);
}

// If no item has the name, the selection stays as it was.
void Designer::selectNamed(const std::string& name) {
  for (Item& item : stage_.items())
    if (item.name == name) select(&item);
}

// --- selection ------------------------------------------------------------------------------

Item* Designer::selected() {
  for (Item& item : stage_.items())
    if (item.control == selection_) return &item;
  return nullptr;
}

// The area to redraw for a selection, which must cover all that drawSelection paints: the handles
// reach 6 pixels out and one more is spare. Bounds from 100 to 150 give 93 to 157.
RECT Designer::selectionArea(const RECT& b) const {
  return RECT{b.left - handleSize - 1, b.top - handleSize - 1, b.right + handleSize + 1, b.bottom + handleSize + 1};
}

// Handles stand outside the bounds, so a selected control draws as it would
// unselected: 0 top left, then clockwise.
RECT Designer::handleRect(const RECT& b, int k) const {
  // For bounds 100, 50, 160, 80 the centre is 130, 65, so handle 3, right middle, covers x 160 to
  // 166 and y 62 to 68. The resize code in mouse() relies on this numbering.
  const int cx = (b.left + b.right) / 2, cy = (b.top + b.bottom) / 2, s = handleSize;
  const int x[8] = {b.left - s, cx - s / 2, b.right, b.right, b.right, cx - s / 2, b.left - s, b.left - s};
  const int y[8] = {b.top - s, b.top - s, b.top - s, cy - s / 2, b.bottom, b.bottom, b.bottom, cy - s / 2};
  return RECT{x[k], y[k], x[k] + s, y[k] + s};
}

// Returns the handle under the point, or -1. Each handle can be grabbed one pixel around its edge,
// 8 x 8 in all; where handles overlap on a tiny control, the lowest number wins.
int Designer::handleAt(POINT p) {
  Item* s = selected();
  if (!s) return -1;
  for (int k = 0; k < 8; ++k) {
    RECT h = handleRect(s->control->windowsRect(), k);
    InflateRect(&h, 1, 1);
    if (PtInRect(&h, p)) return k;
  }
  return -1;
}

Item* Designer::itemAt(POINT p) {
  auto& items = stage_.items();
  for (size_t k = items.size(); k-- > 0;) {  // the last placed lies on top
    const RECT r = items[k].control->windowsRect();
    if (PtInRect(&r, p)) return &items[k];
  }
  return nullptr;
}

// Selects an item, or nothing for null. Selecting the same control again redraws and logs it but
// leaves the inspector's fields alone.
void Designer::select(Item* item) {
  Item* old = selected();
  standin::Control* now = item ? item->control : nullptr;
  if (old && old->control != now) {
    // Cleared before the redraw, so that painting the old area finds no selection to draw there.
    selection_ = nullptr;
    stage_.redraw(selectionArea(old->control->windowsRect()));
  }
  selection_ = now;
  if (item) {
    stage_.redraw(selectionArea(item->control->windowsRect()));
    stage_.fileLine("selected " + item->name);
  }
  if (!item || !old || old->control != now) inspector_->show(item, design_ ? designHint : runHint);
}

// Drops the selection if it is this control. The pointer is compared and not followed here, and
// nothing is redrawn.
void Designer::forget(standin::Control* c) {
  if (selection_ != c) return;
  selection_ = nullptr;
  inspector_->show(nullptr, design_ ? designHint : runHint);
}

void Designer::drawSelection(HDC dc) {
  Item* s = selected();
  if (!s || !design_) return;
  const RECT b = s->control->windowsRect();
  HBRUSH line = CreateSolidBrush(selectionColor);
  RECT frame = b;
  // FrameRect draws its line just inside the rectangle it gets, so growing it by one puts the line
  // right outside the control's own pixels.
  InflateRect(&frame, 1, 1);
  FrameRect(dc, &frame, line);
  for (int k = 0; k < 8; ++k) {
    RECT h = handleRect(b, k);
    FillRect(dc, &h, (HBRUSH)GetStockObject(WHITE_BRUSH));
    FrameRect(dc, &h, line);
  }
  DeleteObject(line);
}

// --- placing, moving, resizing, deleting ----------------------------------------------------

std::string Designer::newName(const std::string& className) const {
  // Takes the lowest free number: with Placard1 and Placard3 on the form the next is Placard2, so
  // the name of a deleted control can come back.
  for (int n = 1;; ++n) {
    const std::string name = className + std::to_string(n);
    bool used = false;
    for (const Item& item : stage_.items()) used = used || item.name == name;
    if (!used) return name;
  }
}

void Designer::place(const ControlDefinition& record, POINT p) {
  form::Control fc;
  fc.name = newName(record.className);
  fc.className = record.className;
  fc.width = (int)record.defaultWidth;
  fc.height = (int)record.defaultHeight;
  const int formWidth = formArea.right - formArea.left, formHeight = formArea.bottom - formArea.top;
  // The point becomes the top-left corner, pulled back so the control fits: on a form 400 wide, a
  // click at 380 with a width of 76 gives 324. The outer max makes a control larger than the form
  // start at 0.
  fc.left = std::max(0, std::min((int)(p.x - formArea.left), formWidth - fc.width));
  fc.top = std::max(0, std::min((int)(p.y - formArea.top), formHeight - fc.height));
  stage_.place(fc, {});
  Item& item = stage_.items().back();
  standin::Control& c = *item.control;
  // A control placed by hand, not loaded with a window: the plugin is told.
  stage_.slot([&] { stage_.host().placedInEditor(c); });
  // A tool serves for one control; the next click on the form selects again.
  tool_ = nullptr;
  SendMessageW(palette_, LB_SETCURSEL, (WPARAM)-1, 0);
  status("", false);
  controlLine(item);  // before the note, as for a move
  stage_.note(format("placed %s %s at %d, %d (%d x %d)", item.name.c_str(), fc.className.c_str(), fc.left, fc.top,
                     fc.width, fc.height),
              true);
  stage_.redraw(selectionArea(c.windowsRect()));
  select(&stage_.items().back());
}

// Moves the control and redraws the old and new areas together, handles included. It logs nothing,
// since a drag calls it for many steps; noteMove follows once the move is done.
void Designer::moveTo(Item& item, RECT r) {
  const RECT from = item.control->windowsRect();
  stage_.host().setBounds(*item.control, r.left, r.top, r.right - r.left, r.bottom - r.top);
  stage_.redraw(unite(selectionArea(from), selectionArea(r)));
  inspector_->refresh();
}

// The control's new place is written before the notes, so a reader of the log
// who sees "moved" or "resized" finds the place that goes with it.
void Designer::noteMove(Item& item, const RECT& from) {
  // Dragging the top-left handle changes both position and size and so gives two notes. The notes
  // count from the form's corner, unlike the line from controlLine.
  const RECT r = item.control->windowsRect();
  controlLine(item);
  if (r.left != from.left || r.top != from.top)
    stage_.note(format("moved %s to %ld, %ld", item.name.c_str(), r.left - formArea.left, r.top - formArea.top),
                true);
  if (r.right - r.left != from.right - from.left || r.bottom - r.top != from.bottom - from.top)
    stage_.note(format("resized %s to %ld x %ld", item.name.c_str(), r.right - r.left, r.bottom - r.top), true);
}

void Designer::endDrag() {
  if (drag_ == Drag::None) return;
  // Reset before ReleaseCapture, which sends WM_CAPTURECHANGED at once: a nested call would then
  // return at the first line.
  drag_ = Drag::None;
  if (GetCapture() == stage_.frame()) ReleaseCapture();
  Item* s = selected();
  // dragged_ is false after a plain click, so selecting a control logs no move.
  if (s && dragged_) noteMove(*s, dragFrom_);
  dragged_ = false;
}

void Designer::deleteSelected() {
  auto& items = stage_.items();
  for (size_t k = 0; k < items.size(); ++k) {
    if (items[k].control != selection_) continue;
    // Name and area are copied because the item is gone after remove(), while the redraw and the
    // log still need them. With nothing selected the loop finds no match and does nothing.
    const std::string name = items[k].name;
    const RECT area = selectionArea(items[k].control->windowsRect());
    // The inspector lets go of the control before it is destroyed.
    selection_ = nullptr;
    inspector_->show(nullptr, designHint);
    stage_.remove(k);
    stage_.redraw(area);
    stage_.note("deleted " + name + " (closing, destroy)", true);
    stage_.fileLine("unplace " + name);
    return;
  }
}

// Writes left, top, right and bottom as the control holds them, without subtracting the form's
// corner.
void Designer::controlLine(const Item& item) {
  const Rect& b = item.control->bounds;
  stage_.fileLine(format("place %s %s %d %d %d %d", item.name.c_str(), item.control->className.c_str(), b.left, b.top,
                         b.right, b.bottom));
}

// --- messages --------------------------------------------------------------------------------

bool Designer::mouse(UINT msg, POINT p) {
  // The result tells whether the designer used the message; in run mode it uses none.
  if (!design_) return false;
  switch (msg) {
    case WM_LBUTTONDOWN: {
      const int handle = handleAt(p);
      // Handles are tested first because those of a control at the form's edge stand outside
      // formArea and must still be grabbed.
      if (handle < 0 && !PtInRect(&formArea, p)) return false;
      SetFocus(stage_.frame());  // a field being edited is set first
      // A chosen tool goes before the handles and the selection, so a click on an existing control
      // places a new one on top.
      if (tool_) {
        place(*tool_, p);
        return true;
      }
      if (handle >= 0) {
        drag_ = Drag::Resize;
        dragHandle_ = handle;
      } else {
        Item* item = itemAt(p);
        select(item);
        drag_ = item ? Drag::Move : Drag::None;
      }
      if (drag_ != Drag::None) {
        dragStart_ = p;
        dragFrom_ = selected()->control->windowsRect();
        dragged_ = false;
        // With the capture the frame still gets the moves and the release when the pointer leaves
        // the window.
        SetCapture(stage_.frame());
      }
      return true;
    }
    case WM_MOUSEMOVE: {
      Item* s = selected();
      if (drag_ == Drag::None || !s) return drag_ != Drag::None;
      const int dx = p.x - dragStart_.x, dy = p.y - dragStart_.y;
      // Starts from the rectangle at button down and not from the last step, so a control held
      // back at the form's edge lines up with the pointer again when it returns.
      RECT r = dragFrom_;
      if (drag_ == Drag::Move) {
        OffsetRect(&r, dx, dy);
        // The whole control stays on the form.
        const int w = r.right - r.left, h = r.bottom - r.top;
        r.left = std::max<LONG>(formArea.left, std::min<LONG>(r.left, formArea.right - w));
        r.top = std::max<LONG>(formArea.top, std::min<LONG>(r.top, formArea.bottom - h));
        r.right = r.left + w;
        r.bottom = r.top + h;
      } else {
        // Handles 0, 6 and 7 move the left side, 2 to 4 the right, 0 to 2 the top, 4 to 6 the
        // bottom; the opposite side stays put. At least one pixel remains: left 100, right 150 and
        // dx 80 give 180, cut to 149.
        const int k = dragHandle_;
        if (k == 0 || k == 6 || k == 7)
          r.left = std::min<LONG>(std::max<LONG>(r.left + dx, formArea.left), r.right - 1);
        if (k >= 2 && k <= 4) r.right = std::max<LONG>(std::min<LONG>(r.right + dx, formArea.right), r.left + 1);
        if (k <= 2) r.top = std::min<LONG>(std::max<LONG>(r.top + dy, formArea.top), r.bottom - 1);
        if (k >= 4 && k <= 6) r.bottom = std::max<LONG>(std::min<LONG>(r.bottom + dy, formArea.bottom), r.top + 1);
      }
      const RECT now = s->control->windowsRect();
      // Steps that change nothing, such as pushing on against the form's edge, are skipped and do
      // not count as a drag.
      if (!EqualRect(&r, &now)) {
        moveTo(*s, r);
        dragged_ = true;
      }
      return true;
    }
    case WM_LBUTTONUP:
      if (drag_ == Drag::None) return false;
      endDrag();
      return true;
  }
  return false;
}

bool Designer::key(WPARAM key) {
  if (!design_) return false;
  Item* s = selected();
  switch (key) {
    case VK_DELETE:
      deleteSelected();
      return true;
    case VK_TAB: {
      // The next control in placement order (Shift: the one before) is selected.
      auto& items = stage_.items();
      // An empty list must leave here, as the step below divides by the number of items.
      if (items.empty()) return true;
      size_t at = items.size() - 1;
      for (size_t k = 0; k < items.size(); ++k)
        if (items[k].control == selection_) at = k;
      const bool back = GetKeyState(VK_SHIFT) < 0;
      // With nothing selected, Tab starts at the first item and Shift+Tab at the last: for three
      // items, (2 + 1) % 3 is 0 and (0 + 2) % 3 is 2. Going back adds size - 1 so the unsigned
      // index cannot drop below zero.
      if (!s) at = back ? 0 : items.size() - 1;
      select(&items[(at + (back ? items.size() - 1 : 1)) % items.size()]);
      return true;
    }
    case VK_ESCAPE:
      tool_ = nullptr;
      SendMessageW(palette_, LB_SETCURSEL, (WPARAM)-1, 0);
      select(nullptr);
      return true;
    case VK_LEFT:
    case VK_RIGHT:
    case VK_UP:
    case VK_DOWN: {
      if (!s) return true;
      RECT r = s->control->windowsRect();
      const RECT from = r;
      OffsetRect(&r, key == VK_LEFT ? -1 : key == VK_RIGHT ? 1 : 0, key == VK_UP ? -1 : key == VK_DOWN ? 1 : 0);
      // A step that would leave the form is dropped, not shortened, but the key still counts as
      // used.
      if (r.left >= formArea.left && r.top >= formArea.top && r.right <= formArea.right &&
          r.bottom <= formArea.bottom) {
        moveTo(*s, r);
        noteMove(*s, from);
      }
      return true;
    }
  }
  return false;
}

bool Designer::command(WPARAM wp, LPARAM lp) {
  const int id = LOWORD(wp), code = HIWORD(wp);
  std::string problem;
  if (id == designBoxId && code == BN_CLICKED) {
    setDesign(SendMessageW(designBox_, BM_GETCHECK, 0, 0) == BST_CHECKED);
    // The focus returns to the frame, so the next keys go there and not to the button just
    // clicked.
    SetFocus(stage_.frame());
    return true;
  }
  if (id == openId && code == BN_CLICKED) {
    openFile(windowText(path_), problem);
    SetFocus(stage_.frame());
    return true;
  }
  if (id == saveId && code == BN_CLICKED) {
    saveFile(windowText(path_), problem);
    SetFocus(stage_.frame());
    return true;
  }
  if (id == paletteId && code == LBN_SELCHANGE) {
    const int index = (int)SendMessageW(palette_, LB_GETCURSEL, 0, 0);
    if (index < 0 || index >= (int)catalogue_.classes.size()) return true;
    setDesign(true);
    // Must follow setDesign, which on a change of mode clears the tool and the list's selection;
    // the row is therefore selected again below.
    tool_ = catalogue_.classes[index];
    SendMessageW(palette_, LB_SETCURSEL, index, 0);
    status(format("Click on the form to place a %s", tool_->className), false);
    stage_.fileLine(format("tool %s", tool_->className));
    return true;
  }
  return inspector_->command(wp, lp);
}

HBRUSH Designer::colorStatic(HDC dc, HWND control) {
  if (control == status_ && statusProblem_) SetTextColor(dc, RGB(176, 0, 0));
  return inspector_->colorStatic(dc, control);
}

void Designer::status(const std::string& text, bool problem) {
  // Set before the text, since the repaint that follows asks colorStatic for the colour.
  statusProblem_ = problem;
  SetWindowTextA(status_, text.c_str());
}

void Designer::writeLayout() {
  auto line = [&](const char* name, const char* kind, HWND h) {
    RECT r;
    GetWindowRect(h, &r);
    // Turns the two corners of the rectangle from screen into frame coordinates, the ones the
    // mouse code works with.
    MapWindowPoints(nullptr, stage_.frame(), (POINT*)&r, 2);
    stage_.fileLine(format("place %s %s %ld %ld %ld %ld", name, kind, r.left, r.top, r.right, r.bottom));
  };
  line("DesignBox", "BUTTON", designBox_);
  line("FormPath", "EDIT", path_);
  line("OpenButton", "BUTTON", openButton_);
  line("SaveButton", "BUTTON", saveButton_);
  stage_.fileLine(
      format("place Form FORM %ld %ld %ld %ld", formArea.left, formArea.top, formArea.right, formArea.bottom));
  RECT list;
  GetWindowRect(palette_, &list);
  MapWindowPoints(nullptr, stage_.frame(), (POINT*)&list, 2);
  for (size_t k = 0; k < catalogue_.classes.size(); ++k) {
    RECT r;
    SendMessageW(palette_, LB_GETITEMRECT, k, (LPARAM)&r);
    OffsetRect(&r, list.left + 1, list.top + 1);  // inside the list's border
    stage_.fileLine(format("place Palette.%s LISTITEM %ld %ld %ld %ld", catalogue_.classes[k]->className, r.left,
                           r.top, r.right, r.bottom));
  }
  inspector_->writeLayout();
}

}  // namespace designer
