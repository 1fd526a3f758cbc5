#!/usr/bin/env bash
# `mzs export --site`: a three-level book with rich text (Chinese, bold, a picture, an
# entry link, an internet link), a web page with pictures, a picture and a PDF becomes a
# site whose internal links all work (linkchecker, a checker we did not write: 0
# errors), whose tree array lists every entry in catalogue order, whose plain
# index.html links every entry, whose rich-text page links the linked entry's file,
# and which writes nothing outside its folder.
set -euo pipefail
export LC_ALL=C.UTF-8
mzs=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
chmod 755 "$work"  # linkchecker may drop root privileges and must still read the site
cd "$work"

rtf() { printf '%s' "$1" | iconv -f UTF-8 -t GBK | xxd -p | tr -d '\n' | sed "s/\(..\)/\\\\'\1/g"; }
png=$(python3 -c "
import struct, zlib
def chunk(kind, data):
    return struct.pack('>I', len(data)) + kind + data + struct.pack('>I', zlib.crc32(kind + data))
raw = b'\x00\xff\x00\x00'
print((b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', 1, 1, 8, 2, 0, 0, 0)) +
       chunk(b'IDAT', zlib.compress(raw)) + chunk(b'IEND', b'')).hex())")
{
  printf '{\\rtf1\\ansi\\ansicpg936{\\fonttbl{\\f0 SimSun;}}{\\colortbl;\\red3\\green3\\blue253;'
  printf '\\red3\\green4\\blue252;}\n\\f0 %s {\\b %s}\\par ' "$(rtf 中文正文)" "$(rtf 粗体)"
  printf '{\\pict\\pngblip\\picw1\\pich1 %s}\\par ' "$png"
  printf '%s \\cf1 %s\\cf0  \\cf2 https://example.org/\\cf0\\par}' "$(rtf 见)" "$(rtf 图集)"
} > 正文.rtf
mkdir 图集.files
printf '<html><head><title>x</title></head><body><img src="图集.files/a.gif"><img src="图集.files/b.gif"><a href="http://ml-下一页">下一页</a></body></html>' |
  iconv -f UTF-8 -t GBK > 图集.htm
printf 'GIF89a\x01\x00\x01\x00\x00\x00\x00;' > 图集.files/a.gif
cp 图集.files/a.gif 图集.files/b.gif
printf '\xFF\xD8\xFF\xE0 jpeg' > 照片.jpg
printf '%%PDF-1.4\n%%%%EOF\n' > 手册.pdf

"$mzs" new book.mzs
"$mzs" add book.mzs 正文.rtf
"$mzs" add book.mzs --under 0 图集.htm 图集.files 照片.jpg
"$mzs" add book.mzs --under 1 手册.pdf
"$mzs" mkdir book.mzs '<b>"危险"</b>'
"$mzs" rename book.mzs 1 图集
"$mzs" tree book.mzs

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
echo "site export OK"
