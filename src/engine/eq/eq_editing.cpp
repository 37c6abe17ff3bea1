// The editor side of the EQ: band edits under editLock, each published as a whole list.
#include <cmath>
#include <mutex>

#include "engine/eq/eq.h"
#include "shared/limit.h"

namespace {

using Lock = std::lock_guard<std::mutex>;

// Applies band edits to the editor's copy of a chain and hands each result to the audio side as a
// complete list. An edit takes editLock, changes bands, memoryIds or bandCount, recomputes
// coefficients where a setting changed, and publishes before the lock is released. publish and
// resetLocked rely on the caller holding the lock; they must not take it themselves, as std::mutex
// is not recursive. Reads go to the editor's bands under the same lock, never to the published
// lists.
struct DefaultBand {
  float freq;
  int type;
  float q;
};

constexpr DefaultBand kDefaultBands[kDefaultEqBandCount] = {
    {80.0f, EqLowShelf, 0.7f}, {500.0f, EqBell, 1.4f}, {3000.0f, EqBell, 1.4f}, {10000.0f, EqHighShelf, 0.7f}};

// Tests against the slots, not bandCount: with 4 bands in use, band 10 can still be read and
// edited, band 24 cannot.
bool inRange(int band) { return band >= 0 && band < kEqSlots; }

void freshMemory(EqChain& chain, int slot) { chain.memoryIds[slot] = chain.nextMemoryId++; }

// Fills the editor's own list and parks it; the list parked before becomes the editor's.
void publish(EqChain& chain) {
  EqBandList& list = chain.lists[chain.editorList];
  // All slots are written, not just those in use, because the list that came back from the
  // exchange holds an older state.
  for (int i = 0; i < kEqSlots; ++i) {
    const EqBand& band = chain.bands[i];
    list.stages[i] = {band.b0, band.b1, band.b2, band.a1, band.a2, chain.memoryIds[i], band.enabled};
  }
  list.count = chain.bandCount;
  // Release makes the filled list visible before its index; acquire ensures the audio side has
  // finished with the list that comes back. At the first publish editorList is 0 and parked is 1:
  // parked becomes 4 and editorList 1. If the audio side takes nothing before the second publish,
  // list 0 comes back and is refilled, so only the newest edit is heard. The mask drops the fresh
  // flag.
  const std::uint8_t previous =
      chain.parked.exchange(static_cast<std::uint8_t>(chain.editorList | kEqListFresh), std::memory_order_acq_rel);
  chain.editorList = previous & 3;
}

void resetLocked(EqChain& chain) {
  for (int i = 0; i < kEqSlots; ++i) {
    chain.bands[i] = EqBand{};
    if (i < kDefaultEqBandCount) {
      chain.bands[i].freq = kDefaultBands[i].freq;
      chain.bands[i].type = kDefaultBands[i].type;
      chain.bands[i].q = kDefaultBands[i].q;
    }
    computeCoefficients(chain.bands[i], chain.rate);
    // Unused slots get new ids as well, so no slot keeps its earlier filter memory.
    freshMemory(chain, i);
  }
  chain.bandCount = kDefaultEqBandCount;
  publish(chain);
}

// Stores one field of a band and recomputes it; out-of-range bands are ignored.
template <typename Change>
void editBand(EqChain& chain, int band, Change change) {
  if (!inRange(band)) return;
  const Lock lock(chain.editLock);
  // The memory id stays the same, so the filter runs on with its memory under the new
  // coefficients.
  change(chain.bands[band]);
  computeCoefficients(chain.bands[band], chain.rate);
  publish(chain);
}

template <typename Read, typename Value>
Value readBand(const EqChain& chain, int band, Read read, Value fallback) {
  // The slot check needs no lock, as it reads nothing from the chain.
  if (!inRange(band)) return fallback;
  const Lock lock(chain.editLock);
  return read(chain.bands[band]);
}

}  // namespace

void installDefaultEqBands(EqChain& chain, float hostRate) {
  const Lock lock(chain.editLock);
  // Must come before the reset, which designs the bands for chain.rate.
  chain.rate = hostRate;
  resetLocked(chain);
}

void resetEq(EqChain& chain) {
  const Lock lock(chain.editLock);
  resetLocked(chain);
}

void recomputeEqChain(EqChain& chain, float hostRate) {
  const Lock lock(chain.editLock);
  chain.rate = hostRate;
  // Unused slots are recomputed too, because setEqBandCount can bring them into use without
  // computing anything.
  for (EqBand& band : chain.bands) computeCoefficients(band, hostRate);
  publish(chain);
}

void clearEqHistory(EqChain& chain) {
  const Lock lock(chain.editLock);
  for (int i = 0; i < kEqSlots; ++i) freshMemory(chain, i);
  publish(chain);
}

