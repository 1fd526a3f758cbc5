#!/usr/bin/env bash
# The Debian package, installed into this machine and checked as a user meets it:
#   check.sh SOURCE_FOLDER BUILD_FOLDER
# Packages the build as it stands (scripts/package, no rebuild), runs lintian on the
# .deb, installs it with apt-get, checks the installed programs, manual, file types,
# desktop entry, AppStream data and bash completion, and removes the package again.
# Exits 77 (skipped) when the tools are missing, when not run as root, or when mzbook is
# already installed from elsewhere.
set -euo pipefail
source_folder=$(cd "$1" && pwd)
build=$(cd "$2" && pwd)

skip() {
  echo "SKIPPED: $*"
  exit 77
}
for tool in cpack dpkg-shlibdeps lintian desktop-file-validate appstreamcli xdg-mime \
  mimetype man apt-get flock; do
  command -v "$tool" > /dev/null || skip "$tool is not installed (scripts/setup --for test)"
done
[[ -f /usr/share/bash-completion/bash_completion ]] || skip "bash-completion is not installed"
[[ $(id -u) -eq 0 ]] || skip "installing the package needs root"
[[ -x "$build/gui/mzbook" ]] || skip "the build has no desktop program"

# One package check at a time on this machine (other checkouts run the same test).
exec 9> /tmp/mzbook-package-check.lock
flock 9

if dpkg-query -W -f='${Status}' mzbook 2> /dev/null | grep -q '^install ok installed'; then
  skip "mzbook is already installed on this machine; not replacing it"
fi

failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}
scratch=$(mktemp -d)
remove_package() {
  if dpkg-query -W -f='${Status}' mzbook 2> /dev/null | grep -q 'installed'; then
    apt-get remove --purge -y -o DPkg::Lock::Timeout=600 mzbook > "$scratch/remove.log" 2>&1
  fi
}
trap 'remove_package || true; rm -rf "$scratch"' EXIT
export DEBIAN_FRONTEND=noninteractive

# --- the package ---------------------------------------------------------------------
deb=$(MZ_BUILD="$build" "$source_folder/scripts/package" "$scratch/packages")
version=$("$build/cli/mzs" --version | awk '{ print $2 }')
arch=$(dpkg --print-architecture)
[[ $(basename "$deb") == "mzbook_${version}_${arch}.deb" ]] || fail "package name $(basename "$deb")"
depends=$(dpkg-deb -f "$deb" Depends)
recommends=$(dpkg-deb -f "$deb" Recommends)
for library in libqt6webenginewidgets6 libicu libc6; do
  grep -q "$library" <<< "$depends" || fail "Depends lacks $library (shlibdeps): $depends"
done
for tool in libreoffice-writer fp-utils; do
  grep -q "$tool" <<< "$recommends" || fail "Recommends lacks $tool: $recommends"
done
if ! lintian --fail-on error --no-tag-display-limit "$deb" > "$scratch/lintian.log" 2>&1; then
  fail "lintian reports errors:"
  grep '^E:' "$scratch/lintian.log" >&2 || cat "$scratch/lintian.log" >&2
fi

# --- install ---------------------------------------------------------------------------
if ! apt-get install -y -o DPkg::Lock::Timeout=600 "$deb" > "$scratch/install.log" 2>&1; then
  cat "$scratch/install.log" >&2
  echo "FAIL: apt-get install $deb" >&2
  exit 1
fi

# A user of their own: no settings or associations from this machine's root.
export HOME=$scratch/home
unset XDG_CONFIG_HOME XDG_DATA_HOME XDG_CURRENT_DESKTOP XDG_DATA_DIRS
mkdir -p "$HOME"

[[ $(/usr/bin/mzs --version) == "mzs $version" ]] || fail "installed mzs --version: $(/usr/bin/mzs --version)"
[[ $(/usr/bin/mzbook --version) == "mzbook $version" ]] || fail "installed mzbook --version"
/usr/bin/mzs help tree | grep -q 'Usage: mzs tree' || fail "installed mzs help tree"
[[ $(man -w mzs) == /usr/share/man/man1/mzs.1.gz ]] || fail "man -w mzs: $(man -w mzs 2>&1)"
for page in mzs mzbook; do
  MANWIDTH=80 man -P cat "$page" 2> /dev/null | grep -q 'XDG' || fail "man $page has no FILES section"
