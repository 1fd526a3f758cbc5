#!/usr/bin/env bash
# An `mzs add` killed with SIGKILL in the middle of its save cannot remove its working
# folder; the next mzs command (any command) removes it, and leaves alone the folder of
# another mzs that is still running. The working root and the settings folder are this
# test's own.
set -euo pipefail
mzs=$1
. "$(dirname "${BASH_SOURCE[0]}")/../support/own_folder.sh"
live=
end_of_test() {
  if [ -n "$live" ]; then kill -9 "$live" 2> /dev/null || true; fi
}
cd "$work"
mkdir tmp
export TMPDIR=$work/tmp XDG_CONFIG_HOME=$work/config
unset XDG_RUNTIME_DIR
root=$TMPDIR/mztmp1-$(id -u)
folders() { find "$root" -mindepth 1 -maxdepth 1 -type d -printf '%f\n'; }

head -c 8000000 /dev/urandom > big.bin
printf '{\\rtf1 hello}' > a.rtf
"$mzs" new book.mzs
"$mzs" add book.mzs a.rtf > /dev/null
"$mzs" new locked.mzs
printf 'k3y\nk3y\n' | "$mzs" passwd locked.mzs --open 2> /dev/null
test -z "$(folders)"  # runs that end remove their folders

# A live run: `mzs add` waiting for the open password of a protected book.
mkfifo answer
"$mzs" add locked.mzs a.rtf < answer > /dev/null 2>&1 &
live=$!
exec 3> answer  # keeps the run waiting until the password is written
for _ in $(seq 1 1000); do
  if [ -n "$(folders)" ]; then break; fi
  sleep 0.01
done
running=$(folders)
test -n "$running"

# Kill another `mzs add` once its new book file has appeared: the save is under way.
"$mzs" add book.mzs big.bin > /dev/null 2>&1 &
pid=$!
for _ in $(seq 1 2000); do
  if compgen -G '.book.mzs.*.tmp' > /dev/null; then break; fi
  sleep 0.01
done
compgen -G '.book.mzs.*.tmp' > /dev/null || { echo "the save never started"; exit 1; }
{ kill -9 "$pid" && wait "$pid"; } 2> /dev/null || true
dead=$(folders | grep -vx "$running")
test -n "$dead" && test "$(echo "$dead" | wc -l)" -eq 1
test -d "$root/$dead"

# Any command sweeps: the killed run's folder goes, the live one stays.
"$mzs" tree book.mzs > /dev/null
test ! -e "$root/$dead"
test -d "$root/$running"

# The live run finishes normally and removes its own folder.
printf 'k3y\n' >&3
exec 3>&-
wait "$live"
live=
test -z "$(folders)"
"$mzs" verify locked.mzs < <(printf 'k3y\n') > /dev/null 2>&1
echo "killed runs swept OK"
