// The benchmark program. `bevelkit_bench run <folder>` measures every control's
// redraw against its peers in three passes (classic, themed, text), each on
// its own stand-in host, prints the table of ratios and writes results.json
// and ratios.png into <folder>. `bevelkit_bench soak [rounds]` runs the leak
// soak.
#include <windows.h>

#include <benchmark/benchmark.h>
#include <commctrl.h>
#include <uxtheme.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <set>

#include "bench/bench.h"

namespace bench {

namespace {

Stage* current = nullptr;

// --- host-service counting ----------------------------------------------------
// The resolver of a counting stage hands out, for each host entry point, a
// stub that counts the call and jumps on to the host's own entry, so every
// signature passes through untouched. The host's entries are the same
// functions for every host, so one stub per name serves them all.
std::map<std::string, long*>& hostCounters() {
  static std::map<std::string, long*> counters;
  return counters;
}

void* countingStub(const std::string& name, void* target) {
  static std::map<std::string, void*> stubs;
  auto it = stubs.find(name);
  if (it != stubs.end()) return it->second;
  static uint8_t* page = nullptr;
  static size_t used = 0;
  if (!page || used + 16 > 65536) {
    page = static_cast<uint8_t*>(VirtualAlloc(nullptr, 65536, MEM_COMMIT | MEM_RESERVE, PAGE_EXECUTE_READWRITE));
    used = 0;
  }
  long* counter = new long(0);
  uint8_t* p = page + used;
  used += 16;
  p[0] = 0xFF;  // inc dword ptr [counter]
  p[1] = 0x05;
  memcpy(p + 2, &counter, 4);
  p[6] = 0xE9;  // jmp target
  const int32_t rel = (int32_t)(reinterpret_cast<uint8_t*>(target) - (p + 11));
  memcpy(p + 7, &rel, 4);
  FlushInstructionCache(GetCurrentProcess(), p, 16);
  hostCounters()[name] = counter;
  stubs[name] = p;
  return p;
}

void* __cdecl countingResolver(const char* name) {
  standin::Host* h = standin::Host::current();
  void* real = h && name ? h->resolve(name) : nullptr;
  return real ? countingStub(name, real) : nullptr;
}

void resetHostCounters() {
  for (auto& kv : hostCounters()) *kv.second = 0;
}

}  // namespace

// --- the stage ---------------------------------------------------------------

Stage& stage() { return *current; }

Stage::Stage(Look l, Purpose p)
    : look(l), purpose(p), host(p == Purpose::Measure ? standin::Library::Product : standin::Library::Probe) {
  current = this;
  interpose::Interposer& calls = host.calls();
  calls.tracing = p == Purpose::Count;
  calls.themeOff = look == Look::Classic;
  if (p == Purpose::Measure) {
    host.start();
    // Themed: nothing is faked, so the plugin calls Windows directly from its
    // first create on.
    if (look == Look::Themed) calls.uninstall();
  } else {
    host.probe("registrationList");  // loads the plugin and patches its imports
    if (p == Purpose::Count) {
      auto main = reinterpret_cast<void(__cdecl*)(void* (*)(const char*))>(
          reinterpret_cast<void*>(GetProcAddress(host.module(), "QIXOPluginMain")));
      main(&countingResolver);
    }
  }
  INITCOMMONCONTROLSEX icc = {sizeof icc, ICC_STANDARD_CLASSES | ICC_UPDOWN_CLASS | ICC_WIN95_CLASSES};
  InitCommonControlsEx(&icc);
  peerFont = CreateFontA(-12, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, "MS Sans Serif");
}

void Stage::ready() {
  // The text operations run with the interposer taken out as well, so that
  // they call Windows and the heap directly, as Windows' own conversion does.
  if (purpose == Purpose::Text) host.calls().uninstall();
  if (purpose != Purpose::Measure || look != Look::Classic) return;
  // The classic controls have sampled the theme (off) at their create. Take
  // the interposer out, and load the visual-styles library once more so that
  // its entry points are the real ones again.
  host.calls().uninstall();
  host.place("Separator", 0, 0, 8, 2);
}

Stage::~Stage() {
  for (auto& kv : natives) DestroyWindow(kv.second.hwnd);
  DeleteObject(peerFont);
  for (const std::string& v : host.shutdown()) {
    // With the interposer taken out, the library's loads and releases are
    // counted only in part; the soak checks them.
    if (purpose == Purpose::Measure && v.find("visual-styles library loaded") != std::string::npos) continue;
    problems.push_back(v);
  }
  for (const std::string& p : problems) fprintf(stderr, "bench: stage problem: %s\n", p.c_str());
  if (current == this) current = nullptr;
}

Placed& Stage::place(const std::string& key, const std::string& cls, int width, int height,
                     const std::function<void(standin::Host&, standin::Control&)>& stored, int left, int top) {
  standin::PlaceOptions options;
  if (stored) options.stored = stored;
  Placed p;
  p.control = &host.place(cls, left, top, width, height, options);
  p.context = host.newGraphics(standin::GraphicsObject::Redraw, p.control, width, height);
  p.width = width;
  p.height = height;
  return subjects[key] = p;
}

NativePeer& Stage::native(const std::string& key, const wchar_t* cls, const wchar_t* text, DWORD style, int width,
                          int height) {
  NativePeer n;
  n.hwnd = CreateWindowExW(0, cls, text, WS_CHILD | WS_VISIBLE | style, 0, 0, width, height, host.mainWindow().hwnd,
                           nullptr, GetModuleHandleW(nullptr), nullptr);
  if (!n.hwnd) fprintf(stderr, "bench: cannot create a %ls window\n", cls);
  SendMessageW(n.hwnd, WM_SETFONT, (WPARAM)peerFont, FALSE);
  if (look == Look::Classic) SetWindowTheme(n.hwnd, L" ", L" ");
  n.surface = &host.offscreen(width, height);
  return natives[key] = n;
}

namespace {

using standin::Control;
using standin::Host;

// --- what is measured ----------------------------------------------------------

const char okText[] = "OK";

// A measured action: made from the current stage when its pair starts, then
// called over and over.
using Action = std::function<void()>;
using ActionMaker = std::function<Action()>;

std::map<std::string, ActionMaker>& actions() {
  static std::map<std::string, ActionMaker> list;
  return list;
}

void add(const std::string& name, ActionMaker make) { actions()[name] = make; }

// A subject's paint slot, over and over into its kept redraw context.
void addPaint(const std::string& name, const std::string& key) {
  add(name, [key]() -> Action {
    const Placed* p = &stage().subject(key);
    return [p] { p->paint(); };
  });
}

void addNative(const std::string& name, const std::string& key) {
  add(name, [key]() -> Action {
    const NativePeer* n = &stage().natives.at(key);
    return [n] { n->paint(); };
  });
}

RECT boundsOf(const Placed& p) {
  const Rect& b = p.control->bounds;
  return RECT{b.left, b.top, b.right, b.bottom};
}

// Each pass places its subjects; the bare peers and comparisons refer to them
// by key.
struct Pass {
  const char* prefix;
  Look look;
  std::function<void(Stage&)> setUp;
};

HANDLE toolbarTheme = nullptr, spinTheme = nullptr;

// A bevel button at its default size, and Windows' push button at the same.
void placeBevel(Stage& st, const std::string& key, int bevel) {
  const ControlDefinition* r = st.host.record("BevelButton");
  st.place(key, "BevelButton", r ? (int)r->defaultWidth : 0, r ? (int)r->defaultHeight : 0,
           [bevel](Host& h, Control& c) {
             h.setHandle(c, "Caption", h.string(okText));
             h.setInt(c, "Bevel", bevel);
           });
}

// A bevel button on the largest bounds, the whole 16-bit range, of which the
// redraw context shows the corner: its redraw may cost what that part needs,
// whatever the depth of its bevel.
void placeLargestBevel(Stage& st, const std::string& key, int32_t bevel) {
  st.place(
      key, "BevelButton", 65535, 65535,
      [bevel](Host& h, Control& c) {
        h.setHandle(c, "Caption", h.string(okText));
        h.setInt(c, "Bevel", bevel);
      },
      -32768, -32768);
}

void placePushButton(Stage& st, const std::string& besideKey) {
  const Placed& bevel = st.subject(besideKey);
  st.native("push button", L"Button", L"OK", BS_PUSHBUTTON, bevel.width, bevel.height);
}

BareBevel bareBevelOf(const Placed& p, int bevel, bool themed) {
  return BareBevel{bevel, themed, toolbarTheme, p.control->hwnd, okText, 2};
}

// A class placed at its record's default size, keyed by its name.
void placeAtDefaultSize(Stage& st, const std::string& cls,
                        const std::function<void(Host&, Control&)>& stored = nullptr) {
  const ControlDefinition* r = st.host.record(cls);
  if (!r) {
    st.problems.push_back("no class " + cls);
    return;
  }
  st.place(cls, cls, (int)r->defaultWidth, (int)r->defaultHeight, stored);
}

// Every registered class at its default size. What a subject holds beyond its
// defaults: the bevel button a caption, the image well a picture.
void placeEveryClass(Stage& st) {
  HostPicture picture = st.host.picture(12, 9, RGB(200, 40, 40));
  for (const ControlDefinition* r : st.host.registered) {
    const std::string cls = r->className;
    std::function<void(Host&, Control&)> stored;
    if (cls == "BevelButton") stored = [](Host& h, Control& c) { h.setHandle(c, "Caption", h.string(okText)); };
    if (cls == "ImageWell") stored = [picture](Host& h, Control& c) { h.setHandle(c, "Image", picture); };
    placeAtDefaultSize(st, cls, stored);
  }
}

// Windows' up-down control at the steppers' size.
void placeUpDown(Stage& st) {
  const Placed& arrows = st.subject("LittleArrows");
  st.native("up-down", UPDOWN_CLASSW, L"", UDS_ARROWKEYS, arrows.width, arrows.height);
}

void placeArrows(Stage& st) {
  placeAtDefaultSize(st, "LittleArrows");
  placeAtDefaultSize(st, "UpDownArrows");
  placeUpDown(st);
}

// The names of the registered classes, in the order of registration, read
// from a host of their own before any stage is set up.
const std::vector<std::string>& registeredClasses() {
  static std::vector<std::string> names;
  if (names.empty()) {
    Host h;
    h.start();
    for (const ControlDefinition* r : h.registered) names.push_back(r->className);
    h.shutdown();
  }
  return names;
}

BareWell wellOf(const Placed& p) {
  Control& c = *p.control;
  HostPicture picture = c.field<HostPicture>(28);
  auto draw = reinterpret_cast<void (*)(HDC, void*, const Rect*, uint32_t)>(c.host->resolve("drawPicturePrimitive"));
  return BareWell{draw, picture, 12, 9};
}

// The bare-call peers, each drawing over the subject it stands beside.
struct BarePeer {
  const char* name;  // benchmark name
  const char* key;   // the subject's key in its pass
  void (*draw)(const Placed&);
};

const std::vector<BarePeer>& barePeers() {
  static const std::vector<BarePeer> list = {
      {"classic/bare BevelButton Bevel 0", "bevel0",
       [](const Placed& p) { bareBevelButton(p.dc(), boundsOf(p), bareBevelOf(p, 0, false)); }},
      {"classic/bare BevelButton Bevel 2", "bevel2",
       [](const Placed& p) { bareBevelButton(p.dc(), boundsOf(p), bareBevelOf(p, 2, false)); }},
      {"classic/bare Separator", "Separator", [](const Placed& p) { bareSeparator(p.dc(), boundsOf(p)); }},
      {"classic/bare Placard", "Placard", [](const Placed& p) { barePlacard(p.dc(), boundsOf(p)); }},
      {"classic/bare PopupArrow", "PopupArrow", [](const Placed& p) { barePopupArrow(p.dc(), boundsOf(p)); }},
      {"classic/bare ImageWell", "ImageWell", [](const Placed& p) { bareImageWell(p.dc(), boundsOf(p), wellOf(p)); }},
      {"classic/bare DisclosureTriangle", "DisclosureTriangle",
       [](const Placed& p) { bareDisclosureTriangle(p.dc(), boundsOf(p)); }},
      {"classic/bare LittleArrows", "LittleArrows", [](const Placed& p) { bareArrowsClassic(p.dc(), boundsOf(p)); }},
      {"classic/bare ChasingArrows", "ChasingArrows", [](const Placed& p) { bareBusyFrame(p.dc(), boundsOf(p), 0); }},
      {"themed/bare BevelButton Bevel 4", "bevel4",
       [](const Placed& p) { bareBevelButton(p.dc(), boundsOf(p), bareBevelOf(p, 0, true)); }},
      {"themed/bare LittleArrows", "LittleArrows",
       [](const Placed& p) { bareArrowsThemed(p.dc(), boundsOf(p), spinTheme); }},
  };
  return list;
}

// Each bare peer, drawing over the subject it stands beside.
void registerBarePeers() {
  for (const BarePeer& b : barePeers()) {
    const std::string key = b.key;
    auto draw = b.draw;
    add(b.name, [key, draw]() -> Action {
      const Placed* p = &stage().subject(key);
      return [p, draw] { draw(*p); };
    });
  }
}

// The classic redraws: the bevel button in two bevels beside the push button,
// every registered class at its default size, the up-down control.
void registerClassicRedraws() {
  for (auto [name, key] :
       {std::pair{"classic/BevelButton Bevel 0", "bevel0"}, std::pair{"classic/BevelButton Bevel 2", "bevel2"}})
    addPaint(name, key);
  addNative("classic/comctl32 push button", "push button");
  for (const std::string& cls : registeredClasses()) addPaint("classic/" + cls, cls);
  addNative("classic/comctl32 up-down", "up-down");
}

void registerHostServices() {
  // The host services one Bevel 0 redraw asks for, alone: the stand-in
  // host's share of the redraw's time beyond its bare calls.
  add("classic/host services of a Bevel 0 redraw", []() -> Action {
    const Placed* p = &stage().subject("bevel0");
    Host& h = *p->control->host;
    auto bounds = reinterpret_cast<void(__cdecl*)(ControlInstance, Rect*)>(h.resolve("GetControlBounds"));
    auto dcOf = reinterpret_cast<HDC(__cdecl*)(GraphicsContext)>(h.resolve("QIXOGraphicsDC"));
    auto enabled = reinterpret_cast<uint32_t(__cdecl*)(ControlInstance)>(h.resolve("QIXOGetControlEnabled"));
    auto interpret = reinterpret_cast<HostString(__cdecl*)(HostString)>(h.resolve("PluginInterpretConstantValue"));
    auto encoding = reinterpret_cast<uint32_t(__cdecl*)(HostString)>(h.resolve("QIXOGetStringEncoding"));
    auto unlock = reinterpret_cast<void(__cdecl*)(HostString)>(h.resolve("QIXOUnlockString"));
    auto charset = reinterpret_cast<int32_t(__cdecl*)()>(h.resolve("QIXOGetWin32Charset"));
    return [=] {
      ControlInstance instance = p->control->instance();
      Rect r;
      bounds(instance, &r);
      HostString text = interpret(p->control->field<HostString>(4));  // Caption
      benchmark::DoNotOptimize(encoding(text));
      unlock(text);
      benchmark::DoNotOptimize(dcOf(p->context));
      benchmark::DoNotOptimize(enabled(instance));
      benchmark::DoNotOptimize(charset());
    };
  });
}

void registerIdleStep() {
  // The idle step draws one frame into the control's own graphics context,
  // which the host lends for it: the peer takes its context the same way.
  add("classic/ChasingArrows idle step", []() -> Action {
    const Placed* p = &stage().subject("ChasingArrows");
    return [p] {
      p->control->host->ticks += 2;
      p->control->record->behaviour->idle(p->control->instance());
    };
  });
  add("classic/96 SetPixelV in a lent own context", []() -> Action {
    const Placed* p = &stage().subject("ChasingArrows");
    Host& h = *p->control->host;
    auto graphics = reinterpret_cast<GraphicsContext(__cdecl*)(ControlInstance)>(h.resolve("QIXOGetControlGraphics"));
    auto dcOf = reinterpret_cast<HDC(__cdecl*)(GraphicsContext)>(h.resolve("QIXOGraphicsDC"));
    auto release = reinterpret_cast<void(__cdecl*)(HostObject)>(h.resolve("QIXOUnlockObject"));
    auto frame = std::make_shared<unsigned>(0);
    return [=] {
      GraphicsContext g = graphics(p->control->instance());
      bareBusyFrame(dcOf(g), boundsOf(*p), ++*frame % 8);
      release(g);
    };
  });
  add("classic/96 SetPixelV", []() -> Action {
    const Placed* p = &stage().subject("ChasingArrows");
    auto frame = std::make_shared<unsigned>(0);
    return [=] { bareBusyFrame(p->dc(), boundsOf(*p), ++*frame % 8); };
  });
}

void registerThemedRedraws() {
  addPaint("themed/BevelButton Bevel 4", "bevel4");
  addNative("themed/comctl32 push button", "push button");
  // The two theme calls of a themed redraw at rest, alone.
  add("themed/DrawThemeParentBackground", []() -> Action {
    const Placed* p = &stage().subject("bevel4");
    return [p] { DrawThemeParentBackground(p->control->hwnd, p->dc(), nullptr); };
  });
  add("themed/DrawThemeBackground", []() -> Action {
    const Placed* p = &stage().subject("bevel4");
    return [p] {
      RECT face = boundsOf(*p);
      InflateRect(&face, -1, -1);
      DrawThemeBackground(toolbarTheme, p->dc(), 1, 1, &face, nullptr);
    };
  });
  addPaint("themed/LittleArrows", "LittleArrows");
  addPaint("themed/UpDownArrows", "UpDownArrows");
  addNative("themed/comctl32 up-down", "up-down");
}

void registerTextConversions() {
  // Text pass: the caption's conversion as a redraw makes it, from the host
  // string's bytes to UTF-16 units in buffers on the stack, and the
  // conversion of a string value kept between calls, against one conversion
  // by Windows.
  add("text/caption conversion at redraw", []() -> Action {
    auto convert = stage().host.probe<uint32_t (*)(const char*, uint32_t, uint32_t, uint32_t, void*, uint32_t)>(
        "text.drawingText");
    return [=] { benchmark::DoNotOptimize(convert("OK", 2, standin::encodingUTF8, 1, nullptr, 0)); };
  });
  add("text/caption conversion of a kept value", []() -> Action {
    Host& h = stage().host;
    auto make = h.probe<void* (*)(const void*, uint32_t, uint32_t)>("text.make");
    auto utf16 = h.probe<void* (*)(void*)>("text.toUTF16");
    auto release = h.probe<void (*)(void*)>("text.release");
    // Made once, before the pair runs: toUTF16 alone is measured.
    std::shared_ptr<void> value(make("OK", 2, standin::encodingUTF8), release);
    return [=] { release(utf16(value.get())); };
  });
  add("text/MultiByteToWideChar", []() -> Action {
    return [] {
      wchar_t out[8];
      benchmark::DoNotOptimize(MultiByteToWideChar(CP_UTF8, 0, "OK", 2, out, 8));
    };
  });
}

void registerAll() {
  registerBarePeers();
  registerClassicRedraws();
  registerHostServices();
  registerIdleStep();
  registerThemedRedraws();
  registerTextConversions();
}

const std::vector<Pass>& passes() {
  static const std::vector<Pass> list = {
      {"classic/", Look::Classic,
       [](Stage& st) {
         placeBevel(st, "bevel0", 0);
         placeBevel(st, "bevel2", 2);
         placePushButton(st, "bevel0");
         placeLargestBevel(st, "Bevel 4, 65535 x 65535", 4);
         placeLargestBevel(st, "Bevel max, 65535 x 65535", INT32_MAX);
         placeEveryClass(st);
         placeUpDown(st);
       }},
      {"themed/", Look::Themed,
       [](Stage& st) {
         placeBevel(st, "bevel4", 4);
         placePushButton(st, "bevel4");
         placeArrows(st);
         toolbarTheme = OpenThemeData(nullptr, L"Toolbar");
         spinTheme = OpenThemeData(nullptr, L"Spin");
       }},
      {"text/", Look::Text, [](Stage&) {}},
  };
  return list;
}

// Each comparison against a Windows control names the bare calls of the same
// drawing, whose figure against that control (measured in the same run) is
// shown beside it: how much room the calls leave.
std::vector<Comparison> comparisons() {
  return {
      {"BevelButton Bevel 0 vs push button", "classic/bevel0", "classic/BevelButton Bevel 0",
       "classic/comctl32 push button", 0.8, "", "classic/bare BevelButton Bevel 0"},
      {"BevelButton Bevel 0 vs bare calls", "classic/bevel0", "classic/BevelButton Bevel 0",
       "classic/bare BevelButton Bevel 0", 1.02},
      {"BevelButton Bevel 2 vs bare calls", "classic/bevel2", "classic/BevelButton Bevel 2",
       "classic/bare BevelButton Bevel 2", 1.02},
      {"BevelButton Bevel 2 vs push button", "classic/bevel2", "classic/BevelButton Bevel 2",
       "classic/comctl32 push button", 0, "", "classic/bare BevelButton Bevel 2"},
      {"host services of a Bevel 0 redraw vs its bare calls", "", "classic/host services of a Bevel 0 redraw",
       "classic/bare BevelButton Bevel 0", 0},
      {"BevelButton themed vs push button", "themed/bevel4", "themed/BevelButton Bevel 4",
       "themed/comctl32 push button", 0.8, "", "themed/bare BevelButton Bevel 4"},
      {"BevelButton themed vs bare calls", "themed/bevel4", "themed/BevelButton Bevel 4",
       "themed/bare BevelButton Bevel 4", 1.02},
      {"its DrawThemeBackground alone vs push button", "", "themed/DrawThemeBackground",
       "themed/comctl32 push button", 0},
      {"its DrawThemeParentBackground alone vs push button", "", "themed/DrawThemeParentBackground",
       "themed/comctl32 push button", 0},
      {"LittleArrows vs up-down, classic", "classic/LittleArrows", "classic/LittleArrows", "classic/comctl32 up-down",
       0.8, "", "classic/bare LittleArrows"},
      {"UpDownArrows vs up-down, classic", "classic/UpDownArrows", "classic/UpDownArrows", "classic/comctl32 up-down",
       0.8, "", "classic/bare LittleArrows"},
      {"LittleArrows vs up-down, themed", "themed/LittleArrows", "themed/LittleArrows", "themed/comctl32 up-down",
       0.8, "", "themed/bare LittleArrows"},
      {"UpDownArrows vs up-down, themed", "themed/UpDownArrows", "themed/UpDownArrows", "themed/comctl32 up-down",
       0.8, "", "themed/bare LittleArrows"},
      {"Separator vs bare calls", "classic/Separator", "classic/Separator", "classic/bare Separator", 1.05},
      {"Placard vs bare calls", "classic/Placard", "classic/Placard", "classic/bare Placard", 1.05},
      {"PopupArrow vs bare calls", "classic/PopupArrow", "classic/PopupArrow", "classic/bare PopupArrow", 1.05},
      {"ImageWell vs bare calls", "classic/ImageWell", "classic/ImageWell", "classic/bare ImageWell", 1.05},
      {"DisclosureTriangle vs bare calls", "classic/DisclosureTriangle", "classic/DisclosureTriangle",
       "classic/bare DisclosureTriangle", 1.05},
      {"LittleArrows vs bare calls, classic", "classic/LittleArrows", "classic/LittleArrows",
       "classic/bare LittleArrows", 1.05},
      {"LittleArrows vs bare calls, themed", "themed/LittleArrows", "themed/LittleArrows", "themed/bare LittleArrows",
       1.05},
      {"ChasingArrows paint vs bare calls", "classic/ChasingArrows", "classic/ChasingArrows",
       "classic/bare ChasingArrows", 1.05},
      {"ProgressWheel paint vs bare calls", "classic/ProgressWheel", "classic/ProgressWheel",
       "classic/bare ChasingArrows", 1.05},
      {"busy idle step vs 96 SetPixelV", "classic/ChasingArrows", "classic/ChasingArrows idle step",
       "classic/96 SetPixelV in a lent own context", 1.05, "both take the control's own context from the host"},
      {"busy idle step vs 96 bare SetPixelV", "classic/ChasingArrows", "classic/ChasingArrows idle step",
       "classic/96 SetPixelV", 0, "the host's lending of the own context included"},
      {"caption conversion at redraw vs MultiByteToWideChar", "", "text/caption conversion at redraw",
       "text/MultiByteToWideChar", 2.0},
      {"toUTF16 of a kept string value vs MultiByteToWideChar", "", "text/caption conversion of a kept value",
       "text/MultiByteToWideChar", 0, "the value made beforehand"},
  };
}

// Whether a bare peer draws what its control draws: the control's picture and
// the peer's, each on a sentinel fill, must be equal.
std::vector<uint32_t> pictureOf(const Placed& p, const std::function<void()>& draw) {
  GdiFlush();
  uint32_t* bits = p.context->bits;
  for (int i = 0; i < p.width * p.height; ++i) bits[i] = 0x00123456;
  draw();
  GdiFlush();
  return std::vector<uint32_t>(bits, bits + p.width * p.height);
}

// --- counting pass: calls per redraw --------------------------------------------

// The calls each class's bare peer names; a class that shares another's
// behaviour table (the second of a pair) shares its names.
const std::set<std::string>& namedCalls(const Host& h, const ControlDefinition& record) {
  static const std::map<std::string, std::set<std::string>> named = {
      {"BevelButton",
       {"SetRect",
        "InflateRect",
        "OffsetRect",
        "GetSysColor",
        "CreateSolidBrush",
        "CreatePen",
        "GetStockObject",
        "SelectObject",
        "DeleteObject",
        "FrameRect",
        "FillRect",
        "MoveToEx",
        "LineTo",
        "Polygon",
        "CreateRectRgn",
        "GetClipRgn",
        "SelectClipRgn",
        "CreateFontA",
        "GetTextMetricsA",
        "GetTextExtentPoint32W",
        "GetTextExtentPoint32A",
        "SetBkMode",
        "SetTextAlign",
        "SetTextColor",
        "DrawTextW",
        "DrawTextA",
        "DrawFocusRect",
        "GetParent",
        "GetClassNameA",
        "GetWindowRect",
        "ScreenToClient",
        "GetVersionExA",
        "DrawThemeBackground",
        "DrawThemeParentBackground",
        "MultiByteToWideChar",
        "WideCharToMultiByte",
        "GetACP",
        "IsValidCodePage"}},
      {"Separator", {"GetSysColor", "CreatePen", "SelectObject", "MoveToEx", "LineTo", "DeleteObject"}},
      {"ChasingArrows", {"SetPixelV"}},
      {"PopupArrow", {"GetStockObject", "SelectObject", "Polygon"}},
      {"DisclosureTriangle",
       {"GetSysColor", "CreateSolidBrush", "CreatePen", "SelectObject", "DeleteObject", "Polygon", "MoveToEx",
        "LineTo", "SetRect", "InflateRect", "DrawFocusRect", "Sleep", "IsThemeActive", "DrawThemeBackground"}},
      {"LittleArrows",
       {"GetTickCount", "Sleep", "GetSysColor", "GetStockObject", "CreateSolidBrush", "CreatePen", "SelectObject",
        "DeleteObject", "FrameRect", "FillRect", "MoveToEx", "LineTo", "Polygon", "SetRect", "DrawFocusRect",
        "IsThemeActive", "DrawThemeBackground"}},
      {"ImageWell",
       {"SetRect", "InflateRect", "OffsetRect", "CreatePen", "GetStockObject", "SelectObject", "MoveToEx", "LineTo",
        "DeleteObject", "FrameRect", "FillRect", "CreateRectRgn", "GetClipRgn", "SelectClipRgn"}},
      {"Placard",
       {"SetRect", "InflateRect", "GetSysColor", "CreateSolidBrush", "CreatePen", "GetStockObject", "SelectObject",
        "FrameRect", "FillRect", "MoveToEx", "LineTo", "DeleteObject"}},
  };
  static const std::set<std::string> none;
  std::string cls = record.className;
  for (const ControlDefinition* r : h.registered)
    if (r->behaviour == record.behaviour) {
      cls = r->className;
      break;
    }
  auto it = named.find(cls);
  return it == named.end() ? none : it->second;
}

// One redraw of each subject with the trace and the host counters on.
void countCalls(Stage& st, const std::string& prefix, Results& r) {
  for (auto& kv : st.subjects) {
    const Placed& p = kv.second;
    p.paint();  // first-use look-ups out of the way
    interpose::Interposer& t = st.host.calls();
    t.clearTrace();
    resetHostCounters();
    const long mallocs = t.mallocCalls, callocs = t.callocCalls, reallocs = t.reallocCalls, frees = t.freeCalls;
    p.paint();
    CallCount c;
    c.subject = prefix + kv.first;
    c.heapCalls = {{"malloc", t.mallocCalls - mallocs},
                   {"calloc", t.callocCalls - callocs},
                   {"realloc", t.reallocCalls - reallocs},
                   {"free", t.freeCalls - frees}};
    const std::set<std::string>& named = namedCalls(st.host, *p.control->record);
    for (const interpose::Call& call : st.host.calls().trace) {
      ++c.windowsCalls[call.name];
      if (!named.count(call.name) && std::find(c.unnamed.begin(), c.unnamed.end(), call.name) == c.unnamed.end())
        c.unnamed.push_back(call.name);
    }
    for (auto& h : hostCounters())
      if (*h.second) c.hostCalls[h.first] = (int)*h.second;
    r.calls.push_back(c);
  }
}

int windowsCallTotal(const CallCount& c) {
  int n = 0;
  for (auto& kv : c.windowsCalls) n += kv.second;
  return n;
}

// --- pairs: a control and its peer, measured in turns ------------------------------

double now() {
  static LARGE_INTEGER frequency = {};
  if (!frequency.QuadPart) QueryPerformanceFrequency(&frequency);
  LARGE_INTEGER t;
  QueryPerformanceCounter(&t);
  return (double)t.QuadPart * 1e9 / (double)frequency.QuadPart;
}

double timeBlock(const Action& a, int block) {
  const double t0 = now();
  for (int i = 0; i < block; ++i) a();
  return now() - t0;
}

// One iteration is a block of the subject and a block of the peer, in
// alternating order, each block long enough for the clock; a change in the
// machine's load between them is a matter of microseconds. The ratio is the
// median of the blocks' ratios.
void runPair(benchmark::State& s, const std::string& subject, const std::string& peer) {
  const Action a = actions().at(subject)(), b = actions().at(peer)();
  a();
  b();
  const double cost = std::max(timeBlock(a, 8), timeBlock(b, 8)) / 8;
  const int block = (int)std::min(4096.0, std::max(1.0, 100000.0 / std::max(cost, 1.0)));
  std::vector<double> ratios;
  double sumA = 0, sumB = 0;
  bool subjectFirst = true;
  for (auto _ : s) {
    double ta, tb;
    if (subjectFirst) {
      ta = timeBlock(a, block);
      tb = timeBlock(b, block);
    } else {
      tb = timeBlock(b, block);
      ta = timeBlock(a, block);
    }
    subjectFirst = !subjectFirst;
    sumA += ta;
    sumB += tb;
    if (tb > 0) ratios.push_back(ta / tb);
  }
  if (ratios.empty()) return;
  std::sort(ratios.begin(), ratios.end());
  const double n = (double)s.iterations() * block;
  s.counters["ratio"] = ratios[ratios.size() / 2];
  s.counters["subject_ns"] = sumA / n;
  s.counters["peer_ns"] = sumB / n;
}

struct PairResult {
  double ratio = 0, ratioSpread = 0, subjectNs = 0, peerNs = 0;
};

class Collector : public benchmark::BenchmarkReporter {
 public:
  std::map<std::string, PairResult> pairs;
  bool ReportContext(const Context&) override { return true; }
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.run_type != Run::RT_Aggregate) continue;
      PairResult& p = pairs[run.run_name.function_name];
      auto counter = [&](const char* name) {
        auto it = run.counters.find(name);
        return it == run.counters.end() ? 0.0 : it->second.value;
      };
      if (run.aggregate_name == "median") {
        p.ratio = counter("ratio");
        p.subjectNs = counter("subject_ns");
        p.peerNs = counter("peer_ns");
      } else if (run.aggregate_name == "cv") {
        p.ratioSpread = counter("ratio");
      }
    }
  }
};

