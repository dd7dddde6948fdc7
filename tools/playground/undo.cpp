#include "tools/playground/undo.h"

namespace designer {

void History::reset(const State& opened) {
  states_.assign(1, opened);
  at_ = 0;
  saved_ = 0;
}

bool History::record(const State& now) {
  if (states_.empty()) {
    reset(now);
    return false;
  }
  if (now.form == states_[at_].form) {
    states_[at_].selected = now.selected;
    return false;
  }
  // A new edit ends the redo branch; the saved state may go with it.
  states_.resize(at_ + 1);
  if (saved_ > (long)at_) saved_ = -1;
  states_.push_back(now);
  ++at_;
  if (states_.size() > limit) {
    states_.erase(states_.begin());
    --at_;
    saved_ = saved_ > 0 ? saved_ - 1 : -1;
  }
  return true;
}

const State* History::undo() {
  if (!canUndo()) return nullptr;
  return &states_[--at_];
}

const State* History::redo() {
  if (!canRedo()) return nullptr;
  return &states_[++at_];
}

}  // namespace designer
