// The pop-up arrow glyph: a solid triangle in one of eight facings, shared by
// PopupArrow and the bevel button's menu arrow.
#pragma once

#include <windows.h>

#include "plugin/records.h"
#include "support/gdi/colours.h"

// Facings 0 to 7: right, left, up, down in the large (8-pixel) size, then the
// same four in the small (4-pixel) size.
constexpr uint32_t popupArrowFacings = 8;
constexpr uint32_t facingRight = 0, facingLeft = 1, facingUp = 2, facingDown = 3;

// Draws the glyph for `facing` with its box at the top-left corner of `box`
// (the rest of the Rect is not used) in the colour of `glyph`: classic, a stock
// brush (black enabled, light grey disabled) outlined with the pen the device
// context holds; in high contrast, filled and outlined in a system colour. A
// facing of 8 or more has no glyph and draws nothing.
void drawPopupArrow(HDC dc, const Rect& box, uint32_t facing, const Palette& palette, const Role& glyph);
