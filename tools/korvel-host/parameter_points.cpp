/*
 * Turns the text of --param and --automate options into indices, values and frames, and plays
 * automation back to a plug-in. Both parsers split the text at its last '=', look the left side up
 * through resolveParameter, and leave a one-line reason in error when they return false. Parsed
 * points must pass through sortAutomation before applyAutomation, which relies on each parameter's
 * points being adjacent and in frame order.
 */
#include "parameter_points.h"

#include <algorithm>
#include <cctype>

#include "plugin_queries.h"

namespace {

// Inner spaces stay: "  Cut Off " becomes "cut off". The cast to unsigned char keeps tolower
// defined for bytes above 127.
std::string folded(const std::string& text) {
  size_t first = text.find_first_not_of(' ');
  size_t last = text.find_last_not_of(' ');
  std::string result = first == std::string::npos ? std::string() : text.substr(first, last - first + 1);
  for (char& c : result) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return result;
}

bool namedParameter(const HostedPlugin& plugin, const std::string& name, int& index, std::string& error) {
  index = resolveParameter(plugin, name);
  if (index >= 0) return true;
  error = "unknown parameter \"" + name + "\": give its index or its name as `info` lists it";
  return false;
}

// The value after the last '=' of an option's text, normalised 0..1.
bool normalisedValue(const char* option, const std::string& text, size_t equals, float& value, std::string& error) {
  double number = 0.0;
  if (parseFiniteNumber(text.substr(equals + 1), number) && number >= 0.0 && number <= 1.0) {
    value = static_cast<float>(number);
    return true;
  }
  error = std::string("bad ") + option + " \"" + text + "\": the value must be a number from 0 to 1";
  return false;
}

}  // namespace

// A number in range is taken as an index even if some parameter has that number as its name. An
// exact name returns at once, whatever looser matches came before it. With "Gain" and "GAIN"
// present, "gain" matches twice and gives -1, while "GAIN" gives its own index.
int resolveParameter(const HostedPlugin& plugin, const std::string& nameOrIndex) {
  int count = plugin.effect->numParams;
  long long index = 0;
  if (parseBoundedInt(nameOrIndex, 0, count - 1LL, index)) return static_cast<int>(index);
  int foldedMatch = -1;
  int foldedMatches = 0;
  std::string wanted = folded(nameOrIndex);
  for (int candidate = 0; candidate < count; ++candidate) {
    std::string name = parameterName(plugin, candidate);
    if (name == nameOrIndex) return candidate;
    if (!wanted.empty() && folded(name) == wanted) {
      foldedMatch = candidate;
      ++foldedMatches;
    }
  }
  return foldedMatches == 1 ? foldedMatch : -1;
}

bool parseParameterSetting(const HostedPlugin& plugin, const std::string& text, ParameterSetting& setting,
                           std::string& error) {
  size_t equals = text.rfind('=');
  if (equals == std::string::npos) {
    error = "bad --param \"" + text + "\": expected NAME_OR_INDEX=VALUE";
    return false;
  }
  return namedParameter(plugin, text.substr(0, equals), setting.index, error) &&
         normalisedValue("--param", text, equals, setting.value, error);
}

bool parseAutomationPoint(const HostedPlugin& plugin, const std::string& text, const SongTempo& tempo,
                          AutomationPoint& point, std::string& error) {
  size_t equals = text.rfind('=');
  // Searching backwards from the '=' lets a name contain '@': "A@B@2b=0.5" splits into name "A@B",
  // time "2b" and value 0.5.
  size_t at = text.rfind('@', equals);
  if (equals == std::string::npos || at == std::string::npos) {
    error = "bad --automate \"" + text + "\": expected NAME_OR_INDEX@TIME=VALUE";
    return false;
  }
  if (!namedParameter(plugin, text.substr(0, at), point.index, error)) return false;
  double seconds = 0.0;
  if (!parseSongTime(text.substr(at + 1, equals - at - 1), seconds, tempo)) {
    error = "bad --automate \"" + text + "\": times look like 1.5 or 1.5s (seconds), 2b (beats) or 1bar (bars)";
    return false;
  }
  point.frame = secondsToFrames(seconds, tempo);
  return normalisedValue("--automate", text, equals, point.value, error);
}

// Stable, so points of one parameter at the same frame keep the order they were given in; playback
// then jumps to the last of them at that frame.
void sortAutomation(std::vector<AutomationPoint>& points) {
  std::stable_sort(points.begin(), points.end(), [](const AutomationPoint& a, const AutomationPoint& b) {
    return a.index != b.index ? a.index < b.index : a.frame < b.frame;
  });
}

void applyAutomation(const HostedPlugin& plugin, const std::vector<AutomationPoint>& points, double frame) {
  if (!plugin.effect->setParameter) return;
  size_t first = 0;
  while (first < points.size()) {
    size_t last = first;
    while (last + 1 < points.size() && points[last + 1].index == points[first].index) ++last;
    float value = points[first].value;
    if (frame >= points[last].frame) {
      value = points[last].value;
    } else if (frame > points[first].frame) {
      // The search stops before the last point because frame is below that point's frame. It steps
      // past points that share a frame, so to.frame is above from.frame and the division cannot be
      // by zero. From 0.2 at frame 100 to 0.6 at 200, frame 150 gives position 0.5 and value 0.4.
      size_t segment = first;
      while (points[segment + 1].frame <= frame) ++segment;
      const AutomationPoint& from = points[segment];
      const AutomationPoint& to = points[segment + 1];
      double position = (frame - from.frame) / (to.frame - from.frame);
      value = static_cast<float>(from.value + (to.value - from.value) * position);
    }
    plugin.effect->setParameter(plugin.effect, points[first].index, value);
    first = last + 1;
  }
}
