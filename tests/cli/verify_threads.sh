#!/usr/bin/env bash
# `mzs verify` decodes on several threads and reports exactly what one thread reports:
# the same messages in the same order and the same exit status, for a sound book and
# for one with damaged entries scattered over the part of the file that the file
# checksum of a large book does not cover. Damaged data is called damaged, by entry.
set -euo pipefail
mzs=$1
. "$(dirname "${BASH_SOURCE[0]}")/../support/own_folder.sh"
cd "$work"
export TMPDIR=$work XDG_CONFIG_HOME=$work/config

# A first entry of 2.5 MB takes the book past what the checksum covers; the 80 text
# entries after it lie in the uncovered part.
head -c 2500000 /dev/urandom > big.bin
mkdir texts
for i in $(seq -w 1 80); do
  head -c 15000 /dev/urandom | base64 > "texts/$i.txt"
done
"$mzs" new book.mzs
"$mzs" add book.mzs big.bin
"$mzs" import book.mzs texts > /dev/null

# Sound: one "OK" line, whatever the threads.
"$mzs" verify --threads 1 book.mzs > one.out
"$mzs" verify --threads 5 book.mzs > five.out
"$mzs" verify book.mzs > cores.out
grep -q ': OK (82 entries)$' one.out
cmp one.out five.out
cmp one.out cores.out

# Damage: bytes overwritten at ten places among the text entries.
cp book.mzs damaged.mzs
for offset in 2600000 2650000 2700000 2760000 2800000 2870000 2900000 2950000 3000000 3100000; do
  printf 'XXXXXXXX' | dd of=damaged.mzs bs=1 seek="$offset" conv=notrunc status=none
done
status_one=0
"$mzs" verify --threads 1 damaged.mzs > one.out 2> one.err || status_one=$?
[[ $status_one -eq 1 ]]
[[ $(grep -c '^mzs: 目录 ' one.err) -ge 5 ]]
# Data that does not decode is called damaged, piece by piece, and reading such an
# entry says so too.
grep -qE '^mzs: 目录 [0-9]+（[^）]*）: 文档已损坏：' one.err
if grep -E '^mzs: 目录 ' one.err | grep -v '已损坏：'; then exit 1; fi
damaged_entry=$(grep -m1 -oE '^mzs: 目录 [0-9]+' one.err | grep -oE '[0-9]+$')
status=0
"$mzs" text damaged.mzs "$damaged_entry" > text.out 2> text.err || status=$?
[[ $status -eq 1 ]]
grep -qE "^mzs: 目录 $damaged_entry（[^）]*）: 数据已损坏：" text.err
for threads in 2 5 0; do
  echo "threads: $threads"
  status=0
  "$mzs" verify --threads "$threads" damaged.mzs > many.out 2> many.err || status=$?
  [[ $status -eq $status_one ]]
  cmp one.out many.out
  diff one.err many.err
done
