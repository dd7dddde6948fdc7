// The gallery sheet: labelled cells, each showing one control in one state.
// Each control's file (section_*.cpp) adds its cells with GALLERY_SECTION.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "host/host.h"

namespace gallery {

// Where one cell's control stands on the sheet, the name its cropped picture
// gets in the docs (the heading's picture prefix and the label), how many
// times it is enlarged there, and whether the docs show only its themed look.
struct CellPlace {
  std::string name;
  RECT bounds;
  int scale;
  bool themedOnly;
  bool hasPicture;  // the cell's control shows a picture (an icon, an image)
};

// How a sheet is drawn: the classic look (visual style off), the visual
// style, or high contrast (the style on, Windows answering that high
// contrast is on) in whatever system colours are set.
enum class Look { classic, themed, highContrast };

struct Sheet {
  standin::Host& host;
  standin::Window& window;
  bool themed;  // the visual style is on (themed and high-contrast sheets)
  // Starts a new row of cells under a heading; `pictures` prefixes the names
  // of its cells' pictures in the docs, which are enlarged `scale` times.
  void heading(const std::string& text, const std::string& pictures, int scale = 2);
  // A cell of the given content size with a label under it; `draw` places the
  // control at (left, top) and paints it. A `themedOnly` cell shows a state
  // that only the visual style draws (the classic look would repeat another
  // cell's), so the docs get only its themed picture.
  void cell(const std::string& label, int width, int height,
            const std::function<void(standin::Host&, int left, int top)>& draw, bool themedOnly = false);

  int x = 0, y = 0, rowHeight = 0;
  std::string pictures;
  int scale = 2;
  std::vector<CellPlace> cells;
  // When set, called after each cell is drawn with the plugin's calls for it.
  std::function<void(const CellPlace&, const std::vector<interpose::Call>&)> traced;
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

// The default size of a class's record as the host registered it; 0 x 0 for a
// class it does not know.
SIZE defaultSize(const standin::Host& host, const char* className);

// A picture in memory: 8-bit red, green, blue per pixel, rows top to bottom.
struct Picture {
  std::string name;
  int width = 0, height = 0;
  std::vector<unsigned char> rgb;
};

// The two sheets, classic and themed, at 1:1 and enlarged four times.
// Problems (host violations, unwritable files) go to stderr; false if any.
bool writeSheets(const std::string& outDir);

// The sheet in high contrast, in the system colours set now, written as
// high-contrast-NAME.png and high-contrast-NAME-4x.png.
bool writeHighContrastSheets(const std::string& outDir, const std::string& name);

// One cell drawn in high contrast: the control with `margin` pixels of the
// sheet around it, and the text colours its drawing set for its captions.
struct DrawnCell {
  CellPlace place;
  Picture picture;
  int margin;
  std::vector<COLORREF> textColours;
};
// `look` draws them in another look, for a measure to compare.
std::vector<DrawnCell> highContrastCells(std::vector<std::string>& problems, Look look = Look::highContrast);

// One cropped picture per cell and look, for the docs: "<prefix>-<label>-classic"
// and "<prefix>-<label>-themed", each the cell's control with a small margin,
// enlarged as its heading says. A themed picture identical to its classic one
// is left out, and so is the classic picture of a themed-only cell. Problems
// are added to `problems`.
std::vector<Picture> docsPictures(std::vector<std::string>& problems);
bool writePng(const std::string& path, const Picture& picture);

// The plugin's Windows calls for every cell of both sheets, as
// normalisedCalls writes them, with Windows answering that high contrast is
// off: "classic/<cell>" and "themed/<cell>", in the order of the cells.
std::vector<std::pair<std::string, std::string>> cellCalls(std::vector<std::string>& problems);
// The plugin's calls for every cell of one sheet, as recorded, by cell name.
std::vector<std::pair<std::string, std::vector<interpose::Call>>> cellTraces(std::vector<std::string>& problems,
                                                                             Look look);

}  // namespace gallery

#define GALLERY_SECTION(name, order)                                                     \
  static void gallerySection_##name(gallery::Sheet&);                                    \
  static gallery::Register galleryRegister_##name(#name, order, &gallerySection_##name); \
  static void gallerySection_##name(gallery::Sheet& sheet)
