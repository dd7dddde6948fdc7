// The playground: the stand-in host with a real message loop. One window holds
// every control in its states and an event log; real window messages become the
// slot calls the host makes: a press with capture, then drags (also while the
// mouse is held still) and the release while mouseDown asked for tracking; keys
// to the focused control and Tab between the controls that accept the focus;
// enter and exit through mouse-leave tracking; idle time between messages; and
// Alt with the letter of a caption's accelerator.
//
// The controls stand on a form read from a form file (the shipped sample by
// default), and the designer (designer.h) places, moves, resizes and edits them
// in design mode; run mode is the rest of this file.
//
// Every line of the log also goes to the file named on the command line, oldest
// first, with the layout of the window before the first event, so a script can
// find the controls on the screen and read what happened.
//
//     playground.exe [LOG] [--form FILE] [--design [--select NAME]] [--help]
#include <windows.h>
#include <windowsx.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "host/host.h"
#include "host/schemes.h"
#include "tools/playground/designer.h"
#include "tools/playground/event_log.h"

namespace {

using standin::Control;
using standin::format;
using standin::Host;

constexpr int canvasWidth = designer::windowWidth, canvasHeight = designer::windowHeight;
// The window's background and text are the scheme's window colours, as in
// the gallery's sheets.
COLORREF background() { return GetSysColor(COLOR_WINDOW); }
constexpr int styleBoxId = 100, copyLogId = 101;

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

using Placed = designer::Item;

class Playground : public designer::Stage {
 public:
  Playground(const char* logPath, const std::string& formPath, bool design, const std::string& selection,
             bool highContrast);
  ~Playground();
  int run();
  bool ready() const { return ready_; }
  bool started() const { return designer_ != nullptr; }  // the designer takes its messages

  LRESULT frameMessage(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
  LRESULT controlMessage(Control& c, HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);

 private:
  // --- designer::Stage ---
  Host& host() override { return host_; }
  std::vector<Placed>& items() override { return placed_; }
  std::vector<form::Label>& labels() override { return labels_; }
  void slot(const std::function<void()>& f) override { slot<const std::function<void()>&>(f); }
  Placed& place(const form::Control& c, const std::function<void(Control&)>& stored) override;
  void clear() override { teardown(); }
  void remove(size_t index) override;
  void redraw(const RECT& area) override;
  void note(const std::string& line, bool onScreen) override;
  void fileLine(const std::string& line) override;
  void modeChanged(bool design) override;
  void writeLayout() override;
  HWND frame() override { return frame_; }

  void build();
  void teardown();
  void attachHandlers(Control& c);
  Placed* itemOf(const Control* c);
  const std::string& nameOf(const Control* c) const;
  void showVisibility(bool noted);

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

  void paintControl(Control& c, HWND hwnd);
  void press(Control& c, HWND hwnd, POINT p);
  void mouseMoved(Control& c, POINT p);
  void release(Control& c, POINT p);
  void captureLost(Control& c);
  void keyPressed(Control& c, WPARAM key);

  void moveFocus(int direction);
  bool accelerator(WPARAM key);
  void hover(Control* c, int x, int y);
  void idle();
  Control* controlAt(HWND hwnd) const;
  POINT windowPoint(Control& c, LPARAM lp) const;
  void setStyle(bool on);

  Host host_;
  standin::Window* window_ = nullptr;
  HWND frame_ = nullptr;
  HWND styleBox_ = nullptr;
  HBRUSH backgroundBrush_ = nullptr;
  HFONT font_ = nullptr, bold_ = nullptr;
  std::vector<Placed> placed_;
  std::vector<form::Label> labels_;
  std::unique_ptr<designer::Designer> designer_;
  bool ready_ = false;
  std::map<const Control*, std::string> accelerators_;
  std::map<const Control*, int> seenInvalidations_;
  std::map<size_t, std::string> notes_;  // annotations of host log entries, by index
  size_t logged_ = 0;                    // host log entries shown so far
  Control* tracking_ = nullptr;          // the control that took the press
  Control* hot_ = nullptr;               // the control under the mouse
  bool visibilityChanged_ = false;       // a control that shows another acted
  bool numbersChanged_ = false;
  int depth_ = 0;
  bool rebuilding_ = false;
  bool menuLetter_ = false;     // the last Alt and letter pressed no control
  bool redrawingForm_ = false;  // redraw() paints many controls, and shows them together
  FILE* file_ = nullptr;
  std::unique_ptr<designer::EventLog> log_;
  DWORD start_ = GetTickCount();
  int sequence_ = 0;
};

Playground* playground = nullptr;

LRESULT CALLBACK frameProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  return playground && playground->started() ? playground->frameMessage(hwnd, msg, wp, lp)
                                             : DefWindowProcW(hwnd, msg, wp, lp);
}

LRESULT CALLBACK controlProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  auto* c = reinterpret_cast<Control*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  if (!playground || !c) return DefWindowProcW(hwnd, msg, wp, lp);
  return playground->controlMessage(*c, hwnd, msg, wp, lp);
}

