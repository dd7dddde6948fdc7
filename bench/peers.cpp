// Bare-call peers: the Windows calls each control's redraw makes, in its
// order and with its arguments, written out with nothing around them (no host
// services, no instance data, no string values). A control's redraw against
// its peer is the plugin's own overhead.
#include "bench/bench.h"

#include <uxtheme.h>

#include <cstring>

namespace bench {

namespace {

// Every drawing first asks Windows whether it is in high contrast.
void askHighContrast() {
  // cbSize must hold the structure's size before the call, or Windows rejects the request. The
  // answer is thrown away: only the cost of asking counts here.
  HIGHCONTRASTA hc = {};
  hc.cbSize = sizeof hc;
  SystemParametersInfoA(SPI_GETHIGHCONTRAST, sizeof hc, &hc, 0);
}

// Draws two joined segments, with the points counted from (L, T). LineTo leaves out its end pixel,
// so the last point lies one past the last pixel drawn: {1,9}, {1,1}, {11,1} paints column 1 from
// row 9 up to 1, then row 1 from x 1 to 10.
void polyline(HDC dc, int L, int T, const POINT (&p)[3]) {
  MoveToEx(dc, L + p[0].x, T + p[0].y, nullptr);
  LineTo(dc, L + p[1].x, T + p[1].y);
  LineTo(dc, L + p[2].x, T + p[2].y);
}

// A clip to `r` in device coordinates (the redraw context's origin is the
// control's corner, B's top left), with the context's own clip kept.
struct Clip {
  // Both regions belong to the Clip from clipTo until unclip deletes them, so each clipTo needs
  // exactly one unclip. When hadClip is false, `kept` is just the empty region it was created as.
  HRGN kept, clip;
  bool hadClip;
};

// `r` is a copy, so moving it leaves the caller's rectangle alone. With B at (20, 30), an `r` of
// (21, 31, 79, 49) becomes the region (1, 1, 59, 19).
Clip clipTo(HDC dc, RECT r, const RECT& B) {
  OffsetRect(&r, -B.left, -B.top);
  Clip c;
  // GetClipRgn fills a region that already exists, so an empty one is made for it first. It
  // returns 1 only when the context has a clip; 0 means none.
  c.kept = CreateRectRgn(0, 0, 0, 0);
  c.hadClip = GetClipRgn(dc, c.kept) == 1;
  c.clip = CreateRectRgn(r.left, r.top, r.right, r.bottom);
  // Windows selects a copy of the region, so the handle stays ours to delete.
  SelectClipRgn(dc, c.clip);
  return c;
}

void unclip(HDC dc, const Clip& c) {
  // A null region takes the clip away altogether. Selecting the empty `kept` instead would hide
  // all later drawing.
  SelectClipRgn(dc, c.hadClip ? c.kept : nullptr);
  DeleteObject(c.kept);
  DeleteObject(c.clip);
}

}  // namespace

// At rest, enabled, no icon, no menu, the caption centred in "MS Sans Serif".
void bareBevelButton(HDC dc, const RECT& bounds, const BareBevel& b) {
  askHighContrast();
  RECT B, I;
  SetRect(&B, bounds.left, bounds.top, bounds.right, bounds.bottom);
  I = B;
  InflateRect(&I, -1, -1);
  HBRUSH face = CreateSolidBrush(GetSysColor(COLOR_BTNFACE));
  if (b.themed) {
    // The parent's background is clipped to the bounds.
    const Clip bounded = clipTo(dc, B, B);
    HWND tab = nullptr;
    // Climbs from the control's parent until a tab control is found or GetParent returns null,
    // asking one class name per ancestor, so the cost grows with how deeply the control is nested.
    for (HWND w = GetParent(b.control); w && !tab; w = GetParent(w)) {
      char className[255] = {};
      GetClassNameA(w, className, sizeof className);
      if (_stricmp(className, "SysTabControl32") == 0) tab = w;
    }
    // A null rectangle means the control's whole area, so the clip set above is what limits this
    // drawing.
    DrawThemeParentBackground(b.control, dc, nullptr);
    unclip(dc, bounded);
    DrawThemeBackground(b.theme, dc, 1, 1, &I, nullptr);
  } else {
    FrameRect(dc, &B, (HBRUSH)GetStockObject(BLACK_BRUSH));
    // The rings that reach the clip box: all of them here.
    RECT C = B;
    GetClipBox(dc, &C);
    IntersectRect(&C, &C, &B);
    for (int ring = 0; ring <= b.bevel; ++ring) {
      HPEN light = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNHIGHLIGHT));
      // Only this first SelectObject returns the context's own pen. The next one returns `light`,
      // so its result is not kept.
      HGDIOBJ kept = SelectObject(dc, light);
      MoveToEx(dc, I.left, I.bottom - 1, nullptr);
      LineTo(dc, I.left, I.top);
      LineTo(dc, I.right, I.top);
      HPEN dark = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNSHADOW));
      SelectObject(dc, dark);
      // Starting at left + 1 and stopping short of the top leaves the bottom left and top right
      // corner pixels in the highlight colour.
      MoveToEx(dc, I.left + 1, I.bottom - 1, nullptr);
      LineTo(dc, I.right - 1, I.bottom - 1);
      LineTo(dc, I.right - 1, I.top);
      // The original pen goes back first, because a pen must not be deleted while it is selected
      // in a context.
      SelectObject(dc, kept);
      DeleteObject(light);
      DeleteObject(dark);
      InflateRect(&I, -1, -1);
    }
    FillRect(dc, &I, face);
  }

  const Clip faceClip = clipTo(dc, I, B);

  // A negative height asks for a character height of 12, without the internal leading a positive
  // one would include.
  HFONT font = CreateFontA(-12, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, "MS Sans Serif");
  HGDIOBJ keptFont = SelectObject(dc, font);
  TEXTMETRICA metrics = {};
  GetTextMetricsA(dc, &metrics);
  wchar_t caption[64];
  // UTF-8 never turns into more UTF-16 units than it has bytes, so b.length is room enough: a
  // two-byte letter gives one unit, a four-byte character two. The buffer holds 64, so b.length
  // must not exceed that.
  const int units = MultiByteToWideChar(CP_UTF8, 0, b.caption, b.length, caption, b.length);
  SIZE size = {};
  GetTextExtentPoint32W(dc, caption, units, &size);
  // A caption wider than the face makes the offset negative, so it starts left of the face and the
  // clip cuts it at both sides.
  const int x = I.left + (I.right - I.left - size.cx) / 2;
  // With a face 18 high and metrics of 11, 2 and 0, the text starts (18 - 13) / 2 = 2 rows down.
  const int y = I.top + (I.bottom - I.top - metrics.tmAscent - metrics.tmDescent - metrics.tmExternalLeading) / 2;
  RECT textRect;
  // Only x and y place the text: it is drawn from the top left with DT_NOCLIP, so the right and
  // bottom edges cut nothing. The face's clip does that.
  SetRect(&textRect, x, y, B.right, B.bottom);

  const int keptMode = SetBkMode(dc, TRANSPARENT);
  const UINT keptAlign = SetTextAlign(dc, 0);
  const COLORREF keptColor = SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
  DrawTextW(dc, caption, units, &textRect, DT_SINGLELINE | DT_NOCLIP);

  SetTextAlign(dc, keptAlign);
  SetBkMode(dc, keptMode);
  SetTextColor(dc, keptColor);
  unclip(dc, faceClip);
  DeleteObject(face);
  SelectObject(dc, keptFont);
  DeleteObject(font);
}

