#!/usr/bin/env bash
# A save killed at any moment leaves the book it replaces intact: the old book, or the
# new one once the rename has happened, never a mixture.
set -euo pipefail
mzs=$1
. "$(dirname "${BASH_SOURCE[0]}")/../support/own_folder.sh"
cd "$work"

head -c 6000000 /dev/urandom > first.bin
head -c 6000000 /dev/urandom > second.bin
"$mzs" new book.mzs
"$mzs" add book.mzs first.bin > /dev/null
cp book.mzs original.mzs

for delay in 0.01 0.03 0.06 0.1 0.15 0.25 0.4; do
  "$mzs" add book.mzs second.bin > /dev/null 2>&1 &
  pid=$!
  sleep "$delay"
  kill -9 "$pid" 2> /dev/null || true
  wait "$pid" 2> /dev/null || true
  "$mzs" verify book.mzs > /dev/null
  entries=$("$mzs" tree book.mzs | wc -l)
  if cmp -s book.mzs original.mzs; then
    test "$entries" -eq 1
  else
    test "$entries" -eq 2  # the save had finished
    cp original.mzs book.mzs
  fi
  # A killed writer cannot remove its hidden temporary; nothing else may appear.
  test "$(ls -A | grep -v -E '^(book|original)\.mzs$|\.bin$|^\.book\.mzs\..*\.tmp$' | wc -l)" -eq 0 ||
    { ls -la; exit 1; }
done
echo "interrupted saves OK"
