// Renders every control section onto two sheets, classic and themed, through
// the stand-in host: as PNG sheets (and 4x enlarged copies), or cropped into
// one picture per cell and look for the docs.
#include "tools/gallery/gallery.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <set>
#include <string>

#include "tools/gallery/calls.h"
#include "tools/gallery/png_writer.h"

namespace gallery {

namespace {
constexpr int sheetWidth = 1100;
// Tall enough for every cell (the docs crop them all); a written sheet is cut
// to the height its cells use.
constexpr int sheetHeight = 2200;
constexpr int margin = 12;
constexpr int labelHeight = 28;
// Background kept around a control in its docs picture: less than the gap to
// the label under the cell, so no label text is cut into it.
constexpr int docsMargin = 3;

// Sheets are in the window colours of the scheme, as a program's window is.
void drawText(standin::Window& w, int x, int y, int width, const std::string& text, bool bold) {
  HFONT font = CreateFontA(bold ? -13 : -11, 0, 0, 0, bold ? 700 : 400, 0, 0, 0, 0, 0, 0, 0, 0, "Tahoma");
  HGDIOBJ old = SelectObject(w.canvasDC, font);
  SetBkMode(w.canvasDC, TRANSPARENT);
  SetTextColor(w.canvasDC, GetSysColor(COLOR_WINDOWTEXT));
  RECT r = {x, y, x + width, y + labelHeight};
  DrawTextA(w.canvasDC, text.c_str(), -1, &r, (bold ? DT_LEFT : DT_CENTER) | DT_WORDBREAK | DT_NOPREFIX);
  SelectObject(w.canvasDC, old);
  DeleteObject(font);
}

// The part `r` of the window, each pixel repeated `scale` times across and down.
Picture crop(const standin::Window& w, RECT r, int scale) {
  Picture p;
  p.width = (r.right - r.left) * scale;
  p.height = (r.bottom - r.top) * scale;
  p.rgb.resize((size_t)p.width * p.height * 3);
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < p.width; ++x) {
      COLORREF c = w.pixel(r.left + x / scale, r.top + y / scale);
      unsigned char* px = &p.rgb[((size_t)y * p.width + x) * 3];
      px[0] = GetRValue(c);
      px[1] = GetGValue(c);
      px[2] = GetBValue(c);
    }
  return p;
}

// A file name from a label: lower-case letters and digits, words joined by
// hyphens; a minus sign before a number is spelled out, so "Bevel -1" and
// "Bevel 1" stay apart.
std::string slug(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    const unsigned char c = text[i];
    const bool minus =
        c == '-' && i + 1 < text.size() && isdigit((unsigned char)text[i + 1]) && (i == 0 || text[i - 1] == ' ');
    if (minus) {
      if (!out.empty() && out.back() != '-') out += '-';
      out += "minus-";
    } else if (isalnum(c)) {
      out += (char)tolower(c);
    } else if (!out.empty() && out.back() != '-') {
      out += '-';
    }
  }
  while (!out.empty() && out.back() == '-') out.pop_back();
  return out;
}

// Renders every section onto a sheet in one look, then shuts the host down and
// hands the sheet to `use` (how many rows it filled, and its window).
void renderSheet(Look look, int height, std::vector<std::string>& problems,
                 const std::function<void(const Sheet&, const standin::Window&, int used)>& use,
                 const std::function<void(const CellPlace&, const std::vector<interpose::Call>&)>& traced = {},
                 const std::string& title = "") {
  std::sort(sections().begin(), sections().end(),
            [](const SectionEntry& a, const SectionEntry& b) { return a.order < b.order; });
  standin::Host host;
  host.calls().tracing = false;
  host.calls().themeOff = look == Look::classic;
  host.calls().forceHighContrast = true;
  host.calls().highContrast = look == Look::highContrast;
  host.start();
  standin::Window& w = host.window(sheetWidth, height, GetSysColor(COLOR_WINDOW));
  Sheet sheet{host, w, look != Look::classic};
  sheet.traced = traced;
  sheet.x = margin;
  sheet.y = margin;
  const char* named = look == Look::themed ? "Bevelkit controls, visual style on" : "Bevelkit controls, classic look";
  drawText(w, margin, sheet.y, sheetWidth - 2 * margin, title.empty() ? named : title, true);
  sheet.y += 30;
  for (const SectionEntry& s : sections()) s.fn(sheet);
  const int used = std::min(height, sheet.y + sheet.rowHeight + labelHeight + margin);
  for (const std::string& p : host.shutdown()) problems.push_back(p);
  use(sheet, w, used);
}

}  // namespace

