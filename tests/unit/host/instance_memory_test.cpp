// A host that runs out of memory while creating the plug-in gets no instance, never an exception
// through its call; a state restore that runs out of memory on any of its threads leaves each pad
// either as it was or as the state says.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <memory>
#include <vector>

#include "allocation_hooks.h"
#include "host/effect_record.h"
#include "host/plugin_instance.h"
#include "samples/pad_edits.h"
#include "samples/sample_edits.h"

namespace {

TEST(InstanceMemory, EveryFailedAllocationDuringCreationLeavesNullOrAWholeInstance) {
  for (long n = 1;; ++n) {
    allocation_hooks::failing = n;
    PluginInstance* instance = nullptr;
    AEffect* effect = nullptr;
    EXPECT_NO_THROW({
      instance = createInstance(nullptr);
      if (instance) effect = createEffectRecord(*instance);
    }) << "allocation " << n;
    const bool failureHit = allocation_hooks::failing.exchange(0) == 0;
    if (n == 1) {
      EXPECT_EQ(instance, nullptr) << "the instance's own allocation comes first";
    } else if (instance && effect) {
      EXPECT_EQ(effect->numParams, kParameterCount);
    }
    delete effect;
    destroyInstance(instance);
    if (!failureHit) break;  // creation made fewer than n allocations: every one has failed once
  }
}

TEST(InstanceMemory, ARestoreThatRunsOutOfMemoryAnywhereChangesEachPadWhollyOrNotAtAll) {
  struct InstanceDeleter {
    void operator()(PluginInstance* instance) const { destroyInstance(instance); }
  };
  using InstancePtr = std::unique_ptr<PluginInstance, InstanceDeleter>;
  // Every pad with a ring and a sub edit, whose carriers the restore's threads fill together.
  PadEditRecords pads[kPadCount];
  const SampleEdit chain[] = {{kEditRing, 0, 0.5f, 0.0f}, {kEditSub, 0, 0.5f, 0.0f}, {kEditReverse, 0, 0.0f, 0.0f}};
  InstancePtr expected(createInstance(nullptr));
  for (int pad = 0; pad < kPadCount; ++pad) {
    pads[pad].present = true;
    pads[pad].count = 3;
    std::copy(std::begin(chain), std::end(chain), pads[pad].edits);
    for (const SampleEdit& edit : chain) ASSERT_TRUE(pushPadEdit(expected->engine, pad, edit));
  }
  InstancePtr instance(createInstance(nullptr));
  std::vector<std::vector<float>> original;
  for (const PadChannel& channel : instance->engine.pads) original.push_back(channel.sample.left);
  for (long n = 1;; ++n) {
    SCOPED_TRACE(n);
    for (int pad = 0; pad < kPadCount; ++pad) ASSERT_TRUE(resetPadEdits(instance->engine, pad));
    allocation_hooks::failing = n;
    int changed = 0;
    EXPECT_NO_THROW(changed = restorePadEdits(instance->engine, pads));
    const bool failureHit = allocation_hooks::failing.exchange(0) == 0;
    int restored = 0;
    for (int pad = 0; pad < kPadCount; ++pad) {
      const PadSample& sample = instance->engine.pads[pad].sample;
      if (sample.editCount == 0) {
        EXPECT_EQ(sample.left, original[pad]) << "pad " << pad;
        continue;
      }
      ++restored;
      EXPECT_EQ(sample.editCount, 3) << "pad " << pad;
      EXPECT_EQ(sample.left, expected->engine.pads[pad].sample.left) << "pad " << pad;
      EXPECT_EQ(sample.right, expected->engine.pads[pad].sample.right) << "pad " << pad;
    }
    EXPECT_EQ(restored, changed);
    if (!failureHit) {
      EXPECT_EQ(changed, kPadCount);
      break;  // the restore made fewer than n allocations: every one has failed once
    }
  }
}

}  // namespace