// Horizontal: the shadow line across the middle, the highlight under it.
void bareSeparator(HDC dc, const RECT& b) {
  askHighContrast();
  HPEN shadow = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNSHADOW));
  HPEN highlight = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNHIGHLIGHT));
  HGDIOBJ kept = SelectObject(dc, shadow);
  // For a top of 10 and a bottom of 14 the shadow is on row 12 and the highlight on row 13.
  const int y = (b.top + b.bottom) / 2;
  MoveToEx(dc, b.left, y, nullptr);
  LineTo(dc, b.right, y);
  SelectObject(dc, highlight);
  MoveToEx(dc, b.left, y + 1, nullptr);
  LineTo(dc, b.right, y + 1);
  SelectObject(dc, kept);
  DeleteObject(shadow);
  DeleteObject(highlight);
}

// Raised and enabled.
void barePlacard(HDC dc, const RECT& b) {
  askHighContrast();
  RECT r, inner;
  SetRect(&r, b.left, b.top, b.right, b.bottom);
  inner = r;
  InflateRect(&inner, -1, -1);
  HBRUSH face = CreateSolidBrush(GetSysColor(COLOR_BTNFACE));
  HPEN light = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNHIGHLIGHT));
  HPEN dark = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNSHADOW));
  FrameRect(dc, &r, (HBRUSH)GetStockObject(BLACK_BRUSH));
  FillRect(dc, &inner, face);
  HGDIOBJ kept = SelectObject(dc, light);
  // The highlight stops one pixel short of the bottom left and top right corners, and the shadow
  // skips the same two, so both keep the face colour from the fill above.
  MoveToEx(dc, inner.left, inner.bottom - 2, nullptr);
  LineTo(dc, inner.left, inner.top);
  LineTo(dc, inner.right - 1, inner.top);
  SelectObject(dc, dark);
  MoveToEx(dc, inner.right - 1, inner.top + 1, nullptr);
  LineTo(dc, inner.right - 1, inner.bottom - 1);
  LineTo(dc, inner.left, inner.bottom - 1);
  SelectObject(dc, kept);
  DeleteObject(face);
  DeleteObject(light);
  DeleteObject(dark);
}

