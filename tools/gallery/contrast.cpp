#include "tools/gallery/contrast.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <set>

namespace gallery {

namespace {

using standin::contrastRatio;
using standin::Scheme;

COLORREF at(const Picture& p, int x, int y) {
  const unsigned char* px = &p.rgb[((size_t)y * p.width + x) * 3];
  return RGB(px[0], px[1], px[2]);
}

std::string describe(COLORREF c) {
  return "(" + std::to_string(GetRValue(c)) + ", " + std::to_string(GetGValue(c)) + ", " +
         std::to_string(GetBValue(c)) + ")";
}

// The colours of bevel lines, which may be as the scheme makes them, unless
// the scheme gives one of them a colour that shows something (text, frames,
// the highlight, the face).
std::set<COLORREF> decorativeColours(const Scheme& s) {
  std::set<COLORREF> decorative;
  for (int i : {COLOR_BTNHIGHLIGHT, COLOR_BTNSHADOW, COLOR_3DLIGHT, COLOR_3DDKSHADOW}) decorative.insert(s[i]);
  for (int i : {COLOR_BTNTEXT, COLOR_WINDOWTEXT, COLOR_GRAYTEXT, COLOR_HIGHLIGHT, COLOR_HIGHLIGHTTEXT, COLOR_HOTLIGHT,
                COLOR_WINDOWFRAME, COLOR_BTNFACE, COLOR_WINDOW})
    decorative.erase(s[i]);
  return decorative;
}

// Whether two cells' pictures differ in a way one sees: at least four pixels
// whose colours lie as far apart as the scheme's own text and disabled text,
// which is how Windows tells those states apart, or further.
bool differVisibly(const Picture& a, const Picture& b, const Scheme& scheme) {
  if (a.width != b.width || a.height != b.height) return true;
  auto distance = [](COLORREF x, COLORREF y) {
    const double dr = GetRValue(x) - GetRValue(y), dg = GetGValue(x) - GetGValue(y), db = GetBValue(x) - GetBValue(y);
    return std::sqrt(dr * dr + dg * dg + db * db);
  };
  const double apart = std::min(100.0, distance(scheme[COLOR_WINDOWTEXT], scheme[COLOR_GRAYTEXT]));
  int distant = 0;
  for (size_t i = 0; i + 2 < a.rgb.size(); i += 3)
    distant +=
        distance(RGB(a.rgb[i], a.rgb[i + 1], a.rgb[i + 2]), RGB(b.rgb[i], b.rgb[i + 1], b.rgb[i + 2])) >= apart;
  return distant >= 4;
}

// The cells of each control's states, which must all look different.
struct StateGroup {
  std::string prefix;
  std::vector<std::string> states;
};
const StateGroup stateGroups[] = {
    {"bevelbutton-bevel0-", {"at-rest", "on-value", "pressed", "focused", "disabled", "disabled-on"}},
    {"bevelbutton-bevel4-",
     {"at-rest", "hot-mouse-over-it", "on-value", "pressed", "focused", "disabled", "disabled-on"}},
    {"bevelbutton-menu-", {"hasmenu-1", "hasmenu-1-off"}},
    {"disclosuretriangle-", {"closed-facing-right", "pressed", "disabled", "focused"}},
    {"arrows-",
     {"littlearrows-at-rest", "up-pressed", "down-pressed", "up-hot", "down-hot", "disabled",
      "updownarrows-focused"}},
    {"placard-", {"raised", "pressed-in", "disabled"}},
    {"popuparrow-", {"0-right", "disabled-0-right"}},
    {"popuparrow-", {"3-down", "disabled-3-down"}},
    {"popuparrow-", {"7-small-down", "disabled-7-small-down"}},
};

}  // namespace

// Every edge inside a cell, and on its bounds, below its ratio: one line per
// pair of colours, with the first place it was seen.
std::vector<std::string> faintEdges(const DrawnCell& cell, const Scheme& scheme) {
  const std::set<COLORREF> decorative = decorativeColours(scheme);
  std::set<COLORREF> schemeColours(scheme.colours, scheme.colours + standin::schemeColours);
  const std::set<COLORREF> text(cell.textColours.begin(), cell.textColours.end());
  const Picture& p = cell.picture;
  const int m = cell.margin;
  std::map<std::pair<COLORREF, COLORREF>, std::string> faint;
  auto inside = [&](int x, int y) { return x >= m && y >= m && x < p.width - m && y < p.height - m; };
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < p.width; ++x)
      for (const POINT d : {POINT{1, 0}, POINT{0, 1}}) {
        const int x2 = x + d.x, y2 = y + d.y;
        if (x2 >= p.width || y2 >= p.height || (!inside(x, y) && !inside(x2, y2))) continue;
        const COLORREF a = at(p, x, y), b = at(p, x2, y2);
        if (a == b || decorative.count(a) || decorative.count(b)) continue;
        // A picture's own colours are the picture's.
        if (cell.place.hasPicture && (!schemeColours.count(a) || !schemeColours.count(b))) continue;
        const double needed = text.count(a) || text.count(b) ? 4.5 : 3.0;
        const double ratio = contrastRatio(a, b);
        if (ratio >= needed) continue;
        auto key = std::minmax(a, b);
        if (!faint.count(key)) {
          char line[200];
          snprintf(line, sizeof line, "%s: %s beside %s at (%d, %d) is %.2f:1, below %.1f:1", cell.place.name.c_str(),
                   describe(a).c_str(), describe(b).c_str(), x - m, y - m, ratio, needed);
          faint[key] = line;
        }
      }
  std::vector<std::string> out;
  for (const auto& f : faint) out.push_back(f.second);
  return out;
}

