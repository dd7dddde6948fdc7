// The chaos run: a seeded, stateful random run of every class the plugin
// registers on the stand-in host. Each seed starts a fresh host (a fresh copy
// of the plugin) and runs a sequence of steps: creates and destroys; property
// sets with valid, boundary, extreme and wrong values and odd strings; methods
// with bad arguments; mouse, key, focus and idle events; paints clipped, off
// screen and at odd origins; bounds changes, inverted and huge; enabled and
// visible toggles; user handlers and action receivers that destroy their
// control or another or nest further steps; host entry points removed; failed
// allocations; the visual style and its library coming and going. After every
// step the host's checks must have found nothing (locks, GDI objects, DC
// state, pixels outside the bounds, dead instances, Boolean words); at the end
// of a seed, shutdown must find everything given back. A crash ends the
// program with the seed and the step.
//
// A step's choices come from (seed, step) alone, so any list of steps of a
// seed replays exactly:
//
//   scripts/chaos --seeds 20 --steps 5000          seeds 1 to 20, 5000 steps each
//   scripts/chaos --seed 7 --steps 124             seed 7's first 124 steps
//   scripts/chaos --seed 7 --replay 3,50,123 -v    only those steps, each printed
//
// scripts/chaos (tools/chaos/chaos.py) runs this program under Wine and, on a
// failure, shrinks the failing seed's steps to a short list that fails the
// same way and prints the command that replays it.
//
// Exit status: 0 clean, 1 a check failed, 3 a crash.
#include <windows.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "host/host.h"
#include "tools/playground/form_file.h"

using standin::Control;
using standin::Host;

namespace {

// --- randomness from (seed, step) -------------------------------------------

uint64_t mix(uint64_t x) {
  x += 0x9E3779B97F4A7C15ull;
  x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
  x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
  return x ^ (x >> 31);
}

struct Random {
  uint64_t state;
  Random(uint64_t seed, uint64_t step, uint64_t stream = 0) : state(mix(mix(mix(seed) ^ step) ^ stream)) {}
  uint32_t next() {
    state = mix(state);
    return (uint32_t)(state >> 16);
  }
  uint32_t below(uint32_t n) { return n ? next() % n : 0; }
  bool chance(uint32_t percent) { return below(100) < percent; }
  int32_t between(int32_t lo, int32_t hi) { return lo + (int32_t)below((uint32_t)(hi - lo + 1)); }
  template <class T, size_t N>
  const T& pick(const T (&items)[N]) {
    return items[below(N)];
  }
};

// Where the run is, for the crash report.
volatile uint64_t currentSeed = 0;
volatile long currentStep = -1;
volatile const char* currentAction = "start";
// What the step is about to do, in detail, for the crash report.
std::string about;

LONG WINAPI crashed(EXCEPTION_POINTERS* e) {
  fprintf(stdout, "CHAOS-FAIL seed=%llu step=%ld kind=crash what=exception 0x%08lx in %s (%s)\n",
          (unsigned long long)currentSeed, currentStep, e->ExceptionRecord->ExceptionCode, (const char*)currentAction,
          about.c_str());
  fprintf(stdout, "replay: scripts/chaos --seed %llu --steps %ld -v\n", (unsigned long long)currentSeed,
          currentStep + 1);
  fflush(stdout);
  ExitProcess(3);
  return EXCEPTION_EXECUTE_HANDLER;
}

// --- the values a step may hand over --------------------------------------------

const int32_t oddIntegers[] = {-1,     INT_MIN,    INT_MAX,     0x7FFF0000, 32767,          32768,   -32768,
                               -32769, 65535,      65536,       1000000,    -1000000,       0x10000, 255,
                               256,    0x7FFFFFFE, -2147483647, 100,        -2147483647 + 2};

struct OddString {
  std::string bytes;
  uint32_t encoding;
};

std::string repeated(const char* piece, int times) {
  std::string s;
  for (int k = 0; k < times; ++k) s += piece;
  return s;
}

const std::vector<OddString>& oddStrings() {
  static const std::vector<OddString> strings = {
      {"", standin::encodingUTF8},
      {"&Push", standin::encodingUTF8},
      {"&", standin::encodingUTF8},
      {"&&&&&", standin::encodingUTF8},
      {"A&", standin::encodingUTF8},
      {repeated("Wide caption ", 400), standin::encodingUTF8},  // longer than a length byte and inline buffers
      {repeated("W", 255), standin::encodingUTF8},
      {repeated("\xE2\x82\xAC", 300), standin::encodingUTF8},
      {"\xFF\xFE\xC3(\x80\xED\xA0\x80", standin::encodingUTF8},  // not UTF-8
      {std::string("a\0b&c", 5), standin::encodingUTF8},         // an embedded NUL
      {std::string("\0", 1), standin::encodingUTF8},
      {"caf\xE9 na\xEFve", standin::windowsEncoding(1252)},
      {"\x82\xA0\x82\xA2\x82", standin::windowsEncoding(932)},  // Shift-JIS cut inside a character
      {"\xC5\xE1\xC4\xDA", standin::windowsEncoding(936)},
      {std::string("P\0u\0s\0h\0", 8), standin::encodingUTF16},
      {std::string("P\0u\0s", 5), standin::encodingUTF16},           // an odd number of bytes
      {std::string("\x00\xD8\x41\x00", 4), standin::encodingUTF16},  // a lone surrogate
      {"plain ASCII \x80\xFF", standin::encodingASCII},
      {"no encoding", standin::encodingNone},
      {"code page 0", standin::windowsEncoding(0)},
      {"no such code page", standin::windowsEncoding(65530)},
      {"\x1B$B$\"\x1B(B", 0x00000A01},
      {"\xA4\xA2", 0xFFFF0000u + 51932},
  };
  return strings;
}

// --- one run ------------------------------------------------------------------------

struct Failure {
  long step;
  std::string kind, what;
};

class Run {
 public:
  Run(uint64_t seed, bool verbose) : seed_(seed), verbose_(verbose) {}