// Facing 0: large, pointing right, enabled.
void barePopupArrow(HDC dc, const RECT& b) {
  askHighContrast();
  const POINT corners[3] = {{b.left, b.top}, {b.left + 4, b.top + 4}, {b.left, b.top + 8}};
  // The brush only fills; Polygon outlines with whatever pen the context already has. A stock
  // brush is not deleted.
  HGDIOBJ kept = SelectObject(dc, GetStockObject(BLACK_BRUSH));
  Polygon(dc, corners, 3);
  SelectObject(dc, kept);
}

// With a picture, centred in the interior and clipped to it.
void bareImageWell(HDC dc, const RECT& b, const BareWell& w) {
  askHighContrast();
  HPEN grey = CreatePen(PS_SOLID, 1, RGB(153, 153, 153));
  HGDIOBJ kept = SelectObject(dc, grey);
  MoveToEx(dc, b.left, b.bottom - 2, nullptr);
  LineTo(dc, b.left, b.top);
  LineTo(dc, b.right - 2, b.top);
  SelectObject(dc, GetStockObject(WHITE_PEN));
  MoveToEx(dc, b.right - 1, b.top, nullptr);
  LineTo(dc, b.right - 1, b.bottom - 1);
  LineTo(dc, b.left, b.bottom - 1);
  SelectObject(dc, kept);
  DeleteObject(grey);

  RECT interior;
  SetRect(&interior, b.left, b.top, b.right, b.bottom);
  // Two insets in turn: the black frame sits one pixel in, the white interior two. A 36 by 36 well
  // leaves 32 by 32 for the picture.
  InflateRect(&interior, -1, -1);
  FrameRect(dc, &interior, (HBRUSH)GetStockObject(BLACK_BRUSH));
  InflateRect(&interior, -1, -1);
  FillRect(dc, &interior, (HBRUSH)GetStockObject(WHITE_BRUSH));

  const int left = interior.left + (interior.right - interior.left - w.pictureWidth) / 2;
  const int top = interior.top + (interior.bottom - interior.top - w.pictureHeight) / 2;
  RECT p;
  SetRect(&p, left, top, left + w.pictureWidth, top + w.pictureHeight);
  HRGN saved = CreateRectRgn(0, 0, 0, 0);
  const bool hadClip = GetClipRgn(dc, saved) == 1;
  RECT c;
  // The clip runs from the picture's top left to the interior's bottom right. It is then moved to
  // the control's corner, as clipTo does, because clip regions are in device coordinates.
  SetRect(&c, p.left, p.top, interior.right, interior.bottom);
  OffsetRect(&c, -b.left, -b.top);
  HRGN clip = CreateRectRgn(c.left, c.top, c.right, c.bottom);
  SelectClipRgn(dc, clip);
  // The fields go in the order top, left, bottom, right, and are 16 bits wide, so the coordinates
  // must fit that range.
  const Rect destination = {(int16_t)p.top, (int16_t)p.left, (int16_t)p.bottom, (int16_t)p.right};
  w.drawPicture(dc, w.picture, &destination, 0);
  SelectClipRgn(dc, hadClip ? saved : nullptr);
  DeleteObject(saved);
  DeleteObject(clip);
}

