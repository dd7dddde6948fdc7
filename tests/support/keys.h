// The character codes the host passes to a control's keyDown slot for the keys
// the controls read, and one that none of them reads.
#pragma once

constexpr int kReturnKey = 13;
constexpr int kUpArrowKey = 30;
constexpr int kDownArrowKey = 31;
constexpr int kSpaceKey = 32;
constexpr int kTabKey = 9;  // read by no control