done
MANWIDTH=80 man -P cat mzs 2> /dev/null | grep -q 'passwd' || fail "man mzs lacks the passwd command"

desktop-file-validate /usr/share/applications/mzbook.desktop || fail "desktop-file-validate"
appstreamcli validate --no-net /usr/share/metainfo/org.mzbook.mzbook.metainfo.xml > "$scratch/appstream.log" 2>&1 ||
  fail "appstreamcli validate: $(cat "$scratch/appstream.log")"
for size in 16x16 48x48 256x256 scalable; do
  ls /usr/share/icons/hicolor/$size/apps/mzbook.* > /dev/null 2>&1 || fail "no $size icon"
done

# --- file types and the program that opens them --------------------------------------
# The book is recognised by its name and, without the name, by the header marker; an
# upgrade file carries "@" as the marker's last character.
books=$scratch/elsewhere
mkdir -p "$books"
cp /usr/share/mzbook/sample.mzs "$books/sample.mzs"
cp "$books/sample.mzs" "$books/no-extension"
cp "$books/sample.mzs" "$books/upgrade-without-extension"
printf '@' | dd of="$books/upgrade-without-extension" bs=1 seek=253 conv=notrunc status=none
printf 'not a book' > "$books/other.bin"
while read -r file expected; do
  actual=$(xdg-mime query filetype "$books/$file")
  [[ $actual == "$expected" ]] || fail "xdg-mime query filetype $file: $actual, expected $expected"
done << 'TABLE'
sample.mzs application/x-mzbook
no-extension application/x-mzbook
upgrade-without-extension application/x-mzbook-upgrade
TABLE
[[ $(xdg-mime query filetype "$books/other.bin") != application/x-mzbook* ]] || fail "a plain file is a book"
default=$(xdg-mime query default application/x-mzbook)
[[ $default == mzbook.desktop ]] || fail "xdg-mime query default application/x-mzbook: '$default'"

# --- the installed program with a book from another folder ---------------------------
/usr/bin/mzbook --help | grep -qF '用户指南: /usr/share/mzbook/guide.md' ||
  fail "installed mzbook does not find its guide: $(/usr/bin/mzbook --help | tail -1)"
/usr/bin/mzs verify "$books/sample.mzs" || fail "mzs verify of the installed sample book"
[[ -x /usr/lib/mzbook/mzs-pictures ]] || fail "the program mzs pictures runs is not installed"
# The program itself is the background job (exec), so the kill below reaches it; it does
# not inherit the lock.
(cd "$scratch" && exec env QT_QPA_PLATFORM=offscreen /usr/bin/mzbook "$books/sample.mzs" \
  > "$scratch/mzbook.log" 2>&1 9>&-) &
program=$!
sleep 5
if kill -0 "$program" 2> /dev/null; then
  kill "$program"
  wait "$program" 2> /dev/null || true
  grep -q 'sample.mzs' "/proc/$program/cmdline" 2> /dev/null && fail "mzbook did not end"
else
  wait "$program" && status=0 || status=$?
  fail "installed mzbook with a book from another folder ended early ($status): $(cat "$scratch/mzbook.log")"
fi

# --- bash completion, found where bash-completion looks for it -----------------------
completion=$(bash -c 'source /usr/share/bash-completion/bash_completion
  _completion_loader mzs
  complete -p mzs
  COMP_WORDS=(mzs ""); COMP_CWORD=1; _mzs; printf "%s\n" "${COMPREPLY[@]}"')
grep -qx 'complete -F _mzs mzs' <<< "$completion" || fail "complete -p mzs: $completion"
for command in new add tree extract passwd help; do
  grep -qx "$command" <<< "$completion" || fail "mzs <TAB><TAB> lacks $command"
done

# --- removal -------------------------------------------------------------------------
remove_package
for path in /usr/bin/mzs /usr/bin/mzbook /usr/lib/mzbook /usr/share/mzbook /usr/share/mime/packages/mzbook.xml \
  /usr/share/applications/mzbook.desktop /usr/share/man/man1/mzs.1.gz; do
  [[ ! -e $path ]] || fail "$path is left after removal"
done
[[ $(xdg-mime query filetype "$books/no-extension") != application/x-mzbook ]] ||
  fail "the book file type is still known after removal"

if ((failures > 0)); then
  echo "$failures failure(s)" >&2
  exit 1
fi
echo "the package installs, works and removes cleanly"
