#!/bin/sh
# Regenerates the icons from icon-src/*.mvg (ImageMagick draw scripts):
#   quintar.ico        application icon: 16 (simplified), 32 and 48 px
#   quintar_small.ico  small icon: simplified mark at 16, 32 and 48 px
#   quintar.png, quintar_128.png, quintar_256.png  for Linux desktops
# The outputs are kept in the repository, so a build never needs ImageMagick.
# Usage: sh make_icons.sh    (CONVERT=/path/to/convert to pick another ImageMagick)
set -eu

here=$(cd "$(dirname "$0")" && pwd)
src="$here/icon-src"
CONVERT=${CONVERT:-convert}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT INT TERM

# render ART SIZE OUT: ART is drawn in pixel units for the size in its name (small-16 -> 16).
# It is drawn several times larger and box-filtered down, which antialiases exactly by
# area, so edges placed on whole pixels in the artwork stay sharp. The -0.5 shift moves
# ImageMagick's pixel-centre coordinates onto pixel edges.
render() {
  art=$1 size=$2 out=$3
  base=${art##*-}
  if [ "$size" -le 48 ]; then ss=16; else ss=4; fi
  big=$((size * ss))
  scale=$(awk "BEGIN { print $big / $base }")
  "$CONVERT" -size "${big}x${big}" xc:none \
    -draw "affine $scale 0 0 $scale -0.5 -0.5
$(cat "$src/$art.mvg")" \
    -filter box -resize "${size}x${size}" \
    -depth 8 -strip "PNG32:$out"
}

# ico OUT PNG...: each image stays 32-bit BGRA with its alpha (ImageMagick would
# otherwise choose a palette or drop alpha for simple images).
ico() {
  out=$1
  shift
  "$CONVERT" "$@" -depth 8 -type TrueColorAlpha "ICO:$out"
}

render small-16 16 "$tmp/small-16.png"
render small-32 32 "$tmp/small-32.png"
render small-48 48 "$tmp/small-48.png"
render quintar-32 32 "$tmp/quintar-32.png"
render quintar-48 48 "$tmp/quintar-48.png"

ico "$here/quintar.ico" "$tmp/small-16.png" "$tmp/quintar-32.png" "$tmp/quintar-48.png"
ico "$here/quintar_small.ico" "$tmp/small-16.png" "$tmp/small-32.png" "$tmp/small-48.png"

cp "$tmp/quintar-48.png" "$here/quintar.png"
render quintar-48 128 "$here/quintar_128.png"
render quintar-48 256 "$here/quintar_256.png"

for f in quintar.ico quintar_small.ico quintar.png quintar_128.png quintar_256.png; do
  echo "wrote $here/$f"
done
