// The character codes the host passes to a control's keyDown slot for the keys
// the controls read (the host's own HostKey), and one that none of them reads.
#pragma once

#include "plugin/records.h"

constexpr int kReturnKey = keyReturn;
constexpr int kUpArrowKey = keyUpArrow;
constexpr int kDownArrowKey = keyDownArrow;
constexpr int kSpaceKey = keySpace;
constexpr int kTabKey = 9;  // read by no control
