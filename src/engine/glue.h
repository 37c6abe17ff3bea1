// The glue compressor after the drive.
#pragma once

struct GlueState {
};

void resetGlue(GlueState& state);
void glueProcess(GlueState& state, float& left, float& right, float amount);
