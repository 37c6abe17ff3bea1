// The editor needs the Windows build: natively the plug-in has no editor window.
#include <cstdio>

#include "editor_session.h"

int runEditor(const EditorOptions&) {
  std::fprintf(stderr, "korvel-host: editor needs the Windows build (run korvel-host.exe under Wine)\n");
  return 1;
}
