// Import-table interposer for the plugin module: records the plugin's Windows
// calls, keeps account of the GDI objects, menus and theme handles it creates,
// and replaces the few calls that a test must control (clock, keys, platform,
// code page, menu choice, the visual-styles library).
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace interpose {

// One recorded call. Integer and handle arguments are kept as words; a RECT
// argument is expanded into its four values (left, top, right, bottom), a
// point list into its x, y pairs; texts go into `text`.
struct Call {
  std::string name;
  std::vector<long> args;
  std::string text;
  long result = 0;

  long arg(size_t i) const { return i < args.size() ? args[i] : 0; }
};

class Interposer {
 public:
  Interposer();
  ~Interposer();

  // Patches the import address table of `module`; undone by uninstall() or the
  // destructor. Only one interposer is active at a time.
  void install(HMODULE module);
  void uninstall();
  static Interposer* active();

  // --- the trace ---
  bool tracing = true;
  std::vector<Call> trace;
  void clearTrace() { trace.clear(); }
  std::vector<Call> calls(const std::string& name) const;
  size_t count(const std::string& name) const;
  // Names of the calls in order, restricted to `names` when it is not empty.
  std::vector<std::string> sequence(const std::set<std::string>& names = {}) const;

  // --- GDI accounting ---
  // Objects the plugin created and has not deleted yet.
  std::set<HGDIOBJ> liveObjects;
  std::set<HMENU> liveMenus;
  long objectsCreated = 0, objectsDeleted = 0;
  // Problems found: deleting a stock object, deleting something the plugin did
  // not create, deleting an object still selected into a watched DC, closing a
  // theme handle twice, drawing with a closed one.
  std::vector<std::string> violations;
  // DCs lent to the plugin; DeleteObject checks that the object is not still
  // selected into one of them.
  std::set<HDC> watchedDCs;

  // --- fakes ---
  bool fakeClock = true;  // GetTickCount reads `ticks`; Sleep advances it and returns at once
  DWORD ticks = 1000000;
  bool fakeKeys = true;  // GetKeyState answers from `keysDown` and `keysToggled`
  std::set<int> keysDown;
  std::set<int> keysToggled;        // the low bit: pressed an odd number of times, held or not
  DWORD platformId = 0;             // GetVersionExA reports this platform when nonzero
  UINT acp = 0;                     // GetACP answers this when nonzero
  std::set<UINT> invalidCodePages;  // IsValidCodePage answers FALSE for these
  // SystemParametersInfoA(SPI_GETHIGHCONTRAST): Wine 8 always answers that
  // high contrast is off. With `forceHighContrast` the answer is
  // `highContrast` (HCF_AVAILABLE, and HCF_HIGHCONTRASTON when it is on),
  // or FALSE when cbSize is not the structure's size, as Windows answers.
  // The question is counted and kept out of the trace, so that call
  // sequences read the same whatever the answer.
  bool forceHighContrast = false;
  bool highContrast = false;
  long highContrastQuestions = 0;
  UINT highContrastWinIni = 0;  // the questions' fWinIni flags, OR'd together
  bool menuChoiceSet = false;   // TrackPopupMenu returns `menuChoice` without showing a menu
  UINT menuChoice = 0;
  // User code that runs while the menu is open, as a timer's would in the
  // menu's modal loop: called inside TrackPopupMenu, before it returns.
  std::function<void()> duringMenu;

  // Heap: the plugin's msvcrt malloc, calloc, realloc and free. When
  // `failAllocations` is nonzero, malloc and realloc (one that grows or moves
  // a block) let `allocationsBeforeFailure` more calls succeed and then return
  // null for the next `failAllocations` calls; a failed realloc leaves its
  // block as it was. With `failOnlySize` nonzero only requests of that many
  // bytes count (the 8-byte note of a hold, a record of a given size), and
  // every other request succeeds untouched.
  int failAllocations = 0;
  // When nonzero, every block malloc gives out is filled with this 16-bit
  // unit before the plugin gets it, so that a read of what the plugin never
  // wrote there shows.
  uint16_t fillFreshBlocks = 0;
  int allocationsBeforeFailure = 0;
  size_t failOnlySize = 0;
  // Requests that were answered with null, malloc and realloc alike.
  long failedAllocations = 0;
  // Every size malloc was asked for while tracing, in order (failed ones too):
  // a session that runs for hours without the trace keeps none.
  std::vector<size_t> allocationSizes;
  std::map<void*, size_t> liveBlocks;  // blocks given out and not yet freed (or moved by realloc)
  // Calls of each heap function, counted whether the trace is on or not
  // (they stay out of the trace, so call sequences read as before).
  long mallocCalls = 0, callocCalls = 0, reallocCalls = 0, freeCalls = 0;
  long heapCalls() const { return mallocCalls + callocCalls + reallocCalls + freeCalls; }

  // Visual styles.
  bool themeLibraryMissing = false;           // LoadLibraryA of uxtheme fails
  bool systemFolderUnknown = false;           // GetSystemDirectoryA fails: answers 0 and writes nothing
  std::set<std::string> missingThemeEntries;  // GetProcAddress answers null for these
  bool themeOff = false;                      // IsThemeActive answers 0
  std::vector<std::string> loadLibraryPaths;  // every path the plugin asked LoadLibraryA for
  long themeLoads = 0, themeReleases = 0;     // successful uxtheme loads, FreeLibrary calls on it
  HMODULE themeModule = nullptr;
  // OpenThemeData for a class named by a key opens the class named by its
  // value instead, so a test gets a real handle for a class the style lacks.
  std::map<std::string, std::string> themeClassSubstitutes;
  std::map<void*, int> openThemeHandles;  // handle -> times open
  long themeHandlesOpened = 0, themeHandlesClosed = 0;

  // Real functions, for the hooks and for the host's own use.
  struct Real;

 private:
  HMODULE module_ = nullptr;
  Interposer* previous_ = nullptr;  // active before this one was installed
  struct Patch {
    void** slot;
    void* original;
  };
  std::vector<Patch> patches_;
};

}  // namespace interpose
