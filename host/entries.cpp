// The resolver and the host entry points the plugin resolves through it, the
// event thunks that GetEventInstance hands out, and the firing of events.
#include "host/internal.h"

#include <algorithm>
#include <cstring>

namespace standin {

using namespace detail;

namespace {

// Number of declared parameters of an event declaration.
int parameterCount(const std::string& declaration) {
  // Counts the commas between the parentheses and adds one: "Moved(x as Integer, y as Integer)"
  // has one comma and gives 2. "Action()" and a name without parentheses give 0.
  size_t open = declaration.find('('), close = declaration.find(')');
  if (open == std::string::npos || close == open + 1) return 0;
  return 1 + (int)std::count(declaration.begin() + open, declaration.begin() + close, ',');
}

// Cuts the declaration at its parenthesis, so "Moved(x as Integer)" becomes "Moved", the form used
// as key in a control's handlers. Without a parenthesis, find gives npos and the whole text is
// kept.
std::string eventName(const std::string& declaration) { return declaration.substr(0, declaration.find('(')); }

// Event handler thunks: GetEventInstance hands out one per (control, event).
// All are cdecl, so a thunk may read more arguments than its event declares.
template <int N>
uint32_t __cdecl eventThunk(ControlInstance instance, int32_t a, int32_t b) {
  // The caller passes no hint which binding it means, so the number is compiled into the function:
  // each N is a separate function with its own address, and N is the index into thunks_.
  return H().fire(N, instance, a, b);
}

typedef uint32_t(__cdecl* ThunkFn)(ControlInstance, int32_t, int32_t);

template <int... N>
struct ThunkTable {
  // Expands to one address per number in the pack, so the pack 0, 1, 2 gives a table whose entry i
  // calls fire(i).
  static constexpr ThunkFn table[sizeof...(N)] = {&eventThunk<N>...};
};
// Before C++17 a static constexpr array that is indexed at run time also needs this definition
// outside the class, or linking fails.
template <int... N>
constexpr ThunkFn ThunkTable<N...>::table[sizeof...(N)];

// Counts down and puts each number in front of the pack: MakeThunks<3> derives from <2, 2>, then
// <1, 1, 2>, then <0, 0, 1, 2>. The nesting is as deep as thunkCount, so a much larger count can
// hit the compiler's template depth limit.
template <int Count, int... N>
struct MakeThunks : MakeThunks<Count - 1, Count - 1, N...> {};
// The recursion ends at count 0, where the pack holds 0 to Count - 1 in rising order. That order
// keeps table positions equal to binding indices.
template <int... N>
struct MakeThunks<0, N...> {
  using type = ThunkTable<N...>;
};
const ThunkFn* thunks() { return MakeThunks<thunkCount>::type::table; }

// Answers with the host's own `ticks` value rather than the system clock, so the time the plugin
// sees changes just when the host's field does. The calls are counted.
int32_t __cdecl ticksMethod() {
  ++H().ticksCalls;
  return (int32_t)H().ticks;
}

// The routine that GetInterfaceRoutine hands out. The call is logged before onPerform runs, so
// whatever the action causes comes later in the log. An unknown receiver is logged as "?" and
// nothing is run.
void __cdecl performAction(HostObject receiver) {
  Tracked* t = H().tracked(receiver);
  H().log.push_back({LogEntry::Perform, t ? t->name : std::string("?"), nullptr, {}});
  if (t && t->onPerform) t->onPerform();
}

}  // namespace

// --- host entry points ------------------------------------------------------
struct Host::Entries {
  static void __cdecl RegisterPluginVersion(int32_t v) {
    H().announcedVersion = v;
    H().startLog.push_back(format("version %d", v));
  }
  static double __cdecl QIXOGetQXVersion() { return H().version; }
  static uint32_t __cdecl QIXOinRuntime() { return answer(H().inRuntime); }
  static void __cdecl PluginRegisterControl(ControlDefinition* rec) {
    Host& h = H();
    // Logged before the null check, so a registration without a record still shows up, as
    // "register ?".
    h.startLog.push_back(std::string("register ") + (rec && rec->className ? rec->className : "?"));
    if (!rec) return;
    // The offset is written into the plugin's own record, which tells the plugin where its data
    // starts within an instance.
    rec->instanceDataOffset = h.offsetFor(*rec);
    // A table already registered with another class (a pair shares one) keeps
    // the words the host gave it: the two classes then share those words.
    std::set<uint32_t>& words = h.classWords_[rec->className];
    for (uint32_t i = 0; i < rec->eventCount; ++i) {
      EventRecord& e = rec->events[i];
      // A word is kept if this host has handed it out, and replaced otherwise, whatever the
      // plugin's table held before.
      if (!h.eventWords_.count(e.hostEventWord)) {
        e.hostEventWord = h.nextEventWord_++;
        // Keeps the full declaration, since eventHandler later needs both the event's name and its
        // number of parameters.
        h.eventWords_[e.hostEventWord] = e.declaration;
      }
      // Done for kept words too, so each class of a pair that shares a table may ask for its
      // events.
      words.insert(e.hostEventWord);
    }
    // Stores the plugin's pointer, not a copy, so the record has to stay in place as long as the
    // host uses the class.
    h.registered.push_back(rec);
  }
  static HostString __cdecl PluginDefaultControlFont() { return owned(H().string(H().defaultFont)); }
  static int32_t __cdecl PluginDefaultControlFontSize() { return H().defaultFontSize; }
  static HostString __cdecl PluginDefaultControlCaption() { return owned(H().string(H().defaultCaption)); }
  // A text found in `constants` comes back as a new string in the encoding of the argument, with
  // one lock for the plugin. If "#title" maps to "Hello", the answer is a new "Hello"; a text that
  // is not in the map is handed back as the same string.
  static HostString __cdecl PluginInterpretConstantValue(HostString s) {
    Host& h = H();
    auto* t = as<StringObject>(h.tracked(s));
    if (t) {
      auto it = h.constants.find(h.text(s));
      if (it != h.constants.end()) return owned(h.string(it->second, t->encoding));
    }
    // The text itself, with one more lock: a host without QIXOLockString has
    // none to take and hands it back as it is.
    if (h.offers(Tracked::String, false)) h.lock(s, "PluginInterpretConstantValue");
    return s;
  }
  static void __cdecl QIXOLockString(HostString s) { H().lock(s, "QIXOLockString"); }
  static void __cdecl QIXOUnlockString(HostString s) { H().unlock(s, "QIXOUnlockString"); }
  static void __cdecl QIXOLockObject(HostObject o) { H().lock(o, "QIXOLockObject"); }
  static void __cdecl QIXOUnlockObject(HostObject o) { H().unlock(o, "QIXOUnlockObject"); }
  static void __cdecl lockPictureDescription(HostPicture p, void* description) {
    auto* pic = as<PictureObject>(H().tracked(p));
    if (!pic) {
      H().violations_.push_back("lockPictureDescription on something that is not a picture");
      return;
    }
    // The description is 24 bytes: width at byte 8, height at 12, the flag byte at 20 and zeros
    // elsewhere. All 24 are copied, so the caller's buffer must be at least that large; for
    // something that is no picture it is left untouched.
    uint8_t d[24] = {};
    memcpy(d + 8, &pic->width, 4);
    memcpy(d + 12, &pic->height, 4);
    d[20] = pic->flagByte;
    memcpy(description, d, sizeof d);
    // Counted apart from the picture's own locks, as shutdown reports the two separately.
    ++pic->descriptionLocks;
  }
  static void __cdecl unlockPictureDescription(HostPicture p) {
    auto* pic = as<PictureObject>(H().tracked(p));
    if (!pic) {
      H().violations_.push_back("unlockPictureDescription on something that is not a picture");
      return;
    }
    // The count is left negative on purpose of the end check: lock, unlock, unlock gives 1, 0, -1,
    // and shutdown reports a count below zero as well.
    if (--pic->descriptionLocks < 0) H().violations_.push_back("picture description unlocked more often than locked");
  }
  static void __cdecl drawPicturePrimitive(HDC dc, HostPicture p, const Rect* r, uint32_t flag) {
    auto* pic = as<PictureObject>(H().tracked(p));
    // Logged before anything is drawn, also for an unknown picture. The numbers follow the order
    // top, left, bottom, right, flag; the flag is recorded and has no effect on the drawing.
    H().log.push_back(
        {LogEntry::Picture, pic ? pic->name : "?", nullptr, {r->top, r->left, r->bottom, r->right, (int32_t)flag}});
    if (!pic) return;
    HDC src = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(src, pic->bitmap);
    int w = r->right - r->left, h = r->bottom - r->top;
    // At equal size the pixels are copied one to one. Otherwise the whole picture is scaled to the
    // rectangle, so a 16 x 16 picture in a 32 x 16 rectangle is doubled in width.
    if (w == pic->width && h == pic->height)
      BitBlt(dc, r->left, r->top, w, h, src, 0, 0, SRCCOPY);
    else
      StretchBlt(dc, r->left, r->top, w, h, src, 0, 0, pic->width, pic->height, SRCCOPY);
    // GDI allows a bitmap in one DC at a time, so it has to be selected out before the DC goes, or
    // a later draw could not select it.
    SelectObject(src, old);
    DeleteDC(src);
  }
  static const char* __cdecl StringGetCString(HostString s) {
    auto* t = H().liveString(s, "StringGetCString");
    // `header + 1` steps over one whole header, to the characters that follow it. The pointer
    // leads into the string object itself and no lock is taken, so it is good no longer than the
    // string.
    return t ? reinterpret_cast<const char*>(t->record.header + 1) : nullptr;
  }
  static uint32_t __cdecl QIXOGetStringEncoding(HostString s) {
    auto* t = H().liveString(s, "QIXOGetStringEncoding");
    return t ? t->encoding : 0;
  }
  static void* __cdecl GetEventInstance(ControlInstance instance, uint32_t word) {
    return H().eventHandler(instance, word);
  }
  static void* __cdecl GetInterfaceRoutine(HostObject o, const char* iface, const char* method) {
    Tracked* t = H().tracked(o);
    // The routine is handed out just for a receiver that implements the interface, and both names
    // must match exactly. Anything else gets null.
    if (t && t->kind == Tracked::Receiver && t->implementsInterface &&
        strcmp(iface, "actionNotificationReceiver") == 0 && strcmp(method, "PerformAction") == 0)
      return (void*)&performAction;
    return nullptr;
  }
  static void* __cdecl QIXOLoadGlobalMethod(void* context, const char* declaration) {
    Host& h = H();
    // Counted before any refusal, so failed lookups show as well. The prefix "global " keeps these
    // apart from the entry names that hostResolver counts in the same map.
    ++h.lookups[std::string("global ") + (declaration ? declaration : "")];
    // A non-null context is refused. Removing "Ticks" makes the host behave as one that lacks this
    // method, in the way resolve() does for entry points.
    if (context || !declaration || h.removed_.count("Ticks")) return nullptr;
    return strcmp(declaration, "Ticks() as Integer") == 0 ? (void*)&ticksMethod : nullptr;
  }
  static HostObject __cdecl PluginNewInstance(const char* className) {
    auto t = std::make_unique<Tracked>(Tracked::Exception);
    t->name = className ? className : "";
    // The new object starts with one lock held by the plugin. If it is not given back, shutdown
    // reports the object.
    t->pluginLocks = 1;
    Tracked* p = t.get();
    // The handle is the object's address. It is entered before the unique_ptr moves into objects_,
    // which leaves the address unchanged.
    H().handles_[p] = p;
    H().objects_.push_back(std::move(t));
    return p;
  }
  static void __cdecl RuntimeRaiseException(HostObject o) {
    Tracked* t = H().tracked(o);
    // Raising is just logged: the call returns normally, so the plugin code after it runs on. The
    // object's lock is not touched here.
    H().log.push_back({LogEntry::Exception, t ? t->name : "?", nullptr, {}});
  }
  static void __cdecl GetControlBounds(ControlInstance instance, Rect* r) {
    // For an instance that is not live the caller's rectangle is left as it was.
    if (Control* c = H().liveControl(instance, "GetControlBounds")) *r = c->bounds;
  }
  static uint32_t __cdecl GetControlVisible(ControlInstance instance) {
    Control* c = H().liveControl(instance, "GetControlVisible");
    return answer(c && c->visible);
  }
  static uint32_t __cdecl GetTabPanelVisible(ControlInstance instance) {
    Control* c = H().liveControl(instance, "GetTabPanelVisible");
    return answer(c && c->tabPanelVisible);
  }
  static uint32_t __cdecl QIXOGetControlEnabled(ControlInstance instance) {
    Control* c = H().liveControl(instance, "QIXOGetControlEnabled");
    return answer(c && c->enabled);
  }
  static GraphicsContext __cdecl QIXOGetControlGraphics(ControlInstance instance) {
    Host& h = H();
    Control* c = h.liveControl(instance, "QIXOGetControlGraphics");
    if (!c || h.ownGraphicsNull) return nullptr;
    GraphicsObject* g = h.newGraphics(GraphicsObject::Own, c);
    g->pluginLocks = 1;
    // Entered here so that endCallback finds a context the plugin still holds when the outermost
    // callback ends, and can report and release it.
    h.liveOwn_.insert(g);
    return g;
  }
  static HDC __cdecl QIXOGraphicsDC(GraphicsContext gc) {
    auto* g = as<GraphicsObject>(H().tracked(gc));
    // A null context and a stale or foreign one are reported with different messages, so the null
    // case is tested before the lookup result.
    if (!gc) {
      H().violations_.push_back("QIXOGraphicsDC with no graphics context");
      return nullptr;
    }
    if (!g || g->ended) {
      H().violations_.push_back("QIXOGraphicsDC on a graphics context that is not live");
      return nullptr;
    }
    // Comes after both checks, so wrong use is reported even while the host is set to give no DC.
    return H().graphicsDCNull ? nullptr : g->dc;
  }
  static void __cdecl QIXOGetGraphicsOrigin(GraphicsContext gc, int32_t* h, int32_t* v) {
    auto* g = as<GraphicsObject>(H().tracked(gc));
    // Something that is not a graphics context leaves both outputs unchanged.
    if (!g) return;
    *h = g->originH;
    *v = g->originV;
  }
  static void __cdecl QIXOInvalidateControl(ControlInstance instance) {
    Control* c = H().liveControl(instance, "QIXOInvalidateControl");
    if (!c) return;
    // The request is counted and logged, but no paint follows from it; painting happens when
    // paint() is called.
    ++c->invalidations;
    H().log.push_back({LogEntry::Invalidate, "", c, {}});
  }
  static HostWindow __cdecl getControlWindow(ControlInstance instance) {
    Control* c = H().liveControl(instance, "getControlWindow");
    return c ? c->window : nullptr;
  }
  // The window value must be one that getControlWindow gave out, because it is cast back to Window
  // without a lookup.
  static HWND __cdecl QIXOGetWindowHandle(HostWindow w) { return w ? static_cast<Window*>(w)->hwnd : nullptr; }
  static HWND __cdecl QIXOGetControlHandle(ControlInstance instance) {
    Control* c = H().liveControl(instance, "QIXOGetControlHandle");
    return c ? c->hwnd : nullptr;
  }
  static void __cdecl QIXOSetAccelerator(ControlInstance instance, HostString s) {
    // The log entry is made even if the control is not live; its control is then null.
    H().log.push_back({LogEntry::Accelerator, H().text(s), H().liveControl(instance, "QIXOSetAccelerator"), {}});
  }
  static int32_t __cdecl QIXOGetWin32Charset() { return H().charset; }