std::string pairName(const Comparison& c) { return c.subject.substr(0, c.subject.find('/') + 1) + c.label; }
std::string barePairName(const Comparison& c) { return pairName(c) + ", its bare calls"; }

long fileSize(const std::string& path) {
  WIN32_FILE_ATTRIBUTE_DATA a;
  if (!GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &a)) return 0;
  return (long)a.nFileSizeLow;
}

std::string exeFolder() {
  char exe[MAX_PATH];
  GetModuleFileNameA(nullptr, exe, MAX_PATH);
  std::string dir(exe);
  return dir.substr(0, dir.find_last_of("\\/"));
}

// The load figures, written by bevelkit_bench_load before this program runs.
void readLoadFigures(const std::string& folder, Results& r) {
  FILE* f = fopen((folder + "\\load.txt").c_str(), "r");
  if (!f) {
    r.notes.push_back("no load figures (bevelkit_bench_load did not run)");
    return;
  }
  char name[128];
  double ns = 0, cv = 0;
  while (fscanf(f, " %127[^\t]\t%lf\t%lf", name, &ns, &cv) == 3) r.timings[name] = Timing{ns, cv};
  fclose(f);
}

// Requests per redraw, written by scripts/bench from the server trace.
void readTrips(const std::string& folder, Results& r) {
  FILE* f = fopen((folder + "\\trips.txt").c_str(), "r");
  if (!f) return;
  char name[128];
  double perRedraw = 0;
  while (fscanf(f, " %127[^\t]\t%lf", name, &perRedraw) == 2) r.serverTrips[name] = perRedraw;
  fclose(f);
}

