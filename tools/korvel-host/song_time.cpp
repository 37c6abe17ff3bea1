/*
 * Parses numbers and song times strictly, and converts between bars, beats, seconds and frames.
 * parseSongTime strips the unit, leaves the number to parseFiniteNumber and scales it by the
 * tempo. The parsers may write their output even when they return false, so callers must check the
 * result first.
 */
#include "song_time.h"

#include <cctype>
#include <charconv>
#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace {

constexpr double kBeatsPerBar = 4.0;

// Strictly longer, so a bare "b" or "bar" without a number does not match and fails later as a
// number.
bool endsWith(const std::string& text, const std::string& suffix) {
  return text.size() > suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

}  // namespace

// Always a "." decimal point: a probe may have switched the process to a comma locale.
bool parseFiniteNumber(const std::string& text, double& value) {
  // from_chars takes no leading '+', so it is skipped here.
  const char* first = text.data();
  const char* last = first + text.size();
  if (first != last && *first == '+') ++first;
  if (first == last) return false;
  auto [end, error] = std::from_chars(first, last, value);
  // from_chars also reads "inf" and "nan", which isfinite turns away.
  return error == std::errc() && end == last && std::isfinite(value);
}

bool parseBoundedInt(const std::string& text, long long low, long long high, long long& value) {
  // strtoll would skip leading spaces, so they are refused beforehand.
  if (text.empty() || std::isspace(static_cast<unsigned char>(text[0]))) return false;
  char* end = nullptr;
  // strtoll reports overflow only through errno and never clears it, so an old error would
  // otherwise look like a new one.
  errno = 0;
  value = std::strtoll(text.c_str(), &end, 10);
  return errno == 0 && end == text.c_str() + text.size() && value >= low && value <= high;
}

bool parseSongTime(const std::string& text, double& seconds, const SongTempo& tempo) {
  double number = 0.0;
  double secondsPerBeat = 60.0 / tempo.beatsPerMinute;
  if (endsWith(text, "bar")) {
    if (!parseFiniteNumber(text.substr(0, text.size() - 3), number)) return false;
    // At 120 beats per minute a beat lasts 0.5 s, so "3bar" is 3 * 4 * 0.5 = 6 s.
    seconds = number * kBeatsPerBar * secondsPerBeat;
  } else if (endsWith(text, "b")) {
    if (!parseFiniteNumber(text.substr(0, text.size() - 1), number)) return false;
    seconds = number * secondsPerBeat;
  } else if (endsWith(text, "s")) {
    if (!parseFiniteNumber(text.substr(0, text.size() - 1), number)) return false;
    seconds = number;
  } else {
    if (!parseFiniteNumber(text, number)) return false;
    seconds = number;
  }
  // Checked after scaling, since a finite number can still overflow when multiplied.
  return seconds >= 0.0 && std::isfinite(seconds);
}

double secondsToFrames(double seconds, const SongTempo& tempo) { return std::round(seconds * tempo.sampleRate); }

double barsToSeconds(double bars, const SongTempo& tempo) { return bars * kBeatsPerBar * 60.0 / tempo.beatsPerMinute; }

// Bar 1 is beat 0, bar 2.5 is beat 6.
double barPositionBeats(double barPosition) { return (barPosition - 1.0) * kBeatsPerBar; }
