#include "support/gdi/colours.h"

bool highContrastOn() {
  HIGHCONTRASTA hc = {};
  hc.cbSize = sizeof hc;
  return SystemParametersInfoA(SPI_GETHIGHCONTRAST, sizeof hc, &hc, 0) && (hc.dwFlags & HCF_HIGHCONTRASTON);
}

// Selects back the pen the context held, then deletes the pens made.
void PaintPen::release() {
  SelectObject(dc_, kept_);
  for (int i = 0; i < count_; ++i) DeleteObject(made_[i]);
}

void PaintPen::select(Paint paint) {
  HPEN pen;
  if (paint.kind == Paint::contextPen) {
    if (!selected_) return;
    pen = (HPEN)kept_;
  } else if (paint.kind == Paint::stock) {
    pen = (HPEN)GetStockObject((int)paint.value);
  } else {
    pen = CreatePen(PS_SOLID, 1, colourOf(paint));
    if (count_ < 3) made_[count_++] = pen;
  }
  HGDIOBJ before = SelectObject(dc_, pen);
  if (!selected_) kept_ = before, selected_ = true;
}

namespace {

// The light an sRGB channel value gives, 0 to 65535, on 17 points (every
// 16th value, and 255) with straight lines between.
const uint16_t lightAt[17] = {0,     340,   947,   1937,  3360,  5257,  7666,  10619, 14146,
                              18277, 23038, 28452, 34544, 41337, 48850, 57105, 65535};

int light(int value) {
  const int k = value < 240 ? value >> 4 : 15;
  return lightAt[k] + (lightAt[k + 1] - lightAt[k]) * (value - 16 * k) / (k < 15 ? 16 : 15);
}

// The channel value whose light is nearest `target`: the first at or above
// it when rounding up, the last at or below it when rounding down.
int valueOf(int target, bool up) {
  int low = 0, high = 255;
  while (low < high) {
    const int mid = (low + high + (up ? 0 : 1)) / 2;
    if (up ? light(mid) >= target : light(mid) <= target)
      (up ? high : low) = mid;
    else
      (up ? low : high) = up ? mid + 1 : mid - 1;
  }
  return low;
}

// Relative luminance, 0 to 65535 (the sums need more than 31 bits).
int luminance(const int (&lights)[3]) {
  return (int)((13933u * lights[0] + 46871u * lights[1] + 4732u * lights[2]) >> 16);
}

constexpr int flare = 3277;  // the 0.05 of the contrast ratio, on the same scale

}  // namespace

void stepsFrom(COLORREF text, COLORREF face, COLORREF steps[8]) {
  int t[3], f[3];
  for (int c = 0; c < 3; ++c) {
    t[c] = light((text >> (8 * c)) & 0xFF);
    f[c] = light((face >> (8 * c)) & 0xFF);
  }
  const int yt = luminance(t), yf = luminance(f);
  const bool lighter = yt >= yf;
  const float whole = lighter ? float(yt + flare) / float(yf + flare) : float(yf + flare) / float(yt + flare);
  const float weakest = whole < 3.3f ? whole : 3.3f;
  for (int i = 0; i < 8; ++i) {
    // The contrast of step i, in even steps from the whole down to the
    // weakest, and the share of the text's light that gives it.
    const float ratio = whole - (whole - weakest) * float(i) / 7.0f;
    float share = yt == yf  ? 1.0f
                  : lighter ? (ratio - 1.0f) * float(yf + flare) / float(yt - yf)
                            : float(yf + flare) * (1.0f - 1.0f / ratio) / float(yf - yt);
    if (share > 1.0f) share = 1.0f;
    COLORREF step = 0;
    for (int c = 0; c < 3; ++c) {
      const int target = f[c] + (int)(share * float(t[c] - f[c]));
      step |= (COLORREF)valueOf(target, t[c] >= f[c]) << (8 * c);
    }
    steps[i] = step;
  }
}
