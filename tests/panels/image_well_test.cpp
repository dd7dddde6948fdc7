// ImageWell: the sunken well and its picture on the real GDI, the picture's
// holds, and the mouse events.
#include "tests/panels/expected_image.h"
#include "tests/support/fixture.h"

namespace {

// Instance-data offsets, as the host reads them: the picture's description
// the host fills while Image is held (width at its byte 8, height at 12), and
// the Image field.
enum Field : uint32_t {
  Description = 4,
  DescriptionWidth = Description + 8,
  DescriptionHeight = Description + 12,
  Image = 28
};

// Every pixel of the test picture names its own coordinates, so a pixel on the
// canvas tells which part of the picture landed there.
COLORREF patternAt(int x, int y) { return RGB(40 + x, 40 + y, 0xA5); }

const COLORREF grey = RGB(153, 153, 153), white = RGB(255, 255, 255), black = RGB(0, 0, 0);

// The well at bounds b: grey border line on the left and top, white on the
// right and bottom (the two end points (right - 2, top) and (left, bottom - 1)
// untouched), a black frame one pixel in, the white interior two pixels in.
// Everything obeys the host's clip (device coordinates, (0, 0) at the
// control's corner); the picture P is drawn under its own clip too, from its
// top-left corner to the interior's bottom-right corner.
ExpectedImage wellImage(RECT b, const RECT* picture, const RECT* deviceClip, COLORREF background) {
  return [=](int x, int y) {
    if (!inside(b, x, y)) return background;
    if (deviceClip && !inside(*deviceClip, x - b.left, y - b.top)) return background;
    RECT interior = b;
    InflateRect(&interior, -2, -2);
    if (picture) {
      RECT clip = {picture->left, picture->top, interior.right, interior.bottom};
      if (inside(*picture, x, y) && inside(clip, x, y)) return patternAt(x - picture->left, y - picture->top);
    }
    if (inside(interior, x, y)) return white;
    if (x > b.left && x < b.right - 1 && y > b.top && y < b.bottom - 1) return black;
    if ((x == b.left && y <= b.bottom - 2) || (y == b.top && x <= b.right - 3)) return grey;
    if ((x == b.right - 1 && y <= b.bottom - 2) || (y == b.bottom - 1 && x >= b.left + 1)) return white;
    return background;
  };
}

class ImageWellTest : public HostTest {
 protected:
  HostPicture pattern(int width, int height) { return host.picture(width, height, patternAt); }
  std::vector<standin::LogEntry> pictureDraws() const {
    std::vector<standin::LogEntry> out;
    for (const standin::LogEntry& e : host.log)
      if (e.kind == standin::LogEntry::Picture) out.push_back(e);
    return out;
  }
};

struct WellCase {
  const char* name;
  int left, top, width, height;
  int pictureWidth, pictureHeight;  // 0: no picture
  int pictureLeft, pictureTop;      // where the picture is expected
  bool enabled;
  bool hostClip;
  RECT deviceClip;
};
void PrintTo(const WellCase& c, std::ostream* os) { *os << c.name; }

class ImageWellDrawing : public ImageWellTest, public ::testing::WithParamInterface<WellCase> {};

TEST_P(ImageWellDrawing, DrawsTheWellAndThePictureCentredOrPinnedAndClipped) {
  const WellCase& c = GetParam();
  Control& well = place("ImageWell", c.left, c.top, c.width, c.height, {.enabled = c.enabled});
  const bool hasPicture = c.pictureWidth > 0;
  if (hasPicture) host.setHandle(well, "Image", pattern(c.pictureWidth, c.pictureHeight));
  host.clearLog();
  const long before = trace().objectsCreated;
  host.paint(well, c.hostClip ? &c.deviceClip : nullptr);
  // The clip region the host set (or its absence) is back after the redraw.
  EXPECT_THAT(host.violations(), ::testing::IsEmpty());

  const RECT p = {c.pictureLeft, c.pictureTop, c.pictureLeft + c.pictureWidth, c.pictureTop + c.pictureHeight};
  const standin::Window& w = host.mainWindow();
  EXPECT_EQ(firstDifference(w, w.width, w.height,
                            wellImage(well.windowsRect(), hasPicture ? &p : nullptr,
                                      c.hostClip ? &c.deviceClip : nullptr, kBackground)),
            "");
  std::vector<standin::LogEntry> draws = pictureDraws();
  if (hasPicture) {
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].args, (std::vector<int32_t>{p.top, p.left, p.bottom, p.right, 0}));
  } else {
    EXPECT_TRUE(draws.empty());
  }
  // The grey pen, and with a picture the two clip regions, live within the redraw.
  EXPECT_EQ(trace().objectsCreated - before, hasPicture ? 3 : 1);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ImageWellDrawing,
    ::testing::Values(
        // Interior (2, 2, 30, 30).
        WellCase{"empty_default", 0, 0, 32, 32, 0, 0, 0, 0, true, false, {}},
        WellCase{"centred_16", 0, 0, 32, 32, 16, 16, 8, 8, true, false, {}},
        WellCase{"width_15_truncates", 0, 0, 32, 32, 15, 13, 8, 9, true, false, {}},
        WellCase{"disabled_looks_the_same", 0, 0, 32, 32, 16, 16, 8, 8, false, false, {}},
        WellCase{"one_pixel_tall", 0, 0, 32, 32, 20, 1, 6, 15, true, false, {}},
        WellCase{"one_pixel_wide", 0, 0, 32, 32, 1, 20, 15, 6, true, false, {}},
        // Interior (42, 32, 88, 68): 46 wide, 36 tall.
        WellCase{"exact_fit", 40, 30, 50, 40, 46, 36, 42, 32, true, false, {}},
        WellCase{"wider_pinned_left_and_cut", 40, 30, 50, 40, 70, 20, 42, 40, true, false, {}},
        WellCase{"taller_pinned_top_and_cut", 40, 30, 50, 40, 21, 70, 54, 32, true, false, {}},
        WellCase{"larger_both_ways", 40, 30, 50, 40, 90, 90, 42, 32, true, false, {}},
        // The host's clip limits the well and the picture alike.
        WellCase{"host_clip_left_part", 40, 30, 50, 40, 30, 20, 50, 40, true, true, {0, 0, 20, 40}},
        WellCase{"host_clip_inside_large", 40, 30, 50, 40, 90, 90, 42, 32, true, true, {5, 4, 45, 35}},
        WellCase{"host_clip_empty_well", 40, 30, 50, 40, 0, 0, 0, 0, true, true, {10, 0, 50, 20}}),
    [](const ::testing::TestParamInfo<WellCase>& i) { return std::string(i.param.name); });

