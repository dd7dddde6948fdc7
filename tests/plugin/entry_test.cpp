// The entry point: version announcement, version gate, registration order.
#include <cmath>
#include <limits>

#include "tests/support/fixture.h"

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

namespace {

// What a starting host logs when every class registers: the announcement,
// then each record of the registration list in its order (the records test
// holds the list to the classes' definition).
std::vector<std::string> everyRegistration() {
  // This host is never started: the list is read straight from the probe library, so the
  // expectation does not depend on the registration that the tests check against it.
  Host fresh(standin::Library::Probe);
  auto records = fresh.probe<ControlDefinition* const*>("registrationList");
  const uint32_t count = *fresh.probe<const uint32_t*>("registrationCount");
  std::vector<std::string> log = {"version 9"};
  for (uint32_t k = 0; k < count; ++k) log.push_back(std::string("register ") + records[k]->className);
  // The log owns copies of the class names, so it stays valid once the host is shut down. The
  // check is a non-fatal one because a fatal one cannot be used in a function that returns a
  // value.
  EXPECT_THAT(fresh.shutdown(), IsEmpty());
  return log;
}

// A host as the plugin meets it, and whether its classes are to be registered. The name serves as
// the test's name, so it is limited to letters, digits and underscores.
struct GateCase {
  const char* name;
  double version;
  bool inRuntime;
  const char* missing;  // entry point the host lacks, or null
  bool registers;
};

class VersionGate : public ::testing::TestWithParam<GateCase> {};

TEST_P(VersionGate, RegistersEveryClassOrNone) {
  const GateCase& c = GetParam();
  Host host;
  host.version = c.version;
  host.inRuntime = c.inRuntime;
  if (c.missing) host.without(c.missing);
  host.start();
  if (c.registers && (!c.missing || std::string(c.missing) != "PluginRegisterControl")) {
    EXPECT_THAT(host.startLog, ElementsAreArray(everyRegistration()));
  } else {
    // A host that is turned away still gets the announcement, so it has to come before the gate
    // and must not depend on the version being known.
    EXPECT_THAT(host.startLog, ElementsAre("version 9"));
  }
  EXPECT_THAT(host.shutdown(), IsEmpty());
}

// Every ordered comparison with this value is false, so a gate that only asked whether the version
// is too low would let it through.
const double nan = std::numeric_limits<double>::quiet_NaN();

// From 2007.04 on every host is served, and from 5.9 up to there only one that is not the runtime.
// A host without QIXOinRuntime counts as not being it, so 6.0 registers there although the flag is
// set, while 5.0 is too old either way. The nextafter values are the closest doubles below each
// threshold.
INSTANTIATE_TEST_SUITE_P(
    Hosts, VersionGate,
    ::testing::Values(GateCase{"current_ide", 2007.04, false, nullptr, true},
                      GateCase{"current_runtime", 2007.04, true, nullptr, true},
                      GateCase{"newer_runtime", 2023.0, true, nullptr, true},
                      GateCase{"v6_ide", 6.0, false, nullptr, true},
                      GateCase{"v6_runtime", 6.0, true, nullptr, false},
                      GateCase{"v5_9_ide", 5.9, false, nullptr, true},
                      GateCase{"below_5_9_ide", std::nextafter(5.9, 0.0), false, nullptr, false},
                      GateCase{"just_below_2007_04_runtime", std::nextafter(2007.04, 0.0), true, nullptr, false},
                      GateCase{"nan_ide", nan, false, nullptr, false},
                      GateCase{"no_version_entry", 2007.04, false, "QIXOGetQXVersion", false},
                      GateCase{"no_runtime_entry_v6", 6.0, true, "QIXOinRuntime", true},
                      GateCase{"no_runtime_entry_v5", 5.0, true, "QIXOinRuntime", false},
                      GateCase{"no_register_entry", 2007.04, false, "PluginRegisterControl", false}),
    [](const ::testing::TestParamInfo<GateCase>& i) { return std::string(i.param.name); });

// A host answers its version on the x87 stack, where it may carry more
// precision than a double. The thresholds are double values: a version that
// rounds to one of them as a double meets it.
long double __cdecl justBelowCurrentVersion() { return (long double)2007.04 - 0x1p-50L; }
// Doubles near 5.9 are 2^-50 apart and x87 values 2^-61, so a step of 2^-60 exists on the stack
// and vanishes in rounding. Near 2007.04 the distances are 2^-42 and 2^-53, which is why 2^-50
// serves there.
long double __cdecl justBelowOldestVersion() { return (long double)5.9 - 0x1p-60L; }

// The resolver is a plain function without a context argument, so the test passes it the version
// function through this variable.
long double(__cdecl* extendedVersion)() = nullptr;
// Only the version question is answered here. Other names go to the current host, whose log
// therefore still records the announcement and the registrations.
void* __cdecl extendedVersionResolver(const char* name) {
  if (strcmp(name, "QIXOGetQXVersion") == 0) return reinterpret_cast<void*>(extendedVersion);
  return Host::current()->resolve(name);
}

struct ExtendedCase {
  const char* name;
  long double(__cdecl* version)();
  bool inRuntime;
};

class ExtendedVersion : public ::testing::TestWithParam<ExtendedCase> {};

TEST_P(ExtendedVersion, ComparesAsADouble) {
  const ExtendedCase& c = GetParam();
  // Where long double is no wider than double, the small step is lost at once and the test would
  // prove nothing, so it fails here instead.
  ASSERT_TRUE(c.version() != (long double)(double)c.version()) << "the answer itself is not a double";
  Host host(standin::Library::Probe);
  host.inRuntime = c.inRuntime;
  host.probe("loadThemeLibrary");  // loads the plugin, which the entry call below starts
  // Set before the entry call, which looks the version function up through the resolver.
  extendedVersion = c.version;
  auto main = reinterpret_cast<void(__cdecl*)(void* (*)(const char*))>(
      reinterpret_cast<void*>(GetProcAddress(host.module(), "QIXOPluginMain")));
  ASSERT_NE(main, nullptr);
  main(&extendedVersionResolver);
  EXPECT_THAT(host.startLog, ElementsAreArray(everyRegistration()));
  EXPECT_THAT(host.shutdown(), IsEmpty());
}

// Each row is placed where its threshold alone decides: unrounded, the first would be an older
// runtime and the second an IDE below 5.9, and neither would register.
INSTANTIATE_TEST_SUITE_P(Hosts, ExtendedVersion,
                         ::testing::Values(ExtendedCase{"current_in_the_runtime", justBelowCurrentVersion, true},
                                           ExtendedCase{"oldest_in_the_ide", justBelowOldestVersion, false}),
                         [](const ::testing::TestParamInfo<ExtendedCase>& i) { return std::string(i.param.name); });

TEST(Entry, AsksTheRuntimeQuestionOnlyBelowTheCurrentVersion) {
  Host host;
  host.version = 2007.04;
  host.start();
  // count is used because indexing the map would insert the name that must be absent.
  EXPECT_EQ(host.lookups.count("QIXOinRuntime"), 0u);
  EXPECT_THAT(host.shutdown(), IsEmpty());

  Host older;
  older.version = 6.0;
  older.start();
  EXPECT_EQ(older.lookups["QIXOinRuntime"], 1);
  EXPECT_THAT(older.shutdown(), IsEmpty());
}

TEST(Entry, WithoutTheAnnouncementEntryPointStillRegisters) {
  Host host;
  host.without("RegisterPluginVersion");
  host.start();
  const std::vector<std::string> all = everyRegistration();
  // The announcement is the first entry of the full log, so the expectation starts at the second.
  std::vector<std::string> expected(all.begin() + 1, all.end());
  EXPECT_THAT(host.startLog, ElementsAreArray(expected));
  EXPECT_EQ(host.announcedVersion, -1);
  EXPECT_THAT(host.shutdown(), IsEmpty());
}

TEST(Entry, HandsOverTheStaticRecordsThemselves) {
  Host host;
  host.start();
  // The number of classes is fixed here, so adding or removing one means changing it.
  ASSERT_EQ(host.registered.size(), 10u);
  for (ControlDefinition* r : host.registered) {
    EXPECT_EQ(r->instanceDataOffset, host.instanceOffsetOf(r)) << r->className;
    // The record lies inside the plugin's own image.
    EXPECT_GT((uintptr_t)r, (uintptr_t)host.module());
  }
  EXPECT_THAT(host.shutdown(), IsEmpty());
}

}  // namespace
