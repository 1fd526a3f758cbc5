#!/usr/bin/env bash
# `mzs links` lists a rich-text entry's coloured links and a page's anchors with where
# each leads (entries by name, id and navigation word, keywords, annotations, files
# below the book's folder, web addresses), refuses files outside it, and `mzs
# annotations` adds, lists, replaces and removes the book's annotations, kept by a save.
set -euo pipefail
mzs=$1
. "$(dirname "${BASH_SOURCE[0]}")/../support/own_folder.sh"
cd "$work"

# GBK bytes of a UTF-8 text as RTF escapes.
rtf() { printf '%s' "$1" | iconv -f UTF-8 -t GBK | xxd -p | tr -d '\n' | sed "s/\(..\)/\\\\'\1/g"; }
# The link colours: 1 entry, 2 internet, 3 outside file, 4 annotation.
{
  printf '{\\rtf1\\ansi\\ansicpg936{\\fonttbl{\\f0 SimSun;}}{\\colortbl;\\red3\\green3\\blue253;'
  printf '\\red3\\green4\\blue252;\\red3\\green5\\blue250;\\red2\\green3\\blue253;}\n\\f0 '
  printf '%s \\cf1 %s\\cf0  \\cf1 %s\\cf0  \\cf4 %s\\cf0  \\cf2 www.example.com\\cf0  ' \
    "$(rtf 见)" "$(rtf 第二章)" "$(rtf ' 后一页')" "$(rtf 洪水)"
  printf '\\cf2 javascript:alert(1)\\cf0  \\cf3 %s\\cf0  \\cf3 ../secret.txt\\cf0\\par}' \
    "$(rtf 资料/a.txt)"
} > 第一章.rtf
printf '%s' '<html><head><meta http-equiv="Content-Type" content="text/html; charset=gb2312">' \
  '</head><body><a href="http://ml-第一章##洪水">回去</a> <a href="HTTP://ZS-洪水/">注</a>' \
  '<a href="http://vi-资料/a.txt">文件</a> <a href="http://vi-/etc/passwd">密</a>' \
  '<a href="http://ml-返回父目录">上</a> <a href="http://ml-前一页">前</a>' \
  '<a href="http://ml-后退">退</a> <a href="other.htm">别处</a></body></html>' |
  iconv -f UTF-8 -t GBK > 第二章.htm
mkdir 资料
echo data > 资料/a.txt

"$mzs" new book.mzs
"$mzs" add book.mzs 第一章.rtf 第二章.htm
"$mzs" annotations book.mzs --set 洪水 --content "$(printf '大水\n第二行')"
"$mzs" annotations book.mzs --set 其他 --content 别的
# A name in another letter case replaces; the replaced record moves to the end.
"$mzs" annotations book.mzs --set note --content one
"$mzs" annotations book.mzs --set NOTE --content two
printf '%s\n' 洪水 '	大水' '	第二行' 其他 '	别的' NOTE '	two' > expected.txt
"$mzs" annotations book.mzs > listed.txt
diff -u expected.txt listed.txt

printf '%s\n' "第二章	第二章	目录 1" " 后一页	 后一页	目录 1" "洪水	洪水	注释 大水 第二行" \
  "www.example.com	www.example.com	网址 http://www.example.com" \
  "javascript:alert(1)	javascript:alert(1)	无" \
  "资料/a.txt	资料/a.txt	文件 $PWD/资料/a.txt" > expected.txt
"$mzs" links book.mzs 0 > listed.txt
head -6 listed.txt | diff -u expected.txt -
grep -q '^\.\./secret\.txt	\.\./secret\.txt	无 (' listed.txt

printf '%s\n' "回去	http://ml-第一章##洪水	目录 0 关键字 洪水" "注	HTTP://ZS-洪水/	注释 大水 第二行" \
  "文件	http://vi-资料/a.txt	文件 $PWD/资料/a.txt" \
  "上	http://ml-返回父目录	无" "前	http://ml-前一页	目录 0" "退	http://ml-后退	后退" \
  "别处	other.htm	网页 other.htm" > expected.txt
"$mzs" links book.mzs 1 > listed.txt
grep -v '^密' listed.txt | diff -u expected.txt -
grep -q '^密	http://vi-/etc/passwd	无 (' listed.txt

# Removing: the name must exist; nothing else changes.
"$mzs" annotations book.mzs --remove 其他
if "$mzs" annotations book.mzs --remove 其他 2> error.txt; then exit 1; fi
grep -q '没有这个注释' error.txt
test "$("$mzs" annotations book.mzs | head -1)" = 洪水
if "$mzs" annotations book.mzs --set 空 --content ' ' 2> error.txt; then exit 1; fi
grep -q '注释标题和内容都不能为空' error.txt
if "$mzs" links book.mzs 9 2> /dev/null; then exit 1; fi
"$mzs" verify book.mzs > /dev/null
