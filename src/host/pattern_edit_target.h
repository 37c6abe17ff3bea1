// The pattern operations' view of an instance, for the editor's input handlers.
#pragma once

#include "host/plugin_instance.h"
#include "sequencer/pattern_editing.h"

inline PatternEditTarget patternEditTarget(PluginInstance& instance) {
  return PatternEditTarget{instance.engine.patterns, instance.engine.sequencer, instance.engine.random,
                           instance.patternEditing, instance.sessionChanged};
}
