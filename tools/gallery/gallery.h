// The gallery sheet: labelled cells, each showing one control in one state.
// Each control's file (section_*.cpp) adds its cells with GALLERY_SECTION.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "host/host.h"

namespace gallery {

struct Sheet {
  standin::Host& host;
  standin::Window& window;
  bool themed;
  // Starts a new row of cells under a heading.
  void heading(const std::string& text);
  // A cell of the given content size with a label under it; `draw` places the
  // control at (left, top) and paints it.
  void cell(const std::string& label, int width, int height,
            const std::function<void(standin::Host&, int left, int top)>& draw);

  int x = 0, y = 0, rowHeight = 0;
};

using Section = void (*)(Sheet&);
struct SectionEntry {
  const char* name;
  int order;
  Section fn;
};
std::vector<SectionEntry>& sections();
struct Register {
  Register(const char* name, int order, Section fn) { sections().push_back({name, order, fn}); }
};

}  // namespace gallery

#define GALLERY_SECTION(name, order) \
  static void gallerySection_##name(gallery::Sheet&); \
  static gallery::Register galleryRegister_##name(#name, order, &gallerySection_##name); \
  static void gallerySection_##name(gallery::Sheet& sheet)
