#!/usr/bin/env bash
# The catalogue commands of the real tool: mkdir, mv, rm, rename, sort and set change a
# book saved by the writer; `mzs tree`, `mzs set BOOK N` and `mzs verify` read it back
# from the file.
set -euo pipefail
mzs=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

tree_is() {  # the expected `mzs tree` lines, each "index kind indented-name"
  printf "$1" > expected.txt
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

"$mzs" new book.mzs
"$mzs" mkdir book.mzs 第二章 > /dev/null
"$mzs" mkdir book.mzs 附录 > /dev/null
test "$("$mzs" mkdir book.mzs 第一章 --before 0)" = "$(printf '0\t第一章')"
"$mzs" mkdir book.mzs 总论 --under 0 > /dev/null
"$mzs" mkdir book.mzs 细则 --under 0 > /dev/null
tree_is '0\t0\t第一章\n1\t0\t  总论\n2\t0\t  细则\n3\t0\t第二章\n4\t0\t附录\n'

# Moves: after, before, under; never into the moved branch itself.
test "$("$mzs" mv book.mzs 2 --before 1)" = "$(printf '1\t细则')"
"$mzs" mv book.mzs 4 --after 0 > /dev/null
tree_is '0\t0\t第一章\n1\t0\t  细则\n2\t0\t  总论\n3\t0\t附录\n4\t0\t第二章\n'
"$mzs" mv book.mzs 3 --under 4 > /dev/null
tree_is '0\t0\t第一章\n1\t0\t  细则\n2\t0\t  总论\n3\t0\t第二章\n4\t0\t  附录\n'
fails_with 2 "$mzs" mv book.mzs 0 --under 1
fails_with 2 "$mzs" mv book.mzs 0 --before 0
fails_with 2 "$mzs" mv book.mzs 9 --under 0
tree_is '0\t0\t第一章\n1\t0\t  细则\n2\t0\t  总论\n3\t0\t第二章\n4\t0\t  附录\n'

# Sorting within parents, the whole book or one branch.
# (By reading: 细则 xi, 总论 zong; 第一章 di yi, 第二章 di er.)
"$mzs" sort book.mzs 0 --descending
tree_is '0\t0\t第一章\n1\t0\t  总论\n2\t0\t  细则\n3\t0\t第二章\n4\t0\t  附录\n'
"$mzs" sort book.mzs
tree_is '0\t0\t第二章\n1\t0\t  附录\n2\t0\t第一章\n3\t0\t  细则\n4\t0\t  总论\n'
"$mzs" rename book.mzs 0 "  Chapter b "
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
"$mzs" set book.mzs 4 web-address=http://example.com/ > /dev/null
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

# Removing a branch removes its entries from the file.
test "$("$mzs" rm book.mzs 0)" = "removed 3 entries"
tree_is '0\t0\tChapter b\n1\t0\t  附录\n'
test "$("$mzs" rm book.mzs 0)" = "removed 2 entries"
tree_is ''
echo "catalogue commands OK"
