#include "samples/pad_edits.h"

#include <algorithm>
#include <new>
#include <utility>
#include <vector>

#include "engine/pad_edit_guard.h"
#include "samples/sample_edits.h"

namespace {

struct EditChain {
  SampleEdit edits[kMaxSampleEdits] = {};
  int count = 0;
};

struct WorkingBuffers {
  std::vector<float> left;
  std::vector<float> right;
};

bool isPad(int pad) { return pad >= 0 && pad < kPadCount; }

EditChain chainOf(const PadSample& sample) {
  EditChain chain;
  chain.count = std::clamp(sample.editCount, 0, kMaxSampleEdits);
  std::copy_n(sample.editList, chain.count, chain.edits);
  return chain;
}

WorkingBuffers replay(const PadSample& sample, const EditChain& chain) {
  WorkingBuffers working{sample.pristineLeft, sample.pristineRight};
  for (int i = 0; i < chain.count; ++i)
    applySampleEdit(working.left, working.right, sample.sampleRate, chain.edits[i]);
  return working;
}

// The swap under the guard; the old buffers leave in `working`, to be freed after it.
bool commit(Engine& engine, int pad, std::unique_lock<std::mutex> held, WorkingBuffers& working,
            const EditChain& chain) {
  PadEditGuard guard(engine, pad, std::move(held));
  if (!guard.acquired()) return false;
  PadChannel& channel = engine.pads[pad];
  channel.playing.store(false);
  channel.pendingTrigger.store(false);
  channel.sample.left.swap(working.left);
  channel.sample.right.swap(working.right);
  std::copy_n(chain.edits, chain.count, channel.sample.editList);
  channel.sample.editCount = chain.count;
  return true;
}

// Runs `build` (which fills the chain and the buffers from the pad's sample) under sampleMutex,
// then commits. Allocation failures refuse the operation like any other refusal.
template <typename Build>
bool changePadEdits(Engine& engine, int pad, Build build) {
  if (!isPad(pad)) return false;
  try {
    std::unique_lock<std::mutex> lock;
    if (!lockSampleMutex(engine, lock)) return false;
    EditChain chain;
    WorkingBuffers working;
    if (!build(engine.pads[pad].sample, chain, working)) return false;
    return commit(engine, pad, std::move(lock), working, chain);
  } catch (const std::bad_alloc&) {
    return false;
  }
}

}  // namespace

bool pushPadEdit(Engine& engine, int pad, const SampleEdit& edit) {
  if (!isSampleEditRecord(edit)) return false;
  return changePadEdits(engine, pad, [&edit](const PadSample& sample, EditChain& chain, WorkingBuffers& working) {
    chain = chainOf(sample);
    if (chain.count >= kMaxSampleEdits) return false;
    chain.edits[chain.count++] = edit;
    working = WorkingBuffers{sample.left, sample.right};
    applySampleEdit(working.left, working.right, sample.sampleRate, edit);
    return true;
  });
}

bool undoPadEdit(Engine& engine, int pad) {
  return changePadEdits(engine, pad, [](const PadSample& sample, EditChain& chain, WorkingBuffers& working) {
    chain = chainOf(sample);
    if (chain.count == 0) return false;
    --chain.count;
    working = replay(sample, chain);
    return true;
  });
}

bool resetPadEdits(Engine& engine, int pad) {
  return changePadEdits(engine, pad, [](const PadSample& sample, EditChain& chain, WorkingBuffers& working) {
    chain.count = 0;
    working = replay(sample, chain);
    return true;
  });
}

bool rebuildPadEdits(Engine& engine, int pad, const SampleEdit* edits, int count) {
  EditChain wanted;
  for (int i = 0; i < count && wanted.count < kMaxSampleEdits; ++i)
    if (isSampleEditRecord(edits[i])) wanted.edits[wanted.count++] = edits[i];
  return changePadEdits(engine, pad, [&wanted](const PadSample& sample, EditChain& chain, WorkingBuffers& working) {
    // Without edits the working buffers are the pristine ones already.
    if (wanted.count == 0 && sample.editCount == 0) return false;
    chain = wanted;
    working = replay(sample, chain);
    return true;
  });
}

int copyPadEdits(Engine& engine, int pad, SampleEdit (&edits)[kMaxSampleEdits]) {
  if (!isPad(pad)) return 0;
  std::unique_lock<std::mutex> lock;
  // Without the mutex only after a fault, whose holder runs no more: the list is read as it stands
  // rather than lost from the saved state.
  lockSampleMutex(engine, lock);
  const EditChain chain = chainOf(engine.pads[pad].sample);
  std::copy_n(chain.edits, chain.count, edits);
  return chain.count;
}
