// Access to the visual-styles library, loaded at run time, with classic
// fallbacks for every call when the library or an entry point is missing.
#pragma once

#include <windows.h>

typedef void* ThemeHandle;

// Each create loads and each destroy releases. A failed load empties every
// entry point; a release frees only a load that succeeded and is still held,
// so loads and releases out of step never free the library more often than it
// was loaded.
void loadThemeLibrary();
void releaseThemeLibrary();

// The states of the parts the controls draw: the "Spin" arrows, the "Toolbar"
// button and the "ExplorerBar" group buttons number them alike.
enum ThemeState {
  themeNormal = 1,
  themeHot = 2,
  themePressed = 3,
  themeDisabled = 4,
  themeChecked = 5,
  themeHotChecked = 6
};

// Wrappers: the arguments pass through unchanged; with the entry point missing
// nothing is called and the fallback comes back.
ThemeHandle OpenThemeData(HWND window, const wchar_t* className);  // null
HRESULT CloseThemeData(ThemeHandle theme);                         // 1
BOOL IsThemeActive();                                              // 0
HRESULT DrawThemeBackground(ThemeHandle theme, HDC dc, int part, int state, const RECT* rect, const RECT* clip);  // 1
HRESULT DrawThemeParentBackground(HWND window, HDC dc, const RECT* rect);                                         // 1

// The theme handle of one control class, shared by all its instances.
// Every create samples the theme: while a visual style is active the class gets
// a freshly opened handle, otherwise none, and the handle the class held before
// is closed. The handle stays open while any instance of the class lives and is
// closed when the last one is destroyed, so every opened handle is closed once
// and no live instance draws with a closed one.
struct ClassTheme {
  const wchar_t* className;
  ThemeHandle handle;
  unsigned instances;
  // The CloseThemeData entry point of the load that opened `handle`.
  HRESULT(WINAPI* close)(ThemeHandle) = nullptr;
};

// create: loads the library, then samples the theme for the class.
void attachClassTheme(ClassTheme& theme);
// destroy: closes the class's handle if this was its last instance, then
// releases the library.
void detachClassTheme(ClassTheme& theme);

// Number of entry-point slots and their names, in the order a load resolves them.
constexpr int themeEntryCount = 20;
extern const char* const themeEntryNames[themeEntryCount];
