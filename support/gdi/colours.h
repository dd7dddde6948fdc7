// Colours by role, in the classic look and in high contrast. Outside high
// contrast each role is the colour the drawing has always used: a system
// colour, a fixed one, a stock pen or brush, or the context's own pen. In high
// contrast every role is a system colour of the user's scheme, as Windows' own
// controls draw.
#pragma once

#include <windows.h>

#include <cstdint>

// Whether Windows is in high contrast now. A drawing asks once, at its start,
// as it reads the system colours there.
bool highContrastOn();

// A colour as a drawing names it.
struct Paint {
  enum Kind : uint8_t { system, fixed, stock, contextPen };
  Kind kind;
  uint32_t value;  // a COLOR_ index, a COLORREF or a stock object
};
constexpr Paint systemColour(int index) { return {Paint::system, (uint32_t)index}; }
constexpr Paint fixedColour(COLORREF colour) { return {Paint::fixed, colour}; }
constexpr Paint stockObject(int object) { return {Paint::stock, (uint32_t)object}; }
constexpr Paint theContextPen = {Paint::contextPen, 0};

// One role's paint in each look.
struct Role {
  Paint classic, highContrast;
};

// The colours of one drawing: the look is chosen once, each role then gives
// its paint.
class Palette {
 public:
  explicit Palette(bool highContrast) : highContrast_(highContrast) {}
  bool highContrast() const { return highContrast_; }
  Paint operator[](const Role& role) const { return highContrast_ ? role.highContrast : role.classic; }

 private:
  bool highContrast_;
};

// The colour of a system or fixed paint.
inline COLORREF colourOf(Paint paint) {
  return paint.kind == Paint::system ? GetSysColor((int)paint.value) : paint.value;
}

// A brush for a paint: a stock brush is borrowed, any other made from its
// colour and deleted at the end. Inline, as the classic drawing's stock
// brushes then cost what GetStockObject costs.
class PaintBrush {
 public:
  explicit PaintBrush(Paint paint)
      : brush_(paint.kind == Paint::stock ? (HBRUSH)GetStockObject((int)paint.value)
                                          : CreateSolidBrush(colourOf(paint))),
        owned_(paint.kind != Paint::stock) {}
  ~PaintBrush() {
    if (owned_) DeleteObject(brush_);
  }
  PaintBrush(const PaintBrush&) = delete;
  PaintBrush& operator=(const PaintBrush&) = delete;
  operator HBRUSH() const { return brush_; }

 private:
  HBRUSH brush_;
  bool owned_;
};

// A pen for a paint, selected for a scope: a stock pen is borrowed, the
// context's own pen left as it is, any other made one pixel wide. `select`
// puts another paint's pen in its place. The end selects back the pen the
// context held before, then deletes the pens made, in the order they were
// made (at most three).
class PaintPen {
 public:
  // The context's own pen selects nothing, so the classic outlines cost nothing.
  PaintPen(HDC dc, Paint paint) : dc_(dc) {
    if (paint.kind != Paint::contextPen) select(paint);
  }
  ~PaintPen() {
    if (selected_) release();
  }
  PaintPen(const PaintPen&) = delete;
  PaintPen& operator=(const PaintPen&) = delete;
  void select(Paint paint);

 private:
  void release();
  HDC dc_;
  HGDIOBJ kept_ = nullptr;  // the pen the context held before the first select
  bool selected_ = false;
  HPEN made_[3] = {};
  int count_ = 0;
};

// Eight colours stepping from `text` (the first, the strongest) toward `face`,
// each standing out from `face` less than the one before and the last still
// at a contrast of at least 3.3:1, or all `text` where the two colours stand
// less far apart than that.
void stepsFrom(COLORREF text, COLORREF face, COLORREF steps[8]);