// Every comparison as a benchmark, and its bare calls against the same peer.
void registerPairs() {
  auto registerPair = [](const std::string& name, const std::string& subject, const std::string& peer) {
    benchmark::RegisterBenchmark(name.c_str(), [subject, peer](benchmark::State& s) {
      runPair(s, subject, peer);
    })->UseRealTime();
  };
  for (const Comparison& c : comparisons()) {
    registerPair(pairName(c), c.subject, c.peer);
    if (!c.bare.empty()) registerPair(barePairName(c), c.bare, c.peer);
  }
}

// Calls per redraw, and whether a subject draws at all, on a counting stage.
void countPass(const Pass& pass, Results& results) {
  if (pass.look == Look::Text) return;
  Stage counting(pass.look, Purpose::Count);
  pass.setUp(counting);
  countCalls(counting, pass.prefix, results);
  if (!counting.problems.empty())
    results.notes.push_back(std::string(pass.prefix) + " counting host reported problems");
}

// The peers draw as the pass says: with the visual style (which only comctl32
// version 6 gives them) or classic.
void checkPeerLooks(const Pass& pass, const Stage& st, Results& results) {
  for (auto& kv : st.natives) {
    const bool themed = GetWindowTheme(kv.second.hwnd) != nullptr;
    if (themed != (pass.look == Look::Themed))
      results.notes.push_back(pass.prefix + kv.first + (themed ? " draws themed" : " draws without a theme"));
  }
}

