// Prints what `info` gathered, as text for people or JSON for scripts.
#pragma once

#include "effect_info.h"

void printInfoText(const EffectInfo& info);
void printInfoJson(const EffectInfo& info);
