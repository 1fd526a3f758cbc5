#!/usr/bin/env bash
# Attachments through the real tool: five files (Chinese names, one over 2 MiB, one
# with a name of 70 characters) attached, listed with their display names and given
# back byte for byte, also after the book has been saved again; names from a crafted
# book that would leave the target folder write nothing; the per-entry limits refuse
# with their messages.
set -euo pipefail
mzs=$1
rename_attachment=$2
. "$(dirname "${BASH_SOURCE[0]}")/../support/own_folder.sh"
cd "$work"

mkdir src
printf 'entry text\r\n' > src/正文.txt
printf 'first\n' > src/说明书.txt
head -c 2500000 /dev/urandom > src/大附件.bin
printf '%%PDF-1.4\n' > src/手册.PDF
head -c 5000 /dev/urandom > src/图片.jpg
long=$(printf 'L%.0s' $(seq 66)).txt   # 70 characters
printf 'long name\n' > "src/$long"

"$mzs" new book.mzs
"$mzs" add book.mzs src/正文.txt src/正文.txt
"$mzs" attach book.mzs 0 src/说明书.txt src/大附件.bin src/手册.PDF src/图片.jpg "src/$long" \
  2> attach.err
grep -q '文件名太长' attach.err

short=$(printf 'l%.0s' $(seq 52))~70.txt
# Sorted by path, shown lower-cased; the long name as stored: 52 bytes, "~70", extension.
"$mzs" attachments book.mzs 0 > list.txt
cut -f1,2,4 list.txt > names.txt
printf '%s\n' "1	$short	txt" "2	图片.jpg	jpg" "3	大附件.bin	bin" "4	手册.pdf	pdf" \
  "5	说明书.txt	txt" > expected.txt
diff -u expected.txt names.txt
grep -q "^3	大附件.bin	2442 KB	bin$" list.txt
"$mzs" verify book.mzs > /dev/null

sources=("src/$long" src/图片.jpg src/大附件.bin src/手册.PDF src/说明书.txt)
# Each is written under its stored name (the list shows it lower-cased).
check_all() {  # folder
  mkdir -p "$1"
  for k in 1 2 3 4 5; do
    out=$("$mzs" extract book.mzs 0 --attachment "$k" -o "$1/")
    cmp "${sources[k-1]}" "$out"
    test "$(basename "$out" | tr A-Z a-z)" = "$(sed -n "${k}p" names.txt | cut -f2)"
  done
}
check_all out1
# Another save moves the attachments through the stores into a new book file.
"$mzs" rename book.mzs 1 第二个
"$mzs" attach book.mzs 1 src/说明书.txt
check_all out2
test "$("$mzs" attachments book.mzs 1 | cut -f2)" = 说明书.txt

# Without -o the file goes into the current folder under its name; -o FILE names it.
(mkdir here && cd here && "$mzs" extract ../book.mzs 0 --attachment 5 > /dev/null)
cmp src/说明书.txt here/说明书.txt
"$mzs" extract book.mzs 0 --attachment 4 -o named.pdf > /dev/null
cmp src/手册.PDF named.pdf
# An existing file is replaced only with --force.
if "$mzs" extract book.mzs 0 --attachment 2 -o named.pdf 2> exists.err; then exit 1; fi
grep -q '文件已存在' exists.err
cmp src/手册.PDF named.pdf
"$mzs" extract book.mzs 0 --attachment 2 -o named.pdf --force > /dev/null
cmp src/图片.jpg named.pdf
# A symbolic link as the target: refused without --force (dangling or not); with
# --force the link itself is replaced and what it points at stays as it was.
ln -s elsewhere.txt dangling
if "$mzs" extract book.mzs 0 --attachment 5 -o dangling 2> link.err; then exit 1; fi
grep -q '文件已存在' link.err
test ! -e elsewhere.txt
echo keep > kept.txt
ln -s kept.txt pointing
"$mzs" extract book.mzs 0 --attachment 5 -o pointing --force > /dev/null
test ! -L pointing
cmp src/说明书.txt pointing
test "$(cat kept.txt)" = keep
# A number the entry does not have.
if "$mzs" extract book.mzs 0 --attachment 6 2> none.err; then exit 1; fi
grep -q '没有第 6 个附件' none.err

# Names from a crafted book: nothing is written outside (or inside) the target.
gbk_name=$(printf "说明书.txt" | iconv -f UTF-8 -t GBK)
for hostile in '../x' '/abs' '..\x' 'C:\x' 'sub/x' 'CON' 'nul.txt'; do
  cp book.mzs crafted.mzs
  "$rename_attachment" crafted.mzs "$gbk_name" "$hostile"
  rm -rf sandbox && mkdir -p sandbox/target
  if (cd sandbox/target && "$mzs" extract ../../crafted.mzs 0 --attachment 5 2> ../err.txt); then
    echo "extracted $hostile"; exit 1
  fi
  grep -q '不安全' sandbox/err.txt
  test -z "$(find sandbox -mindepth 1 -not -name err.txt -not -name target)"
  rm -rf sandbox && mkdir -p sandbox/target
  if "$mzs" extract crafted.mzs 0 --attachment 5 -o sandbox/target/ 2> sandbox/err.txt; then
    echo "extracted $hostile with -o"; exit 1
  fi
  test -z "$(find sandbox -mindepth 1 -not -name err.txt -not -name target)"
  test ! -e /abs && test ! -e x && test ! -e sandbox/x
done
# An empty name makes the table damaged: the entry shows no attachments.
cp book.mzs crafted.mzs
"$rename_attachment" crafted.mzs "$gbk_name" ''
if "$mzs" attachments crafted.mzs 0 2> damaged.err; then exit 1; fi
grep -q '附件索引出错' damaged.err
if "$mzs" extract crafted.mzs 0 --attachment 1 -o sandbox/target/ 2> /dev/null; then exit 1; fi
test -z "$(ls sandbox/target)"

# The limits of an ordinary book: a file of 6 MiB is refused; past 30 attachments the
# total must stay under 7 MiB.
head -c 6291456 /dev/zero > six.bin
if "$mzs" attach book.mzs 1 six.bin 2> six.err; then exit 1; fi
grep -q '有1个是大于6M的文件不能导入!' six.err
test "$("$mzs" attachments book.mzs 1 | wc -l)" = 1
mkdir many
for i in $(seq -w 1 32); do head -c 245760 /dev/zero > "many/f$i.bin"; done
if "$mzs" attach book.mzs 1 many/* 2> many.err; then exit 1; fi
grep -q '每个目录最多只能有30个附件或总共小于7M的附件!' many.err
# The one held before and 30 of these make 31; the 31st of these finds the limit.
test "$("$mzs" attachments book.mzs 1 | wc -l)" = 31
"$mzs" verify book.mzs > /dev/null
echo OK
