#!/usr/bin/env bash
# The Debian package built from this build tree passes lintian without an error or a warning,
# and its AppStream record and menu entries pass their own validators.
# Usage: lintian_test.sh BUILD_DIR
set -euo pipefail
build=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
    echo "FAIL: $*" >&2
    exit 1
}

(cd "$work" && cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log") ||
    { cat "$work/cpack.log"; fail "cpack"; }
deb=$(ls "$work"/out/velmora_*.deb)
# lintian tells of running as root on its error stream; its findings come on the output.
lintian --fail-on error,warning --no-tag-display-limit "$deb" >"$work/lintian.log" 2>"$work/lintian.err" ||
    { cat "$work/lintian.log" "$work/lintian.err"; fail "lintian"; }
grep -E '^[EW]: ' "$work/lintian.log" && fail "lintian reports errors or warnings"

dpkg-deb -x "$deb" "$work/root"
appstreamcli validate --no-net "$work"/root/usr/share/metainfo/*.metainfo.xml >"$work/appstream.log" 2>&1 ||
    { cat "$work/appstream.log"; fail "appstreamcli validate"; }
desktop-file-validate "$work/root/usr/share/applications/velmora-settings.desktop" ||
    fail "the settings menu entry"
for saver in velmora quorvexscr2; do
    # MATE's own category is not one of the menu's, which the validator only hints at.
    desktop-file-validate "$work/root/usr/share/applications/screensavers/$saver.desktop" 2>&1 |
        grep -v 'hint:' && fail "the screen-saver entry $saver.desktop"
    grep -qx "Exec=/usr/libexec/xscreensaver/[A-Za-z0-9]* --root" \
        "$work/root/usr/share/applications/screensavers/$saver.desktop" ||
        fail "$saver.desktop does not start its program on the root window"
done
echo "lintian ok: $(basename "$deb")"
