// Times on the command line: seconds ("1.5" or "1.5s"), beats ("2b", quarter
// notes) or bars of 4/4 ("3bar"), all counted from the start of the render.
#pragma once

#include <string>

struct SongTempo {
  double beatsPerMinute = 120.0;
  double sampleRate = 44100.0;
};

// False for anything but a finite, non-negative number with one of the units.
bool parseSongTime(const std::string& text, double& seconds, const SongTempo& tempo);
double secondsToFrames(double seconds, const SongTempo& tempo);
double barsToSeconds(double bars, const SongTempo& tempo);
// Quarter notes from the song's start to a bar position counted from 1, as a host's ruler shows it.
double barPositionBeats(double barPosition);
// A whole decimal number in [low, high]; false for anything else.
bool parseBoundedInt(const std::string& text, long long low, long long high, long long& value);
// A finite decimal number; false for trailing text.
bool parseFiniteNumber(const std::string& text, double& value);