// Whether every bare peer of the pass draws its control's picture, by name.
std::map<std::string, int> comparePictures(const Pass& pass, Stage& st) {
  std::map<std::string, int> same;
  for (const BarePeer& b : barePeers()) {
    if (std::string(b.name).rfind(pass.prefix, 0) != 0) continue;
    const Placed& p = st.subject(b.key);
    std::vector<uint32_t> control = pictureOf(p, [&] { p.paint(); });
    std::vector<uint32_t> bare = pictureOf(p, [&] { b.draw(p); });
    same[b.name] = control == bare;
  }
  return same;
}

// The pass's comparisons with their picture checks; a subject whose redraw
// makes no Windows call draws nothing yet, one whose redraw calls the heap
// fails its lines.
void collectComparisons(const Pass& pass, const std::map<std::string, int>& same, Results& results) {
  for (auto& kv : same)
    results.notes.push_back(kv.first +
                            (kv.second ? ": same picture as its control" : ": picture differs from its control"));
  for (Comparison c : comparisons()) {
    if (c.subject.rfind(pass.prefix, 0) != 0) continue;
    auto s = same.find(c.peer);
    if (s != same.end()) c.samePicture = s->second;
    results.comparisons.push_back(c);
  }
  for (Comparison& c : results.comparisons)
    for (const CallCount& cc : results.calls) {
      if (cc.subject != c.key) continue;
      if (windowsCallTotal(cc) == 0) c.pending = true;
      if (cc.heap() > 0) c.allocates = true;
    }
}

