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

// One instance as it lives when this is made. alive() turns false for good
// once that instance is destroyed, also when the host gives its address to a
// new instance meanwhile.
class LiveInstance {
 public:
  explicit LiveInstance(ControlInstance instance);
  bool alive() const;

 private:
  ControlInstance instance_;
  uint32_t life_;  // 0: not alive when made
};
