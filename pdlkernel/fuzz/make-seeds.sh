#!/usr/bin/env bash
# Writes the seed corpora of the line decoders' fuzz targets again: the strips that libtiff's
# tiffcp codes (group 4, group 3 one- and two-dimensional, PackBits, LZW), the rows of
# ImageMagick's PCL raster (delta row) and a plain row. Each seed starts with the four bytes the
# target reads first: the width (low byte first; pixels for the CCITT decoders, else bytes of a
# line), the lines less one and the input chunk less one.
set -euo pipefail
cd "$(dirname "$0")"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
convert -size 64x24 xc:white -fill black -draw 'rectangle 6,4 40,18' -draw 'line 0,0 63,23' -monochrome "$tmp/bw.pbm"
convert "$tmp/bw.pbm" -compress none "$tmp/bw.tif"
for c in g4 g3:1d g3:2d packbits lzw none; do
  tiffcp -c "$c" -r 24 "$tmp/bw.tif" "$tmp/${c%%:*}-${c#*:}.tif"
done
convert -size 64x24 gradient: -monochrome "pcl:$tmp/raster.pcl"
python3 - "$tmp" <<'PY'
import os, struct, sys, re
tmp = sys.argv[1]
def strip(path):
    t = open(path, 'rb').read()
    o = '<' if t[:2] == b'II' else '>'
    ifd = struct.unpack(o + 'I', t[4:8])[0]
    n = struct.unpack(o + 'H', t[ifd:ifd + 2])[0]
    tags = {}
    for i in range(n):
        tag, typ, cnt, val = struct.unpack(o + 'HHII', t[ifd + 2 + 12 * i: ifd + 14 + 12 * i])
        if typ == 3 and cnt == 1:
            val = struct.unpack(o + 'H', t[ifd + 10 + 12 * i: ifd + 12 + 12 * i])[0]
        tags[tag] = val
    return t[tags[273]:tags[273] + tags[279]]
def seed(target, name, width, lines, data):
    os.makedirs('corpus/' + target, exist_ok=True)
    head = bytes([width & 255, width >> 8, lines - 1, 15])
    open('corpus/%s/%s' % (target, name), 'wb').write(head + data)
seed('ccittg4', 'tiffcp-g4', 64, 24, strip(tmp + '/g4-g4.tif'))
seed('ccittg31d', 'tiffcp-g3-1d', 64, 24, strip(tmp + '/g3-1d.tif'))
seed('ccittg32d', 'tiffcp-g3-2d', 64, 24, strip(tmp + '/g3-2d.tif'))
seed('packbit', 'tiffcp-packbits', 8, 24, strip(tmp + '/packbits-packbits.tif'))
seed('lzw', 'tiffcp-lzw', 8, 24, strip(tmp + '/lzw-lzw.tif'))
seed('undecompress', 'tiffcp-none', 8, 24, strip(tmp + '/none-none.tif'))
# ImageMagick's PCL rows: the data of every ESC * b n W, one after the other.
pcl = open(tmp + '/raster.pcl', 'rb').read()
rows, at = b'', 0
for m in re.finditer(rb'\x1b\*b(\d+)W', pcl):
    n = int(m.group(1))
    rows += pcl[m.end():m.end() + n]
seed('seedrow', 'imagemagick-pcl-rows', 8, 24, rows)
PY
