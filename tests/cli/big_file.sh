#!/usr/bin/env bash
# Big-file mode through the real tool: `mzs bigfile on` moves the data beside the book
# and leaves an index that verifies; saves after edits rewrite only that index;
# `mzs compact` shrinks the data files to what the book refers to, and a compaction
# killed at each of its numbered steps (MZ_COMPACTION_KILL_AT, no timing involved)
# loses nothing: the next command finishes or undoes it and every entry is there;
# `mzs bigfile off` gives an ordinary book back.
set -euo pipefail
mzs=$1
. "$(dirname "${BASH_SOURCE[0]}")/../support/own_folder.sh"
cd "$work"

for n in 1 2 3; do head -c 400000 /dev/urandom > "part$n.bin"; done
"$mzs" new book.mzs
"$mzs" add book.mzs part1.bin part2.bin part3.bin
"$mzs" bigfile book.mzs on
test -f bookmz/mzdatafile.mda
"$mzs" info book.mzs | grep -q 'big-file mode:   yes'
"$mzs" verify book.mzs > /dev/null
test "$(stat -c %s book.mzs)" -lt 4096  # no data in the book file

# Saves rewrite only the index: the book file stays the size of its index.
for n in 1 2 3 4 5; do
  "$mzs" rename book.mzs 1 "第二章$n"
  test "$(stat -c %s book.mzs)" -lt 4096
done
"$mzs" add book.mzs part3.bin
"$mzs" rm book.mzs 3  # its data stays behind in the data files until compaction
"$mzs" verify book.mzs > /dev/null
for n in 0 1 2; do "$mzs" extract book.mzs $n -o "want/$n.bin" > /dev/null; done
for n in 0 1 2; do cmp "want/$n.bin" "part$((n + 1)).bin"; done
cp -a book.mzs saved.mzs
cp -a bookmz savedmz

check() {
  "$mzs" verify book.mzs > /dev/null
  test "$("$mzs" tree book.mzs | wc -l)" -eq 3
  for n in 0 1 2; do
    rm -f "got/$n.bin"
    "$mzs" extract book.mzs $n -o "got/$n.bin" > /dev/null
    cmp "got/$n.bin" "want/$n.bin"
  done
}

# Steps 1-5: data files written; 6: new index; 7: marker (committed); 21-26: files
# moved into place; 0: not killed.
steps=(1 2 3 4 5 6 7 21 22 23 24 25 26 0)
for run in $(seq 0 19); do
  step=${steps[$((run % ${#steps[@]}))]}
  rm -rf book.mzs bookmz
  cp -a saved.mzs book.mzs
  cp -a savedmz bookmz
  set +e
  MZ_COMPACTION_KILL_AT=$step "$mzs" compact book.mzs > reclaimed.txt 2> /dev/null
  status=$?
  set -e
  if [ "$step" -eq 0 ]; then
    test "$status" -eq 0
    test "$(cat reclaimed.txt)" -gt 400000
  else
    test "$status" -eq 137 || { echo "step $step: exit $status"; exit 1; }
  fi
  check || { echo "lost data after a kill at step $step"; exit 1; }
  # Once the next command has run, nothing of the compaction is left over.
  test -z "$(ls bookmz | grep -v -E '^mz(data|lk|mu|fj|sx)file\.mda$')" || { ls -la bookmz; exit 1; }
done

# After a compaction the data files hold only the live data.
"$mzs" compact book.mzs > /dev/null
test "$("$mzs" compact book.mzs)" -eq 0
data=$(stat -c %s bookmz/mzdatafile.mda)
test "$data" -lt 1250000

"$mzs" bigfile book.mzs off
test ! -e bookmz
"$mzs" info book.mzs | grep -q 'big-file mode:   no'
check
if "$mzs" compact book.mzs 2> refused.txt; then exit 1; fi

# A new big-file book: the index and its data folder; never over an ordinary book.
"$mzs" new --big-file 新书.mzs
"$mzs" info 新书.mzs | grep -q 'big-file mode:   yes'
test -f 新书mz/mzdatafile.mda
"$mzs" add 新书.mzs book.mzs > /dev/null
"$mzs" verify 新书.mzs > /dev/null
if "$mzs" new --big-file --force book.mzs 2> refused.txt; then exit 1; fi
grep -q '不能进行覆盖' refused.txt
"$mzs" info book.mzs | grep -q 'big-file mode:   no'
echo "big-file mode OK"
