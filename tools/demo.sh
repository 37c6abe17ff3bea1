#!/usr/bin/env bash
# The main job: the real plug-in, loaded by korvel-host, renders 8 bars of the
# factory groove of kit 0 at 120 BPM and reports what it measured; then its
# editor opens under Wine while the groove plays and is captured.
set -euo pipefail
cd "$(dirname "$0")/.."

host=build/linux/tools/korvel-host/korvel-host
plugin=build/linux/KorvelVesko.so
windows_host=build/windows/tools/korvel-host/korvel-host.exe
windows_plugin=build/windows/KorvelVesko.dll
mkdir -p out

identification() { sed -n '1,/^initial delay/p'; }

echo "== KorvelVesko.so, as a Linux host sees it"
"$host" info "$plugin" | identification

echo
echo "== KorvelVesko.dll, as a Windows host sees it (under Wine)"
tests/plugin/wine_env.sh build/wine-demo "$windows_host" info "$windows_plugin" 2>/dev/null | tr -d '\r' | identification

echo
echo "== 8 bars of the factory groove, kit 0, 120 BPM"
"$host" render "$plugin" --out out/demo.wav --bars 8 --tempo 120 --play

echo
echo "== The editor (KorvelVesko.dll under Wine) while the factory groove plays"
KORVEL_WINE_XVFB=1 tests/plugin/wine_env.sh build/wine-demo-editor "$windows_host" editor "$windows_plugin" \
  --seconds 2.4 --play --capture 2.2=out/editor.png >/dev/null
echo "$(pwd)/out/editor.png"
