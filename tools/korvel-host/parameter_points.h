// --param NAME_OR_INDEX=VALUE and --automate NAME_OR_INDEX@TIME=VALUE, with
// normalised values 0..1 and names as the plug-in reports them.
#pragma once

#include <string>
#include <vector>

#include "hosted_plugin.h"
#include "song_time.h"

struct ParameterSetting {
  int index;
  float value;
};

// Between two points of one parameter the value moves in a straight line;
// before the first and after the last it holds.
struct AutomationPoint {
  int index;
  double frame;
  float value;
};

// Index, exact name, or a name that matches regardless of case and
// surrounding spaces when only one parameter does. -1 when none fits.
int resolveParameter(const HostedPlugin& plugin, const std::string& nameOrIndex);
bool parseParameterSetting(const HostedPlugin& plugin, const std::string& text, ParameterSetting& setting,
                           std::string& error);
bool parseAutomationPoint(const HostedPlugin& plugin, const std::string& text, const SongTempo& tempo,
                          AutomationPoint& point, std::string& error);
// Sorted by parameter, then frame.
void sortAutomation(std::vector<AutomationPoint>& points);
// Sends every automated parameter its value at frame.
void applyAutomation(const HostedPlugin& plugin, const std::vector<AutomationPoint>& points, double frame);
