// The one PNG writer of the project's tools: the gallery's sheets and docs
// pictures and the benchmark chart.
#pragma once

#include <string>

// Writes `width` x `height` pixels of 8-bit RGB, row after row, as a PNG file.
bool writeRgbPng(const std::string& path, int width, int height, const unsigned char* rgb);
