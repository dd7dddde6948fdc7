// High contrast, measured on the gallery's cells as a person who depends on
// it sees them (tools/gallery/contrast.h). The cells are drawn in the built-in schemes with Windows answering that
// high contrast is on; the scheme is every Wine program's while a test runs,
// so these suites run alone.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

#include "host/schemes.h"
#include "tests/support/desktop.h"
#include "tools/gallery/contrast.h"
#include "tools/gallery/gallery.h"

namespace {

using standin::Scheme;

class HighContrastAlone : public ::testing::TestWithParam<const Scheme*> {};

// One test for the whole measure: each finding is a line.
TEST_P(HighContrastAlone, EveryCellAndStatePassesTheMeasure) {
  const Scheme& scheme = *GetParam();
  ScopedScheme colours(scheme);
  std::vector<std::string> problems;
  const std::vector<gallery::DrawnCell> cells = gallery::highContrastCells(problems);
  EXPECT_TRUE(problems.empty()) << problems.front();
  ASSERT_GT(cells.size(), 100u);
  const std::vector<std::string> findings = gallery::contrastFindings(cells, scheme);
  for (size_t i = 0; i < findings.size() && i < 12; ++i) ADD_FAILURE() << findings[i];
  EXPECT_EQ(findings.size(), 0u) << "findings in " << scheme.name;
}

INSTANTIATE_TEST_SUITE_P(Schemes, HighContrastAlone,
                         ::testing::Values(&standin::highContrastBlack(), &standin::highContrastWhite()),
                         [](const auto& info) { return info.param->name; });

// The busy ring's eight shades in high contrast, for a scheme's button text
// and face: the first is the text itself, and their contrasts against the face
// (by the sRGB formula) fall in even steps from the text's own down to 3.3:1;
// where the two stand less than 3.3:1 apart, all eight are the text. Each
// channel of a shade is a whole level rounded toward the text, which near the
// dark end moves a contrast by up to 2.5%; the tolerance is 3%.
struct StepCase {
  const char* name;
  COLORREF text, face;
};

const StepCase stepCases[] = {
    {"WhiteOnBlack", RGB(255, 255, 255), RGB(0, 0, 0)},
    {"BlackOnWhite", RGB(0, 0, 0), RGB(255, 255, 255)},
    {"YellowOnNavy", RGB(255, 255, 0), RGB(0, 0, 128)},
    {"CyanOnMaroon", RGB(0, 255, 255), RGB(128, 0, 0)},
    {"GreenOnBlack", RGB(0, 255, 0), RGB(0, 0, 0)},
    {"OrangeOnDeepBlue", RGB(255, 128, 0), RGB(0, 0, 64)},
    {"PaleGreyOnCharcoal", RGB(240, 240, 240), RGB(32, 32, 32)},
    {"DarkRedOnPaleCyan", RGB(160, 0, 0), RGB(224, 255, 255)},
    {"GreyOnDarkerGrey", RGB(128, 128, 128), RGB(96, 96, 96)},
    {"BlueOnTheGreyOfItsLight", RGB(0, 128, 192), RGB(121, 121, 121)},
    {"PinkOnTheGreyOfItsLight", RGB(255, 128, 128), RGB(166, 166, 166)},
    {"YellowOnALilacOfItsLight", RGB(213, 228, 9), RGB(240, 207, 245)},
    {"GreenOnAGoldOfItsLight", RGB(4, 236, 1), RGB(227, 205, 8)},
};

class BusySteps : public ::testing::TestWithParam<StepCase> {};

TEST_P(BusySteps, FallEvenlyFromTheTextsContrastTo3Point3) {
  const StepCase& c = GetParam();
  standin::Host host(standin::Library::Probe);
  auto stepsFrom = host.probe<void (*)(COLORREF, COLORREF, COLORREF*)>("stepsFrom");
  ASSERT_NE(stepsFrom, nullptr);
  COLORREF steps[9] = {};
  steps[8] = 0xA5A5A5A5;
  stepsFrom(c.text, c.face, steps);
  EXPECT_EQ(steps[8], 0xA5A5A5A5u) << "nothing is written past the eight shades";
  EXPECT_EQ(steps[0], c.text) << "the first shade is the text colour";
  const double whole = standin::contrastRatio(c.text, c.face);
  if (whole < 3.3)
    for (int i = 1; i < 8; ++i) EXPECT_EQ(steps[i], c.text) << "shade " << i << " of colours less than 3.3:1 apart";
  const double weakest = std::min(whole, 3.3);
  for (int i = 0; i < 8; ++i) {
    const double expected = whole - (whole - weakest) * i / 7.0;
    EXPECT_NEAR(standin::contrastRatio(steps[i], c.face), expected, 0.03 * expected)
        << "shade " << i << " (" << (int)GetRValue(steps[i]) << ", " << (int)GetGValue(steps[i]) << ", "
        << (int)GetBValue(steps[i]) << ")";
  }
}

INSTANTIATE_TEST_SUITE_P(Colours, BusySteps, ::testing::ValuesIn(stepCases),
                         [](const ::testing::TestParamInfo<StepCase>& i) { return std::string(i.param.name); });

// The same promises over many pairs of any colours (a fixed sequence, so a
// failure names the same pair each run), and a floor: the weakest shade is
// never more than 1% short of 3.3:1, or of the pair's own contrast when that
// is less. Rounding toward the text only adds contrast; what it can lose comes
// from the straight lines of the light table between its points.
TEST(BusyStepsOfAnyColours, KeepTheirFloorAndFallEvenly) {
  standin::Host host(standin::Library::Probe);
  auto stepsFrom = host.probe<void (*)(COLORREF, COLORREF, COLORREF*)>("stepsFrom");
  ASSERT_NE(stepsFrom, nullptr);
  uint32_t seed = 12345;
  auto next = [&] { return (seed = seed * 1664525u + 1013904223u) >> 8; };
  int failures = 0;
  for (int n = 0; n < 20000 && failures < 5; ++n) {
    const COLORREF text = next(), face = next();
    COLORREF steps[8];
    stepsFrom(text, face, steps);
    const double whole = standin::contrastRatio(text, face), weakest = std::min(whole, 3.3);
    const double last = standin::contrastRatio(steps[7], face);
    double worst = 0;  // the largest share by which a shade misses its step
    for (int i = 0; i < 8; ++i) {
      const double expected = whole - (whole - weakest) * i / 7.0;
      worst = std::max(worst, std::abs(standin::contrastRatio(steps[i], face) - expected) / expected);
    }
    if (last >= 0.99 * weakest && worst <= 0.03) continue;
    ++failures;
    ADD_FAILURE() << std::hex << "text 0x" << text << " on 0x" << face << std::dec << ": the weakest shade at "
                  << last << ":1 for " << weakest << ":1, a shade " << 100 * worst << "% off its step";
  }
}

// The measure is what finds the faults: the classic drawing in High Contrast
// Black, Windows answering no, loses the controls' black frames and glyphs on
// the black window.
TEST(ClassicInHighContrastAlone, FailsTheMeasure) {
  ScopedScheme colours(standin::highContrastBlack());
  std::vector<std::string> problems;
  std::set<std::string> faintCells;
  for (const gallery::DrawnCell& cell : gallery::highContrastCells(problems, gallery::Look::classic))
    if (!gallery::missingEdge(cell, standin::highContrastBlack()).empty() ||
        !gallery::faintEdges(cell, standin::highContrastBlack()).empty())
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

// Every drawing asks Windows once whether high contrast is on, and only asks:
// each class's redraw, and the drawing a press or an idle step makes.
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
  // A question only reads: it neither writes the user's profile nor tells
  // every window that a setting changed.
  EXPECT_EQ(host.calls().highContrastWinIni, 0u);
  EXPECT_THAT(host.shutdown(), ::testing::IsEmpty());
}

}  // namespace
