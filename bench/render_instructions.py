#!/usr/bin/env python3
"""Whole-process render cost of the real plug-in through korvel-host.

Each scenario renders twice, long and short, and the difference is divided by the difference in
audio seconds, so that loading, kit synthesis and start-up drop out. Instructions are user-space
counts from `perf stat` where the machine's counters support it, else Ir from callgrind; both
repeat for the same binary and inputs, where times on a shared machine do not. Times are reported
as the range over a few native runs.

usage: render_instructions.py HOST PLUGIN [--only NAME ...] [--times N] [--counter perf|callgrind]
"""
import argparse
import concurrent.futures
import json
import os
import re
import subprocess
import sys
import tempfile

LONG_BARS, SHORT_BARS = 10, 2  # at 120 BPM: 20 s and 4 s
LONG_SECONDS, SHORT_SECONDS = 20.0, 4.0
TIMED_SECONDS = 60.0
SIXTEENTH = 0.125  # seconds at 120 BPM


def struck(pads, seconds):
    """Pads 1..pads struck together every 16th note at 120 BPM."""
    steps = int(seconds / SIXTEENTH)
    return ["--notes", ",".join(f"{step * SIXTEENTH:g}:{36 + pad}:127" for step in range(steps) for pad in range(pads))]


def groove(*extra):
    return lambda seconds: ["--bars", f"{seconds / 2:g}", "--tempo", "120", "--play", *extra]


def pads(count, *extra):
    return lambda seconds: ["--seconds", f"{seconds:g}", *struck(count, seconds), *extra]


SCENARIOS = {
    "groove": ("factory groove 0, kit 0, 120 BPM", groove()),
    "groove-96k": ("the same at 96 kHz", groove("--rate", "96000")),
    "groove-magic": ("the same with MAGIC at 1", groove("--param", "Magic=1")),
    "one-pad": ("one pad struck every 16th note", pads(1)),
    "four-pads": ("four pads", pads(4)),
    "sixteen-pads": ("sixteen pads, every 16th note", pads(16)),
    "silence": ("silence, transport stopped", lambda seconds: ["--seconds", f"{seconds:g}"]),
}


def perf_counts_instructions():
    try:
        result = subprocess.run(["perf", "stat", "-x,", "-e", "instructions:u", "true"], capture_output=True,
                                text=True, timeout=30)
    except (OSError, subprocess.TimeoutExpired):
        return False
    first = result.stderr.strip().splitlines()[:1]
    return result.returncode == 0 and bool(first) and first[0].split(",")[0].isdigit()


def render_command(host, plugin, arguments, out):
    return [host, "render", plugin, "--out", out, *arguments]


def count_instructions(counter, command):
    if counter == "perf":
        result = subprocess.run(["perf", "stat", "-x,", "-e", "instructions:u", "--", *command], capture_output=True,
                                text=True, check=True)
        for line in result.stderr.splitlines():
            fields = line.split(",")
            if len(fields) > 2 and fields[2].startswith("instructions"):
                return int(fields[0])
        raise RuntimeError("perf printed no instruction count")
    with tempfile.TemporaryDirectory() as scratch:
        result = subprocess.run(["valgrind", "--tool=callgrind", f"--callgrind-out-file={scratch}/callgrind.out",
                                 *command], capture_output=True, text=True, check=True)
    match = re.search(r"Collected\s*:\s*(\d+)", result.stderr)
    if not match:
        raise RuntimeError("callgrind printed no instruction count")
    return int(match.group(1))


def net_per_second(counter, host, plugin, arguments, scratch):
    long_count = count_instructions(counter, render_command(host, plugin, arguments(LONG_SECONDS), f"{scratch}/l.wav"))
    short_count = count_instructions(counter,
                                     render_command(host, plugin, arguments(SHORT_SECONDS), f"{scratch}/s.wav"))
    return (long_count - short_count) / (LONG_SECONDS - SHORT_SECONDS)


def real_time_range(host, plugin, arguments, runs, scratch):
    factors = []
    for _ in range(runs):
        result = subprocess.run([*render_command(host, plugin, arguments(TIMED_SECONDS), f"{scratch}/t.wav"),
                                 "--json"], capture_output=True, text=True, check=True)
        factors.append(json.loads(result.stdout)["realTimeFactor"])
    return min(factors), max(factors)


def counted(name, counter, host, plugin):
    with tempfile.TemporaryDirectory() as scratch:
        return net_per_second(counter, host, plugin, SCENARIOS[name][1], scratch)


def timed(name, host, plugin, runs):
    with tempfile.TemporaryDirectory() as scratch:
        return real_time_range(host, plugin, SCENARIOS[name][1], runs, scratch)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("host")
    parser.add_argument("plugin")
    parser.add_argument("--only", nargs="*", choices=sorted(SCENARIOS), default=list(SCENARIOS))
    parser.add_argument("--times", type=int, default=3, help="native runs per scenario for the time range")
    parser.add_argument("--counter", choices=["perf", "callgrind"])
    options = parser.parse_args()
    counter = options.counter or ("perf" if perf_counts_instructions() else "callgrind")
    what = "perf stat -e instructions:u" if counter == "perf" else "valgrind --tool=callgrind (Ir)"
    print(f"instructions counted with {what}; net of start-up: {LONG_SECONDS:g} s minus {SHORT_SECONDS:g} s of audio")
    with concurrent.futures.ThreadPoolExecutor(max_workers=os.cpu_count() or 2) as pool:
        counts = dict(zip(options.only, pool.map(lambda n: counted(n, counter, options.host, options.plugin),
                                                 options.only)))
    # Timed one at a time: runs in parallel would slow each other down.
    for name in options.only:
        timing = ""
        if options.times:
            low, high = timed(name, options.host, options.plugin, options.times)
            timing = f"{low:.0f}-{high:.0f}x real time"
        print(f"{name:15} {counts[name] / 1e6:8.1f} M instructions per audio second  {timing:22} {SCENARIOS[name][0]}")
    if "one-pad" in counts and "sixteen-pads" in counts:
        per_voice = (counts["sixteen-pads"] - counts["one-pad"]) / 15 / 44100
        print(f"per voice-sample (sixteen pads minus one pad, / 15 voices): {per_voice:.0f} instructions")
    if "groove" in counts and "groove-96k" in counts:
        print(f"96 kHz against 44.1 kHz, same groove: {counts['groove-96k'] / counts['groove']:.2f}x")
    return 0


if __name__ == "__main__":
    sys.exit(main())
