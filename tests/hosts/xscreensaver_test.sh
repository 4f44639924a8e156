#!/usr/bin/env bash
# One saver as a screen-saver host runs it, on a private Xvfb.
# Usage: xscreensaver_test.sh hosts|sigterm|mate|menu|settings|resize|desktops|xsecurelock PROGRAM HOST_PROBE SOURCE_DIR BUILD_DIR
#   hosts:   under Debian's xscreensaver, then in a window of the test's own handed over through
#            XSCREENSAVER_WINDOW;
#   sigterm: velmora ended by SIGTERM while its chime sounds: the saver's own chime on the root
#            window, and the settings dialog's synchronous Play;
#   mate:    the installed tree under MATE's screen saver, on a session bus of its own;
#   menu:    the installed menu entry's command opens velmora's settings dialog;
#   settings: xscreensaver-settings' preview pane, and a full-screen run beside it;
#   resize:  a host's window of another visual that grows under the saver;
#   desktops: a saver in a host's window and one full screen at once, each on its desktop;
#   xsecurelock: velmora as xsecurelock's saver, the lock ended by its user's password.
#
# xscreensaver refuses to start display programs as root, so when the test runs as root the host
# and its programs run as nobody (every Debian system has that user). Everything the test starts
# is ended by its process id on the way out, whatever happened.
set -euo pipefail
scenario=$1
built=$2
probe=$3
source=$4
build=$5
name=$(basename "$built")

