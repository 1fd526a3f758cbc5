#!/usr/bin/env bash
# `mzs verify` on one thread against every core, in pairs: RUNS pairs on BOOK (the
# 30 000-entry book of mz_book_bench kept with MZ_BENCH_FOLDER, for instance), the
# medians and the median of the pairs' speed-ups printed, by the wall clock and by CPU
# time (user + system, which shows what the threads cost on top).
#
#   bench/verify_speed.sh MZS BOOK [RUNS=5]
set -euo pipefail
mzs=$(realpath "$1")
book=$(realpath "$2")
runs=${3:-5}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export TMPDIR=$work XDG_CONFIG_HOME=$work/config

python3 - "$mzs" "$book" "$runs" << 'PY'
import os, statistics, subprocess, sys, time
mzs, book, runs = sys.argv[1], sys.argv[2], int(sys.argv[3])
def timed(threads):
    before = os.times()
    start = time.perf_counter()
    subprocess.run([mzs, "verify", "--threads", str(threads), book],
                   stdout=subprocess.DEVNULL, check=True)
    wall = time.perf_counter() - start
    after = os.times()
    cpu = (after.children_user - before.children_user) + (after.children_system - before.children_system)
    return wall, cpu
one, every, speedups = [], [], []
for _ in range(runs):
    a = timed(1)
    b = timed(0)
    one.append(a); every.append(b); speedups.append(a[0] / b[0])
print(f"cores: {os.cpu_count()}")
print(f"one thread:   median {statistics.median(w for w, _ in one):.2f} s "
      f"(CPU {statistics.median(c for _, c in one):.2f} s)")
print(f"every core:   median {statistics.median(w for w, _ in every):.2f} s "
      f"(CPU {statistics.median(c for _, c in every):.2f} s)")
print(f"speed-up: {statistics.median(speedups):.2f}x (median of {runs} pairs; target 1.6x)")
PY
