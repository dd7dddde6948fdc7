// The record of live instances, for its tests: a live instance taken before
// some steps and asked after them, as a control asks after its user's code.
#include "plugin/live_instances.h"
#include "tests/probe/probe.h"

namespace {

bool aliveAfter(ControlInstance instance, void (*steps)(void*), void* context) {
  const LiveInstance live(instance);
  steps(context);
  return live.alive();
}

}  // namespace

PROBE("instanceCreated", &instanceCreated);
PROBE("instanceDestroyed", &instanceDestroyed);
PROBE("aliveAfter", &aliveAfter);
