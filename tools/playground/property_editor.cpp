#include "tools/playground/property_editor.h"

#include <commctrl.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>

#include "tools/pictures/pictures.h"
#include "tools/playground/text_fields.h"

namespace designer {

using standin::format;

namespace {

// Columns of a property row, and where a row's editor, message and method
// controls stand.
constexpr int left = inspectorArea.left, right = inspectorArea.right;
constexpr int groupX = left, nameX = left + 74, typeX = left + 174, editorX = left + 222, messageX = left + 366;
constexpr int editorWidth = 138, rowHeight = 19, fieldHeight = 18, methodHeight = 21;
constexpr COLORREF messageColor = RGB(176, 0, 0);

// Each row has a block of eight ids from here: Bounds is row 0 and its fields get 3001 to 3004,
// Enabled is row 1 and gets 3008, the first property gets 3016. Notifications are matched by
// window handle, not by id.
constexpr int firstId = 3000;

// The EDIT class's own window procedure, saved when field() subclasses its first window. One
// variable serves all fields because they share that class.
WNDPROC editProc = nullptr;

// Edit fields keep their own behaviour, with Ctrl+A selecting the whole
// text; Return, Escape and leaving the field go to the inspector.
LRESULT CALLBACK fieldProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  auto* inspector = reinterpret_cast<Inspector*>(GetWindowLongPtrW(h, GWLP_USERDATA));
  if (selectAllKey(h, msg, wp)) return 0;
  if (inspector) {
    if (msg == WM_KEYDOWN && (wp == VK_RETURN || wp == VK_ESCAPE)) {
      inspector->fieldKey(h, wp);
      return 0;
    }
    if (msg == WM_CHAR && (wp == '\r' || wp == 27)) return 0;  // no beep
    if (msg == WM_KILLFOCUS) {
      LRESULT r = CallWindowProcW(editProc, h, msg, wp, lp);
      inspector->fieldLeft(h);
      return r;
    }
  }
  return CallWindowProcW(editProc, h, msg, wp, lp);
}

// A property's type as the host's language spells it, whatever case the
// record gives it in: the language does not tell them apart.
std::string typeLabel(const char* type) {
  static const char* const spelled[] = {"Boolean", "Integer", "String", "Picture"};
  for (const char* t : spelled)
    if (_stricmp(type, t) == 0) return t;
  std::string s = type;
  if (!s.empty() && s[0] >= 'a' && s[0] <= 'z') s[0] = char(s[0] - 'a' + 'A');
  return s;
}

// A drop-down's list as wide as its widest entry, so no entry is cut.
void fitDroppedWidth(HWND combo, HFONT font) {
  HDC dc = GetDC(combo);
  HGDIOBJ old = SelectObject(dc, font);
  int widest = 0;
  const int count = (int)SendMessageW(combo, CB_GETCOUNT, 0, 0);
  for (int i = 0; i < count; ++i) {
    std::wstring text((size_t)SendMessageW(combo, CB_GETLBTEXTLEN, i, 0), L'\0');
    SendMessageW(combo, CB_GETLBTEXT, i, (LPARAM)&text[0]);
    SIZE size{};
    GetTextExtentPoint32W(dc, text.c_str(), (int)text.size(), &size);
    widest = std::max(widest, (int)size.cx);
  }
  SelectObject(dc, old);
  ReleaseDC(combo, dc);
  SendMessageW(combo, CB_SETDROPPEDWIDTH, widest + GetSystemMetrics(SM_CXVSCROLL) + 8, 0);
}

// The bounds as the Bounds fields show them, to tell a move by other means.
std::string boundsText(const standin::Control& c) {
  return format("%d %d %d %d", c.bounds.left, c.bounds.top, c.bounds.right, c.bounds.bottom);
}

// Finds the stage's entry for a control by comparing pointers only, and returns null when the
// stage does not list it. The inspector keeps the control and looks up the Item for each action.
Item* itemOf(Stage& stage, standin::Control* c) {
  for (Item& i : stage.items())
    if (i.control == c) return &i;
  return nullptr;
}

}  // namespace

