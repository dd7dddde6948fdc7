// The high-contrast measure, on cells drawn in a scheme: every edge between
// two colours of a control's drawing stands out at 3:1 or better (4.5:1 where
// one side is a caption's colour), bevel lines that only decorate aside; each
// control's frame or glyph stands out from the window; and each state of a
// control looks other than its other states.
#pragma once

#include <string>
#include <vector>

#include "host/schemes.h"
#include "tools/gallery/gallery.h"

namespace gallery {

// The edges of a cell below their ratio, one line for each pair of colours.
std::vector<std::string> faintEdges(const DrawnCell& cell, const standin::Scheme& scheme);
// What of a control fades into the window, or "" when its edge stands out.
std::string missingEdge(const DrawnCell& cell, const standin::Scheme& scheme);
// The states of a control whose cells look alike, as "A and B".
std::vector<std::string> alikeStates(const std::vector<DrawnCell>& cells, const standin::Scheme& scheme);
// All of the measure's findings for the cells, each a line.
std::vector<std::string> contrastFindings(const std::vector<DrawnCell>& cells, const standin::Scheme& scheme);

}  // namespace gallery
