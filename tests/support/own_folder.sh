# Sourced by a shell test after `set -euo pipefail`. Makes $work, the test's own folder
# (the test works in it), and beside it the home, settings folder and temporary folder
# of every program the test starts, all inside one folder of the system's temporary
# folder. So no program of the test writes into the user's real settings folder.
#
# When the script ends, the programs it left running in the background are ended and
# waited for, and then the whole folder is removed, read-only folders too. A test that
# needs more at its end defines end_of_test before it leaves; it runs first.
own_folder=$(mktemp -d "${TMPDIR:-/tmp}/mztest-sh-XXXXXX")
work=$own_folder/work
mkdir -p "$work" "$own_folder/home/.config" "$own_folder/tmp"
export HOME=$own_folder/home XDG_CONFIG_HOME=$own_folder/home/.config TMPDIR=$own_folder/tmp

remove_own_folder() {
  if declare -F end_of_test > /dev/null; then end_of_test || true; fi
  local running
  running=$(jobs -p)
  if [ -n "$running" ]; then
    # shellcheck disable=SC2086 # one process id a word
    kill $running 2> /dev/null || true
    wait $running 2> /dev/null || true
  fi
  chmod -R u+rwx "$own_folder" 2> /dev/null || true
  rm -rf "$own_folder"
}
trap remove_own_folder EXIT
