#!/usr/bin/env bash
# The catalogue commands of the real tool: mkdir, mv, rm, rename, sort and set change a
# book saved by the writer; `mzs tree`, `mzs set BOOK N` and `mzs verify` read it back
# from the file. Like every command that changes a book, they print nothing.
set -euo pipefail
mzs=$1
. "$(dirname "${BASH_SOURCE[0]}")/../support/own_folder.sh"
cd "$work"

tree_is() {  # the expected `mzs tree` lines, each "index kind indented-name"
  printf "$1" | sed 's/\t0\t/\trich-text\t/' > expected.txt
  "$mzs" tree book.mzs > tree.txt
  diff -u expected.txt tree.txt
  "$mzs" verify book.mzs > /dev/null
}
fails_with() {  # exit code, command...
  local code=$1
  shift
  set +e
  "$@" 2> /dev/null
  local got=$?
  set -e
  test "$got" = "$code"
}

quiet() {  # runs a command that must succeed and say nothing
  "$@" > out.txt 2> err.txt
  test ! -s out.txt || { echo "stdout of $*:"; cat out.txt; exit 1; }
  test ! -s err.txt || { echo "stderr of $*:"; cat err.txt; exit 1; }
}

quiet "$mzs" new book.mzs
quiet "$mzs" mkdir book.mzs 第二章
quiet "$mzs" mkdir book.mzs 附录
quiet "$mzs" mkdir book.mzs 第一章 --before 0
quiet "$mzs" mkdir book.mzs 总论 --under 0
quiet "$mzs" mkdir book.mzs 细则 --under 0
tree_is '0\t0\t第一章\n1\t0\t  总论\n2\t0\t  细则\n3\t0\t第二章\n4\t0\t附录\n'

# Moves: after, before, under; never into the moved branch itself.
quiet "$mzs" mv book.mzs 2 --before 1
quiet "$mzs" mv book.mzs 4 --after 0
tree_is '0\t0\t第一章\n1\t0\t  细则\n2\t0\t  总论\n3\t0\t附录\n4\t0\t第二章\n'
quiet "$mzs" mv book.mzs 3 --under 4
tree_is '0\t0\t第一章\n1\t0\t  细则\n2\t0\t  总论\n3\t0\t第二章\n4\t0\t  附录\n'
fails_with 2 "$mzs" mv book.mzs 0 --under 1
fails_with 2 "$mzs" mv book.mzs 0 --before 0
fails_with 2 "$mzs" mv book.mzs 9 --under 0
tree_is '0\t0\t第一章\n1\t0\t  细则\n2\t0\t  总论\n3\t0\t第二章\n4\t0\t  附录\n'

# Sorting within parents, the whole book or one branch.
# (By reading: 细则 xi, 总论 zong; 第一章 di yi, 第二章 di er.)
quiet "$mzs" sort book.mzs 0 --descending
tree_is '0\t0\t第一章\n1\t0\t  总论\n2\t0\t  细则\n3\t0\t第二章\n4\t0\t  附录\n'
"$mzs" sort book.mzs
tree_is '0\t0\t第二章\n1\t0\t  附录\n2\t0\t第一章\n3\t0\t  细则\n4\t0\t  总论\n'
quiet "$mzs" rename book.mzs 0 "  Chapter b "
"$mzs" rename book.mzs 2 "chapter A"
"$mzs" sort book.mzs
tree_is '0\t0\tchapter A\n1\t0\t  细则\n2\t0\t  总论\n3\t0\tChapter b\n4\t0\t  附录\n'

# Entry properties, read back from the saved file.
printf 'MThd music' > tune.MID
"$mzs" set book.mzs 0 icon=11 selected-icon=3 flip-mode=2 text-paging=0 summary="第一行
第二行" music=tune.MID hidden=2 run-file=tool.exe font-size=12 --with-descendants
"$mzs" set book.mzs 0 > props.txt
for line in icon=11 selected-icon=3 flip-mode=2 text-paging=0 hidden=2 music-kind=1 \
            run-file=tool.exe font-size=12 summary=第一行 第二行; do
  grep -qx "$line" props.txt || { echo "missing $line"; cat props.txt; exit 1; }
done
"$mzs" set book.mzs 1 > child.txt
grep -qx icon=11 child.txt
grep -qx flip-mode=2 child.txt
grep -qx hidden=0 child.txt  # hiding does not spread
grep -qx summary= child.txt
quiet "$mzs" set book.mzs 4 web-address=http://example.com/
"$mzs" set book.mzs 4 | grep -qx web-address=http://example.com/
"$mzs" set book.mzs 0 summary= music= hidden=0
"$mzs" set book.mzs 0 > props.txt
grep -qx summary= props.txt
grep -qx "music-kind=1 (none)" props.txt
grep -qx hidden=0 props.txt
fails_with 2 "$mzs" set book.mzs 0 colour=red
fails_with 2 "$mzs" set book.mzs 0 icon=21
"$mzs" set --help | grep -q "pdf-layout=single|continuous|flip"
"$mzs" verify book.mzs > /dev/null

# The key table drives the help, the printing and the reading alike: every printed
# key is in the help, and every printed line can be set again as it is.
"$mzs" set --help > help.txt
"$mzs" set book.mzs 0 > props.txt
while IFS= read -r line; do
  key=${line%%=*}
  grep -q "^  $key=" help.txt || { echo "$key is printed but not in the help"; exit 1; }
done < props.txt
grep -v -e '^music-kind=' -e '^summary=' props.txt > settable.txt
# shellcheck disable=SC2046
quiet "$mzs" set book.mzs 0 $(cat settable.txt)
"$mzs" set book.mzs 0 | grep -v -e '^music-kind=' -e '^summary=' | diff -u settable.txt -

# The hidden mark shows in the tree.
quiet "$mzs" set book.mzs 4 hidden=1
"$mzs" tree book.mzs | grep -qx "$(printf '4\trich-text\t  附录\thidden')"
quiet "$mzs" set book.mzs 4 hidden=0

# Removing a branch removes its entries from the file.
quiet "$mzs" rm book.mzs 0
tree_is '0\t0\tChapter b\n1\t0\t  附录\n'
quiet "$mzs" rm book.mzs 0
tree_is ''
echo "catalogue commands OK"