  // Runs the given steps (in order); false and `failure` at the first failed
  // check. The end-of-seed checks count as the step after the last.
  bool run(const std::vector<long>& steps, Failure& failure) {
    configure();
    host_.start();
    for (ControlDefinition* r : host_.registered) classes_.push_back(r);
    host_.mainWindow();
    host_.calls().tracing = false;
    host_.calls().menuChoiceSet = true;  // a real menu's modal loop would wait for a person
    offscreens_.push_back(&host_.offscreen(400, 300));
    offscreens_.push_back(&host_.offscreen(120, 90, 30000, -30000));
    offscreens_.push_back(&host_.offscreen(64, 64, -37, 21));
    seen_ = 0;
    for (long step : steps) {
      currentStep = step;
      Random r(seed_, (uint64_t)step);
      depth_ = 0;
      const std::string what = this->step(r, step);
      if (verbose_) printf("step %ld: %s\n", step, what.c_str());
      host_.calls().failAllocations = 0;
      host_.clearLog();
      if (failed(step, what, failure)) return false;
    }
    currentStep = steps.empty() ? 0 : steps.back() + 1;
    currentAction = "shutdown";
    const std::vector<std::string> left = host_.shutdown();
    for (const std::string& v : left) {
      failure = {currentStep, "shutdown", v};
      return false;
    }
    return true;
  }

 private:
  // Host set-up for the whole seed: from the seed alone.
  void configure() {
    Random r(seed_, ~0ull);
    const std::vector<std::string> entries = Host::entryPointNames();
    if (r.chance(35)) {
      const int missing = 1 + r.below(2);
      for (int k = 0; k < missing; ++k) removeEntry(entries[r.below(entries.size())]);
    }
    host_.inRuntime = r.chance(60);
    if (r.chance(10)) host_.booleanHighBits = 0xABCD1200;
    // A real host frees an owned string at its last unlock and hands a new
    // control the block just freed.
    host_.scribbleFreedStrings = r.chance(50);
    host_.reuseDestroyedBlocks = r.chance(40);
    // A library's entry points do not come and go while it is loaded: one
    // may be missing for the whole seed.
    static const char* const themeEntries[] = {"OpenThemeData", "DrawThemeBackground", "CloseThemeData",
                                               "IsThemeActive", "GetThemePartSize",    "DrawThemeParentBackground"};
    if (r.chance(10)) {
      host_.calls().missingThemeEntries.insert(r.pick(themeEntries));
      configuration_ += std::string(" without theme ") + *host_.calls().missingThemeEntries.begin();
    }
    if (r.chance(4)) host_.ownGraphicsNull = true;
    if (r.chance(3)) host_.graphicsDCNull = true;
    host_.defaultFontSize = r.chance(20) ? r.pick(oddIntegers) : 0;
    if (r.chance(20)) host_.defaultCaption = oddStrings()[r.below(oddStrings().size())].bytes;
    for (const std::string& e : removed_) configuration_ += " without " + e;
    if (verbose_) printf("seed %llu:%s\n", (unsigned long long)seed_, configuration_.c_str());
  }

