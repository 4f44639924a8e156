#!/usr/bin/env bash
# Runs the end-to-end driver inside Wine under a private X server.
#   run-wine.sh SAVER.scr DRIVER.exe win32|win64 BUILD_DIR [FAULT_SAVER.exe]
# The internal time limits (150 s for the prefix, 240 s for the driver) stay below the test's
# own limit in CMakeLists.txt, so that this script, not a kill from outside, ends a stuck run
# and still cleans up after it.
# Every run gets a fresh Wine prefix under BUILD_DIR, so nothing a previous run (or the
# user's own Wine) left behind can change a result. The wineserver and the X server started
# here are ended here, by their ids, whatever happens.
set -u

if [ $# -lt 4 ]; then
  echo "usage: $0 SAVER.scr DRIVER.exe win32|win64 BUILD_DIR [FAULT_SAVER.exe]" >&2
  exit 2
fi
saver=$(readlink -f "$1")
driver=$(readlink -f "$2")
arch=$3
build_dir=$(readlink -f "$4")
fault_saver=${5:+$(readlink -f "$5")}

case "$arch" in
  win32 | win64) ;;
  *) echo "arch must be win32 or win64, not '$arch'" >&2; exit 2 ;;
esac
for f in "$saver" "$driver" ${fault_saver:+"$fault_saver"}; do
  [ -f "$f" ] || { echo "missing: $f" >&2; exit 2; }
done
for tool in wine wineserver Xvfb; do
  command -v "$tool" >/dev/null || { echo "$tool is not installed" >&2; exit 2; }
done

export WINEPREFIX="$build_dir/e2e-prefix-$arch"
export WINEARCH=$arch
export WINEDEBUG=-all
# No installer for the optional .NET and HTML engines: there is nothing to fetch them from,
# and their prompts would wait for a click that never comes.
export WINEDLLOVERRIDES="mscoree,mshtml="
unset WINESERVER WINELOADER

xvfb_pid=
child_pid=
xvfb_log="$build_dir/e2e-xvfb-$arch.log"

cleanup() {
  [ -n "$child_pid" ] && kill "$child_pid" 2>/dev/null
  # Only our own wineserver: -k talks to the server of this WINEPREFIX alone.
  if [ -d "$WINEPREFIX" ]; then
    wineserver -k >/dev/null 2>&1
    wineserver -w >/dev/null 2>&1 &
    local waiter=$!
    for _ in $(seq 50); do kill -0 "$waiter" 2>/dev/null || break; sleep 0.1; done
    kill "$waiter" 2>/dev/null
  fi
  if [ -n "$xvfb_pid" ]; then
    kill "$xvfb_pid" 2>/dev/null
    wait "$xvfb_pid" 2>/dev/null
  fi
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

# Runs a command in the background and waits for it: bash runs a trap only between commands,
# so a signal that arrives during a long foreground command would wait for it to finish.
run() {
  "$@" &
  child_pid=$!
  wait "$child_pid"
  local status=$?
  child_pid=
  return $status
}

start_xvfb() {
  # -displayfd lets the server take a free display number itself, so parallel runs never
  # race for one; we read back the number it chose.
  local fifo
  fifo=$(mktemp -u "$build_dir/e2e-displayfd-$arch.XXXXXX")
  mkfifo "$fifo" || return 1
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$fifo" >"$xvfb_log" 2>&1 &
  xvfb_pid=$!
  local number=
  read -r -t 20 number <"$fifo"
  rm -f "$fifo"
  [ -n "$number" ] || return 1
  export DISPLAY=":$number"
}

# Wine paths for files on the Unix side: the prefix maps / to drive Z:.
winpath() { printf 'Z:%s' "$(printf '%s' "$1" | tr / '\\')"; }

now() { date +%s.%N; }
elapsed() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.1f", b - a }'; }

started=$(now)
mkdir -p "$build_dir"
# A run that was killed outright may have left its server behind on this prefix.
[ -d "$WINEPREFIX" ] && wineserver -k >/dev/null 2>&1
rm -rf "$WINEPREFIX"
if ! start_xvfb; then
  echo "Xvfb did not start; its log:" >&2
  cat "$xvfb_log" >&2
  exit 1
fi

if ! run timeout 150 wineboot -i >/dev/null 2>&1; then
  echo "wineboot -i failed or took too long" >&2
  exit 1
fi
# An unhandled fault makes the platform's report start the debugger named here, and without an
# entry it falls back to its own debugger, which waits behind a crash dialog. A name that
# cannot be started makes the report answer "run the handler" at once, which is what the
# saver's fault guard is built for; Auto=1 keeps the report from asking first.
aedebug='HKLM\Software\Microsoft\Windows NT\CurrentVersion\AeDebug'
# A 64-bit prefix keeps a separate copy of the key for 32-bit programs.
views=("")
[ "$arch" = win64 ] && views=(/reg:64 /reg:32)
for view in "${views[@]}"; do
  run timeout 60 wine reg add "$aedebug" /v Debugger /d 'no-such-debugger.exe %ld %ld' /f $view \
    >/dev/null 2>&1 &&
    run timeout 60 wine reg add "$aedebug" /v Auto /d 1 /f $view >/dev/null 2>&1 ||
    { echo "cannot set the debugger entry of the test prefix" >&2; exit 1; }
done
prepared=$(now)

args=("$(winpath "$saver")")
[ -n "$fault_saver" ] && args+=("$(winpath "$fault_saver")")
run timeout 240 wine "$driver" "${args[@]}"
status=$?
finished=$(now)

echo "e2e $arch: prefix $(elapsed "$started" "$prepared") s," \
  "driver $(elapsed "$prepared" "$finished") s, total $(elapsed "$started" "$finished") s"
exit $status
