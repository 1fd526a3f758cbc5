#!/usr/bin/env bash
# Upgrade files beside an e-book executable: made by mzs upgrade-file for the executable
# mzs publish-exe wrote, they are found in the executable's folder under the name of the
# book's notes file and read by the reading commands on the executable. Files 1 and 2
# (no 1-1) come in that order; a gap ends the search; "filelist.txt" gives the order
# instead, its lines naming missing files or anything outside the folder left out; a
# file made for another upgrade password is refused with its message.
#   upgrade_executable.sh MZS MZBOOK
set -euo pipefail
mzs=$1
reader=$2
. "$(dirname "${BASH_SOURCE[0]}")/../support/own_folder.sh"
cd "$work"

mkdir src pub
printf '{\\rtf1\\ansicpg936 published}' > src/正文.rtf
printf '{\\rtf1\\ansicpg936 first upgrade}' > src/补充一.rtf
printf '{\\rtf1\\ansicpg936 second upgrade}' > src/补充二.rtf
head -c 100000 /dev/urandom > src/数据.bin

# The published book: browse mode with an upgrade password, carried by an executable.
"$mzs" new book.mzs
"$mzs" add book.mzs src/正文.rtf
printf 'up\nup\n' | "$mzs" passwd book.mzs --upgrade
"$mzs" settings book.mzs opening-mode=browse > /dev/null
"$mzs" publish-exe book.mzs pub/读本 --template "$reader"
rm book.mzs
exe=pub/读本

# Two upgrades made for the executable, named by the rule in its folder.
"$mzs" new one.mzs
"$mzs" add one.mzs src/补充一.rtf
"$mzs" attach one.mzs 0 src/数据.bin > /dev/null
"$mzs" new two.mzs
"$mzs" add two.mzs src/补充二.rtf
first=$("$mzs" upgrade-file one.mzs pub --main "$exe")
second=$("$mzs" upgrade-file two.mzs pub --main "$exe")
[[ "$first" == pub/*-1.wsj && "$second" == "${first%-1.wsj}-2.wsj" ]]
stem=${first%-1.wsj}

# Shows `mzs tree` of the executable against the expected lines.
expect_tree() {
  "$mzs" tree "$exe" > tree.txt 2> told.txt
  printf '%s\n' "$@" > expected.txt
  diff -u expected.txt tree.txt
}

expect_tree "0	rich-text	正文" "1	rich-text	补充一" "2	rich-text	补充二"
"$mzs" text "$exe" 1 | grep -q "first upgrade"
"$mzs" text "$exe" 2 | grep -q "second upgrade"
"$mzs" attachments "$exe" 1 | cut -f1,2 > list.txt
printf '1\t数据.bin\n' | diff -u - list.txt
"$mzs" extract "$exe" 1 --attachment 1 -o a.bin > /dev/null
cmp src/数据.bin a.bin

# A gap ends the search: file 3 without file 2 is not read.
mv "$second" "$stem-3.wsj"
expect_tree "0	rich-text	正文" "1	rich-text	补充一"
mv "$stem-3.wsj" "$second"

# filelist.txt: its order; a missing file, a path out of the folder and an absolute
# path are left out (the files they name exist, outside the folder).
cp "$first" outside.wsj
base=$(basename "$stem")
printf '%s\n' "$base-2.wsj" "missing.wsj" "../outside.wsj" "$work/outside.wsj" "$base-1.wsj" \
  > pub/filelist.txt
expect_tree "0	rich-text	正文" "1	rich-text	补充二" "2	rich-text	补充一"
"$mzs" text "$exe" 2 | grep -q "first upgrade"
rm pub/filelist.txt

# Made for another upgrade password: refused with its message, the others still read.
"$mzs" new other.mzs
printf 'down\ndown\n' | "$mzs" passwd other.mzs --upgrade
"$mzs" upgrade-file two.mzs "$stem-3.wsj" --main other.mzs > /dev/null
expect_tree "0	rich-text	正文" "1	rich-text	补充一" "2	rich-text	补充二"
grep -q "升级密码与本文书的不一致.*-3.wsj" told.txt
echo "upgrade files beside an executable OK"