// Accepts an optional sign and decimal digits, with spaces or tabs around them: " +12 " is trimmed
// to "+12" and gives 12. On failure it fills problem and leaves out untouched.
bool parseInteger(const std::string& text, int32_t& out, std::string& problem) {
  size_t a = text.find_first_not_of(" \t"), b = text.find_last_not_of(" \t");
  const std::string t = a == std::string::npos ? "" : text.substr(a, b - a + 1);
  size_t digits = (!t.empty() && (t[0] == '-' || t[0] == '+')) ? 1 : 0;
  // Covers empty text and a lone sign as well as stray characters: for "-" both the size and
  // digits are 1, so no digit follows the sign.
  if (t.size() == digits || t.find_first_not_of("0123456789", digits) != std::string::npos) {
    problem = "not a whole number";
    return false;
  }
  // strtoll sets errno only on failure, so an old ERANGE would otherwise reject a good number.
  // Text beyond 64 bits is caught by errno, and 2147483648, which fits long long, by the INT32_MAX
  // test.
  errno = 0;
  const long long n = strtoll(t.c_str(), nullptr, 10);
  if (errno == ERANGE || n < INT32_MIN || n > INT32_MAX) {
    problem = "outside 32 bits";
    return false;
  }
  out = (int32_t)n;
  return true;
}

Inspector::Inspector(Stage& stage, NamedObjects& objects, HFONT font, HFONT bold, Move move)
    : stage_(stage), objects_(objects), font_(font), bold_(bold), move_(std::move(move)) {}

Inspector::~Inspector() {
  clear();
  if (tips_) DestroyWindow(tips_);
}

// --- building the rows -----------------------------------------------------------------

HWND Inspector::make(const wchar_t* cls, const std::string& text, DWORD style, RECT r, int id) {
  HWND h = CreateWindowExW(0, cls, wide(text).c_str(), WS_CHILD | WS_VISIBLE | style, r.left, r.top, r.right - r.left,
                           r.bottom - r.top, stage_.frame(), (HMENU)(INT_PTR)id, GetModuleHandleW(nullptr), nullptr);
  SendMessageW(h, WM_SETFONT, (WPARAM)font_, FALSE);
  // clear() destroys just the windows listed here, so every control of the panel has to be created
  // through make().
  windows_.push_back(h);
  return h;
}

HWND Inspector::label(const std::string& text, int x, int y, int width, bool bold) {
  // The text starts 3 pixels below y to line up with the taller editors of the same row.
  // SS_NOPREFIX keeps an ampersand in a name visible instead of turning it into an underline.
  HWND h = make(L"STATIC", text, SS_LEFT | SS_NOPREFIX | SS_ENDELLIPSIS, RECT{x, y + 3, x + width, y + 17}, 0);
  if (bold) SendMessageW(h, WM_SETFONT, (WPARAM)bold_, FALSE);
  return h;
}

HWND Inspector::field(const std::string& text, int x, int y, int width, int id) {
  HWND h = make(L"EDIT", text, WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, RECT{x, y, x + width, y + fieldHeight}, id);
  WNDPROC old = (WNDPROC)SetWindowLongPtrW(h, GWLP_WNDPROC, (LONG_PTR)&fieldProc);
  if (!editProc) editProc = old;
  SetWindowLongPtrW(h, GWLP_USERDATA, (LONG_PTR)this);
  return h;
}

// A message beside an editor: a text too long for its place ends in "..."
// and shows whole in a tip while the mouse rests on it (and whole in the log).
HWND Inspector::messageLabel(int x, int y, int width) {
  HWND h =
      make(L"STATIC", "", SS_LEFT | SS_NOPREFIX | SS_ENDELLIPSIS | SS_NOTIFY, RECT{x, y + 3, x + width, y + 17}, 0);
  if (!tips_) {
    tips_ = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_NOPREFIX | TTS_ALWAYSTIP, 0, 0, 0,
                            0, stage_.frame(), nullptr, GetModuleHandleW(nullptr), nullptr);
    SendMessageW(tips_, TTM_SETMAXTIPWIDTH, 0, inspectorArea.right - inspectorArea.left);
  }
  TOOLINFOW tool = {};
  tool.cbSize = sizeof tool;
  tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
  tool.hwnd = stage_.frame();
  tool.uId = (UINT_PTR)h;
  tool.lpszText = const_cast<wchar_t*>(L"");
  SendMessageW(tips_, TTM_ADDTOOLW, 0, (LPARAM)&tool);
  messages_.push_back(h);
  return h;
}

