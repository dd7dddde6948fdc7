// The record of live instances: whether an instance taken before its user's
// code still lives after it, for what that code may do to it and to others.
#include <map>
#include <vector>

#include "tests/support/fixture.h"

namespace {

struct LifeCase {
  const char* name;
  // cA, cB: create A or B; dA, dB: destroy A or B; m, M: create or destroy
  // 64 others, more than the record holds without the heap
  const char* steps;
  bool alive;  // whether A still lives after them
};

const LifeCase lifeCases[] = {
    {"nothing_happens", "", true},
    {"its_destroy", "dA", false},
    {"another_is_destroyed", "dB", true},
    {"another_is_created", "dBcB", true},
    {"its_address_given_to_a_new_instance", "dAcA", false},
    {"a_create_at_its_address_without_a_destroy", "cA", false},
    {"the_last_left_of_a_grown_record", "mMdB", true},
};

class LiveRecord : public ::testing::TestWithParam<LifeCase> {};

TEST_P(LiveRecord, TellsWhetherTheInstanceStillLives) {
  Host h(standin::Library::Probe);
  auto created = h.probe<void (*)(ControlInstance)>("instanceCreated");
  auto destroyed = h.probe<void (*)(ControlInstance)>("instanceDestroyed");
  auto aliveAfter = h.probe<bool (*)(ControlInstance, void (*)(void*), void*)>("aliveAfter");
  ASSERT_TRUE(created && destroyed && aliveAfter);
  static char blocks[66][64];
  struct Context {
    const char* steps;
    void (*created)(ControlInstance);
    void (*destroyed)(ControlInstance);
  } context = {GetParam().steps, created, destroyed};
  created(blocks[1]);
  created(blocks[0]);
  auto run = [](void* p) {
    const Context& c = *static_cast<Context*>(p);
    for (const char* s = c.steps; *s;) {
      const char step = *s++;
      if (step == 'm' || step == 'M')
        for (int i = 2; i < 66; ++i) (step == 'm' ? c.created : c.destroyed)(blocks[i]);
      else
        (step == 'c' ? c.created : c.destroyed)(blocks[*s++ - 'A']);
    }
  };
  EXPECT_EQ(aliveAfter(blocks[0], run, &context), GetParam().alive);
  destroyed(blocks[0]);
  destroyed(blocks[1]);
}

INSTANTIATE_TEST_SUITE_P(Steps, LiveRecord, ::testing::ValuesIn(lifeCases),
                         [](const ::testing::TestParamInfo<LifeCase>& i) { return std::string(i.param.name); });

// A window with far more instances than the fixed room, opened twice: each time
// the record on the heap has room for every instance (an address at least for
// each), knows every one of them alive, and is given back with the last one.
TEST(LiveRecordGrowth, HasRoomForEveryInstanceAndIsGivenBackEachTime) {
  Host h(standin::Library::Probe);
  auto created = h.probe<void (*)(ControlInstance)>("instanceCreated");
  auto destroyed = h.probe<void (*)(ControlInstance)>("instanceDestroyed");
  auto aliveAfter = h.probe<bool (*)(ControlInstance, void (*)(void*), void*)>("aliveAfter");
  ASSERT_TRUE(created && destroyed && aliveAfter);
  constexpr int fixedRoom = 64, many = 300;  // the instances the record holds without the heap; many more
  static char blocks[many][16], other[16];
  const std::map<void*, size_t> before = h.calls().liveBlocks;
  auto destroyOther = [](void* destroyed) { reinterpret_cast<void (*)(ControlInstance)>(destroyed)(other); };
  for (int round = 1; round <= 2; ++round) {
    for (int i = 0; i < many; ++i) {
      created(blocks[i]);
      if (i < fixedRoom) continue;
      size_t room = 0;
      for (const auto& block : h.calls().liveBlocks)
        if (!before.count(block.first)) room += block.second;
      ASSERT_GE(room, (i + 1) * sizeof(ControlInstance))
          << "round " << round << ", instance " << i + 1 << ": the record overruns its room";
    }
    int unknown = 0;
    for (int i = 0; i < many; ++i) {
      created(other);
      if (!aliveAfter(blocks[i], destroyOther, reinterpret_cast<void*>(destroyed))) ++unknown;
    }
    EXPECT_EQ(unknown, 0) << "round " << round << ": instances taken for gone after another's destroy";
    for (int i = 0; i < many; ++i) destroyed(blocks[i]);
    std::vector<void*> kept;
    for (const auto& block : h.calls().liveBlocks)
      if (!before.count(block.first)) kept.push_back(block.first);
    EXPECT_THAT(kept, ::testing::IsEmpty()) << "round " << round << ": the record outlives its instances";
  }
}

}  // namespace

namespace {

// Every create takes the next life, and the lives go round past 0, which
// stands for "no entry": a new instance at an address is told from the one
// before it until every other life has been taken, and the instance created
// as the lives go round is known alive as any other.
TEST(LiveRecordRound, EveryLifeIsTakenBeforeOneComesBackAndNoneIsZero) {
  Host h(standin::Library::Probe);
  auto created = h.probe<void (*)(ControlInstance)>("instanceCreated");
  auto destroyed = h.probe<void (*)(ControlInstance)>("instanceDestroyed");
  auto aliveAfter = h.probe<bool (*)(ControlInstance, void (*)(void*), void*)>("aliveAfter");
  ASSERT_TRUE(created && destroyed && aliveAfter);
  static char a[64], b[64], other[64];
  struct Context {
    void (*created)(ControlInstance);
    void (*destroyed)(ControlInstance);
  } context = {created, destroyed};
  created(b);  // life 1
  created(a);  // life 2
  // Lives 3 to 0xFFFFFFFF for another instance, then a new one at a's address.
  auto everyOtherLife = [](void* p) {
    const Context& c = *static_cast<Context*>(p);
    for (uint32_t i = 0; i < 0xFFFFFFFDu; ++i) c.created(other);
    c.destroyed(a);
    c.created(a);
  };
  EXPECT_FALSE(aliveAfter(a, everyOtherLife, &context)) << "the new instance at its address takes its life";
  auto destroyB = [](void* p) { static_cast<Context*>(p)->destroyed(b); };
  EXPECT_TRUE(aliveAfter(a, destroyB, &context)) << "the instance created as the lives went round is recorded";
  destroyed(a);
  destroyed(other);
}

}  // namespace
