// Test fixture: a fresh stand-in host per test, checked at the end for locks
// given back, GDI objects deleted, DC state restored and theme handles closed.
#pragma once

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/host.h"

using standin::Control;
using standin::Host;
using standin::sysColor;

class HostTest : public ::testing::Test {
 protected:
  // Started in SetUp, unless deferStart() was called before (StartLater).
  void deferStart() { startAtOnce_ = false; }
  void SetUp() override;
  void TearDown() override;

  interpose::Interposer& trace() { return host.calls(); }
  Control& place(const std::string& cls, int left, int top, int width, int height,
                 standin::PlaceOptions options = {}) {
    return host.place(cls, left, top, width, height, options);
  }
  COLORREF pixel(int x, int y) { return host.mainWindow().pixel(x, y); }
  // The host log in order: the names of events fired and of receivers
  // notified, and the kind of everything else ("invalidate", "accelerator").
  std::vector<std::string> logged() const;

  // Every pixel of the main window that is not `except` still has the
  // background colour; returns the first that does not, as text.
  std::string untouchedOutside(const RECT& except, COLORREF background = kBackground);

  static constexpr COLORREF kBackground = RGB(0x12, 0x34, 0x56);
  Host host;

 private:
  bool startAtOnce_ = true;
};

// A fixture whose tests set the host up first (host.without(...), a version)
// and then call host.start() themselves:
//   using PopupArrowWithoutEnabled = StartLater<PopupArrowTest>;
template <class Fixture>
class StartLater : public Fixture {
 public:
  StartLater() { this->deferStart(); }
};

// Every pixel of `surface` outside all of `except` still has the background
// colour; returns the first that does not, as text.
std::string untouchedOutside(const standin::Offscreen& surface, const std::vector<RECT>& except, COLORREF background);

// Bounds that hold no pixel: empty, as while a window is resized to nothing,
// or inverted, as a sloppy host may hand them; for tables of cases.
struct BoundsSize {
  const char* name;
  int width, height;
};
std::vector<BoundsSize> emptyOrInvertedBounds();

// From now on a crash of this test program (an access violation, or the
// probe build's trap on signed overflow) ends it at once with `what` on
// stderr, rather than in the debugger.
void endTheProgramOnACrash(const char* what);

// Expected colours of a run of pixels, checked by one loop that names the
// first difference.
struct PixelRun {
  int x0, y0, dx, dy, count;
  COLORREF color;
};
std::string checkRuns(const standin::Window& w, const std::vector<PixelRun>& runs);
std::string describe(const interpose::Call& c);
