#!/usr/bin/env bash
# Reading checks of the real tool:
# - books whose four book-level packs come from a separate writer (current and earlier
#   form, normal and browse mode) pass `mzs verify`, and `mzs info` shows the title and
#   the foot notice as two fields;
# - `mzs verify` refuses a normal-mode book cut inside its trailer (the copy of the
#   header at its end), which the file checksum does not cover in a large book;
# - `mzs set BOOK N` prints the properties in every opening mode without asking for the
#   edit password and without changing the book.
set -euo pipefail
mzs=$1
set_opening_mode=$2
write_independent_book=$3
. "$(dirname "${BASH_SOURCE[0]}")/../support/own_folder.sh"
cd "$work"
export TMPDIR=$work XDG_CONFIG_HOME=$work/config

for mode in normal browse; do
  for form in "" older; do
    echo "separate writer: $mode $form"
    "$write_independent_book" packs.mzs $mode $form
    "$mzs" verify packs.mzs > /dev/null
    "$mzs" info packs.mzs > info.txt
    grep -qx 'title: *书名' info.txt
    grep -qx 'foot notice: *页脚' info.txt
  done
done

# A book large enough that the file checksum leaves its end uncovered.
head -c 3000000 /dev/urandom > big.bin
printf '{\\rtf1 hello}' > a.rtf
"$mzs" new book.mzs
"$mzs" add book.mzs a.rtf big.bin
"$mzs" verify book.mzs > /dev/null
size=$(stat -c %s book.mzs)
for cut in 1 100 255 256; do
  echo "cut by $cut"
  head -c $((size - cut)) book.mzs > cut.mzs
  if "$mzs" verify cut.mzs > /dev/null 2> err.txt; then exit 1; fi
  grep -q '图书头副本' err.txt
done
# A changed byte inside the trailer is found too.
cp book.mzs changed.mzs
printf 'X' | dd of=changed.mzs bs=1 seek=$((size - 200)) conv=notrunc status=none
if "$mzs" verify changed.mzs > /dev/null 2>&1; then exit 1; fi
# A browse-mode book has no trailer to check.
cp book.mzs browse.mzs
"$set_opening_mode" browse.mzs browse
"$mzs" verify browse.mzs > /dev/null
head -c $((size - 256)) browse.mzs > browse-cut.mzs
"$mzs" verify browse-cut.mzs > /dev/null

# Showing properties needs no edit password in any mode and changes nothing.
printf 'e\ne\n' | "$mzs" passwd book.mzs --edit 2> /dev/null
"$mzs" set book.mzs 0 < /dev/null > expected.txt
grep -q '^icon=' expected.txt
for mode in normal read-only browse; do
  echo "set prints: $mode"
  "$set_opening_mode" book.mzs $mode
  cp book.mzs before.mzs
  "$mzs" set book.mzs 0 < /dev/null > printed.txt
  diff -u expected.txt printed.txt
  cmp book.mzs before.mzs
done
# Changing still asks for the edit password in a locked mode.
if "$mzs" set book.mzs 0 icon=1 < /dev/null > /dev/null 2>&1; then exit 1; fi
cmp book.mzs before.mzs
echo "book checks OK"
