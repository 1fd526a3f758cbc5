#!/usr/bin/env bash
# `mzs pictures` renders a web page three screens long to a page picture as tall as the
# page, kept by the saved book (`mzs extract --page-picture` reads it back; `file`, a
# tool we did not write, reads its size); --replace makes the page a picture entry.
# The tool runs with no display at all, and a clean run says nothing on stderr.
set -euo pipefail
mzs=$1
. "$(dirname "${BASH_SOURCE[0]}")/../support/own_folder.sh"
cd "$work"
export XDG_CONFIG_HOME=$work/config
unset DISPLAY WAYLAND_DISPLAY

kind() { "$mzs" tree book.mzs | awk -F'\t' -v n="$1" '$1 == n { print $2 }'; }
size_of() { file -b "$1" | grep -o '[0-9]\+x[0-9]\+' | tail -1; }

screens=''
for colour in red green blue; do
  screens+="<div style=\"height:900px;background:$colour\">$colour</div>"
done
printf '<html><head><meta charset="utf-8"><title>长页</title></head><body style="margin:0">%s</body></html>' \
  "$screens" > long.htm
printf '<html><head><title>短页</title></head><body>short</body></html>' > short.htm
printf 'plain text' > note.txt
"$mzs" new book.mzs
"$mzs" add book.mzs long.htm note.txt short.htm
# 0 长页, 1 note, 2 短页

# The engine's start-up reports stay off the error stream: only our own messages.
test "$("$mzs" pictures book.mzs 0 2> err.txt)" = 1
test ! -s err.txt || { echo "stderr of a clean run:" >&2; cat err.txt >&2; exit 1; }
"$mzs" extract book.mzs 0 --page-picture -o long.jpg > /dev/null
size=$(size_of long.jpg)
test "${size%x*}" = 1000
test "${size#*x}" -ge 2700 || { echo "picture $size does not cover the page" >&2; exit 1; }

# The page without a picture has none to give; a text entry takes none.
if "$mzs" extract book.mzs 2 --page-picture -o short.jpg 2> err.txt; then exit 1; fi
grep -q '没有翻页图片' err.txt
if "$mzs" pictures book.mzs 1 2> err.txt; then exit 1; fi
grep -q '网页已经生成过翻页图片' err.txt

# Without N every page of the book: a short page gives one screen's height.
test "$("$mzs" pictures book.mzs)" = 2
"$mzs" extract book.mzs 2 --page-picture -o short.jpg > /dev/null
test "$(size_of short.jpg)" = 1000x800

# Replacing a page by its picture makes it a picture entry with that picture.
test "$("$mzs" pictures book.mzs 0 --replace)" = 1
test "$(kind 0)" = picture
"$mzs" extract book.mzs 0 -o replaced.jpg > /dev/null
test "$(size_of replaced.jpg)" = "$size"
echo ok
