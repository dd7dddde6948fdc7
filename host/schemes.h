// Colour schemes as Windows keeps them under HKCU\Control Panel\Colors: the
// built-in High Contrast Black and High Contrast White, and schemes read
// from files of "Name=R G B" lines. A program that draws in a scheme sets
// every system colour at its start (SetSysColors); Wine then keeps them for
// that program and gives them to programs the same prefix starts later, so
// a scheme is only set in a prefix kept for it (build/wine-hc), or given back
// before the program ends.
#pragma once

#include <windows.h>

#include <string>

namespace standin {

// The system colours, COLOR_SCROLLBAR (0) to COLOR_MENUBAR (30).
constexpr int schemeColours = 31;

struct Scheme {
  std::string name;  // "black", "white", or a file's base name
  COLORREF colours[schemeColours];
  COLORREF operator[](int index) const { return colours[index]; }
};

// The registry's name of each system colour ("ButtonFace" for COLOR_BTNFACE).
extern const char* const schemeColourNames[schemeColours];

const Scheme& highContrastBlack();
const Scheme& highContrastWhite();

// A scheme from a file's text: one "Name=R G B" line per colour, each value 0
// to 255; blank lines and lines that start with ';' or '#' are passed over.
// A colour the text does not name keeps its value in the nearest built-in
// scheme (the one whose colours lie nearest the named ones). A malformed
// line, an unknown or repeated name, or a text that names no colour is
// refused: false, with `problem` as "LINE: what is wrong".
bool parseScheme(const std::string& text, const std::string& name, Scheme& scheme, std::string& problem);

// "black", "white" or the path of a scheme file; refused as parseScheme
// refuses, with the file's path before the line ("path:LINE: ...").
bool schemeNamed(const std::string& nameOrPath, Scheme& scheme, std::string& problem);

// A scheme in use for a scope: every system colour set to the scheme's, and
// at the end the colours that were set before.
class SchemeInUse {
 public:
  explicit SchemeInUse(const Scheme& scheme);
  ~SchemeInUse();
  SchemeInUse(const SchemeInUse&) = delete;
  SchemeInUse& operator=(const SchemeInUse&) = delete;

 private:
  COLORREF before_[schemeColours];
};

// The WCAG 2.1 contrast ratio of two colours, 1 to 21.
double contrastRatio(COLORREF a, COLORREF b);

}  // namespace standin
