// Scheme files for the high-contrast gallery and playground: "Name=R G B"
// lines, colours left out taken from the nearest built-in scheme, and every
// malformed file refused with the line that is wrong.
#include <gtest/gtest.h>

#include "host/schemes.h"

namespace {

using standin::parseScheme;
using standin::Scheme;

// Both parses write into the same Scheme, so the second also shows that a file starts afresh: the
// button text is expected from the black scheme, not the 0 0 128 read just before.
TEST(SchemeFile, NamedColoursAreReadAndTheRestComeFromTheNearestScheme) {
  Scheme s;
  std::string problem;
  // Light colours, CRLF lines, a comment, a blank line, names in any case.
  ASSERT_TRUE(
      parseScheme("; a light scheme\r\nwindow=250 250 240\r\n\r\n  BUTTONTEXT = 0 0 128 \r\n", "light", s, problem))
      << problem;
  EXPECT_EQ(s.name, "light");
  EXPECT_EQ(s[COLOR_WINDOW], RGB(250, 250, 240));
  EXPECT_EQ(s[COLOR_BTNTEXT], RGB(0, 0, 128));
  // The light file names neither of these two colours, so they must equal those of the built-in
  // white scheme.
  EXPECT_EQ(s[COLOR_HIGHLIGHT], standin::highContrastWhite()[COLOR_HIGHLIGHT]);
  EXPECT_EQ(s[COLOR_GRAYTEXT], standin::highContrastWhite()[COLOR_GRAYTEXT]);
  ASSERT_TRUE(parseScheme("# dark\nWindow=10 10 30\nHilight=255 128 0\n", "dark", s, problem)) << problem;
  EXPECT_EQ(s[COLOR_HIGHLIGHT], RGB(255, 128, 0));
  EXPECT_EQ(s[COLOR_BTNTEXT], standin::highContrastBlack()[COLOR_BTNTEXT]);
}

// A malformed text and the whole message it must produce, line number included.
struct Refusal {
  const char* text;
  const char* problem;
};
const Refusal refusals[] = {
    {"ButtonFace=0 0 0\nButtonText 255 255 255\n", "2: \"ButtonText 255 255 255\" is not a colour: write Name=R G B"},
    {"ButtonFace=0 0 0\n\n; fine so far\nButonText=1 2 3\n", "4: \"ButonText\" is not the name of a system colour"},
    {"Window=0 0 256\n", "1: Window needs three values from 0 to 255, as Window=0 0 0"},
    {"Window=0 0\n", "1: Window needs three values from 0 to 255, as Window=0 0 0"},
    {"Window=0 0 0 0\n", "1: Window needs three values from 0 to 255, as Window=0 0 0"},
    {"Window=-1 0 0\n", "1: Window needs three values from 0 to 255, as Window=0 0 0"},
    {"Window=0x10 0 0\n", "1: Window needs three values from 0 to 255, as Window=0 0 0"},
    {"Window=\n", "1: Window needs three values from 0 to 255, as Window=0 0 0"},
    {"=1 2 3\n", "1: \"\" is not the name of a system colour"},
    {"Window=1 2 3\nGrayText=4 5 6\nwindow=7 8 9\n", "3: Window is named twice, first on line 1"},
    {"; nothing but a comment\n\n", "1: names no colour"},
    {"", "1: names no colour"},
};

class SchemeFileRefuses : public ::testing::TestWithParam<Refusal> {};

TEST_P(SchemeFileRefuses, TheLineThatIsWrong) {
  // The scheme holds valid colours before the call. Its contents after a refusal are not checked,
  // just the result and the message.
  Scheme s = standin::highContrastBlack();
  std::string problem;
  EXPECT_FALSE(parseScheme(GetParam().text, "bad", s, problem));
  EXPECT_EQ(problem, GetParam().problem);
}

INSTANTIATE_TEST_SUITE_P(Cases, SchemeFileRefuses, ::testing::ValuesIn(refusals));

TEST(SchemeFile, AFileIsNamedForItsBaseNameAndAMissingOneIsRefused) {
  Scheme s;
  std::string problem;
  EXPECT_FALSE(standin::schemeNamed("Z:\\no\\such\\dusk.scheme", s, problem));
  // The path comes back whole, with no line number, because no line was read.
  EXPECT_EQ(problem, "Z:\\no\\such\\dusk.scheme: cannot be read");
  ASSERT_TRUE(standin::schemeNamed("white", s, problem));
  EXPECT_EQ(s.name, "white");
}

}  // namespace
