#!/usr/bin/env bash
# `mzs text BOOK N` on a large book against `cat` of the same entry's document as
# extracted: COUNT entries of GBK rich text (about SIZE bytes of text each) are stored
# in one book, then the middle entry's plain text is printed RUNS times, each run paired
# with a cat of its extracted RTF; the medians and the median of the pairs' ratios are
# printed.
#
#   bench/text_speed.sh MZS [COUNT=30000] [SIZE=3300] [RUNS=9]
set -euo pipefail
mzs=$(realpath "$1")
count=${2:-30000}
size=${3:-3300}
runs=${4:-9}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
export TMPDIR=$work XDG_CONFIG_HOME=$work/config

python3 - "$count" "$size" << 'PY'
import os, random, sys
count, size = int(sys.argv[1]), int(sys.argv[2])
random.seed(7)
words = ["电子书", "目录", "文档", "发布", "网站", "文本", "章节", "内容", "测试", "速度"]
os.makedirs("src", exist_ok=True)
for i in range(count):
    text = ""
    while len(text.encode("gbk")) < size:
        text += "".join(random.choice(words) for _ in range(20)) + "。\n"
    body = "\\par ".join("".join("\\'%02x" % b for b in line.encode("gbk"))
                         for line in text.splitlines())
    with open(f"src/{i:05d}.rtf", "w") as f:
        f.write("{\\rtf1\\ansi\\ansicpg936{\\fonttbl{\\f0 SimSun;}}\\f0 " + body + "\\par}")
PY
"$mzs" new book.mzs > /dev/null
"$mzs" add book.mzs src/*.rtf > /dev/null
entry=$((count / 2))
"$mzs" extract book.mzs "$entry" -o document.rtf > /dev/null
echo "book: $(stat -c %s book.mzs) bytes, $count entries; entry $entry: $(stat -c %s document.rtf) bytes of RTF"

python3 - "$mzs" "$entry" "$runs" << 'PY'
import statistics, subprocess, sys, time
mzs, entry, runs = sys.argv[1], sys.argv[2], int(sys.argv[3])
def timed(argv):
    start = time.perf_counter()
    subprocess.run(argv, stdout=subprocess.DEVNULL, check=True)
    return time.perf_counter() - start
texts, cats, ratios = [], [], []
for _ in range(runs):
    cat = timed(["cat", "document.rtf"])
    text = timed([mzs, "text", "book.mzs", entry])
    cats.append(cat); texts.append(text); ratios.append(text / cat)
print(f"mzs text: median {statistics.median(texts) * 1e3:.1f} ms; "
      f"cat of the document: median {statistics.median(cats) * 1e3:.1f} ms; "
      f"mzs text / cat: {statistics.median(ratios):.1f}x (median of {runs} pairs)")
PY
