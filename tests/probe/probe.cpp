/*
 * Links registrations into one list as static objects are constructed and serves exact-name
 * lookups from it, newest first.
 */
#include "tests/probe/probe.h"

#include <cstring>

namespace {
// Constant-initialised, so it is null before an entry in another source file is constructed.
ProbeEntry* probeList = nullptr;
}

ProbeEntry::ProbeEntry(const char* n, void* f) : name(n), fn(f), next(probeList) { probeList = this; }

extern "C" __declspec(dllexport) void* BevelkitProbe(const char* name) {
  for (ProbeEntry* e = probeList; e; e = e->next)
    if (strcmp(e->name, name) == 0) return e->fn;
  return nullptr;
}
