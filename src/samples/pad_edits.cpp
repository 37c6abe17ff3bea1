/*
 * Changes a pad's chain of sample edits together with the sound it produces. Push, undo and reset
 * each pass a builder to changePadEdits, which locks the sample, lets the builder fill a new chain
 * and two working buffers, and hands both to commit. Push runs just the new edit over the current
 * sound, while undo and reset replay a chain from the pristine buffers. The two ways agree as long
 * as the sample's buffers equal the pristine ones with editList applied in order.
 */
#include "samples/pad_edits.h"

#include <algorithm>
#include <new>
#include <utility>

#include "engine/pad_edit_guard.h"
#include "samples/edit_chain.h"
#include "samples/sample_edits.h"
#include "shared/float_bits.h"

namespace edit_chain {

EditChain chainOf(const PadSample& sample) {
  EditChain chain;
  // The count serves as an array length below, so it is clamped first: a negative count gives an
  // empty chain.
  chain.count = std::clamp(sample.editCount, 0, kMaxSampleEdits);
  std::copy_n(sample.editList, chain.count, chain.edits);
  return chain;
}

namespace {

bool sameRecord(const SampleEdit& a, const SampleEdit& b) {
  return a.type == b.type && a.mode == b.mode && sameBits(a.amount, b.amount) && sameBits(a.extra, b.extra);
}

}  // namespace

bool sameChain(const EditChain& a, const EditChain& b) {
  // The counts are compared first, so neither list is read past its end and leftover records
  // beyond the count don't matter.
  return a.count == b.count && std::equal(a.edits, a.edits + a.count, b.edits, sameRecord);
}

PristineSound pristineOf(const PadSample& sample) {
  return {&sample.pristineLeft, &sample.pristineRight, sample.sampleRate};
}

void requireCarriers(CarrierSines& carriers, int sampleRate, std::size_t frames, const EditChain& chain) {
  for (int i = 0; i < chain.count; ++i) requireCarrierSines(carriers, chain.edits[i], sampleRate, frames);
}

WorkingBuffers replay(const PadSample& sample, const EditChain& chain) {
  CarrierSines carriers;
  // The carriers are asked for before prepare and filled before applyChain, because the ring and
  // sub edits look up their finished sines there.
  requireCarriers(carriers, sample.sampleRate, pristineOf(sample).frames(), chain);
  carriers.prepare();
  for (int part = 0; part < carriers.partCount(); ++part) carriers.fillPart(part);
  ResynthSines resynth;
  WorkingBuffers working{sample.pristineLeft, sample.pristineRight};
  applyChain(working, sample.sampleRate, chain, carriers, [] {}, resynth);
  return working;
}

bool commit(Engine& engine, int pad, std::unique_lock<std::mutex> held, WorkingBuffers& working,
            const EditChain& chain) {
  PadEditGuard guard(engine, pad, std::move(held));
  if (!guard.acquired()) return false;
  PadChannel& channel = engine.pads[pad];
  channel.playing.store(false);
  channel.pendingTrigger.store(false);
  // The old buffers leave in `working`, which changePadEdits frees after the guard here is gone,
  // so the guard isn't held for that.
  channel.sample.left.swap(working.left);
  channel.sample.right.swap(working.right);
  std::copy_n(chain.edits, chain.count, channel.sample.editList);
  channel.sample.editCount = chain.count;
  return true;
}

}  // namespace edit_chain

using namespace edit_chain;

namespace {

bool isPad(int pad) { return pad >= 0 && pad < kPadCount; }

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
    // The builder sees the sample as const, so a refusal here leaves the pad as it was.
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
    // An edit such as crush cannot be inverted, so the remaining records run again: undoing the
    // third replays the first two.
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

int copyPadEdits(Engine& engine, int pad, SampleEdit (&edits)[kMaxSampleEdits]) {
  if (!isPad(pad)) return 0;
  std::unique_lock<std::mutex> lock;
  // Without the mutex only after a fault, whose holder runs no more: the list is read as it stands
  // rather than lost from the saved state.
  lockSampleMutex(engine, lock);
  const EditChain chain = chainOf(engine.pads[pad].sample);
  std::copy_n(chain.edits, chain.count, edits);
  // Entries of `edits` from the returned count on stay as the caller had them.
  return chain.count;
}
