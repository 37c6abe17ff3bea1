// A pad's edit chain as the edit operations and the state restore share it: the records, the
// buffers a replay works in, and the swap that puts them on the pad.
#pragma once

#include <algorithm>
#include <mutex>
#include <vector>

#include "engine/engine.h"
#include "samples/edit_sines.h"
#include "samples/sample_edits.h"

namespace edit_chain {

struct EditChain {
  SampleEdit edits[kMaxSampleEdits] = {};
  int count = 0;
};

struct WorkingBuffers {
  std::vector<float> left;
  std::vector<float> right;
};

// What a chain is replayed from: a pad's pristine buffers, or a new sound's not yet installed.
struct PristineSound {
  const std::vector<float>* left = nullptr;
  const std::vector<float>* right = nullptr;
  int sampleRate = 0;
  std::size_t frames() const { return std::max(left->size(), right->size()); }
};

EditChain chainOf(const PadSample& sample);
// The same records, bit for bit.
bool sameChain(const EditChain& a, const EditChain& b);
PristineSound pristineOf(const PadSample& sample);
void requireCarriers(CarrierSines& carriers, int sampleRate, std::size_t frames, const EditChain& chain);

// The chain applied to a copy of the pristine buffers, in place; `carriers` holds what the chain
// requires once `carriersReady` has returned, which is called before the first record that reads them.
template <typename CarriersReady>
void applyChain(WorkingBuffers& working, int sampleRate, const EditChain& chain, const CarrierSines& carriers,
                CarriersReady carriersReady, ResynthSines& resynth) {
  const SampleEdit* const end = chain.edits + chain.count;
  const SampleEdit* const reading = std::find_if(chain.edits, end, takesCarrierSines);
  applySampleEdits(working.left, working.right, sampleRate, chain.edits, static_cast<int>(reading - chain.edits),
                   carriers, resynth);
  if (reading == end) return;
  carriersReady();
  applySampleEdits(working.left, working.right, sampleRate, reading, static_cast<int>(end - reading), carriers, resynth);
}

// The pad's pristine buffers with the chain applied, carriers and all computed here.
WorkingBuffers replay(const PadSample& sample, const EditChain& chain);

// The swap under the guard; the old buffers leave in `working`, to be freed after it.
bool commit(Engine& engine, int pad, std::unique_lock<std::mutex> held, WorkingBuffers& working,
            const EditChain& chain);

}  // namespace edit_chain
