#!/usr/bin/env bash
# Book passwords with the real tool: `mzs passwd` sets an open password that every
# command then asks for (here on standard input); `mzs info` shows the block's form;
# a wrong password, a wrong old password and a flipped byte in the block are refused,
# and a refused change leaves the book byte for byte as it was. Every password is
# asked once, in the order `mzs passwd --help` gives. A read-only or browse-mode book
# asks for its edit password before every command that changes it.
set -euo pipefail
mzs=$1
set_opening_mode=$2
. "$(dirname "${BASH_SOURCE[0]}")/../support/own_folder.sh"
cd "$work"

# Whether a command's output has a line matching PATTERN. The output is read whole
# first: with `| grep -q`, grep may leave after the first match while the command still
# writes, and the command's SIGPIPE fails the pipeline under pipefail.
has_line() {
  local pattern=$1 output
  shift
  output=$("$@") && grep -q -- "$pattern" <<< "$output"
}

printf '{\\rtf1 hello}' > a.rtf
"$mzs" new book.mzs
"$mzs" add book.mzs a.rtf > /dev/null
printf 'k3y\nk3y\n' | "$mzs" passwd book.mzs --open 2> /dev/null

# Right password: the commands work; info shows the verifier's form.
printf 'k3y\n' | "$mzs" info book.mzs 2> /dev/null > info.txt
grep -q '^open password: *form 0x51 (pbkdf2-sha256)$' info.txt
grep -q '^edit password: *none$' info.txt
test "$(printf 'k3y\n' | "$mzs" tree book.mzs 2> /dev/null)" = "$(printf '0\trich-text\ta')"

# Wrong password, or none at all: refused.
if printf 'K3Y\n' | "$mzs" info book.mzs > /dev/null 2> err.txt; then exit 1; fi
grep -q '输入密码错误!!!' err.txt
if "$mzs" tree book.mzs < /dev/null > /dev/null 2>&1; then exit 1; fi

# A password is never a command-line argument.
if "$mzs" passwd book.mzs --open k3y < /dev/null > /dev/null 2>&1; then exit 1; fi

# A wrong open password is said once, in the tool's form, and changes no byte.
cp book.mzs before.mzs
if printf 'wrong\nnew\nnew\n' | "$mzs" passwd book.mzs --open 2> err.txt; then exit 1; fi
test "$(grep -c '输入密码错误!!!' err.txt)" = 1
grep -qx 'mzs: 输入密码错误!!!' err.txt
cmp book.mzs before.mzs
# New passwords that differ change no byte either.
if printf 'k3y\nnew\nNEW\n' | "$mzs" passwd book.mzs --open 2> err.txt; then exit 1; fi
grep -qx 'mzs: 两次输入的密码不一致!' err.txt
cmp book.mzs before.mzs

# One flipped byte in the block (header bytes 130..149) refuses the book.
for at in 130 137 149; do
  cp book.mzs bad.mzs
  byte=$(od -An -tu1 -j "$at" -N1 bad.mzs)
  printf "\\$(printf '%03o' $((byte ^ 1)))" | dd of=bad.mzs bs=1 seek="$at" conv=notrunc status=none
  cmp -s book.mzs bad.mzs && exit 1
  if printf 'k3y\n' | "$mzs" info bad.mzs > /dev/null 2>&1; then exit 1; fi
done

# The open password is asked once (it is also the old one); the lines are those the
# help gives. Changing it prints nothing on standard output.
test -z "$(printf 'k3y\nn3w\nn3w\n' | "$mzs" passwd book.mzs --open 2> err.txt)"
test "$(grep -c '打开图书密码' err.txt)" = 1
if grep -q '旧密码' err.txt; then exit 1; fi
printf 'n3w\n' | has_line '^open password: *form' "$mzs" info book.mzs 2> /dev/null
# An empty new password clears it: no question any more.
printf 'n3w\n\n\n' | "$mzs" passwd book.mzs --open 2> /dev/null
has_line '^open password: *none$' "$mzs" info book.mzs < /dev/null

# The edit password. On a normal-mode book it protects nothing: commands change the
# book without it.
printf 'ed1t\ned1t\n' | "$mzs" passwd book.mzs --edit 2> /dev/null
has_line '^edit password: *form' "$mzs" info book.mzs < /dev/null
"$mzs" rename book.mzs 0 normal < /dev/null
# On a read-only or browse-mode book every changing command asks for it first: a wrong
# one or none at all changes no byte, the right one lets the command through.
for mode in read-only browse; do
  cp book.mzs locked.mzs
  "$set_opening_mode" locked.mzs "$mode"
  cp locked.mzs before.mzs
  for command in "rename locked.mzs 0 x" "mkdir locked.mzs y" "rm locked.mzs 0" \
                 "mv locked.mzs 0 --before 0" "sort locked.mzs" "set locked.mzs 0 icon=3" \
                 "add locked.mzs a.rtf" "passwd locked.mzs --reading"; do
    # shellcheck disable=SC2086
    if printf 'wrong\n' | "$mzs" $command > /dev/null 2> err.txt; then
      echo "$mode: $command went through with a wrong edit password"; exit 1
    fi
    grep -qx 'mzs: 输入密码错误!!!' err.txt
    # shellcheck disable=SC2086
    if "$mzs" $command < /dev/null > /dev/null 2>&1; then
      echo "$mode: $command went through without the edit password"; exit 1
    fi
    cmp locked.mzs before.mzs
  done
  printf 'ed1t\n' | "$mzs" rename locked.mzs 0 unlocked 2> err.txt
  grep -q 'unlocked' <("$mzs" tree locked.mzs)
  # Saved as the desktop program saves an unlocked book: in normal mode, and mzs says so.
  grep -qx "mzs: locked.mzs: 已解除只读或浏览模式，保存为正常模式" err.txt
  has_line '^opening mode: *正常' "$mzs" info locked.mzs
  "$set_opening_mode" locked.mzs "$mode"
  # Reading needs no edit password, and neither does printing the properties.
  "$mzs" set locked.mzs 0 < /dev/null > /dev/null
done
# The old edit password of a locked book is the one just given: asked once.
cp book.mzs locked.mzs
"$set_opening_mode" locked.mzs read-only
printf 'ed1t\n\n\n' | "$mzs" passwd locked.mzs --edit 2> err.txt
test "$(grep -c -- '-修改文书' err.txt)" = 1
if grep -q '旧密码' err.txt; then exit 1; fi
has_line '^edit password: *none$' "$mzs" info locked.mzs < /dev/null

# The help says what passwords are, what the edit password protects and the lines
# read from standard input.
has_line 'do not encrypt' "$mzs" --help
"$mzs" passwd --help > help.txt
grep -q 'do not encipher' help.txt
grep -q 'the edit password protects nothing there' help.txt
grep -q '1. the open password' help.txt
grep -q "printf 'old.nnew.nnew.n' | mzs passwd book.mzs --open" help.txt
echo "passwords OK"