work=$(mktemp -d /tmp/velmora-hosts.XXXXXX)
chmod 755 "$work"
pids=()
window_pid=
# Processes the hosts started on their own (a session bus's services, a lock's helpers) that
# outlive them: known by the home of this run in their environment.
strays() {
    local entry
    for entry in /proc/[0-9]*; do
        grep -qz "^HOME=$work/" "$entry/environ" 2>/dev/null && echo "${entry#/proc/}"
    done
    return 0
}
cleanup() {
    local pid
    for pid in $window_pid "${pids[@]}" $(savers) $(strays); do
        kill "$pid" 2>/dev/null || true
    done
    for pid in "${pids[@]}" $(savers) $(strays); do
        for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
        kill -KILL "$pid" 2>/dev/null || true
    done
    rm -rf "$work"
}
trap cleanup EXIT
fail() {
    echo "FAIL: $*" >&2
    for log in "$work"/*.log; do
        [ -s "$log" ] && { echo "--- $(basename "$log")"; tail -n 30 "$log"; } >&2
    done
    exit 1
}

# The program as an installed tree holds it: the runtime copies the template of drive c: beside
# it into each new home, so velmora finds its default picture and chime there.
prefix=$work/prefix
program=$prefix/libexec/xscreensaver/$name
mkdir -p "$prefix/libexec/xscreensaver" "$prefix/share/hostwin/drive_c/Program Files/Velmora"
# A hard link where the build lies on the same file system: the program's path is the link's.
ln "$built" "$program" 2>/dev/null || cp "$built" "$program"
cp "$source"/resources/install/Velmora.bmp "$source"/resources/install/Velmply.wav \
    "$prefix/share/hostwin/drive_c/Program Files/Velmora/"
chmod -R a+rX "$prefix"

# The processes of our copy of the program, whoever started them: of its path, and with this
# run's home (a host in a mount namespace gives its programs a path that other runs share).
savers() {
    local entry
    for entry in /proc/[0-9]*; do
        [ "$(readlink "$entry/exe" 2>/dev/null)" = "$program" ] &&
            grep -qz "^HOME=$work/" "$entry/environ" 2>/dev/null && echo "${entry#/proc/}"
    done
    return 0
}

home=$work/home
mkdir -p "$home"
run_as=()
as_root=false
if [ "$(id -u)" -eq 0 ]; then
    as_root=true
    chown nobody:nogroup "$home"
    run_as=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
fi

# A private server on a display number of its own choosing, open to the cookie's holders only.
cookie=$(od -An -tx1 -N16 /dev/urandom | tr -d ' \n')
export XAUTHORITY=$work/xauthority
(umask 077 && : >"$XAUTHORITY")
xauth -q -f "$XAUTHORITY" add :0 MIT-MAGIC-COOKIE-1 "$cookie"
mkfifo "$work/displayfd"
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset -auth "$XAUTHORITY" \
    3>"$work/displayfd" >"$work/xvfb.log" 2>&1 &
pids+=($!)
number=
read -r -t 20 number <"$work/displayfd" || true
[ -n "$number" ] || fail "Xvfb did not start"
export DISPLAY=:$number
xauth -q -f "$XAUTHORITY" add "$DISPLAY" MIT-MAGIC-COOKIE-1 "$cookie"
if $as_root; then chown nobody:nogroup "$XAUTHORITY"; fi
# The environment of the host and of everything it starts (more NAME=VALUE may lead the
# command). No driver is forced: the runtime takes the display it is given, as it does when a
# real host starts it. Each part execs the next, so $! is the program's own process.
session=("${run_as[@]}" env -i PATH=/usr/bin:/bin HOME="$home" DISPLAY="$DISPLAY"
    XAUTHORITY="$XAUTHORITY" HOSTWIN_HOME="$home/hostwin" SDL_AUDIODRIVER=disk
    SDL_DISKAUDIOFILE="$home/sound.raw")

# What each program shows, pixel for pixel at its own size, on black: velmora its default
# picture; QuorvexSCR2 its upper-left picture, alone on the screen in the third second of each
# 7-second cycle.
case $name in
velmora) picture=$source/resources/install/Velmora.bmp ;;
QuorvexSCR2) picture=$source/slideshow/art/tide.bmp ;;
*) fail "no picture known for $name" ;;
esac

# The picture is found in WINDOW (root or an id) within 20 s: the probe says where.
shows_picture() { # WINDOW
    "$probe" find "$1" "$picture" 20 >"$work/found.log" 2>&1 &&
        grep -q ' at [0-9]*,[0-9]*$' "$work/found.log"
}

now_ms() { date +%s%3N; }
# Whether PID runs our program, or is still the session's wrapper that execs into it (on a busy
# machine that exec can take a while, and must not read as an early end). A process that reused
# the number is not ours: it runs another program. An ended child is a zombie without an exe.
ours() { # PID
    case "$(readlink "/proc/$1/exe" 2>/dev/null)" in
    "$program" | */setpriv | */env) return 0 ;;
    *) return 1 ;;
    esac
}
# Whether every process given has ended within MILLISECONDS.
gone_within() { # MILLISECONDS PID...
    local end=$(($(now_ms) + $1)) pid
    shift
    for pid in "$@"; do
        while ours "$pid"; do
            [ "$(now_ms)" -lt $end ] || return 1
            sleep 0.02
        done
    done
}
# The copies of our program that run, once their number has settled at one within MILLISECONDS (a
# host may end one copy and start the next as it activates).
settled_savers() { # MILLISECONDS
    local end=$(($(now_ms) + $1))
    running=($(savers))
    while [ ${#running[@]} -ne 1 ] && [ "$(now_ms)" -lt $end ]; do
        sleep 0.1
        running=($(savers))
    done
}
# Whether the command given succeeds within MILLISECONDS, asked again and again.
until_within() { # MILLISECONDS COMMAND...
    local end=$(($(now_ms) + $1))
    shift
    until "$@"; do
        [ "$(now_ms)" -lt $end ] || return 1
        sleep 0.05
    done
}

# xscreensaver on the session, with its settings naming this program as its only one; $! is
# its process.
start_xscreensaver() {
    cat >"$home/.xscreensaver" <<EOF
mode: one
selected: 0
timeout: 1:00:00
lock: False
fade: False
unfade: False
splash: False
dpmsEnabled: False
programs: $program --root \\n\\
EOF
    if $as_root; then chown nobody:nogroup "$home/.xscreensaver"; fi
    "${session[@]}" xscreensaver --no-splash --verbose >"$work/xscreensaver.log" 2>&1 &
}

hosts() {
    # --- Under xscreensaver, with its settings naming this program as its only one.
    start_xscreensaver
    host=$!
    pids+=($host)
    for _ in $(seq 100); do
        "${session[@]}" xscreensaver-command -version >/dev/null 2>&1 && break
        sleep 0.1
    done
    "${session[@]}" xscreensaver-command -activate >/dev/null 2>&1 ||
        fail "xscreensaver-command -activate"
    shows_picture root ||
        fail "$name's picture did not appear on the screen under xscreensaver"
    settled_savers 10000
    [ ${#running[@]} -eq 1 ] || fail "${#running[@]} copies of $name run under xscreensaver"
    sent=$(now_ms)
    "${session[@]}" xscreensaver-command -deactivate >/dev/null 2>&1 ||
        fail "xscreensaver-command -deactivate"
    # The host passes the end on through a helper of its own, on a loaded machine not always at
    # once: the saver's own second is measured where the test sends SIGTERM itself.
    gone_within 10000 "${running[@]}" || fail "$name still runs 10 s after -deactivate"
    echo "$name ended $(($(now_ms) - sent)) ms after xscreensaver-command -deactivate"
    [ -z "$(savers)" ] || fail "a copy of $name is left running after -deactivate"

    # --- In a window of the test's own, named by XSCREENSAVER_WINDOW, smaller than the screen.
    "${session[@]}" xscreensaver-command -exit >/dev/null 2>&1 || true
    wait "$host" || true
    mkfifo "$work/window-input"
    "$probe" window 800 600 <"$work/window-input" >"$work/window.id" 2>"$work/window.log" &
    window_pid=$!
    exec 5>"$work/window-input"
    for _ in $(seq 100); do [ -s "$work/window.id" ] && break; sleep 0.1; done
    read -r window _ <"$work/window.id" || true
    [ -n "$window" ] || fail "the test's window did not appear"
    "${session[@]}" XSCREENSAVER_WINDOW="$window" "$program" >"$work/in-window.log" 2>&1 5>&- &
    saver=$!
    pids+=($saver)
    shows_picture "$window" ||
        fail "$name's picture did not appear in the window named by XSCREENSAVER_WINDOW"
    sent=$(now_ms)
    exec 5>&-
    wait "$window_pid" || fail "the test's window did not close cleanly"
    window_pid=
    gone_within 1000 "$saver" || fail "$name runs on a second after its window was destroyed"
    echo "$name ended $(($(now_ms) - sent)) ms after its window was destroyed"
    status=0
    wait "$saver" || status=$?
    [ $status -eq 0 ] || fail "$name ended with $status when its window was destroyed"
    echo "ok: $name under xscreensaver and in the host's window"
}

# --- velmora: SIGTERM while a sound plays ends the run within a second, with 0. The sound goes
# to a file at the pace a sound card would take it.
sound=$home/sound.raw
# SIGTERM to PID a quarter of a second into its chime (1.6 s long), when the sound is surely
# under way and far from its end: WHAT names the case in messages.
sigterm_during_the_chime() { # PID SECONDS-TO-WAIT-FOR-IT WHAT
    local saver=$1 what=$3
    for _ in $(seq $(($2 * 10))); do
        [ -s "$sound" ] && break
        sleep 0.1
    done
    [ -s "$sound" ] || fail "$what: no chime within $2 s"
    sleep 0.25
    local before during chime sent status=0
    before=$(stat -c %s "$sound")
    sleep 0.1
    during=$(stat -c %s "$sound")
    # The device takes the wave's own format, so the chime's samples fill as many bytes there
    # as in the file's data chunk (its header is the plain 44-byte one).
    chime=$(od -An -tu4 -j40 -N4 "$source/resources/install/Velmply.wav" | tr -d ' ')
    [ "$during" -gt "$before" ] && [ "$during" -lt "$chime" ] ||
        fail "$what: the chime is not playing ($before bytes, then $during, of $chime)"
    sent=$(now_ms)
    kill -TERM "$saver"
    gone_within 1000 "$saver" || fail "$what: velmora runs on a second after SIGTERM"
    echo "$what: velmora ended $(($(now_ms) - sent)) ms after SIGTERM," \
        "$during of the chime's $chime bytes out"
    wait "$saver" || status=$?
    [ $status -eq 0 ] || fail "$what: velmora ended with $status on SIGTERM"
}

sigterm() {
    [ "$name" = velmora ] || fail "only velmora chimes"
    # The saver on the root window chimes every 30 s, on its own.
    rm -f "$sound"
    "${session[@]}" "$program" -root >"$work/root.log" 2>&1 &
    local saver=$!
    pids+=($saver)
    shows_picture root ||
        fail "velmora -root did not show its picture"
    sigterm_during_the_chime "$saver" 40 "-root, the 30 s chime"

    # The settings dialog's Play plays the chime synchronously: the dialog waits for its end.
    # The click reaches the dialog as the command a press of Play sends it (WM_COMMAND, the
    # button's id 1009, BN_CLICKED).
    rm -f "$sound"
    "${session[@]}" "$program" /c >"$work/settings.log" 2>&1 &
    saver=$!
    pids+=($saver)
    "$probe" post "Velmora Screen Saver" 0x111 1009 >"$work/post.log" 2>&1 ||
        fail "no settings dialog to press Play in"
    sigterm_during_the_chime "$saver" 10 "/c, Play"
    echo "ok: velmora ended by SIGTERM during its chime"
}

# The build installed as a user installs it, with the prefix the test's own: every file of the
# install lands under it, and the files that always go to /etc beside it, in $work/dest.
install_tree() {
    rm -rf "$prefix"
    DESTDIR=$work/dest cmake --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1 ||
        fail "cmake --install"
    mv "$work/dest$prefix" "$prefix"
    chmod -R a+rX "$prefix"
}

# --- MATE's screen saver, with the installed entry as its only theme, on a bus of its own.
# It runs only programs in the hosts' own folders (/usr/libexec/xscreensaver for the package):
# the host runs in a mount namespace of its own where the package's folder lies over that one,
# and the user's home is given velmora's default files the way the template would give them.
mate() {
    local tree=$work/package
    DESTDIR=$tree cmake --install "$build" --prefix /usr >"$work/install.log" 2>&1 ||
        fail "cmake --install"
    chmod -R a+rX "$tree"
    program=/usr/libexec/xscreensaver/$name
    # The host starts its savers in an environment of its own making: the user's own home.
    local user_home=$home/.local/share/hostwin
    mkdir -p "$user_home/drive_c/Program Files/Velmora"
    cp "$source"/resources/install/Velmora.bmp "$source"/resources/install/Velmply.wav \
        "$user_home/drive_c/Program Files/Velmora/"
    local theme=screensavers-${name,,}
    grep -qx "Exec=$program --root" "$tree/usr/share/applications/screensavers/${name,,}.desktop" ||
        fail "the entry for $name does not run $program --root"
    mkdir -m 700 "$home/runtime"
    if $as_root; then chown -R nobody:nogroup "$home"; fi
    # A MATE session names its desktop, and the entries say they are for MATE only.
    local bus=("${session[@]}" XDG_RUNTIME_DIR="$home/runtime"
        XDG_DATA_DIRS="$tree/usr/share:/usr/share" XDG_CURRENT_DESKTOP=MATE)
    # The bus lives as long as the shell it runs, which tells where the bus is and then waits.
    "${bus[@]}" dbus-run-session -- sh -c 'echo "$$ $DBUS_SESSION_BUS_ADDRESS" >"$1"; exec sleep 600' \
        sh "$home/bus" >"$work/dbus.log" 2>&1 &
    pids+=($!)
    for _ in $(seq 100); do [ -s "$home/bus" ] && break; sleep 0.1; done
    [ -s "$home/bus" ] || fail "no session bus"
    local holder address
    read -r holder address <"$home/bus"
    pids+=($holder)
    bus+=(DBUS_SESSION_BUS_ADDRESS="$address")
    local key
    for key in "mode 'single'" "themes ['$theme']" "lock-enabled false" \
        "idle-activation-enabled false"; do
        # shellcheck disable=SC2086
        "${bus[@]}" gsettings set org.mate.screensaver $key >>"$work/gsettings.log" 2>&1 ||
            fail "gsettings set org.mate.screensaver $key"
    done
    local namespace=(unshare --mount --propagation private)
    $as_root || namespace=(unshare --map-root-user --mount --propagation private)
    "${namespace[@]}" sh -c 'mount --bind "$1" /usr/libexec/xscreensaver && shift && exec "$@"' \
        sh "$tree/usr/libexec/xscreensaver" "${bus[@]}" mate-screensaver --no-daemon --debug \
        >"$work/mate-screensaver.log" 2>&1 &
    pids+=($!)
    local up=false
    for _ in $(seq 100); do
        "${bus[@]}" mate-screensaver-command --query >/dev/null 2>&1 && { up=true; break; }
        sleep 0.1
    done
    $up || fail "mate-screensaver did not come up on its bus"
    "${bus[@]}" mate-screensaver-command --activate >/dev/null 2>&1 ||
        fail "mate-screensaver-command --activate"
    shows_picture root || fail "$name's picture did not appear under mate-screensaver"
    settled_savers 10000
    [ ${#running[@]} -eq 1 ] || fail "${#running[@]} copies of $name run under mate-screensaver"
    sent=$(now_ms)
    "${bus[@]}" mate-screensaver-command --deactivate >/dev/null 2>&1 ||
        fail "mate-screensaver-command --deactivate"
    gone_within 10000 "${running[@]}" || fail "$name still runs 10 s after --deactivate"
    echo "$name ended $(($(now_ms) - sent)) ms after mate-screensaver-command --deactivate"
    echo "ok: $name under mate-screensaver"
}

# --- The menu entry as a desktop starts it: its command, found on the PATH of the install,
# opens the settings dialog; its icon is the program's, in the theme's folder for its size.
menu() {
    install_tree
    local entry=$prefix/share/applications/velmora-settings.desktop command icon
    [ -f "$entry" ] || fail "no menu entry"
    command=$(sed -n 's/^Exec=//p' "$entry")
    icon=$(sed -n 's/^Icon=//p' "$entry")
    [ -n "$command" ] || fail "the menu entry has no command"
    file -b "$prefix/share/icons/hicolor/32x32/apps/$icon.png" | grep -q '^PNG image data, 32 x 32' ||
        fail "no 32x32 icon named $icon"
    # shellcheck disable=SC2086
    "${session[@]}" PATH="$prefix/bin:/usr/bin:/bin" $command >"$work/menu.log" 2>&1 &
    local dialog=$!
    pids+=($dialog)
    # Cancel, as the dialog's button sends it (WM_COMMAND, IDCANCEL): the dialog was there.
    "$probe" post "Velmora Screen Saver" 0x111 2 >"$work/post.log" 2>&1 ||
        fail "the menu entry's command showed no settings dialog"
    gone_within 5000 "$dialog" || fail "the settings dialog did not close on Cancel"
    local status=0
    wait "$dialog" || status=$?
    [ $status -eq 0 ] || fail "the settings dialog ended with $status"
    echo "ok: the menu entry opens velmora's settings dialog"
}

# The window a process of ours was handed in XSCREENSAVER_WINDOW (empty: none).
handed_window() { # PID
    tr '\0' '\n' <"/proc/$1/environ" 2>/dev/null | sed -n 's/^XSCREENSAVER_WINDOW=//p'
}

# --- XScreenSaver's settings program: its preview pane (a window of a visual of its own) shows
# the picture, and the full-screen run that its Preview button asks of the host while the pane
# runs shows it too, without the host telling of an end.
settings() {
    start_xscreensaver
    pids+=($!)
    for _ in $(seq 100); do
        "${session[@]}" xscreensaver-command -version >/dev/null 2>&1 && break
        sleep 0.1
    done
    "${session[@]}" NO_AT_BRIDGE=1 xscreensaver-settings >"$work/settings.log" 2>&1 &
    pids+=($!)
    local pane= saver=
    for _ in $(seq 200); do
        for saver in $(savers); do
            pane=$(handed_window "$saver")
            [ -n "$pane" ] && break 2
        done
        sleep 0.1
    done
    [ -n "$pane" ] || fail "the settings program ran $name in no preview pane"
    echo "preview pane $pane, $(xwininfo -id "$pane" | grep -i 'visual:' | tr -s ' ')"
    shows_picture "$pane" || fail "$name's picture did not appear in the settings' preview pane"
    # What the Preview button asks of the host: the selected saver full screen.
    "${session[@]}" xscreensaver-command -select 1 >/dev/null 2>&1 ||
        fail "xscreensaver-command -select 1"
    local full=
    for _ in $(seq 200); do
        for saver in $(savers); do
            [ "$(handed_window "$saver")" != "$pane" ] && { full=$saver; break 2; }
        done
        sleep 0.1
    done
    [ -n "$full" ] || fail "the host started no full-screen $name"
    gone_within 3000 "$full" && fail "the full-screen $name ended at once beside the preview"
    grep -i 'crashed' "$work/xscreensaver.log" && fail "the host tells of $name's end"
    echo "ok: $name in the settings' preview pane and full screen beside it"
}

# --- A host's window of another visual than the screen's, made tiny and then made larger once
# the saver draws in it (as a settings program's pane is laid out): the saver covers all of it.
# The window is red where the saver leaves it uncovered.
resize() {
    mkfifo "$work/window-input"
    "$probe" window 10 10 other <"$work/window-input" >"$work/window.id" 2>"$work/window.log" &
    window_pid=$!
    exec 5>"$work/window-input"
    for _ in $(seq 100); do [ -s "$work/window.id" ] && break; sleep 0.1; done
    read -r window _ <"$work/window.id" || true
    [ -n "$window" ] || fail "the test's window did not appear"
    "${session[@]}" XSCREENSAVER_WINDOW="$window" "$program" >"$work/in-window.log" 2>&1 5>&- &
    pids+=($!)
    local inside=false
    for _ in $(seq 200); do
        xwininfo -children -id "$window" 2>/dev/null | grep -q '^ *1 child' && { inside=true; break; }
        sleep 0.1
    done
    $inside || fail "$name made no window inside the host's"
    echo "size 640 400" >&5
    shows_picture "$window" || fail "$name did not cover its host's window once it grew"
    echo "ok: $name covers a host's window of another visual that grew"
}

# --- Each host's window is a desktop of its own: a saver in a settings program's pane does not
# keep a full-screen run from starting, while on one desktop a second run still ends at once.
desktops() {
    mkfifo "$work/window-input"
    "$probe" window 400 300 <"$work/window-input" >"$work/window.id" 2>"$work/window.log" &
    window_pid=$!
    exec 5>"$work/window-input"
    for _ in $(seq 100); do [ -s "$work/window.id" ] && break; sleep 0.1; done
    read -r window _ <"$work/window.id" || true
    [ -n "$window" ] || fail "the test's window did not appear"
    "${session[@]}" XSCREENSAVER_WINDOW="$window" "$program" >"$work/in-window.log" 2>&1 5>&- &
    local in_window=$!
    pids+=($in_window)
    shows_picture "$window" || fail "$name's picture did not appear in the test's window"
    "${session[@]}" "$program" -root >"$work/root.log" 2>&1 5>&- &
    local full=$!
    pids+=($full)
    # A run that found the other saver would end within a moment.
    gone_within 3000 "$full" && fail "$name -root ended while $name ran in another host's window"
    exec 5>&-
    wait "$window_pid" || fail "the test's window did not close cleanly"
    window_pid=
    gone_within 5000 "$in_window" || fail "$name runs on 5 s after its window was destroyed"
    shows_picture root || fail "$name -root did not show its picture"
    "${session[@]}" "$program" -root >"$work/second.log" 2>&1 &
    local second=$!
    pids+=($second)
    gone_within 10000 "$second" || fail "a second $name -root on the same screen ran on"
    local status=0
    wait "$second" || status=$?
    [ $status -eq 0 ] || fail "the second $name -root ended with $status"
    settled_savers 10000
    [ ${#running[@]} -eq 1 ] || fail "${#running[@]} copies of $name run on the screen"
    echo "ok: $name in a host's window and full screen at once, one on each desktop"
}

# --- xsecurelock with velmora as its saver, and a real user's password through the real PAM
# stack. The user is this run's own (runs at once on one machine would otherwise change each
# other's password), made locked and removed on the way out; its password is new for the run and
# passes only through pipes, never a command line, a file or a log.
lock_user=velmora-lock-$$
# The lock's helper program of that name in this run, if one runs.
lock_helper() {
    local entry
    for entry in /proc/[0-9]*; do
        [ "$(readlink "$entry/exe" 2>/dev/null)" = "/usr/libexec/xsecurelock/$1" ] &&
            grep -qz "^HOME=$work/" "$entry/environ" 2>/dev/null && echo "${entry#/proc/}"
    done
    return 0
}
# The prompt asks: its PAM helper sleeps reading the answer from its pipe, and the prompt sleeps
# waiting for keys.
lock_asks() {
    local pam prompt
    pam=$(lock_helper authproto_pam)
    prompt=$(lock_helper auth_x11)
    [ -n "$pam" ] && [ -n "$prompt" ] || return 1
    case $(cat "/proc/$pam/wchan" 2>/dev/null) in *pipe*) ;; *) return 1 ;; esac
    case $(cat "/proc/$prompt/wchan" 2>/dev/null) in *poll* | *select*) ;; *) return 1 ;; esac
}
# Every process of this run's user, ended by its id.
end_user_processes() {
    local uid entry pid
    uid=$(id -u "$lock_user" 2>/dev/null) || return 0
    for entry in /proc/[0-9]*; do
        [ "$(stat -c %u "$entry" 2>/dev/null)" = "$uid" ] && kill -KILL "${entry#/proc/}" 2>/dev/null
    done
    for _ in $(seq 50); do
        pid=
        for entry in /proc/[0-9]*; do
            [ "$(stat -c %u "$entry" 2>/dev/null)" = "$uid" ] && { pid=${entry#/proc/}; break; }
        done
        [ -n "$pid" ] || break
        sleep 0.1
    done
    return 0
}
# The lock has ended, or its PAM helper has (the password was rejected).
answered() { # LOCK HELPER
    ! kill -0 "$1" 2>/dev/null || ! kill -0 "$2" 2>/dev/null
}
xsecurelock_scenario() {
    $as_root || { echo "SKIP: making a user to lock the screen for needs root"; exit 77; }
    # The user goes once everything of its own has ended (a helper of the lock's that keeps its
    # process group may outlive the lock), whatever happens.
    trap 'cleanup; end_user_processes; userdel "$lock_user" >/dev/null 2>&1' EXIT
    useradd --system --no-create-home --home-dir /nonexistent --shell /usr/sbin/nologin \
        "$lock_user" || fail "useradd $lock_user"
    local password
    password=$(od -An -tx1 -N12 /dev/urandom | tr -d ' \n')
    printf '%s:%s\n' "$lock_user" "$password" | chpasswd || fail "chpasswd"
    local lock_home=$work/lock-home
    mkdir -p "$lock_home"
    chown "$lock_user": "$lock_home" "$XAUTHORITY"
    local as_user=(setpriv --reuid="$lock_user" --regid="$(id -g "$lock_user")" --clear-groups
        env -i PATH=/usr/bin:/bin HOME="$lock_home" USER="$lock_user" DISPLAY="$DISPLAY"
        XAUTHORITY="$XAUTHORITY" HOSTWIN_HOME="$lock_home/hostwin" SDL_AUDIODRIVER=disk
        SDL_DISKAUDIOFILE="$lock_home/sound.raw")
    "${as_user[@]}" XSECURELOCK_SAVER="$program" xsecurelock >"$work/xsecurelock.log" 2>&1 &
    local lock=$!
    pids+=($lock)
    shows_picture root || fail "velmora's picture did not appear under xsecurelock"
    running=($(savers))
    [ ${#running[@]} -eq 1 ] || fail "${#running[@]} copies of velmora run under xsecurelock"
    sent=$(now_ms)
    # A key wakes the lock's prompt, and the keys typed before it asks are lost: the password
    # goes once its PAM helper waits for the answer and the prompt waits for keys. A rejected
    # password (a key lost all the same) ends that helper: the prompt is woken and asked again.
    local end=$(($(now_ms) + 60000)) attempts=0 helper
    while kill -0 "$lock" 2>/dev/null && [ "$(now_ms)" -lt $end ]; do
        helper=$(lock_helper authproto_pam)
        if [ -z "$helper" ]; then
            "$probe" wake >"$work/type.log" 2>&1 || fail "waking the lock's prompt"
            until_within 10000 lock_asks || continue
            helper=$(lock_helper authproto_pam)
        elif ! lock_asks; then
            sleep 0.1
            continue
        fi
        attempts=$((attempts + 1))
        printf '%s\n' "$password" | "$probe" type >"$work/type.log" 2>&1 || fail "typing the password"
        until_within 30000 answered "$lock" "$helper" || true
    done
    password=
    kill -0 "$lock" 2>/dev/null && fail "xsecurelock still locks 60 s after the right password"
    echo "the lock ended after $attempts attempt(s)"
    local status=0
    wait "$lock" || status=$?
    [ $status -eq 0 ] || fail "xsecurelock ended with $status after the right password"
    gone_within 5000 "${running[@]}" || fail "velmora still runs after xsecurelock unlocked"
    echo "velmora ended $(($(now_ms) - sent)) ms after the password was typed"
    echo "ok: velmora under xsecurelock, unlocked by its user's password"
}

case $scenario in
hosts) hosts ;;
sigterm) sigterm ;;
menu) menu ;;
resize) resize ;;
mate) mate ;;
settings) settings ;;
desktops) desktops ;;
xsecurelock) xsecurelock_scenario ;;
*) fail "unknown scenario $scenario" ;;
esac
