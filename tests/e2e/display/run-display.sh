#!/usr/bin/env bash
# Makes the pictures for velmora's display checks with ImageMagick, an encoder that owes nothing
# to our loader, checks the header of every file it wrote, cuts two of them inside their pixel
# rows, and then runs the display driver in Wine through ../run-wine.sh.
#   run-display.sh SAVER.scr DRIVER.exe win32|win64 BUILD_DIR
# The pictures live in BUILD_DIR/display-media-ARCH, made anew on every run; the driver gets the
# list of them (cases.txt) and finds each picture's file and its raw RGB dump beside it.
set -u

if [ $# -ne 4 ]; then
  echo "usage: $0 SAVER.scr DRIVER.exe win32|win64 BUILD_DIR" >&2
  exit 2
fi
here=$(dirname "$(readlink -f "$0")")
root=$(readlink -f "$here/../../..")
arch=$3
build_dir=$(readlink -f "$4")

# Debian's ImageMagick; /usr/bin first, so that nothing else named convert on the PATH stands in.
convert=/usr/bin/convert
[ -x "$convert" ] || convert=$(command -v convert) ||
  { echo "ImageMagick's convert is not installed" >&2; exit 2; }
command -v python3 >/dev/null || { echo "python3 is not installed" >&2; exit 2; }

media="$build_dir/display-media-$arch"
rm -rf "$media"
mkdir -p "$media" || exit 1

# A 37 x 23 source with a colour of its own in every pixel: an odd width pads every row at every
# bit count, and no two places of the picture look alike, so a shifted or mirrored copy never
# passes for the real one. A second, different source for the fallback check.
python3 - "$media" <<'PY' || exit 1
import sys
def write(path, w, h, colour):
    rows = bytearray()
    for y in range(h):
        for x in range(w):
            rows += bytes(colour(x, y))
    with open(path, "wb") as f:
        f.write(b"P6 %d %d 255\n" % (w, h) + rows)
write(sys.argv[1] + "/source.ppm", 37, 23,
      lambda x, y: (10 + 6 * x, 10 + 10 * y, (13 * x + 29 * y) % 256))
write(sys.argv[1] + "/other.ppm", 29, 31,
      lambda x, y: ((17 * y + 5 * x) % 200 + 40, 240 - 7 * x, 20 + 7 * y))
PY

cases="$media/cases.txt"
: >"$cases"

# make ROLE NAME FORM BITS SOURCE CONVERT-OPTIONS...
# Writes NAME.bmp in FORM (BMP3: 40-byte info header, BMP2: 12-byte core header) at BITS bits,
# checks that the file is what was asked for, dumps its pixels as NAME.rgb and lists it.
make() {
  local role=$1 name=$2 form=$3 bits=$4 source=$5
  shift 5
  "$convert" "$media/$source" -compress None "$@" "$form:$media/$name.bmp" ||
    { echo "convert failed for $name" >&2; return 1; }
  "$convert" "$media/$name.bmp" -depth 8 "rgb:$media/$name.rgb" ||
    { echo "no RGB dump of $name" >&2; return 1; }
  local size
  size=$(python3 "$here/check_bmp.py" "$media/$name.bmp" "$media/$name.rgb" "$form" "$bits") ||
    { echo "$name.bmp is not the file the check needs" >&2; return 1; }
  echo "$role $name $size" >>"$cases"
}

ok=1
make show bmp3-1-bilevel BMP3 1 source.ppm -type Bilevel || ok=0
make show bmp3-1-two-colours BMP3 1 source.ppm -colors 2 -type Palette || ok=0
make show bmp3-4 BMP3 4 source.ppm -colors 16 -type Palette || ok=0
make show bmp3-8 BMP3 8 source.ppm -colors 256 -type Palette || ok=0
make show bmp3-24 BMP3 24 source.ppm -type TrueColor || ok=0
make show bmp2-1-bilevel BMP2 1 source.ppm -type Bilevel || ok=0
make show bmp2-1-two-colours BMP2 1 source.ppm -colors 2 -type Palette || ok=0
make show bmp2-4 BMP2 4 source.ppm -colors 16 -type Palette || ok=0
make show bmp2-8 BMP2 8 source.ppm -colors 256 -type Palette || ok=0
make show bmp2-24 BMP2 24 source.ppm -type TrueColor || ok=0
make fallback fallback BMP3 8 other.ppm -colors 256 -type Palette || ok=0

# cut NAME FROM ROWS EXTRA: NAME.bmp is FROM.bmp ending EXTRA bytes into its stored row ROWS + 1,
# and its dump shows the rows the file holds and zero bytes for the rest.
cut() {
  local size
  size=$(python3 "$here/cut_bmp.py" "$media/$2.bmp" "$media/$1.bmp" "$media/$1.rgb" "$3" "$4") ||
    { echo "cannot cut $2.bmp" >&2; return 1; }
  echo "show $1 $size" >>"$cases"
}
cut bmp3-8-cut bmp3-8 9 17 || ok=0
cut bmp3-24-cut bmp3-24 14 30 || ok=0

# The shipped picture and sound, as the install step puts them where the defaults point.
shipped="$root/resources/install"
if [ -f "$shipped/Velmora.bmp" ] && [ -f "$shipped/Velmply.wav" ]; then
  cp "$shipped/Velmora.bmp" "$media/shipped.bmp" && cp "$shipped/Velmply.wav" "$media/shipped.wav" &&
    "$convert" "$media/shipped.bmp" -depth 8 "rgb:$media/shipped.rgb" &&
    size=$(python3 "$here/check_bmp.py" "$media/shipped.bmp" "$media/shipped.rgb") &&
    echo "shipped shipped $size" >>"$cases" || { echo "cannot prepare the shipped picture" >&2; ok=0; }
else
  echo "the shipped picture or sound is missing from $shipped" >&2
  ok=0
fi
[ $ok -eq 1 ] || exit 1

exec bash "$here/../run-wine.sh" "$1" "$2" "$arch" "$build_dir" "$cases"
