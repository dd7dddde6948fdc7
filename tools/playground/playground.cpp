// The playground: the stand-in host with a real message loop. One window holds
// every control in its states and an event log; real window messages become the
// slot calls the host makes: a press with capture, then drags (also while the
// mouse is held still) and the release while mouseDown asked for tracking; keys
// to the focused control and Tab between the controls that accept the focus;
// enter and exit through mouse-leave tracking; idle time between messages; and
// Alt with the letter of a caption's accelerator.
//
// Every line of the log also goes to the file named on the command line, oldest
// first, with the layout of the window before the first event, so a script can
// find the controls on the screen and read what happened.
#include <windows.h>
#include <windowsx.h>

#include <cstdio>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "host/host.h"

namespace {

using standin::Control;
using standin::Host;
using standin::format;

constexpr int canvasWidth = 900, canvasHeight = 520;
constexpr int logLeft = 560, logTop = 8, logLineHeight = 14;
constexpr COLORREF background = RGB(228, 228, 224);
constexpr int styleBoxId = 100;

// A 16x16 page with a folded corner and three lines of text, on the button face.
COLORREF page(int x, int y) {
  const int fold = 4;
  if (x < 2 || x > 13 || y < 1 || y > 14 || x - 13 + fold > y) return standin::sysColor(COLOR_BTNFACE);
  const bool edge =
      x == 2 || y == 14 || y == 1 || x == 13 || x - 13 + fold == y || (x == 13 - fold && y <= fold);
  if (edge) return RGB(60, 60, 60);
  if ((y == 6 || y == 9 || y == 12) && x >= 4 && x <= 11) return RGB(40, 90, 200);
  return RGB(255, 255, 255);
}

// A 24x24 picture for the image well: four coloured quarters.
COLORREF quarters(int x, int y) {
  static const COLORREF colours[4] = {RGB(200, 40, 40), RGB(40, 160, 60), RGB(40, 80, 200),
                                      RGB(230, 190, 30)};
  return colours[(y >= 12) * 2 + (x >= 12)];
}

std::string eventNameOf(const char* declaration) {
  std::string d = declaration;
  return d.substr(0, d.find('('));
}

// The accelerator letter of a caption: the character after the last single
// ampersand, ASCII letters in upper case; 0 when there is none.
char mnemonicOf(const std::string& caption) {
  char m = 0;
  for (size_t i = 0; i < caption.size(); ++i) {
    if (caption[i] != '&') continue;
    if (i + 1 < caption.size() && caption[i + 1] == '&') {
      ++i;
      continue;
    }
    if (i + 1 < caption.size()) m = caption[i + 1];
  }
  return m >= 'a' && m <= 'z' ? char(m - 'a' + 'A') : m;
}

struct Placed {
  Control* control;
  std::string name;
};

class Playground {
 public:
  explicit Playground(const char* logPath);
  ~Playground();
  int run();

