// The pop-up arrow glyph: a solid triangle in one of eight facings, shared by
// PopupArrow and the bevel button's menu arrow.
#pragma once

#include "plugin/records.h"

// Facings 0 to 7: right, left, up, down in the large (8-pixel) size, then the
// same four in the small (4-pixel) size.
constexpr uint32_t popupArrowFacings = 8;
constexpr uint32_t facingRight = 0, facingLeft = 1, facingUp = 2, facingDown = 3;

// Draws the glyph for `facing` with its box at the top-left corner of `box`
// (the rest of the Rect is not used): black while `instance` is enabled, light
// grey otherwise, outlined with the pen the device context holds. A facing of
// 8 or more has no glyph and draws nothing.
void drawPopupArrow(ControlInstance instance, GraphicsContext g, const Rect& box, uint32_t facing);
