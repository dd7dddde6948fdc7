// The designer's history: undo and redo walk the recorded forms, a new edit
// ends the redo branch, and the modified marker follows the saved form even
// when the history drops it.
#include "tools/playground/undo.h"

#include <gtest/gtest.h>

namespace {

using designer::History;
using designer::State;

// A form told apart by one control's left edge.
State at(int left) {
  State s;
  form::Control c;
  c.name = "A";
  c.className = "Separator";
  c.left = left, c.width = 4, c.height = 4;
  s.form.controls = {c};
  s.selected = {"A"};
  return s;
}

int leftOf(const State* s) { return s ? s->form.controls[0].left : -1; }

TEST(History, UndoAndRedoWalkTheEditsAndANewEditEndsTheRedoBranch) {
  History h;
  h.reset(at(0));
  EXPECT_FALSE(h.modified());
  EXPECT_FALSE(h.record(at(0))) << "an unchanged form is no edit";
  EXPECT_TRUE(h.record(at(1)));
  EXPECT_TRUE(h.record(at(2)));
  EXPECT_TRUE(h.modified());
  EXPECT_EQ(leftOf(h.undo()), 1);
  EXPECT_EQ(leftOf(h.undo()), 0);
  EXPECT_EQ(h.undo(), nullptr);
  EXPECT_FALSE(h.modified()) << "back at the opened form";
  EXPECT_EQ(leftOf(h.redo()), 1);
  EXPECT_TRUE(h.record(at(5)));
  EXPECT_FALSE(h.canRedo()) << "the edit after an undo drops what could be redone";
  EXPECT_EQ(leftOf(h.undo()), 1);
  EXPECT_EQ(leftOf(h.undo()), 0);
}

TEST(History, ModifiedFollowsTheSavedFormAndStaysSetOnceItIsDropped) {
  History h;
  h.reset(at(0));
  h.record(at(1));
  h.saved();
  EXPECT_FALSE(h.modified());
  h.undo();
  EXPECT_TRUE(h.modified());
  h.redo();
  EXPECT_FALSE(h.modified());
  // Saved at 1, undone to 0, then edited: the saved form is gone from the
  // history, so no undo or redo can come back to "not modified".
  h.undo();
  h.record(at(7));
  EXPECT_TRUE(h.modified());
  h.undo();
  EXPECT_TRUE(h.modified());
}

TEST(History, KeepsTheNewestStatesUpToItsLimitAndTheSavedMarkWithThem) {
  History h;
  h.reset(at(0));
  h.record(at(1));
  h.saved();
  for (int k = 2; k < (int)History::limit + 10; ++k) h.record(at(k));
  int undone = 0;
  while (h.undo()) ++undone;
  EXPECT_EQ(undone, (int)History::limit - 1);
  EXPECT_TRUE(h.modified()) << "the saved state fell out of the history";
  for (int k = 0; k < (int)History::limit - 1; ++k) h.redo();
  EXPECT_FALSE(h.canRedo());
}

}  // namespace
