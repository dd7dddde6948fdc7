/*
 * Runs each test between a host start and a shutdown whose reported problems fail the test, and
 * gives tests their pixel checks and crash exit. The pixel checks scan until the first mismatch
 * and return it as text; an empty string means that all matched.
 */
#include "tests/support/fixture.h"

#include <cstdio>

void HostTest::SetUp() {
  // A crash (such as a touch of a destroyed control's data, whose pages the
  // host makes unreadable) ends the program at once, not in the debugger.
  endTheProgramOnACrash("the test program crashed");
  // The flag is read only here, so deferStart() must run earlier, as in StartLater's constructor;
  // a call from a test body comes too late.
  if (startAtOnce_) host.start();
}

void HostTest::TearDown() {
  std::vector<std::string> problems = host.shutdown();
  EXPECT_THAT(problems, ::testing::IsEmpty());
}

std::vector<std::string> HostTest::logged() const {
  std::vector<std::string> out;
  for (const standin::LogEntry& e : host.log)
    out.push_back(e.kind == standin::LogEntry::Event || e.kind == standin::LogEntry::Perform
                      ? e.name
                      : standin::kindName(e.kind));
  return out;
}

std::string HostTest::untouchedOutside(const RECT& except, COLORREF background) {
  const standin::Window& w = host.mainWindow();
  for (int y = 0; y < w.height; ++y)
    for (int x = 0; x < w.width; ++x) {
      POINT p = {x, y};
      // PtInRect leaves out the right and bottom edges: with left 2 and right 5, columns 2 to 4
      // are skipped and column 5 is checked.
      if (PtInRect(&except, p)) continue;
      if (w.pixel(x, y) != background) {
        char buf[128];
        snprintf(buf, sizeof buf, "pixel (%d, %d) is %s", x, y, standin::colorName(w.pixel(x, y)).c_str());
        return buf;
      }
    }
  return "";
}

std::string untouchedOutside(const standin::Offscreen& surface, const std::vector<RECT>& except,
                             COLORREF background) {
  for (int y = 0; y < surface.height; ++y)
    for (int x = 0; x < surface.width; ++x) {
      const POINT p = {x, y};
      bool excepted = false;
      // An empty or inverted rectangle contains no point and so excepts nothing.
      for (const RECT& r : except) excepted |= PtInRect(&r, p) != 0;
      if (excepted || surface.pixel(x, y) == background) continue;
      char buf[128];
      snprintf(buf, sizeof buf, "pixel (%d, %d) is %s", x, y, standin::colorName(surface.pixel(x, y)).c_str());
      return buf;
    }
  return "";
}

std::vector<BoundsSize> emptyOrInvertedBounds() {
  return {{"empty", 0, 0},        {"no_width", 0, 40},         {"no_height", 40, 0},
          {"inverted", -30, -20}, {"inverted_width", -30, 20}, {"inverted_height", 30, -20}};
}

namespace {
// Holds the caller's pointer, not a copy, so the text must live until the program ends.
const char* crashMessage = "";
LONG WINAPI reportCrash(EXCEPTION_POINTERS* e) {
  fprintf(stderr, "exception 0x%08lx: %s\n", e->ExceptionRecord->ExceptionCode, crashMessage);
  // Flushed first, because TerminateProcess runs no exit handlers that would do it.
  fflush(stderr);
  TerminateProcess(GetCurrentProcess(), 3);
  return EXCEPTION_EXECUTE_HANDLER;
}
}  // namespace

void endTheProgramOnACrash(const char* what) {
  crashMessage = what;
  SetUnhandledExceptionFilter(reportCrash);
}

std::string checkRuns(const standin::Window& w, const std::vector<PixelRun>& runs) {
  for (const PixelRun& r : runs)
    for (int i = 0; i < r.count; ++i) {
      // From (2, 5) with dx 1, dy 0 and count 3, this checks (2, 5), (3, 5) and (4, 5).
      int x = r.x0 + i * r.dx, y = r.y0 + i * r.dy;
      if (w.pixel(x, y) != r.color) {
        char buf[160];
        snprintf(buf, sizeof buf, "pixel (%d, %d) is %s, expected %s", x, y,
                 standin::colorName(w.pixel(x, y)).c_str(), standin::colorName(r.color).c_str());
        return buf;
      }
    }
  return "";
}

std::string describe(const interpose::Call& c) {
  std::string s = c.name + "(";
  // Name f, arguments 1 and 2 and text a give f(1, 2, "a"); an empty text is left out.
  for (size_t i = 0; i < c.args.size(); ++i) s += (i ? ", " : "") + std::to_string(c.args[i]);
  if (!c.text.empty()) s += (c.args.empty() ? "\"" : ", \"") + c.text + "\"";
  return s + ")";
}
