// The probe library is the plugin built a second time with one more export,
// BevelkitProbe(name), that hands tests the plugin's internal operations by
// name. Each probe_*.cpp file registers what its tests need with PROBE.
#pragma once

struct ProbeEntry {
  const char* name;
  void* fn;
  ProbeEntry* next;
  ProbeEntry(const char* n, void* f);
};

#define PROBE_CAT2(a, b) a##b
#define PROBE_CAT(a, b) PROBE_CAT2(a, b)
#define PROBE(name, fn) static ProbeEntry PROBE_CAT(probeEntry_, __LINE__)(name, (void*)(fn))
