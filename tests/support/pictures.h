// Pictures of small glyphs as rows of letters, one letter per pixel, so an
// expected drawing reads as a drawing and a failure shows the whole picture.
// Every test draws its pictures with one legend: '.' is the untouched
// background, the letters of classicLegend are the classic colours, and a
// suite adds letters of its own for colours only it draws. Write one picture
// row per source line, between `// clang-format off` and `// clang-format on`.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/fixture.h"

struct Legend {
  std::vector<std::pair<char, COLORREF>> colours;
  char letter(COLORREF c) const {
    for (const auto& e : colours)
      if (e.second == c) return e.first;
    return '?';
  }
};

// The system colours of the classic look and the stock greys, read now.
inline Legend classicLegend(COLORREF background) {
  return {{{'.', background},
           {'k', RGB(0, 0, 0)},
           {'f', sysColor(COLOR_BTNFACE)},
           {'s', sysColor(COLOR_BTNSHADOW)},
           {'h', sysColor(COLOR_BTNHIGHLIGHT)},
           {'D', RGB(0x40, 0x40, 0x40)},
           {'L', RGB(0xC0, 0xC0, 0xC0)}}};
}

// The pixels of a window or an off-screen context in `area`, one row per line.
template <class Surface>
std::string picture(const Surface& s, const RECT& area, const Legend& legend) {
  std::string out;
  for (int y = area.top; y < area.bottom; ++y) {
    for (int x = area.left; x < area.right; ++x) out += legend.letter(s.pixel(x, y));
    out += '\n';
  }
  return out;
}

inline std::string rows(std::initializer_list<const char*> lines) {
  std::string out;
  for (const char* l : lines) (out += l) += '\n';
  return out;
}

// Every pixel of the window, to compare two drawings exactly.
inline std::vector<COLORREF> snapshot(const standin::Window& w) {
  std::vector<COLORREF> out;
  for (int y = 0; y < w.height; ++y)
    for (int x = 0; x < w.width; ++x) out.push_back(w.pixel(x, y));
  return out;
}

// What `draw` makes on a scratch canvas of the window's size filled with
// `background`, every pixel as snapshot() gives them: the test's own drawing
// with plain Windows calls, to compare the plugin's with.
inline std::vector<COLORREF> drawnByHand(const standin::Window& w, COLORREF background,
                                         const std::function<void(HDC)>& draw) {
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP bitmap = CreateCompatibleBitmap(w.canvasDC, w.width, w.height);
  HGDIOBJ old = SelectObject(dc, bitmap);
  HBRUSH back = CreateSolidBrush(background);
  RECT all = {0, 0, w.width, w.height};
  FillRect(dc, &all, back);
  DeleteObject(back);
  draw(dc);
  std::vector<COLORREF> out;
  for (int y = 0; y < w.height; ++y)
    for (int x = 0; x < w.width; ++x) out.push_back(GetPixel(dc, x, y) & 0xFFFFFF);
  SelectObject(dc, old);
  DeleteObject(bitmap);
  DeleteDC(dc);
  return out;
}

// A part of a visual-styles class in one state, drawn in `rect`.
struct ThemePart {
  int part, state;
  RECT rect;
};

// What Wine's own visual style draws for `parts` of `themeClass`, in order, as
// drawnByHand() gives it: the test's own drawing through the real library.
inline std::vector<COLORREF> drawnByWinesTheme(const standin::Window& w, COLORREF background,
                                               const wchar_t* themeClass, const std::vector<ThemePart>& parts) {
  typedef HANDLE(WINAPI * OpenFn)(HWND, LPCWSTR);
  typedef HRESULT(WINAPI * CloseFn)(HANDLE);
  typedef HRESULT(WINAPI * DrawFn)(HANDLE, HDC, int, int, const RECT*, const RECT*);
  HMODULE ux = LoadLibraryW(L"uxtheme.dll");
  EXPECT_NE(ux, nullptr);
  if (!ux) return drawnByHand(w, background, [](HDC) {});
  auto open = reinterpret_cast<OpenFn>(reinterpret_cast<void*>(GetProcAddress(ux, "OpenThemeData")));
  auto close = reinterpret_cast<CloseFn>(reinterpret_cast<void*>(GetProcAddress(ux, "CloseThemeData")));
  auto draw = reinterpret_cast<DrawFn>(reinterpret_cast<void*>(GetProcAddress(ux, "DrawThemeBackground")));
  HANDLE theme = open(nullptr, themeClass);
  EXPECT_NE(theme, nullptr) << "a class that Wine's style has";
  std::vector<COLORREF> out = drawnByHand(w, background, [&](HDC dc) {
    if (theme)
      for (const ThemePart& p : parts) draw(theme, dc, p.part, p.state, &p.rect, nullptr);
  });
  if (theme) close(theme);
  FreeLibrary(ux);
  return out;
}

// The first pixel where the window differs from `before`, as text; "" if none.
inline std::string firstDifference(const standin::Window& w, const std::vector<COLORREF>& before) {
  for (int y = 0; y < w.height; ++y)
    for (int x = 0; x < w.width; ++x)
      if (w.pixel(x, y) != before[(size_t)y * w.width + x])
        return "pixel (" + std::to_string(x) + ", " + std::to_string(y) + ") is " +
               standin::colorName(w.pixel(x, y)) + ", expected " +
               standin::colorName(before[(size_t)y * w.width + x]);
  return "";
}