// A well four pixels wide or tall has no interior (the border and the
// frame take it all): it fills nothing and shows no picture. At two pixels
// the border takes it all, and no frame is drawn either.
TEST_F(ImageWellTest, AWellWithoutInteriorShowsNoPicture) {
  struct Size {
    int width, height;
    size_t frames;
  };
  for (Size s : {Size{4, 32, 1}, Size{32, 4, 1}, Size{2, 32, 0}, Size{32, 2, 0}}) {
    Control& well = place("ImageWell", 40, 30, s.width, s.height);
    host.setHandle(well, "Image", pattern(16, 16));
    host.clearLog();
    trace().clearTrace();
    host.paint(well);
    EXPECT_TRUE(pictureDraws().empty()) << s.width << " x " << s.height;
    EXPECT_EQ(trace().count("FrameRect"), s.frames) << s.width << " x " << s.height;
    EXPECT_EQ(trace().count("FillRect"), 0u) << s.width << " x " << s.height;
    host.destroy(well);
  }
}

// The picture's size is the host's: a width or height of 0 or less shows no
// picture, and sizes near the 32-bit limits are placed without overflow, the
// destination's 16-bit edges staying at the end of their range.
struct SizeCase {
  const char* name;
  int32_t width, height;
  std::vector<int32_t> destination;  // top, left, bottom, right, 0; empty: no picture
};
void PrintTo(const SizeCase& c, std::ostream* os) { *os << c.name; }

class ImageWellPictureSize : public ImageWellTest, public ::testing::WithParamInterface<SizeCase> {};

