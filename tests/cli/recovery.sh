#!/usr/bin/env bash
# A program killed (SIGKILL) after a save and further edits leaves a working folder from
# which `mzs recover` rebuilds the saved book: it verifies, has the saved catalogue and
# every saved document, and the working folder is only read. `mzs backup` copies a
# sound book to its dated backup and refuses a damaged one.
set -euo pipefail
mzs=$1
edit_then_die=$2
. "$(dirname "${BASH_SOURCE[0]}")/../support/own_folder.sh"
cd "$work"
mkdir root

set +e
folder=$("$edit_then_die" "$work/root" book.mzs)
status=$?
set -e
test "$status" -eq 137  # killed by SIGKILL
test -d "$folder"
"$mzs" verify book.mzs > /dev/null
snapshot() { (cd "$folder" && find . -type f -exec sha1sum {} + | sort); }
before=$(snapshot)

test "$("$mzs" recover "$folder" recovered.mzs)" = recovered.mzs
"$mzs" verify recovered.mzs > /dev/null
"$mzs" tree book.mzs > saved.txt
"$mzs" tree recovered.mzs > recovered.txt
diff -u saved.txt recovered.txt
test "$(wc -l < recovered.txt)" -eq 4  # the entry added after the save is not there
for entry in 0 1 2 3; do
  "$mzs" extract book.mzs "$entry" -o "saved/$entry.rtf" > /dev/null
  "$mzs" extract recovered.mzs "$entry" -o "recovered/$entry.rtf" > /dev/null
  cmp "saved/$entry.rtf" "recovered/$entry.rtf"
done
test "$(snapshot)" = "$before"

# Never over an existing file; a folder without a working backup is refused.
cp recovered.mzs kept.mzs
if "$mzs" recover "$folder" kept.mzs 2> refused.txt; then exit 1; fi
grep -q 'kept.mzs' refused.txt
cmp recovered.mzs kept.mzs
mkdir empty
if "$mzs" recover empty other.mzs 2> /dev/null; then exit 1; fi
test ! -e other.mzs

# Backups on request: dated, beside the book in 备份文件 (or in --folder).
backup=$("$mzs" backup book.mzs)
test "$backup" = "备份文件/book$(date +%Y-%m-%d)#.bak1"
cmp book.mzs "$backup"
test "$("$mzs" backup book.mzs --folder elsewhere)" = "elsewhere/book$(date +%Y-%m-%d)#.bak1"
cp book.mzs damaged.mzs
printf 'X' | dd of=damaged.mzs bs=1 seek=300 conv=notrunc 2> /dev/null
if "$mzs" backup damaged.mzs 2> /dev/null; then exit 1; fi
test ! -e "备份文件/damaged$(date +%Y-%m-%d)#.bak1"
echo "recovery and backups OK"
