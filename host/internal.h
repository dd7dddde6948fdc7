// What the stand-in host's own files share: the current host, the DIBs
// behind canvases, contexts and pictures, and the layout of a control
// instance's block.
#pragma once

#include "host/host.h"

namespace standin {
namespace detail {

// The host that answers the plugin's calls now (hosts nest).
Host& H();

// A top-down 32-bit DIB of at least 1 x 1 pixels.
HBITMAP makeDib(int width, int height, uint32_t** bits);
inline COLORREF fromDib(uint32_t v) { return RGB((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF); }
inline uint32_t toDib(COLORREF c) { return (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c); }

// The window classes of host windows and control windows, registered once.
void registerClasses();

// The resolver handed to QIXOPluginMain.
void* __cdecl hostResolver(const char* name);
constexpr int thunkCount = 256;

constexpr uint8_t guardByte = 0xCD;
constexpr int guardSize = 64;
// The host's own part of a control instance, before the instance data: a
// control that finds its data through another class's record writes here.
constexpr uint8_t hostPartByte = 0xA5;

}  // namespace detail
}  // namespace standin
