// The drive's sources do not build with clang yet (GCC vector builtins), and the reader never
// renders: the fuzzers link this instead of them. Construction resets the drive; rendering aborts.
#include <cstdlib>

#include "engine/master/drive.h"

void resetDrive(DriveState& state) { state = DriveState{}; }

void driveProcess(DriveState&, float*, float*, int, float, float) { std::abort(); }

void driveProcessSample(DriveState&, float&, float&, float, float) { std::abort(); }