void Inspector::setMessage(Row& row, const std::string& text) {
  if (!row.message) return;
  setText(row.message, text);
  if (!tips_) return;
  const std::wstring w = wide(text);
  TOOLINFOW tool = {};
  tool.cbSize = sizeof tool;
  tool.hwnd = stage_.frame();
  tool.uId = (UINT_PTR)row.message;
  tool.lpszText = const_cast<wchar_t*>(w.c_str());
  SendMessageW(tips_, TTM_UPDATETIPTEXTW, 0, (LPARAM)&tool);
}

void Inspector::clear() {
  for (HWND m : messages_) {
    TOOLINFOW tool = {};
    tool.cbSize = sizeof tool;
    tool.hwnd = stage_.frame();
    tool.uId = (UINT_PTR)m;
    SendMessageW(tips_, TTM_DELTOOLW, 0, (LPARAM)&tool);
  }
  // A field that loses the focus as it goes sets nothing.
  for (HWND h : windows_) SetWindowLongPtrW(h, GWLP_USERDATA, 0);
  for (HWND h : windows_) DestroyWindow(h);
  windows_.clear();
  rows_.clear();
  messages_.clear();
}

void Inspector::show(Item* item, const std::string& hint) {
  clear();
  item_ = item ? item->control : nullptr;
  RECT title = {left, inspectorArea.top, right, inspectorArea.top + 18};
  if (!item) {
    label("Properties", left, title.top - 3, right - left, true);
    make(L"STATIC", hint, SS_LEFT | SS_NOPREFIX, RECT{left, title.bottom + 4, right, title.bottom + 120}, 0);
    writeLayout();
    return;
  }
  const ControlDefinition& record = *item->control->record;
  label(item->name + ": " + item->control->className, left, title.top - 3, right - left, true);
  int y = title.bottom + 2;
  filling_ = true;

  // The host's own: bounds and enabled.
  label("Host", groupX, y, nameX - groupX - 2);
  label("Bounds", nameX, y, typeX - nameX - 2);
  Row bounds;
  bounds.kind = Row::Bounds;
  bounds.name = "Bounds";
  for (int k = 0; k < 4; ++k)
    bounds.fields.push_back(field("", typeX + k * 39, y, 36, firstId + (int)rows_.size() * 8 + 1 + k));
  bounds.message = messageLabel(messageX, y, right - messageX);
  rows_.push_back(bounds);
  y += rowHeight;
  label("Enabled", nameX, y, typeX - nameX - 2);
  label(typeLabel("boolean"), typeX, y, editorX - typeX - 2);
  Row enabled;
  enabled.kind = Row::Enabled;
  enabled.name = "Enabled";
  enabled.valueKind = form::Value::Boolean;
  enabled.editor = make(L"BUTTON", "", BS_AUTOCHECKBOX | WS_TABSTOP, RECT{editorX, y + 2, editorX + 16, y + 18},
                        firstId + (int)rows_.size() * 8);
  rows_.push_back(enabled);
  y += rowHeight + 4;

  const char* group = "";
  for (uint32_t i = 0; i < record.propertyCount; ++i) {
    const PropertyRecord& p = record.properties[i];
    if (strcmp(p.group, group) != 0) {
      group = p.group;
      label(group, groupX, y, nameX - groupX - 2);
    }
    addProperty(p, y);
  }
  if (record.propertyCount == 0) {
    label("No properties of its own", nameX, y, right - nameX);
    y += rowHeight;
  }

  y += 8;
  label("Methods", left, y, right - left, true);
  y += 18;
  for (uint32_t i = 0; i < record.methodCount; ++i) {
    addMethod(record.methods[i], false, y);
    if (record.methods[i].assignFunction) addMethod(record.methods[i], true, y);
  }
  if (record.methodCount == 0) label("No methods", nameX, y, right - nameX);
  filling_ = false;
  refresh();
  writeLayout();
}

