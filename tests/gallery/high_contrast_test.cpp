// High contrast, measured on the gallery's cells as a person who depends on
// it sees them: every edge between two colours of a control's drawing stands
// out at 3:1 or better (4.5:1 where one side is a caption's colour), bevel
// lines that only decorate aside; and each state looks other than the rest.
// The cells are drawn in the built-in schemes with Windows answering that
// high contrast is on; the scheme is every Wine program's while a test runs,
// so these suites run alone.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>

#include "host/schemes.h"
#include "tests/support/desktop.h"
#include "tools/gallery/gallery.h"

namespace {

using standin::contrastRatio;
using standin::Scheme;

COLORREF at(const gallery::Picture& p, int x, int y) {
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

// Every edge inside a cell, and on its bounds, below its ratio: one line per
// pair of colours, with the first place it was seen.
std::vector<std::string> faintEdges(const gallery::DrawnCell& cell, const Scheme& scheme) {
  const std::set<COLORREF> decorative = decorativeColours(scheme);
  std::set<COLORREF> schemeColours(scheme.colours, scheme.colours + standin::schemeColours);
  const std::set<COLORREF> text(cell.textColours.begin(), cell.textColours.end());
  const gallery::Picture& p = cell.picture;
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
std::string missingEdge(const gallery::DrawnCell& cell, const Scheme& scheme) {
  const gallery::Picture& p = cell.picture;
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

// Whether two cells' pictures differ in a way one sees: at least four pixels
// whose colours lie as far apart as the scheme's own text and disabled text,
// which is how Windows tells those states apart, or further.
bool differVisibly(const gallery::Picture& a, const gallery::Picture& b, const Scheme& scheme) {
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

class HighContrastAlone : public ::testing::TestWithParam<const Scheme*> {};

TEST_P(HighContrastAlone, EveryEdgeOfEveryCellStandsOut) {
  const Scheme& scheme = *GetParam();
  ScopedScheme colours(scheme);
  std::vector<std::string> problems;
  const std::vector<gallery::DrawnCell> cells = gallery::highContrastCells(problems);
  EXPECT_TRUE(problems.empty()) << problems.front();
  ASSERT_GT(cells.size(), 100u);
  std::vector<std::string> faint;
  for (const gallery::DrawnCell& cell : cells) {
    const std::string missing = missingEdge(cell, scheme);
    if (!missing.empty()) faint.push_back(missing);
    for (const std::string& f : faintEdges(cell, scheme)) faint.push_back(f);
  }
  for (size_t i = 0; i < faint.size() && i < 12; ++i) ADD_FAILURE() << faint[i];
  EXPECT_EQ(faint.size(), 0u) << "faint edges in " << scheme.name;
}

TEST_P(HighContrastAlone, EachStateLooksOtherThanTheOthers) {
  const Scheme& scheme = *GetParam();
  ScopedScheme colours(scheme);
  std::vector<std::string> problems;
  std::map<std::string, gallery::Picture> byName;
  for (gallery::DrawnCell& cell : gallery::highContrastCells(problems)) byName[cell.place.name] = cell.picture;
  for (const StateGroup& group : stateGroups)
    for (size_t i = 0; i < group.states.size(); ++i)
      for (size_t j = i + 1; j < group.states.size(); ++j) {
        const std::string a = group.prefix + group.states[i], b = group.prefix + group.states[j];
        ASSERT_TRUE(byName.count(a) && byName.count(b)) << "no cell " << a << " or " << b;
        EXPECT_TRUE(differVisibly(byName[a], byName[b], scheme))
            << a << " and " << b << " look alike in " << scheme.name;
      }
}

INSTANTIATE_TEST_SUITE_P(Schemes, HighContrastAlone,
                         ::testing::Values(&standin::highContrastBlack(), &standin::highContrastWhite()),
                         [](const auto& info) { return info.param->name; });

// The measure is what finds the faults: the classic drawing in High Contrast
// Black, Windows answering no, loses the controls' black frames and glyphs on
// the black window.
TEST(ClassicInHighContrastAlone, FailsTheMeasure) {
  ScopedScheme colours(standin::highContrastBlack());
  std::vector<std::string> problems;
  std::set<std::string> faintCells;
  for (const gallery::DrawnCell& cell : gallery::highContrastCells(problems, gallery::Look::classic))
    if (!missingEdge(cell, standin::highContrastBlack()).empty() ||
        !faintEdges(cell, standin::highContrastBlack()).empty())
      faintCells.insert(cell.place.name);
  for (const char* name : {"bevelbutton-bevel0-at-rest", "popuparrow-0-right",
                           "disclosuretriangle-closed-facing-right", "arrows-littlearrows-at-rest", "placard-raised"})
    EXPECT_TRUE(faintCells.count(name)) << name << " passes the measure in the classic look";
}

}  // namespace

namespace {

std::string traceLine(const interpose::Call& c) {
  std::string s = c.name;
  for (long a : c.args) s += " " + std::to_string(a);
  return s;
}

// In high contrast every colour the drawing names is a system colour of the
// scheme: no stock pen or brush and no fixed colour, and no visual style. The
// busy ring's shades are steps between two system colours, measured above.
TEST(HighContrastCalls, EveryColourIsASystemColourAndNothingIsThemed) {
  std::set<COLORREF> system;
  for (int i = 0; i < standin::schemeColours; ++i) system.insert(GetSysColor(i));
  std::vector<std::string> problems;
  const auto cells = gallery::cellTraces(problems, gallery::Look::highContrast);
  ASSERT_GT(cells.size(), 100u);
  for (const auto& [name, calls] : cells) {
    const bool busy = name.rfind("chasingarrows-", 0) == 0 || name.rfind("progresswheel-", 0) == 0;
    for (const interpose::Call& c : calls) {
      const bool coloured = c.name == "CreatePen" || c.name == "CreateSolidBrush" || c.name == "SetTextColor";
      const COLORREF colour = (COLORREF)c.arg(c.name == "CreatePen" ? 2 : 0);
      EXPECT_FALSE(coloured && !system.count(colour)) << name << ": " << traceLine(c) << " is no system colour";
      EXPECT_FALSE(c.name == "SetPixelV" && !busy && !system.count((COLORREF)c.arg(2)))
          << name << ": " << traceLine(c);
      EXPECT_NE(c.name, "GetStockObject") << name;
      EXPECT_NE(c.name, "DrawThemeBackground") << name;
      EXPECT_NE(c.name, "DrawThemeParentBackground") << name;
    }
  }
}

// Every drawing asks Windows once whether high contrast is on: each class's
// redraw, and the drawing a press or an idle step makes.
TEST(HighContrastCalls, EachDrawingAsksOnce) {
  standin::Host host;
  host.start();
  for (const ControlDefinition* record : host.registered) {
    standin::Control& c = host.place(record->className, 10, 10, record->defaultWidth, record->defaultHeight);
    auto asked = [&](const std::function<void()>& draw) {
      const long before = host.calls().highContrastQuestions;
      draw();
      return host.calls().highContrastQuestions - before;
    };
    EXPECT_EQ(asked([&] { host.paint(c); }), 1) << record->className << " redraw";
    const std::string cls = record->className;
    if (cls == "DisclosureTriangle" || cls == "LittleArrows" || cls == "UpDownArrows") {
      EXPECT_EQ(asked([&] { host.mouseDown(c, 13, 13); }), 1) << cls << " press";
      host.mouseUp(c, 13, 13);
    }
    if (cls == "ChasingArrows" || cls == "ProgressWheel") {
      host.ticks += 2;
      EXPECT_EQ(asked([&] { host.idle(c); }), 1) << cls << " idle step";
    }
  }
  EXPECT_THAT(host.shutdown(), ::testing::IsEmpty());
}

}  // namespace