Playground::Playground(const char* logPath, const std::string& formPath, bool design, const std::string& selection,
                       bool highContrast) {
  playground = this;
  if (logPath) file_ = fopen(logPath, "w");
  // The real clock, the real keyboard; no call trace kept. In high contrast
  // Windows answers that it is on (Wine never does).
  host_.calls().fakeClock = false;
  host_.calls().fakeKeys = false;
  host_.calls().tracing = false;
  host_.calls().forceHighContrast = highContrast;
  host_.calls().highContrast = highContrast;
  host_.defaultFont = "Tahoma";
  host_.defaultFontSize = 0;
  host_.start();
  window_ = &host_.window(canvasWidth, canvasHeight, background());
  frame_ = window_->hwnd;
  // What the plugin draws reaches the screen at once, as into a real window:
  // the pressed look shows while a menu runs inside mouseDown. A redraw of
  // the form shows its whole area once at its end instead: shown at once for
  // each control, a large form would be painted again for every one of them.
  host_.canvasDrawn = [this](standin::Window&, const RECT& r) {
    if (!redrawingForm_) RedrawWindow(frame_, &r, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
  };
  backgroundBrush_ = CreateSolidBrush(background());
  font_ = CreateFontA(-11, 0, 0, 0, 400, 0, 0, 0, 0, 0, 0, 0, 0, "Tahoma");
  bold_ = CreateFontA(-12, 0, 0, 0, 700, 0, 0, 0, 0, 0, 0, 0, 0, "Tahoma");

  // The host's window becomes the playground's frame: its canvas is the client
  // area, and the controls' own windows paint their part of it. Its style stays
  // as the host made it: Wine's X11 driver may lose a shown window whose frame
  // changes.
  SetWindowLongPtrW(frame_, GWLP_WNDPROC, (LONG_PTR)&frameProc);
  SetWindowTextW(frame_, L"Bevelkit playground");

  styleBox_ = CreateWindowExW(0, L"BUTTON", L"&Visual style", WS_CHILD | WS_VISIBLE | BS_AUTOCHECKBOX, 12, 6, 120, 20,
                              frame_, (HMENU)(INT_PTR)styleBoxId, GetModuleHandleW(nullptr), nullptr);
  SendMessageW(styleBox_, WM_SETFONT, (WPARAM)font_, FALSE);
  SendMessageW(styleBox_, BM_SETCHECK, BST_CHECKED, 0);
  log_ = std::make_unique<designer::EventLog>(frame_, designer::logArea, font_, bold_, copyLogId);
  host_.inRuntime = true;
  build();
  designer_ = std::make_unique<designer::Designer>(*this, font_, bold_);
  SetMenu(frame_, designer_->menu());
  RECT r = {0, 0, canvasWidth, canvasHeight};
  AdjustWindowRectEx(&r, GetWindowLongW(frame_, GWL_STYLE), TRUE, 0);
  SetWindowPos(frame_, nullptr, 20, 20, r.right - r.left, r.bottom - r.top, SWP_NOZORDER);
  std::string problem;
  if (!designer_->openFile(formPath, problem)) {
    fprintf(stderr, "playground: %s: %s\n", formPath.c_str(), problem.c_str());
    return;
  }
  designer_->setDesign(design);
  if (design) designer_->selectNamed(selection);
  writeLayout();
  ShowWindow(frame_, SW_SHOW);
  SetForegroundWindow(frame_);
  SetFocus(frame_);
  UpdateWindow(frame_);
  ready_ = true;
  fileLine("ready");
}

Playground::~Playground() {
  teardown();
  designer_.reset();
  log_.reset();
  std::vector<std::string> problems = host_.shutdown();
  for (const std::string& p : problems) {
    fprintf(stderr, "playground: %s\n", p.c_str());
    fileLine("violation " + p);
  }
  fileLine(problems.empty() ? "shutdown clean" : format("shutdown with %d violation(s)", (int)problems.size()));
  if (file_) fclose(file_);
  DeleteObject(backgroundBrush_);
  DeleteObject(font_);
  DeleteObject(bold_);
  playground = nullptr;
}

// --- the controls --------------------------------------------------------------------

Placed& Playground::place(const form::Control& fc, const std::function<void(Control&)>& stored) {
  standin::PlaceOptions options;
  options.enabled = fc.enabled;
  if (stored) options.stored = [&stored](Host&, Control& c) { stored(c); };
  Control* c = nullptr;
  slot([&] {
    c = &host_.place(fc.className, designer::formArea.left + fc.left, designer::formArea.top + fc.top, fc.width,
                     fc.height, options);
  });
  Placed item;
  item.control = c;
  item.name = fc.name;
  placed_.push_back(item);
  attachHandlers(*c);
  SetWindowLongPtrW(c->hwnd, GWLP_USERDATA, (LONG_PTR)c);
  SetWindowLongPtrW(c->hwnd, GWLP_WNDPROC, (LONG_PTR)&controlProc);
  return placed_.back();
}

// User code behind every event: each firing is logged with its arguments (the
// host logs it); a few handlers do what an application would, as the form's
// user code asks: an Action tells its Value and MenuValue, a control that shows
// another shows it while its Value is true, a stepper steps its number.
void Playground::attachHandlers(Control& c) {
  for (uint32_t i = 0; i < c.record->eventCount; ++i) {
    const std::string event = eventNameOf(c.record->events[i].declaration);
    c.on(event, [this, event](Control& self, const std::vector<int32_t>&) -> uint32_t {
      const size_t entry = host_.log.size() - 1;
      Placed* item = itemOf(&self);
      if (event == "Action") {
        std::string values;
        for (const char* name : {"Value", "MenuValue"})
          for (uint32_t k = 0; k < self.record->propertyCount; ++k)
            if (!strcmp(self.record->properties[k].name, name))
              values += format("%s%s=%d", values.empty() ? "" : " ", name, (int32_t)host_.get(self, name));
        if (!values.empty()) notes_[entry] = values;
        if (item && !item->shows.empty()) visibilityChanged_ = true;
      }
      if ((event == "Up" || event == "Down") && item && item->steps) {
        item->number += event == "Up" ? 1 : -1;
        numbersChanged_ = true;
        notes_[entry] = format("number=%d", item->number);
      }
      // Logged at once: a menu may be running inside the slot call.
      flushLog();
      // The placard's user code takes the press, so its drags and release reach it.
      return self.className == "Placard" && event == "MouseDown" ? 1 : 0;
    });
  }
}

// The form's frame and the window's background; the controls come from the
// form.
void Playground::build() {
  rebuilding_ = true;
  window_->fill(background());
  RECT edge = designer::formArea;
  InflateRect(&edge, 2, 2);
  DrawEdge(window_->canvasDC, &edge, EDGE_SUNKEN, BF_RECT);
  rebuilding_ = false;
  RedrawWindow(frame_, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN);
}

// The focused control loses the focus first, as when a window closes. Each
// control's window is hidden without a redraw before it goes, and the form's
// area is invalidated once at the end: a window that goes while shown has the
// frame and the windows beneath it painted again (a form of 500 controls
// took most of a second that way).
void Playground::teardown() {
  rebuilding_ = true;
  if (tracking_) ReleaseCapture();
  tracking_ = hot_ = nullptr;
  SetFocus(frame_);
  const bool any = !placed_.empty();
  for (Placed& p : placed_) {
    Control* c = p.control;
    if (designer_) designer_->forget(c);
    slot([&] { host_.destroy(*c); });
    SetWindowPos(c->hwnd, nullptr, 0, 0, 0, 0,
                 SWP_HIDEWINDOW | SWP_NOREDRAW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    DestroyWindow(c->hwnd);
    c->hwnd = nullptr;
  }
  placed_.clear();
  accelerators_.clear();
  seenInvalidations_.clear();
  if (any) RedrawWindow(frame_, &designer::formArea, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN);
  rebuilding_ = false;
}

void Playground::remove(size_t index) {
  Control* c = placed_[index].control;
  if (tracking_ == c) tracking_ = nullptr;
  if (hot_ == c) hot_ = nullptr;
  if (designer_) designer_->forget(c);
  slot([&] { host_.destroy(*c); });
  DestroyWindow(c->hwnd);
  c->hwnd = nullptr;
  placed_.erase(placed_.begin() + index);
  accelerators_.erase(c);
  seenInvalidations_.erase(c);
}

Placed* Playground::itemOf(const Control* c) {
  for (Placed& p : placed_)
    if (p.control == c) return &p;
  return nullptr;
}

const std::string& Playground::nameOf(const Control* c) const {
  static const std::string none = "?";
  for (const Placed& p : placed_)
    if (p.control == c) return p.name;
  return none;
}

// In run mode a control that shows another shows it while its Value is true;
// in design mode every control is shown.
void Playground::showVisibility(bool noted) {
  for (Placed& p : placed_) {
    if (p.shows.empty()) continue;
    const bool shown = designer_->designing() || host_.get(*p.control, "Value") != 0;
    Placed* target = nullptr;
    for (Placed& t : placed_)
      if (t.name == p.shows) target = &t;
    if (!target || target->control->visible == shown) continue;
    target->control->visible = shown;
    ShowWindow(target->control->hwnd, shown ? SW_SHOWNA : SW_HIDE);
    repaint(*target->control);
    if (noted) note(target->name + (shown ? " shown" : " hidden"), false);
  }
}

void Playground::modeChanged(bool design) {
  if (tracking_) ReleaseCapture();  // the press ends where the mouse is (WM_CAPTURECHANGED)
  if (hot_) {
    Control* old = hot_;
    hot_ = nullptr;
    slot([&] { host_.mouseExit(*old); });
  }
  if (design) SetFocus(frame_);
  showVisibility(false);
}

// The form again in an area: its background, labels, the controls that reach
// into it and the numbers the steppers step, then the designer's selection.
void Playground::redraw(const RECT& area) {
  RECT r;
  if (!IntersectRect(&r, &area, &designer::formArea)) return;
  FillRect(window_->canvasDC, &r, backgroundBrush_);
  HRGN clip = CreateRectRgnIndirect(&r);
  SelectClipRgn(window_->canvasDC, clip);
  for (const form::Label& l : labels_)
    drawLabel(designer::formArea.left + l.left, designer::formArea.top + l.top, l.text, l.bold);
  SelectClipRgn(window_->canvasDC, nullptr);
  DeleteObject(clip);
  redrawingForm_ = true;
  for (Placed& p : placed_) {
    RECT b = p.control->windowsRect(), hit;
    if (p.control->visible && IntersectRect(&hit, &b, &r)) {
      ++depth_;
      host_.paint(*p.control);
      --depth_;
    }
  }
  redrawingForm_ = false;
  showNumbers();
  designer_->drawSelection(window_->canvasDC);
  RedrawWindow(frame_, &r, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN);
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
  if (visibilityChanged_) {
    visibilityChanged_ = false;
    showVisibility(true);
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
  SetTextColor(window_->canvasDC, GetSysColor(COLOR_WINDOWTEXT));
  TextOutA(window_->canvasDC, x, y, text.c_str(), (int)text.size());
  SelectObject(window_->canvasDC, old);
}

// The number a stepper steps, in a box at its right.
void Playground::showNumbers() {
  for (const Placed& p : placed_) {
    if (!p.steps) continue;
    const Rect& b = p.control->bounds;
    RECT r = {b.right + 5, b.top + 4, b.right + 55, b.top + 20};
    FillRect(window_->canvasDC, &r, GetSysColorBrush(COLOR_WINDOW));
    FrameRect(window_->canvasDC, &r, GetSysColorBrush(COLOR_BTNSHADOW));
    drawLabel(r.left + 4, r.top + 2, std::to_string(p.number));
    InvalidateRect(frame_, &r, FALSE);
  }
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
  if (onScreen) log_->add(stamped);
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
  for (const auto& [name, kind, window] :
       {std::make_tuple("Log", "EDIT", log_->pane()), std::make_tuple("Log.Copy", "BUTTON", log_->copyButton())}) {
    GetWindowRect(window, &box);
    MapWindowPoints(nullptr, frame_, (POINT*)&box, 2);
    fileLine(format("place %s %s %ld %ld %ld %ld", name, kind, box.left, box.top, box.right, box.bottom));
  }
  for (const Placed& p : placed_) {
    const Rect& b = p.control->bounds;
    fileLine(format("place %s %s %d %d %d %d", p.name.c_str(), p.control->className.c_str(), b.left, b.top, b.right,
                    b.bottom));
  }
  designer_->writeLayout();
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
  int next =
      at < 0 ? (direction > 0 ? 0 : (int)ring.size() - 1) : (at + direction + (int)ring.size()) % (int)ring.size();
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
  if (designer_->designing()) return false;  // the designer presses nothing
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
  // The controls are made again with the values they hold now.
  const form::Form now = designer_->snapshot();
  teardown();
  host_.calls().themeOff = !on;
  build();
  designer_->reopen(now);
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
      if (log_->owns((HWND)lp)) {
        SetBkColor((HDC)wp, GetSysColor(COLOR_WINDOW));
        return (LRESULT)GetSysColorBrush(COLOR_WINDOW);
      }
      [[fallthrough]];
    case WM_CTLCOLORBTN:
      SetTextColor((HDC)wp, GetSysColor(COLOR_WINDOWTEXT));
      designer_->colorStatic((HDC)wp, (HWND)lp);
      SetBkColor((HDC)wp, background());
      return (LRESULT)backgroundBrush_;
    case WM_COMMAND:
      if (LOWORD(wp) == styleBoxId && HIWORD(wp) == BN_CLICKED) {
        setStyle(SendMessageW(styleBox_, BM_GETCHECK, 0, 0) == BST_CHECKED);
        SetFocus(frame_);
        return 0;
      }
      if (log_->command(wp, lp)) return 0;
      if (designer_->command(wp, lp)) return 0;
      break;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
      if (designer_->mouse(msg, POINT{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)})) return 0;
      break;
    case WM_KEYDOWN:
      if (designer_->key(wp)) return 0;
      if (wp == VK_TAB) {
        moveFocus(GetKeyState(VK_SHIFT) < 0 ? -1 : 1);
        return 0;
      }
      break;
    case WM_SYSKEYDOWN:
      menuLetter_ = !accelerator(wp);
      if (!menuLetter_) return 0;
      break;
    case WM_SYSCHAR:
      if (menuLetter_ && designer_->menuLetter(wp)) break;  // Alt and a letter of the menu bar opens it
      return 0;                                             // no beep, no window menu for Alt and another letter
    case WM_MOUSEMOVE:
      if (designer_->mouse(msg, POINT{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)})) return 0;
      hover(nullptr, 0, 0);
      break;
    case WM_CLOSE:
      // The controls are closed and the plugin unloaded while the window still
      // stands; the host destroys the window afterwards.
      if (!designer_->mayClose()) return 0;  // the user keeps the work open
      note("closing", false);
      PostQuitMessage(0);
      return 0;
  }
  return DefWindowProcW(hwnd, msg, wp, lp);
}

