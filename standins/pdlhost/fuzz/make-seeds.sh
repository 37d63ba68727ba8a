#!/usr/bin/env bash
# Writes the seed corpora of the section targets again (small pages, each first byte the
# target's mode byte: 0 one-bit, 1 contone images to the kernel, 2/4/6 colour modes 1-3). The
# images come from the tools the raster and JPEG tests use (ImageMagick, tiffcp, cjpeg).
# Reproducers of fixed findings are kept apart (they are named after what they found).
set -euo pipefail
cd "$(dirname "$0")/corpus"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
seed() { # DIR NAME MODE then the bytes on standard input
  { printf "\\x$(printf %02x "$3")"; cat; } > "$1/$2"
}
# HP-GL/2 and RTL, HP-GL.
printf 'IN;SP1;PW0.5;PA100,100;PD2000,100,2000,2000,100,2000,100,100;PU;CI500;LBHELLO\003;PG;' | seed hpgl2 lines 0
printf 'IN;PS4000,3000;SP2;FT3,50,45;RA1000,1000;EP;PM0;PA200,200;PD800,200,500,900;PM2;FP;PG;' | seed hpgl2 polygon 6
printf '\033E\033%%1A\033*t150R\033*r16S\033*r1A\033*b2W\377\000\033*b0M\033*b2W\360\017\033*b2M\033*b4W\001\377\001\000\033*rC\033%%1BIN;PA0,0;PD100,100;\033%%0A\033E' | seed hpgl2 rtl 1
printf '\033%%1A\033*v6W\000\003\010\010\010\010\033*r1U\033*r32S\033*r1A\033*b12W\200\377\177\000\001\002\003\004\005\006\007\010\033*rC\033E' | seed hpgl2 rtl-colour 6
printf 'IN;SP1;PA100,100;PD1000,100,1000,1000;PU;CI200;LBABC\003;SP2;PA0,0;PD500,500;PG;' | seed hpgl lines 0
printf 'DF;IP;SC0,100,0,100;SP1;PA10,10;PD90,90;PU;LT2;PA10,90;PD90,10;PG;' | seed hpgl scaled 0
# What plotting programs write: gnuplot's hpgl (pen-plotter escapes) and pcl5 terminals,
# plotutils' pic2plot, and ImageMagick's PCL raster.
printf '0 0\n1 1\n2 4\n3 9\n' > "$tmp/data.txt"
printf '.PS\nbox "in"; arrow; circle "kernel"\n.PE\n' > "$tmp/picture.pic"
gnuplot -e "set terminal hpgl; set output '$tmp/gnuplot.hpgl'; plot '$tmp/data.txt' with lines"
gnuplot -e "set terminal pcl5; set output '$tmp/gnuplot.pcl'; plot '$tmp/data.txt' with lines"
pic2plot -T hpgl "$tmp/picture.pic" > "$tmp/pic2plot.hpgl"
convert -size 48x16 gradient: -monochrome "pcl:$tmp/raster.pcl"
seed hpgl real-gnuplot 0 < "$tmp/gnuplot.hpgl"
seed hpgl2 real-gnuplot 0 < "$tmp/gnuplot.hpgl"
seed hpgl2 real-gnuplot-pcl5 0 < "$tmp/gnuplot.pcl"
seed hpgl2 real-pic2plot 6 < "$tmp/pic2plot.hpgl"
seed hpgl2 real-imagemagick-pcl 0 < "$tmp/raster.pcl"
# CC: messages of relative commands on base character 0x40 (STX 0x40 ... ETX).
python3 - "$tmp" <<'PY'
import sys
def b(*v): return bytes(0x40 + x for x in v)
def delta(x, y, op6=False):
    out = b(6) if op6 else b''
    out += b(16 + (1 if x < 0 else 0) + (2 if y < 0 else 0))
    for v in (abs(x), abs(y)):
        out += b(v // 4096, (v // 64) % 64, v % 64)
    return out
def msg(body): return b'\x02\x40' + body + b'\x03'
square = b(4, 1) + delta(2000, 2000) + b(2) + delta(4000, 0) + delta(0, 4000) + delta(-4000, 0) + delta(0, -4000)
square += b(3) + delta(3000, 2000) + b(12, 5) + delta(-1000, 0) + b(3) + delta(-3000, 2400) + delta(400, 0, True)
square += b(5, 8) + b'CC PLOT1' + b(8, 0)
open(sys.argv[1] + '/cc1', 'wb').write(msg(square) + msg(b(2) + delta(400, 400) + b(1, 2, 28, 15)))
open(sys.argv[1] + '/cc2', 'wb').write(msg(b(1, 0, 0, 1, 2) + delta(100, 0) + b(2) + delta(-50, 70)))
PY
seed cc plots 0 < "$tmp/cc1"
seed cc start 0 < "$tmp/cc2"
# Text and ASCII.
printf 'First line of text\r\nSecond\tline with a tab\nA long line that runs on and on past the margin so that it wraps at least once or twice on the page\n\fPage two\n' | seed text pages 0
printf 'Colour text\n' | seed text colour 6
printf 'ASCII page\r\n\tindented\nline\fnext page\n' | seed ascii pages 0
# One-bit, grey and colour pictures.
convert -size 96x40 xc:white -fill black -draw 'rectangle 8,8 60,30' -draw 'line 0,0 95,39' -monochrome "$tmp/bw.pbm"
convert -size 48x24 gradient:black-white -depth 8 "$tmp/grey.pgm"
convert -size 40x24 gradient:red-blue -depth 8 "$tmp/colour.ppm"
convert "$tmp/bw.pbm" "cals:$tmp/x.cal"
seed cals page 0 < "$tmp/x.cal"
seed cals2 page 0 < "$tmp/x.cal"
tiffcp -c g4 "$tmp/bw.pbm" "$tmp/g4.tif" 2>/dev/null || convert "$tmp/bw.pbm" -compress Group4 "$tmp/g4.tif"
convert "$tmp/bw.pbm" -compress Fax "$tmp/g3.tif"
convert "$tmp/grey.pgm" -depth 8 -compress LZW "$tmp/lzw.tif"
convert "$tmp/colour.ppm" -depth 8 -compress RLE "$tmp/packbits.tif"
seed tiff g4 0 < "$tmp/g4.tif"
seed tiff g3 0 < "$tmp/g3.tif"
seed tiff lzw-grey 1 < "$tmp/lzw.tif"
seed tiff packbits-rgb 6 < "$tmp/packbits.tif"
cjpeg -quality 80 "$tmp/colour.ppm" > "$tmp/c.jpg"
cjpeg -grayscale -progressive "$tmp/grey.pgm" > "$tmp/g.jpg"
seed jfif colour 6 < "$tmp/c.jpg"
seed jfif grey-progressive 0 < "$tmp/g.jpg"
# C4: one tile of 512 x 512, group 4 coded, behind the 128-byte header and the tile table.
convert "$tmp/bw.pbm" -gravity northwest -extent 512x512 -monochrome "$tmp/tile.pbm"
tiffcp -c g4 -t -w 512 -l 512 "$tmp/tile.pbm" "$tmp/tile.tif" 2>/dev/null || convert "$tmp/tile.pbm" -compress Group4 "$tmp/tile.tif"
python3 - "$tmp" <<'PY'
import struct, sys
t = open(sys.argv[1] + '/tile.tif', 'rb').read()
order = '<' if t[:2] == b'II' else '>'
ifd = struct.unpack(order + 'I', t[4:8])[0]
n = struct.unpack(order + 'H', t[ifd:ifd + 2])[0]
tags = {}
for i in range(n):
    tag, typ, cnt, val = struct.unpack(order + 'HHII', t[ifd + 2 + 12 * i: ifd + 14 + 12 * i])
    if typ == 3 and cnt == 1:
        val = struct.unpack(order + 'H', t[ifd + 10 + 12 * i: ifd + 12 + 12 * i])[0]
    tags[tag] = val
off, size = tags.get(324, tags.get(273)), tags.get(325, tags.get(279))
tile = t[off:off + size]
table = bytes([0, 0, len(tile) & 255, len(tile) >> 8])
head = bytearray(128)
data_offset = 128 + len(table)
struct.pack_into('<IHH', head, 0, 128, 512, 64)
struct.pack_into('>I', head, 8, data_offset)
head[12] = 1
struct.pack_into('<I', head, 14, data_offset + len(tile))
open(sys.argv[1] + '/x.c4', 'wb').write(bytes(head) + table + tile)
PY
seed c4 tile 0 < "$tmp/x.c4"