  LRESULT frameMessage(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
  LRESULT controlMessage(Control& c, HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);

 private:
  void build();
  void teardown();
  Control& place(const std::string& name, const std::string& cls, int left, int top, int width, int height,
                 const std::function<void(Host&, Control&)>& stored = {}, bool enabled = true);
  void attachHandlers(Control& c);
  const std::string& nameOf(const Control* c) const;
  void addBevel(const std::string& name, const char* caption, int left, int top, int buttonType, int bevel,
                bool enabled = true, int hasMenu = 0, bool icon = false);

  // Runs one slot call (or any plugin call) and then does what the host does
  // after it: redraws what the plugin invalidated, shows on the screen what it
  // drew, and logs the events it fired.
  template <class F>
  void slot(F&& f);
  void afterSlots();
  void flushLog();
  void repaint(Control& c);
  void showNumbers();
  void drawLabel(int x, int y, const std::string& text, bool bold = false);
  void drawLog();

  void note(const std::string& line, bool onScreen);
  void fileLine(const std::string& line);

  void moveFocus(int direction);
  bool accelerator(WPARAM key);
  void hover(Control* c, int x, int y);
  void idle();
  Control* controlAt(HWND hwnd) const;
  POINT windowPoint(Control& c, LPARAM lp) const;
  void setStyle(bool on);
  void writeLayout();

  Host host_;
  standin::Window* window_ = nullptr;
  HWND frame_ = nullptr;
  HWND styleBox_ = nullptr;
  HBRUSH backgroundBrush_ = nullptr;
  HFONT font_ = nullptr, bold_ = nullptr;
  std::vector<Placed> placed_;
  std::map<const Control*, std::string> accelerators_;
  std::map<const Control*, int> seenInvalidations_;
  std::map<size_t, std::string> notes_;  // annotations of host log entries, by index
  size_t logged_ = 0;                    // host log entries shown so far
  Control* tracking_ = nullptr;          // the control that took the press
  Control* hot_ = nullptr;               // the control under the mouse
  Control* placard_ = nullptr;
  Control* triangle_ = nullptr;
  bool placardShown_ = false, placardChanged_ = false;
  int numbers_[2] = {0, 0};  // stepped by the two steppers
  bool numbersChanged_ = false;
  int depth_ = 0;
  bool rebuilding_ = false;
  FILE* file_ = nullptr;
  std::deque<std::string> screenLog_;
  DWORD start_ = GetTickCount();
  int sequence_ = 0;
};

Playground* playground = nullptr;

LRESULT CALLBACK frameProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  return playground ? playground->frameMessage(hwnd, msg, wp, lp) : DefWindowProcW(hwnd, msg, wp, lp);
}

LRESULT CALLBACK controlProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  auto* c = reinterpret_cast<Control*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  if (!playground || !c) return DefWindowProcW(hwnd, msg, wp, lp);
  return playground->controlMessage(*c, hwnd, msg, wp, lp);
}

