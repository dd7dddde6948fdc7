#include "plugin/live_instances.h"

#include <cstdlib>

namespace {

// One entry per live instance, with the number of the create that made it.
struct Entry {
  ControlInstance instance;
  uint32_t life;
};

Entry* entries = nullptr;
uint32_t count = 0, capacity = 0;
uint32_t lastLife = 0;

Entry* find(ControlInstance instance) {
  for (uint32_t i = 0; i < count; ++i)
    if (entries[i].instance == instance) return &entries[i];
  return nullptr;
}

uint32_t lifeOf(ControlInstance instance) {
  const Entry* e = find(instance);
  return e ? e->life : 0;
}

}  // namespace

// Without memory for the entry the instance counts as not alive: it then
// stops after its first call to user code, which is safe.
void instanceCreated(ControlInstance instance) {
  if (++lastLife == 0) lastLife = 1;  // 0 stands for "not alive"
  if (Entry* e = find(instance)) {
    e->life = lastLife;
    return;
  }
  if (count == capacity) {
    const uint32_t grown = capacity ? capacity * 2 : 16;
    auto* more = static_cast<Entry*>(realloc(entries, grown * sizeof(Entry)));
    if (!more) return;
    entries = more;
    capacity = grown;
  }
  entries[count++] = {instance, lastLife};
}

// The record is given back when the last instance goes, so nothing of it
// outlives the controls.
void instanceDestroyed(ControlInstance instance) {
  Entry* e = find(instance);
  if (!e) return;
  *e = entries[--count];
  if (count > 0) return;
  free(entries);
  entries = nullptr;
  capacity = 0;
}

LiveInstance::LiveInstance(ControlInstance instance) : instance_(instance), life_(lifeOf(instance)) {}

bool LiveInstance::alive() const { return life_ != 0 && lifeOf(instance_) == life_; }