int getEqBandCount(const EqChain& chain) {
  const Lock lock(chain.editLock);
  return chain.bandCount;
}

float getEqFreq(const EqChain& chain, int band) {
  return readBand(chain, band, [](const EqBand& b) { return b.freq; }, 1000.0f);
}
float getEqGain(const EqChain& chain, int band) {
  return readBand(chain, band, [](const EqBand& b) { return b.gainDb; }, 0.0f);
}
float getEqQ(const EqChain& chain, int band) {
  return readBand(chain, band, [](const EqBand& b) { return b.q; }, 1.0f);
}
int getEqType(const EqChain& chain, int band) {
  return readBand(chain, band, [](const EqBand& b) { return b.type; }, static_cast<int>(EqBell));
}

void setEqFreq(EqChain& chain, int band, float hz) {
  editBand(chain, band, [hz](EqBand& b) { b.freq = limit(hz, kEqMinFreq, kEqMaxFreq); });
}
void setEqGain(EqChain& chain, int band, float db) {
  editBand(chain, band, [db](EqBand& b) { b.gainDb = limit(db, -kEqMaxGainDb, kEqMaxGainDb); });
}
void setEqQ(EqChain& chain, int band, float q) {
  editBand(chain, band, [q](EqBand& b) { b.q = limit(q, kEqMinQ, kEqMaxQ); });
}
void setEqType(EqChain& chain, int band, int code) {
  // Stored without a limit; designBand treats unknown codes as a notch.
  editBand(chain, band, [code](EqBand& b) { b.type = code; });
}

int addEqBand(EqChain& chain, float hz, float db, float q) {
  const Lock lock(chain.editLock);
  if (chain.bandCount < 0 || chain.bandCount >= kEqSlots) return -1;
  const int slot = chain.bandCount;
  EqBand& band = chain.bands[slot];
  // Clears what an earlier band left in the slot, such as the enabled flag that removeEqBand
  // turned off.
  band = EqBand{};
  band.freq = limit(hz, kEqMinFreq, kEqMaxFreq);
  band.gainDb = limit(db, -kEqMaxGainDb, kEqMaxGainDb);
  band.q = limit(q, kEqMinQ, kEqMaxQ);
  computeCoefficients(band, chain.rate);
  freshMemory(chain, slot);
  chain.bandCount = slot + 1;
  publish(chain);
  return slot;
}

bool removeEqBand(EqChain& chain, int band) {
  const Lock lock(chain.editLock);
  if (band < 0 || band >= chain.bandCount || chain.bandCount <= 1) return false;
  const int last = chain.bandCount - 1;
  // Settings and ids move together: removing band 1 of 4 shifts slots 2 and 3 to 1 and 2.
  for (int i = band; i < last; ++i) {
    chain.bands[i] = chain.bands[i + 1];
    chain.memoryIds[i] = chain.memoryIds[i + 1];
  }
  chain.bands[last].enabled = false;
  // Without a new id the freed slot would share one with the band just moved down from it.
  freshMemory(chain, last);
  chain.bandCount = last;
  publish(chain);
  return true;
}

void setEqBandCount(EqChain& chain, int count) {
  const Lock lock(chain.editLock);
  chain.bandCount = count < 1 ? 1 : (count > kEqSlots ? kEqSlots : count);
  // Slots that come into use keep the settings they already hold; only the flag changes.
  for (int i = 0; i < kEqSlots; ++i) chain.bands[i].enabled = i < chain.bandCount;
  publish(chain);
}

float eqResponseDb(const EqChain& chain, float hz) {
  const Lock lock(chain.editLock);
  if (!(chain.rate > 1.0f)) return 0.0f;
  double sum = 0.0;
  for (int i = 0; i < chain.bandCount; ++i) {
    const EqBand& band = chain.bands[i];
    if (!band.enabled || (band.type == EqBell && std::fabs(band.gainDb) < 0.01f)) continue;
    // The bands run in series, so their gains multiply and their dB values add up.
    sum += bandResponseDb(band, hz, chain.rate);
  }
  return static_cast<float>(sum);
}

bool isEqActive(const EqChain& chain) {
  const Lock lock(chain.editLock);
  for (int i = 0; i < chain.bandCount; ++i) {
    const EqBand& band = chain.bands[i];
    // Pass filters, notches and unknown codes shape the sound even at 0 dB, so only bells and
    // shelves are judged by gain: a shelf at 0.05 dB does not count as active.
    const bool shapesByType = band.type != EqBell && band.type != EqLowShelf && band.type != EqHighShelf;
    if (shapesByType || std::fabs(band.gainDb) > 0.08f) return true;
  }
  return false;
}
