#include "support/theme/theme.h"

const char* const themeEntryNames[themeEntryCount] = {"OpenThemeData",
                                                      "CloseThemeData",
                                                      "GetThemeSysColor",
                                                      "GetThemeSysColorBrush",
                                                      "GetThemeColor",
                                                      "IsAppThemed",
                                                      "IsThemeActive",
                                                      "IsThemePartDefined",
                                                      "DrawThemeBackground",
                                                      "GetCurrentThemeName",
                                                      "GetThemeMetric",
                                                      "GetThemePartSize",
                                                      "GetThemeSysSize",
                                                      "SetThemeAppProperties",
                                                      "GetThemeRect",
                                                      "DrawThemeText",
                                                      "DrawThemeParentBackground",
                                                      "DrawThemeBorder",
                                                      "GetThemeBackgroundContentRect",
                                                      "IsThemeBackgroundPartiallyTransparent"};

namespace {

// Places in themeEntries, named by their entry point, in the order of themeEntryNames.
enum Slot {
  slotOpenThemeData,
  slotCloseThemeData,
  slotGetThemeSysColor,
  slotGetThemeSysColorBrush,
  slotGetThemeColor,
  slotIsAppThemed,
  slotIsThemeActive,
  slotIsThemePartDefined,
  slotDrawThemeBackground,
  slotGetCurrentThemeName,
  slotGetThemeMetric,
  slotGetThemePartSize,
  slotGetThemeSysSize,
  slotSetThemeAppProperties,
  slotGetThemeRect,
  slotDrawThemeText,
  slotDrawThemeParentBackground,
  slotDrawThemeBorder,
  slotGetThemeBackgroundContentRect,
  slotIsThemeBackgroundPartiallyTransparent,
  slotCount
};
static_assert(slotCount == themeEntryCount, "one slot for every entry point name");

// The library's module handle while the plugin holds it, and how many loads
// it holds: every good load is released once, a failed one never.
HMODULE themeModule = nullptr;
unsigned heldLoads = 0;
// Loads asked for (good or failed) and not yet released. A release cannot
// tell whose load it answers, so a held load is given back only when the
// releases leave fewer loads asked for than held: the library stays loaded
// while any holder may still be alive.
unsigned askedLoads = 0;
FARPROC themeEntries[themeEntryCount] = {};

void clearEntries() {
  for (FARPROC& e : themeEntries) e = nullptr;
}

typedef ThemeHandle(WINAPI* OpenFn)(HWND, const wchar_t*);
typedef HRESULT(WINAPI* CloseFn)(ThemeHandle);
typedef BOOL(WINAPI* IsActiveFn)();
typedef HRESULT(WINAPI* DrawBackgroundFn)(ThemeHandle, HDC, int, int, const RECT*, const RECT*);
typedef HRESULT(WINAPI* DrawParentFn)(HWND, HDC, const RECT*);

template <class Fn>
Fn entry(Slot slot) {
  return reinterpret_cast<Fn>(reinterpret_cast<void*>(themeEntries[slot]));
}

// The library is always taken from the Windows system folder, never found by
// the search path, so a file of the same name elsewhere cannot stand in for it.
HMODULE loadFromSystemFolder() {
  static const char fileName[] = "\\uxtheme.dll";
  char path[MAX_PATH + sizeof(fileName)];
  UINT length = GetSystemDirectoryA(path, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return nullptr;
  for (unsigned i = 0; i < sizeof(fileName); ++i) path[length + i] = fileName[i];
  return LoadLibraryA(path);
}

}  // namespace

// A failed load leaves every slot null, so no wrapper can reach a library
// that an earlier release may have unloaded.
void loadThemeLibrary() {
  ++askedLoads;
  HMODULE module = loadFromSystemFolder();
  if (!module) {
    clearEntries();
    return;
  }
  themeModule = module;
  ++heldLoads;
  for (int i = 0; i < themeEntryCount; ++i) themeEntries[i] = GetProcAddress(module, themeEntryNames[i]);
}

// Frees only a load the plugin holds; once the last is given back the slots
// are emptied, since the library may be gone.
void releaseThemeLibrary() {
  if (askedLoads > 0) --askedLoads;
  if (heldLoads == 0 || heldLoads <= askedLoads) return;
  --heldLoads;
  FreeLibrary(themeModule);
  if (heldLoads == 0) {
    themeModule = nullptr;
    clearEntries();
  }
}

ThemeHandle OpenThemeData(HWND window, const wchar_t* className) {
  auto fn = entry<OpenFn>(slotOpenThemeData);
  return fn ? fn(window, className) : nullptr;
}

HRESULT CloseThemeData(ThemeHandle theme) {
  auto fn = entry<CloseFn>(slotCloseThemeData);
  return fn ? fn(theme) : 1;
}

BOOL IsThemeActive() {
  auto fn = entry<IsActiveFn>(slotIsThemeActive);
  return fn ? fn() : 0;
}

HRESULT DrawThemeBackground(ThemeHandle theme, HDC dc, int part, int state, const RECT* rect, const RECT* clip) {
  auto fn = entry<DrawBackgroundFn>(slotDrawThemeBackground);
  return fn ? fn(theme, dc, part, state, rect, clip) : 1;
}

HRESULT DrawThemeParentBackground(HWND window, HDC dc, const RECT* rect) {
  auto fn = entry<DrawParentFn>(slotDrawThemeParentBackground);
  return fn ? fn(window, dc, rect) : 1;
}

namespace {

// The class handle is closed through the CloseThemeData of the load that
// opened it: a failed load since then (of any class) has emptied the slots,
// while the library itself stays loaded for the instances that hold it.
void closeClassHandle(ClassTheme& theme) {
  if (theme.handle && theme.close) theme.close(theme.handle);
  theme.handle = nullptr;
  theme.close = nullptr;
}

}  // namespace

void attachClassTheme(ClassTheme& theme) {
  loadThemeLibrary();
  ++theme.instances;
  ClassTheme previous = theme;
  theme.handle = IsThemeActive() ? OpenThemeData(nullptr, theme.className) : nullptr;
  theme.close = theme.handle ? entry<CloseFn>(slotCloseThemeData) : nullptr;
  closeClassHandle(previous);
}

void detachClassTheme(ClassTheme& theme) {
  if (theme.instances > 0 && --theme.instances == 0) closeClassHandle(theme);
  releaseThemeLibrary();
}
