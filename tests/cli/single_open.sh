#!/usr/bin/env bash
# Every reading command opens the book file once (strace counts the opens), and `mzs
# text` makes no working folder for a document it reads in memory: rich text and plain
# text. A web page, unpacked with its files to be read, may have one.
set -euo pipefail
mzs=$1
if ! strace -o /dev/null true 2> /dev/null; then
  echo "strace cannot trace here" >&2
  exit 77
fi
. "$(dirname "${BASH_SOURCE[0]}")/../support/own_folder.sh"
cd "$work"

mkdir src
printf '{\\rtf1\\ansicpg936 \\f0 rich text}' > src/rich.rtf
printf 'plain line\r\n' > src/plain.txt
printf '<html><body><p>page text</p></body></html>' > src/page.htm
printf '\xFF\xD8\xFF\xE0 jpeg' > src/photo.jpg
"$mzs" new book.mzs
"$mzs" add book.mzs src/rich.rtf src/plain.txt src/page.htm src/photo.jpg

# Runs one command under strace; prints how often it opened the book and how many
# folders it made (a mkdir that finds the folder there already makes none: every
# command makes sure the per-user working root exists before its sweep).
traced() {
  strace -f -qq -e trace=openat,open,mkdir,mkdirat -o trace.log "$mzs" "$@" > out.txt
  printf '%s %s\n' "$(grep -c '"[^"]*book\.mzs"' trace.log || true)" \
    "$(grep -cE '^[0-9]+ +mkdir(at)?\(.* = 0$' trace.log || true)"
}

fail=0
expect() {  # opens, folders ("any" for either), command...
  local opens=$1 folders=$2
  shift 2
  local got
  got=$(traced "$@")
  read -r got_opens got_folders <<< "$got"
  if [[ "$got_opens" != "$opens" || ("$folders" != any && "$got_folders" != "$folders") ]]; then
    echo "mzs $*: opened the book $got_opens times and made $got_folders folders" \
      "(expected $opens and $folders)" >&2
    grep -E 'book\.mzs|mkdir' trace.log >&2 || true
    fail=1
  fi
}

expect 1 0 text book.mzs 0
grep -q 'rich text' out.txt
expect 1 0 text book.mzs 1
grep -q 'plain line' out.txt
expect 1 any text book.mzs 2
grep -q 'page text' out.txt
expect 1 any extract book.mzs 3 -o photo.jpg
cmp src/photo.jpg photo.jpg
expect 1 0 info book.mzs
expect 1 0 tree book.mzs
expect 1 any verify book.mzs
exit "$fail"
