#!/usr/bin/env bash
# `mzs export --text/--catalogue/--tree` against the tool's own readers: the text file
# holds, in catalogue order, each rich-text entry's caption and exactly what `mzs text`
# prints for it (UTF-8, or GBK with CR LF); the catalogue file indents by TABs; the tree
# holds every document byte for byte as `mzs extract` writes it, in folders named after
# the parents, with hostile captions made safe and nothing written outside the target;
# entries behind the reading password stay out unless their password is given.
set -euo pipefail
export LC_ALL=C.UTF-8
mzs=$1
. "$(dirname "${BASH_SOURCE[0]}")/../support/own_folder.sh"
cd "$work"

printf '{\\rtf1\\ansicpg936 \\f0 \\'"'"'d6\\'"'"'d0\\'"'"'ce\\'"'"'c4 {\\b bold}\\par second line}' > 说明.rtf
printf '第一行\r\n第二行\r\n' | iconv -f UTF-8 -t GBK > 笔记.txt
printf '<html><head><title>页</title></head><body><img src="页面.files/a.gif">正文</body></html>' > 页面.htm
mkdir 页面.files && printf 'GIF89a' > 页面.files/a.gif
printf '\xFF\xD8\xFF\xE0 jpeg' > 照片.jpg

"$mzs" new book.mzs
"$mzs" add book.mzs 说明.rtf 笔记.txt
"$mzs" add book.mzs --under 0 页面.htm 页面.files 照片.jpg
"$mzs" add book.mzs --under 1 说明.rtf
# 0 说明, 1 页 (the page), 2 说明 (third level), 3 照片, 4 笔记
long=$(printf '章%.0s' $(seq 1 100))
"$mzs" mkdir book.mzs '../a/b\c:d*e?f"g<h>i|j-->k'  # 5, empty, with a child
"$mzs" add book.mzs --under 5 笔记.txt              # 6
"$mzs" rename book.mzs 6 "$long"
"$mzs" tree book.mzs > tree.txt

# The text file: caption, then `mzs text`, for every rich-text entry with a document.
"$mzs" export book.mzs --text all.txt > /dev/null
: > expected.txt
while IFS=$'\t' read -r n kind name; do
  case $kind in rich-text|plain-text) ;; *) continue ;; esac
  text=$("$mzs" text book.mzs "$n")
  test -n "$text" || continue  # an empty entry gives nothing
  caption=${name#"${name%%[! ]*}"}
  printf '%s\n%s\n' "${caption:0:50}" "$text" >> expected.txt
done < tree.txt
cmp expected.txt all.txt
# GBK with CR LF by default in the window; asked for here.
"$mzs" export book.mzs --text all-gbk.txt --encoding gbk > /dev/null
sed 's/$/\r/' expected.txt | iconv -f UTF-8 -t GBK | cmp - all-gbk.txt
# An existing target is refused, and replaced with --force.
if "$mzs" export book.mzs --text all.txt 2> refused.txt; then exit 1; fi
grep -q -- --force refused.txt
"$mzs" export book.mzs --text all.txt --force > /dev/null

# Progress on a terminal only (a pseudo-terminal made by script(1)).
script -qec "'$mzs' export book.mzs --text shown.txt" /dev/null > terminal.txt
grep -q '%' terminal.txt
cmp expected.txt shown.txt

# The catalogue: one TAB per level.
"$mzs" export book.mzs --catalogue cat.txt > /dev/null
printf '%s\n' 说明 $'\t页' $'\t\t说明' $'\t照片' 笔记 '../a/b\c:d*e?f"g<h>i|j-->k' $'\t'"$long" > cat-expected.txt
cmp cat-expected.txt cat.txt
"$mzs" export book.mzs --catalogue branch.txt --under 1 > /dev/null
printf '%s\n' 页 $'\t说明' | cmp - branch.txt

# The tree of entry 0: documents byte for byte as extract gives them.
"$mzs" export book.mzs --tree 0 out > /dev/null
"$mzs" extract book.mzs 0 -o x0.rtf > /dev/null && cmp x0.rtf out/说明.rtf
"$mzs" extract book.mzs 2 -o x2.rtf > /dev/null && cmp x2.rtf out/说明/页/说明.rtf
"$mzs" extract book.mzs 3 -o x3.jpg > /dev/null && cmp x3.jpg out/说明/照片.jpg
mkdir x1 && "$mzs" extract book.mzs 1 -o x1/ > /dev/null
cmp x1/页面.htm out/说明/页.htm
cmp x1/页面.files/a.gif out/说明/页面.files/a.gif
test "$(find out -type f | wc -l)" = 5

# Hostile and over-long captions: safe names, all inside the target.
"$mzs" export book.mzs --tree 5 hostile > /dev/null
folder=hostile/abcdefghijk
test -d "$folder"
file=$(find "$folder" -type f)
test "$(find hostile -type f | wc -l)" = 1
test "$(basename "$file" | wc -c)" -le 256
case $(basename "$file") in 章*.txt) ;; *) exit 1 ;; esac
"$mzs" extract book.mzs 6 -o x6.txt > /dev/null && cmp x6.txt "$file"
test ! -e a && test ! -e hostile/a && test ! -e ../a/b
! ls -A | grep -q '^\.mzs-output'

# The reading password: a marked entry is left out and named, then given.
printf 'secret\nsecret\n' | "$mzs" passwd book.mzs --reading
"$mzs" set book.mzs 4 reading-password=1
"$mzs" export book.mzs --text guarded.txt 2> told.txt > /dev/null
grep -q '未导出 笔记' told.txt
! grep -q 第一行 guarded.txt
grep -q 受密码保护 guarded.txt
printf 'secret\n' | "$mzs" export book.mzs --text unlocked.txt --include-protected > /dev/null
cmp expected.txt unlocked.txt
echo "text exports OK"
