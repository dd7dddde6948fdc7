// The designer's undo and redo: a history of the form as it stood after each
// edit, with the controls selected then. An edit is recorded by the form it
// leaves; undo and redo give back a recorded form, which the designer places
// anew. The history also knows which form was saved last, for the window's
// modified marker and the question before the work is closed.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "tools/playground/form_file.h"

namespace designer {

struct State {
  form::Form form;
  std::vector<std::string> selected;  // by name
};

class History {
 public:
  // A form was opened (or made new): the history holds it alone, as saved.
  void reset(const State& opened);
  // The form after an edit. An unchanged form only updates the selection to
  // come back to, and answers false.
  bool record(const State& now);
  bool canUndo() const { return at_ > 0; }
  bool canRedo() const { return at_ + 1 < states_.size(); }
  // The state to go back or forward to; null when there is none.
  const State* undo();
  const State* redo();
  // The current state is what the file now holds.
  void saved() { saved_ = (long)at_; }
  bool modified() const { return saved_ != (long)at_; }

  static constexpr size_t limit = 200;  // states kept; the oldest go first

 private:
  std::vector<State> states_;
  size_t at_ = 0;
  long saved_ = 0;  // -1 once the saved state is gone from the history
};

}  // namespace designer
