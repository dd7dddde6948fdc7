// The stand-in host: loads a fresh copy of the plugin, answers its entry-point
// look-ups, registers its classes, places controls in real windows and drives
// their behaviour slots, accessors and methods, keeping account of every lock
// the plugin takes and every event it fires.
//
// host.cpp: loading, starting, instance-data offsets, the log
// entries.cpp: the resolver, the entry points, event thunks and firing
// controls.cpp: windows, controls, behaviour slots, properties and methods
// graphics.cpp: graphics contexts lent to the plugin, pictures
// objects.cpp: strings, receivers and the plugin's locks on them
// checks.cpp: every check, and shutdown's end-of-test checks
// texts.cpp: the host's own texts that enumeration entries name
#pragma once

#include <windows.h>

#include <cstdint>
#include <cstring>
#include <deque>
#include <functional>
#include <iosfwd>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "host/interpose/interposer.h"
#include "plugin/records.h"

namespace standin {

class Host;
struct Control;
struct Window;

// Encoding identifiers the host labels its strings with.
constexpr uint32_t encodingASCII = 0x600;
constexpr uint32_t encodingUTF8 = 0x08000100;
constexpr uint32_t encodingUTF16 = 0x100;
constexpr uint32_t encodingNone = 0xFFFF;
constexpr uint32_t windowsEncoding(uint32_t codePage) { return 0xFFFF0000u + codePage; }

// A host string as the plugin sees it: the second word points one byte before
// the text (at a length byte).
struct HostStringRecord {
  uint32_t tag;
  unsigned char* header;
};

// Every host handle the plugin can lock: strings, pictures, graphics contexts,
// receivers, exception objects. The kind tells them apart: as<T>() gives the
// object as its own type.
struct Tracked {
  enum Kind { String, Picture, Graphics, Receiver, Exception };
  explicit Tracked(Kind k) : kind(k) {}
  const Kind kind;
  std::string name;                 // text of a string, class of an object
  int pluginLocks = 0;              // locks the plugin holds (taken minus given back)
  int descriptionLocks = 0;         // pictures: lockPictureDescription minus unlock
  bool implementsInterface = true;  // receivers: has "PerformAction"
  std::function<void()> onPerform;  // receivers: user code run inside "PerformAction"
  virtual ~Tracked() = default;
};

struct StringObject : Tracked {
  static constexpr Kind trackedKind = String;
  StringObject() : Tracked(trackedKind) {}
  HostStringRecord record;
  std::vector<unsigned char> storage;
  uint32_t encoding = encodingUTF8;
  bool pluginOnly = false;  // handed over owned: the plugin's locks are its only references
  bool freed = false;       // given up at its last unlock (Host::scribbleFreedStrings)
};

struct PictureObject : Tracked {
  static constexpr Kind trackedKind = Picture;
  PictureObject() : Tracked(trackedKind) {}
  int width = 0, height = 0;
  uint8_t flagByte = 0;      // byte 20 of the description
  HBITMAP bitmap = nullptr;  // 32-bit DIB
  uint32_t* bits = nullptr;
};

struct GraphicsObject : Tracked {
  static constexpr Kind trackedKind = Graphics;
  GraphicsObject() : Tracked(trackedKind) {}
  enum Mode { Redraw, Own, Offscreen } mode;
  HDC dc = nullptr;
  HBITMAP bitmap = nullptr;
  HGDIOBJ oldBitmap = nullptr;
  uint32_t* bits = nullptr;
  // Redraw and own contexts reach from the control's corner to the canvas's
  // right and bottom edges, so a drawing that strays outside the bounds lands
  // on the canvas; off-screen contexts have the size they were made with.
  int width = 0, height = 0;
  int originH = 0, originV = 0;
  Control* control = nullptr;  // Redraw and Own
  bool ended = false;
  // The context's pixels when it was lent, to find those the plugin changed
  // outside the control's bounds; given back when the context ends.
  std::vector<uint32_t> before;
  // DC state when lent, to check that the plugin gives it back unchanged.
  HGDIOBJ pen = nullptr, brush = nullptr, font = nullptr;
  COLORREF textColor = 0;
  int bkMode = 0;
  UINT textAlign = 0;
  bool hadClip = false;
  RECT clipBox{};

