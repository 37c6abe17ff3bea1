#include "engine/drive.h"

void resetDrive(DriveState&) {}
void driveProcess(DriveState&, float&, float&, float, float) {}
