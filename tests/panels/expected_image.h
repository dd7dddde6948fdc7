// Whole-surface pixel comparison for the panel controls: the expected colour of
// every pixel comes from a model of the drawing, and one loop names the first
// pixel that differs.
#pragma once

#include <cstdio>
#include <functional>
#include <string>

#include "host/host.h"

using ExpectedImage = std::function<COLORREF(int x, int y)>;

// Works for a window canvas and for an off-screen context alike (both answer
// pixel(x, y) in window coordinates).
template <class Surface>
std::string firstDifference(const Surface& s, int width, int height, const ExpectedImage& expected) {
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const COLORREF seen = s.pixel(x, y), want = expected(x, y);
      if (seen != want) {
        char buf[160];
        snprintf(buf, sizeof buf, "pixel (%d, %d) is %s, expected %s", x, y, standin::colorName(seen).c_str(),
                 standin::colorName(want).c_str());
        return buf;
      }
    }
  return "";
}

inline bool inside(const RECT& r, int x, int y) { return x >= r.left && x < r.right && y >= r.top && y < r.bottom; }
