#!/usr/bin/env bash
# Books written by a fixed sequence of `mzs` commands, with a fixed clock and a fixed
# random seed, so that two builds can be compared byte for byte: a change that must not
# alter the file format writes the same books before and after.
#
#   format_stability.sh MZS OUT [REFERENCE]
#
# writes the books into the folder OUT (made if missing); with REFERENCE, a folder an
# earlier run wrote, every book must equal its reference. Run with no REFERENCE from the
# old build, then with the old OUT as REFERENCE from the new one.
#
# The clock is frozen with libfaketime, and the random source of mzs, seeded from
# std::random_device, gets the same seed every run from fixed_random_device.cc (both
# loaded with LD_PRELOAD). Only password salts come from the system's own random bytes, so the book saved while
# it holds a password (with-password.mzs) is compared with its three 20-byte password
# blocks (header bytes 130..189), the header checksum (227) and the file checksum
# (228..231) masked, in the header and in its copy, the book's last 256 bytes. The other
# books (before the password, and after it was cleared again) compare whole.
set -euo pipefail
mzs=$(realpath "$1")
out=$(realpath -m "$2")
reference=${3:+$(realpath "$3")}
documents=$(realpath "$(dirname "$0")/../../examples/documents")

faketime=$(find /usr/lib -name libfaketime.so.1 -print -quit 2> /dev/null)
if [[ -z "$faketime" ]]; then
  echo "format_stability: libfaketime is not installed (scripts/setup installs it)" >&2
  exit 77
fi
mkdir -p "$out"
. "$(dirname "${BASH_SOURCE[0]}")/../support/own_folder.sh"
"${CXX:-c++}" -std=c++20 -shared -fPIC -o "$work/fixed_random_device.so" \
  "$(dirname "$(realpath "$0")")/fixed_random_device.cc"
cd "$work"
export TZ=UTC HOME="$work/home" XDG_CONFIG_HOME="$work/config" TMPDIR="$work/tmp"
mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$TMPDIR"

run() {  # mzs arguments...: one command at a fixed moment, with fixed random numbers
  if ! LD_PRELOAD="$faketime:$work/fixed_random_device.so" FAKETIME='2026-03-04 05:06:07' \
    "$mzs" "$@" > /dev/null 2> err.txt; then
    echo "format_stability: mzs $* failed:" >&2
    cat err.txt >&2
    return 1
  fi
}
keep() {  # name: a copy of the book as it stands now
  cp book.mzs "$out/$1.mzs"
}

printf 'MThd tune' > tune.mid
# Three mebibytes of fixed bytes: a document stored in several chunks.
python3 -c 'import sys, random; r = random.Random(7); sys.stdout.buffer.write(bytes(r.getrandbits(8) for _ in range(3 << 20)))' > 大文件.bin
run new book.mzs
run add book.mzs "$documents/前言.rtf" "$documents/春晓.htm" "$documents/示例.pdf"
run add book.mzs --under 0 "$documents/山水.png" 大文件.bin
run mkdir book.mzs 附录
run mkdir book.mzs 链接 --under 5
run mv book.mzs 3 --before 0
run rename book.mzs 0 "春晓 (诗)"
run set book.mzs 1 summary="序言的摘要" music=tune.mid icon=7 font-size=12
run set book.mzs 5 outside-file=/tmp/outside.txt
run set book.mzs 6 web-address=https://example.org/ hidden=1
run set book.mzs 5 expand=1 flip-mode=2 --with-descendants
keep catalogue
printf 'k3y\nk3y\n' | run passwd book.mzs --edit
keep with-password
printf 'k3y\n\n\n' | run passwd book.mzs --edit
run rename book.mzs 5 "附录 二"
keep final

# The masked copy of a book with a password (see the top of this file).
masked() {  # book
  local size
  size=$(stat -c %s "$1")
  python3 - "$1" "$size" << 'EOF'
import sys
data = bytearray(open(sys.argv[1], 'rb').read())
for base in (0, int(sys.argv[2]) - 256):
    for at in list(range(130, 190)) + list(range(227, 232)):
        data[base + at] = 0
sys.stdout.buffer.write(data)
EOF
}

if [[ -n "$reference" ]]; then
  for book in catalogue final; do
    cmp "$reference/$book.mzs" "$out/$book.mzs"
  done
  cmp <(masked "$reference/with-password.mzs") <(masked "$out/with-password.mzs")
  echo "format_stability: the books equal the reference"
fi