  // A Boolean as the host answers it: in the low 8 bits of the word.
  static uint32_t answer(bool b) { return H().booleanHighBits | (b ? 1 : 0); }
  // Sets the lock count to 1 rather than adding to it, so it is meant for a string that was just
  // made. The argument must be a string handle of this host, as the lookup result is used without
  // a null check.
  static HostString owned(HostString s) {
    auto* t = as<StringObject>(H().tracked(s));
    t->pluginLocks = 1;
    t->pluginOnly = true;
    return s;
  }
};

namespace {
struct EntryName {
  const char* name;
  void* fn;
};
// Makes the exported name and the function from the same token, so the two cannot drift apart. An
// entry point added to Entries can be resolved once it is listed here too.
#define E(n) \
  { #n, (void*)&Host::Entries::n }
const EntryName entryTable[] = {
    E(RegisterPluginVersion),
    E(QIXOGetQXVersion),
    E(QIXOinRuntime),
    E(PluginRegisterControl),
    E(PluginDefaultControlFont),
    E(PluginDefaultControlFontSize),
    E(PluginDefaultControlCaption),
    E(PluginInterpretConstantValue),
    E(QIXOLockString),
    E(QIXOUnlockString),
    E(QIXOLockObject),
    E(QIXOUnlockObject),
    E(lockPictureDescription),
    E(unlockPictureDescription),
    E(drawPicturePrimitive),
    E(StringGetCString),
    E(QIXOGetStringEncoding),
    E(GetEventInstance),
    E(GetInterfaceRoutine),
    E(QIXOLoadGlobalMethod),
    E(PluginNewInstance),
    E(RuntimeRaiseException),
    E(GetControlBounds),
    E(GetControlVisible),
    E(GetTabPanelVisible),
    E(QIXOGetControlEnabled),
    E(QIXOGetControlGraphics),
    E(QIXOGraphicsDC),
    E(QIXOGetGraphicsOrigin),
    E(QIXOInvalidateControl),
    E(getControlWindow),
    E(QIXOGetWindowHandle),
    E(QIXOGetControlHandle),
    E(QIXOSetAccelerator),
    E(QIXOGetWin32Charset),
};

}  // namespace

// Each name asked for is counted before it is resolved, so lookups of removed or unknown entries
// are visible too. Without a current host the answer is null.
void* __cdecl detail::hostResolver(const char* name) {
  Host* host = Host::current();
  if (!host || !name) return nullptr;
  ++host->lookups[name];
  return host->resolve(name);
}

void* Host::resolve(const char* name) {
  // Tested before the table, so a removed entry looks to the plugin as if the host had never had
  // it. offers() reads the same set, which keeps the lock checks in step with what the plugin can
  // resolve.
  if (removed_.count(name)) return nullptr;
  for (const EntryName& e : entryTable)
    if (strcmp(e.name, name) == 0) return e.fn;
  return nullptr;
}

std::vector<std::string> Host::entryPointNames() {
  std::vector<std::string> out;
  for (const EntryName& e : entryTable) out.push_back(e.name);
  return out;
}

// --- events -------------------------------------------------------------------------

std::string Host::eventNameOfWord(uint32_t word) const {
  // Gives the full declaration with its parameters, not the bare name, and an empty string for a
  // word this host never handed out.
  auto it = eventWords_.find(word);
  return it == eventWords_.end() ? std::string() : it->second;
}

// Finds the control, checks that the word belongs to its class, and returns a thunk bound to this
// control and event. A repeated request gives the same address and uses up no further thunk.
void* Host::eventHandler(ControlInstance instance, uint32_t word) {
  Control* c = controlOf(instance);
  if (!c) {
    violations_.push_back(format("GetEventInstance for %p, which is no live control instance", instance));
    return nullptr;
  }
  if (!classWords_[c->className].count(word)) {
    violations_.push_back(
        format("%s: GetEventInstance with event word 0x%X, not one of its class's", c->className.c_str(), word));
    return nullptr;
  }
  const std::string declaration = eventNameOfWord(word);
  std::string name = eventName(declaration);
  // Null tells the plugin that the event has no handler. This is no violation, and no thunk is
  // spent on it.
  if (!c->handlers.count(name)) return nullptr;
  for (size_t i = 0; i < thunks_.size(); ++i)
    if (thunks_[i].control == c && thunks_[i].event == name) return (void*)thunks()[i];
  // A destroyed control's thunk is bound afresh, so that a window re-created
  // again and again does not run out of them; a stale call through it names
  // another instance than its new control's, which fire() reports.
  for (size_t i = 0; i < thunks_.size(); ++i)
    if (thunks_[i].control->destroyed) {
      // The binding is replaced in its place, so index i and the thunk's address stay the same
      // while control, event and argument count change.
      thunks_[i] = {c, name, parameterCount(declaration)};
      return (void*)thunks()[i];
    }
  // The number of thunks is fixed when the program is built. This point is reached when all of
  // them are bound to controls that are still live.
  if (thunks_.size() >= (size_t)thunkCount) {
    violations_.push_back("stand-in host: out of event thunks");
    return nullptr;
  }
  thunks_.push_back({c, name, parameterCount(declaration)});
  return (void*)thunks()[thunks_.size() - 1];
}

// Receives the calls of all thunks. It checks the binding, logs the event and then runs the
// handler; its answer goes back to the plugin as the event's result.
uint32_t Host::fire(int thunk, ControlInstance instance, int32_t a, int32_t b) {
  ThunkBinding& t = thunks_[thunk];
  if (t.control->destroyed) {
    violations_.push_back(t.control->className + ": " + t.event + " fired for a destroyed control");
    return 0;
  }
  // Reported, but the event still goes to the control the thunk is bound to, not to the one the
  // caller named.
  if (instance != t.control->instance())
    violations_.push_back(t.control->className + ": event handler called with another control instance");
  // The thunk reads two words whether or not the caller passed them, so the undeclared ones may be
  // leftovers from the stack. With argCount 1 just `a` is kept; with 0 the list stays empty.
  std::vector<int32_t> args;
  if (t.argCount > 0) args.push_back(a);
  if (t.argCount > 1) args.push_back(b);
  // Logged before the handler runs, so events that the handler itself sets off come after this
  // one.
  log.push_back({LogEntry::Event, t.event, t.control, args});
  // The handler is looked up at each firing, so one that was replaced after the plugin fetched the
  // thunk takes effect, and one that was removed makes the event answer 0.
  auto it = t.control->handlers.find(t.event);
  return it == t.control->handlers.end() ? 0 : it->second(*t.control, args);
}

}  // namespace standin
