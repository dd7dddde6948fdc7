/*
 * Turns scheme text into a full table of system colours, puts such a table into effect for a
 * scope, and measures the contrast of two colours. Text goes line by line through trimming, name
 * lookup and value reading; the colours found are then laid over a copy of whichever built-in
 * table they lie closer to, so a parsed scheme has no unset entry. One index, the position in the
 * name list, ties together the names, both built-in tables and the indices handed to Windows.
 */
#include "host/schemes.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>

namespace standin {

// The order is the meaning: a name's position is the COLOR_ index passed to SetSysColors, so
// "ButtonFace" at 15 is COLOR_BTNFACE. Moving an entry here without moving it in both tables below
// would recolour the wrong element.
const char* const schemeColourNames[schemeColours] = {
    "Scrollbar",
    "Background",
    "ActiveTitle",
    "InactiveTitle",
    "Menu",
    "Window",
    "WindowFrame",
    "MenuText",
    "WindowText",
    "TitleText",
    "ActiveBorder",
    "InactiveBorder",
    "AppWorkspace",
    "Hilight",
    "HilightText",
    "ButtonFace",
    "ButtonShadow",
    "GrayText",
    "ButtonText",
    "InactiveTitleText",
    "ButtonHilight",
    "ButtonDkShadow",
    "ButtonLight",
    "InfoText",
    "InfoWindow",
    "ButtonAlternateFace",
    "HotTrackingColor",
    "GradientActiveTitle",
    "GradientInactiveTitle",
    "MenuHilight",
    "MenuBar",
};

namespace {

constexpr COLORREF black = RGB(0, 0, 0), white = RGB(255, 255, 255), grey = RGB(128, 128, 128),
                   silver = RGB(192, 192, 192);

// Windows' High Contrast Black: white text on black, cyan selection, green
// disabled text, yellow links.
const Scheme blackScheme = {"black",
                            {black,
                             black,
                             black,
                             black,
                             black,
                             black,
                             white,
                             white,
                             white,
                             white,
                             grey,
                             grey,
                             black,
                             RGB(26, 235, 255),
                             black,
                             black,
                             grey,
                             RGB(63, 242, 63),
                             white,
                             RGB(63, 242, 63),
                             white,
                             grey,
                             silver,
                             white,
                             black,
                             black,
                             RGB(255, 255, 0),
                             black,
                             black,
                             RGB(26, 235, 255),
                             black}};
// Windows' High Contrast White: black text on white, purple selection, dark
// red disabled text, dark blue links.
const Scheme whiteScheme = {
    "white",
    {white, white, white,  white,           white, white, black,          black,         black, black,
     grey,  grey,  white,  RGB(55, 0, 110), white, white, grey,           RGB(96, 0, 0), black, RGB(96, 0, 0),
     white, grey,  silver, black,           white, white, RGB(0, 0, 159), white,         white, RGB(55, 0, 110),
     white}};

// Case is ignored, so "buttonface" also finds 15; -1 stands for an unknown name.
int indexOf(const std::string& name) {
  for (int i = 0; i < schemeColours; ++i)
    if (_stricmp(name.c_str(), schemeColourNames[i]) == 0) return i;
  return -1;
}

std::string trimmed(const std::string& s) {
  const size_t first = s.find_first_not_of(" \t");
  // An all-blank text must leave here, since substr throws when its start is npos.
  if (first == std::string::npos) return "";
  return s.substr(first, s.find_last_not_of(" \t") - first + 1);
}

// Three values 0 to 255 apart by spaces, and nothing else.
bool readValues(const std::string& text, int (&v)[3]) {
  std::istringstream in(text);
  for (int& value : v) {
    std::string word;
    // The digit test refuses signs and the length test keeps stoi from overflowing: "-1" and
    // "1000" stop here, "256" at the check below.
    if (!(in >> word) || word.size() > 3 || word.find_first_not_of("0123456789") != std::string::npos) return false;
    value = std::stoi(word);
    if (value > 255) return false;
  }
  std::string rest;
  return !(in >> rest);
}

// The squared distance is enough because only sums are compared. One pair gives at most 3 * 255 *
// 255 = 195075, so 31 of them fit easily in a 32-bit long.
long distance(COLORREF a, COLORREF b) {
  const long r = GetRValue(a) - GetRValue(b), g = GetGValue(a) - GetGValue(b), bl = GetBValue(a) - GetBValue(b);
  return r * r + g * g + bl * bl;
}

// Undoes the sRGB curve, as luminance has to be summed from linear light: 128 is 0.50 of the range
// but only about 0.22 of the light.
double channelLight(int value) {
  const double c = value / 255.0;
  return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double luminance(COLORREF c) {
  return 0.2126 * channelLight(GetRValue(c)) + 0.7152 * channelLight(GetGValue(c)) +
         0.0722 * channelLight(GetBValue(c));
}

}  // namespace

const Scheme& highContrastBlack() { return blackScheme; }
const Scheme& highContrastWhite() { return whiteScheme; }

bool parseScheme(const std::string& text, const std::string& name, Scheme& scheme, std::string& problem) {
  COLORREF named[schemeColours];
  int namedOn[schemeColours] = {};  // the line that names each colour, 0 for none
  std::istringstream in(text);
  std::string raw;
  int count = 0;
  for (int line = 1; std::getline(in, raw); ++line) {
    // schemeNamed reads files in binary, so a CRLF line still carries its '\r' here.
    if (!raw.empty() && raw.back() == '\r') raw.pop_back();
    const std::string s = trimmed(raw);
    if (s.empty() || s[0] == ';' || s[0] == '#') continue;
    auto refuse = [&](const std::string& what) {
      problem = std::to_string(line) + ": " + what;
      return false;
    };
    const size_t equals = s.find('=');
    if (equals == std::string::npos) return refuse("\"" + s + "\" is not a colour: write Name=R G B");
    const std::string key = trimmed(s.substr(0, equals));
    const int index = indexOf(key);
    if (index < 0) return refuse("\"" + key + "\" is not the name of a system colour");
    if (namedOn[index])
      return refuse(std::string(schemeColourNames[index]) + " is named twice, first on line " +
                    std::to_string(namedOn[index]));
    int v[3];
    // Everything after the first '=' must be the three values, so a remark behind them makes the
    // line fail.
    if (!readValues(s.substr(equals + 1), v))
      return refuse(std::string(schemeColourNames[index]) + " needs three values from 0 to 255, as " +
                    schemeColourNames[index] + "=0 0 0");
    named[index] = RGB(v[0], v[1], v[2]);
    namedOn[index] = line;
    ++count;
  }
  if (!count) {
    problem = "1: names no colour";
    return false;
  }
  // Only named colours are weighed. "Window=255 255 255" alone is 195075 from black and 0 from
  // white, so the white table fills the rest; a tie goes to black.
  long fromBlack = 0, fromWhite = 0;
  for (int i = 0; i < schemeColours; ++i)
    if (namedOn[i]) fromBlack += distance(named[i], blackScheme[i]), fromWhite += distance(named[i], whiteScheme[i]);
  // First write to the caller's scheme: a refused text leaves it as it was.
  scheme = fromWhite < fromBlack ? whiteScheme : blackScheme;
  scheme.name = name;
  for (int i = 0; i < schemeColours; ++i)
    if (namedOn[i]) scheme.colours[i] = named[i];
  return true;
}

bool schemeNamed(const std::string& nameOrPath, Scheme& scheme, std::string& problem) {
  // These two exact, lower-case words win over files of the same name; "./black" reaches such a
  // file.
  if (nameOrPath == "black" || nameOrPath == "white") {
    scheme = nameOrPath == "black" ? blackScheme : whiteScheme;
    return true;
  }
  std::ifstream in(nameOrPath, std::ios::binary);
  if (!in) {
    problem = nameOrPath + ": cannot be read";
    return false;
  }
  std::stringstream text;
  text << in.rdbuf();
  // Without a separator npos + 1 wraps to 0 and the whole name is kept. The cut is at the first
  // dot: "dir/my.dark.txt" becomes "my".
  std::string base = nameOrPath.substr(nameOrPath.find_last_of("/\\") + 1);
  base = base.substr(0, base.find('.'));
  if (!parseScheme(text.str(), base, scheme, problem)) {
    problem = nameOrPath + ":" + problem;
    return false;
  }
  return true;
}

namespace {

void setColours(const COLORREF (&colours)[schemeColours]) {
  INT indices[schemeColours];
  for (int i = 0; i < schemeColours; ++i) indices[i] = i;
  SetSysColors(schemeColours, indices, colours);
}

}  // namespace

SchemeInUse::SchemeInUse(const Scheme& scheme) {
  // The old colours must be read before the new ones are set, or the destructor would restore the
  // scheme itself.
  for (int i = 0; i < schemeColours; ++i) before_[i] = GetSysColor(i);
  setColours(scheme.colours);
}

// Scopes that nest unwind in reverse order, each giving back what it found.
SchemeInUse::~SchemeInUse() { setColours(before_); }

double contrastRatio(COLORREF a, COLORREF b) {
  const double la = luminance(a), lb = luminance(b);
  // The lighter colour goes on top, so the order of the arguments does not matter: black and white
  // give 1.05 / 0.05 = 21, equal colours 1.
  return la > lb ? (la + 0.05) / (lb + 0.05) : (lb + 0.05) / (la + 0.05);
}

}  // namespace standin