  void removeEntry(const std::string& name) {
    host_.without(name);
    if (std::find(removed_.begin(), removed_.end(), name) == removed_.end()) removed_.push_back(name);
  }
  bool offered(const char* name) const { return std::find(removed_.begin(), removed_.end(), name) == removed_.end(); }

  bool failed(long step, const std::string& what, Failure& failure) {
    const std::vector<std::string>& v = host_.violations();
    if (v.size() > seen_) {
      failure = {step, "check", v[seen_] + "  (in " + what + ")"};
      return true;
    }
    if (!host_.calls().violations.empty()) {
      failure = {step, "check", host_.calls().violations.front() + "  (in " + what + ")"};
      return true;
    }
    return false;
  }

  std::vector<Control*> live() const {
    std::vector<Control*> out;
    for (Control* c : placed_)
      if (!c->destroyed && !c->destroying) out.push_back(c);
    return out;
  }

  // The live control with the highest score for this draw: each control
  // scores by its own name (the step that made it), so leaving out steps that
  // made other controls does not change which one a step picks, and a failure
  // shrinks to the steps it needs.
  Control* anyLive(Random& r) {
    const uint64_t draw = r.next();
    Control* best = nullptr;
    uint64_t bestScore = 0;
    for (Control* c : live()) {
      const uint64_t score = mix(draw ^ ids_[c]);
      if (!best || score > bestScore) best = c, bestScore = score;
    }
    return best;
  }

  void bounds(Random& r, int& left, int& top, int& width, int& height, const ControlDefinition& rec) {
    switch (r.below(10)) {
      case 0:
        left = r.between(-40, 380), top = r.between(-40, 280), width = r.between(0, 3), height = r.between(0, 3);
        break;
      case 1:  // inverted
        left = r.between(0, 300), top = r.between(0, 200), width = -r.between(1, 80), height = -r.between(1, 80);
        break;
      case 2:  // huge, and at the ends of the 16-bit range
        left = r.chance(50) ? -32768 : r.between(32000, 32767), top = r.chance(50) ? -32768 : r.between(-100, 100);
        width = r.chance(50) ? 65535 : r.between(1, 4000), height = r.chance(50) ? 65535 : r.between(1, 4000);
        break;
      case 3:  // thin, at odd and negative origins
        left = r.between(-5, 5), top = r.between(-5, 5), width = r.between(1, 2), height = r.between(1, 60);
        if (r.chance(50)) std::swap(width, height);
        break;
      default:
        left = r.between(-20, 360), top = r.between(-20, 260);
        width = (int)rec.defaultWidth + r.between(-10, 60), height = (int)rec.defaultHeight + r.between(-10, 40);
    }
  }

  std::string stringValue(Random& r, void*& handle) {
    const OddString& s = oddStrings()[r.below(oddStrings().size())];
    handle = host_.string(s.bytes, s.encoding);
    return "string #" + std::to_string(&s - oddStrings().data());
  }

  std::string pictureValue(Random& r, void*& handle) {
    if (r.chance(15)) {
      handle = nullptr;
      return "no picture";
    }
    static const int sizes[] = {1, 2, 9, 16, 32, 33, 300, 2000};
    const int w = r.pick(sizes);
    int h = r.pick(sizes);
    if (w * h > 300 * 300) h = 3;  // the host keeps every picture to the seed's end: none of 16 MB
    handle = host_.picture(w, h, RGB(r.below(256), 40, 200), (uint8_t)r.below(256));
    return "picture " + std::to_string(w) + "x" + std::to_string(h);
  }

  int32_t integerValue(Random& r, const PropertyRecord* p) {
    if (p && p->enumCount && r.chance(60)) return (int32_t)r.below(p->enumCount);
    switch (r.below(4)) {
      case 0:
        return r.between(-3, 40);
      case 1:
        return (int32_t)r.next();
      default:
        return r.pick(oddIntegers);
    }
  }

