#!/usr/bin/env bash
# What the real tool says when something is wrong: one form ("mzs: " and the message in
# Chinese, also for the argument parser's refusals), nothing on standard output, and
# the exit code (2 for wrong arguments, 1 for a command that could not be done). A file
# that is no book is called so, with the reason; "damaged" is kept for books.
set -euo pipefail
mzs=$1
. "$(dirname "${BASH_SOURCE[0]}")/../support/own_folder.sh"
cd "$work"

printf '{\rtf1 hello}' > a.rtf
"$mzs" new book.mzs
"$mzs" add book.mzs a.rtf
printf 'abcdefg' > seven.txt
: > empty
# A picture of 2000 bytes whose bytes at 940 read as an executable's book locator.
{ printf '\xff\xd8\xff\xe0'; head -c 936 /dev/zero; printf '\x00\x10\x00\x00\x00\x00\x01\x00\x00\x00\x00\x00\x01\x00\x00\x00'; head -c 1044 /dev/zero; } > photo.jpg
# An executable of the Windows form whose locator points beyond its end: a book cut off.
{ printf 'MZ'; head -c 938 /dev/zero; printf '\x00\x10\x00\x00\x00\x00\x01\x00\x00\x00\x00\x00\x01\x00\x00\x00'; head -c 100 /dev/zero; } > reader.exe
head -c -300 book.mzs > cut.mzs
mkdir folder

# exit code | expected stderr text | arguments
cases=(
  "2|Usage: mzs|"
  "2|mzs: 多余或不认识的参数: --bogus|--bogus"
  "2|mzs: 缺少参数: BOOK|info"
  "2|mzs: BOOK: 文件不存在: nothing.mzs|info nothing.mzs"
  "2|mzs: BOOK: 是文件夹，不是文件: folder|tree folder"
  "2|mzs: N: 目录号不能是负数: -1|text book.mzs -1"
  "2|mzs: N: 目录号不能是负数: -3|extract book.mzs -3"
  "2|mzs: N: 目录号应是整数: one|text book.mzs one"
  "2|mzs: --under: 目录号不能是负数: -1|mv book.mzs 0 --under -1"
  "2|mzs: 这些选项不能一起使用|mv book.mzs 0 --under 0 --before 0"
  "2|mzs: 没有目录 5（这本书有 1 个目录）|text book.mzs 5"
  "2|mzs: 没有目录 5（这本书有 1 个目录）|rename book.mzs 5 x"
  "2|mzs: mv 需要 --under、--before 或 --after|mv book.mzs 0"
  "2|mzs: 没有这个属性: colour|set book.mzs 0 colour=red"
  "2|mzs: icon 的值不对: \"21\"|set book.mzs 0 icon=21"
  "2|mzs: 请指明哪个密码|passwd book.mzs"
  "2|mzs: folder: 是文件夹。mzs add 只添加文件；整个文件夹请用 mzs import 导入|add book.mzs a.rtf folder"
  "1|mzs: seven.txt: 不是mzs文件：文件太短，没有完整的文件头（7字节）|info seven.txt"
  "1|mzs: empty: 不是mzs文件：文件太短，没有完整的文件头（0字节）|tree empty"
  "1|mzs: photo.jpg: 不是mzs文件：没有mzs图书标记|info photo.jpg"
  "1|mzs: 不是mzs文件：文件太短|rename seven.txt 0 x"
  "1|mzs: reader.exe: 文件已经被破坏，不能正常使用，请与制作者联系|info reader.exe"
  "1|mzs: cut.mzs: 文件数据校验出错|verify cut.mzs"
  "1|mzs: 文件已存在: book.mzs（用 --force 替换它）|new book.mzs"
  "2|mzs: STATE: 只能是 on、off 之一: yes|bigfile book.mzs yes"
  "2|mzs: --to: 只能是 web、text、rtf、word 之一: rich-text|convert book.mzs 0 --to rich-text"
  "2|mzs: --mode: 只能是 browse、readonly、normal 之一: read|publish-exe book.mzs x --mode read"
  "2|mzs: --icon: 文件不存在: nothing.png|publish-exe book.mzs x --icon nothing.png"
  "2|mzs: --level: 应是 1 到 255 之间的整数: 0|upgrade-file book.mzs x.wsj --level 0"
  "2|mzs: WORKING-FOLDER: 是文件，不是文件夹: seven.txt|recover seven.txt out.mzs"
  "1|mzs: 找不到阅读程序: $work/alone/mzbook|PUBLISH-ALONE"
)
# A tool copied away from its reader program says what is missing when it publishes.
mkdir alone
cp "$mzs" alone/mzs
for case in "${cases[@]}"; do
  IFS='|' read -r code text arguments <<< "$case"
  cp book.mzs before.mzs
  set +e
  if [ "$arguments" = PUBLISH-ALONE ]; then
    alone/mzs publish-exe book.mzs x < /dev/null > out.txt 2> err.txt
  else
    # shellcheck disable=SC2086
    "$mzs" $arguments < /dev/null > out.txt 2> err.txt
  fi
  got=$?
  set -e
  fail() { echo "mzs $arguments: $1"; cat err.txt; exit 1; }
  test "$got" = "$code" || fail "exit $got, expected $code"
  grep -qF -- "$text" err.txt || fail "expected: $text"
  test ! -s out.txt || fail "wrote on standard output"
  test "$(grep -cF -- "$text" err.txt)" = 1 || fail "said it more than once"
  cmp -s book.mzs before.mzs || fail "changed the book"
  if [ -n "$arguments" ]; then
    # One form: every line "mzs: ..." in Chinese, none of the parser's English.
    if grep -v '^mzs: ' err.txt; then fail "a line without the mzs: prefix"; fi
    if grep -E 'required|not expected|does not exist|Could not convert|excludes|damaged|FAILED|not in range' err.txt; then
      fail "English from the parser"
    fi
  fi
  if [ "$text" != "${text/不是mzs文件/}" ] && grep -q '破坏' err.txt; then
    fail "a file that is no book called damaged"
  fi
done
echo "messages OK"
