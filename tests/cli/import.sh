#!/usr/bin/env bash
# `mzs import` of a folder tree: nested folders in name order, GBK and UTF-8 pages whose
# pictures lie in sub-folders and in a sibling folder, a symbolic-link loop, files that
# cannot be read, office lock and hidden files, a .docx made by LibreOffice (found by
# content search afterwards) and a .pdf. A page's reference to a private file outside
# the imported folder leaves that file out of the book. The problems are listed and
# logged; a progress bar shows on a terminal only. Then --types, --link --relative and
# --under.
set -euo pipefail
mzs=$1
. "$(dirname "${BASH_SOURCE[0]}")/../support/own_folder.sh"
cd "$work"
export XDG_CONFIG_HOME=$work/config

gbk() { printf '%s' "$1" | iconv -f UTF-8 -t GBK; }

mkdir -p src/pic src/pages src/shared src/首页.files src/深/层 private
printf 'JPEG-1' > src/pic/图一.jpg
printf 'PNG-LOGO' > src/shared/logo.png
printf 'OWN-GIF' > src/首页.files/own.gif
printf 'PRIVATE-SECRET' > private/secret.jpg
{
  printf '<html><head><meta http-equiv="Content-Type" content="text/html; charset=gb2312">'
  printf '<title>%s</title></head><body>' "$(gbk 首页标题)"
  printf '<img src="pic/%s.jpg"><img src="%s.files/own.gif">' "$(gbk 图一)" "$(gbk 首页)"
  printf '<img src="../private/secret.jpg"><img src="file://%s/private/secret.jpg">' "$work"
  printf '<a href="http:ml-3">%s</a></body></html>' "$(gbk 条目)"
} > src/首页.htm
printf '<html><head><meta charset="utf-8"><title>统一码</title></head><body>%s</body></html>' \
  '<img src="../shared/logo.png"><img src="../pic/图一.jpg">' > src/pages/utf8.htm
printf '%s\r\n' "$(gbk 深层文本)" > src/深/层/deep.txt
ln -s .. src/深/loop
ln -s nowhere src/broken.txt
mkfifo src/pipe.txt
if [[ $(id -u) != 0 ]]; then
  printf 'closed' > src/closed.txt
  chmod 000 src/closed.txt
fi
printf '%%PDF-1.4\n%%%%EOF\n' > src/a.pdf
printf 'lock' > 'src/~$lock.docx'
printf 'hidden' > src/.hidden.txt
office=0
if command -v soffice > /dev/null; then
  printf '文档里的泰山\n' > 泰山.txt
  soffice -env:UserInstallation="file://$work/profile" --headless --convert-to docx \
    --outdir src 泰山.txt > /dev/null 2>&1
  test -s src/泰山.docx
  office=1
fi

"$mzs" new book.mzs
status=0
"$mzs" import book.mzs src > out.txt 2> err.txt || status=$?
test "$status" -eq 1  # imported, with problems
test ! -s out.txt
"$mzs" verify book.mzs > /dev/null

# Folders and files in the catalogue's name order; the loop, the fifo, the dangling
# link, the lock and hidden files and the page's files folder give no entries.
word=""
[[ $office == 1 ]] && word=$'word\t  泰山\n'
diff -u <(printf '%s' $'rich-text\tsrc\nrich-text\t  深\nrich-text\t    层\n'\
$'plain-text\t      deep\nweb-page\t  首页标题\n'"$word"$'pdf\t  a\nrich-text\t  pages\n'\
$'web-page\t    统一码\nrich-text\t  pic\npicture\t    图一\nrich-text\t  shared\n'\
$'picture\t    logo\n') <("$mzs" tree book.mzs | cut -f2-)