// Closed, pointing right, enabled, at rest; the style is asked first.
void bareDisclosureTriangle(HDC dc, const RECT& b) {
  askHighContrast();
  IsThemeActive();
  const int L = b.left, T = b.top;
  const int half = (b.bottom - b.top) / 2;
  // Centres an arrow 10 high: a box 20 high gives half 10 and o 5. Below a height of 12, o stays 0
  // and the arrow starts at the top edge.
  const int o = half - 5 > 0 ? half - 5 : 0;
  const POINT corners[3] = {{L + 2, T + o}, {L + 7, T + o + 5}, {L + 2, T + o + 10}};
  HBRUSH fill = CreateSolidBrush(GetSysColor(COLOR_BTNFACE));
  HGDIOBJ keptBrush = SelectObject(dc, fill);
  Polygon(dc, corners, 3);
  SelectObject(dc, keptBrush);
  DeleteObject(fill);
  HPEN highlight = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNHIGHLIGHT));
  HGDIOBJ keptPen = SelectObject(dc, highlight);
  MoveToEx(dc, L + 3, T + o + 2, nullptr);
  LineTo(dc, L + 3, T + o + 9);
  SelectObject(dc, keptPen);
  DeleteObject(highlight);
  HPEN shadow = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNSHADOW));
  keptPen = SelectObject(dc, shadow);
  // Paints (6, 5), (5, 6) and (4, 7) from (L, T + o), one pixel inside the lower slanted edge. The
  // end point is left out, so the highlight's last pixel at (3, 8) survives.
  MoveToEx(dc, L + 6, T + o + 5, nullptr);
  LineTo(dc, L + 3, T + o + 8);
  SelectObject(dc, keptPen);
  DeleteObject(shadow);
}