Playground::Playground(const char* logPath) {
  playground = this;
  if (logPath) file_ = fopen(logPath, "w");
  // The real clock, the real keyboard; no call trace kept.
  host_.calls().fakeClock = false;
  host_.calls().fakeKeys = false;
  host_.calls().tracing = false;
  host_.defaultFont = "Tahoma";
  host_.defaultFontSize = 0;
  host_.start();
  window_ = &host_.window(canvasWidth, canvasHeight, background);
  frame_ = window_->hwnd;
  // What the plugin draws reaches the screen at once, as into a real window:
  // the pressed look shows while a menu runs inside mouseDown.
  host_.canvasDrawn = [this](standin::Window&, const RECT& r) {
    RedrawWindow(frame_, &r, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
  };
  backgroundBrush_ = CreateSolidBrush(background);
  font_ = CreateFontA(-11, 0, 0, 0, 400, 0, 0, 0, 0, 0, 0, 0, 0, "Tahoma");
  bold_ = CreateFontA(-12, 0, 0, 0, 700, 0, 0, 0, 0, 0, 0, 0, 0, "Tahoma");

  // The host's window becomes the playground's frame: its canvas is the client
  // area, and the controls' own windows paint their part of it. Its style stays
  // as the host made it: Wine's X11 driver may lose a shown window whose frame
  // changes.
  SetWindowLongPtrW(frame_, GWLP_WNDPROC, (LONG_PTR)&frameProc);
  SetWindowTextW(frame_, L"Bevelkit playground");
  RECT r = {0, 0, canvasWidth, canvasHeight};
  AdjustWindowRectEx(&r, GetWindowLongW(frame_, GWL_STYLE), FALSE, 0);
  SetWindowPos(frame_, nullptr, 40, 40, r.right - r.left, r.bottom - r.top, SWP_NOZORDER);

  styleBox_ =
      CreateWindowExW(0, L"BUTTON", L"&Visual style", WS_CHILD | WS_VISIBLE | BS_AUTOCHECKBOX, 12, 6, 120, 20,
                      frame_, (HMENU)(INT_PTR)styleBoxId, GetModuleHandleW(nullptr), nullptr);
  SendMessageW(styleBox_, WM_SETFONT, (WPARAM)font_, FALSE);
  SendMessageW(styleBox_, BM_SETCHECK, BST_CHECKED, 0);
  build();
  writeLayout();
  ShowWindow(frame_, SW_SHOW);
  SetForegroundWindow(frame_);
  SetFocus(frame_);
  UpdateWindow(frame_);
  fileLine("ready");
}

Playground::~Playground() {
  teardown();
  std::vector<std::string> problems = host_.shutdown();
  for (const std::string& p : problems) {
    fprintf(stderr, "playground: %s\n", p.c_str());
    fileLine("violation " + p);
  }
  fileLine(problems.empty() ? "shutdown clean"
                            : format("shutdown with %d violation(s)", (int)problems.size()));
  if (file_) fclose(file_);
  DeleteObject(backgroundBrush_);
  DeleteObject(font_);
  DeleteObject(bold_);
  playground = nullptr;
}

// --- the controls --------------------------------------------------------------------

Control& Playground::place(const std::string& name, const std::string& cls, int left, int top, int width,
                           int height, const std::function<void(Host&, Control&)>& stored, bool enabled) {
  standin::PlaceOptions options;
  options.enabled = enabled;
  options.stored = stored;
  Control* c = nullptr;
  slot([&] { c = &host_.place(cls, left, top, width, height, options); });
  placed_.push_back({c, name});
  attachHandlers(*c);
  SetWindowLongPtrW(c->hwnd, GWLP_USERDATA, (LONG_PTR)c);
  SetWindowLongPtrW(c->hwnd, GWLP_WNDPROC, (LONG_PTR)&controlProc);
  return *c;
}

// User code behind every event: each firing is logged with its arguments (the
// host logs it); a few handlers do what an application would.
void Playground::attachHandlers(Control& c) {
  for (uint32_t i = 0; i < c.record->eventCount; ++i) {
    const std::string event = eventNameOf(c.record->events[i].declaration);
    c.on(event, [this, event](Control& self, const std::vector<int32_t>&) -> uint32_t {
      const size_t entry = host_.log.size() - 1;
      if (self.className == "BevelButton" && event == "Action")
        notes_[entry] =
            format("Value=%u MenuValue=%d", host_.get(self, "Value"), (int16_t)host_.get(self, "MenuValue"));
      if (&self == triangle_ && event == "Action") {
        placardShown_ = host_.get(self, "Value") != 0;
        placardChanged_ = true;
        notes_[entry] = format("Value=%d", placardShown_);
      }
      if ((event == "Up" || event == "Down") &&
          (self.className == "LittleArrows" || self.className == "UpDownArrows")) {
        int& n = numbers_[self.className == "UpDownArrows"];
        n += event == "Up" ? 1 : -1;
        numbersChanged_ = true;
        notes_[entry] = format("number=%d", n);
      }
      // Logged at once: a menu may be running inside the slot call.
      flushLog();
      // The placard's user code takes the press, so its drags and release reach it.
      return self.className == "Placard" && event == "MouseDown" ? 1 : 0;
    });
  }
}

void Playground::addBevel(const std::string& name, const char* caption, int left, int top, int buttonType,
                          int bevel, bool enabled, int hasMenu, bool icon) {
  const int width = icon ? 96 : 84, height = icon ? 30 : 26;
  Control& c = place(
      name, "BevelButton", left, top, width, height,
      [&](Host& h, Control& b) {
        h.setHandle(b, "Caption", h.string(caption));
        h.setInt(b, "Bevel", bevel);
        h.setInt(b, "ButtonType", buttonType);
        h.setInt(b, "HasMenu", hasMenu);
        h.setBool(b, "AcceptFocus", true);
        if (icon) {
          h.setHandle(b, "Icon", h.picture(16, 16, page));
          h.setInt(b, "IconAlign", 1);
          h.setInt(b, "CaptionPlacement", 2);
          h.setInt(b, "CaptionDelta", 3);
        }
      },
      enabled);
  typedef void(__cdecl * AddRow)(ControlInstance, HostString);
  typedef void(__cdecl * AddSeparator)(ControlInstance);
  typedef void(__cdecl * AddReceiver)(ControlInstance, HostObject);
  if (hasMenu) {
    auto addRow = reinterpret_cast<AddRow>(host_.methodEntry(c, "AddRow(text As String)"));
    auto addSeparator = reinterpret_cast<AddSeparator>(host_.methodEntry(c, "AddSeparator"));
    slot([&] {
      for (const char* row : {"Small", "Medium"}) addRow(c.instance(), host_.string(row));
      addSeparator(c.instance());
      addRow(c.instance(), host_.string("Large"));
    });
  }
  // Two receivers on every button: the one added last hears the action first.
  auto add = reinterpret_cast<AddReceiver>(
      host_.methodEntry(c, "addActionNotificationReceiver(receiver As actionNotificationReceiver)"));
  slot([&] {
    for (const char* receiver : {".receiver1", ".receiver2"})
      add(c.instance(), host_.receiver(name + receiver));
  });
}

void Playground::build() {
  rebuilding_ = true;
  window_->fill(background);
  drawLabel(12, 34, "BevelButton: push, toggle, sticky, with a menu, with an icon, themed bevel, disabled",
            true);
  addBevel("Push", "&Push", 12, 54, 0, 1);
  addBevel("Toggle", "&Toggle", 104, 54, 1, 1);
  addBevel("Sticky", "&Sticky", 196, 54, 2, 2);
  addBevel("Menu", "&Menu", 288, 54, 0, 1, true, 1);
  addBevel("Icon", "&Open", 12, 90, 0, 1, true, 0, true);
  addBevel("Themed", "T&hemed", 116, 92, 1, 4);
  addBevel("Disabled", "&Disabled", 208, 92, 0, 1, false);

  drawLabel(12, 136, "LittleArrows and UpDownArrows step the numbers beside them", true);
  place("LittleArrows", "LittleArrows", 12, 156, 13, 23);
  place("UpDownArrows", "UpDownArrows", 100, 156, 13, 23,
        [](Host& h, Control& c) { h.setBool(c, "AcceptFocus", true); });
  place("DisabledArrows", "LittleArrows", 190, 156, 13, 23, {}, false);
  drawLabel(208, 161, "disabled");

  drawLabel(12, 196, "DisclosureTriangle shows and hides the placard", true);
  triangle_ = &place("Triangle", "DisclosureTriangle", 12, 214, 18, 18,
                     [](Host& h, Control& c) { h.setBool(c, "AcceptFocus", true); });
  drawLabel(34, 217, "Details");
  place("OpenTriangle", "DisclosureTriangle", 120, 214, 18, 18,
        [](Host& h, Control& c) { h.setBool(c, "Value", true); });
  place(
      "LeftTriangle", "DisclosureTriangle", 142, 214, 18, 18,
      [](Host& h, Control& c) { h.setInt(c, "Facing", 1); }, false);
  drawLabel(164, 217, "open; facing left, disabled");
  placard_ = &place("Placard", "Placard", 12, 238, 200, 40);
  placard_->visible = placardShown_ = false;
  ShowWindow(placard_->hwnd, SW_HIDE);
  place("PressedPlacard", "Placard", 230, 238, 60, 40,
        [](Host& h, Control& c) { h.setBool(c, "Value", true); });
  place("DisabledPlacard", "Placard", 300, 238, 60, 40, {}, false);

  drawLabel(12, 294, "ChasingArrows and ProgressWheel turn while the host is idle", true);
  place("ChasingArrows", "ChasingArrows", 12, 314, 16, 16);
  place("ProgressWheel", "ProgressWheel", 40, 314, 16, 16);

  drawLabel(12, 346, "ImageWell, Separator, PopupArrow (facings 0 to 7, and disabled)", true);
  place("ImageWell", "ImageWell", 12, 366, 40, 40,
        [](Host& h, Control& c) { h.setHandle(c, "Image", h.picture(24, 24, quarters)); });
  place("EmptyWell", "ImageWell", 60, 366, 40, 40);
  place("Separator", "Separator", 12, 418, 200, 4);
  place("VerticalSeparator", "Separator", 112, 366, 4, 40);
  for (int facing = 0; facing < 8; ++facing)
    place(format("PopupArrow%d", facing), "PopupArrow", 130 + facing * 16, 370, 10, 10,
          [facing](Host& h, Control& c) { h.setInt(c, "Facing", facing); });
  place(
      "DisabledPopupArrow", "PopupArrow", 130, 390, 10, 10,
      [](Host& h, Control& c) { h.setInt(c, "Facing", 3); }, false);

  drawLabel(12, 440, "Tab moves the focus; space, return and the arrow keys go to the focused control;");
  drawLabel(12, 454, "Alt with the underlined letter presses a button.");
  for (Placed& p : placed_) repaint(*p.control);
  showNumbers();
  drawLog();
  rebuilding_ = false;
  RedrawWindow(frame_, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN);
}

// The focused control loses the focus first, as when a window closes.
void Playground::teardown() {
  rebuilding_ = true;
  if (tracking_) ReleaseCapture();
  tracking_ = hot_ = nullptr;
  SetFocus(frame_);
  for (Placed& p : placed_) {
    Control* c = p.control;
    slot([&] { host_.destroy(*c); });
    DestroyWindow(c->hwnd);
    c->hwnd = nullptr;
  }
  placed_.clear();
  accelerators_.clear();
  seenInvalidations_.clear();
  placard_ = triangle_ = nullptr;
  rebuilding_ = false;
}

const std::string& Playground::nameOf(const Control* c) const {
  static const std::string none = "?";
  for (const Placed& p : placed_)
    if (p.control == c) return p.name;
  return none;
}

// --- the host's side of every slot call ------------------------------------------

template <class F>
void Playground::slot(F&& f) {
  ++depth_;
  f();
  --depth_;
  if (depth_ == 0) afterSlots();
}

// The host's log entries not yet shown: events with their arguments, receivers
// notified, exceptions raised; accelerators are kept for Alt and a letter.
void Playground::flushLog() {
  for (; logged_ < host_.log.size(); ++logged_) {
    const standin::LogEntry& e = host_.log[logged_];
    std::string line;
    if (e.kind == standin::LogEntry::Event) {
      line = nameOf(e.control) + " " + e.name;
      if (!e.args.empty()) {
        line += "(";
        for (size_t k = 0; k < e.args.size(); ++k) line += (k ? ", " : "") + std::to_string(e.args[k]);
        line += ")";
      }
    } else if (e.kind == standin::LogEntry::Perform) {
      line = e.name + " PerformAction";
    } else if (e.kind == standin::LogEntry::Exception) {
      line = "exception " + e.name;
    } else if (e.kind == standin::LogEntry::Accelerator) {
      accelerators_[e.control] = e.name;
      continue;
    } else {
      continue;
    }
    auto n = notes_.find(logged_);
    if (n != notes_.end()) line += " " + n->second;
    note(line, true);
  }
}

void Playground::afterSlots() {
  // Handlers run inside the plugin's callbacks: what they change is shown here.
  flushLog();
  host_.clearLog();
  notes_.clear();
  logged_ = 0;
  for (Placed& p : placed_) {
    Control& c = *p.control;
    if (c.destroyed || seenInvalidations_[&c] == c.invalidations) continue;
    seenInvalidations_[&c] = c.invalidations;
    if (!rebuilding_) repaint(c);
  }
  if (placardChanged_ && placard_) {
    placardChanged_ = false;
    placard_->visible = placardShown_;
    ShowWindow(placard_->hwnd, placardShown_ ? SW_SHOWNA : SW_HIDE);
    repaint(*placard_);
    note(placardShown_ ? "Placard shown" : "Placard hidden", false);
  }
  if (numbersChanged_) {
    numbersChanged_ = false;
    showNumbers();
  }
}

// A redraw as the host makes it: the window's background under the control,
// then the control's paint slot; a hidden control leaves the background.
void Playground::repaint(Control& c) {
  RECT r = c.windowsRect();
  FillRect(window_->canvasDC, &r, backgroundBrush_);
  if (c.visible) {
    ++depth_;
    host_.paint(c);
    --depth_;
  }
  if (!c.visible) InvalidateRect(frame_, &r, FALSE);
}

void Playground::drawLabel(int x, int y, const std::string& text, bool bold) {
  HGDIOBJ old = SelectObject(window_->canvasDC, bold ? bold_ : font_);
  SetBkMode(window_->canvasDC, TRANSPARENT);
  SetTextColor(window_->canvasDC, RGB(0x30, 0x30, 0x30));
  TextOutA(window_->canvasDC, x, y, text.c_str(), (int)text.size());
  SelectObject(window_->canvasDC, old);
}

void Playground::showNumbers() {
  for (int i = 0; i < 2; ++i) {
    RECT r = {30 + i * 88, 160, 80 + i * 88, 176};
    FillRect(window_->canvasDC, &r, (HBRUSH)GetStockObject(WHITE_BRUSH));
    FrameRect(window_->canvasDC, &r, (HBRUSH)GetStockObject(GRAY_BRUSH));
    drawLabel(r.left + 4, r.top + 2, std::to_string(numbers_[i]));
    InvalidateRect(frame_, &r, FALSE);
  }
}

// The log panel: newest line on top.
void Playground::drawLog() {
  RECT panel = {logLeft, logTop, canvasWidth - 8, canvasHeight - 8};
  FillRect(window_->canvasDC, &panel, (HBRUSH)GetStockObject(WHITE_BRUSH));
  FrameRect(window_->canvasDC, &panel, (HBRUSH)GetStockObject(GRAY_BRUSH));
  drawLabel(panel.left + 6, panel.top + 4, "Event log (newest first)", true);
  int y = panel.top + 22;
  for (const std::string& line : screenLog_) {
    if (y + logLineHeight > panel.bottom) break;
    drawLabel(panel.left + 6, y, line);
    y += logLineHeight;
  }
  InvalidateRect(frame_, &panel, FALSE);
}

void Playground::fileLine(const std::string& line) {
  if (!file_) return;
  fprintf(file_, "%s\n", line.c_str());
  fflush(file_);
}

// One log line: numbered, with the time since start in milliseconds.
void Playground::note(const std::string& line, bool onScreen) {
  const std::string stamped = format("%d t=%lu ", ++sequence_, GetTickCount() - start_) + line;
  fileLine(stamped);
  if (!onScreen) return;
  screenLog_.push_front(stamped);
  if (screenLog_.size() > 60) screenLog_.pop_back();
  drawLog();
}

void Playground::writeLayout() {
  POINT origin = {0, 0};
  ClientToScreen(frame_, &origin);
  fileLine(format("origin %ld %ld", origin.x, origin.y));
  fileLine(format("size %d %d", canvasWidth, canvasHeight));
  RECT box;
  GetWindowRect(styleBox_, &box);
  MapWindowPoints(nullptr, frame_, (POINT*)&box, 2);
  fileLine(format("place StyleBox BUTTON %ld %ld %ld %ld", box.left, box.top, box.right, box.bottom));
  for (const Placed& p : placed_) {
    const Rect& b = p.control->bounds;
    fileLine(format("place %s %s %d %d %d %d", p.name.c_str(), p.control->className.c_str(), b.left, b.top,
                    b.right, b.bottom));
  }
}

// --- messages ----------------------------------------------------------------------

Control* Playground::controlAt(HWND hwnd) const {
  for (const Placed& p : placed_)
    if (p.control->hwnd == hwnd) return p.control;
  return nullptr;
}

POINT Playground::windowPoint(Control& c, LPARAM lp) const {
  // Client coordinates of the control's window, counted from the host window.
  return POINT{GET_X_LPARAM(lp) + c.bounds.left, GET_Y_LPARAM(lp) + c.bounds.top};
}

// Tab order is the order of placement, over the visible and enabled controls
// that say they accept the focus.
void Playground::moveFocus(int direction) {
  std::vector<Control*> ring;
  for (Placed& p : placed_) {
    if (!p.control->visible || !p.control->enabled) continue;
    bool accepts = false;
    slot([&] { accepts = host_.acceptsFocus(*p.control); });
    if (accepts) ring.push_back(p.control);
  }
  if (ring.empty()) return;
  Control* current = controlAt(GetFocus());
  int at = -1;
  for (size_t i = 0; i < ring.size(); ++i)
    if (ring[i] == current) at = (int)i;
  int next = at < 0 ? (direction > 0 ? 0 : (int)ring.size() - 1)
                    : (at + direction + (int)ring.size()) % (int)ring.size();
  SetFocus(ring[next]->hwnd);
}

// Alt and a letter: the control whose caption has that accelerator gets a
// press and release in its middle; the button itself sees Alt and the letter
// held down and acts without feedback.
bool Playground::accelerator(WPARAM key) {
  if (key == 'V') {
    SendMessageW(styleBox_, BM_CLICK, 0, 0);
    return true;
  }
  for (Placed& p : placed_) {
    Control& c = *p.control;
    auto a = accelerators_.find(&c);
    if (a == accelerators_.end() || !c.visible || mnemonicOf(a->second) != (char)key) continue;
    note(format("accelerator Alt+%c %s", (char)key, p.name.c_str()), false);
    const int x = (c.bounds.left + c.bounds.right) / 2, y = (c.bounds.top + c.bounds.bottom) / 2;
    bool tracked = false;
    slot([&] { tracked = host_.mouseDown(c, x, y); });
    if (tracked) slot([&] { host_.mouseUp(c, x, y); });
    return true;
  }
  return false;
}

void Playground::hover(Control* c, int x, int y) {
  if (c != hot_) {
    if (hot_) {
      Control* old = hot_;
      slot([&] { host_.mouseExit(*old); });
    }
    hot_ = c;
    if (c) {
      slot([&] { host_.mouseEnter(*c); });
      TRACKMOUSEEVENT t = {sizeof t, TME_LEAVE, c->hwnd, 0};
      TrackMouseEvent(&t);
    }
  }
  if (c) slot([&] { host_.mouseMove(*c, x, y); });
}

// The style is switched where the plugin asks for it (IsThemeActive), as the
// gallery's classic sheet is: Wine's own EnableTheming does not bring the style
// back in a running process once it is off, and writes the prefix's registry.
void Playground::setStyle(bool on) {
  note(on ? "style on" : "style off", true);
  teardown();
  host_.calls().themeOff = !on;
  build();
  writeLayout();
}

LRESULT Playground::frameMessage(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(hwnd, &ps);
      GdiFlush();
      BitBlt(dc, ps.rcPaint.left, ps.rcPaint.top, ps.rcPaint.right - ps.rcPaint.left,
             ps.rcPaint.bottom - ps.rcPaint.top, window_->canvasDC, ps.rcPaint.left, ps.rcPaint.top, SRCCOPY);
      EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_ERASEBKGND:
    case WM_PRINTCLIENT:
      // A themed control asks for the background behind it (into its own
      // context); the window itself is painted whole from the canvas.
      if (WindowFromDC((HDC)wp) != hwnd) {
        RECT all = {0, 0, canvasWidth, canvasHeight};
        FillRect((HDC)wp, &all, backgroundBrush_);
      }
      return 1;
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
      SetBkColor((HDC)wp, background);
      return (LRESULT)backgroundBrush_;
    case WM_COMMAND:
      if (LOWORD(wp) == styleBoxId && HIWORD(wp) == BN_CLICKED) {
        setStyle(SendMessageW(styleBox_, BM_GETCHECK, 0, 0) == BST_CHECKED);
        SetFocus(frame_);
        return 0;
      }
      break;
    case WM_KEYDOWN:
      if (wp == VK_TAB) {
        moveFocus(GetKeyState(VK_SHIFT) < 0 ? -1 : 1);
        return 0;
      }
      break;
    case WM_SYSKEYDOWN:
      if (accelerator(wp)) return 0;
      break;
    case WM_SYSCHAR:
      return 0;  // no beep, no window menu for Alt and a letter
    case WM_MOUSEMOVE:
      hover(nullptr, 0, 0);
      break;
    case WM_CLOSE:
      // The controls are closed and the plugin unloaded while the window still
      // stands; the host destroys the window afterwards.
      note("closing", false);
      PostQuitMessage(0);
      return 0;
  }
  return DefWindowProcW(hwnd, msg, wp, lp);
}

