#!/usr/bin/env bash
# The real program and its settings record and working folder, as a user meets them:
# a first start with an empty settings folder writes the record (1720 bytes, twice); a
# setting changed in the record is in effect at the next start (the window title, read
# back from the X server); a program ended by a termination signal leaves no working
# folder and writes its window placement; the folder of a killed program is swept by
# the next start.
#
#   tests/gui/settings_start.sh MZBOOK
set -uo pipefail

mzbook=$(realpath "$1")
if [[ -z "${DISPLAY:-}" ]]; then
  exec xvfb-run -a -s "-screen 0 1280x900x24" "$0" "$@"
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/mz-settings-start.XXXXXX")
trap 'kill -KILL $(jobs -p) 2>/dev/null; rm -rf "$work"' EXIT
mkdir -p "$work/config" "$work/tmp" "$work/runtime"
chmod 700 "$work/runtime"
export XDG_CONFIG_HOME="$work/config" TMPDIR="$work/tmp" XDG_RUNTIME_DIR="$work/runtime"
record="$work/config/MZebookset/mzsini1.ini"
root="$work/tmp/mztmp1-$(id -u)"

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# The id of the mapped top-level window of process `pid`, once it is shown.
window_of() {
  local pid=$1 id
  for id in $(xwininfo -root -children 2>/dev/null | awk '/^ +0x/ {print $1}'); do
    if xprop -id "$id" _NET_WM_PID 2>/dev/null | grep -q "= $pid\$" &&
      xwininfo -id "$id" 2>/dev/null | grep -q 'Map State: IsViewable'; then
      echo "$id"
      return 0
    fi
  done
  return 1
}

# Starts the program; sets `pid` and `window` once its window is on the screen.
start() {
  "$mzbook" 2> "$work/err" &
  pid=$!
  for ((tick = 0; tick < 600; tick++)); do
    kill -0 "$pid" 2> /dev/null || fail "the program ended at start: $(cat "$work/err")"
    if window=$(window_of "$pid"); then
      return 0
    fi
    sleep 0.1
  done
  fail "no window within 60 seconds"
}

working_folders() {
  find "$root" -mindepth 1 -maxdepth 1 -type d 2> /dev/null | sort
}

# --- A first start writes the record, twice in a row ---
[[ ! -e "$record" ]] || fail "the settings folder was not empty"
start
[[ -f "$record" ]] || fail "a first start wrote no settings record"
(($(stat -c %s "$record") == 3440)) || fail "the record file has $(stat -c %s "$record") bytes"
cmp -s <(head -c 1720 "$record") <(tail -c 1720 "$record") ||
  fail "the two copies of the record differ"
first_folder=$(working_folders)
[[ -n "$first_folder" ]] || fail "no working folder while the program runs"

# --- A termination signal ends the program through its clean-up ---
placement="$work/config/MZebookset/mzwindow.geo"
rm -f "$placement"
kill -TERM "$pid"
wait "$pid"
status=$?
((status == 0)) || fail "the program ended with status $status after SIGTERM"
[[ -s "$placement" ]] || fail "the exit after SIGTERM kept no window placement"
[[ -z "$(working_folders)" ]] || fail "working folders left after the exit: $(working_folders)"
[[ ! -s "$work/config/MZebookset/opfilejlA" ]] ||
  fail "the journal still names a folder: $(cat "$work/config/MZebookset/opfilejlA")"

# --- A setting changed in the record is in effect at the next start ---
# The window title text: a length byte and the text, at offset 376 of the first copy.
printf '\x07MyShelf' | dd of="$record" bs=1 seek=376 conv=notrunc status=none
start
title=$(xprop -id "$window" _NET_WM_NAME | sed 's/^[^"]*"//; s/"$//')
[[ "$title" == "MyShelf-无标题" ]] || fail "the window title is '$title'"
# The start-up save keeps the setting.
[[ "$(dd if="$record" bs=1 skip=377 count=7 status=none)" == MyShelf ]] ||
  fail "the start-up save lost the changed setting"

# --- A killed program's folder is swept by the next start ---
killed_folder=$(working_folders)
[[ -n "$killed_folder" ]] || fail "no working folder while the program runs"
kill -KILL "$pid"
wait "$pid" 2> /dev/null
[[ -d "$killed_folder" ]] || fail "the killed program's folder vanished by itself"
start
[[ ! -d "$killed_folder" ]] || fail "the next start left the killed program's folder"
kill -TERM "$pid"
wait "$pid"
[[ -z "$(working_folders)" ]] || fail "working folders left: $(working_folders)"
echo "settings start: ok"
