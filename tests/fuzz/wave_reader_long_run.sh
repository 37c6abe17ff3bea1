#!/usr/bin/env bash
# The WAV reader's long fuzz run under ASan and UBSan: RUNS inputs (10^7 by default) over every
# core, growing one corpus from the WAV fixtures, then each input of the corpus timed on its own.
# wave_reader_long_run.sh BUILD_DIR [RUNS]
set -euo pipefail
build=$(realpath "$1")
runs=${2:-10000000}
fuzzer=$build/tests/fuzz/wave_reader_fuzz
corpus=$build/fuzz/wave-reader-corpus
logs=$build/fuzz/wave-reader-logs
jobs=$(nproc 2>/dev/null || echo 2)
mkdir -p "$corpus" "$logs"
rm -f "$logs"/*.log

echo "== WAV reader: $runs inputs in $jobs jobs"
started=$(date +%s)
(cd "$logs" && ASAN_OPTIONS=detect_leaks=1 "$fuzzer" -jobs="$jobs" -workers="$jobs" -runs=$(((runs + jobs - 1) / jobs)) \
  -max_len=65536 -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 "$corpus" "$build/fixtures/wave" >/dev/null 2>&1) || true
seconds=$(($(date +%s) - started))

if grep -l -E "ERROR: (AddressSanitizer|LeakSanitizer|libFuzzer)|runtime error|deadly signal" "$logs"/*.log; then
  echo "wave reader fuzz: a failure, see the logs above" >&2
  exit 1
fi
executed=$(awk '/stat::number_of_executed_units/ { sum += $2 } END { print sum + 0 }' "$logs"/*.log)
echo "executed $executed inputs in $seconds s, no crash, no leak, no sanitizer report"
[ "$executed" -ge "$runs" ] || { echo "wave reader fuzz: fewer inputs than asked" >&2; exit 1; }

# libFuzzer reports each file it is given: "Executed FILE in N ms". Each input runs three times and
# keeps its fastest, so a busy machine's pauses are not taken for the reader's.
slowest=$(find "$corpus" -type f -print0 |
  while IFS= read -r -d '' file; do printf '%s\0%s\0%s\0' "$file" "$file" "$file"; done |
  xargs -0 -n 255 "$fuzzer" 2>&1 |
  awk '/^Executed / { ms = $(NF - 1); if (!($2 in best) || ms < best[$2]) best[$2] = ms }
       END { for (f in best) if (best[f] > max) max = best[f]; print max + 0 }')
echo "corpus: $(find "$corpus" -type f | wc -l) inputs, the slowest $slowest ms (the best of three runs each)"