// A control that vanishes has no edges left to measure: its edge must stand
// out from the window. Framed controls: the frame (the image well's lies
// inside its sunken border; the steppers' is the glyph's at the corner), every
// pixel of it, or every other one where a focus rectangle dots it. The others:
// at least as many pixels of the glyph as its shape holds. "" when it does.
std::string missingEdge(const DrawnCell& cell, const Scheme& scheme) {
  const Picture& p = cell.picture;
  const int m = cell.margin;
  const COLORREF window = scheme[COLOR_WINDOW];
  const std::string& name = cell.place.name;
  RECT frame = {m, m, p.width - m, p.height - m};
  bool framed = name.rfind("bevelbutton-", 0) == 0 || name.rfind("placard-", 0) == 0;
  if (name.rfind("imagewell-", 0) == 0) InflateRect(&frame, -1, -1), framed = true;
  if (name.rfind("arrows-", 0) == 0) frame.right = m + 13, frame.bottom = m + 23, framed = true;
  if (framed) {
    int edges = 0, faint = 0;
    std::string first;
    for (int y = frame.top; y < frame.bottom; ++y)
      for (int x = frame.left; x < frame.right; ++x) {
        if (x != frame.left && y != frame.top && x != frame.right - 1 && y != frame.bottom - 1) continue;
        ++edges;
        if (contrastRatio(at(p, x, y), window) >= 3.0) continue;
        if (!faint++)
          first = "(" + std::to_string(x - m) + ", " + std::to_string(y - m) + ") is " + describe(at(p, x, y));
        const bool focused = name.find("focused") != std::string::npos;
        if (!focused || faint * 2 > edges + 1)
          return name + ": " + std::to_string(faint) + " pixels of the frame fade into the window's " +
                 describe(window) + ", the first at " + first;
      }
    return "";
  }
  // The pixels of each glyph's shape: the triangle's, an arrow's, eight dots
  // of twelve, the separator's first line.
  int shape = 4;
  if (name.rfind("disclosuretriangle-", 0) == 0) shape = 20;
  if (name.rfind("popuparrow-", 0) == 0 && name.find("small") == std::string::npos) shape = 12;
  if (name.rfind("chasingarrows-", 0) == 0 || name.rfind("progresswheel-", 0) == 0) shape = 96;
  if (name.rfind("separator-", 0) == 0) shape = 40;
  int standing = 0;
  for (int y = m; y < p.height - m; ++y)
    for (int x = m; x < p.width - m; ++x) standing += contrastRatio(at(p, x, y), window) >= 3.0;
  return standing >= shape
             ? ""
             : name + ": " + std::to_string(standing) + " pixels of the glyph stand out from the window, " +
                   "its shape has " + std::to_string(shape);
}

std::vector<std::string> alikeStates(const std::vector<DrawnCell>& cells, const Scheme& scheme) {
  std::map<std::string, const Picture*> byName;
  for (const DrawnCell& cell : cells) byName[cell.place.name] = &cell.picture;
  std::vector<std::string> alike;
  for (const StateGroup& group : stateGroups)
    for (size_t i = 0; i < group.states.size(); ++i)
      for (size_t j = i + 1; j < group.states.size(); ++j) {
        const std::string a = group.prefix + group.states[i], b = group.prefix + group.states[j];
        if (!byName.count(a) || !byName.count(b))
          alike.push_back("no cell " + (byName.count(a) ? b : a));
        else if (!differVisibly(*byName[a], *byName[b], scheme))
          alike.push_back(a + " and " + b + " look alike");
      }
  return alike;
}

namespace {

// The busy ring's eight dots are eight steps: eight colours, each standing
// out from the window, no two alike. "" when they are.
std::string busySteps(const DrawnCell& cell, const Scheme& scheme) {
  const std::string& name = cell.place.name;
  if (name.rfind("chasingarrows-", 0) != 0 && name.rfind("progresswheel-", 0) != 0) return "";
  std::set<COLORREF> shades;
  const Picture& p = cell.picture;
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < p.width; ++x)
      if (at(p, x, y) != scheme[COLOR_WINDOW]) shades.insert(at(p, x, y));
  if (shades.size() != 8) return name + ": " + std::to_string(shades.size()) + " shades of dots, not 8 steps";
  return "";
}

}  // namespace

std::vector<std::string> contrastFindings(const std::vector<DrawnCell>& cells, const Scheme& scheme) {
  std::vector<std::string> findings;
  for (const DrawnCell& cell : cells) {
    const std::string steps = busySteps(cell, scheme);
    if (!steps.empty()) findings.push_back(steps);
    const std::string missing = missingEdge(cell, scheme);
    if (!missing.empty()) findings.push_back(missing);
    for (const std::string& f : faintEdges(cell, scheme)) findings.push_back(f);
  }
  for (const std::string& a : alikeStates(cells, scheme)) findings.push_back(a);
  return findings;
}

}  // namespace gallery
