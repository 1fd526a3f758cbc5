#!/usr/bin/env bash
# Publishing speed against a peer outliner: the same content (COUNT entries of GBK
# rich text, about SIZE bytes of text each) made as our book and as a
# CherryTree document, then text export and web site export timed for both, the
# help-file build split into our part and chmcmd's, and the EPUB export's time and
# peak memory. Both sides hold the entries at one level.
#
#   bench/publish_speed.sh [--side ours|peer|both] [--times FILE] [--limit SECONDS]
#                          MZS [COUNT=30000] [SIZE=3300]
#
# --side runs one side only (the peer side does not use MZS): the peer is slow on large
#   documents, so its runs can be started early in the background and ours later.
# --times appends one line per measured export to FILE:
#     SIDE TASK COUNT WALL_SECONDS CPU_SECONDS
#   CPU seconds are user + system time of the whole process tree (every child that
#   was waited for), which a loaded machine disturbs less than wall clock. A run over
#   the limit is recorded as "timeout". When FILE holds both sides' lines for a task
#   and count, the ratios are printed (by whichever run finishes last).
# --limit stops each single export after SECONDS (default 7200).
#
# CherryTree (Debian package cherrytree, installed by scripts/setup) runs headless
# under xvfb-run; without it only our figures are printed.
set -euo pipefail
side=both
times=
limit=7200
while [[ $# -gt 0 && $1 == --* ]]; do
  case $1 in
    --side) side=$2 ;;
    --times) times=$(realpath -m "$2") ;;
    --limit) limit=$2 ;;
    *) echo "unknown option $1" >&2; exit 2 ;;
  esac
  shift 2
done
case $side in ours | peer | both) ;; *) echo "--side: ours, peer or both" >&2; exit 2 ;; esac
mzs=$(realpath -m "$1")
count=${2:-30000}
size=${3:-3300}
[[ -n $times ]] || times=$(mktemp)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
export XDG_CONFIG_HOME=$work/config

# The same texts for both sides: RTF files for our book, one .ctd document for the peer
# (each side makes only what it uses; the seed makes both runs' texts the same).
python3 - "$count" "$size" "$side" << 'PY'
import os, random, sys
from xml.sax.saxutils import escape, quoteattr
count, size, side = int(sys.argv[1]), int(sys.argv[2]), sys.argv[3]
random.seed(7)
words = ["电子书", "目录", "文档", "发布", "网站", "文本", "章节", "内容", "测试", "速度"]
ours, peer = side in ("ours", "both"), side in ("peer", "both")
if ours:
    os.makedirs("src", exist_ok=True)
ctd = open("peer.ctd", "w", encoding="utf-8") if peer else None
if ctd:
    ctd.write('<?xml version="1.0" encoding="UTF-8"?>\n<cherrytree>\n')
for i in range(count):
    text = ""
    while len(text.encode("gbk")) < size:
        text += "".join(random.choice(words) for _ in range(20)) + "。\n"
    if ours:
        body = "\\par ".join("".join("\\'%02x" % b for b in line.encode("gbk"))
                             for line in text.splitlines())
        with open(f"src/{i:05d}.rtf", "w") as f:
            f.write("{\\rtf1\\ansi\\ansicpg936 \\f0 " + body + "\\par}")
    if ctd:
        ctd.write(f'<node name={quoteattr(f"第{i:05d}节")} unique_id="{i + 1}" '
                  'prog_lang="custom-colors" tags="" readonly="0" custom_icon_id="0" '
                  'is_bold="0" foreground="" ts_creation="0" ts_lastsave="0">'
                  f'<rich_text>{escape(text)}</rich_text></node>\n')
if ctd:
    ctd.write('</cherrytree>\n')
PY

# Runs one export under the limit and records its wall and CPU seconds. A failing
# command stops the bench (a failure is fast, and its time would be read as speed).
measure() {
  local who=$1 task=$2
  shift 2
  local status=0
  /usr/bin/time -f "%e %U %S" -o "$work/time" \
    timeout --kill-after=60 "$limit" "$@" > "$work/last.log" 2>&1 || status=$?
  if [[ $status -eq 124 || $status -eq 137 ]]; then
    echo "$who $task $count timeout timeout" >> "$times"
    echo "$who: $task export over the ${limit}s limit"
    return
  fi
  if [[ $status -ne 0 ]]; then
    echo "failed: $*" >&2
    cat "$work/last.log" >&2
    exit 1
  fi
  local wall user sys
  read -r wall user sys < <(tail -n 1 "$work/time")
  local cpu
  cpu=$(echo "$user + $sys" | bc)
  echo "$who $task $count $wall $cpu" >> "$times"
  echo "$who: $task export ${wall}s wall, ${cpu}s CPU"
}

if [[ $side != peer ]]; then
  # Our book: the same entries, stored in one run (one save).
  "$mzs" new book.mzs
  "$mzs" add book.mzs src/*.rtf
  echo "book: $(stat -c %s book.mzs) bytes, $("$mzs" tree book.mzs | wc -l) entries"
  measure ours text "$mzs" export book.mzs --text out.txt
  measure ours site "$mzs" export book.mzs --site site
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
  cat > stand-in/chmcmd << STAND_IN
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
fi

if [[ $side != ours ]]; then
  if command -v cherrytree > /dev/null; then
    measure peer text xvfb-run -a cherrytree peer.ctd -t peer-text
    measure peer site xvfb-run -a cherrytree peer.ctd -x peer-html
  else
    echo "cherrytree is not installed: no peer figures"
  fi
fi

# Ratios (peer / ours) for every task and count both sides have figures for; the last
# line recorded for a side wins.
awk '
  { key = $2 " " $3; wall[$1, key] = $4; cpu[$1, key] = $5; keys[key] = 1 }
  END {
    for (k in keys) {
      if (!(("ours", k) in wall) || !(("peer", k) in wall)) continue
      split(k, p, " ")
      if (wall["peer", k] == "timeout") {
        printf "ratio (peer / ours), %s export, %s entries: peer over the limit\n", p[1], p[2]
        continue
      }
      w = wall["ours", k] > 0 ? sprintf("%.1fx", wall["peer", k] / wall["ours", k]) : "n/a"
      c = cpu["ours", k] > 0 ? sprintf("%.1fx", cpu["peer", k] / cpu["ours", k]) : "n/a"
      printf "ratio (peer / ours), %s export, %s entries: wall %s, CPU %s\n", p[1], p[2], w, c
    }
  }' "$times"
