#!/usr/bin/env bash
# velmora-setup.exe under Wine, in a fresh prefix of one kind, on a private X server:
#   run-installer.sh win32|win64 BUILD_DIR WIN32_BUILD_DIR WIN64_BUILD_DIR
# builds the installer from both Windows builds, installs silently, checks every file and the
# uninstall entry, runs the installed velmora.scr /s and finds the default picture on the
# screen, uninstalls silently and checks that everything is gone. The wineserver and the X server
# started here are ended here, by their ids.
set -u
here=$(dirname "$(readlink -f "$0")")
root=$(readlink -f "$here/../../..")
arch=$1
build_dir=$(realpath -m "$2")
win32=$(realpath -m "$3")
win64=$(realpath -m "$4")
case "$arch" in
win32) native=$win32 ;;
win64) native=$win64 ;;
*) echo "arch must be win32 or win64, not '$arch'" >&2; exit 2 ;;
esac
for tool in wine wineserver Xvfb makensis import python3; do
    command -v "$tool" >/dev/null || { echo "$tool is not installed" >&2; exit 2; }
done

work="$build_dir/installer-$arch"
export WINEPREFIX="$work/prefix"
export WINEARCH=$arch
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
unset WINESERVER WINELOADER
xvfb_pid=
saver_pid=
failures=0

cleanup() {
    [ -n "$saver_pid" ] && kill "$saver_pid" 2>/dev/null
    if [ -d "$WINEPREFIX" ]; then
        wineserver -k >/dev/null 2>&1
        timeout 10 wineserver -w >/dev/null 2>&1
    fi
    if [ -n "$xvfb_pid" ]; then
        kill "$xvfb_pid" 2>/dev/null
        wait "$xvfb_pid" 2>/dev/null
    fi
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

fail() {
    echo "FAIL ($arch): $*" >&2
    failures=$((failures + 1))
}
check() { # check DESCRIPTION COMMAND...
    local what=$1
    shift
    "$@" || fail "$what"
}
# Waits up to $1 seconds for a command to succeed.
wait_for() {
    local limit=$1
    shift
    local deadline=$((SECONDS + limit))
    until "$@"; do
        [ $SECONDS -ge $deadline ] && return 1
        sleep 0.5
    done
}

[ -d "$WINEPREFIX" ] && wineserver -k >/dev/null 2>&1
rm -rf "$work"
mkdir -p "$work"

installer="$work/velmora-setup.exe"
"$root/packaging/windows/make-installer.sh" "$installer" "$win32" "$win64" >"$work/makensis.log" 2>&1 ||
    { cat "$work/makensis.log" >&2; echo "the installer was not built" >&2; exit 1; }

fifo="$work/displayfd"
mkfifo "$fifo" || exit 1
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$fifo" >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
number=
read -r -t 20 number <"$fifo"
rm -f "$fifo"
[ -n "$number" ] || { echo "Xvfb did not start" >&2; cat "$work/xvfb.log" >&2; exit 1; }
export DISPLAY=":$number"

timeout 150 wineboot -i >/dev/null 2>&1 || { echo "wineboot -i failed or took too long" >&2; exit 1; }

c="$WINEPREFIX/drive_c"
system="$c/windows/system32"
media="$c/Program Files/Velmora"
key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Velmora'
view=
[ "$arch" = win64 ] && view=/reg:64
entry() { # entry VALUE: the uninstall entry's value, empty when there is none
    timeout 60 wine reg query "$key" /v "$1" $view 2>/dev/null | tr -d '\r' |
        sed -n "s/^ *$1 *REG_[A-Z_]* *//p"
}
installed() { [ -f "$media/uninstall.exe" ] && [ -n "$(entry DisplayName)" ]; }
removed() {
    [ ! -e "$media" ] && [ ! -e "$system/velmora.scr" ] && [ ! -e "$system/QuorvexSCR2.scr" ] &&
        [ -z "$(entry DisplayName)" ]
}

# The user's screen saver, as the Display settings keep it.
desktop='HKCU\Control Panel\Desktop'
other='C:\windows\system32\other.scr'
ours='C:\windows\System32\velmora.scr'
desktop_value() { # desktop_value NAME: empty when there is none
    timeout 60 wine reg query "$desktop" /v "$1" 2>/dev/null | tr -d '\r' |
        sed -n "s/^ *$1 *REG_[A-Z_]* *//p"
}
set_saver() { # set_saver PATH ACTIVE
    timeout 60 wine reg add "$desktop" /v SCRNSAVE.EXE /d "$1" /f >/dev/null 2>&1 &&
        timeout 60 wine reg add "$desktop" /v ScreenSaveActive /d "$2" /f >/dev/null 2>&1
}
saver_is() { # saver_is PATH ACTIVE
    [ "$(desktop_value SCRNSAVE.EXE)" = "$1" ] && [ "$(desktop_value ScreenSaveActive)" = "$2" ]
}
install_silently() { # install_silently ARGUMENTS...
    timeout 120 wine "$installer" /S "$@"
    local status=$?
    check "the installer ($*) ended with $status" [ $status -eq 0 ]
    check "the install ($*) did not finish" wait_for 60 installed
}
uninstall() {
    # The uninstaller runs a copy of itself and returns at once.
    timeout 120 wine "C:\\Program Files\\Velmora\\uninstall.exe" /S
    check "the uninstall did not remove everything" wait_for 60 removed
}
check "the user's screen saver could not be set" set_saver "$other" 0

# --- silent install: the current screen saver stays the user's, unless asked to be velmora
install_silently
check "a silent install changed the current screen saver" saver_is "$other" 0
install_silently /MAKECURRENT
check "/MAKECURRENT did not make velmora the current screen saver" wait_for 10 saver_is "$ours" 1
for program in velmora.scr QuorvexSCR2.scr; do
    check "$program in the system folder is not the $arch build" cmp -s "$system/$program" "$native/$program"
done
if [ "$arch" = win64 ]; then
    for program in velmora.scr QuorvexSCR2.scr; do
        check "$program was put in the 32-bit system folder" [ ! -e "$c/windows/syswow64/$program" ]
    done
fi
for program in velmora.scr QuorvexSCR2.scr; do
    check "$program carries no DPI-aware manifest" grep -q "PerMonitorV2" "$system/$program"
    check "$program carries no list of supported versions" \
        grep -q "8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a" "$system/$program"
    case $(file -b "$system/$program") in
    *"stripped"*) ;;
    *) fail "$program keeps its symbols" ;;
    esac