void Inspector::addProperty(const PropertyRecord& p, int& y) {
  Row row;
  row.kind = Row::Property;
  row.property = &p;
  row.name = p.name;
  form::kindOfType(p.type, row.valueKind);
  label(p.name, nameX, y, typeX - nameX - 2);
  label(typeLabel(p.type), typeX, y, editorX - typeX - 2);
  const int id = firstId + (int)rows_.size() * 8;
  RECT r = {editorX, y, editorX + editorWidth, y + fieldHeight};
  if (row.valueKind == form::Value::Boolean) {
    row.editor = make(L"BUTTON", "", BS_AUTOCHECKBOX | WS_TABSTOP, RECT{r.left, y + 2, r.left + 16, y + 18}, id);
  } else if (row.valueKind == form::Value::Picture || (row.valueKind == form::Value::Integer && p.enumCount)) {
    r.bottom = y + 200;  // the dropped list
    row.editor = make(L"COMBOBOX", "", CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, r, id);
    SendMessageW(row.editor, CB_SETITEMHEIGHT, (WPARAM)-1, 13);
    if (row.valueKind == form::Value::Picture) {
      SendMessageW(row.editor, CB_ADDSTRING, 0, (LPARAM)L"(none)");
      for (const pictures::BuiltIn& b : pictures::builtIns())
        SendMessageW(row.editor, CB_ADDSTRING, 0,
                     (LPARAM)wide(format("%s (%d x %d)", b.name, b.width, b.height)).c_str());
    } else {
      // The host's name of each entry, after the number that code and the
      // form file use for it.
      for (uint32_t k = 0; k < p.enumCount; ++k)
        SendMessageW(row.editor, CB_ADDSTRING, 0,
                     (LPARAM)wide(format("%u: %s", k, standin::enumerationName(p.enumEntries[k]).c_str())).c_str());
    }
    fitDroppedWidth(row.editor, font_);
  } else {
    row.editor = field("", r.left, r.top, editorWidth, id);
  }
  row.message = messageLabel(messageX, y, right - messageX);
  rows_.push_back(row);
  y += rowHeight;
}

// One line: the declaration, a field for each argument, the button and the
// result; a declaration too long to share its line gets one of its own.
void Inspector::addMethod(const MethodRecord& m, bool assign, int& y) {
  const form::Declaration d = form::parseDeclaration(m.declaration);
  Row row;
  row.kind = Row::Method;
  row.method = &m;
  row.assign = assign;
  row.name = (assign ? "Assign." : "Method.") + d.name;
  std::vector<form::Declaration::Parameter> params = d.parameters;
  std::string text = m.declaration;
  if (assign) {
    text = d.name + "(";
    for (size_t k = 0; k < params.size(); ++k) text += (k ? ", " : "") + params[k].name;
    text += ") = value";
    params.push_back({"value", d.result});
  }
  HDC dc = GetDC(stage_.frame());
  HGDIOBJ old = SelectObject(dc, font_);
  auto width = [&](const std::string& s) {
    SIZE size{};
    GetTextExtentPoint32A(dc, s.c_str(), (int)s.size(), &size);
    return (int)size.cx;
  };
  const int textWidth = width(text) + 6;
  int needed = 40 + 70;  // button and result
  for (const auto& p : params)
    needed += width(p.name) + 4 + (form::kindOfParameter(p.type) == form::Value::Integer ? 40 : 80) + 6;
  int x = left;
  if (left + textWidth + needed > right) {
    label(text, left, y, right - left);
    y += 16;
    x = left + 16;
  } else {
    label(text, left, y, textWidth);
    x = left + textWidth;
  }
  const int id = firstId + (int)rows_.size() * 8;
  for (size_t k = 0; k < params.size(); ++k) {
    const int w = width(params[k].name) + 4;
    label(params[k].name, x, y, w);
    x += w;
    const int fw = form::kindOfParameter(params[k].type) == form::Value::Integer ? 40 : 80;
    HWND f = field("", x, y, fw, id + 1 + (int)k);
    row.fields.push_back(f);
    x += fw + 6;
  }
  SelectObject(dc, old);
  ReleaseDC(stage_.frame(), dc);
  row.button =
      make(L"BUTTON", assign ? "Set" : "Call", BS_PUSHBUTTON | WS_TABSTOP, RECT{x, y - 1, x + 40, y + 20}, id);
  row.message = messageLabel(x + 46, y, right - x - 46);
  rows_.push_back(row);
  y += methodHeight;
}

// --- values --------------------------------------------------------------------------------

void Inspector::setText(HWND window, const std::string& text) { SetWindowTextW(window, wide(text).c_str()); }