// A control's window: in design mode its mouse goes to the designer; in run
// mode each message becomes the slot call the host makes for it.
LRESULT Playground::controlMessage(Control& c, HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  // In design mode the mouse goes to the designer, in the window's coordinates;
  // a double click is a second press.
  if (designer_->designing() && (msg == WM_LBUTTONDOWN || msg == WM_LBUTTONUP || msg == WM_MOUSEMOVE ||
                                 msg == WM_LBUTTONDBLCLK || msg == WM_RBUTTONDOWN || msg == WM_RBUTTONUP)) {
    designer_->mouse(msg == WM_LBUTTONDBLCLK ? WM_LBUTTONDOWN : msg, windowPoint(c, lp));
    return 0;
  }
  switch (msg) {
    case WM_PAINT:
      paintControl(c, hwnd);
      return 0;
    case WM_ERASEBKGND:
      return 1;
    case WM_LBUTTONDOWN:
      press(c, hwnd, windowPoint(c, lp));
      return 0;
    case WM_MOUSEMOVE:
      mouseMoved(c, windowPoint(c, lp));
      return 0;
    case WM_LBUTTONUP:
      release(c, windowPoint(c, lp));
      return 0;
    case WM_CAPTURECHANGED:
      captureLost(c);
      return 0;
    case WM_MOUSELEAVE:
      if (hot_ == &c && !tracking_) {
        hot_ = nullptr;
        slot([&] { host_.mouseExit(c); });
      }
      return 0;
    case WM_SETFOCUS:
      if (!c.destroyed) slot([&] { host_.focusGained(c); });
      note("focus " + nameOf(&c), false);
      return 0;
    case WM_KILLFOCUS:
      if (!c.destroyed) slot([&] { host_.focusLost(c); });
      return 0;
    case WM_KEYDOWN:
      keyPressed(c, wp);
      return 0;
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

// The control's window shows its part of the canvas.
void Playground::paintControl(Control& c, HWND hwnd) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(hwnd, &ps);
  GdiFlush();
  BitBlt(dc, 0, 0, c.bounds.right - c.bounds.left, c.bounds.bottom - c.bounds.top, window_->canvasDC, c.bounds.left,
         c.bounds.top, SRCCOPY);
  EndPaint(hwnd, &ps);
}

// A press: the focus first when the control accepts it, then mouseDown; the
// capture follows while the control asked for tracking. No press starts
// while another is held or a slot call runs (a menu's modal loop).
void Playground::press(Control& c, HWND hwnd, POINT p) {
  if (tracking_ || depth_) return;
  bool accepts = false;
  slot([&] { accepts = host_.acceptsFocus(c); });
  if (accepts && c.enabled && GetFocus() != hwnd) SetFocus(hwnd);
  bool tracked = false;
  slot([&] { tracked = host_.mouseDown(c, p.x, p.y); });
  if (tracked) {
    tracking_ = &c;
    SetCapture(hwnd);
  }
}

// A drag while this control holds the press; a hover while none does.
void Playground::mouseMoved(Control& c, POINT p) {
  if (tracking_ == &c)
    slot([&] { host_.mouseDrag(c, p.x, p.y); });
  else if (!tracking_)
    hover(&c, p.x, p.y);
}

void Playground::release(Control& c, POINT p) {
  if (tracking_ != &c) return;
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
}

// The capture was taken away during a press: the press ends where the mouse
// is now.
void Playground::captureLost(Control& c) {
  if (tracking_ != &c) return;
  tracking_ = nullptr;
  POINT screen;
  GetCursorPos(&screen);
  ScreenToClient(frame_, &screen);
  slot([&] { host_.mouseUp(c, screen.x, screen.y); });
}

// Tab moves the focus; the arrow keys reach the control as the host's
// character codes (the other keys arrive as WM_CHAR).
void Playground::keyPressed(Control& c, WPARAM key) {
  static const struct {
    WPARAM virtualKey;
    HostKey code;
  } arrows[] = {{VK_LEFT, keyLeftArrow}, {VK_RIGHT, keyRightArrow}, {VK_UP, keyUpArrow}, {VK_DOWN, keyDownArrow}};
  if (key == VK_TAB) {
    moveFocus(GetKeyState(VK_SHIFT) < 0 ? -1 : 1);
    return;
  }
  for (const auto& a : arrows)
    if (a.virtualKey == key) slot([&] { host_.keyDown(c, a.code); });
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
    if (GetAsyncKeyState(VK_LBUTTON) < 0 || PeekMessageW(&up, nullptr, WM_LBUTTONUP, WM_LBUTTONUP, PM_NOREMOVE)) {
      slot([&] { host_.mouseDrag(*c, p.x, p.y); });
    } else {
      // The release went elsewhere (a modal loop took it): the press ends here.
      tracking_ = nullptr;
      ReleaseCapture();
      slot([&] { host_.mouseUp(*c, p.x, p.y); });
    }
  }
  // The designer does not run the controls: they turn in run mode only.
  if (designer_->designing()) return;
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
      // F5 switches between design and run mode, wherever the focus is.
      if (m.message == WM_KEYDOWN && m.wParam == VK_F5) {
        designer_->setDesign(!designer_->designing());
        continue;
      }
      if (designer_->shortcut(m)) continue;
      TranslateMessage(&m);
      DispatchMessageW(&m);
    }
    idle();
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
  }
}

}  // namespace

