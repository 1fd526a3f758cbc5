#!/usr/bin/env bash
# The desktop program as a user starts it from a terminal: --help and --version answer
# without a display and without a window; without a display a start says so instead of
# aborting; a start with a book writes nothing on standard error (the web engine's
# graphics report stays quiet).
#
#   tests/gui/start_options.sh MZBOOK MZS EXAMPLES-FOLDER
set -euo pipefail

mzbook=$(realpath "$1")
mzs=$(realpath "$2")
examples=$3
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
. "$here/../support/own_folder.sh"

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# No display at all: a window would fail to start, so any answer comes before it.
for option in --help -h; do
  env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=xcb "$mzbook" "$option" > "$work/out" 2> "$work/err" ||
    fail "$option: status $?"
  grep -q '^用法: mzbook' "$work/out" || fail "$option: no usage line: $(cat "$work/out")"
  grep -q -- '--version' "$work/out" || fail "$option: --version is not described"
  [[ ! -s "$work/err" ]] || fail "$option wrote on standard error: $(cat "$work/err")"
done
env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=xcb "$mzbook" --version > "$work/out" ||
  fail "--version: status $?"
grep -Eq '^mzbook [0-9]+\.[0-9]+\.[0-9]+$' "$work/out" || fail "--version printed: $(cat "$work/out")"

# Without a display a start says so and ends; it does not abort with a core dump.
status=0
(cd "$work" && ulimit -c 0 && env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM \
  "$mzbook" > "$work/out" 2> "$work/err") || status=$?
((status == 1)) || fail "a start without a display ended with status $status: $(cat "$work/err")"
grep -q '无法连接到图形显示' "$work/err" || fail "no display: $(cat "$work/err")"

# A start with a book: its window appears and nothing is written on standard error.
"$examples/make-sample-book" "$mzs" "$work/sample.mzs" > /dev/null
MZ_START_QUIET=1 "$here/start_loop.sh" "$mzbook" "$work/sample.mzs" 2 ||
  fail "a start with a book was not quiet or did not show its window"
echo "start options: ok"