  COLORREF pixel(int x, int y) const;  // device coordinates
};

// An off-screen graphics context whose device coordinates equal the window's.
using Offscreen = GraphicsObject;

// A tracked object as its own type (StringObject, PictureObject,
// GraphicsObject), or null when it is null or of another kind.
template <class T>
T* as(Tracked* t) {
  return t && t->kind == T::trackedKind ? static_cast<T*>(t) : nullptr;
}

// One firing of a user event, or one thing the host was asked to do.
struct LogEntry {
  enum Kind {
    Event,        // a user event fired: `name` and `args`
    Invalidate,   // QIXOInvalidateControl
    Exception,    // RuntimeRaiseException: `name` is the exception's class
    Perform,      // a receiver's PerformAction: `name` is the receiver's
    Accelerator,  // QIXOSetAccelerator: `name` is the text
    Picture,      // drawPicturePrimitive: `args` are top, left, bottom, right, flag
  } kind;
  std::string name;
  Control* control = nullptr;
  std::vector<int32_t> args;
};

// "event", "invalidate", "exception", "perform", "accelerator", "picture".
const char* kindName(LogEntry::Kind kind);
std::ostream& operator<<(std::ostream& out, LogEntry::Kind kind);

using Handler = std::function<uint32_t(Control&, const std::vector<int32_t>&)>;

struct Window {
  HWND hwnd = nullptr;
  HWND tabControl = nullptr;
  int width = 0, height = 0;
  HDC canvasDC = nullptr;
  HBITMAP canvas = nullptr;
  HGDIOBJ oldCanvas = nullptr;
  uint32_t* bits = nullptr;

  COLORREF pixel(int x, int y) const;
  void fill(COLORREF color);
  void fill(RECT r, COLORREF color);
};

struct Control {
  Host* host = nullptr;
  ControlDefinition* record = nullptr;
  std::string className;
  uint8_t* block = nullptr;  // the control instance
  ControlInstance instance() const { return block; }
  Rect bounds{};
  bool enabled = true;
  bool visible = true;
  bool tabPanelVisible = true;
  Window* window = nullptr;
  HWND hwnd = nullptr;
  int invalidations = 0;
  bool destroying = false;     // closing or destroy under way
  bool destroyed = false;      // its instance data is gone
  bool blockReleased = false;  // its pages are given back (they may be reused)
  std::map<std::string, Handler> handlers;

  uint8_t* data() const;  // instance data, at the offset the host gave the class
  template <class T>
  T field(uint32_t offset) const {
    T v;
    memcpy(&v, data() + offset, sizeof v);
    return v;
  }
  template <class T>
  void setField(uint32_t offset, T v) {
    memcpy(data() + offset, &v, sizeof v);
  }

  // Attach a user handler; the result is the handler's answer (Boolean events).
  void on(const std::string& event, Handler handler) { handlers[event] = std::move(handler); }
  void on(const std::string& event, uint32_t answer = 0) {
    handlers[event] = [answer](Control&, const std::vector<int32_t>&) { return answer; };
  }
  RECT windowsRect() const { return RECT{bounds.left, bounds.top, bounds.right, bounds.bottom}; }
};

struct PlaceOptions {
  bool inTabControl = false;
  bool enabled = true;
  Window* window = nullptr;  // default: the host's first window
  // The property values stored with the instance, applied through the
  // accessors after `create` and before `opened`, as the host loads a window.
  std::function<void(Host&, Control&)> stored;
};

// The plugin as shipped, or the probe build of it that also hands out the
// plugin's internal operations by name.
enum class Library { Product, Probe };

class Host {
 public:
  explicit Host(Library library = Library::Product);
  ~Host();

