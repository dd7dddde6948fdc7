// Loading the plugin and registering its ten classes (LoadLibrary, then
// QIXOPluginMain with a host resolver that answers the start-up entry points),
// against loading comctl32, each followed by FreeLibrary. This program links
// to neither, so both loads are real loads. Writes the medians to
// <folder>\load.txt for bevelkit_bench.
#include <windows.h>

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>

namespace {

std::string pluginPath;
// Grows over all iterations of the load benchmark, so it is a multiple of the class count; main
// tests it only against zero.
int registered = 0;

void __cdecl registerPluginVersion(int32_t) {}
double __cdecl hostVersion() { return 2007.04; }
uint32_t __cdecl inRuntime() { return 0; }
void __cdecl registerControl(void*) { ++registered; }

// Names are matched exactly, and any name outside these four resolves to null.
void* __cdecl resolver(const char* name) {
  if (strcmp(name, "RegisterPluginVersion") == 0) return (void*)&registerPluginVersion;
  if (strcmp(name, "QIXOGetQXVersion") == 0) return (void*)&hostVersion;
  if (strcmp(name, "QIXOinRuntime") == 0) return (void*)&inRuntime;
  if (strcmp(name, "PluginRegisterControl") == 0) return (void*)&registerControl;
  return nullptr;
}

typedef void(__cdecl* PluginMain)(void* (*)(const char*));

void loadPlugin(benchmark::State& s) {
  for (auto _ : s) {
    HMODULE m = LoadLibraryA(pluginPath.c_str());
    auto main = reinterpret_cast<PluginMain>(reinterpret_cast<void*>(GetProcAddress(m, "QIXOPluginMain")));
    if (!m || !main) {
      s.SkipWithError("the plugin did not load");
      // SkipWithError doesn't leave the loop by itself, so the break is needed to keep the null
      // entry point from being called.
      break;
    }
    main(&resolver);
    // Gives back the reference taken above, so that the next iteration loads the DLL afresh
    // instead of raising a count.
    FreeLibrary(m);
  }
}

void loadComctl32(benchmark::State& s) {
  for (auto _ : s) {
    HMODULE m = LoadLibraryA("comctl32.dll");
    if (!m) {
      s.SkipWithError("comctl32 did not load");
      break;
    }
    FreeLibrary(m);
  }
}

class Collector : public benchmark::BenchmarkReporter {
 public:
  std::map<std::string, std::pair<double, double>> medians;  // name -> (ns, cv)
  bool ReportContext(const Context&) override { return true; }
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      // Aggregates exist only when the benchmarks are repeated; with a single repetition the map
      // stays empty and so does load.txt.
      if (run.run_type != Run::RT_Aggregate) continue;
      if (run.aggregate_name == "median") medians[run.run_name.function_name].first = run.GetAdjustedRealTime();
      // The cv is a plain ratio, so it is read raw: scaling it to nanoseconds would turn 0.02 into
      // 20000000.
      if (run.aggregate_name == "cv") medians[run.run_name.function_name].second = run.real_accumulated_time;
    }
  }
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    fprintf(stderr, "usage: bevelkit_bench_load <folder> [benchmark flags]\n");
    return 2;
  }
  std::string folder = argv[1];
  char exe[MAX_PATH];
  GetModuleFileNameA(nullptr, exe, MAX_PATH);
  std::string dir(exe);
  pluginPath = dir.substr(0, dir.find_last_of("\\/")) + "\\..\\bevelkit.dll";
  if (GetModuleHandleA("comctl32.dll")) fprintf(stderr, "bench: comctl32 is already loaded; its load is not real\n");

  benchmark::RegisterBenchmark("load/LoadLibrary + QIXOPluginMain", loadPlugin)->UseRealTime();
  benchmark::RegisterBenchmark("load/LoadLibrary comctl32", loadComctl32)->UseRealTime();
  int n = argc - 1;
  argv[1] = argv[0];
  benchmark::Initialize(&n, argv + 1);
  Collector collector;
  benchmark::RunSpecifiedBenchmarks(&collector);
  benchmark::Shutdown();
  if (registered == 0) {
    fprintf(stderr, "bench: the plugin registered no class\n");
    return 1;
  }
  FILE* f = fopen((folder + "\\load.txt").c_str(), "w");
  if (!f) return 1;
  for (auto& kv : collector.medians)
    fprintf(f, "%s\t%.1f\t%.4f\n", kv.first.c_str(), kv.second.first, kv.second.second);
  fclose(f);
  return 0;
}
