#!/usr/bin/env bash
# `mzs extract` against targets that exist already: a file, a page's main file or files
# folder, a dangling symbolic link, links to a file or a folder outside the chosen
# folder. Without --force every case is refused and nothing in the chosen folder or
# outside it changes; with --force the target itself (a link included, never what it
# points at) is replaced, and still nothing outside changes. No staging folder is left.
set -euo pipefail
mzs=$1
. "$(dirname "${BASH_SOURCE[0]}")/../support/own_folder.sh"
cd "$work"
export TMPDIR=$work XDG_CONFIG_HOME=$work/config

mkdir -p src/page.files
printf '{\\rtf1 document}' > src/a.rtf
printf '<html><link href="page.files/x.css"></html>' > src/page.htm
printf 'p {}' > src/page.files/x.css
"$mzs" new book.mzs
"$mzs" add book.mzs src/a.rtf src/page.htm src/page.files
test "$("$mzs" tree book.mzs | cut -f2)" = "$(printf 'rich-text\nweb-page')"

# Every name, kind, link text and file content below a folder.
snapshot() {
  (cd "$1" && find . -printf '%p %y %l\n' | sort && find . -type f -exec md5sum {} + | sort)
}

# What --force leaves: the document as a regular file, or the page with its folder.
expect_file() {
  test -f "$1" && test ! -L "$1" && cmp src/a.rtf "$1"
}
expect_page() {
  cmp src/page.htm "$1/page.htm" && test ! -L "$1/page.htm"
  test -d "$1/page.files" && test ! -L "$1/page.files"
  cmp src/page.files/x.css "$1/page.files/x.css"
  test "$(ls -A "$1/page.files")" = x.css
}

# name | entry | -o | setup in the case's folder | what --force leaves
cases=(
  "existing file|0|out/a.rtf|echo old > out/a.rtf|expect_file out/a.rtf"
  "existing page file|1|out/|echo old > out/page.htm|expect_page out"
  "existing page folder|1|out/|mkdir out/page.files && echo old > out/page.files/old.txt|expect_page out"
  "dangling link|0|out/a.rtf|ln -s ../outside/new.txt out/a.rtf|expect_file out/a.rtf"
  "dangling link as page|1|out/|ln -s ../outside/new.htm out/page.htm|expect_page out"
  "link to a file outside|0|out/a.rtf|ln -s ../outside/secret.txt out/a.rtf|expect_file out/a.rtf"
  "link to a file as page|1|out/|ln -s ../outside/secret.txt out/page.htm|expect_page out"
  "link to a folder as -o|0|out/d|ln -s ../outside/d out/d|expect_file out/d"
  "link to a folder as page folder|1|out/|ln -s ../outside/d out/page.files|expect_page out"
)

for row in "${cases[@]}"; do
  IFS='|' read -r name entry output setup expect <<< "$row"
  for force in "" --force; do
    echo "case: $name $force"
    rm -rf case && mkdir -p case/out case/outside/d && cp book.mzs src -r case/
    (
      cd case
      echo keep > outside/secret.txt
      echo inner > outside/d/inner.txt
      eval "$setup"
      outside_before=$(snapshot outside)
      out_before=$(snapshot out)
      if [ -z "$force" ]; then
        if "$mzs" extract book.mzs "$entry" -o "$output" > /dev/null 2> err.txt; then
          echo "not refused"
          exit 1
        fi
        grep -q '文件已存在' err.txt
        test "$(snapshot out)" = "$out_before"
      else
        "$mzs" extract book.mzs "$entry" -o "$output" --force > /dev/null
        eval "$expect"
      fi
      test "$(snapshot outside)" = "$outside_before"
      test -z "$(find . -name '.mzs-output-*')"
    ) || { echo "failed: $name $force"; exit 1; }
  done
done

# `mzs new` treats a dangling link as an existing file, and --force replaces the link.
ln -s outside-new.mzs link.mzs
if "$mzs" new link.mzs 2> /dev/null; then exit 1; fi
test -L link.mzs && test ! -e outside-new.mzs
"$mzs" new link.mzs --force
test -f link.mzs && test ! -L link.mzs && test ! -e outside-new.mzs
echo "extraction targets OK"
