// The per-user settings and the check for newer releases.
#pragma once

struct UpdateChecker {
};

void constructUpdateChecker(UpdateChecker& checker);
// Stops any check still running.
void releaseUpdateChecker(UpdateChecker& checker);