LRESULT Playground::controlMessage(Control& c, HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  Control* cp = &c;
  switch (msg) {
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(hwnd, &ps);
      GdiFlush();
      BitBlt(dc, 0, 0, c.bounds.right - c.bounds.left, c.bounds.bottom - c.bounds.top, window_->canvasDC,
             c.bounds.left, c.bounds.top, SRCCOPY);
      EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_ERASEBKGND:
      return 1;
    case WM_LBUTTONDOWN: {
      if (tracking_ || depth_) return 0;
      POINT p = windowPoint(c, lp);
      bool accepts = false;
      slot([&] { accepts = host_.acceptsFocus(c); });
      if (accepts && c.enabled && GetFocus() != hwnd) SetFocus(hwnd);
      bool tracked = false;
      slot([&] { tracked = host_.mouseDown(c, p.x, p.y); });
      if (tracked) {
        tracking_ = cp;
        SetCapture(hwnd);
      }
      return 0;
    }
    case WM_MOUSEMOVE: {
      POINT p = windowPoint(c, lp);
      if (tracking_ == cp)
        slot([&] { host_.mouseDrag(c, p.x, p.y); });
      else if (!tracking_)
        hover(cp, p.x, p.y);
      return 0;
    }
    case WM_LBUTTONUP: {
      if (tracking_ != cp) return 0;
      POINT p = windowPoint(c, lp);
      tracking_ = nullptr;
      slot([&] { host_.mouseUp(c, p.x, p.y); });
      ReleaseCapture();
      // The mouse may have been released over another control.
      POINT screen;
      GetCursorPos(&screen);
      HWND under = WindowFromPoint(screen);
      if (controlAt(under) != hot_) {
        ScreenToClient(frame_, &screen);
        hover(controlAt(under), screen.x, screen.y);
      }
      return 0;
    }
    case WM_CAPTURECHANGED:
      // The capture was taken away during a press: the press ends where the
      // mouse is now.
      if (tracking_ == cp) {
        tracking_ = nullptr;
        POINT screen;
        GetCursorPos(&screen);
        ScreenToClient(frame_, &screen);
        slot([&] { host_.mouseUp(c, screen.x, screen.y); });
      }
      return 0;
    case WM_MOUSELEAVE:
      if (hot_ == cp && !tracking_) {
        hot_ = nullptr;
        slot([&] { host_.mouseExit(c); });
      }
      return 0;
    case WM_SETFOCUS:
      if (!c.destroyed) slot([&] { host_.focusGained(c); });
      note("focus " + nameOf(cp), false);
      return 0;
    case WM_KILLFOCUS:
      if (!c.destroyed) slot([&] { host_.focusLost(c); });
      return 0;
    case WM_KEYDOWN: {
      int code = 0;
      switch (wp) {
        case VK_TAB:
          moveFocus(GetKeyState(VK_SHIFT) < 0 ? -1 : 1);
          return 0;
        case VK_LEFT:
          code = 28;
          break;
        case VK_RIGHT:
          code = 29;
          break;
        case VK_UP:
          code = 30;
          break;
        case VK_DOWN:
          code = 31;
          break;
      }
      if (code) slot([&] { host_.keyDown(c, code); });
      return 0;
    }
    case WM_CHAR:
      if (wp != '\t' && !depth_) slot([&] { host_.keyDown(c, (int)wp); });
      return 0;
    case WM_SYSKEYDOWN:
      if (accelerator(wp)) return 0;
      break;
    case WM_SYSCHAR:
      return 0;
  }
  return DefWindowProcW(hwnd, msg, wp, lp);
}

