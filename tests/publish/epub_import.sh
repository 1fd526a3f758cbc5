#!/usr/bin/env bash
# `mzs import BOOK FILE.epub`: the EPUB export of the sample book, imported into a new
# book, gives a branch under the book's title with the same tree (captions and nesting)
# and the same text per rich-text and web-page entry as `mzs text` gives for the
# original; the pictures come along. Hostile EPUBs ("../" and absolute names, a 1 GB
# entry declared in a tiny archive, an archive inside the archive, more than 100 000
# entries) are refused with a clear message, write nothing outside the working folder
# and leave the book unchanged.
set -euo pipefail
export LC_ALL=C.UTF-8
mzs=$1
here=$(cd "$(dirname "$0")" && pwd)
. "$(dirname "${BASH_SOURCE[0]}")/../support/own_folder.sh"
cd "$work"
mkdir tmp
export TMPDIR=$work/tmp # the working folders lie here, so "outside" is checkable

source "$here/epub_sample_book.sh"
make_epub_sample_book "$mzs"
"$mzs" export book.mzs --epub 书.epub > /dev/null 2>&1

"$mzs" new new.mzs > /dev/null
"$mzs" import new.mzs 书.epub
# The same tree one level down, under the book's title.
{
  echo book
  "$mzs" tree book.mzs | cut -f3- | sed 's/^/  /'
} > expected.txt
"$mzs" tree new.mzs | cut -f3- | cmp expected.txt -
# The same text per entry (line breaks aside) for the rich text and the web pages (a
# page's text is its body's: the title the imported page takes from the caption is not
# part of it).
"$mzs" tree book.mzs | while IFS=$'\t' read -r index kind caption; do
  case "$kind" in
    rich-text | web-page) ;;
    *) continue ;;
  esac
  original=$("$mzs" text book.mzs "$index" | tr -d ' \n\t\r')
  imported=$("$mzs" text new.mzs $((index + 1)) | tr -d ' \n\t\r')
  test "$original" = "$imported" || {
    echo "entry $index ($caption): '$original' became '$imported'"
    exit 1
  }
done
# The web page's pictures and stylesheet are in its files folder again.
mkdir page
"$mzs" extract new.mzs 2 -o page > /dev/null
test "$(find page -name '*.gif' | wc -l)" = 1
test "$(find page -name '*.png' | wc -l)" = 1
grep -rq 'url("[0-9].png")' page --include='*.css'

# Hostile books: each refused with a message, nothing written, the book unchanged.
python3 - << 'EOF'
import struct, zipfile
def book(name, entries, stored_extra=()):
    with zipfile.ZipFile(name, 'w', zipfile.ZIP_DEFLATED) as archive:
        archive.writestr(zipfile.ZipInfo('mimetype'), 'application/epub+zip')
        for entry, data in entries:
            archive.writestr(entry, data)
book('parent.epub', [('../escaped.txt', 'x')])
book('absolute.epub', [('/tmp/absolute-escaped.txt', 'x')])
book('nested.epub', [('inner.zip', open('书.epub', 'rb').read())])
# 1 GB declared in a tiny archive: the sizes in both headers say so.
book('bomb.epub', [('big.txt', 'x' * 100)])
data = bytearray(open('bomb.epub', 'rb').read())
name_local = data.find(b'big.txt')
name_central = data.find(b'big.txt', name_local + 1)
local = data.rfind(b'PK\x03\x04', 0, name_local)
central = data.rfind(b'PK\x01\x02', 0, name_central)
data[local + 22:local + 26] = struct.pack('<I', 1 << 30)
data[central + 24:central + 28] = struct.pack('<I', 1 << 30)
open('bomb.epub', 'wb').write(bytes(data))
with zipfile.ZipFile('many.epub', 'w', zipfile.ZIP_STORED) as archive:
    for i in range(100001):
        archive.writestr(f'f{i}', '')
EOF
test "$(stat -c %s bomb.epub)" -lt 1024
"$mzs" tree new.mzs > before.txt
cp new.mzs before.mzs
for hostile in parent absolute nested bomb many; do
  if "$mzs" import new.mzs $hostile.epub 2> told.txt; then
    echo "$hostile.epub was imported"
    exit 1
  fi
  grep -q '拒绝' told.txt || {
    echo "$hostile.epub: no clear message:"
    cat told.txt
    exit 1
  }
  cmp before.mzs new.mzs
done
test -z "$(find "$work" /tmp -maxdepth 3 -name '*escaped.txt' 2> /dev/null)"
echo "EPUB import OK"
