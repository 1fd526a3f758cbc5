#!/usr/bin/env bash
# `mzs publish-exe` makes an e-book executable from a three-level book: a copy of the
# reader program with the book appended. readelf lists the carried-book section; the
# reading commands give on the executable what they give on the book; the reader
# program itself is unchanged and the executable carries the book alone (the book file
# may be gone). A truncated executable, a locator past the end or inside the program,
# and a zeroed locator are refused with their reasons.
#   executable.sh MZS MZBOOK
set -euo pipefail
mzs=$1
reader=$2
. "$(dirname "${BASH_SOURCE[0]}")/../support/own_folder.sh"
cd "$work"
export TMPDIR=$work XDG_CONFIG_HOME=$work/config

mkdir src
printf '{\\rtf1\\ansicpg936 \\f0 \\'"'"'d6\\'"'"'d0 text}' > src/说明.rtf
printf '\xFF\xD8\xFF\xE0 jpeg' > src/照片.jpg
head -c 200000 /dev/urandom > src/数据.bin
"$mzs" new book.mzs
"$mzs" add book.mzs src/说明.rtf src/数据.bin
"$mzs" add book.mzs --under 0 src/照片.jpg
"$mzs" add book.mzs --under 1 src/说明.rtf
reader_sum=$(md5sum < "$reader")

printf '\x89PNG\r\n\x1a\n icon' > icon.png
"$mzs" publish-exe book.mzs out/书.exe --template "$reader" --icon icon.png 2> err.txt && exit 1
grep -q '另存' err.txt  # a target folder that does not exist is refused
mkdir out
"$mzs" publish-exe book.mzs out/书.exe --template "$reader" --icon icon.png
test -x out/书.exe
test "$(md5sum < "$reader")" = "$reader_sum"
test "$(ls -A out)" = 书.exe  # no temporary file left
readelf -S out/书.exe > sections.txt
grep -q '\.mzbook\.book' sections.txt
# The program part is the reader byte for byte, apart from the slot.
size=$(stat -c %s "$reader")
read -r slot_hex size_hex < <(readelf -SW "$reader" |
  sed -n 's/.*\.mzbook\.book *PROGBITS *[0-9a-f]* \([0-9a-f]*\) \([0-9a-f]*\).*/\1 \2/p')
slot_offset=$((16#$slot_hex))
slot_size=$((16#$size_hex))
cmp <(head -c "$slot_offset" "$reader") <(head -c "$slot_offset" out/书.exe)
tail_at=$((slot_offset + slot_size))
cmp <(tail -c +"$((tail_at + 1))" "$reader") <(head -c "$size" out/书.exe | tail -c +"$((tail_at + 1))")

mv book.mzs kept.mzs  # the executable carries its own copy
for command in "tree @" "text @ 0" "text @ 2" "verify @" "search @ 说明"; do
  "$mzs" ${command/@/out/书.exe} | sed 's|out/书.exe|FILE|g' > exe.txt
  "$mzs" ${command/@/kept.mzs} | sed 's|kept.mzs|FILE|g' > book.txt
  diff -u book.txt exe.txt
done
"$mzs" info out/书.exe > info.txt
grep -q '^opening mode: .*(browse)' info.txt
for entry in 0 1 2 3; do
  rm -rf x y
  "$mzs" extract out/书.exe "$entry" -o x/ > /dev/null
  "$mzs" extract kept.mzs "$entry" -o y/ > /dev/null
  diff -r x y
done
"$mzs" extract out/书.exe 3 -o d.bin > /dev/null
cmp src/数据.bin d.bin

# --mode, and publishing from an executable takes only its program part.
"$mzs" publish-exe out/书.exe again.exe --template out/书.exe --mode normal
"$mzs" info again.exe > info.txt
grep -q '^opening mode: .*(normal)' info.txt
test "$(stat -c %s again.exe)" -lt "$(($(stat -c %s out/书.exe) + 100000))"
"$mzs" tree again.exe | diff - <("$mzs" tree kept.mzs)
# --branch carries one entry with its sub-entries, the same branch `mzs branch` writes,
# documents byte for byte.
"$mzs" publish-exe kept.mzs branch.exe --template "$reader" --branch 0
"$mzs" branch kept.mzs 0 branch.mzs
"$mzs" tree branch.exe | sed 's|branch.exe|FILE|g' |
  diff - <("$mzs" tree branch.mzs | sed 's|branch.mzs|FILE|g')
test "$("$mzs" tree branch.exe | grep -c .)" -lt "$("$mzs" tree kept.mzs | grep -c .)"
for entry in 0 1 2; do
  rm -rf x y
  "$mzs" extract branch.exe "$entry" -o x/ > /dev/null
  "$mzs" extract kept.mzs "$entry" -o y/ > /dev/null
  diff -r x y
done
# A command that changes a book leaves an executable alone.
"$mzs" mkdir again.exe 新目录 2> err.txt && exit 1
grep -q '可执行文件' err.txt
"$mzs" tree again.exe | diff - <("$mzs" tree kept.mzs)
# The target may not be the reader itself.
cp "$reader" own
"$mzs" publish-exe kept.mzs own --template own 2> err.txt && exit 1
cmp own "$reader"

# The reader program without a book, and damaged executables.
refused() {  # file, expected words of the message
  if "$mzs" info "$1" > /dev/null 2> err.txt; then
    echo "accepted: $1" >&2
    exit 1
  fi
  grep -q "$2" err.txt || { cat err.txt >&2; exit 1; }
}
refused "$reader" '没有携带图书'
exe_size=$(stat -c %s out/书.exe)
head -c "$((exe_size - 1000))" out/书.exe > truncated.exe
refused truncated.exe '超出了文件末尾'
locator=$((slot_offset + 16))
patch32() {  # file, offset, value
  printf "$(printf '\\x%02x\\x%02x\\x%02x\\x%02x' $(($3 & 255)) $(($3 >> 8 & 255)) \
    $(($3 >> 16 & 255)) $(($3 >> 24 & 255)))" | dd of="$1" bs=1 seek="$2" conv=notrunc status=none
}
cp out/书.exe past.exe
patch32 past.exe $((locator + 12)) 4000000000
refused past.exe '超出了文件末尾'
cp out/书.exe inside.exe
patch32 inside.exe $((locator + 4)) 64
refused inside.exe '与程序本身重叠'
cp out/书.exe zeroed.exe
dd if=/dev/zero of=zeroed.exe bs=1 seek="$locator" count=16 conv=notrunc status=none
refused zeroed.exe '没有携带图书'
head -c 2000 out/书.exe > stub.exe
refused stub.exe '节表不完整'
echo ok
