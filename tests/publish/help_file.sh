#!/usr/bin/env bash
# `mzs export --chm`: the sample book (three levels; rich text with Chinese, bold, a
# picture, an entry link and an internet link; a web page with pictures; a picture; a
# PDF) becomes a help file that Debian's CHM tools (enum_chmLib, extract_chmLib, not
# ours) list and extract: the contents tree holds every entry in catalogue order with
# its caption, the topics hold the text, the entry link leads to the linked topic, the
# pictures and the PDF come along, and an unknown kind without children stays out.
set -euo pipefail
export LC_ALL=C.UTF-8
mzs=$1
command -v chmcmd > /dev/null || { echo "chmcmd is not installed"; exit 77; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
here=$(cd "$(dirname "$0")" && pwd)
cd "$work"
source "$here/sample_book.sh"
make_sample_book "$mzs"
head -c 100 /dev/urandom > 数据.bin
"$mzs" add book.mzs 数据.bin  # 5: an archive, no children: not in the help file

test "$("$mzs" export book.mzs --chm 书.chm 2> told.txt)" = 书.chm
grep -q '数据' told.txt  # named as left out
enum_chmLib 书.chm > listed.txt
for file in /0/0.htm /0/0_files/1.png /1/1.htm '/1/图集.files/a.gif' /2/2.pdf /2/2.htm \
  /3/3.jpg /3/3.htm /hhc.hhc /hhk.hhk /mzblank.htm; do
  grep -qF "$file" listed.txt || { echo "missing $file"; cat listed.txt; exit 1; }
done
! grep -q '/5/' listed.txt
extract_chmLib 书.chm out > /dev/null

# The contents: captions (cleaned) in catalogue order, nested by level.
iconv -f GBK -t UTF-8 out/hhc.hhc > hhc.txt
grep -o 'name="Name" value="[^"]*"' hhc.txt | sed 's/.*value="//; s/"$//' > names.txt
printf '%s\n' 正文 图集 手册 照片 b危险b | cmp - names.txt
grep -o 'name="Local" value="[^"]*"' hhc.txt | sed 's/.*value="//; s/"$//' > locals.txt
printf '%s\n' 0/0.htm 1/1.htm 2/2.htm 3/3.htm mzblank.htm | cmp - locals.txt
test "$(grep -c '^<UL>' hhc.txt)" = 3

# The topics: text, the bold word, the picture, the entry link to the page's topic, the
# internet link; the web page's "next" link to the PDF's topic; captions as titles.
iconv -f GBK -t UTF-8 out/0/0.htm > topic.txt
grep -q '中文正文' topic.txt
grep -q '<b>粗体</b>' topic.txt
grep -q '<title>正文</title>' topic.txt
cmp <(printf '%s' "$png" | xxd -r -p) out/0/0_files/1.png
grep -q 'href="../1/1.htm"' topic.txt
grep -q 'href="https://example.org/"' topic.txt
grep -q 'href="../2/2.htm"' out/1/1.htm
cmp 手册.pdf out/2/2.pdf
cmp 照片.jpg out/3/3.jpg
# Nothing left beside the help file.
test "$(find . -maxdepth 1 -name '.mzs-output*' | wc -l)" = 0
echo "help file OK"
