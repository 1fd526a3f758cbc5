#!/usr/bin/env bash
# `mzs convert`: text into rich text and into a web page, rich text into text (the
# program's own), a web page into a Word document and that into text (LibreOffice,
# when installed); a link entry and a document already in the form are refused.
set -euo pipefail
mzs=$1
. "$(dirname "${BASH_SOURCE[0]}")/../support/own_folder.sh"
cd "$work"
export XDG_CONFIG_HOME=$work/config

gbk() { printf '%s' "$1" | iconv -f UTF-8 -t GBK; }
kind() { "$mzs" tree book.mzs | awk -F'\t' -v n="$1" '$1 == n { print $2 }'; }

printf '%s\r\n\r\n%s\r\n' "$(gbk '第一段 a<b & "c"')" "$(gbk 第二段)" > 文本.txt
cp 文本.txt 副本.txt
printf '<html><head><meta charset="utf-8"><title>页</title></head><body><p>网页里的长江</p></body></html>' > 页.htm
printf '%%PDF-1.4\n' > link.pdf
"$mzs" new book.mzs
"$mzs" add book.mzs 文本.txt 副本.txt 页.htm
"$mzs" import book.mzs --link link.pdf
# 0 文本, 1 副本, 2 页, 3 link

# Text into rich text: the RTF says the same text (read by unrtf, a reader we did not write).
"$mzs" convert book.mzs 0 --to rtf
test "$(kind 0)" = rich-text
"$mzs" extract book.mzs 0 -o r.rtf > /dev/null
unrtf --html r.rtf 2> /dev/null | grep -qF '&#31532;&#20108;&#27573;'  # 第二段
# And back into text.
"$mzs" convert book.mzs 0 --to text
test "$(kind 0)" = plain-text
"$mzs" text book.mzs 0 | grep -q '第一段 a<b & "c"'

# Text into a web page: one paragraph per line, escaped, an empty line kept.
"$mzs" convert book.mzs 1 --to web
test "$(kind 1)" = web-page
mkdir page
"$mzs" extract book.mzs 1 -o page/ > /dev/null
iconv -f GBK -t UTF-8 page/*.htm > page.txt
grep -qF '<p style="line-height: 150%;margin-top: 0; margin-bottom: 0; text-indent: 0; ">第一段 a&lt;b &amp; &quot;c&quot;</p>' page.txt
grep -qF '>　</p>' page.txt

# Refusals change nothing.
if "$mzs" convert book.mzs 3 --to web 2> err.txt; then exit 1; fi
grep -q '外部链接文件不能进行转换' err.txt
if "$mzs" convert book.mzs 2 --to web 2> err.txt; then exit 1; fi
grep -q '已经是该格式' err.txt
"$mzs" verify book.mzs > /dev/null

# Through LibreOffice: the page into Word, then into text.
if command -v soffice > /dev/null; then
  "$mzs" convert book.mzs 2 --to word
  test "$(kind 2)" = word
  "$mzs" convert book.mzs 2 --to text
  test "$(kind 2)" = plain-text
  "$mzs" text book.mzs 2 | grep -q '网页里的长江'
fi
"$mzs" verify book.mzs > /dev/null
echo "convert OK"
