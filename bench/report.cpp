// The report: the table on standard output, results.json and the chart.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "bench/bench.h"

#include "tools/gallery/png_writer.h"

namespace bench {

namespace {

constexpr double dllGoalBytes = 64 * 1024;

enum class Verdict { Met, Missed, Pending, Figure, NotMeasured };

Verdict verdictOf(const Comparison& c) {
  if (c.pending) return Verdict::Pending;
  if (!c.measured) return Verdict::NotMeasured;
  if (c.allocates) return Verdict::Missed;  // whatever its figure: a redraw allocates nothing
  if (c.goal <= 0) return Verdict::Figure;
  return c.ratio <= c.goal ? Verdict::Met : Verdict::Missed;
}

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
  double ratio, goal;
  Verdict verdict;
  double bareRatio;  // the bare calls against the same Windows control; 0: none
};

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

void printTable(const Results& r) {
  if (!r.loadAverage.empty()) printf("\nload average at the start of the run: %s\n", r.loadAverage.c_str());
  printf("\n%-54s %10s %10s %8s %6s %6s %7s  %s\n", "ratio (subject and peer measured in turns)", "subject us",
         "peer us", "ratio", "+-cv", "goal", "bare", "result");
  for (const Comparison& c : r.comparisons) {
    Verdict v = verdictOf(c);
    char goal[16] = "-";
    if (c.goal > 0) snprintf(goal, sizeof goal, "%.2f", c.goal);
    // Against a Windows control: the bare calls' own figure against it.
    char bare[16] = "-";
    if (c.bareRatio > 0) snprintf(bare, sizeof bare, "%.3fx", c.bareRatio);
    std::string extra;
    if (c.allocates) extra = ", its redraw calls the heap";
    if (c.samePicture == 0) extra += ", peer draws a different picture";
    if (!c.note.empty()) extra += " (" + c.note + ")";
    if (v == Verdict::Pending) {
      printf("%-54s %10s %10s %8s %6s %6s %7s  pending: the control draws nothing yet\n", c.label.c_str(), "-", "-",
             "-", "-", goal, "-");
      continue;
    }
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
    auto trips = r.serverTrips.find(c.subject);
    char server[32] = "  ? server";
    if (trips != r.serverTrips.end()) snprintf(server, sizeof server, "%5.1f server", trips->second);
    std::string heap;
    for (auto& kv : c.heapCalls)
      if (kv.second) heap += (heap.empty() ? "" : ", ") + std::to_string(kv.second) + " " + kv.first;
    printf("  %-28s %3d Windows %3ld heap %3d host %s  %s%s%s%s\n", c.subject.c_str(), windows, c.heap(), host,
           server, c.heap() ? "MISSED: the redraw calls the heap (" : "met", heap.c_str(), c.heap() ? ")" : "",
           unnamed.empty() ? "" : ("; not in its drawing's call list: " + unnamed).c_str());
  }
  for (auto& kv : r.serverTrips)
    if (kv.first.find("comctl32") != std::string::npos || kv.first.find("push button") != std::string::npos ||
        kv.first.find("up-down") != std::string::npos)
      printf("  %-28s                              %5.1f server\n", kv.first.c_str(), kv.second);
  for (const std::string& n : r.notes) printf("note: %s\n", n.c_str());
}

bool writeJson(const Results& r, const std::string& path) {
  FILE* f = fopen(path.c_str(), "w");
  if (!f) {
    fprintf(stderr, "bench: cannot write %s\n", path.c_str());
    return false;
  }
  fprintf(f, "{\n  \"load_average\": \"%s\",\n  \"timings_ns\": {\n", escaped(r.loadAverage).c_str());
  size_t i = 0;
  for (auto& kv : r.timings)
    fprintf(f, "    \"%s\": %.1f%s\n", escaped(kv.first).c_str(), kv.second.ns, ++i < r.timings.size() ? "," : "");
  fprintf(f, "  },\n  \"comparisons\": [\n");
  i = 0;
  for (const Comparison& c : r.comparisons) {
    fprintf(f, "    {\"label\": \"%s\", \"subject\": \"%s\", \"peer\": \"%s\", ", escaped(c.label).c_str(),
            escaped(c.subject).c_str(), escaped(c.peer).c_str());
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
    fprintf(f, "\"result\": \"%s\"", verdictName(verdictOf(c)));
    if (c.samePicture >= 0) fprintf(f, ", \"peer_draws_same_picture\": %s", c.samePicture ? "true" : "false");
    if (!c.note.empty()) fprintf(f, ", \"note\": \"%s\"", escaped(c.note).c_str());
    fprintf(f, "}%s\n", ++i < r.comparisons.size() ? "," : "");
  }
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

// One horizontal bar per figure on a common scale, the goal a black mark
// across the bar's row; green met, red missed, grey a figure without a goal.
// Against a Windows control, a thin dark bar under it is the bare calls'
// figure against the same control. The scale stops at 2x so that one far-off
// figure does not flatten the rest: a longer bar runs to the edge, broken,
// with its value beside it.
bool writeChart(const Results& r, const std::string& path) {
  const std::vector<Bar> bars = barsOf(r);
  const int labelWidth = 360, plotWidth = 520, rowHeight = 22, top = 54, bottomMargin = 36;
  const int width = labelWidth + plotWidth + 170, height = top + rowHeight * (int)bars.size() + bottomMargin;
  double scale = 1.25;
  for (const Bar& b : bars) scale = std::max(scale, std::min(2.0, std::max(b.ratio, b.goal) * 1.08));
  scale = std::ceil(scale * 4) / 4;  // whole quarters
  auto xOf = [&](double v) { return labelWidth + (int)std::lround(std::min(v, scale) / scale * plotWidth); };

  BITMAPINFO bi = {};
  bi.bmiHeader.biSize = sizeof bi.bmiHeader;
  bi.bmiHeader.biWidth = width;
  bi.bmiHeader.biHeight = -height;
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  bi.bmiHeader.biCompression = BI_RGB;
  void* p = nullptr;
  HBITMAP bitmap = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &p, nullptr, 0);
  const uint32_t* bits = static_cast<uint32_t*>(p);
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ oldBitmap = SelectObject(dc, bitmap);
  HFONT font = CreateFontA(-12, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, "Tahoma");
  HFONT bold = CreateFontA(-13, 0, 0, 0, FW_BOLD, 0, 0, 0, 0, 0, 0, 0, 0, "Tahoma");
  HGDIOBJ oldFont = SelectObject(dc, bold);
  SetBkMode(dc, TRANSPARENT);
  auto fill = [&](int l, int t, int rr, int b, COLORREF color) {
    RECT rc = {l, t, rr, b};
    HBRUSH brush = CreateSolidBrush(color);
    FillRect(dc, &rc, brush);
    DeleteObject(brush);
  };
  auto text = [&](int l, int t, int rr, int b, const std::string& s, UINT flags, COLORREF color) {
    RECT rc = {l, t, rr, b};
    SetTextColor(dc, color);
    DrawTextA(dc, s.c_str(), -1, &rc, flags | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
  };

  fill(0, 0, width, height, RGB(255, 255, 255));
  text(12, 8, width, 28, "Bevelkit: ratios against peers measured in the same run (lower is better; | is the goal)",
       DT_LEFT, RGB(30, 30, 30));
  SelectObject(dc, font);
  std::string legend =
      "green: goal met    red: goal missed    grey: a figure without a goal    thin: the bare calls vs the same "
      "Windows control";
  if (!r.loadAverage.empty()) legend += "    load average at start: " + r.loadAverage;
  text(12, 26, width - 12, 42, legend, DT_LEFT, RGB(90, 90, 90));
  SelectObject(dc, font);
  // Grid: a line per quarter, labelled per half.
  for (int q = 0; q <= (int)std::lround(scale * 4); ++q) {
    const double v = q / 4.0;
    const int x = xOf(v);
    fill(x, top - 4, x + 1, top + rowHeight * (int)bars.size(), q % 4 == 0 ? RGB(170, 170, 170) : RGB(228, 228, 228));
    if (q % 2 == 0) {
      char s[16];
      snprintf(s, sizeof s, "%.1fx", v);
      text(x - 30, height - bottomMargin + 6, x + 30, height - 10, s, DT_CENTER, RGB(90, 90, 90));
    }
  }
  for (size_t i = 0; i < bars.size(); ++i) {
    const Bar& b = bars[i];
    const int y = top + rowHeight * (int)i;
    text(8, y, labelWidth - 8, y + rowHeight, b.label, DT_RIGHT | DT_NOCLIP, RGB(30, 30, 30));
    COLORREF color = b.verdict == Verdict::Met      ? RGB(70, 160, 80)
                     : b.verdict == Verdict::Missed ? RGB(205, 60, 50)
                                                    : RGB(150, 150, 150);
    const int end = std::max(xOf(b.ratio), labelWidth + 1);
    fill(labelWidth, y + 5, end, y + rowHeight - 5, color);
    if (b.ratio > scale) fill(end - 24, y + 5, end - 20, y + rowHeight - 5, RGB(255, 255, 255));  // the break
    if (b.goal > 0) {
      const int x = xOf(b.goal);
      fill(x - 1, y + 1, x + 2, y + rowHeight - 1, RGB(0, 0, 0));
    }
    if (b.bareRatio > 0)
      fill(labelWidth, y + rowHeight - 7, std::max(xOf(b.bareRatio), labelWidth + 1), y + rowHeight - 4,
           RGB(40, 40, 40));
    char value[48];
    if (b.bareRatio > 0)
      snprintf(value, sizeof value, "%.2fx (bare %.2fx)", b.ratio, b.bareRatio);
    else
      snprintf(value, sizeof value, "%.2fx", b.ratio);
    const int at = std::max(std::max(end, xOf(b.bareRatio)), b.goal > 0 ? xOf(b.goal) + 2 : 0) + 4;
    text(at, y, at + 160, y + rowHeight, value, DT_LEFT, RGB(30, 30, 30));
  }
  GdiFlush();

  std::vector<unsigned char> rgb((size_t)width * height * 3);
  for (int i = 0; i < width * height; ++i) {
    rgb[i * 3 + 0] = (bits[i] >> 16) & 0xFF;
    rgb[i * 3 + 1] = (bits[i] >> 8) & 0xFF;
    rgb[i * 3 + 2] = bits[i] & 0xFF;
  }
  SelectObject(dc, oldFont);
  DeleteObject(font);
  DeleteObject(bold);
  SelectObject(dc, oldBitmap);
  DeleteDC(dc);
  const bool ok = writeRgbPng(path, width, height, rgb.data());
  DeleteObject(bitmap);
  if (!ok) fprintf(stderr, "bench: cannot write %s\n", path.c_str());
  return ok;
}

}  // namespace bench
