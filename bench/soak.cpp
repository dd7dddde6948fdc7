// The leak soak: every class created with its stored values, painted, pressed
// with a drag out and back and released, and destroyed, round after round;
// the bevel button also runs its menu (the choice comes from the
// interposer's TrackPopupMenu) and has receivers added and removed. Reports
// the growth of everything the plugin can leave behind.
#include <cstdio>
#include <cstring>
#include <vector>

#include "bench/bench.h"

namespace bench {

namespace {

using standin::Control;
using standin::Host;

// What the plugin holds at one moment.
struct Holdings {
  long gdiObjects = 0;    // created minus deleted, by the interposer's accounting
  long hostLocks = 0;     // locks on the strings, pictures and receivers the soak hands over
  long descriptions = 0;  // picture-description holds
  long themeHandles = 0;  // opened minus closed
  long libraryLoads = 0;  // visual-styles loads minus releases
  long heapBlocks = 0;    // msvcrt blocks given out and not freed
  Holdings operator-(const Holdings& o) const {
    return {gdiObjects - o.gdiObjects,     hostLocks - o.hostLocks,       descriptions - o.descriptions,
            themeHandles - o.themeHandles, libraryLoads - o.libraryLoads, heapBlocks - o.heapBlocks};
  }
  Holdings& operator+=(const Holdings& o) {
    gdiObjects += o.gdiObjects;
    hostLocks += o.hostLocks;
    descriptions += o.descriptions;
    themeHandles += o.themeHandles;
    libraryLoads += o.libraryLoads;
    heapBlocks += o.heapBlocks;
    return *this;
  }
};

// The host objects of one generation, made once and handed to every control.
struct Objects {
  HostString caption, font, rowOne, rowTwo;
  HostPicture picture;
  HostObject first, second;
  std::vector<void*> all() const { return {caption, font, rowOne, rowTwo, picture, first, second}; }
};

Holdings holdings(Host& h, const Objects& o) {
  interpose::Interposer& t = h.calls();
  Holdings s;
  s.gdiObjects = t.objectsCreated - t.objectsDeleted;
  for (void* handle : o.all()) s.hostLocks += h.locks(handle);
  s.descriptions = h.descriptionLocks(o.picture);
  s.themeHandles = t.themeHandlesOpened - t.themeHandlesClosed;
  s.libraryLoads = t.themeLoads - t.themeReleases;
  s.heapBlocks = (long)t.liveBlocks.size();
  return s;
}

// What one round places: every registered class at its record's default size,
// and a class with a menu (a HasMenu property) once more with its menu on.
struct Kind {
  const char* cls;
  int width, height;
  bool menu;
};

bool hasProperty(const ControlDefinition& r, const char* name) {
  for (uint32_t i = 0; i < r.propertyCount; ++i)
    if (strcmp(r.properties[i].name, name) == 0) return true;
  return false;
}

std::vector<Kind> kindsOf(const Host& h) {
  std::vector<Kind> kinds;
  for (const ControlDefinition* r : h.registered) {
    const Kind k{r->className, (int)r->defaultWidth, (int)r->defaultHeight, false};
    kinds.push_back(k);
    if (hasProperty(*r, "HasMenu")) kinds.push_back(Kind{k.cls, k.width, k.height, true});
  }
  return kinds;
}

typedef void(__cdecl* MethodWithHandle)(ControlInstance, void*);
typedef void(__cdecl* MethodWithout)(ControlInstance);

void method(Host& h, Control& c, const char* declaration, void* argument) {
  void* entry = h.methodEntry(c, declaration);
  if (!entry) {
    h.report(std::string("no method ") + declaration);
    return;
  }
  h.call(declaration, [&] {
    if (argument)
      reinterpret_cast<MethodWithHandle>(entry)(c.instance(), argument);
    else
      reinterpret_cast<MethodWithout>(entry)(c.instance());
  });
}

void stored(Host& h, Control& c, const Kind& k, const Objects& o) {
  const std::string cls = k.cls;
  if (cls == "BevelButton") {
    h.setHandle(c, "Caption", o.caption);
    h.setHandle(c, "TextFont", o.font);
    h.setHandle(c, "Icon", o.picture);
    h.setInt(c, "Bevel", k.menu ? 4 : 2);
    h.setInt(c, "HasMenu", k.menu ? 1 : 0);
    h.setInt(c, "ButtonType", 1);
    h.setBool(c, "AcceptFocus", true);
  } else if (cls == "ImageWell") {
    h.setHandle(c, "Image", o.picture);
  } else if (cls == "Placard") {
    h.setBool(c, "Value", true);
  } else if (cls == "PopupArrow") {
    h.setInt(c, "Facing", 3);
  } else if (cls == "UpDownArrows") {
    h.setBool(c, "AcceptFocus", true);
  }
}

void oneRound(Host& h, const std::vector<Kind>& kinds, const Objects& o) {
  for (const Kind& k : kinds) {
    standin::PlaceOptions options;
    options.stored = [&](Host& host, Control& c) { stored(host, c, k, o); };
    Control& c = h.place(k.cls, 10, 10, k.width, k.height, options);
    // A class with rows and receivers (the bevel button) takes them, and
    // gives them back at destroy.
    const bool bevel = h.methodEntry(c, "AddRow(text As String)") != nullptr;
    if (bevel) {
      method(h, c, "AddRow(text As String)", o.rowOne);
      method(h, c, "AddSeparator", nullptr);
      method(h, c, "AddRow(text As String)", o.rowTwo);
      method(h, c, "addActionNotificationReceiver(receiver As actionNotificationReceiver)", o.first);
      method(h, c, "addActionNotificationReceiver(receiver As actionNotificationReceiver)", o.second);
      h.focusGained(c);
    }
    h.paint(c);
    h.mouseDown(c, 15, 15);  // with a menu: the menu, its choice and the action
    h.mouseDrag(c, 200, 200);
    h.mouseDrag(c, 15, 15);
    h.mouseUp(c, 15, 15);
    h.ticks += 2;
    h.idle(c);
    if (bevel) {
      // The second receiver stays for destroy to give back.
      method(h, c, "removeActionNotificationReceiver(receiver As actionNotificationReceiver)", o.first);
      h.focusLost(c);
    }
    h.destroy(c);
  }
}

}  // namespace

int soak(long rounds) {
  // A host keeps every control, context and log entry it ever made, so the
  // rounds run in generations of a fresh host (and a fresh copy of the
  // plugin). In each, the first round may fill process-wide caches; growth is
  // counted from its end to the end of the generation and summed.
  const long generation = 100;
  Holdings growth;
  long violations = 0, done = 0, measured = 0;
  std::vector<std::string> firstViolations;
  std::vector<Kind> kinds;
  const DWORD started = GetTickCount();
  while (done < rounds) {
    const long n = std::min(generation, rounds - done);
    Host h;
    h.calls().tracing = false;
    h.calls().menuChoiceSet = true;
    h.calls().menuChoice = 1002;  // the second text row
    h.start();
    Objects o{h.string("&OK"),
              h.string("Geneva"),
              h.string("One"),
              h.string("Two"),
              h.picture(12, 9, RGB(200, 40, 40)),
              h.receiver("first"),
              h.receiver("second")};
    kinds = kindsOf(h);
    Holdings base;
    for (long i = 0; i < n; ++i) {
      oneRound(h, kinds, o);
      if (i == 0) base = holdings(h, o);
    }
    growth += holdings(h, o) - base;
    measured += n - 1;
    done += n;
    for (const std::string& v : h.shutdown()) {
      if (firstViolations.size() < 10) firstViolations.push_back(v);
      ++violations;
    }
    if (done % 2000 == 0 || done == rounds)
      fprintf(stderr, "soak: %ld of %ld rounds (%.0f s)\n", done, rounds, (GetTickCount() - started) / 1000.0);
  }

  // One line for scripts/bench, which runs the soak in several processes
  // and adds their figures up.
  printf("soak-result %ld %ld %ld %ld %ld %ld %ld %ld %ld %ld\n", done, (long)kinds.size(), measured,
         growth.gdiObjects, growth.hostLocks, growth.descriptions, growth.themeHandles, growth.libraryLoads,
         growth.heapBlocks, violations);
  for (const std::string& v : firstViolations) printf("soak-violation %s\n", v.c_str());
  const bool clean = growth.gdiObjects == 0 && growth.hostLocks == 0 && growth.descriptions == 0 &&
                     growth.themeHandles == 0 && growth.libraryLoads == 0 && growth.heapBlocks == 0 &&
                     violations == 0;
  return clean ? 0 : 1;
}

}  // namespace bench
