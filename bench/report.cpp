// The report: the table on standard output, results.json and the chart.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "bench/bench.h"

#include "tools/gallery/png_writer.h"

namespace bench {

namespace {

// A double, so that dividing the byte count by it keeps the fraction: 49152 bytes give 0.75.
constexpr double dllGoalBytes = 64 * 1024;

// Figure is a measured ratio that has no goal to be held to; NotMeasured has no ratio at all.
enum class Verdict { Met, Missed, Pending, Figure, NotMeasured };

// The order of the tests decides. Pending wins over everything, and a redraw that allocates is
// missed even at a ratio of 0.90 against a goal of 1.00, or with no goal at all. A ratio equal to
// its goal is met.
Verdict verdictOf(const Comparison& c) {
  if (c.pending) return Verdict::Pending;
  if (!c.measured) return Verdict::NotMeasured;
  if (c.allocates) return Verdict::Missed;  // whatever its figure: a redraw allocates nothing
  if (c.goal <= 0) return Verdict::Figure;
  return c.ratio <= c.goal ? Verdict::Met : Verdict::Missed;
}

// These words go to the table and also into results.json as each comparison's "result", so
// changing one changes the file's contents for whoever reads it.
const char* verdictName(Verdict v) {
  switch (v) {
    case Verdict::Met:
      return "met";
    case Verdict::Missed:
      return "MISSED";
    case Verdict::Pending:
      return "pending";
    case Verdict::Figure:
      return "figure";
    case Verdict::NotMeasured:
      return "not measured";
  }
  return "";
}

// Puts a backslash before each quote and backslash, so a label such as a "b" cannot end its JSON
// string early.
std::string escaped(const std::string& s) {
  std::string out;
  for (char ch : s) {
    if (ch == '"' || ch == '\\') out += '\\';
    out += ch;
  }
  return out;
}

// One bar of the chart: a comparison, or the DLL's size against its goal.
struct Bar {
  std::string label;
  // A goal of 0 or less means none: no mark is drawn for it.
  double ratio, goal;
  Verdict verdict;
  double bareRatio;  // the bare calls against the same Windows control; 0: none
};

// Comparisons that were not measured get no bar, so the chart can have fewer rows than the table.
// The DLL comes last and is left out when its size is 0.
std::vector<Bar> barsOf(const Results& r) {
  std::vector<Bar> bars;
  for (const Comparison& c : r.comparisons)
    if (c.measured) bars.push_back({c.label, c.ratio, c.goal, verdictOf(c), c.bareRatio});
  if (r.dllBytes) {
    double ratio = r.dllBytes / dllGoalBytes;
    bars.push_back({"shipped DLL size / 64 KB", ratio, 1.0, ratio <= 1.0 ? Verdict::Met : Verdict::Missed, 0});
  }
  return bars;
}

}  // namespace

// Times arrive in nanoseconds and are divided by 1000 for the "us" columns. The column widths are
// repeated in every format string below, so a change to one has to be made in all of them.
void printTable(const Results& r) {
  if (!r.loadAverage.empty()) printf("\nload average at the start of the run: %s\n", r.loadAverage.c_str());
  printf("\n%-54s %10s %10s %8s %6s %6s %7s  %s\n", "ratio (subject and peer measured in turns)", "subject us",
         "peer us", "ratio", "+-cv", "goal", "bare", "result");
  for (const Comparison& c : r.comparisons) {
    Verdict v = verdictOf(c);
    // The dash stays when there is no goal; the same pattern serves the bare figure.
    char goal[16] = "-";
    if (c.goal > 0) snprintf(goal, sizeof goal, "%.2f", c.goal);
    // Against a Windows control: the bare calls' own figure against it.
    char bare[16] = "-";
    if (c.bareRatio > 0) snprintf(bare, sizeof bare, "%.3fx", c.bareRatio);
    std::string extra;
    if (c.allocates) extra = ", its redraw calls the heap";
    // samePicture has three states: 0 for a different picture, above 0 for the same, below 0 for
    // not known. Only 0 is worth a remark here.
    if (c.samePicture == 0) extra += ", peer draws a different picture";
    if (!c.note.empty()) extra += " (" + c.note + ")";
    // A pending comparison has no figures, so its row shows dashes and the loop goes on before the
    // numbers are formatted.
    if (v == Verdict::Pending) {
      printf("%-54s %10s %10s %8s %6s %6s %7s  pending: the control draws nothing yet\n", c.label.c_str(), "-", "-",
             "-", "-", goal, "-");
      continue;
    }
    // The "x" and "%" signs take a column each, so the widths 7 and 5 here line up with 8 and 6 in
    // the heading. The spread is a fraction: 0.031 prints as 3.1%.
    printf("%-54s %10.2f %10.2f %7.3fx %5.1f%% %6s %7s  %s%s\n", c.label.c_str(), c.subjectNs / 1000, c.peerNs / 1000,
           c.ratio, c.spread * 100, goal, bare, verdictName(v), extra.c_str());
  }
  if (r.dllBytes)
    printf("%-54s %9.1fK %10s %8s %6s %5.0fK %7s  %s\n", "shipped DLL size (build/bevelkit.dll)", r.dllBytes / 1024.0,
           "-", "-", "-", dllGoalBytes / 1024, "-", r.dllBytes <= dllGoalBytes ? "met" : "MISSED");
  printf("(bare: the bare calls of the same drawing against the same Windows control, in the same run)\n");

  printf(
      "\nCalls per redraw: Windows calls (interposer), heap calls (msvcrt malloc, calloc, realloc and free;\n"
      "goal 0), host services (counted at the resolver), wineserver requests (Wine's server trace):\n");
  for (const CallCount& c : r.calls) {
    int windows = 0, host = 0;
    for (auto& kv : c.windowsCalls) windows += kv.second;
    for (auto& kv : c.hostCalls) host += kv.second;
    std::string unnamed;
    for (const std::string& u : c.unnamed) unnamed += (unnamed.empty() ? "" : ", ") + u;
    // The server counts are kept apart from the calls and matched by subject name. A subject
    // without an entry shows a question mark, not a zero.
    auto trips = r.serverTrips.find(c.subject);
    char server[32] = "  ? server";
    if (trips != r.serverTrips.end()) snprintf(server, sizeof server, "%5.1f server", trips->second);
    std::string heap;
    // Functions that were not called are left out, so the list reads like "2 malloc, 2 free".
    for (auto& kv : c.heapCalls)
      if (kv.second) heap += (heap.empty() ? "" : ", ") + std::to_string(kv.second) + " " + kv.first;
    // The string joined in the last argument is a temporary that lives until printf returns, so
    // its c_str() is good for the call.
    printf("  %-28s %3d Windows %3ld heap %3d host %s  %s%s%s%s\n", c.subject.c_str(), windows, c.heap(), host,
           server, c.heap() ? "MISSED: the redraw calls the heap (" : "met", heap.c_str(), c.heap() ? ")" : "",
           unnamed.empty() ? "" : ("; not in its drawing's call list: " + unnamed).c_str());
  }
  // Windows' own controls are picked out by words in their names, and only their server figure is
  // printed. A new peer with a server count but no entry in r.calls needs one of these words in
  // its name, or a further test, to show up.
  for (auto& kv : r.serverTrips)
    if (kv.first.find("comctl32") != std::string::npos || kv.first.find("push button") != std::string::npos ||
        kv.first.find("up-down") != std::string::npos)
      printf("  %-28s                              %5.1f server\n", kv.first.c_str(), kv.second);
  for (const std::string& n : r.notes) printf("note: %s\n", n.c_str());
}

// Written by hand, piece by piece, so each piece must leave the commas right for the next. False
// means the file could not be opened, and nothing is written then.
bool writeJson(const Results& r, const std::string& path) {
  FILE* f = fopen(path.c_str(), "w");
  if (!f) {
    fprintf(stderr, "bench: cannot write %s\n", path.c_str());
    return false;
  }
  fprintf(f, "{\n  \"load_average\": \"%s\",\n  \"timings_ns\": {\n", escaped(r.loadAverage).c_str());
  // Counts the entries written, so that all but the last get a comma. It is set back to 0 before
  // each later list; `j` does the same for the lists inside a subject.
  size_t i = 0;
  for (auto& kv : r.timings)
    fprintf(f, "    \"%s\": %.1f%s\n", escaped(kv.first).c_str(), kv.second.ns, ++i < r.timings.size() ? "," : "");
  fprintf(f, "  },\n  \"comparisons\": [\n");
  i = 0;
  for (const Comparison& c : r.comparisons) {
    fprintf(f, "    {\"label\": \"%s\", \"subject\": \"%s\", \"peer\": \"%s\", ", escaped(c.label).c_str(),
            escaped(c.subject).c_str(), escaped(c.peer).c_str());
    // Ratio and goal are always present, as null when there is none, so a reader can count on both
    // keys. The times appear only beside a real ratio.
    if (c.measured && !c.pending)
      fprintf(f, "\"ratio\": %.4f, \"ratio_cv\": %.4f, \"subject_ns\": %.1f, \"peer_ns\": %.1f, ", c.ratio, c.spread,
              c.subjectNs, c.peerNs);
    else
      fprintf(f, "\"ratio\": null, ");
    if (c.goal > 0)
      fprintf(f, "\"goal\": %.2f, ", c.goal);
    else
      fprintf(f, "\"goal\": null, ");
    if (c.bareRatio > 0) fprintf(f, "\"bare_calls_ratio\": %.4f, ", c.bareRatio);
    if (!c.key.empty()) fprintf(f, "\"redraw_calls_heap\": %s, ", c.allocates ? "true" : "false");
    // "result" is the one field with no comma after it. Fields before it end with a comma and the
    // optional ones after it begin with one, so any mix of them stays valid JSON.
    fprintf(f, "\"result\": \"%s\"", verdictName(verdictOf(c)));
    if (c.samePicture >= 0) fprintf(f, ", \"peer_draws_same_picture\": %s", c.samePicture ? "true" : "false");
    if (!c.note.empty()) fprintf(f, ", \"note\": \"%s\"", escaped(c.note).c_str());
    fprintf(f, "}%s\n", ++i < r.comparisons.size() ? "," : "");
  }
  // Unlike the table and the chart, this entry is written even for a size of 0, and its result is
  // then MISSED.
  fprintf(f, "  ],\n  \"dll\": {\"bytes\": %ld, \"goal_bytes\": %.0f, \"result\": \"%s\"},\n", r.dllBytes,
          dllGoalBytes, r.dllBytes && r.dllBytes <= dllGoalBytes ? "met" : "MISSED");
  fprintf(f, "  \"calls_per_redraw\": [\n");
  i = 0;
  for (const CallCount& c : r.calls) {
    fprintf(f, "    {\"subject\": \"%s\", \"windows\": {", escaped(c.subject).c_str());
    size_t j = 0;
    for (auto& kv : c.windowsCalls)
      fprintf(f, "\"%s\": %d%s", kv.first.c_str(), kv.second, ++j < c.windowsCalls.size() ? ", " : "");
    fprintf(f, "}, \"host\": {");
    j = 0;
    for (auto& kv : c.hostCalls)
      fprintf(f, "\"%s\": %d%s", kv.first.c_str(), kv.second, ++j < c.hostCalls.size() ? ", " : "");
    fprintf(f, "}, \"heap\": {");
    j = 0;
    for (auto& kv : c.heapCalls)
      fprintf(f, "\"%s\": %ld%s", kv.first.c_str(), kv.second, ++j < c.heapCalls.size() ? ", " : "");
    fprintf(f, "}, \"wineserver_requests\": ");
    auto trips = r.serverTrips.find(c.subject);
    // null tells a subject with no server count from one that made no requests, which would read
    // 0.00.
    if (trips != r.serverTrips.end())
      fprintf(f, "%.2f", trips->second);
    else
      fprintf(f, "null");
    fprintf(f, ", \"not_in_call_list\": [");
    j = 0;
    for (const std::string& u : c.unnamed) fprintf(f, "\"%s\"%s", u.c_str(), ++j < c.unnamed.size() ? ", " : "");
    fprintf(f, "]}%s\n", ++i < r.calls.size() ? "," : "");
  }
  fprintf(f, "  ],\n  \"notes\": [");
  i = 0;
  for (const std::string& n : r.notes) fprintf(f, "\"%s\"%s", escaped(n).c_str(), ++i < r.notes.size() ? ", " : "");
  fprintf(f, "]\n}\n");
  fclose(f);
  return true;
}

namespace {

// The chart's geometry: a label column, then the plot on a scale from 0 to
// `scale` (at least 1.25x, at most 2x, in whole quarters).
struct ChartLayout {
  // To the right of the plot come 170 pixels for the values, making the width 360 + 520 + 170 =
  // 1050. Ten rows give a height of 54 + 220 + 36 = 310.
  static constexpr int labelWidth = 360, plotWidth = 520, rowHeight = 22, top = 54, bottomMargin = 36;
  int width = 0, height = 0, rows = 0;
  double scale = 1.25;

