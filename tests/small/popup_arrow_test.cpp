// PopupArrow: the eight triangles on the real GDI, the pen and brush it uses,
// and the mouse events in control coordinates.
#include "tests/support/pictures.h"

namespace {

constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kLightGrey = RGB(192, 192, 192);  // the stock light grey brush

class PopupArrowTest : public HostTest {
 protected:
  Control& arrow(int facing, int left = 30, int top = 12, bool enabled = true) {
    Control& c = place("PopupArrow", left, top, 10, 10, {.enabled = enabled});
    host.setInt(c, "Facing", facing);
    return c;
  }
};

// What Polygon gives for these corners with the black pen and this stock
// brush, drawn by the test itself on a canvas of the window's size.
std::vector<COLORREF> polygonByHand(const standin::Window& w, const std::vector<POINT>& corners, int stockBrush,
                                    COLORREF background) {
  return drawnByHand(w, background, [&](HDC dc) {
    HGDIOBJ keptBrush = SelectObject(dc, GetStockObject(stockBrush));
    HGDIOBJ keptPen = SelectObject(dc, GetStockObject(BLACK_PEN));
    Polygon(dc, corners.data(), (int)corners.size());
    SelectObject(dc, keptBrush);
    SelectObject(dc, keptPen);
  });
}

struct FacingCase {
  const char* name;
  int facing;
  // corners as offsets from the control's top-left, in drawing order
  std::vector<POINT> corners;
};

class PopupArrowFacings : public PopupArrowTest, public ::testing::WithParamInterface<FacingCase> {};

TEST_P(PopupArrowFacings, DrawsThePolygonOfItsCornersBlackOrLightGrey) {
  const FacingCase& fc = GetParam();
  for (bool enabled : {true, false}) {
    SCOPED_TRACE(enabled ? "enabled" : "disabled");
    host.mainWindow().fill(kBackground);
    const int left = enabled ? 30 : 57, top = enabled ? 12 : 41;
    Control& c = arrow(fc.facing, left, top, enabled);
    trace().clearTrace();
    host.paint(c);

    std::vector<POINT> corners;
    std::vector<long> polygonArgs;
    for (POINT p : fc.corners) {
      corners.push_back({left + p.x, top + p.y});
      polygonArgs.insert(polygonArgs.end(), {left + p.x, top + p.y});
    }
    std::vector<interpose::Call> polygons = trace().calls("Polygon");
    ASSERT_EQ(polygons.size(), 1u);
    EXPECT_EQ(polygons[0].args, polygonArgs);
    const int brush = enabled ? BLACK_BRUSH : LTGRAY_BRUSH;
    EXPECT_EQ(trace().calls("GetStockObject").at(0).arg(0), brush);

    EXPECT_EQ(firstDifference(host.mainWindow(), polygonByHand(host.mainWindow(), corners, brush, kBackground)), "");
    // Every corner is on the outline, and the glyph stays inside the control's
    // top-left 9 x 9 (large) or 5 x 5 (small) pixels.
    for (POINT p : corners) EXPECT_EQ(pixel(p.x, p.y), kBlack) << p.x << "," << p.y;
    const int box = fc.facing < 4 ? 9 : 5;
    EXPECT_EQ(untouchedOutside({left, top, left + box, top + box}), "");
    host.destroy(c);
  }
}

INSTANTIATE_TEST_SUITE_P(AllEight, PopupArrowFacings,
                         ::testing::Values(FacingCase{"large_right", 0, {{0, 0}, {4, 4}, {0, 8}}},
                                           FacingCase{"large_left", 1, {{4, 0}, {0, 4}, {4, 8}}},
                                           FacingCase{"large_up", 2, {{0, 4}, {4, 0}, {8, 4}}},
                                           FacingCase{"large_down", 3, {{0, 0}, {8, 0}, {4, 4}}},
                                           FacingCase{"small_right", 4, {{0, 0}, {2, 2}, {0, 4}}},
                                           FacingCase{"small_left", 5, {{2, 0}, {0, 2}, {2, 4}}},
                                           FacingCase{"small_up", 6, {{0, 2}, {2, 0}, {4, 2}}},
                                           FacingCase{"small_down", 7, {{0, 0}, {4, 0}, {2, 2}}}),
                         [](const ::testing::TestParamInfo<FacingCase>& i) { return std::string(i.param.name); });

// Pictures of a few glyphs as this platform's GDI draws them: 'k' black, 'L'
// the light grey fill of a disabled arrow.
struct Picture {
  const char* name;
  int facing;
  bool enabled;
  std::string rows;
};

// clang-format off
const Picture pinnedPictures[] = {
    {"large down, disabled", 3, false, rows({
        "kkkkkkkkk.",
        ".kLLLLLk..",
        "..kLLLk...",
        "...kLk....",
        "....k.....",
        ".........."
    })},
    {"large right, enabled", 0, true, rows({
        "k.....",
        "kk....",
        "kkk...",
        "kkkk..",
        "kkkkk.",
        "kkkk..",
        "kkk...",
        "kk....",
        "k.....",
        "......"
    })},
    {"small up, disabled", 6, false, rows({
        "..k...",
        ".kLk..",
        "kkkkk.",
        "......"
    })},
    {"small left, enabled", 5, true, rows({
        "..k...",
        ".kk...",
        "kkk...",
        ".kk...",
        "..k...",
        "......"
    })},
};
// clang-format on

TEST_F(PopupArrowTest, PinnedPictures) {
  for (const Picture& p : pinnedPictures) {
    SCOPED_TRACE(p.name);
    host.mainWindow().fill(kBackground);
    Control& c = arrow(p.facing, 40, 20, p.enabled);
    host.paint(c);
    const int width = (int)p.rows.find('\n'), height = (int)(p.rows.size() / (width + 1));
    EXPECT_EQ(picture(host.mainWindow(), RECT{40, 20, 40 + width, 20 + height}, classicLegend(kBackground)), p.rows);
    host.destroy(c);
  }
}

TEST_F(PopupArrowTest, OutlinesWithThePenTheContextHolds) {
  // An off-screen context holding a red pen: the outline is red, the fill
  // black, and the pen is still selected afterwards (the host checks it).
  Control& c = arrow(3, 30, 12);
  standin::Offscreen& off = host.offscreen(host.mainWindow().width, host.mainWindow().height);
  HPEN red = CreatePen(PS_SOLID, 1, RGB(255, 0, 0));
  HGDIOBJ kept = SelectObject(off.dc, red);
  host.lendCheck(&off);
  host.paintOffscreen(c, off);
  EXPECT_EQ(GetCurrentObject(off.dc, OBJ_PEN), red);
  EXPECT_EQ(off.pixel(30, 12), RGB(255, 0, 0));
  EXPECT_EQ(off.pixel(38, 12), RGB(255, 0, 0));
  EXPECT_EQ(off.pixel(34, 16), RGB(255, 0, 0));
  EXPECT_EQ(off.pixel(34, 13), kBlack);
  SelectObject(off.dc, kept);
  DeleteObject(red);
  host.lendCheck(&off);
}

TEST_F(PopupArrowTest, OffscreenDrawsTheSamePixelsAtTheSameBounds) {
  for (int facing : {2, 7}) {
    host.mainWindow().fill(kBackground);
    Control& c = arrow(facing, 30, 12);
    host.paint(c);
    // The origin plays no part: the glyph stays at the bounds.
    standin::Offscreen& off = host.offscreen(host.mainWindow().width, host.mainWindow().height, 7, 9);
    host.paintOffscreen(c, off);
    for (int y = 0; y < 40; ++y)
      for (int x = 0; x < 60; ++x) ASSERT_EQ(off.pixel(x, y), pixel(x, y)) << facing << ": " << x << "," << y;
    host.destroy(c);
  }
}

TEST_F(PopupArrowTest, FacingWithoutAGlyphDrawsNothing) {
  for (int facing : {8, 9, -1, 0x7FFFFFFF}) {
    SCOPED_TRACE(facing);
    Control& c = arrow(facing);
    trace().clearTrace();
    host.paint(c);
    EXPECT_EQ(trace().count("Polygon"), 0u);
    EXPECT_EQ(trace().count("SelectObject"), 0u);
    EXPECT_EQ(untouchedOutside({0, 0, 0, 0}), "");
    host.destroy(c);
  }
}

TEST_F(PopupArrowTest, FollowsTheEnabledStateAtEveryRedraw) {
  Control& c = arrow(3);
  host.paint(c);
  EXPECT_EQ(pixel(34, 13), kBlack);
  c.enabled = false;
  host.paint(c);
  EXPECT_EQ(pixel(34, 13), kLightGrey);
  EXPECT_EQ(pixel(30, 12), kBlack);  // the outline keeps the pen's colour
}

using PopupArrowWithoutEnabled = StartLater<PopupArrowTest>;

TEST_F(PopupArrowWithoutEnabled, DrawsLightGrey) {
  host.without("QIXOGetControlEnabled").start();
  Control& c = arrow(3);
  host.paint(c);
  EXPECT_EQ(pixel(34, 13), kLightGrey);
}

// --- mouse ---

struct MouseCase {
  const char* name;
  bool handler;
  uint32_t answer;  // the "MouseDown" handler's result word
  bool takesPress;
};

TEST_F(PopupArrowTest, MouseDownPassesControlCoordinatesAndTheHandlersAnswer) {
  const MouseCase cases[] = {
      {"answers true", true, 1, true},
      {"answers false", true, 0, false},
      {"only the low byte counts", true, 0x100, false},
      {"no handler", false, 0, false},
  };
  for (const MouseCase& m : cases) {
    SCOPED_TRACE(m.name);
    Control& c = arrow(0, 30, 12);
    if (m.handler) c.on("MouseDown", m.answer);
    host.clearLog();
    EXPECT_EQ(host.mouseDown(c, 35, 20), m.takesPress);
    std::vector<standin::LogEntry> events = host.events(&c);
    if (m.handler) {
      ASSERT_EQ(events.size(), 1u);
      EXPECT_EQ(events[0].name, "MouseDown");
      EXPECT_EQ(events[0].args, (std::vector<int32_t>{5, 8}));
    } else {
      EXPECT_TRUE(events.empty());
    }
    host.destroy(c);
  }
}

TEST_F(PopupArrowTest, EveryMouseSlotFiresItsEventWithoutCheckingBoundsOrEnabledState) {
  Control& c = arrow(0, 30, 12, /*enabled=*/false);
  for (const char* e : {"MouseDown", "MouseDrag", "MouseUp"}) c.on(e, 1u);
  host.mouseDown(c, 31, 13);
  host.mouseDrag(c, 10, 100);  // outside the bounds
  host.mouseUp(c, -4, 0);
  std::vector<standin::LogEntry> events = host.events(&c);
  ASSERT_EQ(events.size(), 3u);
  EXPECT_EQ(events[0].name, "MouseDown");
  EXPECT_EQ(events[0].args, (std::vector<int32_t>{1, 1}));
  EXPECT_EQ(events[1].name, "MouseDrag");
  EXPECT_EQ(events[1].args, (std::vector<int32_t>{-20, 88}));
  EXPECT_EQ(events[2].name, "MouseUp");
  EXPECT_EQ(events[2].args, (std::vector<int32_t>{-34, -12}));
  // No redraw on a press or release.
  EXPECT_EQ(c.invalidations, 0);
  EXPECT_EQ(trace().count("Polygon"), 0u);
}

}  // namespace
