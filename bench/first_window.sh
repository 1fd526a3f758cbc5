#!/usr/bin/env bash
# Time from starting mzbook to the first paint of its main window, under Xvfb: with a
# book and with no book (the empty new book), RUNS starts each, the median printed.
#
#   bench/first_window.sh MZBOOK [BOOK] [RUNS=10]
#
# Without BOOK, a small book is made with mzs (found beside MZBOOK's build folder, or
# on PATH). The program reports its first paint itself (MZBOOK_FIRST_PAINT_REPORT,
# gui/first_paint_report.h) and then ends; one start of each kind is run first and not
# counted, so that both kinds find the settings folder as a second start does.
set -euo pipefail
mzbook=$(realpath "$1")
book=${2:-}
runs=${3:-10}
work=$(mktemp -d)
xvfb_pid=
cleanup() {
  if [[ -n "$xvfb_pid" ]]; then kill "$xvfb_pid" 2> /dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

if [[ -z "$book" ]]; then
  mzs=$(dirname "$mzbook")/../cli/mzs
  [[ -x "$mzs" ]] || mzs=$(command -v mzs)
  mkdir -p "$work/texts"
  python3 - "$work/texts" << 'PY'
import sys
for i in range(200):
    with open(f"{sys.argv[1]}/{i:03d}.txt", "wb") as f:
        f.write(("第%d节。春眠不觉晓，处处闻啼鸟。\r\n" % i * 40).encode("gbk"))
PY
  book=$work/small.mzs
  "$mzs" new "$book" > /dev/null
  "$mzs" import "$book" "$work/texts" > /dev/null
fi
book=$(realpath "$book")

# A display of our own, so that nothing else paints or grabs focus in between.
for display_number in $(seq 90 140); do
  [[ -e /tmp/.X11-unix/X$display_number || -e /tmp/.X$display_number-lock ]] || break
done
Xvfb ":$display_number" -screen 0 1280x1024x24 -nolisten tcp > "$work/xvfb.log" 2>&1 &
xvfb_pid=$!
for _ in $(seq 100); do
  [[ -e /tmp/.X11-unix/X$display_number ]] && break
  sleep 0.1
done
export DISPLAY=":$display_number"
export XDG_CONFIG_HOME=$work/config
export TMPDIR=$work
export QT_QPA_PLATFORM=xcb

# Seconds from the start to the reported first paint, for one start with arguments "$@",
# then the CPU seconds (user + system) of the whole run, which ends right after that
# paint: on a loaded machine the wall clock also counts the waits for a core.
first_paint() {
  local started reported cpu
  started=$(date +%s.%N)
  cpu=$( { TIMEFORMAT='%U %S'; time MZBOOK_FIRST_PAINT_REPORT=1 timeout 120 "$mzbook" "$@" \
           > /dev/null 2> "$work/err" || true; } 2>&1 | awk '{ print $1 + $2 }')
  reported=$(sed -n 's/^first-paint //p' "$work/err" | head -n 1)
  if [[ -z "$reported" ]]; then
    echo "no first paint reported; the program said:" >&2
    tail -n 5 "$work/err" >&2
    return 1
  fi
  awk -v a="$reported" -v b="$started" -v c="$cpu" 'BEGIN { printf "%.4f %.4f\n", a - b, c }'
}

median() {
  sort -g | awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

measure() {
  local label=$1
  shift
  first_paint "$@" > /dev/null  # not counted
  local times=() cpus=() result
  for _ in $(seq "$runs"); do
    result=$(first_paint "$@")
    times+=("${result% *}")
    cpus+=("${result#* }")
  done
  printf '%-22s median %.3f s, CPU %.3f s  (runs: %s)\n' "$label" \
    "$(printf '%s\n' "${times[@]}" | median)" "$(printf '%s\n' "${cpus[@]}" | median)" \
    "$(printf '%.2f ' "${times[@]}")"
}

echo "first window of $mzbook, $runs starts each:"
measure "mzbook BOOK" "$book"
measure "mzbook (empty book)"