std::vector<SectionEntry>& sections() {
  static std::vector<SectionEntry> list;
  return list;
}

void Sheet::heading(const std::string& text, const std::string& prefix, int enlarged) {
  if (x > margin) {
    y += rowHeight + labelHeight + margin;
    x = margin;
    rowHeight = 0;
  }
  drawText(window, margin, y, sheetWidth - 2 * margin, text, true);
  HBRUSH line = CreateSolidBrush(GetSysColor(COLOR_GRAYTEXT));
  RECT r = {margin, y + 18, sheetWidth - margin, y + 19};
  FillRect(window.canvasDC, &r, line);
  DeleteObject(line);
  y += 26;
  pictures = prefix;
  scale = enlarged;
}

void Sheet::cell(const std::string& label, int width, int height,
                 const std::function<void(standin::Host&, int, int)>& draw, bool themedOnly) {
  int cellWidth = std::max(width, 72);
  if (x + cellWidth > sheetWidth - margin) {
    y += rowHeight + labelHeight + margin;
    x = margin;
    rowHeight = 0;
  }
  int left = x + (cellWidth - width) / 2;
  if (traced) {
    host.calls().clearTrace();
    host.calls().tracing = true;
  }
  const int picturesBefore = host.picturesMade;
  draw(host, left, y);
  cells.push_back({slug(pictures + " " + label), RECT{left, y, left + width, y + height}, scale, themedOnly,
                   host.picturesMade != picturesBefore});
  if (traced) {
    host.calls().tracing = false;
    traced(cells.back(), host.calls().trace);
    host.calls().clearTrace();
  }
  drawText(window, x - 4, y + height + 3, cellWidth + 8, label, false);
  x += cellWidth + margin;
  rowHeight = std::max(rowHeight, height);
}

bool writePng(const std::string& path, const Picture& p) {
  return writeRgbPng(path, p.width, p.height, p.rgb.data());
}

namespace {

// Renders one sheet and writes it as NAME.png and NAME-4x.png.
bool writeSheet(const std::string& outDir, const std::string& name, Look look, const std::string& title = "") {
  bool ok = true;
  std::vector<std::string> problems;
  auto write = [&](const Sheet&, const standin::Window& w, int used) {
    for (int scale : {1, 4}) {
      const std::string path = outDir + "/" + name + (scale == 1 ? "" : "-4x") + ".png";
      if (!writePng(path, crop(w, RECT{0, 0, w.width, used}, scale))) {
        fprintf(stderr, "gallery: cannot write %s\n", path.c_str());
        ok = false;
      }
    }
  };
  renderSheet(look, sheetHeight, problems, write, {}, title);
  for (const std::string& p : problems) fprintf(stderr, "gallery: %s\n", p.c_str());
  return ok && problems.empty();
}

}  // namespace

bool writeSheets(const std::string& outDir) {
  const bool classic = writeSheet(outDir, "classic", Look::classic);
  return writeSheet(outDir, "themed", Look::themed) && classic;
}

bool writeHighContrastSheets(const std::string& outDir, const std::string& name) {
  return writeSheet(outDir, "high-contrast-" + name, Look::highContrast,
                    "Bevelkit controls, high contrast (" + name + ")");
}

