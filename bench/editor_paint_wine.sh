#!/usr/bin/env bash
# The editor's paint cost in the Windows build under Wine: full paints (WM_PRINTCLIENT, caches
# warm) and idle timer ticks, least and median of N in milliseconds. Needs ./dev build windows.
set -euo pipefail
cd "$(dirname "$0")/.."
count=${1:-200}
KORVEL_WINE_XVFB=1 tests/plugin/wine_env.sh build/wine-bench build/windows/tools/korvel-host/korvel-host.exe \
  editor build/windows/KorvelVesko.dll --seconds 0.5 --time-paints "$count" |
  python3 -c '
import json, sys
report = json.load(sys.stdin)
for name in ("paintMilliseconds", "idleTickMilliseconds"):
    times = report[name]
    print("%s: least %.4f, median %.4f" % (name, times["least"], times["median"]))
'
