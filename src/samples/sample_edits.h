// The ten recorded sample edits: what each does to a pad's working buffers.
#pragma once

#include <vector>

#include "kits/pad_sample.h"

class CarrierSines;
class ResynthSines;

enum SampleEditType : int {
  kEditNormalise = 0,
  kEditReverse = 1,
  kEditSnap = 2,
  kEditCrush = 3,  // also "DEC": bits in `mode`, hold in `amount`
  kEditFold = 4,
  kEditRing = 5,
  kEditMidSide = 6,
  kEditResynth = 7,  // waveform in `mode`
  kEditSub = 8,
};
constexpr int kSampleEditTypeCount = 9;

// One of the editor's edit buttons and the record it appends.
struct SampleEditButton {
  const char* label;
  SampleEdit edit;
};
constexpr int kSampleEditButtonCount = 10;
extern const SampleEditButton kSampleEditButtons[kSampleEditButtonCount];

// A record an edit chain may hold: a known type and finite numbers (a chunk is anyone's text).
bool isSampleEditRecord(const SampleEdit& edit);

// Applies one record in place; the rate is the sample's own (1000 Hz or less counts as 44100).
// Frames that come out non-finite are zeroed, so no edit leaves a NaN for the voice.
// A record that isSampleEditRecord refuses changes nothing.
void applySampleEdit(std::vector<float>& left, std::vector<float>& right, int sampleRate, const SampleEdit& edit);

// Whether `edit` reads carrier sines: ring and sub records.
bool takesCarrierSines(const SampleEdit& edit);
// The carrier `edit` reads, if any, over `frames` frames, put into `carriers`.
void requireCarrierSines(CarrierSines& carriers, const SampleEdit& edit, int sampleRate, std::size_t frames);

// Applies a chain of records in order, as applySampleEdit one after another would. The carriers
// hold those required for every record and frames; `resynth` keeps sines between chains.
void applySampleEdits(std::vector<float>& left, std::vector<float>& right, int sampleRate, const SampleEdit* edits,
                      int count, const CarrierSines& carriers, ResynthSines& resynth);

// The wave fold's reflection into -1..1 in closed form: the same value as reflecting step by step
// (above 1: 2 - x, below -1: -2 - x), for any finite x; a non-finite x gives 0.
float foldIntoUnit(float x);