void closeThemes(const Pass& pass) {
  if (pass.look != Look::Themed) return;
  CloseThemeData(toolbarTheme);
  CloseThemeData(spinTheme);
}

// One pass: counted, then measured on a stage of its own.
void measurePass(const Pass& pass, Collector& collector, Results& results) {
  countPass(pass, results);
  Stage st(pass.look, pass.look == Look::Text ? Purpose::Text : Purpose::Measure);
  pass.setUp(st);
  st.ready();
  checkPeerLooks(pass, st, results);
  const std::map<std::string, int> same = comparePictures(pass, st);
  benchmark::RunSpecifiedBenchmarks(&collector, std::string("^") + pass.prefix);
  collectComparisons(pass, same, results);
  closeThemes(pass);
}

// Each comparison's ratio: from its pair's run, or for the load figures from
// their own program's timings.
void fillRatios(const Collector& collector, Results& results) {
  for (Comparison& c : results.comparisons) {
    auto pair = collector.pairs.find(pairName(c));
    if (pair != collector.pairs.end() && pair->second.ratio > 0) {
      c.ratio = pair->second.ratio;
      c.spread = pair->second.ratioSpread;
      c.subjectNs = pair->second.subjectNs;
      c.peerNs = pair->second.peerNs;
      c.measured = true;
      results.timings[c.subject].ns = c.subjectNs;
      results.timings[c.peer].ns = c.peerNs;
      auto bare = collector.pairs.find(barePairName(c));
      if (!c.bare.empty() && bare != collector.pairs.end()) c.bareRatio = bare->second.ratio;
      continue;
    }
    auto s = results.timings.find(c.subject), p = results.timings.find(c.peer);
    if (s == results.timings.end() || p == results.timings.end() || p->second.ns <= 0) continue;
    c.subjectNs = s->second.ns;
    c.peerNs = p->second.ns;
    c.ratio = c.subjectNs / c.peerNs;
    c.spread = std::max(s->second.spread, p->second.spread);
    c.measured = true;
  }
}