# Every problem is named on stderr and kept in the import log.
grep -q 'src/深/loop: 符号链接构成循环' err.txt
grep -q 'src/pipe.txt: 不是普通文件' err.txt
grep -q 'src/broken.txt: 符号链接的目标不存在' err.txt
if [[ $(id -u) != 0 ]]; then grep -q 'src/closed.txt: 不能读取' err.txt; fi
test "$(grep -c 'private/secret.jpg 不在网页所在文件夹或导入的文件夹内' err.txt)" -eq 2
test -s config/MZebookset/mzimportlog.txt

# The pages come out with their pictures beside them, under new names, and with every
# other byte as it was; the private file stays out of the book.
index() { "$mzs" tree book.mzs | awk -F'\t' -v name="$1" '$3 ~ "^ *" name "$" { print $1 }'; }
mkdir gbk utf8
"$mzs" extract book.mzs "$(index 首页标题)" -o gbk/ > /dev/null
"$mzs" extract book.mzs "$(index 统一码)" -o utf8/ > /dev/null
cmp src/pic/图一.jpg gbk/首页.files/图一mz1.jpg
cmp src/首页.files/own.gif gbk/首页.files/own.gif
grep -q "src=\"$(gbk 首页).files/$(gbk 图一)mz1.jpg\"" gbk/首页.htm
grep -qF '<img src="../private/secret.jpg">' gbk/首页.htm
grep -qF 'href="http:ml-3"' gbk/首页.htm
cmp src/shared/logo.png utf8/utf8.files/logomz1.png
cmp src/pic/图一.jpg utf8/utf8.files/图一mz2.jpg
grep -q 'src="utf8.files/logomz1.png"' utf8/utf8.htm
for n in $(seq 0 12); do "$mzs" extract book.mzs "$n" -o all/ > /dev/null 2>&1 || true; done
if grep -rq PRIVATE-SECRET all gbk utf8; then exit 1; fi

# The Word document is found by its content.
if [[ $office == 1 ]]; then
  "$mzs" search book.mzs 泰山 --content | grep -q '文档里的泰山'
fi

# On a terminal: a bar of files done of all and the speed; piped: no bar at all.
mkdir many
for i in $(seq 1 3000); do printf 'text %s' "$i" > "many/t$i.txt"; done
"$mzs" new bar.mzs
script -qec "'$mzs' import bar.mzs many" /dev/null > terminal.txt
# One bar redrawn in place (carriage returns, a single line break at the end), through
# every count up to all 3 000 files.
grep -q '1500/3000 个文件' terminal.txt
grep -q '3000/3000 个文件' terminal.txt
grep -q 'MB/s' terminal.txt
test "$(grep -c '个文件' terminal.txt)" -eq 1
test "$(tr -cd '\r' < terminal.txt | wc -c)" -ge 3000
"$mzs" new piped.mzs
"$mzs" import piped.mzs many > out.txt 2> err.txt
test ! -s out.txt
test ! -s err.txt
test "$("$mzs" tree piped.mzs | wc -l)" -eq 3001

# --types takes only the named kinds; --link --relative records links inside the
# book's folder; --under puts the import under an entry.
"$mzs" new typed.mzs
"$mzs" import typed.mzs src --types htm,pdf 2> /dev/null || true
# (Folders become entries even when nothing in them is taken.)
diff -u <(printf '%s' $'src\n  深\n    层\n  首页标题\n  a\n  pages\n    统一码\n  pic\n  shared\n') \
  <("$mzs" tree typed.mzs | cut -f3)
"$mzs" new linked.mzs
"$mzs" import linked.mzs --link --relative src/a.pdf src/pic
"$mzs" import linked.mzs --under 0 src/shared
diff -u <(printf '%s' $'0\tpdf\ta\n1\trich-text\t  shared\n2\tpicture\t    logo\n'\
$'3\trich-text\tpic\n4\tpicture\t  图一\n') <("$mzs" tree linked.mzs)
# The pdf is a link, not a stored document.
if "$mzs" extract linked.mzs 0 -o linked/ 2> err.txt; then exit 1; fi
grep -q '外部链接' err.txt
echo "import OK"