// Idle time between messages: the press goes on while the mouse is held (the
// stepper's auto-repeat counts on it), and the busy indicators turn.
void Playground::idle() {
  host_.ticks = (GetTickCount() - start_) * 60 / 1000 + 1;  // the host's ticks: sixtieths of a second
  if (tracking_) {
    POINT p;
    GetCursorPos(&p);
    ScreenToClient(frame_, &p);
    Control* c = tracking_;
    MSG up;
    if (GetAsyncKeyState(VK_LBUTTON) < 0 ||
        PeekMessageW(&up, nullptr, WM_LBUTTONUP, WM_LBUTTONUP, PM_NOREMOVE)) {
      slot([&] { host_.mouseDrag(*c, p.x, p.y); });
    } else {
      // The release went elsewhere (a modal loop took it): the press ends here.
      tracking_ = nullptr;
      ReleaseCapture();
      slot([&] { host_.mouseUp(*c, p.x, p.y); });
    }
  }
  for (Placed& pl : placed_) {
    Control* c = pl.control;
    if (c->record->behaviour->idle) slot([&] { host_.idle(*c); });
  }
}

int Playground::run() {
  MSG m;
  for (;;) {
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
      if (m.message == WM_QUIT) return (int)m.wParam;
      TranslateMessage(&m);
      DispatchMessageW(&m);
    }
    idle();
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
  }
}

}  // namespace

int main(int argc, char** argv) {
  int status;
  {
    Playground p(argc > 1 ? argv[1] : nullptr);
    status = p.run();
  }
  return status;
}
