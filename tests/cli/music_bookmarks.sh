#!/usr/bin/env bash
# `mzs music` stores a WAV file made here with sox (and its bytes under another kind's
# name) as entries' music,
# gives them back byte for byte after the book was saved again and reopened, clears
# and refuses; `mzs bookmarks` adds, lists and removes entry bookmarks that survive
# reopening, also in a browse-mode book.
set -euo pipefail
mzs=$1
set_opening_mode=$2
. "$(dirname "${BASH_SOURCE[0]}")/../support/own_folder.sh"
cd "$work"

sox -n -r 8000 -c 1 tone.wav synth 0.5 sine 440
printf 'one\r\n' > 第一章.txt
printf 'two\r\n' > 第二章.txt
printf 'three\r\n' > 第三章.txt
"$mzs" new book.mzs
for name in 第一章 第二章 第三章; do
  "$mzs" add book.mzs "$name.txt"
done

[[ "$("$mzs" music book.mzs 1)" == "none	0" ]]
"$mzs" music book.mzs 1 --set tone.wav
cp tone.wav tone.mp3   # any bytes go in as they are
"$mzs" music book.mzs 2 --set tone.mp3
[[ "$("$mzs" music book.mzs 1 | cut -f1)" == wav ]]
"$mzs" music book.mzs 1 --extract out.wav
cmp tone.wav out.wav
# A later change saves the book again: the music comes from the old file then.
"$mzs" rename book.mzs 0 序章
"$mzs" music book.mzs 1 --extract again.wav
cmp tone.wav again.wav
"$mzs" music book.mzs 2 --extract out.mp3
cmp tone.mp3 out.mp3
"$mzs" verify book.mzs > /dev/null

# An existing target stays unless --force.
if "$mzs" music book.mzs 1 --extract out.mp3 2> refused.err; then
  echo "an existing file was replaced without --force" >&2
  exit 1
fi
cmp tone.mp3 out.mp3
"$mzs" music book.mzs 1 --extract out.mp3 --force
cmp tone.wav out.mp3

"$mzs" music book.mzs 1 --clear
[[ "$("$mzs" music book.mzs 1 | cut -f1)" == none ]]
if "$mzs" music book.mzs 1 --extract none.wav 2> none.err; then
  echo "extracting from an entry without music succeeded" >&2
  exit 1
fi
grep -q '该目录没有背景音乐或视频' none.err
[[ ! -e none.wav ]]
# A file of no music kind the program plays (text, Ogg) is refused.
printf 'text' > notes.txt
cp tone.wav tone.ogg
for refused in notes.txt tone.ogg; do
  if "$mzs" music book.mzs 0 --set "$refused" 2> kind.err; then
    echo "$refused was taken as music" >&2
    exit 1
  fi
  grep -q '不是可作背景音乐或视频的文件' kind.err
done
if "$mzs" music book.mzs 0 --set tone.wav --clear 2> /dev/null; then
  echo "--set with --clear was accepted" >&2
  exit 1
fi

# --- bookmarks -------------------------------------------------------------------------
[[ -z "$("$mzs" bookmarks book.mzs)" ]]
"$mzs" bookmarks book.mzs --add 2
"$mzs" bookmarks book.mzs --add 0
"$mzs" bookmarks book.mzs --add 2   # twice: listed once
printf '0\t序章\n2\t第三章\n' > expected.txt
"$mzs" bookmarks book.mzs | diff -u expected.txt -
"$mzs" verify book.mzs > /dev/null
"$mzs" bookmarks book.mzs --remove 0
printf '2\t第三章\n' > expected.txt
"$mzs" bookmarks book.mzs | diff -u expected.txt -
# A reader of a browse-mode book keeps bookmarks too.
"$set_opening_mode" book.mzs browse
"$mzs" bookmarks book.mzs --add 1
printf '1\t第二章\n2\t第三章\n' > expected.txt
"$mzs" bookmarks book.mzs | diff -u expected.txt -
"$mzs" verify book.mzs > /dev/null
if "$mzs" bookmarks book.mzs --add 9 2> /dev/null; then
  echo "a bookmark on a missing entry was accepted" >&2
  exit 1
fi
