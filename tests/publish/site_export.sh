#!/usr/bin/env bash
# `mzs export --site`: a three-level book with rich text (Chinese, bold, a picture, an
# entry link, an internet link), a web page with pictures, a picture and a PDF becomes a
# site whose internal links all work (linkchecker, a checker we did not write: 0
# errors), whose tree array lists every entry in catalogue order, whose plain
# index.html links every entry, whose rich-text page links the linked entry's file,
# and which writes nothing outside its folder.
# With names from captions, hostile captions ("/", "\\", ":", "*", "?", quotes, "<",
# ">", "|", "-->", "..", 300 bytes, the same caption twice, the name of a file the site
# writes itself) give safe names, unique in their folder, every link still works and
# nothing is written outside the site.
set -euo pipefail
export LC_ALL=C.UTF-8
mzs=$1
. "$(dirname "${BASH_SOURCE[0]}")/../support/own_folder.sh"
here=$(cd "$(dirname "$0")" && pwd)
chmod 755 "$own_folder" "$work"  # linkchecker may drop root privileges and must still read the site
cd "$work"

source "$here/sample_book.sh"
make_sample_book "$mzs"

"$mzs" export book.mzs --site site > /dev/null
test -f site/index.htm && test -f site/index.html && test -f site/menu.htm
for file in MZWSTree.js MZTheme.js folder.gif folderopen.gif home.gif page.gif theme.css; do
  test -f "site/$file"
done

# Every internal link of the frames page, the tree, the plain index and the pages.
linkchecker --no-status --no-warnings -r 10 site/index.htm > frames-check.txt ||
  { cat frames-check.txt; exit 1; }
linkchecker --no-status --no-warnings -r 10 site/index.html > plain-check.txt ||
  { cat plain-check.txt; exit 1; }
grep -q ' 0 errors found' plain-check.txt

# The tree lists every entry in catalogue order with its cleaned caption.
iconv -f GBK -t UTF-8 site/menu.htm > menu.txt
grep -o "\[null,'[^']*'" menu.txt | sed "s/\[null,'//; s/'$//" > captions.txt
printf '%s\n' 正文 图集 手册 照片 b危险b | cmp - captions.txt
grep -q 'drawTree ("Menu"' menu.txt

# The rich text page: text, bold, the picture beside it, the entry link to the page's
# file, the internet link kept.
page=site/bookpath/0.htm
iconv -f GBK -t UTF-8 "$page" > page.txt
grep -q '中文正文' page.txt
grep -q '<b>粗体</b>' page.txt
grep -q '<img src="0_files/1.png"' page.txt
cmp <(printf '%s' "$png" | xxd -r -p) site/bookpath/0_files/1.png
grep -q 'href="1/1/' page.txt
grep -q 'href="https://example.org/"' page.txt
# The web page's "next" link leads to the next entry's file, its pictures come along.
grep -q 'href="../2/2.pdf"' site/bookpath/1/1/1.htm
test -f site/bookpath/1/1/图集.files/a.gif
# The title of every page is its caption.
iconv -f GBK -t UTF-8 site/bookpath/1/1/1.htm | grep -q '<title>图集</title>'
# The plain index links every entry.
test "$(grep -c '<li><a href=' site/index.html)" = 5
test "$(find . -maxdepth 1 -name '.mzs-output*' | wc -l)" = 0

# Names from captions: a book of rich-text entries with hostile captions, and a child
# group under 父.
long=$(printf '长%.0s' $(seq 100))  # 300 bytes
printf '{\\rtf1\\ansi\\ansicpg936\\f0 %s\\par {\\pict\\pngblip\\picw1\\pich1 %s}\\par}' \
  "$(rtf 文本)" "$png" > 简.rtf  # a picture, no entry link
captions=('a/b\\c:d*e?f"g<h>i|j-->k' '../..' '.' "$long" 同名 同名 mzblank 'x y#z%20')
"$mzs" new named.mzs
for i in "${!captions[@]}"; do
  "$mzs" add named.mzs 简.rtf > /dev/null
  "$mzs" rename named.mzs "$i" "${captions[$i]}"
done
"$mzs" mkdir named.mzs 父
"$mzs" add named.mzs --under 8 简.rtf > /dev/null
"$mzs" settings named.mzs title='站点/../标题' > /dev/null
mkdir outer && cd outer
"$mzs" export ../named.mzs --site site --names-from-captions > /dev/null
cd ..
test "$(ls -A outer)" = site  # nothing beside the site
for start in index.html index.htm; do
  linkchecker --no-status --no-warnings -r 10 outer/site/$start > named-check.txt ||
    { cat named-check.txt; exit 1; }
done
base=outer/site/站点..标题
for file in abcdefghijk.htm 1.htm 2.htm "${long:0:60}.htm" 同名.htm '同名 (5).htm' \
  'mzblank (6).htm' 'x y#z%20.htm' 父/简.htm 父/9_files/1.png mzblank.htm; do
  test -f "$base/$file" || { echo "missing $file"; ls -R outer; exit 1; }
done
# Every name is safe: one component, no leading dot, none of the removed characters.
find outer/site -mindepth 1 -printf '%f\n' | while IFS= read -r name; do
  test "$(printf '%s' "$name" | wc -c)" -le 255 || { echo "too long: $name"; exit 1; }
  case $name in .* | *'\'* | *'<'* | *'>'* | *'|'* | *'"'* | *'*'* | *'?'* | *':'* | *'-->'*)
    echo "unsafe name: $name"; exit 1 ;;
  esac
done
# Each entry's link leads to its own page, the same caption twice to two pages.
iconv -f GBK -t UTF-8 outer/site/index.html > named-index.txt
grep -o '<a href="[^"]*">[^<]*</a>' named-index.txt | sed 's/<a href="//; s/">/\t/; s/<\/a>//' |
  while IFS=$'\t' read -r url caption; do
    file=outer/site/$(python3 -c 'import sys, urllib.parse; print(urllib.parse.unquote(sys.argv[1]))' "$url")
    [[ $caption == 父 ]] && continue  # no document: the blank page
    # Both the link text and the title are the caption as HTML.
    iconv -f GBK -t UTF-8 "$file" | grep -qF "<title>$caption</title>" ||
      { echo "$url does not show $caption"; exit 1; }
  done
test "$(grep -c '同名 (5).htm\|%20(5).htm\|%20%285%29.htm' named-index.txt)" = 1
echo "site export OK"
