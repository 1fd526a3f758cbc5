#!/usr/bin/env bash
# The exported site in a browser we did not write: headless Chromium opens the frames
# page from file:// with no network, draws the catalogue tree (every caption in the
# tree's DOM), shows the first entry and logs no script error. The picture goes to
# $MZ_SCREENSHOTS (site.png) when that names a folder. Skipped (77) without chromium.
set -euo pipefail
export LC_ALL=C.UTF-8
mzs=$1
browser=$(command -v chromium || true)
[[ -n "$browser" ]] || { echo "chromium is not installed"; exit 77; }
. "$(dirname "${BASH_SOURCE[0]}")/../support/own_folder.sh"
cd "$work"

rtf() { printf '%s' "$1" | iconv -f UTF-8 -t GBK | xxd -p | tr -d '\n' | sed "s/\(..\)/\\\\'\1/g"; }
printf '{\\rtf1\\ansicpg936 \\f0 %s {\\b %s}\\par}' "$(rtf 第一章的正文)" "$(rtf 粗体)" > 一.rtf
printf '{\\rtf1\\ansicpg936 \\f0 %s\\par}' "$(rtf 第二节)" > 二.rtf
"$mzs" new book.mzs
"$mzs" add book.mzs 一.rtf
"$mzs" add book.mzs --under 0 二.rtf
"$mzs" mkdir book.mzs "它's <tag> & \"quote\""
"$mzs" export book.mzs --site site > /dev/null

run() {  # chromium with a fresh profile, no network, no sandbox (containers lack one)
  "$browser" --headless --no-sandbox --disable-gpu --no-first-run --user-data-dir="$work/profile" \
    --proxy-server=127.0.0.1:9 --enable-logging=stderr --v=0 "$@"
}
# The tree page alone, its DOM after the scripts ran.
run --virtual-time-budget=3000 --dump-dom "file://$work/site/menu.htm" > menu-dom.html 2> menu-log.txt
grep -q 'class="MenuList"' menu-dom.html
for caption in 一 二 '它s tag &amp; quote'; do
  grep -qF ">$caption</a>" menu-dom.html || { echo "tree lacks $caption"; cat menu-dom.html; exit 1; }
done
# The frames page: the first entry in the right frame.
run --virtual-time-budget=3000 --window-size=1000,700 --screenshot="$work/site.png" \
  "file://$work/site/index.htm" 2> frames-log.txt
test -s site.png
if grep -E 'Uncaught|SyntaxError|ReferenceError|TypeError' menu-log.txt frames-log.txt; then
  exit 1
fi
if [[ -n "${MZ_SCREENSHOTS:-}" ]]; then
  mkdir -p "$MZ_SCREENSHOTS" && cp site.png "$MZ_SCREENSHOTS/site.png"
fi
echo "site in browser OK"
