#!/usr/bin/env bash
# Book passwords with the real tool: `mzs passwd` sets an open password that every
# command then asks for (here on standard input); `mzs info` shows the block's form;
# a wrong password, a wrong old password and a flipped byte in the block are refused,
# and a refused change leaves the book byte for byte as it was.
set -euo pipefail
mzs=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

printf '{\\rtf1 hello}' > a.rtf
"$mzs" new book.mzs
"$mzs" add book.mzs a.rtf > /dev/null
printf 'k3y\nk3y\n' | "$mzs" passwd book.mzs --open 2> /dev/null

# Right password: the commands work; info shows the verifier's form.
printf 'k3y\n' | "$mzs" info book.mzs 2> /dev/null > info.txt
grep -q '^open password: *form 0x51 (pbkdf2-sha256)$' info.txt
grep -q '^edit password: *none$' info.txt
test "$(printf 'k3y\n' | "$mzs" tree book.mzs 2> /dev/null)" = "$(printf '0\t0\ta')"

# Wrong password, or none at all: refused.
if printf 'K3Y\n' | "$mzs" info book.mzs > /dev/null 2> err.txt; then exit 1; fi
grep -q '输入密码错误!!!' err.txt
if "$mzs" tree book.mzs < /dev/null > /dev/null 2>&1; then exit 1; fi

# A password is never a command-line argument.
if "$mzs" passwd book.mzs --open k3y < /dev/null > /dev/null 2>&1; then exit 1; fi

# A wrong old password changes no byte.
cp book.mzs before.mzs
if printf 'k3y\nwrong\nnew\nnew\n' | "$mzs" passwd book.mzs --open 2> err.txt; then exit 1; fi
grep -q '输入打开文档密码错误!' err.txt
cmp book.mzs before.mzs

# One flipped byte in the block (header bytes 130..149) refuses the book.
for at in 130 137 149; do
  cp book.mzs bad.mzs
  byte=$(od -An -tu1 -j "$at" -N1 bad.mzs)
  printf "\\$(printf '%03o' $((byte ^ 1)))" | dd of=bad.mzs bs=1 seek="$at" conv=notrunc status=none
  cmp -s book.mzs bad.mzs && exit 1
  if printf 'k3y\n' | "$mzs" info bad.mzs > /dev/null 2>&1; then exit 1; fi
done

# The right old password and an empty new one clear it: no question any more.
printf 'k3y\nk3y\n\n\n' | "$mzs" passwd book.mzs --open 2> /dev/null
"$mzs" info book.mzs < /dev/null | grep -q '^open password: *none$'

# The help says what passwords are.
"$mzs" --help | grep -q 'do not encrypt'
echo "passwords OK"
