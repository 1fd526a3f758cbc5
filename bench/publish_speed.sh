#!/usr/bin/env bash
# Publishing speed against a peer outliner: the same content (COUNT entries of GBK
# rich text, about SIZE bytes of text each) made as our book and as a
# CherryTree document, then text export and web site export timed for both in the
# same run, the help-file build split into our part and chmcmd's, and the EPUB export's
# time and peak memory. Both sides hold the entries at one level.
#
#   bench/publish_speed.sh MZS [COUNT=30000] [SIZE=3300]
#
# CherryTree (Debian package cherrytree) is installed here when missing (apt-get, as
# root); without it only our figures are printed. It runs headless under xvfb-run.
set -euo pipefail
mzs=$(realpath "$1")
count=${2:-30000}
size=${3:-3300}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

if ! command -v cherrytree > /dev/null && [[ $(id -u) -eq 0 ]]; then
  DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends cherrytree \
    > apt.log 2>&1 || echo "cherrytree could not be installed (see apt.log)"
fi

# The same texts for both sides: RTF files for our book, one .ctd document for the peer.
python3 - "$count" "$size" <<'PY'
import os, random, sys
from xml.sax.saxutils import escape, quoteattr
count, size = int(sys.argv[1]), int(sys.argv[2])
random.seed(7)
words = ["电子书", "目录", "文档", "发布", "网站", "文本", "章节", "内容", "测试", "速度"]
os.makedirs("src", exist_ok=True)
nodes = []
for i in range(count):
    text = ""
    while len(text.encode("gbk")) < size:
        text += "".join(random.choice(words) for _ in range(20)) + "。\n"
    name = f"第{i:05d}节"
    body = "".join("\\'%02x" % b for b in text.replace("\n", "").encode("gbk"))
    with open(f"src/{i:05d}.rtf", "w") as f:
        f.write("{\\rtf1\\ansi\\ansicpg936 \\f0 " + body + "\\par}")
    nodes.append((name, text))
with open("peer.ctd", "w", encoding="utf-8") as f:
    f.write('<?xml version="1.0" encoding="UTF-8"?>\n<cherrytree>\n')
    for i, (name, text) in enumerate(nodes):
        f.write(f'<node name={quoteattr(name)} unique_id="{i + 1}" prog_lang="custom-colors" '
                'tags="" readonly="0" custom_icon_id="0" is_bold="0" foreground="" '
                f'ts_creation="0" ts_lastsave="0"><rich_text>{escape(text)}</rich_text></node>\n')
    f.write('</cherrytree>\n')
PY

# Our book: the same entries, stored in one run (one save).
"$mzs" new book.mzs
"$mzs" add book.mzs src/*.rtf
echo "book: $(stat -c %s book.mzs) bytes, $("$mzs" tree book.mzs | wc -l) entries"

# Seconds a command takes; a failing command stops the bench (a failure is fast, and
# its time would be read as speed).
seconds() {
  local start end
  start=$(date +%s.%N)
  if ! "$@" > "$work/last.log" 2>&1; then
    echo "failed: $*" >&2
    cat "$work/last.log" >&2
    exit 1
  fi
  end=$(date +%s.%N)
  echo "$end - $start" | bc
}
ours_text=$(seconds "$mzs" export book.mzs --text out.txt)
ours_site=$(seconds "$mzs" export book.mzs --site site)
echo "ours: text export ${ours_text}s, site export ${ours_site}s"
# The EPUB book: time and peak memory of the whole book, and the peak memory of a
# one-entry branch of the same book (what opening the book costs): memory stays flat
# when the two are close.
peak() { /usr/bin/time -f "%e %M" -o "$work/peak" "$@" > /dev/null 2>&1; cat "$work/peak"; }
read -r epub_seconds epub_kb <<< "$(peak "$mzs" export book.mzs --epub book.epub)"
read -r _ branch_kb <<< "$(peak "$mzs" export book.mzs --epub branch.epub --under 0)"
echo "EPUB: ${epub_seconds}s, $(stat -c %s book.epub) bytes; peak memory ${epub_kb} kB" \
     "(one-entry branch of the same book: ${branch_kb} kB)"

# The help file: the whole build, and chmcmd's share measured by a stand-in first on
# PATH that times the real compiler.
real_chmcmd=$(command -v chmcmd)
mkdir stand-in
cat > stand-in/chmcmd <<STAND_IN
#!/bin/sh
start=\$(date +%s.%N)
"$real_chmcmd" "\$@"
status=\$?
echo "\$(date +%s.%N) - \$start" | bc > "$work/chmcmd-seconds"
exit \$status
STAND_IN
chmod +x stand-in/chmcmd
start=$(date +%s.%N)
PATH="$work/stand-in:$PATH" "$mzs" export book.mzs --chm book.chm > /dev/null
total=$(echo "$(date +%s.%N) - $start" | bc)
compiler=$(cat chmcmd-seconds)
echo "help file: ${total}s in all, ours $(echo "$total - $compiler" | bc)s, chmcmd ${compiler}s"

if command -v cherrytree > /dev/null; then
  peer_text=$(seconds xvfb-run -a cherrytree peer.ctd -t peer-text)
  peer_site=$(seconds xvfb-run -a cherrytree peer.ctd -x peer-html)
  echo "peer: text export ${peer_text}s, site export ${peer_site}s"
  echo "ratio (peer / ours): text $(echo "scale=1; $peer_text / $ours_text" | bc)x," \
       "site $(echo "scale=1; $peer_site / $ours_site" | bc)x"
fi