void Inspector::showValue(Row& row) {
  standin::Control& c = *item_;
  filling_ = true;
  if (row.kind == Row::Bounds) {
    row.shown = boundsText(c);
    const int values[4] = {c.bounds.left - formArea.left, c.bounds.top - formArea.top, c.bounds.right - c.bounds.left,
                           c.bounds.bottom - c.bounds.top};
    for (int k = 0; k < 4; ++k) setText(row.fields[k], std::to_string(values[k]));
  } else if (row.kind == Row::Enabled) {
    SendMessageW(row.editor, BM_SETCHECK, c.enabled ? BST_CHECKED : BST_UNCHECKED, 0);
  } else if (row.kind == Row::Property) {
    const form::Value v = readProperty(stage_.host(), c, *row.property, objects_);
    switch (v.kind) {
      case form::Value::Boolean:
        SendMessageW(row.editor, BM_SETCHECK, v.boolean ? BST_CHECKED : BST_UNCHECKED, 0);
        break;
      case form::Value::Picture: {
        int index = 0;
        for (size_t k = 0; k < pictures::builtIns().size(); ++k)
          if (v.text == pictures::builtIns()[k].name) index = (int)k + 1;
        SendMessageW(row.editor, CB_SETCURSEL, index, 0);
        break;
      }
      case form::Value::Integer:
        if (row.property->enumCount) {
          // A value without an entry shows no entry, and says what it reads.
          const bool listed = v.integer >= 0 && (uint32_t)v.integer < row.property->enumCount;
          SendMessageW(row.editor, CB_SETCURSEL, listed ? v.integer : -1, 0);
          if (!listed) setMessage(row, format("reads %d", v.integer));
          break;
        }
        row.shown = std::to_string(v.integer);
        setText(row.editor, row.shown);
        break;
      case form::Value::String:
        row.shown = v.text;
        setText(row.editor, row.shown);
        break;
    }
  }
  filling_ = false;
}

// A row that refused what was typed keeps it until it is mended or escaped,
// or, for the bounds, until the control is moved or resized another way.
void Inspector::refresh() {
  if (!item_) return;
  for (Row& row : rows_) {
    if (row.refusing && row.kind == Row::Bounds && row.shown != boundsText(*item_)) {
      row.refusing = false;
      setMessage(row, "");
    }
    if (!row.refusing) showValue(row);
  }
}

Inspector::Row* Inspector::rowOf(HWND window) {
  for (Row& row : rows_) {
    if (row.editor == window || row.button == window) return &row;
    for (HWND f : row.fields)
      if (f == window) return &row;
  }
  return nullptr;
}

// The value is unchanged, and the field keeps what was typed so it can be
// mended; Escape shows the value again. The same refusal is noted once.
void Inspector::refuse(Row& row, const std::string& typed, const std::string& problem) {
  if (row.refusing && row.refused == typed) return;
  Item* item = itemOf(stage_, item_);
  row.refusing = true;
  row.refused = typed;
  setMessage(row, problem);
  stage_.note(format("refused %s.%s = \"%s\": %s", item ? item->name.c_str() : "?", row.name.c_str(), typed.c_str(),
                     problem.c_str()),
              true);
}

void Inspector::setValue(Row& row, const form::Value& v, const std::string&) {
  Item* item = itemOf(stage_, item_);
  if (!item) return;
  standin::Control& c = *item_;
  stage_.slot([&] { setProperty(stage_.host(), c, *row.property, v, objects_); });
  // The designer redraws the edited control, as the development environment
  // does after a change in its property list: a field the host wrote reaches
  // the plugin at that redraw (and a value it normalises there reads back so).
  stage_.redraw(c.windowsRect());
  const form::Value now = readProperty(stage_.host(), c, *row.property, objects_);
  stage_.note(format("set %s.%s = %s", item->name.c_str(), row.name.c_str(), shown(v).c_str()) +
                  (now != v ? " (reads " + shown(now) + ")" : ""),
              true);
  row.refusing = false;
  setMessage(row, "");
  refresh();
  if (edited) edited();
}

