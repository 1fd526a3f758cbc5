#!/usr/bin/env bash
# A book made with `mzs new` and `mzs add` holds a three-level catalogue with Chinese
# names; `mzs tree` shows it with the kinds by name, `mzs verify` passes, `mzs extract`
# gives every file back byte for byte (into a folder, under a name of its own, under
# the entry's name with the extension of its kind), and a damaged copy fails
# verification.
set -euo pipefail
mzs=$1
. "$(dirname "${BASH_SOURCE[0]}")/../support/own_folder.sh"
cd "$work"

mkdir -p src/页面.files/图片
printf '{\\rtf1\\ansicpg936 \\f0 \\'"'"'d6\\'"'"'d0 text}' > src/说明.rtf
printf '<html><head><meta charset="gbk"><title>page</title></head><body><img src="页面.files/图片/a.gif"></body></html>' > src/页面.htm
printf 'GIF89a\x01\x00' > src/页面.files/图片/a.gif
: > src/页面.files/empty.txt
printf '\xFF\xD8\xFF\xE0 jpeg' > src/照片.jpg
printf '%%PDF-1.4\n%%\xE2\xE3\n1 0 obj\n' > src/手册.pdf
head -c 3000000 /dev/urandom > src/大文件.bin
printf '第一行\r\n' | iconv -f UTF-8 -t GBK > src/笔记.txt

"$mzs" new book.mzs
# The page's files folder given beside it (as a shell pattern gives it) goes with the page.
"$mzs" add book.mzs src/说明.rtf src/页面.htm src/页面.files
"$mzs" add book.mzs --under 0 src/手册.pdf src/大文件.bin
"$mzs" add book.mzs --under 2 src/照片.jpg
"$mzs" add book.mzs --before 4 src/笔记.txt src/说明.rtf
"$mzs" tree book.mzs > tree.txt
printf '%s\n' "0	rich-text	说明" "1	pdf	  手册" "2	archive	  大文件" "3	picture	    照片" \
  "4	plain-text	笔记" "5	rich-text	说明" "6	web-page	page" > expected.txt
diff -u expected.txt tree.txt
"$mzs" verify book.mzs

check() {  # entry, source file, extracted path
  "$mzs" extract book.mzs "$1" -o "out$1/$(basename "$2")" > /dev/null
  cmp "$2" "out$1/$(basename "$2")"
}
check 0 src/说明.rtf
check 1 src/手册.pdf
check 2 src/大文件.bin
check 3 src/照片.jpg
# A web page comes with its files folder, under the folder name its links use.
"$mzs" extract book.mzs 6 -o out6/ > /dev/null
cmp src/页面.htm out6/页面.htm
cmp src/页面.files/图片/a.gif out6/页面.files/图片/a.gif
test -f out6/页面.files/empty.txt
# -o names the page itself.
mkdir named
test "$("$mzs" extract book.mzs 6 -o named/副本.htm)" = named/副本.htm
cmp src/页面.htm named/副本.htm
cmp src/页面.files/图片/a.gif named/页面.files/图片/a.gif
test ! -e named/页面.htm

# An existing folder is written into, under the entry's name and the extension of its
# kind: ".txt" for plain text, ".rtf" for rich text.
mkdir existing
test "$("$mzs" extract book.mzs 4 -o existing)" = existing/笔记.txt
cmp src/笔记.txt existing/笔记.txt
(cd existing && "$mzs" extract ../book.mzs 0 > /dev/null)
cmp src/说明.rtf existing/说明.rtf

# Extract refuses to replace a file unless asked to.
if "$mzs" extract book.mzs 0 -o out0/说明.rtf 2> /dev/null; then exit 1; fi

# A flipped byte in the data is found.
cp book.mzs bad.mzs
size=$(stat -c %s bad.mzs)
byte=$(od -An -tu1 -j $((size / 2)) -N1 bad.mzs)
printf "\\$(printf '%03o' $((255 - byte)))" | dd of=bad.mzs bs=1 seek=$((size / 2)) conv=notrunc status=none
cmp -s book.mzs bad.mzs && exit 1  # the byte really changed
if "$mzs" verify bad.mzs 2> /dev/null; then exit 1; fi
echo "round trip OK"
