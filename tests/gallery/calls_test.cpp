// Outside high contrast the plugin draws as it always has: for every cell of
// both gallery sheets, with Windows answering that high contrast is off, the
// plugin makes the calls recorded in calls_outside_high_contrast.txt, call for
// call, argument for argument.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>

#include "tools/gallery/gallery.h"

namespace {

// The recorded calls by cell: "## sheet/cell" starts a cell's lines.
std::vector<std::pair<std::string, std::string>> recordedCalls() {
  std::ifstream in(BEVELKIT_RECORDED_CALLS, std::ios::binary);
  std::vector<std::pair<std::string, std::string>> cells;
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("## ", 0) == 0)
      cells.emplace_back(line.substr(3), "");
    else if (!cells.empty())
      cells.back().second += line + "\n";
  }
  return cells;
}

// The first line where two cells' calls part, with its number.
std::string firstDifference(const std::string& expected, const std::string& actual) {
  std::istringstream e(expected), a(actual);
  std::string el, al;
  for (int n = 1;; ++n) {
    const bool moreE = (bool)std::getline(e, el), moreA = (bool)std::getline(a, al);
    if (!moreE && !moreA) return "";
    if (!moreE) el = "(no more calls)";
    if (!moreA) al = "(no more calls)";
    if (el != al) return "call " + std::to_string(n) + ": recorded \"" + el + "\", now \"" + al + "\"";
  }
}

TEST(CallsOutsideHighContrast, EveryCellMakesTheRecordedCalls) {
  const auto recorded = recordedCalls();
  ASSERT_FALSE(recorded.empty()) << "cannot read " << BEVELKIT_RECORDED_CALLS;
  std::vector<std::string> problems;
  const auto now = gallery::cellCalls(problems);
  EXPECT_TRUE(problems.empty()) << problems.front();
  std::vector<std::string> recordedNames, nowNames;
  for (const auto& c : recorded) recordedNames.push_back(c.first);
  for (const auto& c : now) nowNames.push_back(c.first);
  ASSERT_EQ(recordedNames, nowNames) << "the gallery's cells changed: gallery.exe --calls records them again";
  int differing = 0;
  for (size_t i = 0; i < now.size(); ++i) {
    const std::string difference = firstDifference(recorded[i].second, now[i].second);
    if (!difference.empty() && ++differing <= 5) ADD_FAILURE() << now[i].first << ", " << difference;
  }
  EXPECT_EQ(differing, 0) << "cells whose calls changed";
}

}  // namespace