  // A user handler: its plan comes from the step that attached it and the
  // number of the firing, so replays run the same user code.
  std::function<void()> userCode(Control* self, long step) {
    const uint64_t stream = ++handlerCount_;
    return [this, self, step, stream] {
      Random r(seed_, (uint64_t)step, stream * 7919 + ++firings_);
      if (r.chance(15)) {
        host_.destroy(*self);  // the user closes the window of the control whose event runs
      } else if (r.chance(10)) {
        if (Control* other = anyLive(r)) host_.destroy(*other);
      } else if (r.chance(35) && depth_ < 2) {
        ++depth_;
        this->step(r, step);  // further user code: anything a step does
        --depth_;
      }
    };
  }

  void attachHandlers(Random& r, Control* c, long step) {
    const ControlDefinition& rec = *c->record;
    for (uint32_t i = 0; i < rec.eventCount; ++i) {
      if (!r.chance(70)) continue;
      const std::string declaration = rec.events[i].declaration;
      const std::string name = declaration.substr(0, declaration.find('('));
      std::function<void()> code = userCode(c, step);
      const uint32_t answer = r.below(2) | (r.chance(10) ? 0x100 : 0);
      c->on(name, [code, answer](Control&, const std::vector<int32_t>&) {
        code();
        return answer;
      });
    }
  }

  std::string create(Random& r, long step) {
    const ControlDefinition* rec = classes_[r.below(classes_.size())];
    int left, top, width, height;
    bounds(r, left, top, width, height, *rec);
    const bool stored = r.chance(50);
    about = std::string("create ") + rec->className;
    const uint64_t storeStream = r.next();
    Control& c =
        host_.place(rec->className, left, top, width, height,
                    {.inTabControl = r.chance(10), .enabled = r.chance(85), .stored = [&](Host&, Control& ctl) {
                       if (!stored) return;
                       Random s(seed_, (uint64_t)step, storeStream);
                       for (uint32_t i = 0; i < ctl.record->propertyCount; ++i)
                         if (s.chance(50)) setProperty(s, ctl, ctl.record->properties[i]);
                     }});
    placed_.push_back(&c);
    ids_[&c] = mix((uint64_t)step * 1024 + ++createdInStep_[step]);
    attachHandlers(r, &c, step);
    return std::string("create ") + rec->className + " " + std::to_string(left) + "," + std::to_string(top) + " " +
           std::to_string(width) + "x" + std::to_string(height) + (stored ? " with stored values" : "");
  }

  std::string setProperty(Random& r, Control& c, const PropertyRecord& p) {
    form::Value::Kind kind;
    if (!form::kindOfType(p.type, kind)) return std::string("skip ") + p.name;
    std::string what = std::string("set ") + c.className + "." + p.name + " = ";
    switch (kind) {
      case form::Value::Boolean: {
        const bool b = r.chance(50);
        about = what += (b ? "true" : "false");
        host_.setBool(c, p.name, b);
        return what;
      }
      case form::Value::Integer: {
        const int32_t v = integerValue(r, &p);
        about = what += std::to_string(v);
        host_.setInt(c, p.name, v);
        return what;
      }
      case form::Value::String: {
        void* s;
        about = what += stringValue(r, s);
        host_.setHandle(c, p.name, s);
        return what;
      }
      case form::Value::Picture: {
        void* pic;
        about = what += pictureValue(r, pic);
        host_.setHandle(c, p.name, pic);
        return what;
      }
    }
    return what;
  }

  typedef uint32_t(__cdecl* Method4)(ControlInstance, uint32_t, uint32_t, uint32_t, uint32_t);

