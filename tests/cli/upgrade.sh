#!/usr/bin/env bash
# mzs upgrade-file: entries written as an upgrade file for a published book are added
# when that book opens, their attachments listed and extracted byte for byte from the
# upgrade file; an upgrade file made for another upgrade password is left out; a
# command that changes the book does not write the upgrade entries into it.
set -euo pipefail
mzs=$1
. "$(dirname "${BASH_SOURCE[0]}")/../support/own_folder.sh"
cd "$work"

mkdir src pub
printf '{\\rtf1\\ansicpg936 published}' > src/正文.rtf
printf '{\\rtf1\\ansicpg936 added}' > src/补充.rtf
head -c 300000 /dev/urandom > src/数据.bin
printf 'notes\n' > src/说明.txt

# The published book: browse mode, with an upgrade password, and an attachment of its
# own at the same table position as the upgrade's, so that reading the wrong file shows.
"$mzs" new pub/book.mzs
"$mzs" add pub/book.mzs src/正文.rtf
"$mzs" attach pub/book.mzs 0 src/说明.txt > /dev/null
printf 'up\nup\n' | "$mzs" passwd pub/book.mzs --upgrade
"$mzs" settings pub/book.mzs opening-mode=browse > /dev/null

# The upgrade: an entry with two attachments, written beside the published book.
"$mzs" new more.mzs
"$mzs" add more.mzs src/补充.rtf
"$mzs" attach more.mzs 0 src/数据.bin src/说明.txt > /dev/null
upgrade=$("$mzs" upgrade-file more.mzs pub --main pub/book.mzs)
test -f "$upgrade"

"$mzs" tree pub/book.mzs > tree.txt
printf '%s\n' "0	rich-text	正文" "1	rich-text	补充" > expected.txt
diff -u expected.txt tree.txt
"$mzs" attachments pub/book.mzs 1 | cut -f1,2 > list.txt
printf '%s\n' "1	数据.bin" "2	说明.txt" > expected.txt
diff -u expected.txt list.txt
"$mzs" extract pub/book.mzs 1 --attachment 1 -o a.bin > /dev/null
cmp src/数据.bin a.bin
"$mzs" extract pub/book.mzs 1 --attachment 2 -o b.txt > /dev/null
cmp src/说明.txt b.txt
"$mzs" extract pub/book.mzs 0 --attachment 1 -o c.txt > /dev/null
cmp src/说明.txt c.txt

# Made for another password: left out with a message; the book still opens.
"$mzs" new other.mzs
"$mzs" add other.mzs src/补充.rtf
printf 'down\ndown\n' | "$mzs" passwd other.mzs --upgrade
"$mzs" upgrade-file more.mzs pub/book-2.wsj --main other.mzs > /dev/null
mv pub/book-2.wsj "${upgrade%-1.wsj}-2.wsj"
"$mzs" tree pub/book.mzs > tree.txt 2> told.txt
printf '%s\n' "0	rich-text	正文" "1	rich-text	补充" > expected.txt
diff -u expected.txt tree.txt
grep -q "升级密码与本文书的不一致.*-2.wsj" told.txt

# A command that changes the published book leaves the upgrade entries out of it: they
# stay in their file and come once when the book is read again.
"$mzs" add pub/book.mzs src/正文.rtf 2> /dev/null
"$mzs" settings pub/book.mzs opening-mode=browse > /dev/null
"$mzs" tree pub/book.mzs > tree.txt 2> /dev/null
printf '%s\n' "0	rich-text	正文" "1	rich-text	正文" "2	rich-text	补充" > expected.txt
diff -u expected.txt tree.txt
echo "upgrade files OK"