done
check "the picture" cmp -s "$media/Velmora.bmp" "$root/resources/install/Velmora.bmp"
check "the chime" cmp -s "$media/Velmply.wav" "$root/resources/install/Velmply.wav"
check "the entry's name" [ "$(entry DisplayName)" = "Velmora Screen Savers" ]
check "the entry's uninstaller" [ "$(entry UninstallString)" = '"C:\Program Files\Velmora\uninstall.exe"' ]
check "the entry's silent uninstaller" \
    [ "$(entry QuietUninstallString)" = '"C:\Program Files\Velmora\uninstall.exe" /S' ]

# --- the installed saver shows the default picture
# Debian's wine starts a file that does not end in .exe with its 32-bit loader, which sees the
# 32-bit system folder in place of System32: a 64-bit prefix needs the 64-bit loader named.
loader=wine
if [ "$arch" = win64 ]; then
    loader=$(command -v wine64 || echo /usr/lib/wine/wine64)
fi
"$loader" 'C:\windows\system32\velmora.scr' /s >/dev/null 2>&1 &
saver_pid=$!
shown() {
    import -window root -depth 8 ppm:"$work/screen.ppm" 2>/dev/null &&
        python3 "$here/find_picture.py" "$work/screen.ppm" "$root/resources/install/Velmora.bmp"
}
check "the default picture is not on the screen" wait_for 30 shown
kill "$saver_pid" 2>/dev/null
wait "$saver_pid" 2>/dev/null
saver_pid=

# --- silent uninstall: velmora, still the current screen saver, is no longer
uninstall
check "the uninstall left velmora the current screen saver" saver_is "" 0

# --- a screen saver the user chose after the install stays theirs
install_silently /MAKECURRENT
check "the user's screen saver could not be set" set_saver "$other" 1
uninstall
check "the uninstall cleared a screen saver that is not velmora" saver_is "$other" 1

if [ $failures -ne 0 ]; then
    echo "installer $arch: $failures failed checks" >&2
    exit 1
fi
echo "installer $arch: install, saver and uninstall ok ($SECONDS s)"
