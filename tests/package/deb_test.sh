#!/usr/bin/env bash
# The Debian package, unpacked into a scratch root: it depends on the Qt libraries its programs
# link, lays out the program folder, the launcher, the menu entry and the icon where Debian keeps
# them, and its launcher gives a user a writable copy of the folder whose console client logs in
# to the practice dealer. A second start reuses the copy; a start after another version of the
# package copies the package's files again and keeps the user's.
set -euo pipefail
build=$1
work=$(mktemp -d)
dealer=
cleanup() { [[ -n $dealer ]] && kill "$dealer" 2>/dev/null; rm -rf "$work"; }
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

cmake --build "$build" --target package >"$work/package.log" 2>&1 || { cat "$work/package.log"; fail "package target"; }
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
deb=$build/orvalle-qmx_${version}_amd64.deb
[[ -f $deb ]] || fail "no $deb"

# Lintian takes seconds; its warnings are for the report, its errors fail the package.
lintian --fail-on error "$deb" >"$work/lintian.txt" 2>&1 || { cat "$work/lintian.txt"; fail "lintian finds errors"; }
depends=$(dpkg-deb -f "$deb" Depends)
for p in libqt6core6 libqt6gui6 libqt6widgets6 libqt6network6 libqt6webenginewidgets6 libc6 qt6-qpa-plugins; do
  grep -qE "(^|, )$p( |,|$)" <<<"$depends" || fail "Depends does not name $p: $depends"
done
for field in Maintainer Section Priority Description; do
  [[ -n $(dpkg-deb -f "$deb" "$field") ]] || fail "no $field field"
done

root=$work/root
dpkg -x "$deb" "$root"
lib=$root/usr/lib/orvalle-qmx
for f in qmxpro qmxtum dealersim mkmanifest qmxcli qmxformula lngtool Distribution.dst Chart.ind confirm.rtf \
  confirm_English.rtf confirm_Traditional.rtf English.lng Traditional.lng Simplified.lng package.version; do
  [[ -f $lib/$f ]] || fail "$f missing from /usr/lib/orvalle-qmx"
done
for f in usr/bin/orvalle-qmx usr/share/applications/orvalle-qmx.desktop usr/share/icons/hicolor/scalable/apps/orvalle-qmx.svg \
  usr/share/doc/orvalle-qmx/copyright usr/share/doc/orvalle-qmx/changelog.gz; do
  [[ -f $root/$f ]] || fail "/$f missing from the package"
done
[[ -x $root/usr/bin/orvalle-qmx ]] || fail "the launcher is not executable"
grep -qx "Exec=orvalle-qmx" "$root/usr/share/applications/orvalle-qmx.desktop" || fail "menu entry does not start the launcher"
if command -v desktop-file-validate >/dev/null; then desktop-file-validate "$root/usr/share/applications/orvalle-qmx.desktop"; fi

# The first start copies the program folder for the user.
launch() { HOME=$work/home XDG_DATA_HOME='' "$root/usr/bin/orvalle-qmx" "$@"; }
copy=$work/home/.local/share/orvalle-qmx
launch mkmanifest dump "$copy/Distribution.dst" >"$work/manifest.txt"
for f in "$lib"/*; do cmp -s "$f" "$copy/${f##*/}" || fail "${f##*/} not copied for the user"; done
[[ -w $copy && -w $copy/qmxpro ]] || fail "the user's copy is not writable"

# The copy's own dealer on free ports (the launcher becomes the dealer); the copy's manifest
# points there, and later starts keep it.
HOME=$work/home XDG_DATA_HOME='' "$root/usr/bin/orvalle-qmx" dealersim --data "$work/dealer" --db :memory: --trade-port 0 --quote-port 0 --chart-port 0 \
  --admin-port 0 >"$work/dealer.out" 2>&1 &
dealer=$!
for _ in $(seq 1 100); do grep -q '^dealersim: trading' "$work/dealer.out" && break; sleep 0.1; done
ports=$(sed -n 's/^dealersim: trading 127.0.0.1:\([0-9]*\) quote \([0-9]*\) chart \([0-9]*\).*/\1 \2 \3/p' "$work/dealer.out")
read -r trade quote chart <<<"$ports"
[[ -n ${chart:-} ]] || { cat "$work/dealer.out"; fail "the dealer did not start"; }
sed -e "s/^TradePort=.*/TradePort=$trade/" -e "s/^TickPort=.*/TickPort=$quote/" -e "s/^DataPort=.*/DataPort=$chart/" \
  "$work/manifest.txt" | launch mkmanifest write - "$copy/Distribution.dst"
QMX_PASSWORD=demo1234 launch qmxcli --account 100001 --json account >"$work/account.json" ||
  { cat "$work/account.json"; fail "qmxcli of the user's copy could not log in"; }
grep -q '"account": *"100001"' "$work/account.json" || fail "unexpected account answer: $(cat "$work/account.json")"

# A copy made from another version gets the package's files again, but not the user's.
echo "[Login]" >"$copy/user.cfg"
echo "<!-- the user's indicators -->" >>"$copy/Chart.ind"
cp "$copy/Chart.ind" "$work/Chart.ind"
echo "0.9.0" >"$copy/package.version"
launch mkmanifest dump "$copy/Distribution.dst" >/dev/null
cmp -s "$lib/Distribution.dst" "$copy/Distribution.dst" || fail "the manifest was not refreshed"
cmp -s "$lib/package.version" "$copy/package.version" || fail "the copy does not name the package's version"
[[ $(cat "$copy/user.cfg") == "[Login]" ]] || fail "the refresh touched user.cfg"
cmp -s "$work/Chart.ind" "$copy/Chart.ind" || fail "the refresh replaced the user's Chart.ind"

# Only the folder's own programs start.
for bad in nosuch ../../bin/sh package.version; do
  if launch "$bad" 2>"$work/bad.err"; then fail "the launcher started \"$bad\""; fi
  grep -q "is not a program of" "$work/bad.err" || fail "no reason given for \"$bad\": $(cat "$work/bad.err")"
done
echo "package: $deb installs and starts"