  // --- set-up, before start() ---
  double version = 2007.04;
  bool inRuntime = false;
  // OR'd into every Boolean the host answers: only the low 8 bits carry it.
  uint32_t booleanHighBits = 0;
  // QIXOGetControlGraphics answers null; QIXOGraphicsDC answers null for every
  // graphics context.
  bool ownGraphicsNull = false;
  bool graphicsDCNull = false;
  // A string the host hands over owned (the default caption and font, a
  // constant's text) has no reference but the plugin's. With this set the
  // host frees it at its last unlock, as a real host does: its text bytes are
  // overwritten with '#' (length byte and terminator kept), so a caption read
  // in place after its unlock draws as the filler; any later host call with
  // it (its bytes, encoding, a lock or an unlock) is a violation.
  bool scribbleFreedStrings = false;
  // While set, each place() gives the new control the block of the control
  // destroyed last, at the same address, as a real heap hands out the block
  // just freed; without it a destroyed block stays unreadable until 64 more
  // destroys. blockReused() tells whether the last place() did.
  bool reuseDestroyedBlocks = false;
  bool blockReused() const { return lastPlaceReused_; }
  Host& without(const std::string& entryPoint) {
    removed_.insert(entryPoint);
    return *this;
  }
  Host& restore(const std::string& entryPoint) {
    removed_.erase(entryPoint);
    return *this;
  }
  // Loads the plugin (if not yet loaded), installs the interposer and calls
  // QIXOPluginMain with the resolver.
  void start();

  interpose::Interposer& calls() { return interposer_; }
  // An internal operation of the probe library (loaded on first use).
  void* probe(const char* name);
  template <class Fn>
  Fn probe(const char* name) {
    return reinterpret_cast<Fn>(probe(name));
  }
  HMODULE module() const { return module_; }

  // --- what the plugin did at start ---
  std::vector<std::string> startLog;  // "version 9", "register BevelButton", ...
  int announcedVersion = -1;
  std::vector<ControlDefinition*> registered;
  ControlDefinition* record(const std::string& className) const;
  // The instance-data offset the host wrote into word 15 of a record: large
  // and different for every class, the same for the classes of a pair that
  // share one behaviour table (and find their data through the first one's
  // record); 0 for a record the host did not register.
  uint32_t instanceOffsetOf(const ControlDefinition* record) const;
  // Every entry point the host offers, by name.
  static std::vector<std::string> entryPointNames();
  // How often the resolver was asked for each name.
  std::map<std::string, int> lookups;

  // --- host data the plugin asks for ---
  std::string defaultFont = "System";
  int32_t defaultFontSize = 0;
  std::string defaultCaption = "Untitled";
  std::map<std::string, std::string> constants;  // "#name" -> text
  int32_t charset = 0;
  uint32_t ticks = 1;  // the host's "Ticks" global method
  int ticksCalls = 0;

  // --- host objects ---
  HostString string(const std::string& text, uint32_t encoding = encodingUTF8);
  HostPicture picture(int width, int height, COLORREF color, uint8_t flagByte = 0);
  int picturesMade = 0;  // pictures made so far, of either kind
  // A picture whose pixel (x, y) has the colour colorAt(x, y): a pattern shows
  // where a picture lands and where it is cut off.
  HostPicture picture(int width, int height, const std::function<COLORREF(int x, int y)>& colorAt,
                      uint8_t flagByte = 0);
  HostObject receiver(const std::string& name, bool implementsPerformAction = true);
  Tracked* tracked(void* handle) const;
  // Host objects kept now: strings, pictures, receivers, exceptions and the
  // graphics contexts still lent or still locked (an ended one is forgotten).
  size_t trackedObjects() const { return objects_.size(); }
  std::string text(HostString s) const;  // "" for null
  int locks(void* handle) const;         // plugin's locks on a handle
  int descriptionLocks(HostPicture p) const;

  // --- windows and controls ---
  Window& window(int width = 240, int height = 160, COLORREF background = RGB(0x12, 0x34, 0x56));
  Window& mainWindow();
  Control& place(const std::string& className, int left, int top, int width, int height, PlaceOptions options = {});
  void destroy(Control& c);
  void setBounds(Control& c, int left, int top, int width, int height);

  // --- properties and methods ---
  const PropertyRecord* property(const Control& c, const std::string& name) const;
  void setInt(Control& c, const std::string& name, int32_t value);
  void setBool(Control& c, const std::string& name, bool value);
  void setHandle(Control& c, const std::string& name, void* value);  // strings and pictures
  uint32_t get(Control& c, const std::string& name);                 // string results: the host takes the lock
  void* methodEntry(const Control& c, const std::string& declaration, bool assignForm = false) const;