int run(const std::string& folder, int argc, char** argv) {
  Results results;
  // scripts/bench reads the machine's load average as the run starts.
  if (const char* load = getenv("BEVELKIT_LOAD_AVERAGE")) results.loadAverage = load;
  registerAll();
  registerPairs();
  benchmark::Initialize(&argc, argv);
  Collector collector;
  for (const Pass& pass : passes()) measurePass(pass, collector, results);

  readLoadFigures(folder, results);
  readTrips(folder, results);
  results.comparisons.push_back({"plugin load and registration vs comctl32 load", "",
                                 "load/LoadLibrary + QIXOPluginMain", "load/LoadLibrary comctl32", 0,
                                 "FreeLibrary included in both"});
  results.dllBytes = fileSize(exeFolder() + "\\..\\bevelkit.dll");
  fillRatios(collector, results);

  printTable(results);
  bool ok = writeJson(results, folder + "\\results.json");
  ok &= writeChart(results, folder + "\\ratios.png");
  benchmark::Shutdown();
  return ok ? 0 : 1;
}

}  // namespace

// Wineserver requests per redraw: each subject and Windows peer draws 20
// times between two atom look-ups that name it, with Wine's server trace on;
// scripts/bench counts the requests between the names.
int trips() {
  constexpr int redraws = 20;
  registerAll();
  for (const Pass& pass : passes()) {
    if (pass.look == Look::Text) continue;
    Stage st(pass.look, Purpose::Measure);
    pass.setUp(st);
    st.ready();
    auto between = [&](const std::string& key, const std::function<void()>& draw) {
      draw();
      GlobalFindAtomA(("bevelkit-begin " + std::string(pass.prefix) + key).c_str());
      for (int i = 0; i < redraws; ++i) draw();
      GlobalFindAtomA(("bevelkit-end " + std::string(pass.prefix) + key).c_str());
    };
    for (auto& kv : st.subjects) between(kv.first, [&] { kv.second.paint(); });
    for (auto& kv : st.natives) between(kv.first, [&] { kv.second.paint(); });
    closeThemes(pass);
  }
  return 0;
}

}  // namespace bench

int main(int argc, char** argv) {
  std::string mode = argc > 1 ? argv[1] : "run";
  if (mode == "soak") return bench::soak(argc > 2 ? atol(argv[2]) : 100000);
  if (mode == "trips") return bench::trips();
  if (mode == "run" && argc > 2) {
    std::string folder = argv[2];
    // The rest are Google Benchmark's own flags.
    std::vector<char*> args = {argv[0]};
    for (int i = 3; i < argc; ++i) args.push_back(argv[i]);
    int n = (int)args.size();
    return bench::run(folder, n, args.data());
  }
  fprintf(stderr, "usage: bevelkit_bench run <folder> [benchmark flags] | soak [rounds]\n");
  return 2;
}