  std::string method(Random& r, Control& c) {
    const ControlDefinition& rec = *c.record;
    if (!rec.methodCount) return "no method";
    const MethodRecord& m = rec.methods[r.below(rec.methodCount)];
    const form::Declaration d = form::parseDeclaration(m.declaration);
    const bool assign = m.assignFunction && r.chance(30);
    std::vector<uint32_t> args;
    std::string what = std::string(assign ? "assign " : "call ") + c.className + "." + d.name + "(";
    auto argument = [&](const std::string& type) {
      void* handle = nullptr;
      switch (form::kindOfParameter(type)) {
        case form::Value::Integer: {
          const int32_t v = r.chance(60) ? r.between(-2, 6) : r.pick(oddIntegers);
          args.push_back((uint32_t)v);
          what += std::to_string(v) + " ";
          return;
        }
        case form::Value::Boolean:
          args.push_back(r.below(2));
          what += "bool ";
          return;
        default:
          break;
      }
      form::Value::Kind k;
      if (form::kindOfType(type.c_str(), k) && k == form::Value::String) {
        what += stringValue(r, handle) + " ";
      } else if (r.chance(80)) {  // an object: a receiver, or nothing
        const bool implements = r.chance(85);
        handle = host_.receiver("receiver" + std::to_string(++receivers_), implements);
        host_.tracked(handle)->onPerform = userCode(&c, currentStep);
        what += implements ? "receiver " : "object without PerformAction ";
      } else {
        what += "nil ";
      }
      args.push_back((uint32_t)(uintptr_t)handle);
    };
    for (const auto& p : d.parameters) argument(p.type);
    if (assign) argument(d.result);
    while (args.size() < 4) args.push_back(0);
    Method4 fn = reinterpret_cast<Method4>(assign ? m.assignFunction : m.function);
    uint32_t result = 0;
    about = what + ")";
    host_.call(d.name.c_str(), [&] { result = fn(c.instance(), args[0], args[1], args[2], args[3]); });
    if (!assign && !d.result.empty()) {
      form::Value::Kind k;
      if (form::kindOfType(d.result.c_str(), k) && k == form::Value::String && result && offered("QIXOLockString"))
        host_.unlock((void*)(uintptr_t)result, "method result");  // the caller's lock on an owned result
      if (form::kindOfType(d.result.c_str(), k) && k == form::Value::Boolean && result > 1)
        host_.report(d.name + " returned the Boolean word " + std::to_string(result));
    }
    return what + ")";
  }

  void point(Random& r, const Control& c, int& x, int& y) {
    const Rect& b = c.bounds;
    switch (r.below(5)) {
      case 0:
        x = r.pick(oddIntegers), y = r.pick(oddIntegers);
        break;
      case 1:  // on the edges
        x = r.chance(50) ? b.left : b.right, y = r.chance(50) ? b.top : b.bottom - 1;
        break;
      case 2:
        x = b.left + r.between(-30, 30), y = b.top + r.between(-30, 30);
        break;
      default:
        x = (b.left + b.right) / 2 + r.between(-3, 3), y = (b.top + b.bottom) / 2 + r.between(-3, 3);
    }
  }

  // A press: down, then drags and the release while the control asked to
  // track, as the host's mouse capture does. The menu answers a row chosen
  // now, and user code may run while the menu is open.
  std::string press(Random& r, Control& c, long step) {
    interpose::Interposer& t = host_.calls();
    t.menuChoice = r.below(6);
    t.duringMenu = r.chance(20) ? userCode(&c, step) : std::function<void()>();
    if (r.chance(20)) t.keysDown.insert(VK_MENU);
    int x, y;
    point(r, c, x, y);
    currentAction = "mouseDown";
    const bool tracking = host_.mouseDown(c, x, y);
    t.duringMenu = nullptr;
    t.keysDown.clear();
    if (!tracking) return "press, not tracked";
    const int drags = r.below(5);
    for (int k = 0; k < drags && !c.destroyed; ++k) {
      point(r, c, x, y);
      t.ticks += r.below(400);
      currentAction = "mouseDrag";
      host_.mouseDrag(c, x, y);
    }
    if (r.chance(90) && !c.destroyed) {
      point(r, c, x, y);
      currentAction = "mouseUp";
      host_.mouseUp(c, x, y);
    } else {
      pressed_.push_back(&c);  // released by a later step, or never
    }
    return "press with " + std::to_string(drags) + " drags";
  }

  std::string paint(Random& r, Control& c) {
    switch (r.below(5)) {
      case 0: {
        RECT clip{r.between(-10, 60), r.between(-10, 40), r.between(-10, 80), r.between(-10, 60)};
        currentAction = "paint";
        host_.paint(c, &clip);
        return "paint clipped";
      }
      case 1: {
        standin::Offscreen& off = *offscreens_[r.below(offscreens_.size())];
        currentAction = "paintOffscreen";
        host_.paintOffscreen(c, off);
        return "paint off-screen at " + std::to_string(off.originH) + "," + std::to_string(off.originV);
      }
      case 2: {
        // A redraw whose clip takes in nothing, or only the corner outside the bounds.
        RECT clip = r.chance(50) ? RECT{0, 0, 0, 0} : RECT{-20, -20, 0, 0};
        currentAction = "paint";
        host_.paint(c, &clip);
        return "paint with nothing to draw";
      }
      default:
        currentAction = "paint";
        host_.paint(c);
        return "paint";
    }
  }

