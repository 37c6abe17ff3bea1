// The graphics interface's own lifetime, counted: the first start begins it, the last stop ends it.
#pragma once

bool startGraphics();
void stopGraphics();
