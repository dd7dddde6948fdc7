// Shared parts of the benchmark program: the stage the controls and their
// peers stand on, the bare-call peers, the report and the soak.
#pragma once

#include <windows.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "host/host.h"

namespace bench {

// A control placed at the window's corner with a redraw context of its size
// that is kept for the whole run, so that a measured redraw is the plugin's
// paint slot alone.
struct Placed {
  standin::Control* control = nullptr;
  standin::GraphicsObject* context = nullptr;
  int width = 0, height = 0;
  HDC dc() const { return context->dc; }
  void paint() const { control->record->behaviour->paint(control->instance(), context); }
};

// A Windows control drawn through WM_PRINTCLIENT into a memory DC over a
// 32-bit DIB of its size (an off-screen context of the host).
struct NativePeer {
  HWND hwnd = nullptr;
  standin::GraphicsObject* surface = nullptr;
  void paint() const { SendMessageW(hwnd, WM_PRINTCLIENT, (WPARAM)surface->dc, PRF_CLIENT | PRF_ERASEBKGND); }
};

enum class Look { Classic, Themed, Text };

// Measure: the product DLL, calling Windows directly. Count: the probe build
// with the interposer's trace on and every host service counted. Text: the
// probe build, for its text operations.
enum class Purpose { Measure, Count, Text };

// One pass of the run: a host with the plugin loaded and its controls placed,
// classic (the visual style off for the plugin and the peers) or themed. The
// interposer fakes the theme being off while the classic controls are
// created and is taken out before anything is measured, so that the plugin
// calls Windows directly.
class Stage {
 public:
  Stage(Look look, Purpose purpose);
  ~Stage();
  // Called once every subject is placed, before anything is measured.
  void ready();
  Look look;
  Purpose purpose;
  standin::Host host;
  HFONT peerFont = nullptr;  // the push button's font, the face the bevel button draws with
  std::map<std::string, Placed> subjects;
  std::map<std::string, NativePeer> natives;
  std::vector<std::string> problems;

  // At (left, top) of the stage's window, (0, 0) unless told.
  Placed& place(const std::string& key, const std::string& cls, int width, int height,
                const std::function<void(standin::Host&, standin::Control&)>& stored = {}, int left = 0, int top = 0);
  NativePeer& native(const std::string& key, const wchar_t* cls, const wchar_t* text, DWORD style, int width,
                     int height);
  const Placed& subject(const std::string& key) const { return subjects.at(key); }
};

Stage& stage();

// --- bare-call peers (peers.cpp) ----------------------------------------------
// Each draws, with the Windows calls alone, what one control's redraw draws
// into `dc` over `bounds`; `theme` is the class handle the control draws with.
struct BareBevel {
  int bevel;            // rings drawn: bevel + 1, none when themed
  bool themed;          // the toolbar button with the parent background
  HANDLE theme;         // "Toolbar"
  HWND control;         // the control's window, for the parent background
  const char* caption;  // UTF-8, as the host hands it over
  int length;
};
void bareBevelButton(HDC dc, const RECT& bounds, const BareBevel& b);
void bareSeparator(HDC dc, const RECT& bounds);
void barePlacard(HDC dc, const RECT& bounds);
void barePopupArrow(HDC dc, const RECT& bounds);
struct BareWell {
  void (*drawPicture)(HDC, void*, const Rect*, uint32_t);  // the host's drawPicturePrimitive
  void* picture;
  int pictureWidth, pictureHeight;
};
void bareImageWell(HDC dc, const RECT& bounds, const BareWell& w);
void bareDisclosureTriangle(HDC dc, const RECT& bounds);
void bareArrowsClassic(HDC dc, const RECT& bounds);
void bareArrowsThemed(HDC dc, const RECT& bounds, HANDLE spin);
void bareBusyFrame(HDC dc, const RECT& bounds, unsigned frame);

// --- results and the report (report.cpp) --------------------------------------
struct Timing {
  double ns = 0;      // median real time per call
  double spread = 0;  // coefficient of variation over the repetitions
};

struct Comparison {
  std::string label;
  std::string key;            // the subject's stage key, with its pass ("classic/bevel0")
  std::string subject, peer;  // benchmark names
  double goal = 0;            // 0: no goal, a figure to report
  std::string note;
  // Against a Windows control: the benchmark of the bare calls of the same
  // drawing, measured against that control in the same run and shown beside.
  std::string bare;
  // Filled in by the run.
  double ratio = 0;
  double bareRatio = 0;    // the bare calls against the peer; 0 when not measured
  bool allocates = false;  // the subject's redraw called the heap: the line fails
  double spread = 0;       // coefficient of variation of the ratio over the repetitions
  double subjectNs = 0, peerNs = 0;
  bool measured = false;
  bool pending = false;  // the subject draws nothing yet
  int samePicture = -1;  // bare peers: 1 when they draw what the control draws
};

struct CallCount {
  std::string subject;
  std::map<std::string, int> windowsCalls;  // per redraw
  std::map<std::string, int> hostCalls;     // per redraw
  std::map<std::string, long> heapCalls;    // per redraw: msvcrt malloc, calloc, realloc and free
  long heap() const {
    long n = 0;
    for (auto& kv : heapCalls) n += kv.second;
    return n;
  }
  std::vector<std::string> unnamed;  // Windows calls its description does not name
};

struct Results {
  std::map<std::string, Timing> timings;
  std::vector<Comparison> comparisons;
  std::vector<CallCount> calls;
  std::vector<std::string> notes;
  std::map<std::string, double> serverTrips;  // wineserver requests per redraw, by pass and key
  long dllBytes = 0;
  std::string loadAverage;  // the machine's, as the run started
};

void printTable(const Results& r);
bool writeJson(const Results& r, const std::string& path);
bool writeChart(const Results& r, const std::string& path);

// --- the soak (soak.cpp) ------------------------------------------------------
int soak(long rounds);
int trips();

}  // namespace bench
