#!/usr/bin/env bash
# Writes the seed corpus of the image fuzz target (tests/fuzz/corpus_images): small
# pictures in every form the BMP, PNG and JPEG readers take, made with ImageMagick,
# and damaged copies that the readers must refuse. Run by hand; the seeds are
# committed. Needs ImageMagick's convert and python3.
set -euo pipefail
out="$(dirname "$0")/corpus_images"
mkdir -p "$out"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
src="$tmp/src.png"
convert -size 16x12 gradient:'#ff2000-#0040ff' -fill black -draw 'rectangle 3,2 12,9' \
  -fill white -draw 'rectangle 6,4 9,7' PNG24:"$src"
c() { convert "$src" "$@"; }
c -monochrome BMP3:"$out/valid_mono.bmp"
c -colors 12 -type palette -compress none BMP3:"$out/valid_pal4.bmp"
# More colours than 4 bits hold: 8-bit palettes (ImageMagick run-length encodes BMP3).
convert -size 6x40 gradient:'#ff2000-#0040ff' -colors 60 -type palette BMP3:"$out/valid_rle8.bmp"
convert -size 6x40 gradient:'#ff2000-#0040ff' -colors 60 -type palette BMP:"$out/valid_pal8_v5.bmp"
c -define bmp:subtype=RGB565 BMP:"$out/valid_rgb565.bmp"
c -type truecolor BMP3:"$out/valid_rgb24.bmp"
c -alpha set BMP:"$out/valid_argb32.bmp"
c PNG24:"$out/valid_rgb8.png"
c -depth 16 PNG48:"$out/valid_rgb16.png"
c -alpha set PNG32:"$out/valid_rgba.png"
c -alpha set -region 4x4+0+0 -alpha transparent +region -colors 20 PNG8:"$out/valid_palette_trns.png"
c -colorspace gray -depth 1 -define png:color-type=0 -define png:bit-depth=1 PNG:"$out/valid_grey1.png"
c -colorspace gray -depth 16 -define png:color-type=0 -define png:bit-depth=16 PNG:"$out/valid_grey16.png"
c -interlace PNG PNG24:"$out/valid_interlaced.png"
c JPG:"$out/valid_baseline.jpg"
c -interlace JPEG JPG:"$out/valid_progressive.jpg"
c -colorspace gray JPG:"$out/valid_grey.jpg"
c -colorspace CMYK JPG:"$out/valid_cmyk.jpg"
python3 - "$out" <<'PY'
import struct, sys, zlib
out = sys.argv[1]
def load(name):
    return bytearray(open(f"{out}/{name}", "rb").read())
def save(name, data):
    open(f"{out}/{name}", "wb").write(bytes(data))
# A run-length 4-bit picture (ImageMagick writes none): runs, a literal, a move.
rle4 = bytes([4, 0x12, 0, 3, 0x34, 0x50, 0, 0, 0, 2, 1, 0, 6, 0xF1, 0, 1])
table = b"".join(bytes([i * 16, 255 - i * 16, i * 8, 0]) for i in range(16))
head = struct.pack("<IiiHHIIiiII", 40, 8, 2, 1, 4, 2, len(rle4), 0, 0, 16, 0)
save("valid_rle4.bmp", struct.pack("<HIHHI", 0x4D42, 14 + 40 + 64 + len(rle4), 0, 0, 14 + 40 + 64) + head + table + rle4)
b = load("valid_rgb24.bmp")
d = b[:]; struct.pack_into("<H", d, 28, 7); save("broken_bmp_bitcount.bmp", d)
d = b[:]; struct.pack_into("<i", d, 18, 0x7FFFFFFF); save("broken_bmp_width.bmp", d)
d = b[:]; struct.pack_into("<I", d, 10, 0x7FFFFFF0); save("broken_bmp_offset.bmp", d)
d = b[:]; struct.pack_into("<I", d, 14, 12); save("broken_bmp_coreheader.bmp", d)
save("broken_bmp_cut.bmp", b[: len(b) // 2])
p = load("valid_palette_trns.png")
d = p[:]; d[29] ^= 0xFF; save("broken_png_ihdr_crc.png", d)
save("broken_png_cut.png", p[: len(p) // 2])
d = p[:]; struct.pack_into(">I", d, 16, 0x40000000)
struct.pack_into(">I", d, 29, zlib.crc32(bytes(d[12:29])) & 0xFFFFFFFF); save("broken_png_huge.png", d)
j = load("valid_baseline.jpg")
save("broken_jpeg_garbage.jpg", j[:2] + b"\xff\xc0\x00\x05garbage garbage garbage")
d = j[:]; i = d.find(b"\xff\xc0"); d[i + 5:i + 7] = b"\xff\xff"; d[i + 7:i + 9] = b"\xff\xff"
save("broken_jpeg_huge.jpg", d)
# Pictures of a few hundred bytes that declare far more pixels than the readers'
# budget: refused before anything is allocated for them.
rle = b"\x00\x01"
head = struct.pack("<IiiHHIIiiII", 40, 32767, 32767, 1, 8, 1, len(rle), 0, 0, 0, 0)
save("broken_bmp_rle8_over_budget.bmp",
     struct.pack("<HIHHI", 0x4D42, 14 + 40 + 1024 + len(rle), 0, 0, 14 + 40 + 1024) + head + bytes(1024) + rle)
def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
row = bytes(1 + 26000 // 8)
idat = zlib.compress(row * 64, 9)   # the rows stop long before the declared height
save("broken_png_over_budget.png", b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", 26000, 26000, 1, 0, 0, 0, 0))
     + chunk(b"IDAT", idat) + chunk(b"IEND", b""))
d = j[:]; i = d.find(b"\xff\xc0"); d[i + 5:i + 7] = struct.pack(">H", 26000); d[i + 7:i + 9] = struct.pack(">H", 26000)
save("broken_jpeg_over_budget.jpg", d)
PY