  // --- behaviour slots (each checked for GDI and graphics-context balance) ---
  // Boolean results are read as whole words: anything but 0 or 1 is a violation,
  // and any nonzero word reads as true. After every drawing, a pixel changed
  // outside the control's bounds (or outside the fixed glyph that some classes
  // place at the bounds' corner whatever their size) is a violation.
  // Redraw through a redraw context; with `deviceClip` the host sets that clip
  // region (device coordinates: (0, 0) is the control's corner) first.
  void paint(Control& c, const RECT* deviceClip = nullptr);
  void paintNull(Control& c);                     // paint with no graphics context
  void paintOffscreen(Control& c, Offscreen& g);  // into an off-screen context
  // An off-screen context of its own size, addressed in window coordinates,
  // reporting (originH, originV) through QIXOGetGraphicsOrigin. Owned by the host.
  Offscreen& offscreen(int width, int height, int originH = 0, int originV = 0,
                       COLORREF background = RGB(0x12, 0x34, 0x56));
  bool mouseDown(Control& c, int x, int y);
  void mouseDrag(Control& c, int x, int y);
  void mouseUp(Control& c, int x, int y);
  void mouseMove(Control& c, int x, int y);
  void mouseEnter(Control& c);
  void mouseExit(Control& c);
  bool keyDown(Control& c, int charCode);
  void focusGained(Control& c);
  void focusLost(Control& c);
  void idle(Control& c);
  void actionRequested(Control& c);
  bool acceptsFocus(Control& c);
  void constantChanged(Control& c);
  void placedInEditor(Control& c);
  // Run any plugin code with the same checks (accessors, methods).
  void call(const char* what, const std::function<void()>& fn);

  // Called when the plugin's drawing has reached a window's canvas (a redraw
  // ended, an own graphics context was given back), with the rectangle in the
  // window's coordinates: a live window shows it at once.
  std::function<void(Window&, const RECT&)> canvasDrawn;

  // --- the log ---
  std::vector<LogEntry> log;
  std::vector<LogEntry> events(const Control* c = nullptr) const;  // Event entries only
  std::vector<std::string> eventNames(const Control* c = nullptr) const;
  std::vector<std::string> raisedExceptions() const;
  void clearLog() { log.clear(); }

  // --- the checks ---
  // Problems found so far: unbalanced locks, leaked GDI objects, DC state not
  // restored, graphics contexts not released, bad handles. shutdown() adds the
  // end-of-test checks.
  const std::vector<std::string>& violations() const { return violations_; }
  // A problem found by the host's user (a tool's own check), kept and
  // reported with the host's own.
  void report(const std::string& problem) { violations_.push_back(problem); }
  // A context's DC state as lent (pen, brush, font, colours, modes, clip), and
  // the check that it is so again; the slots do both by themselves.
  void lendCheck(GraphicsObject* g);
  void checkRestored(GraphicsObject* g, const char* where);
  // Destroys the remaining controls, checks that every lock was given back and
  // nothing the plugin created is alive, unloads the plugin. Returns violations.
  std::vector<std::string> shutdown();

  static Host* current();

  // The entry points (entries.cpp); named by the resolver's table.
  struct Entries;
  // The entry point of that name as the resolver answers it (null when
  // removed), for the resolver and for benchmarks that call entry points.
  void* resolve(const char* name);
  // A redraw or own context of control `c` (its size follows from the bounds
  // and the canvas), or an off-screen one of the given size.
  GraphicsObject* newGraphics(GraphicsObject::Mode mode, Control* c, int width = 0, int height = 0);
  void endGraphics(GraphicsObject* g);
  // Gives back a lock that came with a result the plugin handed over (a
  // string a method returned), as the caller does.
  void unlock(void* handle, const char* entry);
  // Called by the event thunk GetEventInstance handed out.
  uint32_t fire(int thunk, ControlInstance instance, int32_t a, int32_t b);

