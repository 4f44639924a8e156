# Sourced by ./run and ./test: installs the Debian packages the builds and tests need.
# Usage: install_packages PKG...   (32-bit packages, such as wine32, add the i386 architecture)

as_root() {
    if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

install_packages() {
    local missing=() pkg
    for pkg in "$@"; do
        dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed" ||
            missing+=("$pkg")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "Installing: ${missing[*]}"
    if printf '%s\n' "${missing[@]}" | grep -q ':i386$\|^wine32'; then
        dpkg --print-foreign-architectures | grep -qx i386 || as_root dpkg --add-architecture i386
    fi
    as_root apt-get update -qq
    DEBIAN_FRONTEND=noninteractive as_root apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

HOST_PACKAGES=(cmake ninja-build g++ python3 clang-format clang-tidy libgtest-dev libbenchmark-dev binutils-mingw-w64-x86-64
    gcc-mingw-w64-x86-64 libstb-dev libsdl2-dev libx11-dev libxext-dev libxtst-dev libxfixes-dev
    libfreetype-dev libfontconfig-dev fonts-dejavu-core fonts-wine libpng-dev libpam0g-dev pkgconf
    libwayland-dev libwayland-bin wayland-protocols libxkbcommon-dev)
# The Linux desktop end to end: a private X server with its keyboard layouts (setxkbmap), a
# window manager, the screen-saver hosts (with MATE's on a session bus of its own), PAM's test
# wrapper, the Debian package's tools (CPack's dependency search, its checkers) and the Windows
# installer's compiler; a headless Wayland compositor (sway, with swaybg for a desktop colour),
# its idle daemon, and its tools to read the screen, type and read its window tree (jq).
DESKTOP_PACKAGES=(xvfb xauth x11-utils openbox xscreensaver libpam-wrapper dpkg-dev file nsis lintian
    appstream desktop-file-utils mate-screensaver dbus dbus-x11 xsecurelock sway swaybg swayidle
    grim wtype jq x11-xkb-utils)
FUZZ_PACKAGES=(clang libclang-rt-14-dev)
WINDOWS_PACKAGES=(g++-mingw-w64-i686 g++-mingw-w64-x86-64 binutils-mingw-w64-i686
    wine wine32 wine64 xvfb xauth imagemagick)
# Measuring by hand, not needed by ./test: a full load beside a run (the Wine checks are proved
# with `stress-ng --cpu $(nproc)` beside them), profiles (`perf record`) and system calls a step
# (`strace -c`).
MEASURE_PACKAGES=(stress-ng linux-perf strace)
