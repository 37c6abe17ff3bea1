/*
 * Both calls do nothing: no check is started, so none needs stopping.
 */
#include "periphery/update_checker.h"

void constructUpdateChecker(UpdateChecker&) {}
void releaseUpdateChecker(UpdateChecker&) {}
