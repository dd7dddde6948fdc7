// Renders every control section onto two sheets, classic and themed, through
// the stand-in host, and writes them (and 4x enlarged copies) as PNG files.
#include "tools/gallery/gallery.h"

#include <algorithm>
#include <cstdio>
#include <string>

// The PNG writer is third-party code: its warnings are not ours to fix.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wunused-function"
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include "stb_image_write.h"
#pragma GCC diagnostic pop

namespace gallery {

namespace {
constexpr int sheetWidth = 1100;
constexpr int sheetHeight = 1500;
constexpr int margin = 12;
constexpr int labelHeight = 28;
constexpr COLORREF background = RGB(0xE4, 0xE4, 0xE0);

void drawText(standin::Window& w, int x, int y, int width, const std::string& text, bool bold) {
  HFONT font = CreateFontA(bold ? -13 : -11, 0, 0, 0, bold ? 700 : 400, 0, 0, 0, 0, 0, 0, 0, 0, "Tahoma");
  HGDIOBJ old = SelectObject(w.canvasDC, font);
  SetBkMode(w.canvasDC, TRANSPARENT);
  SetTextColor(w.canvasDC, RGB(0x30, 0x30, 0x30));
  RECT r = {x, y, x + width, y + labelHeight};
  DrawTextA(w.canvasDC, text.c_str(), -1, &r, (bold ? DT_LEFT : DT_CENTER) | DT_WORDBREAK | DT_NOPREFIX);
  SelectObject(w.canvasDC, old);
  DeleteObject(font);
}

bool writePng(const std::string& path, const standin::Window& w, int height, int scale) {
  int W = w.width * scale, Hh = height * scale;
  std::vector<unsigned char> rgb((size_t)W * Hh * 3);
  for (int y = 0; y < Hh; ++y)
    for (int x = 0; x < W; ++x) {
      COLORREF c = w.pixel(x / scale, y / scale);
      unsigned char* p = &rgb[((size_t)y * W + x) * 3];
      p[0] = GetRValue(c);
      p[1] = GetGValue(c);
      p[2] = GetBValue(c);
    }
  return stbi_write_png(path.c_str(), W, Hh, 3, rgb.data(), W * 3) != 0;
}
}  // namespace

std::vector<SectionEntry>& sections() {
  static std::vector<SectionEntry> list;
  return list;
}

void Sheet::heading(const std::string& text) {
  if (x > margin) {
    y += rowHeight + labelHeight + margin;
    x = margin;
    rowHeight = 0;
  }
  drawText(window, margin, y, sheetWidth - 2 * margin, text, true);
  HBRUSH line = CreateSolidBrush(RGB(0xA0, 0xA0, 0xA0));
  RECT r = {margin, y + 18, sheetWidth - margin, y + 19};
  FillRect(window.canvasDC, &r, line);
  DeleteObject(line);
  y += 26;
}

void Sheet::cell(const std::string& label, int width, int height,
                 const std::function<void(standin::Host&, int, int)>& draw) {
  int cellWidth = std::max(width, 72);
  if (x + cellWidth > sheetWidth - margin) {
    y += rowHeight + labelHeight + margin;
    x = margin;
    rowHeight = 0;
  }
  int left = x + (cellWidth - width) / 2;
  draw(host, left, y);
  drawText(window, x - 4, y + height + 3, cellWidth + 8, label, false);
  x += cellWidth + margin;
  rowHeight = std::max(rowHeight, height);
}

}  // namespace gallery

int main(int argc, char** argv) {
  std::string outDir = argc > 1 ? argv[1] : ".";
  std::sort(gallery::sections().begin(), gallery::sections().end(),
            [](const gallery::SectionEntry& a, const gallery::SectionEntry& b) { return a.order < b.order; });
  int status = 0;
  for (bool themed : {false, true}) {
    standin::Host host;
    host.calls().tracing = false;
    host.calls().themeOff = !themed;
    host.start();
    standin::Window& w = host.window(gallery::sheetWidth, gallery::sheetHeight, gallery::background);
    gallery::Sheet sheet{host, w, themed};
    sheet.x = gallery::margin;
    sheet.y = gallery::margin;
    gallery::drawText(w, gallery::margin, sheet.y, gallery::sheetWidth - 2 * gallery::margin,
                      themed ? "Bevelkit controls, visual style on" : "Bevelkit controls, classic look", true);
    sheet.y += 30;
    for (const gallery::SectionEntry& s : gallery::sections()) s.fn(sheet);
    int used = std::min(gallery::sheetHeight, sheet.y + sheet.rowHeight + gallery::labelHeight + gallery::margin);
    std::vector<std::string> problems = host.shutdown();
    for (const std::string& p : problems) fprintf(stderr, "gallery: %s\n", p.c_str());
    if (!problems.empty()) status = 1;
    std::string name = themed ? "themed" : "classic";
    for (int scale : {1, 4}) {
      std::string path = outDir + "/" + name + (scale == 1 ? "" : "-4x") + ".png";
      if (!gallery::writePng(path, w, used, scale)) {
        fprintf(stderr, "gallery: cannot write %s\n", path.c_str());
        status = 1;
      }
    }
  }
  return status;
}
