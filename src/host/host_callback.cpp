/*
 * Sends the plug-in's requests through the host's callback, and only once both the callback and
 * the effect record are set; before that a time query returns the defaults and an automation
 * change is dropped.
 */
#include "host/host_callback.h"

#include <cmath>

#include "host/plugin_instance.h"

namespace {

bool hostReachable(const PluginInstance& instance) {
  return instance.host.hostCallback != nullptr && instance.host.effect != nullptr;
}

}  // namespace

HostTime queryHostTime(PluginInstance& instance) {
  HostTime time;
  if (!hostReachable(instance)) return time;
  constexpr VstIntPtr kWanted = kVstTempoValid | kVstPpqPosValid | kVstTransportPlaying;
  VstIntPtr answer = instance.host.hostCallback(instance.host.effect, audioMasterGetTime, 0, kWanted, nullptr, 0.0f);
  // The host answers with the address of its own time record, cast to an integer. Asking for a
  // field does not ensure it is filled, so the flags decide which defaults are replaced.
  const auto* info = reinterpret_cast<const VstTimeInfo*>(answer);
  if (!info) return time;
  time.playing = (info->flags & kVstTransportPlaying) != 0;
  // A host that leaves the position unset, or sets it to no number, plays free-running.
  time.positionValid = (info->flags & kVstPpqPosValid) != 0 && std::isfinite(info->ppqPos);
  if (time.positionValid) time.ppqPosition = info->ppqPos;
  if (info->flags & kVstTempoValid) time.tempo = info->tempo;
  return time;
}

void notifyHostAutomate(PluginInstance& instance, int index, float value) {
  if (!hostReachable(instance)) return;
  float limited = value < 0.0f ? 0.0f : (value > 1.0f ? 1.0f : value);
  instance.host.hostCallback(instance.host.effect, audioMasterAutomate, index, 0, nullptr, limited);
}
