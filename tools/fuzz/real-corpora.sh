#!/usr/bin/env bash
# Writes the seed files that real programs make (ImageMagick's convert, libtiff's tiffcp, cjpeg,
# netpbm's pbmtolj)
# into the committed corpora of the TIFF, JFIF and CALS section targets, the TIFF decoder's target
# and the codec targets. Small pictures, so that each file stays at a few KB. Run from the source
# tree's root; files of the same name are replaced.
#   section targets: one byte (the colour mode byte: 0) before the file
#   codec targets:   width - 1 (2 bytes, LE), lines - 1, chunk size - 1, then the strip data tiffcp wrote
#                    (the seed-row target: the row data of pbmtolj's delta-row PCL, one after another)
set -euo pipefail
cd "$(dirname "$0")/../.."
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
sections=standins/pdlhost/fuzz/corpus
decoder=pdlkernel/src/frontends/raster/fuzz/corpus
codec=pdlkernel/fuzz/corpus
mkdir -p "$sections/tiff" "$sections/jfif" "$sections/cals" "$decoder"

w=48 h=32
convert -size ${w}x${h} gradient:'#f80'-'#08f' -swirl 120 \( -size ${w}x${h} xc:none -fill '#204' \
  -draw 'circle 14,14 14,4' \) -composite -depth 8 "$work/rgb.png"
convert "$work/rgb.png" -colorspace Gray -dither FloydSteinberg -monochrome -type bilevel -depth 1 \
  -compress none "$work/mono.tif"
convert "$work/rgb.png" -colorspace Gray -compress none "$work/grey.tif"
convert "$work/rgb.png" -compress none "$work/rgb.tif"

section() { # target name file
  { printf '\0'; cat "$3"; } > "$sections/$1/real-$2"
}

# TIFF: what the kernel reads, and forms it refuses by name.
tiff() { # name, then the command writing $out
  local name=$1
  shift
  out="$work/$name.tif"
  eval "$@"
  section tiff "$name" "$out"
  cp "$out" "$decoder/real-$name"
}
tiff rgb16-lzw-predictor 'convert "$work/rgb.png" -depth 16 -compress lzw "$out"'
tiff rgb8-tiles-msb 'tiffcp -B -c lzw:2 -t -w 16 -l 16 "$work/rgb.tif" "$out"'
tiff rgba8-packbits 'convert "$work/rgb.png" -alpha set -compress rle "$out"'
tiff rgb4 'convert "$work/rgb.png" -depth 4 -compress none "$out"'
tiff grey16-tiles 'convert "$work/rgb.png" -colorspace Gray -depth 16 -endian MSB -define tiff:tile-geometry=16x16 -compress none "$out"'
tiff grey2 'convert "$work/rgb.png" -colorspace Gray -depth 2 -compress lzw "$out"'
tiff grey4-strips 'tiffcp -c packbits -r 5 "$work/grey.tif" "$work/g8.tif" && convert "$work/g8.tif" -depth 4 -compress lzw "$out"'
tiff palette4 'convert "$work/rgb.png" -colors 16 -type Palette -depth 4 -compress lzw "$out"'
tiff cmyk8 'convert "$work/rgb.png" -colorspace CMYK -compress lzw "$out"'
tiff cmyk16 'convert "$work/rgb.png" -colorspace CMYK -depth 16 -compress none "$out"'
tiff g3-1d-lsb 'tiffcp -c g3:1d -f lsb2msb "$work/mono.tif" "$out"'
tiff g3-2d-strips 'tiffcp -c g3:2d -r 8 "$work/mono.tif" "$out"'
tiff g4-tiles-black-is-zero 'tiffcp -c g4 -t -w 16 -l 16 "$work/mono.tif" "$out"'
tiff two-pages 'tiffcp -c lzw "$work/grey.tif" "$work/mono.tif" "$out"'
tiff deflate 'convert "$work/rgb.png" -compress zip "$out"'
tiff planar-separate 'convert "$work/rgb.png" -compress lzw -interlace plane "$out"'
tiff bigtiff 'tiffcp -8 -c lzw "$work/grey.tif" "$out"'

# JFIF: cjpeg's codings.
convert "$work/rgb.png" ppm:"$work/rgb.ppm"
for coding in baseline:-quality:80 progressive:-progressive arithmetic:-arithmetic restart:-restart:1 \
  grey:-grayscale optimised:-optimize unsubsampled:-sample:1x1; do
  name=${coding%%:*}
  options=${coding#*:}
  cjpeg ${options//:/ } "$work/rgb.ppm" > "$work/$name.jpg"
  section jfif "$name" "$work/$name.jpg"
done
convert "$work/rgb.png" -colorspace CMYK -quality 80 "$work/cmyk.jpg"
section jfif cmyk "$work/cmyk.jpg"

# CALS: ImageMagick's coder.
convert "$work/mono.tif" cals:"$work/page.cal"
section cals page "$work/page.cal"

# Codec targets: the strip data of tiffcp's codings behind the geometry bytes.
codecfile() { # target, width (bytes or pixels), lines, tiffcp options, source
  local target=$1 width=$2 lines=$3
  mkdir -p "$codec/$target"
  tiffcp $4 -r "$lines" "$5" "$work/strip.tif"
  local first
  first=$(tiffinfo -s "$work/strip.tif" 2>/dev/null | awk '/^ +0: \[/ { gsub(/[\[\],]/, " "); print $2, $3; exit }')
  read -r offset count <<<"$first"
  # The target reads 1 + each value.
  { printf "\\x$(printf %02x $(((width - 1) & 255)))\\x$(printf %02x $(((width - 1) >> 8)))\\x$(printf %02x $((lines - 1)))\\x10"
    tail -c +$((offset + 1)) "$work/strip.tif" | head -c "$count"; } > "$codec/$target/real"
}
codecfile undecompress $w $h "-c none" "$work/grey.tif"
codecfile packbit $w $h "-c packbits" "$work/grey.tif"
codecfile lzw $w $h "-c lzw" "$work/grey.tif"
codecfile ccittg31d $w $h "-c g3:1d" "$work/mono.tif"
codecfile ccittg32d $w $h "-c g3:2d" "$work/mono.tif"
codecfile ccittg4 $w $h "-c g4" "$work/mono.tif"

# Seed-row (delta-row) data: the payloads of the raster rows pbmtolj -delta writes, 6 bytes a row.
mkdir -p "$codec/seedrow"
convert "$work/mono.tif" pbm:"$work/mono.pbm"
pbmtolj -delta "$work/mono.pbm" > "$work/mono.pcl"
python3 - "$work/mono.pcl" "$codec/seedrow/real" "$((w / 8))" "$h" <<'PY'
import re, sys
data = open(sys.argv[1], 'rb').read()
out = bytearray()
at = 0
for m in re.finditer(rb'\x1b\*b(\d+)W', data):
    n = int(m.group(1))
    if m.start() < at:
        continue
    out += data[m.end():m.end() + n]
    at = m.end() + n
width, lines = int(sys.argv[3]), int(sys.argv[4])
open(sys.argv[2], 'wb').write(bytes([(width - 1) & 255, (width - 1) >> 8, lines - 1, 16]) + bytes(out))
PY