  explicit ChartLayout(const std::vector<Bar>& bars) : rows((int)bars.size()) {
    width = labelWidth + plotWidth + 170;
    height = top + rowHeight * rows + bottomMargin;
    // The 1.08 leaves some air beyond the longest bar or goal. If the largest is 1.40, that makes
    // 1.512, which rounds up to the next quarter, 1.75. Bare ratios do not widen the scale.
    for (const Bar& b : bars) scale = std::max(scale, std::min(2.0, std::max(b.ratio, b.goal) * 1.08));
    scale = std::ceil(scale * 4) / 4;
  }
  // Values past the scale are held at the plot's right edge. On a scale of 2, a ratio of 1 lands
  // at 360 + 260 = 620, and 3 lands at 880 just as 2 does.
  int xOf(double v) const { return labelWidth + (int)std::lround(std::min(v, scale) / scale * plotWidth); }
  int rowTop(size_t i) const { return top + rowHeight * (int)i; }
};

// A 32-bit DIB in a memory DC with the chart's two fonts; everything it
// selects is selected back and deleted when it goes.
class ChartCanvas {
 public:
  ChartCanvas(int width, int height) : width_(width), height_(height) {
    BITMAPINFO bi = {};
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    bi.bmiHeader.biWidth = width;
    // A negative height puts the top row first in memory, the order rgb() copies in. At 32 bits a
    // pixel the rows need no padding, so the pixels can be read as one run.
    bi.bmiHeader.biHeight = -height;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    bi.bmiHeader.biCompression = BI_RGB;
    void* p = nullptr;
    bitmap_ = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &p, nullptr, 0);
    // The pixels belong to the bitmap, so this pointer is good only until the destructor deletes
    // it.
    bits_ = static_cast<const uint32_t*>(p);
    dc_ = CreateCompatibleDC(nullptr);
    oldBitmap_ = SelectObject(dc_, bitmap_);
    font_ = CreateFontA(-12, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, "Tahoma");
    bold_ = CreateFontA(-13, 0, 0, 0, FW_BOLD, 0, 0, 0, 0, 0, 0, 0, 0, "Tahoma");
    oldFont_ = SelectObject(dc_, font_);
    SetBkMode(dc_, TRANSPARENT);
  }
  ~ChartCanvas() {
    // Fonts and bitmap are selected out before they are deleted, since GDI objects must not be
    // deleted while a context holds them.
    SelectObject(dc_, oldFont_);
    DeleteObject(font_);
    DeleteObject(bold_);
    SelectObject(dc_, oldBitmap_);
    DeleteDC(dc_);
    DeleteObject(bitmap_);
  }
  // A copy would hold the same handles, and both destructors would delete them.
  ChartCanvas(const ChartCanvas&) = delete;
  ChartCanvas& operator=(const ChartCanvas&) = delete;

