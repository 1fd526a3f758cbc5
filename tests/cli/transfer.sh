#!/usr/bin/env bash
# mzs branch and merge: a branch written as a book holds that branch with its
# documents and attachments byte for byte; merged back into another book, it is
# appended (at the end or under an entry) with the same documents.
set -euo pipefail
mzs=$1
. "$(dirname "${BASH_SOURCE[0]}")/../support/own_folder.sh"
cd "$work"

mkdir src
printf '{\\rtf1\\ansicpg936 text}' > src/说明.rtf
head -c 300000 /dev/urandom > src/数据.bin
printf '%%PDF-1.4\n1 0 obj\n' > src/手册.pdf
head -c 5000 /dev/urandom > src/附件.dat
"$mzs" new book.mzs
"$mzs" add book.mzs src/说明.rtf src/数据.bin
"$mzs" add book.mzs --under 1 src/手册.pdf src/说明.rtf
"$mzs" attach book.mzs 2 src/附件.dat > /dev/null

# The branch of entry 1: itself and its two children, rebased to the top level.
"$mzs" branch book.mzs 1 branch.mzs
"$mzs" verify branch.mzs > /dev/null
"$mzs" tree branch.mzs > tree.txt
printf '%s\n' "0	archive	数据" "1	pdf	  手册" "2	rich-text	  说明" > expected.txt
diff -u expected.txt tree.txt
same() {  # book, entry, book, entry: the same document
  "$mzs" extract "$1" "$2" -o "a/$1-$2" > /dev/null
  "$mzs" extract "$3" "$4" -o "b/$3-$4" > /dev/null
  cmp "a/$1-$2" "b/$3-$4"
}
same book.mzs 1 branch.mzs 0
same book.mzs 2 branch.mzs 1
same book.mzs 3 branch.mzs 2
"$mzs" extract branch.mzs 1 --attachment 1 -o att.dat > /dev/null
cmp src/附件.dat att.dat
# Never over an existing file, never a missing entry.
if "$mzs" branch book.mzs 0 branch.mzs 2> /dev/null; then exit 1; fi
if "$mzs" branch book.mzs 9 other.mzs 2> /dev/null; then exit 1; fi
test ! -e other.mzs

# Merged into another book, twice: at the end and under its entry 0.
"$mzs" new target.mzs
"$mzs" add target.mzs src/说明.rtf
"$mzs" merge target.mzs branch.mzs
"$mzs" merge target.mzs branch.mzs --under 0
"$mzs" verify target.mzs > /dev/null
"$mzs" tree target.mzs > tree.txt
printf '%s\n' "0	rich-text	说明" "1	archive	  数据" "2	pdf	    手册" "3	rich-text	    说明" \
  "4	archive	数据" "5	pdf	  手册" "6	rich-text	  说明" > expected.txt
diff -u expected.txt tree.txt
same target.mzs 1 book.mzs 1
same target.mzs 2 book.mzs 2
same target.mzs 6 book.mzs 3
"$mzs" extract target.mzs 5 --attachment 1 -o att2.dat > /dev/null
cmp src/附件.dat att2.dat
echo "branch and merge OK"