// Both halves at rest, enabled, not focused.
void bareArrowsClassic(HDC dc, const RECT& b) {
  askHighContrast();
  // All coordinates count from the control's top left, with the face's right and bottom exclusive.
  // In the 23 rows, the upper face takes 1 to 10, the divider 11 and the lower face 12 to 21; the
  // frame has 0 and 22.
  struct Half {
    RECT face;
    POINT light[3], dark[3], arrow[3];
  };
  static const Half halves[2] = {
      {{1, 1, 12, 11}, {{1, 9}, {1, 1}, {11, 1}}, {{2, 10}, {11, 10}, {11, 1}}, {{3, 7}, {6, 4}, {9, 7}}},
      {{1, 12, 12, 22}, {{1, 20}, {1, 12}, {10, 12}}, {{2, 21}, {11, 21}, {11, 13}}, {{3, 15}, {6, 18}, {9, 15}}},
  };
  const int L = b.left, T = b.top;
  RECT r;
  SetRect(&r, L, T, L + 13, T + 23);
  FrameRect(dc, &r, (HBRUSH)GetStockObject(BLACK_BRUSH));
  // The divider uses the context's current pen, as no pen has been selected yet.
  MoveToEx(dc, L, T + 11, nullptr);
  LineTo(dc, L + 12, T + 11);
  HPEN pens[2][2];
  HBRUSH faces[2];
  for (int h = 0; h < 2; ++h) {
    const Half& s = halves[h];
    pens[h][0] = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNHIGHLIGHT));
    pens[h][1] = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNSHADOW));
    faces[h] = CreateSolidBrush(GetSysColor(COLOR_BTNFACE));
    SetRect(&r, L + s.face.left, T + s.face.top, L + s.face.right, T + s.face.bottom);
    FillRect(dc, &r, faces[h]);
    HGDIOBJ keptPen = SelectObject(dc, pens[h][0]);
    polyline(dc, L, T, s.light);
    SelectObject(dc, pens[h][1]);
    polyline(dc, L, T, s.dark);
    SelectObject(dc, keptPen);
    POINT arrow[3];
    // Polygon takes finished coordinates, so the table's points are moved first: for a control at
    // (100, 50), the tip (6, 4) becomes (106, 54).
    for (int i = 0; i < 3; ++i) arrow[i] = {L + s.arrow[i].x, T + s.arrow[i].y};
    HGDIOBJ keptBrush = SelectObject(dc, GetStockObject(BLACK_BRUSH));
    Polygon(dc, arrow, 3);
    SelectObject(dc, keptBrush);
    if (h == 0) {
      DeleteObject(faces[0]);
      DeleteObject(pens[0][0]);
      DeleteObject(pens[0][1]);
    }
  }
  DeleteObject(faces[1]);
  DeleteObject(pens[1][0]);
  DeleteObject(pens[1][1]);
}

// Two parts of 13 by 11, with the row between them (top + 11) left undrawn. The theme handle stays
// the caller's: it is neither opened nor closed here.
void bareArrowsThemed(HDC dc, const RECT& b, HANDLE spin) {
  askHighContrast();
  RECT up, down;
  SetRect(&up, b.left, b.top, b.left + 13, b.top + 11);
  SetRect(&down, b.left, b.top + 12, b.left + 13, b.top + 23);
  DrawThemeBackground(spin, dc, 1, 1, &up, nullptr);
  DrawThemeBackground(spin, dc, 2, 1, &down, nullptr);
}

// Eight dots of twelve pixels each, darkest at position 7 + frame.
void bareBusyFrame(HDC dc, const RECT& b, unsigned frame) {
  askHighContrast();
  static const POINT dots[8] = {{6, 0}, {10, 2}, {12, 6}, {10, 10}, {6, 12}, {2, 10}, {0, 6}, {2, 2}};
  // A 4 by 4 block without its corners. The largest dot offset is 12, so the whole figure fits in
  // 16 by 16.
  static const POINT pixels[12] = {{1, 0}, {2, 0}, {0, 1}, {1, 1}, {2, 1}, {3, 1},
                                   {0, 2}, {1, 2}, {2, 2}, {3, 2}, {1, 3}, {2, 3}};
  static const COLORREF shades[8] = {RGB(106, 104, 100), RGB(119, 117, 113), RGB(131, 129, 125), RGB(144, 142, 138),
                                     RGB(157, 155, 151), RGB(170, 168, 164), RGB(182, 180, 176), RGB(195, 193, 189)};
  for (unsigned i = 0; i < 8; ++i) {
    // The dots are taken from the last to the first while the shades run from dark to light. Frame
    // 0 puts shade 0 on dots[7]; at frame 1 it is reached at i = 7, on dots[0]. The remainder lets
    // `frame` grow without limit.
    const POINT& dot = dots[7 - i];
    const COLORREF shade = shades[(i + frame) % 8];
    for (const POINT& p : pixels) SetPixelV(dc, b.left + dot.x + p.x, b.top + dot.y + p.y, shade);
  }
}

}  // namespace bench