  std::string step(Random& r, long step) {
    if (classes_.empty()) return "nothing registered";
    Control* c = anyLive(r);
    about = c ? c->className : "";
    const std::string what = stepOn(r, step, c);
    return c && what.compare(0, 7, "create ") != 0 ? c->className + ": " + what : what;
  }

  std::string stepOn(Random& r, long step, Control* c) {
    const size_t count = live().size();
    const uint32_t roll = r.below(100);
    if (!c || (count < 10 && roll < 8)) {
      currentAction = "create";
      return create(r, step);
    }
    Control& ctl = *c;
    interpose::Interposer& t = host_.calls();
    if (roll < 12 || (count > 14 && roll < 30)) {
      currentAction = "destroy";
      host_.destroy(ctl);
      return "destroy " + ctl.className;
    }
    if (roll < 30 && ctl.record->propertyCount) {
      if (r.chance(15)) {
        currentAction = "getter";
        const PropertyRecord& p = ctl.record->properties[r.below(ctl.record->propertyCount)];
        host_.get(ctl, p.name);
        return std::string("get ") + ctl.className + "." + p.name;
      }
      currentAction = "setter";
      return setProperty(r, ctl, ctl.record->properties[r.below(ctl.record->propertyCount)]);
    }
    if (roll < 37) {
      currentAction = "method";
      return method(r, ctl);
    }
    if (roll < 47) return press(r, ctl, step);
    if (roll < 50 && !pressed_.empty()) {
      Control* p = pressed_.back();
      pressed_.pop_back();
      int x, y;
      point(r, *p, x, y);
      currentAction = "mouseUp";
      host_.mouseUp(*p, x, y);
      return "a late release";
    }
    if (roll < 57) {
      static const int keys[] = {13, 30, 31, 32, 28, 29, 0, -1, 'a', 'A', 65535, INT_MIN, 9, 27};
      const int key = r.pick(keys);
      if (r.chance(20)) t.keysDown.insert(VK_MENU);
      currentAction = "keyDown";
      host_.keyDown(ctl, key);
      t.keysDown.clear();
      return "key " + std::to_string(key);
    }
    if (roll < 67) {
      currentAction = "events";
      int x, y;
      point(r, ctl, x, y);
      switch (r.below(9)) {
        case 0:
          host_.focusGained(ctl);
          return "focus gained";
        case 1:
          host_.focusLost(ctl);
          return "focus lost";
        case 2:
          host_.mouseEnter(ctl);
          return "mouse enters";
        case 3:
          host_.mouseExit(ctl);
          return "mouse leaves";
        case 4:
          host_.mouseMove(ctl, x, y);
          return "mouse moves";
        case 5:
          host_.actionRequested(ctl);
          return "action requested";
        case 6:
          host_.constantChanged(ctl);
          return "constant changed";
        case 7:
          if (!host_.inRuntime) host_.placedInEditor(ctl);
          return "placed in the editor";
        default:
          host_.acceptsFocus(ctl);
          return "accepts focus?";
      }
    }
    if (roll < 75) {
      const int rounds = 1 + r.below(4);
      for (int k = 0; k < rounds; ++k) {
        t.ticks += r.chance(20) ? r.next() : r.below(200);
        host_.ticks += r.below(20);
        currentAction = "idle";
        host_.idle(ctl);
      }
      return "idle x" + std::to_string(rounds);
    }
    if (roll < 85) return paint(r, ctl);
    if (roll < 89) {
      int left, top, width, height;
      bounds(r, left, top, width, height, *ctl.record);
      host_.setBounds(ctl, left, top, width, height);
      return "bounds " + std::to_string(left) + "," + std::to_string(top) + " " + std::to_string(width) + "x" +
             std::to_string(height);
    }
    if (roll < 92) {
      if (r.chance(50)) {
        ctl.enabled = !ctl.enabled;
        return ctl.enabled ? "enable" : "disable";
      }
      if (r.chance(50))
        ctl.visible = !ctl.visible;
      else
        ctl.tabPanelVisible = !ctl.tabPanelVisible;
      return "visibility";
    }
    if (roll < 95) {
      switch (r.below(4)) {
        case 0:
          t.themeOff = !t.themeOff;
          return t.themeOff ? "visual style off" : "visual style on";
        case 3:
          // Windows answers, from now on, that high contrast is on, or off.
          t.forceHighContrast = true;
          t.highContrast = !t.highContrast;
          return t.highContrast ? "high contrast on" : "high contrast off";
        case 1:
          t.themeLibraryMissing = !t.themeLibraryMissing;
          return t.themeLibraryMissing ? "visual-styles library gone" : "visual-styles library back";
        default:
          // Entry points go missing for a whole seed (configure): the plugin
          // keeps what it resolved, so taking one away later changes nothing.
          host_.inRuntime = !host_.inRuntime;
          return host_.inRuntime ? "the host runs the application" : "the host designs";
      }
    }
    // The next allocations of the plugin fail, during a step of its own.
    t.allocationsBeforeFailure = r.below(4);
    t.failAllocations = 1 + r.below(3);
    const std::string inner = depth_ < 2 ? (++depth_, this->step(r, step)) : "nothing";
    if (depth_) --depth_;
    t.failAllocations = 0;
    return "allocations fail: " + inner;
  }

