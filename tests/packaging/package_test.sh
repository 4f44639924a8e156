#!/usr/bin/env bash
# The Debian package end to end: built from this build tree, its file list checked, unpacked
# into a temporary root and the programs run from there, headless, with new homes.
# Usage: package_test.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build=$1
source=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
    echo "FAIL: $*" >&2
    exit 1
}

(cd "$work" && cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log") ||
    { cat "$work/cpack.log"; fail "cpack"; }
deb=$(ls "$work"/out/velmora_*.deb)

# The file list: every installed file, and nothing else but folders.
expected=(
    ./etc/pam.d/velmora
    "./usr/bin/velmora -> ../libexec/xscreensaver/velmora"
    ./usr/libexec/xscreensaver/QuorvexSCR2
    ./usr/libexec/xscreensaver/password.cpl.so
    ./usr/libexec/xscreensaver/reg
    ./usr/libexec/xscreensaver/velmora
    ./usr/share/applications/screensavers/quorvexscr2.desktop
    ./usr/share/applications/screensavers/velmora.desktop
    ./usr/share/applications/velmora-settings.desktop
    ./usr/share/doc/velmora/changelog.gz
    ./usr/share/doc/velmora/copyright
    "./usr/share/hostwin/drive_c/Program Files/Velmora/Velmora.bmp"
    "./usr/share/hostwin/drive_c/Program Files/Velmora/Velmply.wav"
    ./usr/share/icons/hicolor/32x32/apps/velmora.png
    ./usr/share/man/man1/velmora.1.gz
    ./usr/share/metainfo/org.example.velmora.metainfo.xml
    ./usr/share/xscreensaver/config/quorvexscr2.xml
    ./usr/share/xscreensaver/config/velmora.xml
)
dpkg-deb -c "$deb" >"$work/listing"
grep -v '^d' "$work/listing" | sed 's/^\([^ ]* *\)\{5\}//' | sort >"$work/files"
printf '%s\n' "${expected[@]}" | sort >"$work/expected"
diff -u "$work/expected" "$work/files" || fail "the package's files"
grep -q '^-rwxr-xr-x .* ./usr/libexec/xscreensaver/velmora$' "$work/listing" ||
    fail "velmora is not executable"
dpkg-deb -f "$deb" Depends | grep -q 'libpam0g' || fail "no dependency on PAM's library"
dpkg-deb -f "$deb" Depends | grep -qw 'fonts-wine' || fail "no dependency on the dialog face"
for loaded in libsdl2-2.0-0 libfontconfig1 libfreetype6; do
    dpkg-deb -f "$deb" Depends | grep -qw "$loaded" || fail "no dependency on $loaded, loaded when first needed"
done
dpkg-deb -e "$deb" "$work/control"
grep -qx /etc/pam.d/velmora "$work/control/conffiles" ||
    fail "the PAM service is not a configuration file"

dpkg-deb -x "$deb" "$work/root"
programs=$work/root/usr/libexec/xscreensaver
# Each description names its program, as the settings program runs it.
for pair in velmora.xml:velmora quorvexscr2.xml:QuorvexSCR2; do
    python3 - "$work/root/usr/share/xscreensaver/config/${pair%%:*}" "${pair#*:}" <<'PY' ||
import sys
import xml.etree.ElementTree as tree
saver = tree.parse(sys.argv[1]).getroot()
ok = (saver.tag == "screensaver" and saver.get("name") == sys.argv[2] and saver.get("_label")
      and (saver.findtext("_description") or "").strip())
sys.exit(0 if ok else 1)
PY
        fail "the description ${pair%%:*}"
done
case $(file -b "$programs/velmora") in
*"not stripped"*) fail "the packaged program keeps its symbols" ;;
esac

# What velmora shows in its first seconds, as frames, with the home given.
frames() {
    local program=$1 home=$2 out=$3
    mkdir -p "$out"
    (cd "$work" && env -u XSCREENSAVER_WINDOW -u DISPLAY HOSTWIN_DRIVER=headless HOSTWIN_HOME="$home" \
        HOSTWIN_RUN_MS=2000 HOSTWIN_FRAMES_DIR="$out" "$program" /s) ||
        fail "$program /s ended with $?"
    ls "$out"/frame-*.png >/dev/null 2>&1 || fail "no frames from $program"
}