  // The choice lasts until the next call. The constructor has already kept the context's first
  // font, so the one replaced here needs no saving.
  void useBold(bool bold) { SelectObject(dc_, bold ? bold_ : font_); }
  void fill(int l, int t, int r, int b, COLORREF color) {
    RECT rc = {l, t, r, b};
    HBRUSH brush = CreateSolidBrush(color);
    FillRect(dc_, &rc, brush);
    DeleteObject(brush);
  }
  void text(int l, int t, int r, int b, const std::string& s, UINT flags, COLORREF color) {
    RECT rc = {l, t, r, b};
    SetTextColor(dc_, color);
    // DT_VCENTER works only together with DT_SINGLELINE, and DT_NOPREFIX keeps an ampersand in a
    // label from becoming an underline. Text is cut at the rectangle unless the caller passes
    // DT_NOCLIP.
    DrawTextA(dc_, s.c_str(), -1, &rc, flags | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
  }
  // The pixels as 8-bit RGB rows, for the PNG.
  std::vector<unsigned char> rgb() const {
    // GDI may hold drawing calls back in a batch, so they are flushed before the memory is read
    // directly.
    GdiFlush();
    std::vector<unsigned char> out((size_t)width_ * height_ * 3);
    for (int i = 0; i < width_ * height_; ++i) {
      // Each pixel is 0x00RRGGBB: the green of a met goal, 0x0046A050, comes out as the bytes 70,
      // 160, 80.
      out[i * 3 + 0] = (bits_[i] >> 16) & 0xFF;
      out[i * 3 + 1] = (bits_[i] >> 8) & 0xFF;
      out[i * 3 + 2] = bits_[i] & 0xFF;
    }
    return out;
  }

 private:
  int width_, height_;
  HBITMAP bitmap_;
  const uint32_t* bits_;
  HDC dc_;
  HGDIOBJ oldBitmap_, oldFont_;
  HFONT font_, bold_;
};

void drawHeading(ChartCanvas& c, const ChartLayout& l, const Results& r) {
  // Paints the whole canvas white, so the heading has to be drawn before anything else.
  c.fill(0, 0, l.width, l.height, RGB(255, 255, 255));
  c.useBold(true);
  c.text(12, 8, l.width, 28,
         "Bevelkit: ratios against peers measured in the same run (lower is better; | is the goal)", DT_LEFT,
         RGB(30, 30, 30));
  // The normal font set here stays selected for the grid's labels and the bars.
  c.useBold(false);
  std::string legend =
      "green: goal met    red: goal missed    grey: a figure without a goal    thin: the bare calls vs the same "
      "Windows control";
  if (!r.loadAverage.empty()) legend += "    load average at start: " + r.loadAverage;
  c.text(12, 26, l.width - 12, 42, legend, DT_LEFT, RGB(90, 90, 90));
}

// A line per quarter, labelled per half.
void drawGrid(ChartCanvas& c, const ChartLayout& l) {
  // The scale is a whole number of quarters, so 1.5 gives seven lines, 0 to 6. Whole multiples get
  // the darker grey, and the labels read 0.0x, 0.5x, 1.0x and so on.
  for (int q = 0; q <= (int)std::lround(l.scale * 4); ++q) {
    const double v = q / 4.0;
    const int x = l.xOf(v);
    c.fill(x, l.top - 4, x + 1, l.rowTop(l.rows), q % 4 == 0 ? RGB(170, 170, 170) : RGB(228, 228, 228));
    if (q % 2 == 0) {
      char s[16];
      snprintf(s, sizeof s, "%.1fx", v);
      c.text(x - 30, l.height - l.bottomMargin + 6, x + 30, l.height - 10, s, DT_CENTER, RGB(90, 90, 90));
    }
  }
}

// A bar's row: its label, the bar in its verdict's colour (broken when it runs
// past the scale), the goal's mark, the bare calls' thin bar and the values.
void drawBar(ChartCanvas& c, const ChartLayout& l, const Bar& b, int y) {
  const int rowHeight = l.rowHeight, labelWidth = l.labelWidth;
  c.text(8, y, labelWidth - 8, y + rowHeight, b.label, DT_RIGHT | DT_NOCLIP, RGB(30, 30, 30));
  COLORREF color = b.verdict == Verdict::Met      ? RGB(70, 160, 80)
                   : b.verdict == Verdict::Missed ? RGB(205, 60, 50)
                                                  : RGB(150, 150, 150);
  // Even a ratio near 0 gets a bar one pixel wide.
  const int end = std::max(l.xOf(b.ratio), labelWidth + 1);
  c.fill(labelWidth, y + 5, end, y + rowHeight - 5, color);
  // A white gap of four pixels near the edge, drawn over the bar, shows that it goes on past the
  // scale.
  if (b.ratio > l.scale) c.fill(end - 24, y + 5, end - 20, y + rowHeight - 5, RGB(255, 255, 255));  // the break
  // Drawn after the bar, so the three-pixel mark shows on top of it.
  if (b.goal > 0) {
    const int x = l.xOf(b.goal);
    c.fill(x - 1, y + 1, x + 2, y + rowHeight - 1, RGB(0, 0, 0));
  }
  // In a row of 22 pixels the main bar covers 5 to 16 and this one 15 to 17, so it overlaps the
  // lower edge and stands out one pixel below it.
  if (b.bareRatio > 0)
    c.fill(labelWidth, y + rowHeight - 7, std::max(l.xOf(b.bareRatio), labelWidth + 1), y + rowHeight - 4,
           RGB(40, 40, 40));
  char value[48];
  if (b.bareRatio > 0)
    snprintf(value, sizeof value, "%.2fx (bare %.2fx)", b.ratio, b.bareRatio);
  else
    snprintf(value, sizeof value, "%.2fx", b.ratio);
  // The value starts four pixels past whichever reaches furthest: the bar, the thin bar or the
  // goal's mark. That is 886 at most, so its 160 pixels still fit in the width of 1050.
  const int at = std::max(std::max(end, l.xOf(b.bareRatio)), b.goal > 0 ? l.xOf(b.goal) + 2 : 0) + 4;
  c.text(at, y, at + 160, y + rowHeight, value, DT_LEFT, RGB(30, 30, 30));
}

}  // namespace

// One horizontal bar per figure on a common scale, the goal a black mark
// across the bar's row; green met, red missed, grey a figure without a goal.
// Against a Windows control, a thin dark bar under it is the bare calls'
// figure against the same control. The scale stops at 2x so that one far-off
// figure does not flatten the rest: a longer bar runs to the edge, broken,
// with its value beside it.
bool writeChart(const Results& r, const std::string& path) {
  const std::vector<Bar> bars = barsOf(r);
  const ChartLayout layout(bars);
  std::vector<unsigned char> rgb;
  {
    // The canvas lives only in this block: its pixels are copied out first, and its GDI objects
    // are gone before the file is written.
    ChartCanvas canvas(layout.width, layout.height);
    drawHeading(canvas, layout, r);
    // The grid goes down before the bars, so they cover its lines.
    drawGrid(canvas, layout);
    for (size_t i = 0; i < bars.size(); ++i) drawBar(canvas, layout, bars[i], layout.rowTop(i));
    rgb = canvas.rgb();
  }
  const bool ok = writeRgbPng(path, layout.width, layout.height, rgb.data());
  if (!ok) fprintf(stderr, "bench: cannot write %s\n", path.c_str());
  return ok;
}

}  // namespace bench
