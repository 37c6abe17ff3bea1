// The diagnostics and feedback reporter's record.
#pragma once

#include <string>

struct DiagnosticsReporter {
  std::string productName;
  std::string versionText;  // "3.6.0"
};

void constructDiagnostics(DiagnosticsReporter& reporter);
void releaseDiagnostics(DiagnosticsReporter& reporter);