TEST_P(ImageWellPictureSize, IsTakenSafely) {
  const SizeCase& c = GetParam();
  // Interior (42, 32, 88, 68).
  Control& well = place("ImageWell", 40, 30, 50, 40);
  host.setHandle(well, "Image", host.picture(20, 10, RGB(200, 30, 30)));
  // The description the host filled.
  well.setField<int32_t>(DescriptionWidth, c.width);
  well.setField<int32_t>(DescriptionHeight, c.height);
  host.clearLog();
  standin::Offscreen& off = host.offscreen(300, 200);
  host.paintOffscreen(well, off);
  host.paint(well);
  std::vector<standin::LogEntry> draws = pictureDraws();
  if (c.destination.empty()) {
    EXPECT_TRUE(draws.empty());
  } else {
    ASSERT_EQ(draws.size(), 2u);
    for (const standin::LogEntry& e : draws) EXPECT_EQ(e.args, c.destination);
  }
  const RECT interior = {42, 32, 88, 68};
  for (int y = 0; y < off.height; ++y)
    for (int x = 0; x < off.width; ++x)
      if (!inside(interior, x, y) && off.pixel(x, y) == RGB(200, 30, 30))
        FAIL() << "the picture at (" << x << ", " << y << "), outside the interior";
  EXPECT_EQ(untouchedOutside(well.windowsRect()), "");
}

INSTANTIATE_TEST_SUITE_P(Sizes, ImageWellPictureSize,
                         ::testing::Values(SizeCase{"negative_width", -100, 10, {}},
                                           SizeCase{"negative_height", 10, -100, {}},
                                           SizeCase{"zero_width", 0, 10, {}}, SizeCase{"zero_height", 10, 0, {}},
                                           SizeCase{"most_negative_width", INT32_MIN, 10, {}},
                                           SizeCase{"most_negative_height", 10, INT32_MIN + 1, {}},
                                           SizeCase{"largest_width", INT32_MAX, 10, {45, 42, 55, 32767, 0}},
                                           SizeCase{"largest_both", INT32_MAX, INT32_MAX, {32, 42, 32767, 32767, 0}},
                                           SizeCase{"wider_than_16_bits", 70000, 36, {32, 42, 68, 32767, 0}}),
                         [](const ::testing::TestParamInfo<SizeCase>& i) { return std::string(i.param.name); });

TEST_F(ImageWellTest, OffscreenClipsInTheBoundsOwnCoordinates) {
  Control& well = place("ImageWell", 40, 30, 50, 40);
  host.setHandle(well, "Image", pattern(90, 90));
  trace().clearTrace();
  host.paint(well);
  standin::Offscreen& off = host.offscreen(host.mainWindow().width, host.mainWindow().height, 5, 6);
  host.paintOffscreen(well, off);

  const standin::Window& w = host.mainWindow();
  const RECT p = {42, 32, 132, 122};
  EXPECT_EQ(firstDifference(w, w.width, w.height, wellImage(well.windowsRect(), &p, nullptr, kBackground)), "");
  EXPECT_EQ(firstDifference(off, w.width, w.height, [&](int x, int y) { return w.pixel(x, y); }), "");

  // The picture's clip rectangle: in device coordinates of the redraw (the
  // control's corner at (0, 0)), as the bounds stand off-screen.
  std::vector<interpose::Call> regions = trace().calls("CreateRectRgn");
  ASSERT_EQ(regions.size(), 4u);
  EXPECT_EQ(regions[1].args, (std::vector<long>{2, 2, 48, 38}));
  EXPECT_EQ(regions[3].args, (std::vector<long>{42, 32, 88, 68}));
}

