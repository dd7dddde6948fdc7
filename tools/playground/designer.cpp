/*
 * Lets the user build a form of controls with mouse, keys and menus, and open, save, copy and undo
 * it. Input comes in through mouse, key, shortcut and command; it changes the items and labels the
 * stage holds, and edited then records a snapshot of the whole form in the history. Undo, redo and
 * opening go the other way: open clears the stage and builds the controls anew, so selections are
 * carried across by name, not by pointer. The order of the stage's items is at once the drawing,
 * hit and tab order.
 */
#include "tools/playground/designer.h"

#include <commdlg.h>

#include <algorithm>
#include <cstdio>
#include <cwctype>

#include "tools/pictures/pictures.h"
#include "tools/playground/clipboard.h"
#include "tools/playground/property_editor.h"
#include "tools/playground/text_fields.h"

namespace designer {

using standin::format;

namespace {

// These ids share WM_COMMAND with the menu commands, which start at 200, so they stay below that.
constexpr int designBoxId = 101, openId = 103, saveId = 104, paletteId = 105, saveAsId = 106;
constexpr int handleSize = 6;
constexpr int gridStep = 8;
constexpr COLORREF selectionColor = RGB(0, 96, 192);
constexpr char sampleForm[] = "tools/playground/sample.form.json";

// The menus' commands.
enum : int {
  // Order and ranges matter here. menuCommand takes the ids from cmdUndo to cmdTabOrder as edits
  // and passes those without a case of their own to align, and selectionChanged greys
  // cmdAlignLefts to cmdSameSize in one loop. A new command needs a place in the right group, and
  // a case unless align handles it.
  cmdOpen = 200,
  cmdSave,
  cmdSaveAs,
  cmdExit,
  cmdUndo = 210,
  cmdRedo,
  cmdCut,
  cmdCopy,
  cmdPaste,
  cmdDuplicate,
  cmdDelete,
  cmdSelectAll,
  cmdAlignLefts = 230,
  cmdAlignCentres,
  cmdAlignRights,
  cmdAlignTops,
  cmdAlignMiddles,
  cmdAlignBottoms,
  cmdSameWidth,
  cmdSameHeight,
  cmdSameSize,
  cmdSpaceAcross,
  cmdSpaceDown,
  cmdFront = 250,
  cmdBack,
  cmdSnap,
  cmdRename,
  cmdAddLabel,
  cmdTabOrder,
};

// The edit control's own window procedure, saved by startEdit when it puts inPlaceProc in front.
// One variable serves for every field, since they are all of the EDIT class.
WNDPROC editProc = nullptr;

// Stands in front of the in-place field's own procedure: Return and Escape go to editorKey, and
// losing the focus goes to editorLeft. The designer comes from the window's user data, which
// startEdit fills in before it installs this procedure.
LRESULT CALLBACK inPlaceProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  auto* d = reinterpret_cast<Designer*>(GetWindowLongPtrW(h, GWLP_USERDATA));
  if (d && msg == WM_KEYDOWN && (wp == VK_RETURN || wp == VK_ESCAPE)) {
    d->editorKey(wp);  // may destroy the field
    return 0;
  }
  // A refused name leaves the field open after Return, so the character made from the same key
  // press still arrives here.
  if (msg == WM_CHAR && (wp == '\r' || wp == 27)) return 0;  // no beep
  const LRESULT r = CallWindowProcW(editProc, h, msg, wp, lp);
  // The edit control handles the loss of focus first, because editorLeft may destroy the window.
  // Nothing may use h after this call.
  if (d && msg == WM_KILLFOCUS) d->editorLeft();
  return r;
}

const char designHint[] =
    "Click a control to select it: drag it to move it, drag its handles to resize it, Delete removes it. "
    "Shift or Ctrl+click adds to the selection; drag on the form to select with a band.\r\n\r\n"
    "Arrows move by a pixel, Ctrl+arrows by the grid; Shift+arrows resize. The right button opens the "
    "context menu.\r\n\r\nPick a class in the palette, then click on the form to place one.";
const char runHint[] =
    "Run mode: the controls take the mouse and the keys.\r\n\r\nF5 or \"Design mode\" returns to the designer.";

// A path as typed: a Windows path, a path of this machine's file system (on
// Wine's Z: drive), or a path inside the repository, from its root.
std::string windowsPath(const std::string& path) {
  // For example "/tmp/a.json" becomes "Z:/tmp/a.json", "C:/a.json" stays as it is, and
  // "forms/a.json" is put under the source directory.
  if (!path.empty() && path[0] == '/') return "Z:" + path;
  if (path.size() > 1 && path[1] == ':') return path;
  return std::string(BEVELKIT_SOURCE_DIR) + "/" + path;
}

// The same file, whichever way its path is written.
bool samePath(const std::string& a, const std::string& b) {
  // Only the text of the paths is compared: both are made absolute, given backslashes and compared
  // without regard to case. No file is opened, so a file that doesn't exist can match, and two
  // links to one file count as different.
  wchar_t fa[MAX_PATH], fb[MAX_PATH];
  if (!GetFullPathNameW(wide(a).c_str(), MAX_PATH, fa, nullptr) ||
      !GetFullPathNameW(wide(b).c_str(), MAX_PATH, fb, nullptr))
    return false;
  for (wchar_t* p : {fa, fb})
    for (; *p; ++p)
      if (*p == L'/') *p = L'\\';
  return lstrcmpiW(fa, fb) == 0;
}

// Takes both kinds of slash: "a/b.json" and "a\b.json" both give "b.json", and a bare name comes
// back whole.
std::string fileName(const std::string& path) {
  const size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// "Edit1" and "ok_2" pass; "", "2b" and "_a" don't. The casts matter because char may be signed,
// and isalpha and isalnum are undefined for negative values other than EOF.
bool isName(const std::string& s) {
  if (s.empty() || !isalpha((unsigned char)s[0])) return false;
  for (char c : s)
    if (!isalnum((unsigned char)c) && c != '_') return false;
  return true;
}

// UnionRect ignores an empty rectangle, so uniting with one gives the other unchanged.
RECT unite(const RECT& a, const RECT& b) {
  RECT r;
  UnionRect(&r, &a, &b);
  return r;
}

// A menu's entries: a command, a submenu, or (neither) a separator.
struct Entry {
  int id;
  const wchar_t* text;
  HMENU sub = nullptr;
};

// Builds a popup in the order of the entries. The submenu is tested before the id, so the id of an
// entry with a submenu counts for nothing. The caller owns the popup until it is appended to
// another menu, which then destroys it along with itself.
HMENU menuOf(const std::vector<Entry>& entries) {
  HMENU m = CreatePopupMenu();
  for (const Entry& e : entries) {
    if (e.sub)
      AppendMenuW(m, MF_POPUP, (UINT_PTR)e.sub, e.text);
    else if (e.id)
      AppendMenuW(m, MF_STRING, e.id, e.text);
    else
      AppendMenuW(m, MF_SEPARATOR, 0, nullptr);
  }
  return m;
}

const Entry separator = {0, nullptr};

// The menu bar and the context menu share the edits and differ at the end: Add label needs the
// point of a right click, which only the context menu has, and Select All is on the bar alone.
std::vector<Entry> editEntries(bool context) {
  std::vector<Entry> e = {{cmdUndo, L"&Undo\tCtrl+Z"},
                          {cmdRedo, L"&Redo\tCtrl+Y"},
                          separator,
                          {cmdCut, L"Cu&t\tCtrl+X"},
                          {cmdCopy, L"&Copy\tCtrl+C"},
                          {cmdPaste, L"&Paste\tCtrl+V"},
                          {cmdDuplicate, L"Dupl&icate\tCtrl+D"},
                          {cmdDelete, L"&Delete\tDel"},
                          {cmdRename, L"Re&name\tF2"}};
  if (context)
    e.push_back({cmdAddLabel, L"Add &label"});
  else
    e.insert(e.end(), {separator, {cmdSelectAll, L"Select &All\tCtrl+A"}});
  return e;
}

// Each call creates new submenus. A popup is destroyed with the menu it was appended to, so the
// bar and the context menu must not share one set; the constructor calls this once for each.
std::vector<Entry> formatEntries() {
  return {{0, L"&Align",
           menuOf({{cmdAlignLefts, L"&Lefts"},
                   {cmdAlignCentres, L"&Centres"},
                   {cmdAlignRights, L"&Rights"},
                   separator,
                   {cmdAlignTops, L"&Tops"},
                   {cmdAlignMiddles, L"&Middles"},
                   {cmdAlignBottoms, L"&Bottoms"}})},
          {0, L"Make same &size",
           menuOf({{cmdSameWidth, L"&Width"}, {cmdSameHeight, L"&Height"}, {cmdSameSize, L"&Both"}})},
          {0, L"Space &evenly", menuOf({{cmdSpaceAcross, L"&Across"}, {cmdSpaceDown, L"&Down"}})},
          separator,
          {cmdFront, L"Bring to &front"},
          {cmdBack, L"Send to bac&k"},
          {cmdTabOrder, L"Ta&b order..."}};
}

}  // namespace

Designer::Designer(Stage& stage, HFONT font, HFONT bold)
    : stage_(stage), font_(font), bold_(bold), objects_(stage.host()) {
  // Filled before the palette is built from it. Row k of the palette is catalogue_.classes[k], and
  // command uses the row's index as the class's index, so the two must keep the same order.
  for (const ControlDefinition* r : stage.host().registered) catalogue_.classes.push_back(r);
  for (const pictures::BuiltIn& b : pictures::builtIns()) catalogue_.pictures.push_back(b.name);
  // A place typed in the inspector takes the same route as a drag: the old bounds are kept, moveTo
  // fits and applies the new ones, noteMove logs the difference and edited records it. The
  // callbacks hold this, so the designer has to stay at one address while the inspector lives.
  inspector_ = std::make_unique<Inspector>(stage_, objects_, font_, bold_, [this](Item& item, const RECT& r) {
    const RECT from = item.control->windowsRect();
    moveTo(item, r);
    noteMove(item, from);
    edited();
  });
  inspector_->edited = [this] { edited(); };

  HINSTANCE instance = GetModuleHandleW(nullptr);
  // For a child window the menu argument of CreateWindowExW is its id, which comes back as
  // LOWORD(wp) in command. Children with id 0 are never asked about there.
  auto make = [&](const wchar_t* cls, const wchar_t* text, DWORD style, int x, int y, int w, int h, int id) {
    HWND hwnd = CreateWindowExW(0, cls, text, WS_CHILD | WS_VISIBLE | style, x, y, w, h, stage_.frame(),
                                (HMENU)(INT_PTR)id, instance, nullptr);
    SendMessageW(hwnd, WM_SETFONT, (WPARAM)font_, FALSE);
    return hwnd;
  };
  designBox_ = make(L"BUTTON", L"Design mode (F5)", BS_AUTOCHECKBOX, 140, 6, 130, 20, designBoxId);
  openButton_ = make(L"BUTTON", L"Open...", BS_PUSHBUTTON, 296, 4, 72, 23, openId);
  saveButton_ = make(L"BUTTON", L"Save", BS_PUSHBUTTON, 372, 4, 64, 23, saveId);
  saveAsButton_ = make(L"BUTTON", L"Save As...", BS_PUSHBUTTON, 440, 4, 80, 23, saveAsId);
  // Two lines, breaking a long word (a path) where it must: a message is cut
  // only past them, and the log holds it whole.
  status_ = make(L"STATIC", L"", SS_LEFT | SS_NOPREFIX | SS_EDITCONTROL, 530, 3, windowWidth - 538, 30, 0);
  paletteTitle_ = make(L"STATIC", L"Palette", SS_LEFT, paletteArea.left, paletteArea.top, 140, 16, 0);
  SendMessageW(paletteTitle_, WM_SETFONT, (WPARAM)bold_, FALSE);
  // A row for every registered class.
  const int paletteHeight = 18 * (int)catalogue_.classes.size();
  // Rows are 18 pixels high, the height set just below, and 4 more leave room for the border: five
  // classes give 5 * 18 + 4 = 94. LBS_NOINTEGRALHEIGHT stops Windows from rounding that to whole
  // rows.
  palette_ = make(L"LISTBOX", L"", WS_BORDER | WS_VSCROLL | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT, paletteArea.left,
                  paletteArea.top + 18, paletteArea.right - paletteArea.left, paletteHeight + 4, paletteId);
  SendMessageW(palette_, LB_SETITEMHEIGHT, 0, 18);
  // Every class the DLL registered, in the order of registration, with the
  // size a new control gets from its record.
  for (const ControlDefinition* r : catalogue_.classes) {
    std::string text = format("%s  (%u x %u)", r->className, r->defaultWidth, r->defaultHeight);
    SendMessageA(palette_, LB_ADDSTRING, 0, (LPARAM)text.c_str());
  }
  make(L"STATIC", L"Pick a class, then click on the form where it goes.", SS_LEFT, paletteArea.left,
       paletteArea.top + paletteHeight + 28, 140, 48, 0);
  inspector_->show(nullptr, runHint);

  // This local hides the format function for the rest of the constructor. Snap to grid is added
  // for the bar alone, so menuCommand sets its check mark on menu_ only.
  std::vector<Entry> format = formatEntries();
  format.insert(format.end(), {separator, {cmdSnap, L"Snap to &grid"}});
  menu_ = CreateMenu();
  AppendMenuW(menu_, MF_POPUP,
              (UINT_PTR)menuOf({{cmdOpen, L"&Open...\tCtrl+O"},
                                {cmdSave, L"&Save\tCtrl+S"},
                                {cmdSaveAs, L"Save &As...\tCtrl+Shift+S"},
                                separator,
                                {cmdExit, L"E&xit\tAlt+F4"}}),
              L"&File");
  AppendMenuW(menu_, MF_POPUP, (UINT_PTR)menuOf(editEntries(false)), L"&Edit");
  AppendMenuW(menu_, MF_POPUP, (UINT_PTR)menuOf(format), L"F&ormat");
  // The context menu: the edits, then the arrangements.
  std::vector<Entry> context = editEntries(true);
  context.push_back(separator);
  for (const Entry& e : formatEntries()) context.push_back(e);
  context_ = menuOf(context);
}

Designer::~Designer() {
  // The menu bar goes with the window; the context menu is the designer's own.
  if (context_) DestroyMenu(context_);
}

// --- modes -------------------------------------------------------------------------------

void Designer::setDesign(bool design) {
  // The box is set before the early return, so it also follows a change of mode that came from the
  // palette or a menu command. BM_SETCHECK sends no BN_CLICKED, so this doesn't come back through
  // command.
  SendMessageW(designBox_, BM_SETCHECK, design ? BST_CHECKED : BST_UNCHECKED, 0);
  if (design == design_) return;
  // What is under way ends while design_ still has its old value: typed text is taken, and a drag
  // is recorded with its selection shown as in design mode. Later, mouse would turn the button's
  // release away and the drag would stay open.
  finishEdit(true);
  setTabbing(false);
  endDrag();
  design_ = design;
  // The host at design time answers false; the built application runs with true.
  stage_.host().inRuntime = !design;
  tool_ = nullptr;
  SendMessageW(palette_, LB_SETCURSEL, (WPARAM)-1, 0);
  stage_.modeChanged(design);
  // Comes after design_ has changed, because selectionChanged chooses the hint by the mode.
  select(nullptr);
  stage_.redraw(formArea);  // the grip and the room beyond the form show in design mode only
  stage_.note(design ? "design mode" : "run mode", true);
}

// --- forms ---------------------------------------------------------------------------------

bool Designer::openFile(const std::string& typed, std::string& problem) {
  // The file is read into a form of its own, and open runs only once the reader has accepted it,
  // so a missing or refused file leaves the present form, path and history as they are.
  const std::string path = windowsPath(typed);
  FILE* f = fopen(path.c_str(), "rb");
  if (!f) {
    problem = "cannot read " + typed;
  } else {
    std::string text;
    char buf[4096];
    for (size_t n; (n = fread(buf, 1, sizeof buf, f)) > 0;) text.append(buf, n);
    fclose(f);
    form::Form opened;
    form::Refusal why;
    if (form::read(text, catalogue_, opened, why)) {
      open(opened);
      path_ = typed;
      readOnly_ = samePath(path, windowsPath(sampleForm));
      // The history starts from a snapshot of the built controls and not from the form just read.
      // Later states come from snapshot as well, so a difference between two states is an edit and
      // not a trace of how the file was written.
      history_.reset(State{snapshot(), {}});
      pastes_ = 0;
      updateTitle();
      stage_.writeLayout();
      stage_.note(format("opened %s (%d controls)", typed.c_str(), (int)opened.controls.size()), true);
      status("Opened " + typed + (readOnly_ ? " (read-only: Save asks for a new file)" : ""), false);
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
  // Written beside the file first, then put in its place: a failed write leaves
  // the old file whole.
  const std::string target = windowsPath(typed), temporary = target + ".saving";
  FILE* out = fopen(temporary.c_str(), "wb");
  bool written = out && fwrite(text.data(), 1, text.size(), out) == text.size();
  // fclose writes out what is still buffered, so a full disk may show only here and its result
  // counts as well. It stands before the test of written so that the file is closed after a short
  // write too; an open file could not be moved or deleted below.
  if (out) written = fclose(out) == 0 && written;
  if (!written || !MoveFileExW(wide(temporary).c_str(), wide(target).c_str(), MOVEFILE_REPLACE_EXISTING)) {
    DeleteFileW(wide(temporary).c_str());
    problem = "cannot write " + typed;
    stage_.note("not saved: " + problem, true);
    status(problem, true);
    return false;
  }
  path_ = typed;
  readOnly_ = false;
  // The state is recorded before saved is called, so the mark falls on the form just written even
  // if it had not been recorded yet.
  history_.record(State{f, selectedNames()});
  history_.saved();
  updateTitle();
  stage_.note(format("saved %s (%d controls)", typed.c_str(), (int)f.controls.size()), true);
  status("Saved " + typed, false);
  return true;
}

// Reads the form back from the live controls, in placement order. Bounds are stored from the
// form's corner, so a control 16 pixels right of formArea.left has left 16; moveTo adds the corner
// again. Properties whose type has no kind in the form file are left out, while calls, shows and
// steps come from the item, since the control isn't asked for them.
form::Form Designer::snapshot() {
  form::Form f;
  f.width = width_;
  f.height = height_;
  f.labels = stage_.labels();
  for (Item& item : stage_.items()) {
    standin::Control& c = *item.control;
    form::Control fc;
    fc.name = item.name;
    fc.className = c.className;
    fc.left = c.bounds.left - formArea.left;
    fc.top = c.bounds.top - formArea.top;
    fc.width = c.bounds.right - c.bounds.left;
    fc.height = c.bounds.bottom - c.bounds.top;
    fc.enabled = c.enabled;
    for (uint32_t i = 0; i < c.record->propertyCount; ++i) {
      const PropertyRecord& p = c.record->properties[i];
      form::Value::Kind kind;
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

// A control as the host loads it with a window: created with its stored
// values, then the calls of the window's Open event.
Item& Designer::placeControl(const form::Control& fc) {
  // The stored values are applied in the order the form lists them, each to the property of the
  // same name in the class's record; a name the record lacks matches nothing and is passed over.
  Item& placed = stage_.place(fc, [&](standin::Control& c) {
    for (const auto& [name, value] : fc.properties)
      for (uint32_t i = 0; i < c.record->propertyCount; ++i)
        if (name == c.record->properties[i].name)
          setProperty(stage_.host(), c, c.record->properties[i], value, objects_);
  });
  placed.shows = fc.shows;
  placed.steps = fc.steps;
  standin::Control& c = *placed.control;
  for (const form::Call& call : fc.calls) {
    const MethodRecord* m = methodNamed(*c.record, call.method);
    // snapshot takes the calls from the item, so each one made is stored there too. Without that,
    // a form opened and saved again would lose them.
    stage_.slot([&] { callMethod(stage_.host(), c, *m, call, objects_); });
    stage_.items().back().calls.push_back(call);
  }
  return stage_.items().back();
}

void Designer::open(const form::Form& f) {
  // Text in an open field is dropped, since the control or label it belongs to is about to go. The
  // selection is emptied before the stage is cleared because it and the inspector refer to
  // controls that the clearing removes.
  finishEdit(false);
  tabbing_ = false;
  select(nullptr);
  stage_.clear();
  stage_.labels() = f.labels;
  width_ = f.width;
  height_ = f.height;
  for (const form::Control& fc : f.controls) placeControl(fc);
  stage_.modeChanged(design_);
  stage_.redraw(formArea);
}

// open builds new controls, so the selection is kept as names. They are toggled on in their old
// order, which makes the same control the primary one again; a name that f doesn't have is passed
// over.
void Designer::reopen(const form::Form& f) {
  const std::vector<std::string> names = selectedNames();
  open(f);
  for (const std::string& name : names)
    for (Item& item : stage_.items())
      if (item.name == name) toggle(&item);
}

// An unknown name leaves the selection as it was.
void Designer::selectNamed(const std::string& name) {
  for (Item& item : stage_.items())
    if (item.name == name) select(&item);
}

// --- the history -----------------------------------------------------------------------------

// After every edit: the form as it now stands is recorded, once.
void Designer::edited() {
  // Callers needn't find out whether anything changed: moveAll and finishEdit come here even when
  // nothing did. The title is written only when record answers that it took the state.
  if (history_.record(State{snapshot(), selectedNames()})) updateTitle();
}

void Designer::restore(const State* s) {
  if (!s) return;
  endDrag();
  open(s->form);
  // Looked up after open, which has replaced every control. The names keep the order of selection,
  // so the last is the primary control again, and names that no longer exist drop out.
  std::vector<standin::Control*> chosen;
  for (const std::string& name : s->selected)
    for (Item& item : stage_.items())
      if (item.name == name) chosen.push_back(item.control);
  selectAll(chosen);
  stage_.writeLayout();
  updateTitle();
}

void Designer::undo() {
  if (!history_.canUndo()) return status("Nothing to undo", false);
  restore(history_.undo());
  stage_.note("undone", true);
}

void Designer::redo() {
  if (!history_.canRedo()) return status("Nothing to redo", false);
  restore(history_.redo());
  stage_.note("redone", true);
}

// Has to follow whatever moves the history, the path or the read-only mark, since the title and
// the Undo and Redo entries of both menus are brought up to date only here. A changed
// "forms/a.form.json" reads "a.form.json* - Bevelkit playground".
void Designer::updateTitle() {
  std::string name = path_.empty() ? "Untitled" : fileName(path_);
  if (history_.modified()) name += "*";
  if (readOnly_) name += " (read-only)";
  const std::string title = name + " - Bevelkit playground";
  SetWindowTextW(stage_.frame(), wide(title).c_str());
  stage_.fileLine("title " + title);
  EnableMenuItem(menu_, cmdUndo, history_.canUndo() ? MF_ENABLED : MF_GRAYED);
  EnableMenuItem(menu_, cmdRedo, history_.canRedo() ? MF_ENABLED : MF_GRAYED);
  EnableMenuItem(context_, cmdUndo, history_.canUndo() ? MF_ENABLED : MF_GRAYED);
  EnableMenuItem(context_, cmdRedo, history_.canRedo() ? MF_ENABLED : MF_GRAYED);
}

bool Designer::askPath(bool saving, std::string& path) {
  wchar_t file[MAX_PATH] = L"";
  // The present name is offered, except for a read-only form: its dialog starts empty, so pressing
  // Return at once doesn't choose the same file.
  if (!path_.empty() && !readOnly_) lstrcpynW(file, wide(fileName(path_)).c_str(), MAX_PATH);
  OPENFILENAMEW o = {};
  o.lStructSize = sizeof o;
  o.hwndOwner = stage_.frame();
  // Pairs of a label and a pattern, each ended by a NUL. The list needs one more NUL at its end,
  // which the literal's own terminator supplies.
  o.lpstrFilter = L"Forms (*.form.json)\0*.form.json\0JSON files (*.json)\0*.json\0All files\0*.*\0";
  o.lpstrFile = file;
  o.nMaxFile = MAX_PATH;
  o.lpstrDefExt = L"form.json";
  o.Flags = OFN_PATHMUSTEXIST | OFN_NOCHANGEDIR | (saving ? OFN_OVERWRITEPROMPT : OFN_FILEMUSTEXIST);
  stage_.fileLine(saving ? "dialog save" : "dialog open");
  const BOOL chosen = saving ? GetSaveFileNameW(&o) : GetOpenFileNameW(&o);
  stage_.fileLine(chosen ? "dialog chose " + narrow(file) : "dialog cancelled");
  if (!chosen) return false;
  path = narrow(file);
  return true;
}

// False when the dialog is cancelled or the write fails. confirmDiscard passes that on, so neither
// case lets the work go.
bool Designer::save(bool ask) {
  std::string path = path_, problem;
  // The shipped sample is never written over unless its path is chosen.
  if (ask || path.empty() || readOnly_) {
    if (!askPath(true, path)) return false;
  }
  return saveFile(path, problem);
}

// Unsaved changes: Yes saves them (a refused save keeps the work open), No
// lets them go, Cancel keeps the form open.
bool Designer::confirmDiscard() {
  if (!history_.modified()) return true;
  const std::string name = path_.empty() ? "Untitled" : fileName(path_);
  stage_.fileLine("asking to save " + name);
  const int answer = MessageBoxW(stage_.frame(), wide("Save the changes to " + name + "?").c_str(),
                                 L"Bevelkit playground", MB_YESNOCANCEL | MB_ICONWARNING);
  stage_.fileLine(answer == IDYES ? "answered save" : answer == IDNO ? "answered discard" : "answered cancel");
  if (answer == IDYES) return save(false);
  // Escape and the close button of the box answer as Cancel, so only an outright No drops the
  // changes.
  return answer == IDNO;
}

// A drag still going on is ended first, so that its change is recorded and counts as unsaved when
// the question is decided.
bool Designer::mayClose() {
  endDrag();
  return confirmDiscard();
}

void Designer::openWithDialog() {
  if (!confirmDiscard()) return;
  std::string path, problem;
  if (askPath(false, path)) openFile(path, problem);
}

// --- the form's size --------------------------------------------------------------------------

RECT Designer::area() const {
  // formArea is the whole room for a form on the frame, and this is the part the form takes up
  // now. With width_ 320 the right edge is formArea.left + 320, and what lies beyond is shaded by
  // drawSelection.
  return RECT{formArea.left, formArea.top, formArea.left + width_, formArea.top + height_};
}

bool Designer::onForm(POINT p) const {
  const RECT a = area();
  return PtInRect(&a, p) != FALSE;
}

// The grip that sizes the form, inside its bottom right corner.
RECT Designer::gripRect() const {
  const RECT a = area();
  return RECT{a.right - 2 * handleSize, a.bottom - 2 * handleSize, a.right, a.bottom};
}

// The form is sized from its bottom right corner, never smaller than its
// controls reach, nor larger than its room.
void Designer::sizeForm(POINT p) {
  // The controls' reach is applied after snapping, so it wins over the grid: a mouse at 203 snaps
  // to 200, but a control reaching to 230 makes the width 230. The least size, 2 * 6 = 12 pixels
  // each way, is just enough for the grip.
  int w = snap(p.x - formArea.left), h = snap(p.y - formArea.top);
  for (Item& item : stage_.items()) {
    w = std::max<int>(w, item.control->bounds.right - formArea.left);
    h = std::max<int>(h, item.control->bounds.bottom - formArea.top);
  }
  w = std::max(2 * handleSize, std::min(w, form::formWidth));
  h = std::max(2 * handleSize, std::min(h, form::formHeight));
  // dragged_ is set only once the size has changed, so a mere click on the grip is neither noted
  // nor recorded.
  if (w == width_ && h == height_) return;
  width_ = w;
  height_ = h;
  dragged_ = true;
  stage_.redraw(formArea);
}

// --- selection ------------------------------------------------------------------------------

Item* Designer::selected() {
  // The primary control is the last in selection_. The pointer returned leads into the stage's
  // list of items and goes stale as soon as items are added, removed or reordered, which is why
  // selection_ holds controls and not items.
  if (selection_.empty()) return nullptr;
  for (Item& item : stage_.items())
    if (item.control == selection_.back()) return &item;
  return nullptr;
}

bool Designer::isSelected(const standin::Control* c) const {
  return std::find(selection_.begin(), selection_.end(), c) != selection_.end();
}

// In placement order, whatever the order of selection; selectedNames is the one that keeps the
// order of selection, with the primary control last.
std::vector<Item*> Designer::selectedItems() {
  std::vector<Item*> all;
  for (Item& item : stage_.items())
    if (isSelected(item.control)) all.push_back(&item);
  return all;
}

std::vector<std::string> Designer::selectedNames() {
  std::vector<std::string> names;
  for (standin::Control* c : selection_)
    for (Item& item : stage_.items())
      if (item.control == c) names.push_back(item.name);
  return names;
}

RECT Designer::selectionArea(const RECT& b) const {
  // The handles reach handleSize pixels out from the bounds, and one more pixel is a margin:
  // bounds from 100 to 200 give 93 to 207. Redrawing less would leave bits of handles behind.
  return RECT{b.left - handleSize - 1, b.top - handleSize - 1, b.right + handleSize + 1, b.bottom + handleSize + 1};
}

// Handles stand outside the bounds, so a selected control draws as it would
// unselected: 0 top left, then clockwise.
RECT Designer::handleRect(const RECT& b, int k) const {
  // Even numbers are the corners, odd ones the middles of the sides. For bounds 100, 100, 200, 140
  // handle 1 is 147, 94, 153, 100 and handle 4 is 200, 140, 206, 146. The resize code in mouse
  // picks the edges to move by these numbers, so the order can't change on its own.
  const int cx = (b.left + b.right) / 2, cy = (b.top + b.bottom) / 2, s = handleSize;
  const int x[8] = {b.left - s, cx - s / 2, b.right, b.right, b.right, cx - s / 2, b.left - s, b.left - s};
  const int y[8] = {b.top - s, b.top - s, b.top - s, cy - s / 2, b.bottom, b.bottom, b.bottom, cy - s / 2};
  return RECT{x[k], y[k], x[k] + s, y[k] + s};
}

// Only a control selected alone is resized with its handles.
int Designer::handleAt(POINT p) {
  Item* s = selected();
  if (!s || selection_.size() != 1) return -1;
  for (int k = 0; k < 8; ++k) {
    RECT h = handleRect(s->control->windowsRect(), k);
    // A pixel more on each side makes the target 8 pixels wide instead of 6. On a very small
    // control the handles overlap, and the lowest number wins.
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

// What was and is now selected is drawn again, the inspector shows the
// primary control when it is selected alone, and the log file names them.
void Designer::selectionChanged(const std::vector<standin::Control*>& before) {
  // Each pointer is first looked up among the stage's items, so a control that has already left
  // the stage is passed over and not followed. The cast gives both pointers the one type that the
  // braced list needs.
  for (const std::vector<standin::Control*>* list : {&before, (const std::vector<standin::Control*>*)&selection_})
    for (standin::Control* c : *list)
      for (Item& item : stage_.items())
        if (item.control == c) stage_.redraw(selectionArea(c->windowsRect()));
  const std::vector<std::string> names = selectedNames();
  if (!names.empty()) {
    std::string line = "selected";
    for (const std::string& n : names) line += " " + n;
    stage_.fileLine(line);
  }
  Item* primary = selection_.size() == 1 ? selected() : nullptr;
  // Only a single control that stays selected alone is left as the inspector shows it. Anything
  // else calls show, even going from nothing to nothing, which is how a change of mode replaces
  // the hint.
  const bool same = before.size() == 1 && selection_.size() == 1 && before[0] == selection_[0];
  if (!same) {
    inspector_->show(primary, !design_                ? runHint
                              : selection_.size() > 1 ? format("%d controls selected: Shift or Ctrl+click one to "
                                                               "add or remove it, click one alone to edit it.",
                                                               (int)selection_.size())
                                                      : designHint);
  }
  // Aligning needs two controls and spacing three. The greying is for the eye only: keyboard
  // shortcuts reach menuCommand without looking at the menus, so the commands test the selection
  // again themselves.
  const UINT some = selection_.empty() ? MF_GRAYED : MF_ENABLED,
             many = selection_.size() > 1 ? MF_ENABLED : MF_GRAYED;
  for (HMENU m : {menu_, context_}) {
    for (int id : {cmdCut, cmdCopy, cmdDuplicate, cmdDelete, cmdFront, cmdBack}) EnableMenuItem(m, id, some);
    for (int id = cmdAlignLefts; id <= cmdSameSize; ++id) EnableMenuItem(m, id, many);
    EnableMenuItem(m, cmdSpaceAcross, selection_.size() > 2 ? MF_ENABLED : MF_GRAYED);
    EnableMenuItem(m, cmdSpaceDown, selection_.size() > 2 ? MF_ENABLED : MF_GRAYED);
  }
}

void Designer::select(Item* item) {
  selectAll(item ? std::vector<standin::Control*>{item->control} : std::vector<standin::Control*>{});
}

// The last control of the list becomes the primary one. The old selection is copied first, because
// selectionChanged must also redraw the controls that lose their handles.
void Designer::selectAll(const std::vector<standin::Control*>& controls) {
  const std::vector<standin::Control*> before = selection_;
  selection_ = controls;
  selectionChanged(before);
}

// A control added goes to the end and becomes the primary one. With A, B and C selected, toggling
// C off makes B primary, and toggling C on again gives it back the part.
void Designer::toggle(Item* item) {
  if (!item) return;
  const std::vector<standin::Control*> before = selection_;
  auto at = std::find(selection_.begin(), selection_.end(), item->control);
  if (at != selection_.end())
    selection_.erase(at);
  else
    selection_.push_back(item->control);
  selectionChanged(before);
}

// Takes one control out without redrawing or logging it. The inspector shows a control only while
// it is selected alone, so it is emptied only in that case.
void Designer::forget(standin::Control* c) {
  auto at = std::find(selection_.begin(), selection_.end(), c);
  if (at == selection_.end()) return;
  const bool shown = selection_.size() == 1;
  selection_.erase(at);
  if (shown) inspector_->show(nullptr, design_ ? designHint : runHint);
}

void Designer::drawSelection(HDC dc) {
  if (!design_) return;
  // Inside the form only: what is drawn around a control at its edge would
  // otherwise stay beside the form once the control moves away.
  const int saved = SaveDC(dc);
  IntersectClipRect(dc, formArea.left, formArea.top, formArea.right, formArea.bottom);
  HBRUSH line = CreateSolidBrush(selectionColor);
  HBRUSH other = CreateSolidBrush(RGB(128, 128, 128));
  // The room beyond the form's size is shaded; the grip sizes the form.
  HBRUSH outside = CreateHatchBrush(HS_BDIAGONAL, RGB(176, 176, 172));
  const RECT a = area();
  // With an opaque background the gaps between the hatch lines are filled with the background
  // colour; otherwise what was drawn there before would show through.
  const int oldMode = SetBkMode(dc, OPAQUE);
  const COLORREF oldBack = SetBkColor(dc, RGB(214, 214, 210));
  // The strip on the right takes the full height and the one below stops at the form's right edge,
  // so the corner is painted once. Either strip is empty, and left out, when the form fills the
  // room in that direction.
  const RECT right = {a.right, formArea.top, formArea.right, formArea.bottom},
             below = {formArea.left, a.bottom, a.right, formArea.bottom};
  for (const RECT& r : {right, below})
    if (r.right > r.left && r.bottom > r.top) FillRect(dc, &r, outside);
  SetBkColor(dc, oldBack);
  SetBkMode(dc, oldMode);
  DeleteObject(outside);
  const RECT grip = gripRect();
  FillRect(dc, &grip, (HBRUSH)GetStockObject(WHITE_BRUSH));
  FrameRect(dc, &grip, (HBRUSH)GetStockObject(GRAY_BRUSH));
  for (Item* item : selectedItems()) {
    // The primary control's handles are white, the others' grey.
    const bool primary = item->control == selection_.back();
    const RECT b = item->control->windowsRect();
    RECT frame = b;
    InflateRect(&frame, 1, 1);
    FrameRect(dc, &frame, line);
    for (int k = 0; k < 8; ++k) {
      RECT h = handleRect(b, k);
      FillRect(dc, &h, primary ? (HBRUSH)GetStockObject(WHITE_BRUSH) : other);
      FrameRect(dc, &h, line);
    }
  }
  if (drag_ == Drag::Band) FrameRect(dc, &band_, line);
  if (tabbing_) {
    HGDIOBJ oldFont = SelectObject(dc, font_);
    const COLORREF oldText = SetTextColor(dc, RGB(255, 255, 255));
    const int oldMode = SetBkMode(dc, TRANSPARENT);
    int n = 0;
    for (Item& item : stage_.items()) {
      const std::wstring number = std::to_wstring(++n);
      const Rect& b = item.control->bounds;
      // The badge grows with its digits: 14 pixels wide for one, 20 for two.
      RECT badge = {b.left, b.top, b.left + 8 + 6 * (LONG)number.size(), b.top + 14};
      // tabClick keeps the controls already clicked at the front of the list, so the first
      // tabNext_ badges are the finished ones. After two clicks, 1 and 2 have the selection colour
      // and the rest are grey.
      FillRect(dc, &badge, n <= (int)tabNext_ ? line : other);
      DrawTextW(dc, number.c_str(), (int)number.size(), &badge, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    }
    SetBkMode(dc, oldMode);
    SetTextColor(dc, oldText);
    SelectObject(dc, oldFont);
  }
  DeleteObject(other);
  DeleteObject(line);
  RestoreDC(dc, saved);
}

// --- placing, moving, resizing, deleting ----------------------------------------------------

std::string Designer::newName(const std::string& className) const {
  // Takes the lowest free number and not the one after the highest: with Edit1 and Edit3 on the
  // form the next is Edit2.
  for (int n = 1;; ++n) {
    const std::string name = className + std::to_string(n);
    bool used = false;
    for (const Item& item : stage_.items()) used = used || item.name == name;
    if (!used) return name;
  }
}

// Rounds to the nearest multiple of gridStep, a half going up: 11 gives 8, 12 gives 16. The value
// must be counted from the form's corner, not the frame's, or the grid would be shifted. With
// snapping off it comes back unchanged.
int Designer::snap(int v) const { return snap_ ? (v + gridStep / 2) / gridStep * gridStep : v; }

void Designer::place(const ControlDefinition& record, POINT p) {
  form::Control fc;
  fc.name = newName(record.className);
  fc.className = record.className;
  fc.width = (int)record.defaultWidth;
  fc.height = (int)record.defaultHeight;
  fc.left = snap(p.x - formArea.left);
  fc.top = snap(p.y - formArea.top);
  // Adjusts the four values in place, so the control, its note and its snapshot all use the fitted
  // ones and not the point clicked.
  form::fitBounds(fc.left, fc.top, fc.width, fc.height, width_, height_);
  stage_.place(fc, {});
  Item& item = stage_.items().back();
  standin::Control& c = *item.control;
  // A control placed by hand, not loaded with a window: the plugin is told.
  stage_.slot([&] { stage_.host().placedInEditor(c); });
  // The tool is put down after one control, so the next click selects instead of placing another.
  tool_ = nullptr;
  SendMessageW(palette_, LB_SETCURSEL, (WPARAM)-1, 0);
  status("", false);
  controlLine(item);  // before the note, as for a move
  stage_.note(format("placed %s %s at %d, %d (%d x %d)", item.name.c_str(), fc.className.c_str(), fc.left, fc.top,
                     fc.width, fc.height),
              true);
  stage_.redraw(selectionArea(c.windowsRect()));
  select(&stage_.items().back());
  edited();
}

void Designer::moveTo(Item& item, RECT r) {
  // Applies new bounds, fitted into the form, and redraws the old and new places with their
  // handles. It neither logs nor records, since a drag calls it on each mouse move that changes
  // something; the caller follows with its notes and one call of edited when the move is complete.
  const RECT from = item.control->windowsRect();
  int left = r.left - formArea.left, top = r.top - formArea.top, width = r.right - r.left, height = r.bottom - r.top;
  form::fitBounds(left, top, width, height, width_, height_);
  stage_.host().setBounds(*item.control, formArea.left + left, formArea.top + top, width, height);
  stage_.redraw(unite(selectionArea(from), selectionArea(item.control->windowsRect())));
  inspector_->refresh();
}

// The control's new place is written before the notes, so a reader of the log
// who sees "moved" or "resized" finds the place that goes with it.
void Designer::noteMove(Item& item, const RECT& from) {
  const RECT r = item.control->windowsRect();
  // Both notes can follow from one change: dragging the left edge alters the left side and the
  // width, so the control counts as moved and as resized.
  controlLine(item);
  if (r.left != from.left || r.top != from.top)
    stage_.note(format("moved %s to %ld, %ld", item.name.c_str(), r.left - formArea.left, r.top - formArea.top),
                true);
  if (r.right - r.left != from.right - from.left || r.bottom - r.top != from.bottom - from.top)
    stage_.note(format("resized %s to %ld x %ld", item.name.c_str(), r.right - r.left, r.bottom - r.top), true);
}

// Moves several controls as one step of the history. Those already in place are skipped without a
// note. The item pointers stay good throughout, because moving a control doesn't reorder the
// items.
void Designer::moveAll(const std::vector<std::pair<Item*, RECT>>& moves) {
  for (const auto& [item, r] : moves) {
    const RECT from = item->control->windowsRect();
    if (EqualRect(&from, &r)) continue;
    moveTo(*item, r);
    controlLine(*item);
    const RECT now = item->control->windowsRect();
    stage_.note(format("moved %s to %ld, %ld (%ld x %ld)", item->name.c_str(), now.left - formArea.left,
                       now.top - formArea.top, now.right - now.left, now.bottom - now.top),
                true);
  }
  edited();
}

void Designer::endDrag() {
  if (drag_ == Drag::None) return;
  // drag_ is cleared before the capture is released, because ReleaseCapture sends
  // WM_CAPTURECHANGED at once, and a call of endDrag coming from there must find nothing left to
  // end.
  const Drag was = drag_;
  drag_ = Drag::None;
  if (GetCapture() == stage_.frame()) ReleaseCapture();
  if (was == Drag::Form) {
    if (dragged_) {
      stage_.note(format("form sized %d x %d", width_, height_), true);
      edited();
    }
  } else if (was == Drag::Band) {
    // drag_ is already None, so drawing this area again leaves the band out.
    stage_.redraw(band_);
    std::vector<standin::Control*> chosen = bandAdds_ ? selection_ : std::vector<standin::Control*>{};
    for (Item& item : stage_.items()) {
      // Touching the band is enough; a control need not lie wholly inside. A band without width or
      // height is empty and meets nothing, so a click on bare form selects no control. The
      // isSelected test keeps a control from being listed twice when the band adds to a selection.
      RECT r = item.control->windowsRect(), hit;
      if (IntersectRect(&hit, &r, &band_) && !isSelected(item.control)) chosen.push_back(item.control);
    }
    selectAll(chosen);
  } else if (dragged_) {
    for (const auto& [c, from] : dragFroms_)
      for (Item& item : stage_.items())
        if (item.control == c) noteMove(item, from);
    edited();
  }
  dragFroms_.clear();
  dragged_ = false;
}

void Designer::deleteSelected() {
  std::vector<std::string> names = selectedNames();
  if (names.empty()) return;
  // The inspector lets go of the controls before they are destroyed.
  const std::vector<standin::Control*> doomed = selection_;
  selectAll({});
  for (standin::Control* c : doomed) {
    auto& items = stage_.items();
    for (size_t k = 0; k < items.size(); ++k) {
      if (items[k].control != c) continue;
      // Name and area are read while the control still exists, as both are needed after remove.
      // The loop is then left at once, since the later items have moved down and k no longer fits.
      const std::string name = items[k].name;
      const RECT area = selectionArea(c->windowsRect());
      stage_.remove(k);
      stage_.redraw(area);
      stage_.note("deleted " + name + " (closing, destroy)", true);
      stage_.fileLine("unplace " + name);
      break;
    }
  }
  edited();
}

// Writes the four edges in frame coordinates, whereas the notes about placing and moving count
// from the form's corner.
void Designer::controlLine(const Item& item) {
  const Rect& b = item.control->bounds;
  stage_.fileLine(format("place %s %s %d %d %d %d", item.name.c_str(), item.control->className.c_str(), b.left, b.top,
                         b.right, b.bottom));
}

// --- copy and paste, arranging --------------------------------------------------------------

// The selected controls as a form of their own, in placement order.
form::Form Designer::selectedForm() {
  // Only controls are copied; the form's labels stay behind. They are found in a fresh snapshot by
  // name, so they carry their present property values.
  form::Form all = snapshot(), part;
  for (const std::string& name : selectedNames())
    for (const form::Control& c : all.controls)
      if (c.name == name) part.controls.push_back(c);
  // The names came in the order of selection. Sorting by position in the snapshot keeps the
  // stacking and tab order of the group when it is pasted.
  std::stable_sort(part.controls.begin(), part.controls.end(), [&](const form::Control& a, const form::Control& b) {
    auto at = [&](const std::string& n) {
      for (size_t k = 0; k < all.controls.size(); ++k)
        if (all.controls[k].name == n) return k;
      return all.controls.size();
    };
    return at(a.name) < at(b.name);
  });
  for (form::Control& c : part.controls) {
    bool inside = false;
    for (const form::Control& o : part.controls) inside = inside || o.name == c.shows;
    if (!inside) c.shows.clear();  // what it shows stays behind
  }
  return part;
}

void Designer::copy() {
  if (selection_.empty()) return;
  const form::Form part = selectedForm();
  if (!putControls(stage_.frame(), part)) return status("cannot copy to the clipboard", true);
  // The next paste starts again one grid step away from the original. A failed copy returns
  // earlier and leaves the count alone.
  pastes_ = 0;
  stage_.note(format("copied %d control(s)", (int)part.controls.size()), true);
}

// Pasted controls land a grid step further each time, keep their names when
// they are free and get new ones otherwise, and become the selection.
void Designer::paste(const form::Form& f) {
  // Counted up first, so the first paste is shifted by 8 pixels and the second by 16, until
  // fitBounds holds the controls at the form's edge.
  ++pastes_;
  std::vector<std::pair<std::string, std::string>> renamed;
  // Controls are remembered and not items, because each placement may make the list of items grow
  // and move in memory.
  std::vector<standin::Control*> pasted;
  for (form::Control fc : f.controls) {
    const std::string old = fc.name;
    bool used = false;
    for (const Item& item : stage_.items()) used = used || item.name == fc.name;
    if (used) fc.name = newName(fc.className);
    renamed.emplace_back(old, fc.name);
    fc.left += gridStep * pastes_;
    fc.top += gridStep * pastes_;
    form::fitBounds(fc.left, fc.top, fc.width, fc.height, width_, height_);
    Item& item = placeControl(fc);
    pasted.push_back(item.control);
    controlLine(item);
    stage_.note(format("pasted %s %s at %d, %d", fc.name.c_str(), fc.className.c_str(), fc.left, fc.top), true);
  }
  // The names in shows are looked at only when all controls have been placed, since a control may
  // show one that comes later in the list. Items that were on the form before are left out: the
  // name they show still means the old control.
  for (Item& item : stage_.items())
    if (std::find(pasted.begin(), pasted.end(), item.control) != pasted.end())
      for (const auto& [old, now] : renamed)
        if (item.shows == old) item.shows = now;
  stage_.modeChanged(design_);
  selectAll(pasted);
  for (standin::Control* c : pasted) stage_.redraw(selectionArea(c->windowsRect()));
  edited();
}

// Aligns and sizes the selection to the primary control, or spaces it evenly
// between its outermost two.
void Designer::align(int how) {
  // Builds the new bounds for the whole selection first and hands them to moveAll, so every one is
  // worked out from the places before the command.
  Item* primary = selected();
  std::vector<Item*> all = selectedItems();
  if (!primary || all.size() < 2) return;
  const RECT p = primary->control->windowsRect();
  std::vector<std::pair<Item*, RECT>> moves;
  if (how == cmdSpaceAcross || how == cmdSpaceDown) {
    if (all.size() < 3) return;
    const bool across = how == cmdSpaceAcross;
    auto start = [&](Item* i) { return across ? i->control->bounds.left : i->control->bounds.top; };
    auto extent = [&](Item* i) {
      const Rect& b = i->control->bounds;
      return across ? b.right - b.left : b.bottom - b.top;
    };
    std::stable_sort(all.begin(), all.end(), [&](Item* a, Item* b) { return start(a) < start(b); });
    // The free room is shared out between the controls, in order of their left or top edges.
    // Widths 20, 30 and 20 at 0, 30 and 101 span 121 pixels with 70 used, leaving 51 for two gaps:
    // 26 and 25. The second control goes to 46, and the third comes out at 101, where it was.
    int used = 0;
    for (Item* i : all) used += extent(i);
    const int first = start(all.front()), span = start(all.back()) + extent(all.back()) - first;
    const int gaps = (int)all.size() - 1, room = span - used;
    int at = first;
    for (int k = 0; k <= gaps; ++k) {
      RECT r = all[k]->control->windowsRect();
      // The remainder goes to the first gaps, a pixel each.
      const int gap = room / gaps + (k < room % gaps ? 1 : 0);
      if (across)
        OffsetRect(&r, at - r.left, 0);
      else
        OffsetRect(&r, 0, at - r.top);
      moves.emplace_back(all[k], r);
      at += extent(all[k]) + gap;
    }
    return moveAll(moves);
  }
  for (Item* i : all) {
    RECT r = i->control->windowsRect();
    const int w = r.right - r.left, h = r.bottom - r.top;
    switch (how) {
      case cmdAlignLefts:
        OffsetRect(&r, p.left - r.left, 0);
        break;
      case cmdAlignRights:
        OffsetRect(&r, p.right - r.right, 0);
        break;
      case cmdAlignCentres:
        // With a primary control from 100 to 200 the middle is 150, and a control 41 wide gets its
        // left edge at 150 - 20 = 130. For the primary control itself the offset is 0, so moveAll
        // skips it.
        OffsetRect(&r, (p.left + p.right) / 2 - w / 2 - r.left, 0);
        break;
      case cmdAlignTops:
        OffsetRect(&r, 0, p.top - r.top);
        break;
      case cmdAlignBottoms:
        OffsetRect(&r, 0, p.bottom - r.bottom);
        break;
      case cmdAlignMiddles:
        OffsetRect(&r, 0, (p.top + p.bottom) / 2 - h / 2 - r.top);
        break;
      case cmdSameWidth:
      case cmdSameHeight:
      case cmdSameSize:
        // Each test excludes only the other single direction, so cmdSameSize passes both. The left
        // and top edges stay where they are.
        if (how != cmdSameHeight) r.right = r.left + (p.right - p.left);
        if (how != cmdSameWidth) r.bottom = r.top + (p.bottom - p.top);
        break;
    }
    moves.emplace_back(i, r);
  }
  moveAll(moves);
}

// Bring to front puts the selection last in placement order, where it is drawn
// over the others and found first by the mouse; send to back puts it first.
// Placement order is also the tab order, as the form file keeps it.
void Designer::arrange(int command) {
  auto& items = stage_.items();
  std::vector<Item> chosen, rest;
  RECT area = {};
  // Splits the items into two lists that each keep their order, then joins them. From A, B, C, D
  // with B and D selected, front gives A, C, B, D and back gives B, D, A, C.
  for (Item& item : items) {
    if (isSelected(item.control)) {
      const RECT r = selectionArea(item.control->windowsRect());
      UnionRect(&area, &area, &r);
      chosen.push_back(item);
    } else {
      rest.push_back(item);
    }
  }
  if (chosen.empty()) return;
  items.clear();
  if (command == cmdFront) {
    items = rest;
    items.insert(items.end(), chosen.begin(), chosen.end());
  } else {
    items = chosen;
    items.insert(items.end(), rest.begin(), rest.end());
  }
  // Needed besides the new order of the items, because the controls' windows have a stacking order
  // of their own.
  restack();
  stage_.redraw(area);
  stage_.note(command == cmdFront ? "brought to front" : "sent to back", true);
  stage_.writeLayout();
  edited();
}

// The controls' windows follow the placement order, so the mouse in run mode
// finds the one drawn on top.
void Designer::restack() {
  // Each window in turn is put on top, so the last item ends up highest. SWP_NOACTIVATE keeps this
  // from activating the windows on the way.
  for (Item& item : stage_.items())
    SetWindowPos(item.control->hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

// The tab order is edited by clicking the controls in the order wanted: each
// shows its place in a badge, and the one clicked takes the next place.
void Designer::setTabbing(bool on) {
  if (on == tabbing_) return;
  tabbing_ = on;
  // Counts the controls that have been given their place, so each round begins with the first.
  tabNext_ = 0;
  if (on) select(nullptr);
  stage_.redraw(formArea);
  stage_.fileLine(on ? "tab order on" : "tab order off");
  status(on ? "Click the controls in their tab order; Escape ends" : "", false);
}

void Designer::tabClick(POINT p) {
  Item* item = itemAt(p);
  if (!item) return;
  auto& items = stage_.items();
  // The items lie side by side in memory, so the difference of the pointers is the index. The
  // erase below makes item point at something else, hence the copy in moved.
  const size_t at = item - &items[0];
  Item moved = items[at];
  items.erase(items.begin() + at);
  // From A, B, C, D with tabNext_ 1, a click on D takes it out and puts it back at index 1: A, D,
  // B, C. The next click then fills index 2.
  const size_t to = std::min(tabNext_, items.size());
  items.insert(items.begin() + to, moved);
  ++tabNext_;
  restack();
  stage_.redraw(formArea);
  stage_.note(format("tab order: %s is %d", moved.name.c_str(), (int)to + 1), true);
  edited();
  // Once every control has its place the mode ends by itself.
  if (tabNext_ >= items.size()) setTabbing(false);
}

// Arrows move the selection by `step` (Shift: size it from its right and
// bottom edges); nothing moves when one of them would leave the form.
void Designer::nudge(WPARAM key, bool resize, int step) {
  // The step is added as it stands and not snapped: Ctrl+Right takes a control from 13 to 21, not
  // to 16 or 24. Resizing stops at one pixel each way.
  const int dx = key == VK_LEFT ? -step : key == VK_RIGHT ? step : 0;
  const int dy = key == VK_UP ? -step : key == VK_DOWN ? step : 0;
  std::vector<std::pair<Item*, RECT>> moves;
  for (Item* item : selectedItems()) {
    RECT r = item->control->windowsRect();
    if (resize) {
      r.right = std::max(r.left + 1, r.right + dx);
      r.bottom = std::max(r.top + 1, r.bottom + dy);
    } else {
      OffsetRect(&r, dx, dy);
    }
    // One control that doesn't fit ends the whole step here, before anything has been moved, so
    // the distances within the selection can't change.
    if (!form::boundsProblem(r.left - formArea.left, r.top - formArea.top, r.right - r.left, r.bottom - r.top, width_,
                             height_)
             .empty())
      return;
    moves.emplace_back(item, r);
  }
  // A single control gets the same separate notes as after a drag; moveAll writes place and size
  // in one line for each.
  if (moves.size() == 1) {
    const RECT from = moves[0].first->control->windowsRect();
    moveTo(*moves[0].first, moves[0].second);
    noteMove(*moves[0].first, from);
    return edited();
  }
  moveAll(moves);
}

void Designer::contextMenu(POINT p) {
  POINT screen = p;
  ClientToScreen(stage_.frame(), &screen);
  // Kept in frame coordinates, as cmdAddLabel places the new label here after the menu has closed.
  contextAt_ = p;
  stage_.fileLine("context menu");
  // With TPM_RETURNCMD the choice is returned and not sent as WM_COMMAND, so it is passed on
  // below. Zero means the menu was closed without a choice.
  const int id = (int)TrackPopupMenu(context_, TPM_RETURNCMD | TPM_RIGHTBUTTON | TPM_LEFTALIGN | TPM_TOPALIGN,
                                     screen.x, screen.y, 0, stage_.frame(), nullptr);
  if (id) menuCommand(id);
}

bool Designer::menuCommand(int id) {
  // True says that the id belongs to the menus, not that the command did its work: a cancelled
  // dialog also gives true. The comma drops the result of the call.
  if (id == cmdOpen) return openWithDialog(), true;
  if (id == cmdSave || id == cmdSaveAs) return save(id == cmdSaveAs), true;
  if (id == cmdExit) return PostMessageW(stage_.frame(), WM_CLOSE, 0, 0), true;
  if (id < cmdUndo || id > cmdTabOrder) return false;
  // A change of mode clears the selection, so a command that needs one finds nothing to act on
  // when it was chosen in run mode.
  if (!design_) setDesign(true);  // the edits are the designer's
  switch (id) {
    case cmdUndo:
      undo();
      break;
    case cmdRedo:
      redo();
      break;
    case cmdCut:
      copy();
      deleteSelected();
      break;
    case cmdCopy:
      copy();
      break;
    case cmdPaste: {
      form::Form f;
      std::string problem;
      if (takeControls(stage_.frame(), catalogue_, f, problem))
        paste(f);
      else
        status(problem, true);
      break;
    }
    case cmdDuplicate:
      if (!selection_.empty()) {
        // Goes past the clipboard and leaves its contents alone. With the count at zero the copy
        // lands one grid step away, and as it becomes the selection, duplicating again goes one
        // step on from there.
        pastes_ = 0;
        paste(selectedForm());
      }
      break;
    case cmdDelete:
      deleteSelected();
      break;
    case cmdSelectAll: {
      std::vector<standin::Control*> all;
      for (Item& item : stage_.items()) all.push_back(item.control);
      selectAll(all);
      break;
    }
    case cmdFront:
    case cmdBack:
      arrange(id);
      break;
    case cmdTabOrder:
      setTabbing(!tabbing_);
      break;
    case cmdRename:
      // The names on a form differ, so only a control selected alone can be renamed. The -1 says
      // that no label is meant.
      if (selection_.size() == 1) startEdit(selected(), -1);
      break;
    case cmdAddLabel: {
      form::Label l;
      l.text = "Label";
      l.left = snap(contextAt_.x - formArea.left);
      l.top = snap(contextAt_.y - formArea.top);
      stage_.labels().push_back(l);
      stage_.redraw(labelRect(l));
      stage_.note(format("added a label at %d, %d", l.left, l.top), true);
      // Recorded before the field opens, so adding the label is one step of the history and the
      // text typed for it the next.
      edited();
      startEdit(nullptr, (int)stage_.labels().size() - 1);
      break;
    }
    case cmdSnap:
      snap_ = !snap_;
      CheckMenuItem(menu_, cmdSnap, snap_ ? MF_CHECKED : MF_UNCHECKED);
      status(snap_ ? format("Snapping to a grid of %d", gridStep) : "Not snapping", false);
      stage_.fileLine(snap_ ? "snap on" : "snap off");
      break;
    default:
      align(id);
  }
  return true;
}

// --- names and labels, edited in place -------------------------------------------------------

RECT Designer::labelRect(const form::Label& l) const {
  // The size of a label depends on its text and font, so it is measured each time. A screen DC
  // starts with the system font, hence the selection of the label's own. At least 8 pixels each
  // way are given, so that a label with little or no text can still be hit.
  HDC dc = GetDC(stage_.frame());
  HGDIOBJ old = SelectObject(dc, l.bold ? bold_ : font_);
  const std::wstring text = wide(l.text);
  SIZE size = {0, 0};
  GetTextExtentPoint32W(dc, text.c_str(), (int)text.size(), &size);
  SelectObject(dc, old);
  ReleaseDC(stage_.frame(), dc);
  const int x = formArea.left + l.left, y = formArea.top + l.top;
  return RECT{x, y, x + std::max(8L, size.cx), y + std::max(8L, size.cy)};
}

int Designer::labelAt(POINT p) const {
  const auto& labels = stage_.labels();
  // From the last label to the first, as itemAt does with controls.
  for (size_t k = labels.size(); k-- > 0;) {
    const RECT r = labelRect(labels[k]);
    if (PtInRect(&r, p)) return (int)k;
  }
  return -1;
}

// Opens a text field over a control to rename it, or over a label to change its text; item goes
// before label when both are given. The result is taken or dropped later in finishEdit, which
// Return, Escape or the loss of focus leads to.
void Designer::startEdit(Item* item, int label) {
  if (editor_) finishEdit(true);
  if (!item && (label < 0 || label >= (int)stage_.labels().size())) return;
  RECT r = item ? item->control->windowsRect() : labelRect(stage_.labels()[label]);
  // The field is at least 120 wide and 20 high, then pushed back inside the form. With the form's
  // right edge at 500, a label from 450 to 480 gives a field from 450 to 570, which moves 70 to
  // the left and ends at 380 to 500. The two min calls never push it right or down.
  r.right = std::max(r.right, r.left + 120);
  r.bottom = r.top + 20;
  OffsetRect(&r, 0, std::min(0L, area().bottom - r.bottom));
  OffsetRect(&r, std::min(0L, area().right - r.right), 0);
  // One of the two is set and the other cleared; finishEdit tells a rename from a label by them.
  // The control is kept and not the item, whose address may change.
  renaming_ = item ? item->control : nullptr;
  editingLabel_ = item ? -1 : label;
  const std::string text = item ? item->name : stage_.labels()[label].text;
  editor_ = CreateWindowExW(0, L"EDIT", wide(text).c_str(), WS_CHILD | WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL,
                            r.left, r.top, r.right - r.left, r.bottom - r.top, stage_.frame(), nullptr,
                            GetModuleHandleW(nullptr), nullptr);
  SendMessageW(editor_, WM_SETFONT, (WPARAM)font_, FALSE);
  SetWindowLongPtrW(editor_, GWLP_USERDATA, (LONG_PTR)this);
  editProc = (WNDPROC)SetWindowLongPtrW(editor_, GWLP_WNDPROC, (LONG_PTR)&inPlaceProc);
  SetWindowPos(editor_, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  SetFocus(editor_);
  SendMessageW(editor_, EM_SETSEL, 0, -1);
  stage_.fileLine(format("place InPlace EDIT %ld %ld %ld %ld", r.left, r.top, r.right, r.bottom));
  stage_.fileLine(item ? "renaming " + item->name : format("editing label %d", label));
  status(item ? "Type the new name, then Return (Escape keeps the old one)"
              : "Type the label, then Return (empty removes it)",
         false);
}

void Designer::editorKey(WPARAM key) { finishEdit(key == VK_RETURN); }

// SetFocus and DestroyWindow in finishEdit take the focus from the field, and its WM_KILLFOCUS
// comes back here before they return. finishing_ keeps that from finishing the same edit twice.
void Designer::editorLeft() {
  if (!finishing_) finishEdit(true);
}

void Designer::finishEdit(bool keep) {
  // With keep the text is checked and taken, without it dropped; either way the field closes,
  // except when a refused name is to be mended. Without an open field the call does nothing, so
  // callers needn't ask first.
  if (!editor_ || finishing_) return;
  const std::string text = windowText(editor_);
  if (keep && renaming_) {
    Item* item = nullptr;
    for (Item& i : stage_.items())
      if (i.control == renaming_) item = &i;
    std::string problem;
    if (!isName(text)) problem = "a name is letters, digits and _, starting with a letter";
    for (const Item& other : stage_.items())
      if (item && &other != item && other.name == text) problem = "another control is named " + text;
    if (item && !problem.empty()) {
      stage_.note("refused name \"" + text + "\" for " + item->name + ": " + problem, true);
      status(problem, true);
      // What was typed stays, to be mended, while the field has the focus.
      if (GetFocus() == editor_) return;
      // The focus has already gone elsewhere, so the field can't wait for a better name: it closes
      // and the control keeps its old one.
      keep = false;
    } else if (item && text != item->name) {
      const std::string old = item->name;
      // Controls refer to one another by name, so those that show this one must follow, or they
      // would name a control that is no longer there.
      for (Item& other : stage_.items())
        if (other.shows == old) other.shows = text;
      item->name = text;
      controlLine(*item);  // the place under the new name before the note, as for a move
      stage_.note("renamed " + old + " to " + text, true);
    }
  }
  if (keep && editingLabel_ >= 0 && editingLabel_ < (int)stage_.labels().size()) {
    auto& labels = stage_.labels();
    const RECT was = labelRect(labels[editingLabel_]);
    if (text.empty()) {
      labels.erase(labels.begin() + editingLabel_);
      stage_.note("removed a label", true);
    } else if (text != labels[editingLabel_].text) {
      labels[editingLabel_].text = text;
      stage_.note("label " + std::to_string(editingLabel_) + " reads \"" + text + "\"", true);
    }
    RECT area = was;
    // After an erase the index belongs to the next label or to none, so the new place is measured
    // only when the label is still there. The old place is drawn again in any case, as the new
    // text may be shorter.
    if (!text.empty()) area = unite(was, labelRect(labels[editingLabel_]));
    stage_.redraw(area);
  }
  finishing_ = true;
  // The members are cleared before the focus moves and the window goes, because both send messages
  // at once and what runs from them must find no field open.
  HWND editor = editor_;
  editor_ = nullptr;
  renaming_ = nullptr;
  editingLabel_ = -1;
  if (GetFocus() == editor) SetFocus(stage_.frame());
  DestroyWindow(editor);
  finishing_ = false;
  Item* s = selected();
  if (s && selection_.size() == 1) inspector_->show(s, designHint);  // the inspector's title names it
  stage_.writeLayout();
  edited();
}

// --- messages --------------------------------------------------------------------------------

bool Designer::mouse(UINT msg, POINT p) {
  // True means the message was used up by the designer. In run mode none is, so the controls get
  // the mouse.
  if (!design_) return false;
  const bool adding = GetKeyState(VK_SHIFT) < 0 || GetKeyState(VK_CONTROL) < 0;
  switch (msg) {
    case WM_RBUTTONDOWN: {
      if (!onForm(p) || drag_ != Drag::None) return false;
      SetFocus(stage_.frame());
      // A click on a control outside the selection selects it alone.
      Item* item = itemAt(p);
      // A right click on a control within the selection leaves the selection whole, so the context
      // menu acts on all of it.
      if (item && !isSelected(item->control)) select(item);
      if (!item) select(nullptr);
      return true;
    }
    case WM_RBUTTONUP:
      if (!onForm(p) || drag_ != Drag::None) return false;
      contextMenu(p);
      return true;
    case WM_LBUTTONDOWN: {
      // Asked before the form test, because handles stand outside their control and may lie beyond
      // the form's edge when the control touches it.
      const int handle = handleAt(p);
      if (handle < 0 && !onForm(p)) return false;
      SetFocus(stage_.frame());  // a field being edited is set first
      if (tool_) {
        place(*tool_, p);
        return true;
      }
      if (tabbing_) {
        tabClick(p);
        return true;
      }
      // A second click in the same place: the control's name, or a label's
      // text, is edited in place.
      const DWORD now = GetMessageTime();
      // The subtraction is unsigned, so it stays right when the message time wraps round. After a
      // double click lastClick_ becomes 0, so that a third click doesn't pair with the second.
      const bool twice = now - lastClick_ <= GetDoubleClickTime() && abs(p.x - lastClickAt_.x) <= 4 &&
                         abs(p.y - lastClickAt_.y) <= 4;
      lastClick_ = twice ? 0 : now;
      lastClickAt_ = p;
      const RECT grip = gripRect();
      // The grip goes before a control lying beneath it, but a handle goes before the grip.
      if (handle < 0 && PtInRect(&grip, p)) {
        drag_ = Drag::Form;
        dragged_ = false;
        SetCapture(stage_.frame());
        return true;
      }
      // With Shift or Ctrl held, two quick clicks stay two toggles and open no field.
      if (twice && handle < 0 && !adding) {
        Item* item = itemAt(p);
        const int label = item ? -1 : labelAt(p);
        if (item || label >= 0) {
          if (item) select(item);
          startEdit(item, label);
          return true;
        }
      }
      dragStart_ = p;
      dragged_ = false;
      if (handle >= 0) {
        drag_ = Drag::Resize;
        dragHandle_ = handle;
        dragFrom_ = selected()->control->windowsRect();
        dragFroms_ = {{selected()->control, dragFrom_}};
      } else if (Item* item = itemAt(p)) {
        if (adding) {
          toggle(item);  // Shift or Ctrl+click adds or removes, and drags nothing
          return true;
        }
        // A control already selected keeps its company, so a press on any one of them drags the
        // whole group.
        if (!isSelected(item->control)) select(item);
        // The clicked control becomes the primary one, with the white handles.
        selection_.erase(std::find(selection_.begin(), selection_.end(), item->control));
        selection_.push_back(item->control);
        for (Item* s : selectedItems()) stage_.redraw(selectionArea(s->control->windowsRect()));
        drag_ = Drag::Move;
        dragFrom_ = item->control->windowsRect();
        dragFroms_.clear();
        // The places at the start of the drag are kept for every control; WM_MOUSEMOVE works from
        // these, and endDrag compares with them for its notes.
        for (Item* s : selectedItems()) dragFroms_.emplace_back(s->control, s->control->windowsRect());
      } else {
        if (!adding) select(nullptr);
        drag_ = Drag::Band;
        bandAdds_ = adding;
        band_ = RECT{p.x, p.y, p.x, p.y};
      }
      SetCapture(stage_.frame());
      return true;
    }
    case WM_MOUSEMOVE: {
      if (drag_ == Drag::None) return false;
      if (drag_ == Drag::Form) {
        sizeForm(p);
        return true;
      }
      if (drag_ == Drag::Band) {
        const RECT old = band_;
        // The moving corner is held within the form. The smaller and larger values are then sorted
        // into the edges, so the band can be drawn in any direction from dragStart_.
        const LONG x = std::max(formArea.left, std::min(area().right, p.x)),
                   y = std::max(formArea.top, std::min(area().bottom, p.y));
        band_ = RECT{std::min(dragStart_.x, x), std::min(dragStart_.y, y), std::max(dragStart_.x, x),
                     std::max(dragStart_.y, y)};
        RECT area = unite(old, band_);
        InflateRect(&area, 1, 1);
        stage_.redraw(area);
        return true;
      }
      Item* s = selected();
      if (!s) return true;
      int dx = p.x - dragStart_.x, dy = p.y - dragStart_.y;
      // Distances count from the start of the drag and not from the last move, so rounding doesn't
      // add up. With the primary control at 13 and the mouse 5 to the right, snap(18) is 16 and dx
      // becomes 3; another control at 50 goes to 53 and not to a grid line.
      if (drag_ == Drag::Move) {
        // The primary control snaps; the others keep their distance to it.
        dx = snap(dragFrom_.left + dx - formArea.left) - (dragFrom_.left - formArea.left);
        dy = snap(dragFrom_.top + dy - formArea.top) - (dragFrom_.top - formArea.top);
        // The whole selection stays on the form.
        RECT group = dragFroms_[0].second;
        for (const auto& [c, from] : dragFroms_) UnionRect(&group, &group, &from);
        // The limits come from the rectangle round all the controls: with its right edge at 480
        // and the form's at 500, dx is at most 20. They apply after snapping, so at an edge the
        // primary control may stand off the grid.
        dx = std::max<int>(formArea.left - group.left, std::min<int>(dx, area().right - group.right));
        dy = std::max<int>(formArea.top - group.top, std::min<int>(dy, area().bottom - group.bottom));
        for (const auto& [c, from] : dragFroms_) {
          RECT r = from;
          OffsetRect(&r, dx, dy);
          const RECT now = c->windowsRect();
          // Nothing is marked as dragged until a control really changes place, so a plain click to
          // select records no edit.
          if (EqualRect(&r, &now)) continue;
          for (Item& item : stage_.items())
            if (item.control == c) moveTo(item, r);
          dragged_ = true;
        }
        return true;
      }
      RECT r = dragFrom_;
      const int k = dragHandle_;
      // snap counts from the form's corner, so an edge is taken there and back again.
      auto snapX = [&](LONG x) { return formArea.left + snap(x - formArea.left); };
      auto snapY = [&](LONG y) { return formArea.top + snap(y - formArea.top); };
      // Handles 0, 6 and 7 move the left edge, 2 to 4 the right, 0 to 2 the top and 4 to 6 the
      // bottom, so a corner moves two. The opposite edge stays, and each moving edge stops at the
      // form or one pixel short of the opposite one, so the control can't turn inside out.
      if (k == 0 || k == 6 || k == 7)
        r.left = std::min<LONG>(std::max<LONG>(snapX(r.left + dx), formArea.left), r.right - 1);
      if (k >= 2 && k <= 4) r.right = std::max<LONG>(std::min<LONG>(snapX(r.right + dx), area().right), r.left + 1);
      if (k <= 2) r.top = std::min<LONG>(std::max<LONG>(snapY(r.top + dy), formArea.top), r.bottom - 1);
      if (k >= 4 && k <= 6) r.bottom = std::max<LONG>(std::min<LONG>(snapY(r.bottom + dy), area().bottom), r.top + 1);
      const RECT now = s->control->windowsRect();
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
  const bool ctrl = GetKeyState(VK_CONTROL) < 0, shift = GetKeyState(VK_SHIFT) < 0;
  switch (key) {
    case VK_DELETE:
      deleteSelected();
      return true;
    case VK_F2:
      menuCommand(cmdRename);
      return true;
    case VK_TAB: {
      // The next control in placement order (Shift: the one before) is selected.
      auto& items = stage_.items();
      if (items.empty()) return true;
      Item* s = selected();
      size_t at = items.size() - 1;
      for (size_t k = 0; k < items.size(); ++k)
        if (s && items[k].control == s->control) at = k;
      // With nothing selected, at is set so that the step below lands on an end. For three
      // controls Tab goes from 2 to (2 + 1) % 3 = 0, the first, and Shift+Tab from 0 to (0 + 2) %
      // 3 = 2, the last. Adding size - 1 is a step back without an unsigned value going below
      // zero.
      if (!s) at = shift ? 0 : items.size() - 1;
      select(&items[(at + (shift ? items.size() - 1 : 1)) % items.size()]);
      return true;
    }
    // Each press ends one thing: the tab order, else a drag, else the tool and the selection. A
    // drag ended this way keeps what it has done, as endDrag records it like a release of the
    // button.
    case VK_ESCAPE:
      if (tabbing_) {
        setTabbing(false);
        return true;
      }
      if (drag_ != Drag::None) {
        endDrag();
        return true;
      }
      tool_ = nullptr;
      SendMessageW(palette_, LB_SETCURSEL, (WPARAM)-1, 0);
      select(nullptr);
      return true;
    case VK_LEFT:
    case VK_RIGHT:
    case VK_UP:
    case VK_DOWN:
      // During a drag the arrows are taken but do nothing, because the next mouse move would set
      // the controls by their starting places again.
      if (drag_ == Drag::None) nudge(key, shift, ctrl ? gridStep : 1);
      return true;
  }
  return false;
}

bool Designer::shortcut(const MSG& m) {
  // Alt held down as well is turned away, since AltGr arrives as Ctrl+Alt on many keyboard layouts
  // and would set off commands while typing.
  if (m.message != WM_KEYDOWN || GetKeyState(VK_CONTROL) >= 0 || GetKeyState(VK_MENU) < 0) return false;
  const bool shift = GetKeyState(VK_SHIFT) < 0;
  switch (m.wParam) {
    // Save and Open come before the focus test, so they also work in run mode and from within a
    // field.
    case 'S':
      return menuCommand(shift ? cmdSaveAs : cmdSave);
    case 'O':
      return menuCommand(cmdOpen);
  }
  // The rest act on the form: a field being edited keeps its own Ctrl+Z, C, X, V, A.
  if (!design_ || GetFocus() != stage_.frame()) return false;
  switch (m.wParam) {
    case 'Z':
      return menuCommand(shift ? cmdRedo : cmdUndo);
    case 'Y':
      return menuCommand(cmdRedo);
    case 'X':
      return menuCommand(cmdCut);
    case 'C':
      return menuCommand(cmdCopy);
    case 'V':
      return menuCommand(cmdPaste);
    case 'D':
      return menuCommand(cmdDuplicate);
    case 'A':
      return menuCommand(cmdSelectAll);
  }
  return false;
}

// Answers whether the letter opens a menu of the bar, by the letter after each ampersand and
// without regard to case: F fits "&File", but O and not F fits "F&ormat".
bool Designer::menuLetter(WPARAM letter) const {
  const wchar_t l = (wchar_t)towlower((wint_t)letter);
  for (int k = 0; k < GetMenuItemCount(menu_); ++k) {
    wchar_t text[32] = L"";
    GetMenuStringW(menu_, k, text, 32, MF_BYPOSITION);
    const wchar_t* amp = wcschr(text, L'&');
    if (amp && towlower(amp[1]) == l) return true;
  }
  return false;
}

bool Designer::command(WPARAM wp, LPARAM lp) {
  const int id = LOWORD(wp), code = HIWORD(wp);
  if (id == designBoxId && code == BN_CLICKED) {
    // The box is of the automatic kind and has changed its mark before BN_CLICKED arrives, so the
    // mark read here is the mode wanted. The focus goes back to the frame, where shortcut looks
    // for it.
    setDesign(SendMessageW(designBox_, BM_GETCHECK, 0, 0) == BST_CHECKED);
    SetFocus(stage_.frame());
    return true;
  }
  if ((id == openId || id == saveId || id == saveAsId) && code == BN_CLICKED) {
    menuCommand(id == openId ? cmdOpen : id == saveId ? cmdSave : cmdSaveAs);
    SetFocus(stage_.frame());
    return true;
  }
  // A control puts its window handle in lp and a menu puts zero, which tells the two apart where
  // ids alone might not.
  if (!lp && code == 0 && menuCommand(id)) return true;  // the menu bar
  if (id == paletteId && code == LBN_SELCHANGE) {
    const int index = (int)SendMessageW(palette_, LB_GETCURSEL, 0, 0);
    if (index < 0 || index >= (int)catalogue_.classes.size()) return true;
    setDesign(true);
    tool_ = catalogue_.classes[index];
    // setDesign clears the list's choice when the mode changes, so the row is marked again.
    // LB_SETCURSEL sends no LBN_SELCHANGE, so this doesn't come round again.
    SendMessageW(palette_, LB_SETCURSEL, index, 0);
    status(format("Click on the form to place a %s", tool_->className), false);
    stage_.fileLine(format("tool %s", tool_->className));
    return true;
  }
  return inspector_->command(wp, lp);
}

HBRUSH Designer::colorStatic(HDC dc, HWND control) {
  // Only the text colour is set here; the background and the brush to return are the inspector's
  // affair for this window too.
  if (control == status_ && statusProblem_) SetTextColor(dc, RGB(176, 0, 0));
  return inspector_->colorStatic(dc, control);
}

void Designer::status(const std::string& text, bool problem) {
  // Set before the text, because the new text makes the line repaint and colorStatic reads this
  // flag then.
  statusProblem_ = problem;
  SetWindowTextW(status_, wide(text).c_str());
}

void Designer::writeLayout() {
  auto line = [&](const char* name, const char* kind, HWND h) {
    RECT r;
    GetWindowRect(h, &r);
    // GetWindowRect answers in screen coordinates. Both corners are turned into frame coordinates,
    // the ones controlLine uses.
    MapWindowPoints(nullptr, stage_.frame(), (POINT*)&r, 2);
    stage_.fileLine(format("place %s %s %ld %ld %ld %ld", name, kind, r.left, r.top, r.right, r.bottom));
  };
  line("DesignBox", "BUTTON", designBox_);
  line("OpenButton", "BUTTON", openButton_);
  line("SaveButton", "BUTTON", saveButton_);
  line("SaveAsButton", "BUTTON", saveAsButton_);
  // This is the whole room for the form, not its present size; the grip written next shows where
  // the form's corner is.
  stage_.fileLine(
      format("place Form FORM %ld %ld %ld %ld", formArea.left, formArea.top, formArea.right, formArea.bottom));
  const RECT grip = gripRect();
  stage_.fileLine(format("place FormGrip GRIP %ld %ld %ld %ld", grip.left, grip.top, grip.right, grip.bottom));
  RECT list;
  GetWindowRect(palette_, &list);
  MapWindowPoints(nullptr, stage_.frame(), (POINT*)&list, 2);
  for (size_t k = 0; k < catalogue_.classes.size(); ++k) {
    RECT r;
    // The list box answers in its own client coordinates, hence the shift by its place on the
    // frame.
    SendMessageW(palette_, LB_GETITEMRECT, k, (LPARAM)&r);
    OffsetRect(&r, list.left + 1, list.top + 1);  // inside the list's border
    stage_.fileLine(format("place Palette.%s LISTITEM %ld %ld %ld %ld", catalogue_.classes[k]->className, r.left,
                           r.top, r.right, r.bottom));
  }
  inspector_->writeLayout();
}

}  // namespace designer
