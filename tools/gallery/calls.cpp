/*
 * Turns a recorded trace into text in a single pass. A table looked up by call name decides which
 * values are handles. Arguments and results share one map, which ties a returned handle to its
 * later uses, so calls must arrive in recorded order.
 */
#include "tools/gallery/calls.h"

#include <cstring>
#include <map>

namespace gallery {

namespace {

// Which arguments of a recorded call are handles (bit i: argument i), and
// whether its result is one.
struct HandleUse {
  const char* name;
  unsigned arguments;
  bool result;
};
const HandleUse handleUses[] = {
    {"CreatePen", 0, true},
    {"CreateSolidBrush", 0, true},
    {"CreateRectRgn", 0, true},
    {"CreateFontA", 0, true},
    {"SelectObject", 0b11, true},
    {"DeleteObject", 0b1, false},
    {"GetStockObject", 0, true},
    {"GetClipRgn", 0b11, false},
    {"SelectClipRgn", 0b1, false},
    {"FrameRect", 0b10000, false},  // the rectangle's four values, then the brush
    {"FillRect", 0b10000, false},
    {"GetParent", 0b1, true},
    {"GetClassNameA", 0b1, false},
    {"GetWindowRect", 0b1, false},
    {"ScreenToClient", 0b1, false},
    {"ClientToScreen", 0b1, false},
    {"CreatePopupMenu", 0, true},
    {"TrackPopupMenu", 0b10000, false},
    {"DestroyMenu", 0b1, false},
    {"LoadLibraryA", 0, true},
    {"GetProcAddress", 0b1, true},
    {"FreeLibrary", 0b1, false},
    {"OpenThemeData", 0b1, true},
    {"CloseThemeData", 0b1, false},
    {"DrawThemeBackground", 0b1, false},
    {"DrawThemeParentBackground", 0b1, false},
};

const HandleUse* handleUse(const std::string& name) {
  for (const HandleUse& u : handleUses)
    if (name == u.name) return &u;
  // An unlisted call is still written, but with plain numbers and no result.
  return nullptr;
}

}  // namespace

std::string normalisedCalls(const std::vector<interpose::Call>& trace) {
  std::map<long, int> names;  // handle -> its number in this cell
  auto handle = [&](long h) {
    // Zero takes no number, so a null result stays distinct from a handle.
    if (!h) return std::string("0");
    auto found = names.find(h);
    // Entries are never removed: a value reused after DeleteObject keeps its old number.
    if (found == names.end()) found = names.emplace(h, (int)names.size() + 1).first;
    return "h" + std::to_string(found->second);
  };
  std::string out;
  for (const interpose::Call& c : trace) {
    const HandleUse* use = handleUse(c.name);
    out += c.name;
    for (size_t i = 0; i < c.args.size(); ++i) {
      out += ' ';
      // The bound keeps the shift within the mask's width.
      if (use && i < 32 && (use->arguments >> i) & 1)
        out += handle(c.args[i]);
      else
        out += std::to_string(c.args[i]);
    }
    if (!c.text.empty()) out += " \"" + c.text + "\"";
    // Numbered after the arguments: SelectObject with 90 and 50 returning 70, first in a trace,
    // gives "h1 h2 -> h3".
    if (use && use->result) out += " -> " + handle(c.result);
    out += '\n';
  }
  return out;
}

}  // namespace gallery