TEST_F(ImageWellTest, HoldsThePictureAndItsDescriptionWhileAssigned) {
  Control& well = place("ImageWell", 0, 0, 32, 32);
  HostPicture a = pattern(16, 16), b = host.picture(10, 12, RGB(200, 0, 0));
  host.clearLog();
  auto holds = [&](HostPicture pic) { return std::vector<int>{host.locks(pic), host.descriptionLocks(pic)}; };

  host.setHandle(well, "Image", a);
  EXPECT_EQ(holds(a), (std::vector<int>{1, 1}));
  EXPECT_EQ(host.get(well, "Image"), (uint32_t)(uintptr_t)a);
  EXPECT_EQ(well.field<int32_t>(DescriptionWidth), 16);
  EXPECT_EQ(well.field<int32_t>(DescriptionHeight), 16);

  host.setHandle(well, "Image", a);  // the same picture again
  EXPECT_EQ(holds(a), (std::vector<int>{1, 1}));

  host.setHandle(well, "Image", b);
  EXPECT_EQ(holds(a), (std::vector<int>{0, 0}));
  EXPECT_EQ(holds(b), (std::vector<int>{1, 1}));
  host.paint(well);
  EXPECT_EQ(pixel(11, 10), RGB(200, 0, 0));  // 10 x 12 centred at (11, 10)
  EXPECT_EQ(pixel(10, 10), white);

  host.setHandle(well, "Image", nullptr);
  EXPECT_EQ(holds(b), (std::vector<int>{0, 0}));
  host.paint(well);
  EXPECT_EQ(checkRuns(host.mainWindow(), {{2, 2, 1, 1, 28, white}, {29, 2, -1, 1, 28, white}}), "");

  int invalidations = 0;
  for (const standin::LogEntry& e : host.log)
    if (e.kind == standin::LogEntry::Invalidate && e.control == &well) ++invalidations;
  EXPECT_EQ(invalidations, 4);

  host.setHandle(well, "Image", a);
  host.destroy(well);
  EXPECT_EQ(holds(a), (std::vector<int>{0, 0}));
}

struct MouseCase {
  const char* name;
  bool enabled;
  bool handlers;
  uint32_t answer;  // what the user's MouseDown handler returns
  std::vector<std::string> fired;
};
void PrintTo(const MouseCase& c, std::ostream* os) { *os << c.name; }

class ImageWellMouse : public ImageWellTest, public ::testing::WithParamInterface<MouseCase> {};

TEST_P(ImageWellMouse, PassesTheMouseInOwnCoordinatesAndKeepsPressesWhenDisabled) {
  const MouseCase& c = GetParam();
  Control& well = place("ImageWell", 40, 30, 32, 32, {.enabled = c.enabled});
  if (c.handlers) {
    well.on("MouseDown", c.answer);
    well.on("MouseDrag");
    well.on("MouseUp");
  }
  host.clearLog();
  EXPECT_EQ(host.mouseDown(well, 45, 31), c.enabled && c.handlers && c.answer != 0);
  host.mouseDrag(well, 80, 20);  // outside the bounds: passed on all the same
  host.mouseUp(well, 41, 62);

  std::vector<std::string> kinds;
  for (const standin::LogEntry& e : host.log) kinds.push_back(standin::kindName(e.kind));
  EXPECT_EQ(kinds, std::vector<std::string>(c.fired.size(), "event")) << "events only, and no redraw";
  EXPECT_EQ(host.eventNames(&well), c.fired);
  std::map<std::string, std::vector<int32_t>> args = {
      {"MouseDown", {5, 1}}, {"MouseDrag", {40, -10}}, {"MouseUp", {1, 32}}};
  for (const standin::LogEntry& e : host.events(&well)) EXPECT_EQ(e.args, args[e.name]) << e.name;
}

INSTANTIATE_TEST_SUITE_P(
    States, ImageWellMouse,
    ::testing::Values(MouseCase{"enabled_taken", true, true, 1, {"MouseDown", "MouseDrag", "MouseUp"}},
                      MouseCase{"enabled_declined", true, true, 0, {"MouseDown", "MouseDrag", "MouseUp"}},
                      MouseCase{"disabled", false, true, 1, {"MouseDrag", "MouseUp"}},
                      MouseCase{"no_handlers", true, false, 0, {}}),
    [](const ::testing::TestParamInfo<MouseCase>& i) { return std::string(i.param.name); });

using ImageWellWithoutEnabledEntry = StartLater<ImageWellTest>;

TEST_F(ImageWellWithoutEnabledEntry, DeclinesEveryPress) {
  host.without("QIXOGetControlEnabled").start();
  Control& well = place("ImageWell", 40, 30, 32, 32);
  well.on("MouseDown", 1);
  well.on("MouseUp");
  EXPECT_FALSE(host.mouseDown(well, 45, 35));
  host.mouseUp(well, 45, 35);
  EXPECT_EQ(host.eventNames(&well), (std::vector<std::string>{"MouseUp"}));
}

}  // namespace
