// The control instances alive now, from `create` to `destroy`, kept for the
// controls that call their user's code: an event handler, a receiver's
// "PerformAction" or the menu's modal loop may close the window, and so
// destroy the control that called it. The instance data cannot tell, since it
// is gone; after each such call the control asks here before it touches its
// data again or makes another host call with the instance.
#pragma once

#include "plugin/records.h"

// create and destroy of the classes that ask.
void instanceCreated(ControlInstance instance);
void instanceDestroyed(ControlInstance instance);

// One instance as it lives when this is made (the host calls a slot only of a
// live instance). alive() turns false for good once that instance is
// destroyed, also when the host gives its address to a new instance meanwhile.
// An instance the record had no room for is told apart by the count of
// destroys alone: it stays alive while nothing at all is destroyed.
class LiveInstance {
 public:
  explicit LiveInstance(ControlInstance instance);
  bool alive() const;

 private:
  ControlInstance instance_;
  uint32_t life_;      // the create that made it; 0 when the record has none
  uint32_t destroys_;  // destroys so far, for an instance without its entry
};
