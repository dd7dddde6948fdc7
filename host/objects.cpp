// Host strings and objects: the handles the plugin can lock, and its locks on
// them.
#include "host/internal.h"

#include <algorithm>

namespace standin {

using namespace detail;

HostString Host::string(const std::string& text, uint32_t encoding) {
  auto s = std::make_unique<StringObject>();
  s->name = text;
  s->encoding = encoding;
  s->storage.resize(text.size() + 3, 0);
  s->storage[0] = (unsigned char)std::min<size_t>(text.size(), 255);
  memcpy(s->storage.data() + 1, text.data(), text.size());
  s->record.tag = 0x53545231;
  s->record.header = s->storage.data();
  HostString h = &s->record;
  handles_[h] = s.get();
  objects_.push_back(std::move(s));
  return h;
}

HostObject Host::receiver(const std::string& name, bool implementsPerformAction) {
  auto t = std::make_unique<Tracked>(Tracked::Receiver);
  t->name = name;
  t->implementsInterface = implementsPerformAction;
  HostObject h = t.get();
  handles_[h] = t.get();
  objects_.push_back(std::move(t));
  return h;
}

Tracked* Host::tracked(void* handle) const {
  auto it = handles_.find(handle);
  return it == handles_.end() ? nullptr : it->second;
}

std::string Host::text(HostString s) const {
  auto* t = as<StringObject>(tracked(s));
  return t ? t->name : std::string();
}

int Host::locks(void* handle) const {
  Tracked* t = tracked(handle);
  return t ? t->pluginLocks : 0;
}

int Host::descriptionLocks(HostPicture p) const {
  Tracked* t = tracked(p);
  return t ? t->descriptionLocks : 0;
}

// The object a lock or unlock names; null (and a violation) for a handle the
// host never gave out. A null handle is no lock at all.
Tracked* Host::lockable(void* handle, const char* entry) {
  if (!handle) return nullptr;
  Tracked* t = tracked(handle);
  if (!t) violations_.push_back(format("%s on an unknown handle %p", entry, handle));
  return t;
}

StringObject* Host::liveString(HostString s, const char* entry) {
  auto* t = as<StringObject>(tracked(s));
  if (t && t->freed) violations_.push_back(format("%s on string '%s' after its last unlock", entry, t->name.c_str()));
  return t;
}

void Host::lock(void* handle, const char* entry) {
  Tracked* t = lockable(handle, entry);
  if (!t) return;
  if (t->kind == Tracked::String) liveString(handle, entry);
  ++t->pluginLocks;
}

// Only what is held can be given back: a lock taken or an owned result. A
// lock the plugin could not take, for want of the lock entry point, is not.
void Host::unlock(void* handle, const char* entry) {
  Tracked* t = lockable(handle, entry);
  if (!t) return;
  auto* s = t->kind == Tracked::String ? liveString(handle, entry) : nullptr;
  if (--t->pluginLocks < 0)
    violations_.push_back(format("%s: '%s' unlocked more often than locked", entry, t->name.c_str()));
  if (s && s->pluginOnly && s->pluginLocks == 0 && scribbleFreedStrings && !s->freed) {
    s->freed = true;
    memset(s->storage.data() + 1, '#', s->name.size());
  }
  auto* g = as<GraphicsObject>(t);
  if (g && g->mode == GraphicsObject::Own && g->pluginLocks == 0 && !g->ended) {
    checkRestored(g, "own graphics context");
    releaseOwn(g);
    liveOwn_.erase(g);
  }
}

}  // namespace standin
