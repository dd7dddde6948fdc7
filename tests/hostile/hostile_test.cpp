// Hostile hosts: every class the plugin registers goes through its whole life
// cycle under a host that lacks one entry point, lacks one visual-styles entry
// point, hands over odd bounds, a huge graphics origin or out-of-range property
// values, answers Booleans with garbage above the low byte, or lends no own
// graphics context or no device context. Every case must end without a crash,
// without a violation the host records (locks, GDI objects and DC state, event
// words, Boolean results, pixels outside the bounds but for the one line a
// Separator too thin for its line pair draws just beside them) and with
// nothing left behind. It runs the probe build of the plugin, which traps on
// signed overflow.
#include <climits>
#include <ostream>

#include "tests/support/fixture.h"
#include "tests/support/keys.h"

using ::testing::IsEmpty;

namespace {

struct Hostile {
  enum Kind {
    Plain,
    WithoutEntry,
    WithoutThemeEntry,
    Bounds,
    HugeOrigin,
    EnumValue,
    BooleanGarbage,
    OwnGraphicsNull,
    DCNull
  };
  Kind kind = Plain;
  std::string scenario;  // names the case, after the class
  std::string cls;
  std::string name;   // the entry point or the enumerated property
  int32_t value = 0;  // the enumerated property's value
  bool ownBounds = false;
  int left = 30, top = 30, width = 0, height = 0;  // with ownBounds; otherwise the class's default size
};

void PrintTo(const Hostile& c, std::ostream* os) { *os << c.cls << " " << c.scenario; }

// What the plugin registers: the classes, their enumerated properties with the
// number of entries, and the visual-styles entry points it looks up.
struct Registered {
  std::vector<std::string> classes;
  std::map<std::string, std::vector<std::pair<std::string, uint32_t>>> enumerated;
  std::vector<std::string> themeEntries;
};

const Registered& registered() {
  static const Registered r = [] {
    Registered r;
    Host h;
    h.start();
    for (ControlDefinition* rec : h.registered) {
      r.classes.push_back(rec->className);
      for (uint32_t i = 0; i < rec->propertyCount; ++i)
        if (rec->properties[i].enumCount)
          r.enumerated[rec->className].push_back({rec->properties[i].name, rec->properties[i].enumCount});
    }
    // Placing every class loads the visual-styles library and looks up its entry points.
    for (const std::string& cls : r.classes) h.place(cls, 0, 0, 20, 20);
    for (const interpose::Call& c : h.calls().calls("GetProcAddress"))
      if (c.arg(0) == (long)h.calls().themeModule && !c.text.empty() &&
          std::find(r.themeEntries.begin(), r.themeEntries.end(), c.text) == r.themeEntries.end())
        r.themeEntries.push_back(c.text);
    h.shutdown();
    return r;
  }();
  return r;
}

struct BoundsCase {
  const char* name;
  int left, top, width, height;
};
const BoundsCase boundsCases[] = {
    {"empty", 30, 30, 0, 0},
    {"zero_height", 30, 30, 40, 0},
    {"zero_width", 30, 30, 0, 40},
    {"one_pixel_high", 30, 30, 40, 1},
    {"one_pixel_wide", 30, 30, 1, 40},
    {"partly_negative", -20, -15, 40, 30},
    {"negative_three_high", -50, -4, 40, 3},
    {"inverted", 70, 60, -30, -20},
    {"near_plus_32767", 32700, 32710, 67, 57},
    {"near_minus_32767", -32767, -32767, 40, 30},
    {"whole_16_bit_range", -32768, -32768, 65535, 65535},
};

std::vector<Hostile> hostileCases() {
  const Registered& r = registered();
  std::vector<Hostile> scenarios;
  auto add = [&](Hostile c) { scenarios.push_back(std::move(c)); };
  add({.kind = Hostile::Plain, .scenario = "plain"});
  for (const std::string& e : Host::entryPointNames())
    add({.kind = Hostile::WithoutEntry, .scenario = "without_" + e, .name = e});
  for (const std::string& e : r.themeEntries)
    add({.kind = Hostile::WithoutThemeEntry, .scenario = "without_theme_" + e, .name = e});
  for (const BoundsCase& b : boundsCases)
    add({.kind = Hostile::Bounds,
         .scenario = std::string("bounds_") + b.name,
         .ownBounds = true,
         .left = b.left,
         .top = b.top,
         .width = b.width,
         .height = b.height});
  add({.kind = Hostile::HugeOrigin, .scenario = "huge_graphics_origin"});
  add({.kind = Hostile::BooleanGarbage, .scenario = "host_booleans_with_garbage"});
  add({.kind = Hostile::OwnGraphicsNull, .scenario = "own_graphics_context_null"});
  add({.kind = Hostile::DCNull, .scenario = "device_context_null"});

  std::vector<Hostile> out;
  for (const std::string& cls : r.classes) {
    for (Hostile c : scenarios) {
      c.cls = cls;
      out.push_back(c);
    }
    auto it = r.enumerated.find(cls);
    if (it == r.enumerated.end()) continue;
    // A bevel button draws through the theme only at Bevel 4: the odd bounds
    // once more in that look.
    for (const auto& [property, count] : it->second) {
      if (property != "Bevel") continue;
      for (const BoundsCase& b : boundsCases)
        out.push_back({.kind = Hostile::Bounds,
                       .scenario = std::string("themed_bounds_") + b.name,
                       .cls = cls,
                       .name = property,
                       .value = 4,
                       .ownBounds = true,
                       .left = b.left,
                       .top = b.top,
                       .width = b.width,
                       .height = b.height});
    }
    for (const auto& [property, count] : it->second) {
      // Just past the last entry, and the values a careless host might pass.
      std::vector<int32_t> values = {(int32_t)count};
      for (int32_t v : {-1, 8, INT_MAX, INT_MIN})
        if (std::find(values.begin(), values.end(), v) == values.end()) values.push_back(v);
      for (int32_t v : values) {
        Hostile c{.kind = Hostile::EnumValue, .cls = cls, .name = property, .value = v};
        c.scenario = property + "_is_" + (v < 0 ? "minus" + std::to_string(-(int64_t)v) : std::to_string(v));
        out.push_back(c);
      }
    }
  }
  return out;
}

class HostileHost : public ::testing::TestWithParam<Hostile> {};

// The property values stored with the instance: every Boolean true (so the
// focus paths run), every enumerated property 1 unless the case names it,
// other integers 3, a caption with an accelerator, a picture.
bool namesProperty(const Hostile& k) { return k.kind == Hostile::EnumValue || k.kind == Hostile::Bounds; }

void storeValues(Host& h, Control& c, const Hostile& k) {
  for (uint32_t i = 0; i < c.record->propertyCount; ++i) {
    const PropertyRecord& p = c.record->properties[i];
    if (_stricmp(p.type, "boolean") == 0)
      h.setBool(c, p.name, true);
    else if (_stricmp(p.type, "integer") == 0)
      h.setInt(c, p.name, namesProperty(k) && k.name == p.name ? k.value : p.enumCount ? 1 : 3);
    else if (_stricmp(p.type, "string") == 0)
      h.setHandle(c, p.name, h.string("&Hostile"));
    else if (_stricmp(p.type, "picture") == 0)
      h.setHandle(c, p.name, h.picture(12, 9, RGB(200, 40, 40)));
  }
}

// create, stored values, opened, paint, paintOffscreen, presses inside and
// outside with drags, moves, enter and exit, focus and keys, idle, the
// remaining slots, destroy. The off-screen context is drawn into pressed and
// focused as well: drawing left of or above the bounds' corner only shows
// there, since redraw and own contexts start at that corner.
void lifeCycle(Host& h, const Hostile& k, standin::Offscreen& off, uint32_t& answers) {
  const ControlDefinition* rec = h.record(k.cls);
  const int width = k.ownBounds ? k.width : (int)rec->defaultWidth;
  const int height = k.ownBounds ? k.height : (int)rec->defaultHeight;
  Control& c = h.place(k.cls, k.left, k.top, width, height,
                       {.stored = [&](Host& host, Control& ctl) { storeValues(host, ctl, k); }});
  // A handler on every event; Boolean answers alternate between false and true,
  // with the host's garbage above the low byte.
  for (uint32_t i = 0; i < rec->eventCount; ++i) {
    std::string declaration = rec->events[i].declaration;
    c.on(declaration.substr(0, declaration.find('(')),
         [&h, &answers](Control&, const std::vector<int32_t>&) { return h.booleanHighBits | (answers++ & 1); });
  }
  const Rect& b = c.bounds;
  const int32_t inX = (b.left + b.right) / 2, inY = (b.top + b.bottom) / 2;
  const int32_t outX = b.right + 40, outY = b.bottom + 40;
  interpose::Interposer& t = h.calls();

  h.paint(c);
  h.paintOffscreen(c, off);
  for (int press = 0; press < 3; ++press) {
    const bool inside = press < 2;
    h.mouseDown(c, inside ? inX : outX, inside ? inY : outY);
    if (press == 0) h.paintOffscreen(c, off);
    t.ticks += 600;  // past the auto-repeat delay
    if (press == 0) {
      h.mouseDrag(c, inX, inY);
      h.mouseDrag(c, outX, outY);
      h.mouseDrag(c, INT_MAX, INT_MIN);
      t.ticks += 20;
      h.mouseDrag(c, inX, inY);
      h.mouseUp(c, inX, inY);
    } else {
      h.mouseDrag(c, outX, outY);
      h.mouseUp(c, outX, outY);
    }
  }
  h.mouseEnter(c);
  h.mouseMove(c, inX, inY);
  h.mouseMove(c, outX, outY);
  h.mouseExit(c);
  h.acceptsFocus(c);
  h.focusGained(c);
  for (int key : {kSpaceKey, kReturnKey, kUpArrowKey, kDownArrowKey}) h.keyDown(c, key);
  h.paint(c);
  h.paintOffscreen(c, off);
  h.focusLost(c);
  for (int i = 0; i < 3; ++i) {
    h.ticks += 2;
    h.idle(c);
  }
  h.actionRequested(c);
  h.constantChanged(c);
  h.placedInEditor(c);
  h.paint(c);
  h.destroy(c);
}

TEST_P(HostileHost, LifeCycleEndsCleanly) {
  const Hostile& k = GetParam();
  // The probe build traps on signed overflow, so arithmetic that overflows on
  // the host's values ends the program like any crash.
  endTheProgramOnACrash("the plugin crashed, or overflowed on the host's values");
  Host h(standin::Library::Probe);
  // Owned strings (the default caption and font) are freed at their last
  // unlock, and a use of one after it shows.
  h.scribbleFreedStrings = true;
  int32_t originH = 3, originV = 4;
  switch (k.kind) {
    case Hostile::WithoutEntry:
      h.without(k.name);
      break;
    case Hostile::WithoutThemeEntry:
      h.calls().missingThemeEntries.insert(k.name);
      break;
    case Hostile::HugeOrigin:
      // Far beyond 16 bits, with small low halves, so what lands still lands on the context.
      originH = 0x7FFF0007;
      originV = (int32_t)0x80000009u;
      break;
    case Hostile::BooleanGarbage:
      h.booleanHighBits = 0x5A5A00;
      break;
    case Hostile::OwnGraphicsNull:
      h.ownGraphicsNull = true;
      break;
    case Hostile::DCNull:
      h.graphicsDCNull = true;
      break;
    default:
      break;
  }
  h.start();
  if (!h.record(k.cls)) {
    // Without the version or the registration entry point nothing is registered.
    EXPECT_TRUE(k.name == "QIXOGetQXVersion" || k.name == "PluginRegisterControl") << k.cls << " not registered";
    EXPECT_TRUE(h.registered.empty());
    EXPECT_THAT(h.shutdown(), IsEmpty());
    return;
  }
  standin::Window& w = h.mainWindow();
  standin::Offscreen& off = h.offscreen(w.width, w.height, originH, originV);
  uint32_t answers = 0;
  interpose::Interposer& t = h.calls();
  lifeCycle(h, k, off, answers);
  // A second life cycle of the same class leaves no more heap behind than the
  // first (which may fill process-wide caches).
  const size_t blocks = t.liveBlocks.size();
  lifeCycle(h, k, off, answers);
  EXPECT_EQ(t.liveBlocks.size(), blocks) << "heap blocks left by a life cycle";
  EXPECT_EQ(t.objectsCreated, t.objectsDeleted) << "GDI objects";
  EXPECT_THAT(h.shutdown(), IsEmpty());
}

std::string caseName(const ::testing::TestParamInfo<Hostile>& i) {
  std::string n = i.param.cls + "_" + i.param.scenario;
  for (char& ch : n)
    if (!isalnum((unsigned char)ch)) ch = '_';
  return n;
}

INSTANTIATE_TEST_SUITE_P(EveryClass, HostileHost, ::testing::ValuesIn(hostileCases()), caseName);

}  // namespace
