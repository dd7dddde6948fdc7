// The host's names for enumeration entries: every entry a registered class
// hands over has one, and entries that name no host text show as written.
#include "tests/support/fixture.h"

namespace {

using Texts = HostTest;

TEST_F(Texts, EveryEnumerationEntryOfEveryClassHasAName) {
  int entries = 0;
  for (const ControlDefinition* r : host.registered)
    for (uint32_t i = 0; i < r->propertyCount; ++i) {
      const PropertyRecord& p = r->properties[i];
      for (uint32_t k = 0; k < p.enumCount; ++k, ++entries) {
        const std::string name = standin::enumerationName(p.enumEntries[k]);
        EXPECT_NE(name, p.enumEntries[k]) << r->className << "." << p.name << " entry " << k;
        EXPECT_FALSE(name.empty()) << r->className << "." << p.name << " entry " << k;
      }
    }
  EXPECT_GT(entries, 0);
}

TEST(EnumerationName, EntriesWithoutAHostTextShowAsWritten) {
  const struct {
    const char* entry;
    std::string shown;
  } cases[] = {
      {"=#487", "Centred"}, {"Plain words", "Plain words"}, {"=#9999", "=#9999"}, {"=#48x", "=#48x"},
      {"=#", "=#"},         {"=#-484", "=#-484"},           {"#484", "#484"},     {"", ""},
      {nullptr, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(standin::enumerationName(c.entry), c.shown) << (c.entry ? c.entry : "null");
}

}  // namespace
