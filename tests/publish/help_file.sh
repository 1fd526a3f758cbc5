#!/usr/bin/env bash
# `mzs export --chm`: the sample book (three levels; rich text with Chinese, bold, a
# picture, an entry link and an internet link; a web page with pictures; a picture; a
# PDF) becomes a help file that Debian's CHM tools (enum_chmLib, extract_chmLib, not
# ours) list and extract: the contents tree holds every entry in catalogue order with
# its caption, the topics hold the text, the entry link leads to the linked topic, the
# pictures and the PDF come along, and an unknown kind without children stays out.
# With a web page template in the settings folder, the topics of the entries marked to
# use it are wrapped in it (its files come along, its references still lead to them);
# a frameset template wraps nothing. When chmcmd fails on the search index, the help
# file is made without search and the user is told.
set -euo pipefail
export LC_ALL=C.UTF-8
mzs=$1
command -v chmcmd > /dev/null || { echo "chmcmd is not installed"; exit 77; }
. "$(dirname "${BASH_SOURCE[0]}")/../support/own_folder.sh"
export XDG_CONFIG_HOME=$work/config
here=$(cd "$(dirname "$0")" && pwd)
cd "$work"
source "$here/sample_book.sh"
make_sample_book "$mzs"
head -c 100 /dev/urandom > 数据.bin
"$mzs" add book.mzs 数据.bin  # 5: an archive, no children: not in the help file

test "$("$mzs" export book.mzs --chm 书.chm 2> told.txt)" = 书.chm
grep -q '数据' told.txt  # named as left out
enum_chmLib 书.chm > listed.txt
for file in /0/0.htm /0/0_files/1.png /1/1.htm '/1/图集.files/a.gif' /2/2.pdf /2/2.htm \
  /3/3.jpg /3/3.htm /hhc.hhc /hhk.hhk /mzblank.htm; do
  grep -qF "$file" listed.txt || { echo "missing $file"; cat listed.txt; exit 1; }
done
! grep -q '/5/' listed.txt
extract_chmLib 书.chm out > /dev/null

# The contents: captions (cleaned) in catalogue order, nested by level.
iconv -f GBK -t UTF-8 out/hhc.hhc > hhc.txt
grep -o 'name="Name" value="[^"]*"' hhc.txt | sed 's/.*value="//; s/"$//' > names.txt
printf '%s\n' 正文 图集 手册 照片 b危险b | cmp - names.txt
grep -o 'name="Local" value="[^"]*"' hhc.txt | sed 's/.*value="//; s/"$//' > locals.txt
printf '%s\n' 0/0.htm 1/1.htm 2/2.htm 3/3.htm mzblank.htm | cmp - locals.txt
test "$(grep -c '^<UL>' hhc.txt)" = 3

# The topics: text, the bold word, the picture, the entry link to the page's topic, the
# internet link; the web page's "next" link to the PDF's topic; captions as titles.
iconv -f GBK -t UTF-8 out/0/0.htm > topic.txt
grep -q '中文正文' topic.txt
grep -q '<b>粗体</b>' topic.txt
grep -q '<title>正文</title>' topic.txt
cmp <(printf '%s' "$png" | xxd -r -p) out/0/0_files/1.png
grep -q 'href="../1/1.htm"' topic.txt
grep -q 'href="https://example.org/"' topic.txt
grep -q 'href="../2/2.htm"' out/1/1.htm
cmp 手册.pdf out/2/2.pdf
cmp 照片.jpg out/3/3.jpg
# Nothing left beside the help file.
test "$(find . -maxdepth 1 -name '.mzs-output*' | wc -l)" = 0

# The page template: entries 0 (rich text) and 3 (a picture) marked to use it.
settings=$XDG_CONFIG_HOME/MZebookset
mkdir -p "$settings/htmlmodel.files"
printf '<html><head><meta http-equiv="Content-Type" content="text/html; charset=gb2312">
<title>[文档标题]</title><link rel="stylesheet" href="htmlmodel.files/look.css"></head>
<body><h2>模板页眉 [文档标题]</h2><p class="t">网页模板正文内容</p>
<img src="htmlmodel.files/logo.gif"><a href="http://www.example.org/">外</a></body></html>' |
  iconv -f UTF-8 -t GBK > "$settings/htmlmodel.htm"
printf 'h2 { color: #336; }' > "$settings/htmlmodel.files/look.css"
cp 图集.files/a.gif "$settings/htmlmodel.files/logo.gif"
"$mzs" set book.mzs 0 web-template=1 > /dev/null
"$mzs" set book.mzs 3 web-template=1 > /dev/null
"$mzs" export book.mzs --chm 模板.chm > /dev/null 2>&1
rm -rf out && extract_chmLib 模板.chm out > /dev/null
cmp "$settings/htmlmodel.files/logo.gif" out/htmlmodel.files/logo.gif
test -f out/htmlmodel.files/look.css
for topic in 0/0 3/3; do
  iconv -f GBK -t UTF-8 out/$topic.htm > topic.txt
  caption=$(sed -n 's/.*<title>\([^<]*\)<\/title>.*/\1/p' topic.txt)
  grep -q "模板页眉 $caption" topic.txt || { echo "$topic: no template"; cat topic.txt; exit 1; }
  grep -q 'href="../htmlmodel.files/look.css"' topic.txt
  grep -q 'src="../htmlmodel.files/logo.gif"' topic.txt
  grep -q 'href="http://www.example.org/"' topic.txt
  ! grep -q '网页模板正文内容' topic.txt
done
grep -q '中文正文' <(iconv -f GBK -t UTF-8 out/0/0.htm)
grep -q 'src="3.jpg"' out/3/3.htm
! grep -q '模板页眉' <(iconv -f GBK -t UTF-8 out/1/1.htm)  # not marked

# A frameset template wraps nothing; the help file is still made.
printf '<html><frameset cols="50%%,*"><frame name="main" src="a.htm">mzebookhtm</frameset></html>' \
  > "$settings/htmlmodel.htm"
"$mzs" export book.mzs --chm 框架.chm > /dev/null 2>&1
rm -rf out && extract_chmLib 框架.chm out > /dev/null
! grep -q 'frameset' out/0/0.htm
grep -q '中文正文' <(iconv -f GBK -t UTF-8 out/0/0.htm)
rm "$settings/htmlmodel.htm"

# A compiler that fails while search is on: the help file comes without search, and
# the user is told.
mkdir stand-in
cat > stand-in/chmcmd << STAND_IN
#!/bin/sh
grep -q 'Full-text search=Yes' hhp.hhp && { echo 'search index failed'; exit 1; }
exec $(command -v chmcmd) "\$@"
STAND_IN
chmod +x stand-in/chmcmd
PATH=$work/stand-in:$PATH "$mzs" export book.mzs --chm 无搜索.chm > /dev/null 2> told.txt
grep -q '不支持搜索' told.txt
rm -rf out && extract_chmLib 无搜索.chm out > /dev/null
! test -e 'out/$FIftiMain'
test -f out/0/0.htm
echo "help file OK"
