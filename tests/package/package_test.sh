#!/usr/bin/env bash
# The release archive, unpacked into an empty folder, holds the program folder; its tools reach
# its own practice dealer through a manifest, the terminal starts, and install-desktop registers
# a menu entry that starts the updater of that folder.
set -euo pipefail
build=$1
work=$(mktemp -d)
dealer=
cleanup() { [[ -n $dealer ]] && kill "$dealer" 2>/dev/null; rm -rf "$work"; }
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

cmake --build "$build" --target package >"$work/package.log" 2>&1 || { cat "$work/package.log"; fail "package target"; }
archive=$(ls -t "$build"/orvalle-qmx-*-Linux.tar.gz | head -n 1)
mkdir "$work/unpacked"
tar -xzf "$archive" -C "$work/unpacked"
app=$(echo "$work"/unpacked/orvalle-qmx-*)
for f in qmxpro qmxtum dealersim mkmanifest qmxcli lngtool Distribution.dst Chart.ind confirm.rtf confirm_English.rtf confirm_Traditional.rtf qmxpro.svg install-desktop orvalle-qmx.desktop \
  English.lng Traditional.lng Simplified.lng; do
  [[ -e $app/$f ]] || fail "$f missing from the archive"
done
[[ -w $app ]] || fail "the program folder is not writable"

# The archive's own dealer on free ports, and a manifest that points at it.
"$app/dealersim" --data "$work/dealer" --db :memory: --trade-port 0 --quote-port 0 --chart-port 0 \
  --admin-port 0 >"$work/dealer.out" 2>&1 &
dealer=$!
for _ in $(seq 1 100); do grep -q '^dealersim: trading' "$work/dealer.out" && break; sleep 0.1; done
ports=$(sed -n 's/^dealersim: trading 127.0.0.1:\([0-9]*\) quote \([0-9]*\) chart \([0-9]*\).*/\1 \2 \3/p' "$work/dealer.out")
read -r trade quote chart <<<"$ports"
[[ -n ${chart:-} ]] || { cat "$work/dealer.out"; fail "the dealer did not start"; }
"$app/mkmanifest" dump "$app/Distribution.dst" |
  sed -e "s/^TradePort=.*/TradePort=$trade/" -e "s/^TickPort=.*/TickPort=$quote/" -e "s/^DataPort=.*/DataPort=$chart/" |
  "$app/mkmanifest" write - "$app/Distribution.dst"
QMX_PASSWORD=demo1234 "$app/qmxcli" --account 100001 --json account >"$work/account.json" ||
  { cat "$work/account.json"; fail "qmxcli could not log in through the archive's manifest"; }
grep -q '"account": *"100001"' "$work/account.json" || fail "unexpected account answer: $(cat "$work/account.json")"

# The terminal starts from the folder and waits at its login dialog.
QT_QPA_PLATFORM=offscreen "$app/qmxpro" -QMXUM >"$work/qmxpro.out" 2>&1 &
terminal=$!
sleep 3
kill -0 "$terminal" 2>/dev/null || { cat "$work/qmxpro.out"; fail "qmxpro did not stay up"; }
kill "$terminal"

HOME=$work/home XDG_DATA_HOME= "$app/install-desktop" >/dev/null
entry=$work/home/.local/share/applications/orvalle-qmx.desktop
grep -qx "Exec=\"$app/qmxtum\"" "$entry" || fail "menu entry does not start the updater: $(cat "$entry")"
[[ -f $work/home/.local/share/icons/hicolor/scalable/apps/orvalle-qmx.svg ]] || fail "icon not installed"
if command -v desktop-file-validate >/dev/null; then desktop-file-validate "$entry"; fi
echo "package: $archive installs and starts"
