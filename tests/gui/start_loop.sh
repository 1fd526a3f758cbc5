#!/usr/bin/env bash
# Starts the desktop program again and again with a book and closes it once its window
# is on the screen, to catch faults of start-up that show only now and then (a race
# with the web engine's processes, a loaded machine). Core dumps are kept; a start that
# dies by a signal, or whose window does not appear in time, fails the loop, and its
# standard error and a backtrace of its core are printed.
#
#   tests/gui/start_loop.sh MZBOOK BOOK [STARTS]      (default: 150 starts)
#
# Runs its own X server (xvfb-run) with a private settings and temporary folder. The
# server resets whenever its last client leaves, as Xvfb does by default: a start right
# after the previous one closed meets that reset (it once aborted the program). Long:
# not part of the default test run. MZ_START_WAIT sets the seconds a window may take to
# appear (default 60); with MZ_START_QUIET=1 a start that writes anything on standard
# error fails as well.
set -uo pipefail

if (($# < 2)); then
  echo "usage: $0 MZBOOK BOOK [STARTS]" >&2
  exit 2
fi
mzbook=$(realpath "$1")
book=$(realpath "$2")
starts=${3:-150}
wait_seconds=${MZ_START_WAIT:-60}

if [[ -z "${DISPLAY:-}" ]]; then
  exec xvfb-run -a -s "-screen 0 1280x900x24" "$0" "$@"
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/mz-start-loop.XXXXXX")
mkdir -p "$work/config" "$work/tmp" "$work/cores" "$work/runtime"
chmod 700 "$work/runtime"
# A desktop session provides the runtime folder; without one Qt says so on every start.
export XDG_CONFIG_HOME="$work/config" TMPDIR="$work/tmp" XDG_RUNTIME_DIR="$work/runtime"
ulimit -c unlimited
cd "$work/cores" || exit 1

# Whether a top-level window of process `pid` is mapped on the display.
window_shown() {
  local pid=$1 id
  for id in $(xwininfo -root -children 2>/dev/null | awk '/^ +0x/ {print $1}'); do
    if xprop -id "$id" _NET_WM_PID 2>/dev/null | grep -q "= $pid\$" &&
      xwininfo -id "$id" 2>/dev/null | grep -q 'Map State: IsViewable'; then
      return 0
    fi
  done
  return 1
}

failures=0
for ((run = 1; run <= starts; run++)); do
  log="$work/run-$run.err"
  "$mzbook" "$book" 2> "$log" &
  pid=$!
  shown=0
  for ((tick = 0; tick < wait_seconds * 10; tick++)); do
    if ! kill -0 "$pid" 2> /dev/null; then
      break
    fi
    if window_shown "$pid"; then
      shown=1
      break
    fi
    sleep 0.1
  done
  if ((shown)); then
    kill -TERM "$pid" 2> /dev/null
  else
    kill -KILL "$pid" 2> /dev/null
  fi
  wait "$pid"
  status=$?
  # SIGTERM after the window appeared is the expected end.
  noisy=0
  # Run as root, the web engine says once that its sandbox is off (the program turns it
  # off there, as the engine does not start otherwise); that line is expected.
  if [[ "${MZ_START_QUIET:-0}" == 1 ]] &&
    grep -qv '^Sandboxing disabled by user\.$' "$log"; then
    noisy=1
  fi
  if ((shown)) && ((status == 143 || status == 0)) && ((noisy == 0)); then
    rm -f "$log"
    continue
  fi
  failures=$((failures + 1))
  echo "start $run: status $status, window shown: $shown, standard error used: $noisy" >&2
  sed 's/^/  | /' "$log" >&2
  for core in "$work"/cores/core*; do
    [[ -e "$core" ]] || continue
    gdb -q -batch -ex 'thread apply all bt 20' "$mzbook" "$core" 2>&1 | sed 's/^/  # /' >&2
    mv "$core" "$work/core-$run"
  done
done

echo "start_loop: $starts starts, $failures failed (logs and cores in $work)"
if ((failures == 0)); then
  rm -rf "$work"
  exit 0
fi
exit 1
