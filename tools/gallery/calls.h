// The Windows calls the plugin makes for each gallery cell, written so that
// two runs compare line by line: handles are named by the order in which the
// cell first meets them, and the results of calls are left out.
#pragma once

#include <string>
#include <vector>

#include "host/interpose/interposer.h"

namespace gallery {

// One line per call, "Name arg arg ... [text]", with each handle argument as
// hN and a handle a call returns as "-> hN".
std::string normalisedCalls(const std::vector<interpose::Call>& trace);

}  // namespace gallery
