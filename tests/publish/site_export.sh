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
here=$(cd "$(dirname "$0")" && pwd)
chmod 755 "$work"  # linkchecker may drop root privileges and must still read the site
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
echo "site export OK"
