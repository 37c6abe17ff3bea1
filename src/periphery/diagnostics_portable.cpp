/*
 * Fills a reporter with the shared name and version constants, and empties it on release.
 */
#include "periphery/diagnostics.h"

#include "shared/plugin_names.h"

void constructDiagnostics(DiagnosticsReporter& reporter) {
  reporter.productName = kEffectName;
  reporter.versionText = kVersionText;
}

void releaseDiagnostics(DiagnosticsReporter& reporter) { reporter = {}; }
