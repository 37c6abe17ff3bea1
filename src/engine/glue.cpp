#include "engine/glue.h"

void resetGlue(GlueState&) {}
void glueProcess(GlueState&, float&, float&, float) {}
