// The WAV files the fixture generator (tests/fixtures/wave_fixtures.py) writes at build time.
#pragma once

#include <filesystem>
#include <string>

#include "kits/pad_sample.h"
#include "samples/wave_reader.h"

inline std::filesystem::path waveFixture(const std::string& name) {
  return std::filesystem::path(KORVEL_WAVE_FIXTURES) / name;
}

// The generator's non-ASCII file name, spelled in UTF-8.
inline std::filesystem::path nonAsciiWaveFixture() {
  const char8_t name[] = u8"Kick \u00d6lfass \u0431\u0430\u0441 \u30c9\u30e9\u30e0.wav";
  return std::filesystem::path(KORVEL_WAVE_FIXTURES) / std::filesystem::path(name);
}

inline PadSample loadedFixture(const std::string& name, const WaveSection& section = {}) {
  PadSample sample;
  loadWaveFile(sample, waveFixture(name), section);
  return sample;
}