namespace {

const char usage[] =
    "usage: playground.exe [LOG] [--form FILE] [--design [--select NAME]] [--high-contrast SCHEME]\n"
    "  LOG            also write every log line to this file\n"
    "  --form FILE    open this form file (default tools/playground/sample.form.json)\n"
    "  --design       start in design mode\n"
    "  --select NAME  in design mode, select the control of that name\n"
    "  --high-contrast SCHEME\n"
    "                 run in high contrast, in the scheme black, white or of a\n"
    "                 scheme file (Name=R G B lines)\n"
    "  --help         print this and exit\n";

struct Arguments {
  const char* log = nullptr;
  std::string form = "tools/playground/sample.form.json";  // from the repository's root
  bool design = false;
  std::string selection;
  std::string scheme;  // high contrast in this scheme, when given
};

// False with the problem for an unknown option, an option without its value
// or a second log path.
bool parseArguments(int argc, char** argv, Arguments& out, std::string& problem) {
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--form" || a == "--select" || a == "--high-contrast") {
      if (i + 1 >= argc) {
        problem = a + " needs a value";
        return false;
      }
      (a == "--form" ? out.form : a == "--select" ? out.selection : out.scheme) = argv[++i];
    } else if (a == "--design") {
      out.design = true;
    } else if (a.size() > 1 && a[0] == '-') {
      problem = "unknown option " + a;
      return false;
    } else if (out.log) {
      problem = "one log path only: " + a;
      return false;
    } else {
      out.log = argv[i];
    }
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i)
    if (!strcmp(argv[i], "--help") || !strcmp(argv[i], "-h")) {
      fputs(usage, stdout);
      return 0;
    }
  Arguments a;
  std::string problem;
  if (!parseArguments(argc, argv, a, problem)) {
    fprintf(stderr, "playground: %s\n%s", problem.c_str(), usage);
    return 2;
  }
  standin::Scheme scheme;
  if (!a.scheme.empty() && !standin::schemeNamed(a.scheme, scheme, problem)) {
    fprintf(stderr, "playground: %s\n", problem.c_str());
    return 2;
  }
  // Wine gives a scheme's colours to every program of the prefix: they are
  // given back before the end, after the playground has gone.
  std::optional<standin::SchemeInUse> inUse;
  if (!a.scheme.empty()) inUse.emplace(scheme);
  int status = 1;
  {
    Playground p(a.log, a.form, a.design, a.selection, !a.scheme.empty());
    if (p.ready()) status = p.run();
  }
  return status;
}
