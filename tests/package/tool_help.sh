#!/usr/bin/env bash
# The help, the manual page source and the bash completion of mzs agree with the tool:
#   tool_help.sh MZS MANUAL_SOURCE COMPLETION_SCRIPT
# Every command that `mzs --help` lists has `mzs help COMMAND` (the same text as
# `mzs COMMAND --help`), a heading in the manual with every option it takes, and
# completes in bash, as do its options and the book files.
set -euo pipefail
mzs=$1
manual=$2
completion=$3
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

commands=$("$mzs" --help | awk '/^Subcommands:/ { listed = 1; next } listed && /^  [a-z]/ { print $1 }')
[[ -n "$commands" ]] || fail "mzs --help lists no commands"
grep -qx help <<< "$commands" || fail "mzs --help does not list help"

# --- mzs help COMMAND ----------------------------------------------------------------
cmp -s <("$mzs" help) <("$mzs" --help) || fail "mzs help differs from mzs --help"
for command in $commands; do
  cmp -s <("$mzs" help "$command") <("$mzs" "$command" --help) ||
    fail "mzs help $command differs from mzs $command --help"
done
set +e
"$mzs" help no-such-command > /dev/null 2> "${TMPDIR:-/tmp}/mzs-help-error.$$"
status=$?
set -e
[[ $status -eq 2 ]] || fail "mzs help no-such-command exits $status, not 2"
grep -q 'no-such-command' "${TMPDIR:-/tmp}/mzs-help-error.$$" || fail "the unknown command is not named"
rm -f "${TMPDIR:-/tmp}/mzs-help-error.$$"

# --- the manual page -----------------------------------------------------------------
# A command's entry is a line that starts with its name in bold; its options follow up
# to the next entry.
for command in $commands; do
  entry=$(awk -v head="*$command*" 'index($0, head) == 1 { on = 1; print; next }
                                     on && /^\*/ { on = 0 } on { print }' "$manual")
  if [[ -z "$entry" ]]; then
    fail "the manual has no entry for '$command'"
    continue
  fi
  options=$("$mzs" "$command" --help | awk '/^ +-/ { n = split($1, names, ",")
                                                    for (i = 1; i <= n; i++) print names[i] }')
  for option in $options; do
    [[ $option == -h || $option == --help ]] && continue  # told once for every command
    grep -qF -- "*$option*" <<< "$entry" || fail "the manual's '$command' entry lacks $option"
  done
done

# --- bash completion -----------------------------------------------------------------
# shellcheck source=/dev/null
source "$completion"
[[ "$(complete -p mzs)" == "complete -F _mzs mzs" ]] || fail "complete -p mzs: $(complete -p mzs 2>&1)"

# complete WORD...: the completions for the command line "mzs WORD..." (last word being typed).
complete_line() {
  COMP_WORDS=("$mzs" "$@")
  COMP_CWORD=$#
  COMPREPLY=()
  _mzs
  printf '%s\n' "${COMPREPLY[@]}" | sort
}
expect() {
  local what=$1 expected=$2 actual=$3
  [[ "$actual" == "$expected" ]] || fail "$what: expected [$expected], got [$actual]"
}

expect "mzs <TAB>" "$(sort <<< "$commands")" "$(complete_line "")"
expect "mzs ren<TAB>" "rename" "$(complete_line ren)"
expect "mzs help <TAB>" "$(sort <<< "$commands")" "$(complete_line help "")"
expect "mzs --v<TAB>" "--version" "$(complete_line --v)"
expect "mzs add --u<TAB>" "--under" "$(complete_line add --u)"
expect "mzs extract --o<TAB>" "--output" "$(complete_line extract --o)"
expect "mzs mv book.mzs 3 --a<TAB>" "--after" "$(complete_line mv book.mzs 3 --a)"

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir "$scratch/shelf"
touch "$scratch/one.mzs" "$scratch/TWO.MZS" "$scratch/notes.txt"
cd "$scratch"
expect "mzs tree <TAB> (books and folders)" "$(printf '%s\n' TWO.MZS one.mzs shelf | sort)" \
  "$(complete_line tree "")"
expect "mzs add book.mzs <TAB> (any file)" "$(printf '%s\n' TWO.MZS notes.txt one.mzs shelf | sort)" \
  "$(complete_line add one.mzs "")"
expect "mzs add --under 2 book.mzs n<TAB>" "notes.txt" "$(complete_line add --under 2 one.mzs n)"
expect "mzs rm book.mzs <TAB> (an entry number)" "" "$(complete_line rm one.mzs "")"

if ((failures > 0)); then
  echo "$failures failure(s)" >&2
  exit 1
fi
echo "help, manual and completion agree with mzs"
