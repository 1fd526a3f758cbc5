#!/usr/bin/env bash
# `mzs search` finds entry names by Chinese text and by pinyin initials, content in
# rich text, in GBK and UTF-8 web pages and (after `mzs index --word`) in a .docx made
# by LibreOffice; "+" asks for every term (--any: some term, --literal: none cut);
# --under and --first narrow the results; a book behind the reading password is not
# searched by content while it is locked.
# `mzs index --clear` takes the Word copy away again, and the book stays sound.
set -euo pipefail
mzs=$1
set_opening_mode=$2
. "$(dirname "${BASH_SOURCE[0]}")/../support/own_folder.sh"
cd "$work"

gbk() { printf '%s' "$1" | iconv -f UTF-8 -t GBK; }
rtf() {  # a rich-text file holding the GBK text $1 as \'xx escapes
  printf '{\\rtf1\\ansicpg936 \\f0 '
  gbk "$1" | od -An -v -tx1 | tr -s ' \n' ' ' | sed "s/ *\([0-9a-f][0-9a-f]\)/\\\\'\1/g"
  printf '}'
}
expect() {  # expected output, then the mzs search arguments
  local expected=$1
  shift
  diff -u <(printf '%s' "$expected") <("$mzs" search book.mzs "$@")
}

rtf '天在上，地在下' > 中国地图.rtf
rtf '只有天空' > 天空.rtf
rtf '地面与天' > 附录.rtf
printf '<html><head><meta http-equiv="Content-Type" content="text/html; charset=gb2312">' > 长城.htm
printf '</head><body><p>%s</p><script>var s="%s";</script></body></html>' "$(gbk '国标网页里的长城')" \
  "$(gbk '脚本里的泰山')" >> 长城.htm
printf '<html><head><meta charset="utf-8"></head><body><p>统一码网页里的黄河</p></body></html>' > 黄河.htm

"$mzs" new book.mzs
"$mzs" add book.mzs 中国地图.rtf 长城.htm 黄河.htm
"$mzs" add book.mzs --under 0 天空.rtf
"$mzs" add book.mzs 附录.rtf
# 0 中国地图, 1 天空 (under 0), 2 长城, 3 黄河, 4 附录

# Names: Chinese text, pinyin initials only when asked for.
expect $'0  中国地图\n' 中国
expect $'0  中国地图\n' ZGDT --pinyin
expect $'0  中国地图\n' zgd --pinyin
if "$mzs" search book.mzs ZGDT > /dev/null 2> err.txt; then exit 1; fi
grep -q '没有找到记录' err.txt
expect $'1  中国地图/天空\n' 天空

# Content: every term, any order; the path and a line around the match.
expect $'0  中国地图\n    天在上，地在下\n4  附录\n    地面与天\n' '天+地' --content
expect $'0  中国地图\n    天在上，地在下\n1  中国地图/天空\n    只有天空\n' 天 --content --under 0
expect $'0  中国地图\n    天在上，地在下\n' 天 --content --first
# --any: some term will do; --literal: the "+" is a character that no text holds.
expect $'1  中国地图/天空\n    只有天空\n2  长城\n    国标网页里的长城\n' '天空+长城' --content --any
if "$mzs" search book.mzs '天+地' --content --literal > /dev/null 2>&1; then exit 1; fi
# Web pages: GBK and UTF-8, visible text only.
expect $'2  长城\n    国标网页里的长城\n' 长城 --content
expect $'3  黄河\n    统一码网页里的黄河\n' 黄河 --content
if "$mzs" search book.mzs 泰山 --content > /dev/null 2>&1; then exit 1; fi
# After indexing, the same pages are found through their copies.
"$mzs" index book.mzs --web
"$mzs" verify book.mzs
expect $'2  长城\n    国标网页里的长城\n' 长城 --content
expect $'3  黄河\n    统一码网页里的黄河\n' 黄河 --content

# A Word document is searched only once it has a copy.
if command -v soffice > /dev/null; then
  printf '文档里的泰山和Keyword\n' > 泰山.txt
  soffice -env:UserInstallation="file://$work/profile" --headless --convert-to docx \
    --outdir . 泰山.txt > /dev/null 2>&1
  test -s 泰山.docx
  "$mzs" add book.mzs 泰山.docx
  "$mzs" index book.mzs --clear  # a copy made at import, if any, goes first
  if "$mzs" search book.mzs 泰山 --content > /dev/null 2>&1; then exit 1; fi
  "$mzs" index book.mzs --word
  "$mzs" verify book.mzs
  expect $'5  泰山\n    文档里的泰山和Keyword\n' '泰山+keyword' --content
  "$mzs" index book.mzs --clear
  "$mzs" verify book.mzs
  if "$mzs" search book.mzs 泰山 --content > /dev/null 2>&1; then exit 1; fi
  "$mzs" extract book.mzs 5 -o back.docx > /dev/null
  cmp 泰山.docx back.docx
fi

# Behind the reading password (browse mode, no free entries) no content is searched;
# names still are. Nothing asks for the password.
printf 'r3ad\nr3ad\n' | "$mzs" passwd book.mzs --reading 2> /dev/null
"$set_opening_mode" book.mzs browse
if "$mzs" search book.mzs '天+地' --content < /dev/null > out.txt 2> err.txt; then exit 1; fi
test ! -s out.txt
grep -q '没有找到记录' err.txt
expect $'0  中国地图\n' 中国 < /dev/null