# A new home gets the template; the installed program shows the default picture, the same
# frames as the built program with the default files put in by hand.
frames "$programs/velmora" "$work/home" "$work/installed"
cmp "$work/home/drive_c/Program Files/Velmora/Velmora.bmp" "$source/resources/install/Velmora.bmp" ||
    fail "the picture was not copied into the new home"
cmp "$work/home/drive_c/Program Files/Velmora/Velmply.wav" "$source/resources/install/Velmply.wav" ||
    fail "the chime was not copied into the new home"
mkdir -p "$work/by-hand/drive_c/Program Files/Velmora"
cp "$source"/resources/install/Velmora.bmp "$source"/resources/install/Velmply.wav \
    "$work/by-hand/drive_c/Program Files/Velmora/"
frames "$build/velmora" "$work/by-hand" "$work/reference"
frames "$build/velmora" "$work/empty" "$work/without"
diff -r "$work/installed" "$work/reference" >/dev/null || fail "the installed velmora shows another picture"
diff -r "$work/installed" "$work/without" >/dev/null && fail "the frames do not show the picture"

# Whatever the umask, a new home and everything in it, the template's copy included, is the
# user's alone: folders 0700, files 0600.
for mask in 000 022 077; do
    (umask "$mask" && frames "$programs/velmora" "$work/umask$mask/home" "$work/umask$mask/frames")
    odd=$(find "$work/umask$mask/home" -maxdepth 0 -not -perm 0700
        find "$work/umask$mask/home" -mindepth 1 \( -type d -not -perm 0700 \) -o \
            \( -type f -not -perm 0600 \) -o \( -not -type d -not -type f \))
    [ -z "$odd" ] || fail "under umask $mask, not private: $odd"
    [ -f "$work/umask$mask/home/drive_c/Program Files/Velmora/Velmora.bmp" ] ||
        fail "under umask $mask, no template in the new home"
done

# A home that has its drive c: is the user's: nothing is copied into it again.
rm "$work/home/drive_c/Program Files/Velmora/Velmora.bmp"
frames "$programs/velmora" "$work/home" "$work/again"
[ ! -e "$work/home/drive_c/Program Files/Velmora/Velmora.bmp" ] || fail "the template was copied again"

# The tree works wherever it lies, and the second program runs from it too.
mv "$work/root" "$work/elsewhere"
frames "$work/elsewhere/usr/libexec/xscreensaver/velmora" "$work/home2" "$work/moved"
diff -r "$work/installed" "$work/moved" >/dev/null || fail "the moved tree shows another picture"
(cd "$work" && env -u DISPLAY HOSTWIN_DRIVER=headless HOSTWIN_HOME="$work/home3" HOSTWIN_SCREEN=800x600 \
    HOSTWIN_RUN_MS=1500 "$work/elsewhere/usr/libexec/xscreensaver/QuorvexSCR2" /s) ||
    fail "QuorvexSCR2 /s ended with $?"

# Several processes starting on one new home at once: one whole copy, nothing left aside.
for i in 1 2 3 4 5 6; do
    (cd "$work" && env -u DISPLAY HOSTWIN_DRIVER=headless HOSTWIN_HOME="$work/shared" HOSTWIN_RUN_MS=500 \
        "$work/elsewhere/usr/libexec/xscreensaver/velmora" /s) &
done
wait
cmp "$work/shared/drive_c/Program Files/Velmora/Velmora.bmp" "$source/resources/install/Velmora.bmp" ||
    fail "the picture in the home shared by processes that started together"
cmp "$work/shared/drive_c/Program Files/Velmora/Velmply.wav" "$source/resources/install/Velmply.wav" ||
    fail "the chime in the home shared by processes that started together"
leftovers=$(find "$work/shared" -maxdepth 1 -name '.drive_c.*')
[ -z "$leftovers" ] || fail "copies left aside: $leftovers"

# A program in <prefix>/bin finds the template in <prefix>/share.
mkdir -p "$work/other/bin" "$work/other/share"
cp "$work/elsewhere/usr/libexec/xscreensaver/velmora" "$work/other/bin/"
cp -r "$work/elsewhere/usr/share/hostwin" "$work/other/share/"
frames "$work/other/bin/velmora" "$work/home4" "$work/from-bin"
diff -r "$work/installed" "$work/from-bin" >/dev/null || fail "velmora in bin/ shows another picture"

echo "package ok: $(basename "$deb")"