void Inspector::commit(Row& row) {
  if (filling_ || !item_) return;
  Item* item = itemOf(stage_, item_);
  if (!item) return;
  standin::Control& c = *item_;
  switch (row.kind) {
    case Row::Bounds: {
      int32_t v[4];
      std::string problem;
      for (int k = 0; k < 4; ++k)
        if (!parseInteger(windowText(row.fields[k]), v[k], problem))
          return refuse(row, windowText(row.fields[k]), problem);
      const std::string outside = form::boundsProblem(v[0], v[1], v[2], v[3]);
      if (!outside.empty()) return refuse(row, format("%d, %d, %d x %d", v[0], v[1], v[2], v[3]), outside);
      RECT r = {formArea.left + v[0], formArea.top + v[1], formArea.left + v[0] + v[2], formArea.top + v[1] + v[3]};
      const RECT now = c.windowsRect();
      row.refusing = false;
      setMessage(row, "");
      if (!EqualRect(&r, &now)) move_(*item, r);
      refresh();
      return;
    }
    case Row::Enabled: {
      const bool on = SendMessageW(row.editor, BM_GETCHECK, 0, 0) == BST_CHECKED;
      c.enabled = on;
      stage_.redraw(c.windowsRect());
      stage_.note(format("set %s.Enabled = %s", item->name.c_str(), on ? "True" : "False"), true);
      if (edited) edited();
      return;
    }
    case Row::Method:
      return call(row);
    case Row::Property:
      break;
  }
  switch (row.valueKind) {
    case form::Value::Boolean:
      return setValue(row, form::Value::ofBoolean(SendMessageW(row.editor, BM_GETCHECK, 0, 0) == BST_CHECKED), "");
    case form::Value::Picture: {
      // A drop-down notifies more than once for one choice: only a change is set.
      const int index = (int)SendMessageW(row.editor, CB_GETCURSEL, 0, 0);
      const std::string name = index > 0 ? pictures::builtIns()[index - 1].name : "";
      if (index < 0 || readProperty(stage_.host(), c, *row.property, objects_).text == name) return;
      return setValue(row, form::Value::ofPicture(name), name);
    }
    case form::Value::String: {
      const std::string text = windowText(row.editor);
      if (text == row.shown) return;
      return setValue(row, form::Value::ofString(text), text);
    }
    case form::Value::Integer: {
      int32_t n;
      std::string problem, text;
      if (row.property->enumCount) {
        const int index = (int)SendMessageW(row.editor, CB_GETCURSEL, 0, 0);
        if (index < 0 || readProperty(stage_.host(), c, *row.property, objects_).integer == index) return;
        n = index;
      } else {
        text = windowText(row.editor);
        if (text == row.shown && !row.refusing) return;
        if (!parseInteger(text, n, problem)) return refuse(row, text, problem);
      }
      return setValue(row, form::Value::ofInteger(n), text);
    }
  }
}

// --- methods ---------------------------------------------------------------------------------

void Inspector::call(Row& row) {
  Item* item = itemOf(stage_, item_);
  if (!item) return;
  const form::Declaration d = form::parseDeclaration(row.method->declaration);
  form::Call call;
  call.method = d.name;
  call.assign = row.assign;
  std::string shownArgs;
  for (size_t k = 0; k < row.fields.size(); ++k) {
    const bool assigned = row.assign && k + 1 == row.fields.size();
    const std::string type = assigned ? d.result : d.parameters[k].type;
    const std::string name = assigned ? "value" : d.parameters[k].name;
    const std::string text = windowText(row.fields[k]);
    form::Value v;
    if (form::kindOfParameter(type) == form::Value::Integer) {
      int32_t n;
      std::string problem;
      if (!parseInteger(text, n, problem)) {
        setMessage(row, name + ": " + problem);
        stage_.note(format("refused %s.%s(%s = \"%s\"): %s", item->name.c_str(), d.name.c_str(), name.c_str(),
                           text.c_str(), problem.c_str()),
                    true);
        return;
      }
      v = form::Value::ofInteger(n);
    } else {
      v = form::Value::ofString(text);
    }
    if (assigned)
      call.assigned = v;
    else
      call.args.push_back(v);
    if (!assigned) shownArgs += (shownArgs.empty() ? "" : ", ") + shown(v);
  }
  standin::Control& c = *item_;
  std::string result;
  stage_.slot([&] { result = callMethod(stage_.host(), c, *row.method, call, objects_); });
  if (call.assign || d.result.empty()) item->calls.push_back(call);
  std::string line = format("called %s.%s(%s)", item->name.c_str(), d.name.c_str(), shownArgs.c_str());
  if (call.assign) line += " = " + shown(call.assigned);
  if (!result.empty()) line += " returns " + result;
  stage_.note(line, true);
  setMessage(row, result.empty() ? "done" : result);
  if (edited) edited();
}

// --- messages ----------------------------------------------------------------------------------