 private:
  Control* controlOf(ControlInstance instance) const;
  // The live control of an instance an entry point was called with; null,
  // and a violation when the instance is one that was destroyed.
  Control* liveControl(ControlInstance instance, const char* entry);
  const BehaviourTable* slotsOf(const Control& c) const;
  uint8_t* allocateBlock(size_t size);
  size_t blockSize(const Control& c) const;
  // Destroyed controls whose blocks are still reserved and unreadable, oldest first.
  std::deque<Control*> unreadable_;
  static constexpr size_t keptUnreadable = 64;
  void lock(void* handle, const char* entry);
  Tracked* lockable(void* handle, const char* entry);
  // The handler for an event word: answered by the word alone, which must be
  // one the host wrote into the asking control's class's event records.
  void* eventHandler(ControlInstance instance, uint32_t word);
  std::string eventNameOfWord(uint32_t word) const;
  uint32_t offsetFor(const ControlDefinition& record);
  std::string offsetOwner(const ControlDefinition& record) const;
  void loadPlugin();
  void ensureLoaded();  // loads the plugin and patches its imports, once
  void unloadPlugin();
  void beginCallback();
  void endCallback(const char* what);
  void copyIn(GraphicsObject* g);
  void copyOut(GraphicsObject* g);
  void releaseOwn(GraphicsObject* g);
  void forget(GraphicsObject* g);  // an ended context with no lock left, handle and all
  bool booleanResult(const Control& c, const char* what, uint32_t word);
  // The bounds and origin as the host reports them (the plugin's fallbacks
  // while the entry point is missing).
  Rect reportedBounds(const Control& c) const;
  void checkDrawnInside(const Control& c, const char* what, const uint32_t* before, const uint32_t* after, int width,
                        int height, RECT bounds, int h, int v);
  void checkContext(GraphicsObject* g, const char* what);
  void checkOffscreen(const Control& c, Offscreen& g);
  void checkInstanceBlock(const Control& c);
  // Whether the host offers the lock entry point of that kind (or, `unlock`,
  // its unlock entry point). Without the unlock the plugin cannot give back
  // what it holds; without the lock it holds no lock but its owned results,
  // and a result it hands over carries none.
  bool offers(Tracked::Kind kind, bool unlock, bool descriptions = false) const;

  std::vector<std::string> violations_;
  Library library_;
  HMODULE module_ = nullptr;
  interpose::Interposer interposer_;
  std::set<std::string> removed_;
  std::vector<std::unique_ptr<Tracked>> objects_;
  std::map<void*, Tracked*> handles_;
  std::vector<std::unique_ptr<Window>> windows_;
  std::vector<std::unique_ptr<Control>> controls_;
  std::map<uint32_t, std::string> eventWords_;            // every word written -> declaration
  std::map<std::string, std::set<uint32_t>> classWords_;  // class -> its event records' words
  std::map<std::string, uint32_t> classOffsets_;          // class owning the offset -> offset
  uint32_t nextEventWord_ = 0x4E560001;
  int callbackDepth_ = 0;
  std::set<GraphicsObject*> liveOwn_;
  struct ThunkBinding {
    Control* control;
    std::string event;
    int argCount;
  };
  std::vector<ThunkBinding> thunks_;
  bool shutDown_ = false;
  bool lastPlaceReused_ = false;
  // The block of the control destroyed last, released and allocated again at
  // its address; null when there is none or the address is taken.
  uint8_t* reuseBlock(size_t size);
  // The string of a handle as a host call with it finds it: a violation when
  // it was freed at its last unlock.
  StringObject* liveString(HostString s, const char* entry);
  Host* previous_ = nullptr;  // the host that was current before this one
};

// Pixel helpers.
inline COLORREF sysColor(int index) { return GetSysColor(index) & 0xFFFFFF; }
std::string colorName(COLORREF c);

// printf into a string (up to 511 characters).
std::string format(const char* fmt, ...);

// The host's meaning of an enumeration entry (texts.cpp): "=#" and a number
// stand for one of the host's own texts, shown by the name the host gives it;
// any other entry, and a number the host has no text for, show as written.
std::string enumerationName(const char* entry);
// The name of one of the host's own texts, or null when it has none.
const char* hostTextName(int number);

}  // namespace standin
