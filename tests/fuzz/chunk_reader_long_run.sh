#!/usr/bin/env bash
# The state-chunk reader's long fuzz run under ASan and UBSan on every core, an hour unless SECONDS
# says otherwise, growing a corpus from the repository's seeds.
# chunk_reader_long_run.sh BUILD_DIR [SECONDS]
set -euo pipefail
build=$(realpath "$1")
seconds=${2:-3600}
seeds=$(realpath "$(dirname "$0")/corpus")
jobs=$(nproc 2>/dev/null || echo 2)
mkdir -p "$build/fuzz/chunk-logs" "$build/fuzz/chunk-corpus"
rm -f "$build"/fuzz/chunk-logs/*.log
(cd "$build/fuzz/chunk-logs" && APPDATA="$build/fuzz-appdata" "$build/tests/fuzz/korvel_chunk_fuzz" \
  -jobs="$jobs" -workers="$jobs" -max_total_time="$seconds" -timeout=1 -rss_limit_mb=4096 \
  "$build/fuzz/chunk-corpus" "$seeds")
grep -h -E '^Done|slowest input' "$build"/fuzz/chunk-logs/fuzz-*.log
