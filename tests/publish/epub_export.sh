#!/usr/bin/env bash
# `mzs export --epub`: a three-level book (rich text with Chinese, bold, italic,
# underline, a colour, a centred paragraph, a picture and an entry link; a GBK web page
# with pictures, a stylesheet, a script, a form and old presentation; a picture entry; a
# PDF; a hostile caption) becomes an EPUB book that epubcheck (not ours) passes with no
# error and no warning, whose contents (navigation document and NCX) equal `mzs tree`,
# whose ZIP starts with the stored mimetype, and whose pages carry the text, the
# pictures and the in-book links. --under publishes one branch.
set -euo pipefail
export LC_ALL=C.UTF-8
mzs=$1
command -v java > /dev/null && test -f /usr/bin/epubcheck || {
  echo "epubcheck is not installed"
  exit 77
}
here=$(cd "$(dirname "$0")" && pwd)
. "$(dirname "${BASH_SOURCE[0]}")/../support/own_folder.sh"
cd "$work"

source "$here/epub_sample_book.sh"
make_epub_sample_book "$mzs"

test "$("$mzs" export book.mzs --epub 书.epub 2> told.txt)" = 书.epub
grep -q '手册' told.txt # a PDF cannot be carried: named
java -jar /usr/bin/epubcheck 书.epub > check.txt 2>&1 || {
  cat check.txt
  exit 1
}
grep -q 'Messages: 0 fatals / 0 errors / 0 warnings' check.txt || {
  cat check.txt
  exit 1
}

# The container: mimetype first, stored, without extra fields; what epubcheck needs.
python3 - 书.epub << 'EOF'
import sys, zipfile
with zipfile.ZipFile(sys.argv[1]) as archive:
    first = archive.infolist()[0]
    assert first.filename == 'mimetype', first.filename
    assert first.compress_type == zipfile.ZIP_STORED
    assert first.extra == b''
    assert archive.read('mimetype') == b'application/epub+zip'
    archive.extractall('out')
EOF

# The contents equal the catalogue: captions in order, nested by level, in both the
# navigation document and the NCX.
"$mzs" tree book.mzs | cut -f3- > tree.txt
python3 - out/OEBPS/nav.xhtml out/OEBPS/toc.ncx > contents.txt << 'EOF'
import sys, xml.etree.ElementTree as tree
x = '{http://www.w3.org/1999/xhtml}'
n = '{http://www.daisy.org/z3986/2005/ncx/}'
def nav(ol, depth):
    for li in ol.findall(x + 'li'):
        print('  ' * depth + li.find(x + 'a').text)
        for inner in li.findall(x + 'ol'):
            nav(inner, depth + 1)
def ncx(parent, depth):
    for point in parent.findall(n + 'navPoint'):
        print('  ' * depth + point.find(n + 'navLabel').find(n + 'text').text)
        ncx(point, depth + 1)
nav(tree.parse(sys.argv[1]).getroot().find(f'.//{x}nav').find(x + 'ol'), 0)
ncx(tree.parse(sys.argv[2]).getroot().find(n + 'navMap'), 0)
EOF
cat tree.txt tree.txt | cmp - contents.txt

# The package document: title, language, identifier from the book, the reading order.
opf=out/OEBPS/content.opf
grep -q '<dc:language>zh</dc:language>' $opf
grep -q '<dc:title>book</dc:title>' $opf
grep -q '<dc:identifier id="book-id">urn:mzbook:[0-9]' $opf
test "$(grep -o '<itemref idref="[^"]*"' $opf | tr '\n' ' ')" = \
  '<itemref idref="e0" <itemref idref="e1" <itemref idref="e2" <itemref idref="e3" <itemref idref="e4" <itemref idref="e5" '

# The rich text: formatting, the colour, the alignment, the picture, the entry link.
page=out/OEBPS/e/0.xhtml
grep -q '中文正文 <b>粗体</b> <i>斜体</i> <u>下划线</u>' $page
grep -q 'style="color:#c80000;">红字' $page
grep -q '<p style="text-align:center;">居中段落</p>' $page
grep -q '<img src="0/1.png" alt=""/>' $page
cmp <(printf '%s' "$png" | xxd -r -p) out/OEBPS/e/0/1.png
grep -q '<a href="1.xhtml">' $page
# The web page: GBK read, scripts and forms gone, pictures and stylesheet kept, the
# stylesheet's picture found, the in-book "next" link to the third level, an outside
# picture left out.
page=out/OEBPS/e/1.xhtml
grep -q '网页标题' $page
! grep -q '脚本\|<form\|<input\|<script' $page
grep -q '表单' $page # a form's text stays
grep -q '<img src="1/[0-9].gif" alt=""/>' $page
grep -q '<link rel="stylesheet" type="text/css" href="1/[0-9].css"/>' $page
grep -q 'url("[0-9].png")' out/OEBPS/e/1/*.css
grep -q '<a id="n1">锚</a><a href="#n1">回到锚</a><a href="2.xhtml">下一页</a>' $page
! grep -q '外部图片\|example.org/outside' $page
cmp 图集.files/a.gif out/OEBPS/e/1/*.gif
grep -q '第三级的文字' out/OEBPS/e/2.xhtml
grep -q '<img src="3/1.png" alt="照片"/>' out/OEBPS/e/3.xhtml
grep -q 'EPUB电子书' out/OEBPS/e/4.xhtml
grep -q '<title>&lt;b&gt;&quot;危险&quot; &amp; 1&lt;/b&gt;</title>' out/OEBPS/e/5.xhtml

# One branch: entry 1 and what lies below it, at the top of the contents.
"$mzs" export book.mzs --epub 分支.epub --under 1 > /dev/null
python3 -c "import sys, zipfile; sys.stdout.buffer.write(zipfile.ZipFile('分支.epub').read('OEBPS/toc.ncx'))" |
  grep -o '<text>[^<]*</text>' | tr '\n' ' ' > branch.txt
test "$(cat branch.txt)" = '<text>book</text> <text>图集</text> <text>细节</text> '
# An existing target is refused without --force; nothing is left beside it.
! "$mzs" export book.mzs --epub 书.epub 2> /dev/null
"$mzs" export book.mzs --epub 书.epub --force > /dev/null
test "$(find . -maxdepth 1 -name '.mzs-output*' | wc -l)" = 0
echo "EPUB export OK"
