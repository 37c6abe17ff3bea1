#!/usr/bin/env bash
# Runs a command in a private Wine prefix inside the build tree, never in a
# real user profile: wine_env.sh PREFIX_DIR COMMAND [ARGS...]; a COMMAND
# ending in .exe runs under wine.
# The prefix is created on first use, with "Segoe UI" replaced by an installed
# sans-serif font so the editor draws with real glyphs. With KORVEL_WINE_XVFB=1
# and no DISPLAY, the command runs on a private virtual X display; a prefix
# whose programs open windows must always be used that way.
set -euo pipefail

if [ $# -lt 2 ]; then
  echo "usage: wine_env.sh PREFIX_DIR COMMAND [ARGS...]" >&2
  exit 2
fi
prefix=$(realpath -m "$1")
shift

export WINEPREFIX="$prefix"
export WINEDEBUG=-all
export WINEARCH=win64
# No Mono or Gecko installer dialogs while the prefix is created.
export WINEDLLOVERRIDES="mscoree=;mshtml="

wine_binary=$(command -v wine64 || command -v wine || true)
if [ -z "$wine_binary" ] && [ -x /usr/lib/wine/wine64 ]; then wine_binary=/usr/lib/wine/wine64; fi
if [ -z "$wine_binary" ]; then
  echo "wine_env.sh: wine is not installed" >&2
  exit 1
fi

replacement_font() {
  for family in "DejaVu Sans" "Liberation Sans" "Noto Sans" "FreeSans"; do
    if fc-list 2>/dev/null | grep -q ":.*$family"; then
      echo "$family"
      return
    fi
  done
  echo "Tahoma"
}

wineserver_binary=$(command -v wineserver || echo /usr/lib/wine/wineserver64)

prepare_prefix() {
  local stamp="$prefix/.korvel-ready"
  [ -f "$stamp" ] && return 0
  mkdir -p "$(dirname "$prefix")"
  # Parallel tests may share the prefix: the first one creates it.
  exec 9>"$prefix.lock"
  flock 9
  if [ ! -f "$stamp" ]; then
    "$wine_binary" wineboot -i >/dev/null 2>&1 || true
    "$wine_binary" reg add 'HKCU\Software\Wine\Fonts\Replacements' /v "Segoe UI" /t REG_SZ \
      /d "$(replacement_font)" /f >/dev/null 2>&1
    "$wineserver_binary" -w || true
    touch "$stamp"
  fi
  flock -u 9
  exec 9>&-
}

# Before the prefix is made: a Wine desktop started without a display stays without one for as
# long as its server lives, and windows made later in that prefix fail.
if [ "${KORVEL_WINE_XVFB:-0}" = "1" ] && [ -z "${DISPLAY:-}" ]; then
  display_number=$((90 + RANDOM % 400))
  while [ -e "/tmp/.X11-unix/X$display_number" ] || [ -e "/tmp/.X$display_number-lock" ]; do
    display_number=$((display_number + 1))
  done
  Xvfb ":$display_number" -screen 0 1920x1080x24 -nolisten tcp >/dev/null 2>&1 &
  xvfb_pid=$!
  trap 'kill "$xvfb_pid" 2>/dev/null || true' EXIT
  for _ in $(seq 50); do
    [ -e "/tmp/.X11-unix/X$display_number" ] && break
    sleep 0.1
  done
  export DISPLAY=":$display_number"
fi

prepare_prefix
# Starting Wine costs seconds; a server that outlives each command by a minute
# makes a run of many short commands fast, and then ends by itself.
"$wineserver_binary" -p60 >/dev/null 2>&1 || true

# Wine's background services inherit the standard handles of the command that
# starts them and outlive it; through files, a caller reading pipes is not kept
# waiting until the server ends.
run_detached() {
  local out err status=0
  out=$(mktemp)
  err=$(mktemp)
  "$@" >"$out" 2>"$err" || status=$?
  cat "$out"
  cat "$err" >&2
  rm -f "$out" "$err"
  return "$status"
}

case "$1" in
  *.exe | *.EXE) set -- "$wine_binary" "$@" ;;
esac

run_detached "$@"
