// BevelButton drawing: the classic frame and rings or the themed toolbar
// button, the face, the icon, the caption in its font, the focus rectangle and
// the menu arrow, all from the instance data at each call. Nothing is kept
// between calls: the caption is converted for drawing in buffers on the stack.
#include <windows.h>

#include <algorithm>
#include <cstdint>

#include "controls/bevel/bevel_button.h"
#include "controls/small/popup_arrow.h"
#include "plugin/host_services.h"
#include "support/gdi/colours.h"
#include "support/gdi/gdi_kit.h"
#include "support/platform/platform.h"
#include "support/text/drawing_text.h"
#include "support/text/text_bytes.h"

using TextEncodingUtil::compareBytes;
using TextEncodingUtil::DrawingText;
using TextEncodingUtil::ScratchBuffer;

namespace {

constexpr int toolbarButtonPart = 1;

// Positions are worked out in 64 bits and cut to the 32 or 16 bits that the
// rectangles hold, so that no property value can overflow the arithmetic.
inline int32_t to32(int64_t v) { return (int32_t)(uint32_t)(uint64_t)v; }
inline int16_t to16(int64_t v) { return (int16_t)(uint16_t)(uint64_t)v; }

inline bool isEmpty(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }

// Where each IconAlign puts the icon on each axis: centred, or against the
// near edge (left, top) or the far one (right, bottom), IconDX and IconDY in.
enum IconAxis : uint8_t { centred, nearEdge, farEdge };
struct IconPlace {
  IconAxis x, y;
};
constexpr uint32_t iconAligns = 10;
const IconPlace iconPlaces[iconAligns] = {
    {nearEdge, centred}, {centred, centred},   {nearEdge, centred}, {farEdge, centred},  {centred, nearEdge},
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

// The caption's bytes, with any project constant resolved, and their encoding
// (asked for only when there is text); the host string is given back at once.
// Without a constant the host answers the caption itself, which the button
// holds locked: its bytes are read where they are. A constant's text is a
// string of its own, which may go with the unlock: its bytes are copied.
void readCaption(DrawingText& caption, HostString captionProperty) {
  HostString text = PluginInterpretConstantValue(captionProperty);
  const char* bytes = hostStringText(text);
  const uint32_t length = cstrLength(bytes);
  const uint32_t encoding = length ? QIXOGetStringEncoding(text) : encodingNone;
  if (text == captionProperty)
    caption.read(bytes, length, encoding);
  else
    caption.keep(bytes, length, encoding);
  QIXOUnlockString(text);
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

inline const uint8_t* unsignedBytes(const char* text) { return reinterpret_cast<const uint8_t*>(text); }

// The face for `TextFont`: the first alias whose name equals it, compared as
// two US-ASCII values are (ASCII letters without regard to case); otherwise
// the name itself.
const char* faceFor(HostString textFont) {
  const char* name = hostStringText(textFont);
  const uint32_t length = cstrLength(name);
  for (const FontAlias& alias : fontAliases)
    if (compareBytes(unsignedBytes(name), length, unsignedBytes(alias.name), cstrLength(alias.name)) == 0)
      return alias.face;
  return name;
}

// The font height for TextSize: its negative (a character height), -12 for 0.
// A glyph taller than the 16-bit bounds can hold shows no more of itself, and
// Wine's font code fails on some heights far beyond that, so the height stops
// at the largest 16-bit size.
constexpr int64_t largestFontHeight = 32767;
int32_t fontHeight(int32_t textSize) {
  if (textSize == 0) return -12;
  const int64_t h = -(int64_t)textSize;
  return (int32_t)(h < -largestFontHeight ? -largestFontHeight : h > largestFontHeight ? largestFontHeight : h);
}

// The caption's font, created from the button's settings and selected for the
// drawing, with its metrics. release() selects the previous font back and
// deletes this one.
class CaptionFont {
 public:
  CaptionFont(HDC dc, const BevelData& d)
      : dc_(dc),
        font_(CreateFontA(fontHeight(d.TextSize), 0, 0, 0, d.Bold ? FW_BOLD : FW_NORMAL, d.Italic, d.Underline, 0,
                          QIXOGetWin32Charset(), 0, 0, 0, 0, faceFor(d.TextFont))),
        kept_(SelectObject(dc, font_)) {
    GetTextMetricsA(dc, &metrics_);
  }
  CaptionFont(const CaptionFont&) = delete;
  CaptionFont& operator=(const CaptionFont&) = delete;
  const TEXTMETRICA& metrics() const { return metrics_; }
  void release() {
    SelectObject(dc_, kept_);
    DeleteObject(font_);
  }

 private:
  HDC dc_;
  HFONT font_;
  HGDIOBJ kept_;
  TEXTMETRICA metrics_ = {};
};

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

// The caption without its mnemonic ampersands, in `room`, and its new count;
// without room, the caption as it stands.
template <class Ch>
const Ch* stripped(uint8_t* room, const Ch* text, uint32_t& count) {
  if (!room) return text;
  Ch* out = reinterpret_cast<Ch*>(room);
  count = withoutMnemonics(text, count, out);
  return out;
}

// The caption's width: its text without the mnemonic ampersands, measured in
// the selected font. Without room for that copy the caption is measured as it
// stands: its single ampersands then count too, but it stays about where it
// belongs.
int32_t measure(HDC dc, const DrawingText& caption) {
  uint32_t units = caption.count();
  ScratchBuffer buffer;
  uint8_t* room = buffer.room(caption.wide() ? units * 2 : units);
  SIZE size = {};
  if (caption.wide()) {
    const wchar_t* text = stripped(room, caption.units(), units);
    GetTextExtentPoint32W(dc, text, (int)units, &size);
  } else {
    const char* text = stripped(room, caption.bytes(), units);
    GetTextExtentPoint32A(dc, text, (int)units, &size);
  }
  return size.cx;
}

// The whole caption, ampersands included: a single one underlines the
// character after it.
void drawText(HDC dc, const DrawingText& caption, RECT r) {
  const UINT flags = DT_SINGLELINE | DT_NOCLIP;
  if (caption.wide())
    DrawTextW(dc, caption.units(), (int)caption.count(), &r, flags);
  else
    DrawTextA(dc, caption.bytes(), (int)caption.count(), &r, flags);
}

// The colours of the classic bevel's rings: the light line on the left and
// top, the dark one on the right and bottom, and the line a pushed ring draws
// over the left and top. In high contrast a pushed ring is all in the
// highlight text colour, between the frame and the highlight face, and the
// hot button's rings are in the hot-tracking colour, beside its frame.
struct RingColours {
  Role light, dark;
};
const RingColours raisedRing = {{systemColour(COLOR_BTNHIGHLIGHT), systemColour(COLOR_BTNHIGHLIGHT)},
                                {systemColour(COLOR_BTNSHADOW), systemColour(COLOR_BTNSHADOW)}};
const RingColours hotRing = {{raisedRing.light.classic, systemColour(COLOR_HOTLIGHT)},
                             {raisedRing.dark.classic, systemColour(COLOR_HOTLIGHT)}};
const RingColours pushedRing = {{systemColour(COLOR_BTNSHADOW), systemColour(COLOR_HIGHLIGHTTEXT)},
                                {systemColour(COLOR_BTNFACE), systemColour(COLOR_HIGHLIGHTTEXT)}};
const Role pushedLine = {fixedColour(RGB(85, 85, 85)), systemColour(COLOR_HIGHLIGHTTEXT)};

// One ring of the classic bevel on I: the light line on the left and top, the
// dark one on the right and bottom, and when pushed a line over the left and
// top. Each path stops one short of the corner it heads for. On an I one
// pixel wide the dark line starts in its column, not on the frame beside it.
void drawRing(HDC dc, const RECT& I, bool pushed, const RingColours& ring, const Palette& palette) {
  CreatedObjects<3> pens;
  SelectedObject pen(dc, pens.add(solidPen(colourOf(palette[ring.light]))));
  openPath(dc, {{I.left, I.bottom - 1}, {I.left, I.top}, {I.right, I.top}});
  pen.select(pens.add(solidPen(colourOf(palette[ring.dark]))));
  openPath(dc,
           {{std::min(I.left + 1, I.right - 1), I.bottom - 1}, {I.right - 1, I.bottom - 1}, {I.right - 1, I.top}});
  // In high contrast the ring is all one colour already.
  if (pushed && !palette.highContrast()) {
    pen.select(pens.add(solidPen(colourOf(palette[pushedLine]))));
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

// What the phases of one drawing share: where it draws and how the button looks.
struct Canvas {
  ControlInstance instance;
  GraphicsContext graphics;
  HDC dc;
  RECT B;  // the bounds
  bool offscreen;
};
struct Look {
  bool pushed;  // pressed, or Value on
  bool themed;  // the theme's toolbar button: a class handle and Bevel 4, never in high contrast
  bool enabled;
  Palette palette;
};

// The frame, by state; in high contrast the hot button's frame is in the
// hot-tracking colour.
const Role enabledFrame = {stockObject(BLACK_BRUSH), systemColour(COLOR_BTNTEXT)};
const Role hotFrame = {stockObject(BLACK_BRUSH), systemColour(COLOR_HOTLIGHT)};
const Role disabledFrame = {stockObject(DKGRAY_BRUSH), systemColour(COLOR_GRAYTEXT)};
// The face and what stands on it (the caption and the menu arrow), at rest
// and pushed; in high contrast a pushed button shows the highlight colours.
const Role restingFace = {systemColour(COLOR_BTNFACE), systemColour(COLOR_BTNFACE)};
const Role pushedFace = {systemColour(COLOR_BTNSHADOW), systemColour(COLOR_HIGHLIGHT)};
const Role restingText = {systemColour(COLOR_BTNTEXT), systemColour(COLOR_BTNTEXT)};
const Role pressedText = {fixedColour(RGB(255, 255, 255)), systemColour(COLOR_HIGHLIGHTTEXT)};
const Role valueText = {systemColour(COLOR_BTNTEXT), systemColour(COLOR_HIGHLIGHTTEXT)};
const Role disabledText = {systemColour(COLOR_BTNSHADOW), systemColour(COLOR_GRAYTEXT)};
// High contrast only: a disabled button that is on shows a grey-text face.
const Role disabledOnFace = {systemColour(COLOR_BTNSHADOW), systemColour(COLOR_GRAYTEXT)};
const Role disabledOnText = {systemColour(COLOR_BTNSHADOW), systemColour(COLOR_BTNFACE)};
const Role enabledArrow = {stockObject(BLACK_BRUSH), systemColour(COLOR_BTNTEXT)};
const Role pushedArrow = {stockObject(BLACK_BRUSH), systemColour(COLOR_HIGHLIGHTTEXT)};
const Role disabledArrow = {stockObject(LTGRAY_BRUSH), systemColour(COLOR_GRAYTEXT)};
const Role disabledOnArrow = {stockObject(LTGRAY_BRUSH), systemColour(COLOR_BTNFACE)};

// --- the frame and face ---------------------------------------------------------------

// The classic bevel's rings on I within the bounds B, one more than the depth
// until I is used up, each insetting I by one pixel; I ends as the face. Ring
// k runs along I inset by k pixels. Only the rings that reach the clip box are
// drawn, so that a redraw costs what its visible part needs: those before
// `first` hold it wholly inside, those from `end` on lie wholly outside it.
// The clip box is cut to B, within which every ring lies, so the differences
// stay small.
inline LONG least(LONG a, LONG b, LONG c = LONG_MAX) { return std::min(std::min(a, b), c); }

void drawRings(HDC dc, const RECT& B, RECT& I, int32_t depth, bool pushed, const RingColours& colours,
               const Palette& palette) {
  const LONG across = std::min(I.right - I.left, I.bottom - I.top);
  const LONG count = depth < 0 || across <= 0 ? 0 : std::min<LONG>(depth, (across - 1) / 2) + 1;
  LONG first = count, end = count;
  RECT C = B;  // a context without a clip box draws nothing: B stands in for it
  GetClipBox(dc, &C);
  if (IntersectRect(&C, &C, &B)) {
    first = std::max(
        0L, least(least(C.left - I.left, I.right - C.right), least(C.top - I.top, I.bottom - C.bottom), count));
    end = least(least(I.right - C.left, C.right - I.left), least(I.bottom - C.top, C.bottom - I.top), count);
    // A pushed ring's dark line ends one pixel below it, on the ring before.
    if (pushed && end < count && PtInRect(&C, {I.left + end, I.bottom - end})) ++end;
  }
  const RECT face = {I.left + count, I.top + count, I.right - count, I.bottom - count};
  I = {I.left + first, I.top + first, I.right - first, I.bottom - first};
  for (LONG ring = first; ring < end; ++ring) {
    drawRing(dc, I, pushed, colours, palette);
    InflateRect(&I, -1, -1);
  }
  I = face;
}

// Enabled and themed: the toolbar button in its state over I, on the parent's
// background when at rest. Enabled and classic: the black frame, then one
// ring more than the depth (none for a negative one), each insetting I by one
// pixel; the rings stop once I is used up, so none reaches past the bounds.
// Disabled: the classic button's dark grey frame alone, nothing for a themed
// one. Then the face fills what is left of I, unless themed.
void drawFrameAndFace(const Canvas& c, const BevelData& d, const Look& look, HBRUSH face, RECT& I) {
  if (look.enabled && look.themed) {
    const int state = toolbarState(d);
    if (state == themeNormal) drawParentBackground(c.instance, c.dc, c.B, c.offscreen);
    // Bounds one or two pixels thin leave no inset rectangle; an inverted one
    // would be drawn outside them.
    if (!isEmpty(I)) DrawThemeBackground(toolbarTheme.handle, c.dc, toolbarButtonPart, state, &I, nullptr);
  } else if (look.enabled) {
    FrameRect(c.dc, &c.B, PaintBrush(look.palette[d.hot ? hotFrame : enabledFrame]));
    int32_t depth = d.Bevel == toolbarBevel ? 0 : d.Bevel;
    // In high contrast a pushed button keeps one ring to part the frame from
    // the highlight face, also with a negative depth.
    if (look.pushed && look.palette.highContrast() && depth < 0) depth = 0;
    const RingColours& colours = look.pushed ? pushedRing : d.hot ? hotRing : raisedRing;
    drawRings(c.dc, c.B, I, depth, look.pushed, colours, look.palette);
  }
  if (!look.enabled && !look.themed) FrameRect(c.dc, &c.B, PaintBrush(look.palette[disabledFrame]));
  // Bounds one or two pixels thin leave no face: FillRect would fill an
  // inverted rectangle outside them.
  if (!look.themed && !isEmpty(I)) FillRect(c.dc, &I, face);
}

// --- the icon -------------------------------------------------------------------------

// Where the icon rests, and whether there is one: an icon whose description
// has no area is left out, as if there were none.
struct IconPlacement {
  bool present;
  int64_t x, y, w, h;
};

// Centred on the face, unless IconAlign puts it against an edge.
IconPlacement placeIcon(const BevelData& d, const RECT& I) {
  IconPlacement icon;
  icon.w = d.Icon ? *reinterpret_cast<const int32_t*>(d.iconDescription + iconWidthAt) : 0;
  icon.h = d.Icon ? *reinterpret_cast<const int32_t*>(d.iconDescription + iconHeightAt) : 0;
  icon.present = d.Icon && icon.w > 0 && icon.h > 0;
  icon.x = I.left + (I.right - I.left - icon.w) / 2;
  icon.y = I.top + (I.bottom - I.top - icon.h) / 2;
  if (!icon.present) return icon;
  const IconPlace place = (uint32_t)d.IconAlign < iconAligns ? iconPlaces[d.IconAlign] : IconPlace{centred, centred};
  if (place.x != centred) icon.x = place.x == nearEdge ? I.left + (int64_t)d.IconDX : I.right - icon.w - d.IconDX;
  if (place.y != centred) icon.y = place.y == nearEdge ? I.top + (int64_t)d.IconDY : I.bottom - icon.h - d.IconDY;
  return icon;
}

// The icon where it rests, one pixel right and down while the button is
// pressed; Value alone does not move it.
void drawIcon(HDC dc, const BevelData& d, const IconPlacement& icon) {
  if (!icon.present) return;
  const int shift = d.pressed ? 1 : 0;
  const Rect destination = {to16(icon.y + shift), to16(icon.x + shift), to16(icon.y + icon.h + shift),
                            to16(icon.x + icon.w + shift)};
  drawPicturePrimitive(dc, d.Icon, &destination, d.iconDescription[iconFlagAt]);
}

// --- the caption ----------------------------------------------------------------------

// The text rectangle: from where the caption starts to the bounds' right and
// bottom. The caption is centred on the face, then CaptionPlacement puts it
// beside, below or above an icon, and CaptionAlign against an edge unless it
// stands beside the icon.
RECT captionRect(const BevelData& d, const RECT& I, const RECT& B, const TEXTMETRICA& m, int64_t w,
                 const IconPlacement& icon) {
  const int64_t a = m.tmAscent, dsc = m.tmDescent, el = m.tmExternalLeading;
  int64_t x = I.left + (I.right - I.left - w) / 2, y = I.top + (I.bottom - I.top - a - dsc - el) / 2;
  const bool besideIcon = icon.present && (d.CaptionPlacement == rightOfIcon || d.CaptionPlacement == leftOfIcon);
  if (icon.present) {
    if (d.CaptionPlacement == rightOfIcon) x = icon.x + icon.w + d.CaptionDelta;
    if (d.CaptionPlacement == leftOfIcon) x = icon.x - w - d.CaptionDelta;
    if (d.CaptionPlacement == belowIcon) y = icon.y + icon.h + 2;
    if (d.CaptionPlacement == aboveIcon) y = icon.y - dsc - el - a - 2;
  }
  if (!besideIcon) {
    if (d.CaptionAlign == fromLeft || d.CaptionAlign == alsoFromLeft)
      x = I.left + (int64_t)d.CaptionDelta;
    else if (d.CaptionAlign == fromRight)
      x = I.right - w - d.CaptionDelta;
  }
  RECT r;
  SetRect(&r, to32(x), to32(y), B.right, B.bottom);
  return r;
}

// The state the caption and the focus rectangle are drawn in: a transparent
// background and text alignment 0 from the start, the text colour as the
// caption sets it; the end puts back the alignment, the background mode and
// the first colour, in that order.
class TextState {
 public:
  explicit TextState(HDC dc) : dc_(dc), mode_(SetBkMode(dc, TRANSPARENT)), align_(SetTextAlign(dc, 0)) {}
  ~TextState() {
    SetTextAlign(dc_, align_);
    SetBkMode(dc_, mode_);
    if (coloured_) SetTextColor(dc_, colour_);
  }
  TextState(const TextState&) = delete;
  TextState& operator=(const TextState&) = delete;
  void colour(COLORREF c) {
    const COLORREF previous = SetTextColor(dc_, c);
    if (!coloured_) colour_ = previous, coloured_ = true;
  }

 private:
  HDC dc_;
  int mode_;  // set before align_: the background mode is set first
  UINT align_;
  COLORREF colour_ = 0;
  bool coloured_ = false;
};

// Enabled: in the button text colour, white while a classic button is
// pressed. Disabled: embossed, a highlight copy one pixel down and right under
// the text in the shadow colour. The press moves the text one pixel right and
// down. A caption that converted to nothing draws no text.
// In high contrast: the text colour, the highlight text colour while pushed,
// the grey-text colour without the emboss when disabled.
void drawCaption(HDC dc, const BevelData& d, const Look& look, const DrawingText& caption, RECT r, TextState& text) {
  const Palette& palette = look.palette;
  if (look.enabled) {
    text.colour(colourOf(palette[d.pressed && !look.themed ? pressedText : d.Value ? valueText : restingText]));
  } else if (palette.highContrast()) {
    text.colour(colourOf(palette[d.Value ? disabledOnText : disabledText]));
  } else {
    text.colour(GetSysColor(COLOR_BTNHIGHLIGHT));
    RECT emboss = r;
    OffsetRect(&emboss, 1, 1);
    if (!caption.empty()) drawText(dc, caption, emboss);
    text.colour(GetSysColor(COLOR_BTNSHADOW));
  }
  if (d.pressed) OffsetRect(&r, 1, 1);
  if (!caption.empty()) drawText(dc, caption, r);
}

// --- the focus rectangle --------------------------------------------------------------

// Three pixels inside the bounds, while the button is focused, enabled and not pressed.
void drawFocusRectangle(HDC dc, const BevelData& d, const RECT& B, bool enabled) {
  if (!d.focused || d.pressed || !enabled) return;
  RECT focus = B;
  InflateRect(&focus, -3, -3);
  if (!isEmpty(focus)) DrawFocusRect(dc, &focus);
}

// --- the menu arrow -------------------------------------------------------------------

// Over the face's right edge, drawn once the face's clip is lifted: classic,
// the large pop-up glyph; themed, a small triangle outlined with the
// context's own pen. The arrow stays inside the bounds unless the button is
// too small to hold it; what would fall outside is clipped off.
void drawMenuArrow(const Canvas& c, const BevelData& d, const RECT& I, const Look& look) {
  if (d.HasMenu != menuBelow && d.HasMenu != menuToTheRight) return;
  RectClip bounded(c.dc, toDevice(c.B, c.B, c.offscreen));
  if (!look.themed) {
    const Rect box = d.HasMenu == menuBelow
                         ? Rect{to16(I.bottom - 6), to16(I.right - 10), to16(I.bottom), to16(I.right)}
                         : Rect{to16(I.bottom - 10), to16(I.right - 6), to16(I.bottom), to16(I.right)};
    const Role& arrow = !look.enabled ? (d.Value ? disabledOnArrow : disabledArrow)
                        : look.pushed ? pushedArrow
                                      : enabledArrow;
    drawPopupArrow(c.dc, box, d.HasMenu == menuBelow ? facingDown : facingRight, look.palette, arrow);
    return;
  }
  const LONG mid = I.top + (I.bottom - I.top) / 2;
  const POINT down[3] = {{I.right - 10, mid - 1}, {I.right - 6, mid - 1}, {I.right - 8, mid + 1}};
  const POINT right[3] = {{I.right - 8, mid - 2}, {I.right - 6, mid}, {I.right - 8, mid + 2}};
  SelectedObject brush(c.dc, GetStockObject(look.enabled ? BLACK_BRUSH : LTGRAY_BRUSH));
  Polygon(c.dc, d.HasMenu == menuBelow ? down : right, 3);
}

}  // namespace

void drawBevelButton(ControlInstance instance, GraphicsContext given, BevelData& d, const Rect& bounds,
                     bool offscreen) {
  normaliseBevel(d);
  DrawingText caption;
  readCaption(caption, d.Caption);
  const bool wide = onWindowsNT();

  const RECT B = toRECT(bounds);
  if (isEmpty(B)) return;  // empty or inverted bounds: nothing to draw in
  DrawingGraphics graphics(instance, given);
  if (!graphics.get()) return;
  HDC dc = QIXOGraphicsDC(graphics.get());
  if (!dc) return;
  const Canvas canvas = {instance, graphics.get(), dc, B, offscreen};
  RECT I = B;
  InflateRect(&I, -1, -1);

  Look look = {.palette = Palette(highContrastOn())};
  const bool highContrast = look.palette.highContrast();
  look.pushed = d.pressed || d.Value;
  look.themed = !highContrast && toolbarTheme.handle && d.Bevel == toolbarBevel;
  look.enabled = QIXOGetControlEnabled(instance);
  const Role& faceRole = !look.pushed                    ? restingFace
                         : look.enabled || !highContrast ? pushedFace
                         : d.Value                       ? disabledOnFace
                                                         : restingFace;
  HBRUSH face = CreateSolidBrush(colourOf(look.palette[faceRole]));

  drawFrameAndFace(canvas, d, look, face, I);

  // The icon and caption are clipped to the face, which bounds one or two
  // pixels thin leave empty.
  const RECT none = {0, 0, 0, 0};
  RectClip clip(dc, isEmpty(I) ? none : toDevice(I, B, offscreen));
  CaptionFont font(dc, d);
  caption.convert(wide);
  const int64_t w = caption.empty() ? 0 : measure(dc, caption);

  const IconPlacement icon = placeIcon(d, I);
  drawIcon(dc, d, icon);

  const RECT textRect = captionRect(d, I, B, font.metrics(), w, icon);
  {
    TextState text(dc);
    drawCaption(dc, d, look, caption, textRect, text);
    drawFocusRectangle(dc, d, B, look.enabled);
  }
  clip.restore();

  drawMenuArrow(canvas, d, I, look);

  DeleteObject(face);
  font.release();
}
