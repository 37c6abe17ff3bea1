// The "MAGIC" drive on the master sum.
#pragma once

struct DriveState {
};

void resetDrive(DriveState& state);
void driveProcess(DriveState& state, float& left, float& right, float amount, float hostRate);