std::vector<DrawnCell> highContrastCells(std::vector<std::string>& problems, Look look) {
  constexpr int cellMargin = 2;
  std::vector<DrawnCell> drawn;
  std::vector<std::vector<COLORREF>> textColours;
  auto traced = [&](const CellPlace&, const std::vector<interpose::Call>& calls) {
    // The colour each caption is drawn in: the last one set before its DrawText.
    std::vector<COLORREF> colours;
    COLORREF colour = CLR_INVALID;
    for (const interpose::Call& c : calls) {
      if (c.name == "SetTextColor") colour = (COLORREF)c.arg(0);
      if ((c.name == "DrawTextA" || c.name == "DrawTextW") && colour != CLR_INVALID) colours.push_back(colour);
    }
    textColours.push_back(colours);
  };
  auto crops = [&](const Sheet& sheet, const standin::Window& w, int) {
    for (size_t i = 0; i < sheet.cells.size(); ++i) {
      RECT r = sheet.cells[i].bounds;
      InflateRect(&r, cellMargin, cellMargin);
      drawn.push_back({sheet.cells[i], crop(w, r, 1), cellMargin, textColours[i]});
    }
  };
  renderSheet(look, sheetHeight, problems, crops, traced);
  return drawn;
}

std::vector<Picture> docsPictures(std::vector<std::string>& problems) {
  // Both looks of every cell, in the order of the cells.
  std::vector<CellPlace> places;
  std::vector<Picture> looks[2];
  for (bool isThemed : {false, true}) {
    auto crops = [&](const Sheet& sheet, const standin::Window& w, int used) {
      if (used >= sheetHeight) problems.push_back("the docs sheet is too short for every cell");
      std::set<std::string> names;
      for (const CellPlace& c : sheet.cells) {
        if (!names.insert(c.name).second) problems.push_back("two cells are both named " + c.name);
        RECT r = c.bounds;
        InflateRect(&r, docsMargin, docsMargin);
        Picture p = crop(w, r, c.scale);
        p.name = c.name + (isThemed ? "-themed" : "-classic");
        looks[isThemed].push_back(std::move(p));
      }
      if (!isThemed) places = sheet.cells;
    };
    renderSheet(isThemed ? Look::themed : Look::classic, sheetHeight, problems, crops);
  }
  if (looks[0].size() != looks[1].size()) problems.push_back("the classic and themed sheets have other cells");
  std::vector<Picture> all;
  for (size_t i = 0; i < places.size() && i < looks[1].size(); ++i)
    if (!places[i].themedOnly) all.push_back(looks[0][i]);
  for (size_t i = 0; i < places.size() && i < looks[1].size(); ++i) {
    const Picture &classic = looks[0][i], &themed = looks[1][i];
    const bool same = classic.width == themed.width && classic.height == themed.height && classic.rgb == themed.rgb;
    if (places[i].themedOnly || !same) all.push_back(std::move(looks[1][i]));
  }
  return all;
}

std::vector<std::pair<std::string, std::vector<interpose::Call>>> cellTraces(std::vector<std::string>& problems,
                                                                             Look look) {
  std::vector<std::pair<std::string, std::vector<interpose::Call>>> all;
  auto traced = [&](const CellPlace& cell, const std::vector<interpose::Call>& calls) {
    all.emplace_back(cell.name, calls);
  };
  renderSheet(
      look, sheetHeight, problems, [](const Sheet&, const standin::Window&, int) {}, traced);
  return all;
}

std::vector<std::pair<std::string, std::string>> cellCalls(std::vector<std::string>& problems) {
  std::vector<std::pair<std::string, std::string>> all;
  for (Look look : {Look::classic, Look::themed})
    for (const auto& [name, calls] : cellTraces(problems, look))
      all.emplace_back(std::string(look == Look::themed ? "themed/" : "classic/") + name, normalisedCalls(calls));
  return all;
}

SIZE defaultSize(const standin::Host& host, const char* className) {
  const ControlDefinition* r = host.record(className);
  return r ? SIZE{(LONG)r->defaultWidth, (LONG)r->defaultHeight} : SIZE{0, 0};
}

}  // namespace gallery
