#!/usr/bin/env bash
# A published executable started with no arguments shows its carried book: mzs makes
# the executable from the sample book with the real mzbook as the reader program, the
# book file is removed, and the executable's window appears with the book's name in its
# title; the reader program itself starts with the empty book as before.
#
#   tests/gui/carried_start.sh MZBOOK MZS EXAMPLES-FOLDER
set -uo pipefail

mzbook=$(realpath "$1")
mzs=$(realpath "$2")
examples=$3
if [[ -z "${DISPLAY:-}" ]]; then
  exec xvfb-run -a -s "-screen 0 1280x900x24" "$0" "$@"
fi
work=$(mktemp -d "${TMPDIR:-/tmp}/mz-carried-start.XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/config" "$work/tmp" "$work/runtime"
chmod 700 "$work/runtime"
export XDG_CONFIG_HOME="$work/config" TMPDIR="$work/tmp" XDG_RUNTIME_DIR="$work/runtime"

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# The title of a mapped top-level window of process `pid`, once there is one.
window_title() {
  local pid=$1 id
  for id in $(xwininfo -root -children 2>/dev/null | awk '/^ +0x/ {print $1}'); do
    if xprop -id "$id" _NET_WM_PID 2>/dev/null | grep -q "= $pid\$" &&
      xwininfo -id "$id" 2>/dev/null | grep -q 'Map State: IsViewable'; then
      xprop -id "$id" _NET_WM_NAME 2>/dev/null | sed -n 's/^_NET_WM_NAME(UTF8_STRING) = "\(.*\)"$/\1/p'
      return 0
    fi
  done
  return 1
}

# Starts `program` with no arguments and prints its window's title.
title_of_start() {
  local program=$1 pid title="" tick
  "$program" 2> "$work/err" &
  pid=$!
  for ((tick = 0; tick < 600; tick++)); do
    kill -0 "$pid" 2> /dev/null || break
    if title=$(window_title "$pid") && [[ -n "$title" ]]; then
      break
    fi
    sleep 0.1
  done
  kill -TERM "$pid" 2> /dev/null
  wait "$pid"
  printf '%s\n' "$title"
}

"$examples/make-sample-book" "$mzs" "$work/sample.mzs" > /dev/null || fail "no sample book"
"$mzs" publish-exe "$work/sample.mzs" "$work/春晓读本" --template "$mzbook" || fail "publish-exe"
rm "$work/sample.mzs"

title=$(title_of_start "$work/春晓读本")
[[ "$title" == *春晓读本* ]] || fail "the executable's window is titled '$title': $(cat "$work/err")"
title=$(title_of_start "$mzbook")
[[ "$title" == *无标题* ]] || fail "the reader program's window is titled '$title'"
echo "carried start: ok"
