#include "plugin/live_instances.h"

#include <cstdlib>
#include <cstring>

namespace {

// One entry per live instance, with the number of the create that made it.
struct Entry {
  ControlInstance instance;
  uint32_t life;
};

// Room for the instances of an ordinary window without the heap; a window with
// more moves the record to the heap until its controls are gone.
constexpr uint32_t fixedRoom = 64;
Entry fixed[fixedRoom];
Entry* entries = fixed;
uint32_t count = 0, capacity = fixedRoom;
uint32_t lastLife = 0;
uint32_t destroyCount = 0;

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

// Without memory for the entry the instance goes unrecorded: it works as any
// other while no instance is destroyed, and stops after a call to user code
// in which one was, which is safe.
void instanceCreated(ControlInstance instance) {
  if (++lastLife == 0) lastLife = 1;  // 0 stands for "not alive"
  if (Entry* e = find(instance)) {
    e->life = lastLife;
    return;
  }
  if (count == capacity) {
    const uint32_t grown = capacity * 2;
    auto* more = static_cast<Entry*>(entries == fixed ? malloc(grown * sizeof(Entry))
                                                      : realloc(entries, grown * sizeof(Entry)));
    if (!more) return;
    if (entries == fixed) memcpy(more, fixed, sizeof fixed);
    entries = more;
    capacity = grown;
  }
  entries[count++] = {instance, lastLife};
}

// A record on the heap is given back when the last instance goes, so nothing
// of it outlives the controls.
void instanceDestroyed(ControlInstance instance) {
  ++destroyCount;
  Entry* e = find(instance);
  if (!e) return;
  *e = entries[--count];
  if (count > 0 || entries == fixed) return;
  free(entries);
  entries = fixed;
  capacity = fixedRoom;
}

LiveInstance::LiveInstance(ControlInstance instance)
    : instance_(instance), life_(lifeOf(instance)), destroys_(destroyCount) {}

bool LiveInstance::alive() const { return life_ != 0 ? lifeOf(instance_) == life_ : destroyCount == destroys_; }
