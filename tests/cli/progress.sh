#!/usr/bin/env bash
# `mzs add` of a large file shows how far it has come on one rewritten status line when
# standard error is a terminal (here a pseudo-terminal made by script(1)), and writes
# nothing when it is not.
set -euo pipefail
mzs=$1
. "$(dirname "${BASH_SOURCE[0]}")/../support/own_folder.sh"
cd "$work"

head -c 40000000 /dev/urandom > big.bin
"$mzs" new book.mzs
"$mzs" new quiet.mzs

# On a terminal: the file's name, percentages that grow to 100, the line cleared at
# the end.
script -qec "'$mzs' add book.mzs big.bin" /dev/null > terminal.txt
grep -q '文件：big.bin' terminal.txt
grep -q ' 100%' terminal.txt
test "$(grep -o '[0-9]*%' terminal.txt | sort -un | wc -l)" -gt 3
grep -q $'\033\[K' terminal.txt

# Not on a terminal: nothing at all.
"$mzs" add quiet.mzs big.bin > out.txt 2> err.txt
test ! -s out.txt
test ! -s err.txt

# Both books hold the file.
"$mzs" extract book.mzs 0 -o a.bin > /dev/null
"$mzs" extract quiet.mzs 0 -o b.bin > /dev/null
cmp big.bin a.bin
cmp big.bin b.bin
echo "progress OK"
