// The conversion cache is given back when the library goes away.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

// Bytes in use in every heap of the process.
long long heapInUse() {
  HANDLE heaps[64];
  DWORD count = GetProcessHeaps(64, heaps);
  long long total = 0;
  for (DWORD i = 0; i < count && i < 64; ++i) {
    PROCESS_HEAP_ENTRY e = {};
    HeapLock(heaps[i]);
    while (HeapWalk(heaps[i], &e))
      if (e.wFlags & PROCESS_HEAP_ENTRY_BUSY) total += e.cbData;
    HeapUnlock(heaps[i]);
  }
  return total;
}

// Loads a fresh copy of the probe library, converts `conversions` texts (each
// filling the cache with 300-byte records), and unloads it; answers the growth
// of the heaps over the whole round.
long long roundTrip(int conversions) {
  // The build the stand-in host would load: BEVELKIT_PLUGIN_FOLDER names
  // another (the trap build, or one with a planted fault).
  std::string dir;
  if (const char* folder = getenv("BEVELKIT_PLUGIN_FOLDER")) {
    dir = folder;
  } else {
    char exe[MAX_PATH];
    GetModuleFileNameA(nullptr, exe, MAX_PATH);
    dir = exe;
    dir = dir.substr(0, dir.find_last_of("\\/")) + "\\..";
  }
  const long long before = heapInUse();
  HMODULE m = LoadLibraryA((dir + "\\bevelkit-probe.dll").c_str());
  if (!m) return -1;
  auto probe = reinterpret_cast<void* (*)(const char*)>(reinterpret_cast<void*>(GetProcAddress(m, "BevelkitProbe")));
  auto make = reinterpret_cast<void* (*)(const void*, uint32_t, uint32_t)>(probe("text.make"));
  auto release = reinterpret_cast<void (*)(void*)>(probe("text.release"));
  auto convert = reinterpret_cast<void* (*)(void*, uint32_t)>(probe("text.convertEncoding"));
  std::string text(300, '\xE8');
  for (int i = 0; i < conversions; ++i) {
    void* source = make(text.data(), (uint32_t)text.size(), 0xFFFF04E2);
    release(convert(source, 0x08000100));
    release(source);
  }
  FreeLibrary(m);
  return heapInUse() - before;
}

TEST(ConversionCacheAtExit, IsReleasedWhenTheLibraryUnloads) {
  roundTrip(0);  // the loader's own first-time costs
  const long long idle = roundTrip(0);
  const long long converting = roundTrip(3);
  ASSERT_GE(idle, 0);
  // Left in the cache, the last source and result would be about 900 bytes.
  EXPECT_LT(converting - idle, 300) << "idle round " << idle << " bytes, converting round " << converting;
}

}  // namespace
