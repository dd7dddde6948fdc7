// The pictures the gallery draws into its cells and the playground offers by
// name in its property inspector and its form files: the same pixels in both,
// so a control set up in the playground can be compared with its gallery cell.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace pictures {

// A 16x16 folder on the button face colour: a tab, a body and a dark outline.
COLORREF folder(int x, int y);
// A 16x16 page with a folded corner and three lines of text, on the button face.
COLORREF page(int x, int y);
// A 24x24 picture of four coloured quarters.
COLORREF quarters(int x, int y);
// A checker of 4-pixel squares inside a red one-pixel edge, so that centring
// and the cut-off edges of a picture are visible.
COLORREF checker(int width, int height, int x, int y);
// A diagonal gradient with the same red edge: pinned at the top-left, the red
// edge shows on the left and top only.
COLORREF gradient(int width, int height, int x, int y);

// A picture offered by name, at a fixed size.
struct BuiltIn {
  const char* name;
  int width, height;
  COLORREF (*colorAt)(int x, int y);
};
const std::vector<BuiltIn>& builtIns();
const BuiltIn* builtIn(const std::string& name);  // null for an unknown name

}  // namespace pictures
