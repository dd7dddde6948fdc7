// BevelButton drawing: the classic frame and rings or the themed toolbar
// button, the face, the icon, the caption in its font, the focus rectangle and
// the menu arrow, all from the instance data at each call.
#include <windows.h>

#include <cstdint>

#include "controls/bevel/bevel_button.h"
#include "controls/small/popup_arrow.h"
#include "plugin/host_services.h"
#include "support/gdi/gdi_kit.h"
#include "support/text/text_encoding.h"

using TextEncodingUtil::compare;
using TextEncodingUtil::toSystemEncoding;
using TextEncodingUtil::toUTF16;

bool onWindowsNT() {
  static int nt = -1;  // read once, kept for the life of the process
  if (nt < 0) {
    OSVERSIONINFOA info = {};
    info.dwOSVersionInfoSize = sizeof info;
    nt = GetVersionExA(&info) && info.dwPlatformId == VER_PLATFORM_WIN32_NT ? 1 : 0;
  }
  return nt == 1;
}

QIXOstring textValue(const char* text) {
  QIXOstring value;
  value.assignBytes(text, cstrLength(text));
  return value;
}

namespace {

constexpr int toolbarButtonPart = 1;

// Where each IconAlign puts the icon on each axis: centred, or against the
// near edge (left, top) or the far one (right, bottom), IconDX and IconDY in.
enum IconAxis : uint8_t { centred, nearEdge, farEdge };
struct IconPlace {
  IconAxis x, y;
};
constexpr uint32_t iconAligns = 10;
const IconPlace iconPlaces[iconAligns] = {
    {nearEdge, centred}, {centred, centred},  {nearEdge, centred}, {farEdge, centred},  {centred, nearEdge},
    {centred, farEdge},  {nearEdge, nearEdge}, {nearEdge, farEdge}, {farEdge, nearEdge}, {farEdge, farEdge},
};

// Bevel kinds that draw as another: 3, 5 and 6 as 0; 7 as 0 on a toggle button.
void normaliseBevel(BevelData& d) {
  if (d.Bevel == 3 || d.Bevel == 5 || d.Bevel == 6) {
    d.Bevel = 0;
  } else if (d.Bevel == 7) {
    d.Bevel = 0;
    d.ButtonType = toggleButton;
  }
}

// The caption with any project constant resolved, labelled with its encoding.
QIXOstring captionValue(HostString caption) {
  HostString text = PluginInterpretConstantValue(caption);
  QIXOstring value = textValue(hostStringText(text));
  if (!value.empty()) value.setEncoding(QIXOGetStringEncoding(text));
  QIXOUnlockString(text);
  return value;
}

struct FontAlias {
  const char* name;
  const char* face;
};
const FontAlias fontAliases[] = {
    {"System", "MS Sans Serif"}, {"SmallSystem", "MS Sans Serif"}, {"Application", "MS Sans Serif"},
    {"Geneva", "MS Sans Serif"}, {"Courier", "Courier New"},       {"Times", "Times New Roman"},
    {"Helvetica", "Arial"},      {"Osaka", "MS UI Gothic"},
};

// The face for `TextFont`: the first alias whose name equals it, ASCII letters
// matching without regard to case; otherwise the name itself.
const char* faceFor(HostString textFont) {
  const char* name = hostStringText(textFont);
  QIXOstring wanted = textValue(name);
  wanted.setEncoding(encodingASCII);
  for (const FontAlias& alias : fontAliases) {
    QIXOstring candidate = textValue(alias.name);
    candidate.setEncoding(encodingASCII);
    if (compare(wanted, candidate) == 0) return alias.face;
  }
  return name;
}

// The caption as measured: a single ampersand marks the next character and is
// left out, a doubled one stands for one ampersand.
template <class Ch>
uint32_t withoutMnemonics(const Ch* text, uint32_t count, Ch* out) {
  uint32_t n = 0;
  for (uint32_t i = 0; i < count; ++i) {
    if (text[i] == Ch('&')) {
      if (i + 1 < count && text[i + 1] == Ch('&')) out[n++] = Ch('&'), ++i;
      continue;
    }
    out[n++] = text[i];
  }
  return n;
}

// The caption in the form the platform's text functions take.
struct CaptionText {
  QIXOstring value;  // UTF-16 on the NT family, the system encoding otherwise
  bool wide;
  uint32_t units() const { return wide ? value.Length() / 2 : value.Length(); }
};

int32_t measure(HDC dc, const CaptionText& caption) {
  const uint32_t units = caption.units();
  QIXOstring stripped;
  stripped.assignBytes(nullptr, caption.wide ? units * 2 : units);
  if (stripped.empty()) return 0;
  SIZE size = {};
  if (caption.wide) {
    auto* out = reinterpret_cast<wchar_t*>(stripped.writableBytes());
    GetTextExtentPoint32W(dc, out, (int)withoutMnemonics(caption.value.wideChars(), units, out), &size);
  } else {
    auto* out = reinterpret_cast<char*>(stripped.writableBytes());
    GetTextExtentPoint32A(dc, out, (int)withoutMnemonics(caption.value.bytes(), units, out), &size);
  }
  return size.cx;
}

void drawCaption(HDC dc, const CaptionText& caption, RECT r) {
  const UINT flags = DT_SINGLELINE | DT_NOCLIP;
  if (caption.wide)
    DrawTextW(dc, caption.value.wideChars(), (int)caption.units(), &r, flags);
  else
    DrawTextA(dc, caption.value.bytes(), (int)caption.units(), &r, flags);
}

// Positions are worked out in 64 bits and cut to the 32 or 16 bits that the
// rectangles hold, so that no property value can overflow the arithmetic.
inline int32_t to32(int64_t v) { return (int32_t)(uint32_t)(uint64_t)v; }
inline int16_t to16(int64_t v) { return (int16_t)(uint16_t)(uint64_t)v; }

inline bool isEmpty(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }

// One ring of the classic bevel on I: highlight (or shadow when pushed) on the
// left and top, shadow (or face) on the right and bottom, and when pushed a
// dark line over the left and top. Each path stops one short of the corner it
// heads for.
void drawRing(HDC dc, const RECT& I, bool pushed) {
  CreatedObjects<3> pens;
  SelectedObject pen(dc, pens.add(solidPen(GetSysColor(pushed ? COLOR_BTNSHADOW : COLOR_BTNHIGHLIGHT))));
  openPath(dc, {{I.left, I.bottom - 1}, {I.left, I.top}, {I.right, I.top}});
  pen.select(pens.add(solidPen(GetSysColor(pushed ? COLOR_BTNFACE : COLOR_BTNSHADOW))));
  openPath(dc, {{I.left + 1, I.bottom - 1}, {I.right - 1, I.bottom - 1}, {I.right - 1, I.top}});
  if (pushed) {
    pen.select(pens.add(solidPen(RGB(85, 85, 85))));
    openPath(dc, {{I.left, I.bottom}, {I.left, I.top}, {I.right, I.top}});
  }
}

// `r` in device coordinates: a redraw's device origin is the control's
// corner, an off-screen context's is not moved.
RECT toDevice(RECT r, const RECT& B, bool offscreen) {
  if (!offscreen) OffsetRect(&r, -B.left, -B.top);
  return r;
}

// Behind a themed button at rest: the background of the tab control it stands
// on, or of its parent when there is none. The parent paints its whole
// background, so it is clipped to the button's bounds.
void drawParentBackground(ControlInstance instance, HDC dc, const RECT& B, bool offscreen) {
  RectClip clip(dc, toDevice(B, B, offscreen));
  HWND control = QIXOGetControlHandle(instance);
  HWND tab = nullptr;
  for (HWND w = GetParent(control); w && !tab; w = GetParent(w)) {
    char className[255] = {};
    GetClassNameA(w, className, sizeof className);
    if (cstrCompareNoCase(className, "SysTabControl32") == 0) tab = w;
  }
  if (!tab) {
    DrawThemeParentBackground(control, dc, nullptr);
    return;
  }
  RECT tabRect = {};
  GetWindowRect(tab, &tabRect);
  HWND window = QIXOGetWindowHandle(getControlWindow(instance));
  POINT topLeft = {tabRect.left, tabRect.top}, bottomRight = {tabRect.right, tabRect.bottom};
  ScreenToClient(window, &topLeft);
  ScreenToClient(window, &bottomRight);
  RECT r;
  SetRect(&r, topLeft.x, topLeft.y, topLeft.x + (B.right - B.left), topLeft.y + (B.bottom - B.top));
  DrawThemeParentBackground(control, dc, &r);
}

int toolbarState(const BevelData& d) {
  if (d.pressed) return themePressed;
  if (d.Value) return d.hot ? themeHotChecked : themeChecked;
  return d.hot ? themeHot : themeNormal;
}

void drawMenuArrow(ControlInstance instance, GraphicsContext g, HDC dc, const BevelData& d, const RECT& I,
                   bool themed, bool enabled) {
  if (d.HasMenu != menuBelow && d.HasMenu != menuToTheRight) return;
  if (!themed) {
    const Rect box = d.HasMenu == menuBelow
                         ? Rect{to16(I.bottom - 6), to16(I.right - 10), to16(I.bottom), to16(I.right)}
                         : Rect{to16(I.bottom - 10), to16(I.right - 6), to16(I.bottom), to16(I.right)};
    drawPopupArrow(instance, g, box, d.HasMenu == menuBelow ? facingDown : facingRight);
    return;
  }
  const LONG mid = I.top + (I.bottom - I.top) / 2;
  const POINT down[3] = {{I.right - 10, mid - 1}, {I.right - 6, mid - 1}, {I.right - 8, mid + 1}};
  const POINT right[3] = {{I.right - 8, mid - 2}, {I.right - 6, mid}, {I.right - 8, mid + 2}};
  SelectedObject brush(dc, GetStockObject(enabled ? BLACK_BRUSH : LTGRAY_BRUSH));
  Polygon(dc, d.HasMenu == menuBelow ? down : right, 3);  // outlined with the context's own pen
}

}  // namespace

