/*
 * Computes small pictures pixel by pixel from their coordinates, so no image files are needed.
 * Each drawing function gives the colour of one point; the list at the end pairs them with a name
 * and a fixed size, and builtIn looks a picture up there. Points outside the folder and page
 * shapes take the system's button face colour, so those two blend into a button.
 */
#include "tools/pictures/pictures.h"

namespace pictures {

COLORREF folder(int x, int y) {
  const COLORREF outline = RGB(120, 90, 20), body = RGB(240, 200, 80), tab = RGB(225, 180, 60);
  const bool inTab = y >= 2 && y <= 4 && x >= 1 && x <= 6;
  const bool inBody = y >= 4 && y <= 13 && x >= 1 && x <= 14;
  if (!inTab && !inBody) return GetSysColor(COLOR_BTNFACE) & 0xFFFFFF;
  const bool edge =
      (inBody && (x == 1 || x == 14 || y == 4 || y == 13)) || (inTab && !inBody && (x == 1 || x == 6 || y == 2));
  if (edge) return outline;
  return inTab && y < 4 ? tab : body;
}

COLORREF page(int x, int y) {
  const int fold = 4;
  // The corner is cut where x - 9 > y: in row 1, column 10 still belongs to the fold's edge and
  // column 11 is left out.
  if (x < 2 || x > 13 || y < 1 || y > 14 || x - 13 + fold > y) return GetSysColor(COLOR_BTNFACE) & 0xFFFFFF;
  const bool edge = x == 2 || y == 14 || y == 1 || x == 13 || x - 13 + fold == y || (x == 13 - fold && y <= fold);
  if (edge) return RGB(60, 60, 60);
  if ((y == 6 || y == 9 || y == 12) && x >= 4 && x <= 11) return RGB(40, 90, 200);
  return RGB(255, 255, 255);
}

COLORREF quarters(int x, int y) {
  static const COLORREF colours[4] = {RGB(200, 40, 40), RGB(40, 160, 60), RGB(40, 80, 200), RGB(230, 190, 30)};
  // Index 0 is top left, 1 top right, 2 bottom left and 3 bottom right.
  return colours[(y >= 12) * 2 + (x >= 12)];
}

COLORREF checker(int width, int height, int x, int y) {
  if (x == 0 || y == 0 || x == width - 1 || y == height - 1) return RGB(220, 30, 30);
  return ((x / 4 + y / 4) % 2) ? RGB(40, 90, 200) : RGB(250, 210, 60);
}

COLORREF gradient(int width, int height, int x, int y) {
  if (x == 0 || y == 0 || x == width - 1 || y == height - 1) return RGB(220, 30, 30);
  // RGB keeps 8 bits a channel, so the red term wraps past x = 112 and the blue one past y = 107.
  return RGB(30 + x * 2, 160, 40 + y * 2);
}

const std::vector<BuiltIn>& builtIns() {
  static const std::vector<BuiltIn> list = {
      {"folder", 16, 16, folder},
      {"page", 16, 16, page},
      {"quarters", 24, 24, quarters},
      {"checker", 21, 17, [](int x, int y) { return checker(21, 17, x, y); }},
      {"gradient", 70, 64, [](int x, int y) { return gradient(70, 64, x, y); }},
  };
  return list;
}

const BuiltIn* builtIn(const std::string& name) {
  for (const BuiltIn& b : builtIns())
    if (name == b.name) return &b;
  return nullptr;
}

}  // namespace pictures
