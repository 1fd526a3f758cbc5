#!/usr/bin/env bash
# `mzs settings` of the real tool: prints a book's settings as KEY=VALUE lines, sets
# them and saves the book; refuses wrong values and read-only or browse-mode books with
# the book unchanged. The bytes are checked with od at the offsets of the format.
set -euo pipefail
mzs=$1
set_opening_mode=$2
. "$(dirname "${BASH_SOURCE[0]}")/../support/own_folder.sh"
cd "$work"
export XDG_CONFIG_HOME=$work/config  # the software settings are the defaults

fails_with() {  # exit code, command...
  local code=$1
  shift
  set +e
  "$@" > /dev/null 2> err.txt
  local got=$?
  set -e
  test "$got" = "$code" || { echo "exit $got instead of $code: $*"; cat err.txt; exit 1; }
}
has() {  # KEY=VALUE lines expected in the printed settings
  "$mzs" settings book.mzs > settings.txt
  for line in "$@"; do
    grep -qxF -- "$line" settings.txt || { echo "missing: $line"; cat settings.txt; exit 1; }
  done
}
u32_at() { od -An -tu4 -j"$1" -N4 book.mzs | tr -d ' '; }
u8_at() { od -An -tu1 -j"$1" -N1 book.mzs | tr -d ' '; }
# Where the settings record starts: after the header, the notice, the entry table, the
# catalogue text, the content and the link sections.
record_at() {
  echo $((256 + $(u32_at 208) + $(u32_at 56) * $(u32_at 204) + $(u32_at 196) + $(u32_at 200) \
          + $(u32_at 212)))
}

"$mzs" new book.mzs
"$mzs" mkdir book.mzs 第一章
"$mzs" mkdir book.mzs 第二章

# A new book's defaults.
has "title=" "notice=" "music-at-start=1" "scroll-speed=25" "web-double-click-scroll=1" \
    "upgrade-level=1" "opening-mode=normal" "home-entry=1" "hide-file-menu=0" \
    "picture-fit=normal" "free-reading-count=0" "allow-saved-password=1"

# Like the window's new book, it takes the page transition from the software settings
# (target 1, effect 50 by default) and their snapshot (pinyin search off by default).
at=$(record_at)
test "$(u8_at $((at + 472)))" = 1
test "$(u32_at $((at + 476)))" = 50

# Setting saves the book and prints nothing.
"$mzs" settings book.mzs title=我的书 notice="欢迎 阅读" toolbar-hidden=1 hide-file-menu=1 \
    scroll-speed=120 picture-fit=width home-entry=2 free-reading-count=3 \
    comment-address=https://example.org/c web-double-click-scroll=0 > out.txt 2>&1
test ! -s out.txt || { cat out.txt; exit 1; }
has "title=我的书" "notice=欢迎 阅读" "toolbar-hidden=1" "hide-file-menu=1" "scroll-speed=120" \
    "picture-fit=width" "home-entry=2" "free-reading-count=3" \
    "comment-address=https://example.org/c" "web-double-click-scroll=0" "hide-help-menu=0"
"$mzs" verify book.mzs > /dev/null

# The bytes where the format puts them.
at=$(record_at)
test "$(u8_at $((at + 364)))" = 1       # toolbar hidden
test "$(u8_at $((at + 358)))" = 120     # scroll speed
test "$(u8_at $((at + 481)))" = 6       # fit the width
test "$(u8_at $((at + 357)))" = 1       # double-click scrolling off (stored inverted)
test "$(u32_at $((at + 560)))" = 1      # home entry 2 is index 1
test "$(u32_at 192)" = 3                # header: free-reading count
title_utf8=$(dd if=book.mzs bs=1 skip=$((at + 1)) count="$(u8_at "$at")" 2> /dev/null |
             iconv -f GBK -t UTF-8)
test "$title_utf8" = "我的书!end!欢迎 阅读"

# Wrong assignments: usage errors, the book unchanged.
cp book.mzs before.mzs
for wrong in scroll-speed=0 scroll-speed=201 scroll-speed=abc no-such-key=1 picture-fit=huge \
             toolbar-hidden=2 title "title=$(printf 'x%.0s' {1..61})" opening-mode=read-only \
             start-auto-close=1; do
  fails_with 2 "$mzs" settings book.mzs "$wrong"
  grep -q "mzs settings --help" err.txt
done
cmp book.mzs before.mzs

# The help lists the keys.
"$mzs" settings --help > help.txt
for key in title notice toolbar-hidden hide-file-menu opening-mode picture-fit home-entry; do
  grep -q "^  $key=" help.txt || { echo "help lacks $key"; exit 1; }
done

# Browse mode is written to the book (a save-as over its own file); such a book prints
# its settings but refuses to change them.
"$mzs" settings book.mzs opening-mode=browse
has "opening-mode=browse" "title=我的书"
test "$(u8_at $(($(record_at) + 324)))" = 3
cp book.mzs before.mzs
fails_with 1 "$mzs" settings book.mzs toolbar-hidden=0
grep -q "只读或浏览模式下不能修改文书设置" err.txt
cmp book.mzs before.mzs

# A read-only book likewise.
"$mzs" new other.mzs
"$mzs" mkdir other.mzs 一
"$set_opening_mode" other.mzs read-only
"$mzs" settings other.mzs > /dev/null
fails_with 1 "$mzs" settings other.mzs title=x