void drawBevelButton(ControlInstance instance, GraphicsContext given, BevelData& d, const Rect& bounds,
                     bool offscreen) {
  normaliseBevel(d);
  CaptionText caption = {captionValue(d.Caption), onWindowsNT()};

  const RECT B = toRECT(bounds);
  if (isEmpty(B)) return;  // empty or inverted bounds: nothing to draw in
  DrawingGraphics graphics(instance, given);
  if (!graphics.get()) return;
  HDC dc = QIXOGraphicsDC(graphics.get());
  if (!dc) return;
  RECT I = B;
  InflateRect(&I, -1, -1);

  const bool pushed = d.pressed || d.Value;
  const bool themed = toolbarTheme.handle && d.Bevel == toolbarBevel;
  const int32_t depth = d.Bevel == toolbarBevel ? 0 : d.Bevel;
  HBRUSH face = CreateSolidBrush(GetSysColor(pushed ? COLOR_BTNSHADOW : COLOR_BTNFACE));
  const bool enabled = QIXOGetControlEnabled(instance);

  if (enabled && themed) {
    const int state = toolbarState(d);
    if (state == themeNormal) drawParentBackground(instance, dc, B, offscreen);
    // Bounds one or two pixels thin leave no inset rectangle; an inverted one
    // would be drawn outside them.
    if (!isEmpty(I)) DrawThemeBackground(toolbarTheme.handle, dc, toolbarButtonPart, state, &I, nullptr);
  } else if (enabled) {
    FrameRect(dc, &B, (HBRUSH)GetStockObject(BLACK_BRUSH));
    // One ring more than the depth, none for a negative one; the rings stop
    // once the inset rectangle is used up, so none reaches past the bounds.
    for (int64_t ring = 0; ring <= (int64_t)depth && !isEmpty(I); ++ring) {
      drawRing(dc, I, pushed);
      InflateRect(&I, -1, -1);
    }
  }
  if (!enabled && !themed) FrameRect(dc, &B, (HBRUSH)GetStockObject(DKGRAY_BRUSH));
  // Bounds one or two pixels thin leave no face: FillRect would fill an
  // inverted rectangle outside them.
  const bool hasFace = !isEmpty(I);
  if (!themed && hasFace) FillRect(dc, &I, face);

  // The icon and caption are clipped to the face.
  const RECT none = {0, 0, 0, 0};
  RectClip clip(dc, hasFace ? toDevice(I, B, offscreen) : none);

  HFONT font = CreateFontA(d.TextSize ? to32(-(int64_t)d.TextSize) : -12, 0, 0, 0, d.Bold ? FW_BOLD : FW_NORMAL,
                           d.Italic, d.Underline, 0, QIXOGetWin32Charset(), 0, 0, 0, 0, faceFor(d.TextFont));
  HGDIOBJ keptFont = SelectObject(dc, font);
  TEXTMETRICA metrics = {};
  GetTextMetricsA(dc, &metrics);

  caption.value = caption.wide ? toUTF16(caption.value) : toSystemEncoding(caption.value);
  const int64_t w = caption.value.empty() ? 0 : measure(dc, caption);

  // The icon, centred unless IconAlign puts it against an edge. An icon whose
  // description has no area is left out, as if there were none.
  const int64_t iw = d.Icon ? *reinterpret_cast<const int32_t*>(d.iconDescription + iconWidthAt) : 0;
  const int64_t ih = d.Icon ? *reinterpret_cast<const int32_t*>(d.iconDescription + iconHeightAt) : 0;
  const bool icon = d.Icon && iw > 0 && ih > 0;
  int64_t ix = I.left + (I.right - I.left - iw) / 2, iy = I.top + (I.bottom - I.top - ih) / 2;
  if (icon) {
    const int64_t left = I.left + (int64_t)d.IconDX, right = I.right - iw - d.IconDX;
    const int64_t top = I.top + (int64_t)d.IconDY, bottom = I.bottom - ih - d.IconDY;
    const IconPlace place =
        (uint32_t)d.IconAlign < iconAligns ? iconPlaces[d.IconAlign] : IconPlace{centred, centred};
    if (place.x != centred) ix = place.x == nearEdge ? left : right;
    if (place.y != centred) iy = place.y == nearEdge ? top : bottom;
    const int shift = d.pressed ? 1 : 0;
    const Rect destination = {to16(iy + shift), to16(ix + shift), to16(iy + ih + shift), to16(ix + iw + shift)};
    drawPicturePrimitive(dc, d.Icon, &destination, d.iconDescription[iconFlagAt]);
  }

  // The caption, centred, then placed against the icon or an edge.
  const int64_t a = metrics.tmAscent, dsc = metrics.tmDescent, el = metrics.tmExternalLeading;
  int64_t x = I.left + (I.right - I.left - w) / 2, y = I.top + (I.bottom - I.top - a - dsc - el) / 2;
  const bool besideIcon = icon && (d.CaptionPlacement == rightOfIcon || d.CaptionPlacement == leftOfIcon);
  if (icon) {
    if (d.CaptionPlacement == rightOfIcon) x = ix + iw + d.CaptionDelta;
    if (d.CaptionPlacement == leftOfIcon) x = ix - w - d.CaptionDelta;
    if (d.CaptionPlacement == belowIcon) y = iy + ih + 2;
    if (d.CaptionPlacement == aboveIcon) y = iy - dsc - el - a - 2;
  }
  if (!besideIcon) {
    if (d.CaptionAlign == fromLeft || d.CaptionAlign == alsoFromLeft)
      x = I.left + (int64_t)d.CaptionDelta;
    else if (d.CaptionAlign == fromRight)
      x = I.right - w - d.CaptionDelta;
  }
  RECT textRect;
  SetRect(&textRect, to32(x), to32(y), B.right, B.bottom);

  const int keptMode = SetBkMode(dc, TRANSPARENT);
  const UINT keptAlign = SetTextAlign(dc, 0);
  COLORREF keptColor;
  if (enabled) {
    keptColor = SetTextColor(dc, d.pressed && !themed ? RGB(255, 255, 255) : GetSysColor(COLOR_BTNTEXT));
  } else {
    // Embossed: a highlight copy one pixel down and right, the shadow text over it.
    keptColor = SetTextColor(dc, GetSysColor(COLOR_BTNHIGHLIGHT));
    RECT emboss = textRect;
    OffsetRect(&emboss, 1, 1);
    if (!caption.value.empty()) drawCaption(dc, caption, emboss);
    SetTextColor(dc, GetSysColor(COLOR_BTNSHADOW));
  }
  if (d.pressed) OffsetRect(&textRect, 1, 1);
  if (!caption.value.empty()) drawCaption(dc, caption, textRect);

  if (d.focused && !d.pressed && enabled) {
    RECT focus = B;
    InflateRect(&focus, -3, -3);
    if (!isEmpty(focus)) DrawFocusRect(dc, &focus);
  }

  SetTextAlign(dc, keptAlign);
  SetBkMode(dc, keptMode);
  SetTextColor(dc, keptColor);
  clip.restore();

  // The arrow stands over the face's right edge, inside the bounds unless the
  // button is too small to hold it; what would fall outside is clipped off.
  if (d.HasMenu == menuBelow || d.HasMenu == menuToTheRight) {
    RectClip bounded(dc, toDevice(B, B, offscreen));
    drawMenuArrow(instance, graphics.get(), dc, d, I, themed, enabled);
  }

  DeleteObject(face);
  SelectObject(dc, keptFont);
  DeleteObject(font);
}
