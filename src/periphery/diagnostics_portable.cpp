#include "periphery/diagnostics.h"

#include "host/plugin_identity.h"

void constructDiagnostics(DiagnosticsReporter& reporter) {
  reporter.productName = kEffectName;
  reporter.versionText = "3.6.0";
}

void releaseDiagnostics(DiagnosticsReporter& reporter) { reporter = {}; }