bool Inspector::command(WPARAM wp, LPARAM lp) {
  Row* row = rowOf((HWND)lp);
  if (!row) return false;
  const int code = HIWORD(wp);
  if (row->kind == Row::Method) {
    // Typing in an argument field also sends notifications; they are swallowed here, and only the
    // button's click runs the method.
    if ((HWND)lp == row->button && code == BN_CLICKED) commit(*row);
    return true;
  }
  if (code == BN_CLICKED && (row->valueKind == form::Value::Boolean || row->kind == Row::Enabled)) commit(*row);
  // A drop-down's choice: when its list closes on a row, or at once when it
  // is changed with the keys while closed.
  if (code == CBN_SELENDOK || (code == CBN_SELCHANGE && !SendMessageW(row->editor, CB_GETDROPPEDSTATE, 0, 0)))
    commit(*row);
  // A closed drop-down gives the keys back to the designer (a drop-down with
  // the focus would take F4, even with Alt, to open its list again).
  if (code == CBN_CLOSEUP) SetFocus(stage_.frame());
  return true;
}

void Inspector::fieldKey(HWND f, WPARAM key) {
  Row* row = rowOf(f);
  if (!row) return;
  if (key == VK_ESCAPE && row->kind != Row::Method) {
    row->refusing = false;
    showValue(*row);
    setMessage(*row, "");
    return;
  }
  if (key == VK_RETURN) commit(*row);
}

// Bounds are left out as well, so moving between the four fields applies nothing until Return is
// pressed.
void Inspector::fieldLeft(HWND f) {
  Row* row = rowOf(f);
  // Leaving a property's field sets what it holds; a method runs only when asked.
  if (row && row->kind != Row::Method && row->kind != Row::Bounds) commit(*row);
}

// Sets the text colour for the message labels of bounds and property rows. It returns null in both
// cases, so the caller must supply the background brush.
HBRUSH Inspector::colorStatic(HDC dc, HWND control) {
  for (HWND m : messages_)
    if (m == control) {
      SetTextColor(dc, messageColor);
      return nullptr;  // the caller's background
    }
  return nullptr;
}

void Inspector::writeLayout() {
  auto line = [&](const std::string& name, const char* kind, HWND h) {
    RECT r;
    GetWindowRect(h, &r);
    MapWindowPoints(nullptr, stage_.frame(), (POINT*)&r, 2);
    // A drop-down's closed field, not its list.
    if (!strcmp(kind, "COMBO")) {
      COMBOBOXINFO info = {sizeof info};
      GetComboBoxInfo(h, &info);
      r.bottom = r.top + (info.rcItem.bottom + info.rcItem.top);
    }
    stage_.fileLine(format("place %s %s %ld %ld %ld %ld", name.c_str(), kind, r.left, r.top, r.right, r.bottom));
    // A drop-down's entries as its list shows them, one after another.
    if (!strcmp(kind, "COMBO")) {
      std::string entries;
      const int count = (int)SendMessageW(h, CB_GETCOUNT, 0, 0);
      for (int i = 0; i < count; ++i) {
        std::wstring text((size_t)SendMessageW(h, CB_GETLBTEXTLEN, i, 0), L'\0');
        SendMessageW(h, CB_GETLBTEXT, i, (LPARAM)&text[0]);
        entries += (i ? "|" : "") + narrow(text);
      }
      stage_.fileLine("entries " + name + " " + entries);
    }
  };
  static const char* const bounds[] = {"Left", "Top", "Width", "Height"};
  for (const Row& row : rows_) {
    switch (row.kind) {
      case Row::Bounds:
        for (int k = 0; k < 4; ++k) line(std::string("Inspector.") + bounds[k], "EDIT", row.fields[k]);
        break;
      case Row::Enabled:
        line("Inspector.Enabled", "CHECK", row.editor);
        break;
      case Row::Property:
        line("Inspector." + row.name,
             row.valueKind == form::Value::Boolean
                 ? "CHECK"
                 : (row.valueKind == form::Value::Picture || row.property->enumCount ? "COMBO" : "EDIT"),
             row.editor);
        break;
      case Row::Method: {
        const form::Declaration d = form::parseDeclaration(row.method->declaration);
        for (size_t k = 0; k < row.fields.size(); ++k)
          line(row.name + "." + (k < d.parameters.size() ? d.parameters[k].name : "value"), "EDIT", row.fields[k]);
        line(row.name + (row.assign ? ".Set" : ".Call"), "BUTTON", row.button);
        break;
      }
    }
  }
  stage_.fileLine(item_ ? "inspector " + (itemOf(stage_, item_) ? itemOf(stage_, item_)->name : "?")
                        : "inspector none");
}

}  // namespace designer