  uint64_t seed_;
  bool verbose_;
  Host host_{standin::Library::Probe};
  std::vector<const ControlDefinition*> classes_;
  std::vector<Control*> placed_, pressed_;
  std::map<const Control*, uint64_t> ids_;
  std::map<long, uint64_t> createdInStep_;
  std::vector<standin::Offscreen*> offscreens_;
  std::vector<std::string> removed_;
  std::string configuration_;
  size_t seen_ = 0;
  int depth_ = 0;
  uint64_t handlerCount_ = 0, firings_ = 0;
  int receivers_ = 0;
};

std::vector<long> parseList(const char* text) {
  std::vector<long> out;
  for (const char* p = text; *p;) {
    char* end;
    const long from = strtol(p, &end, 10);
    long to = from;
    if (*end == '-') to = strtol(end + 1, &end, 10);
    for (long k = from; k <= to; ++k) out.push_back(k);
    p = *end ? end + 1 : end;
  }
  return out;
}

int usage() {
  fprintf(stderr,
          "usage: chaos [--seed S | --first S --seeds N] [--steps M | --replay LIST] [-v]\n"
          "  LIST: step numbers and ranges, 3,10-12,50\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  SetUnhandledExceptionFilter(crashed);
  SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX);
  uint64_t first = 1, seeds = 1;
  long steps = 1000;
  std::vector<long> replay;
  bool verbose = false, replaying = false;
  for (int k = 1; k < argc; ++k) {
    const std::string a = argv[k];
    const char* v = k + 1 < argc ? argv[k + 1] : nullptr;
    if (a == "-v") {
      verbose = true;
    } else if ((a == "--seed" || a == "--first") && v) {
      first = strtoull(v, nullptr, 10), ++k;
    } else if (a == "--seeds" && v) {
      seeds = strtoull(v, nullptr, 10), ++k;
    } else if (a == "--steps" && v) {
      steps = strtol(v, nullptr, 10), ++k;
    } else if (a == "--replay" && v) {
      replay = parseList(v), replaying = true, ++k;
    } else {
      return usage();
    }
  }
  long total = 0;
  for (uint64_t seed = first; seed < first + seeds; ++seed) {
    std::vector<long> list = replay;
    if (!replaying)
      for (long s = 0; s < steps; ++s) list.push_back(s);
    currentSeed = seed;
    Failure failure;
    Run run(seed, verbose);
    if (!run.run(list, failure)) {
      printf("CHAOS-FAIL seed=%llu step=%ld kind=%s what=%s\n", (unsigned long long)seed, failure.step,
             failure.kind.c_str(), failure.what.c_str());
      printf(
          "replay: scripts/chaos --seed %llu --steps %ld -v   (scripts/chaos --seeds 1 --first %llu --steps %ld "
          "shrinks it)\n",
          (unsigned long long)seed, failure.step + 1, (unsigned long long)seed, failure.step + 1);
      return 1;
    }
    total += (long)list.size();
    fflush(stdout);
  }
  printf("chaos: %llu seed(s) from %llu, %ld steps, no failure\n", (unsigned long long)seeds,
         (unsigned long long)first, total);
  return 0;
}
