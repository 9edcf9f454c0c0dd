#!/usr/bin/python3
"""Writes the seed corpus of the font-reader fuzz target (tests/fuzz/corpus).

The seeds are small fonts built with fontTools that carry every table the editor
reads (cmap formats 0, 2, 4, 12 and 14, vhea/vmtx, a GSUB 'vert' feature of
single substitution format 2, mort, OS/2 of versions 0 to 5, short and long loca,
a collection), and broken copies of them: truncated files, tables past the end,
offset + length wrapping 32 bits, and counts far beyond their tables. The ordinary
test run reads every seed through the fuzz entry under the sanitizers.

Run with Debian's interpreter, which has fontTools:
    /usr/bin/python3 tools/gen_fuzz_seeds.py [output folder]
"""

import io
import os
import struct
import sys

from fontTools.fontBuilder import FontBuilder
from fontTools.pens.ttGlyphPen import TTGlyphPen
from fontTools.ttLib import TTCollection, newTable
from fontTools.ttLib.tables.DefaultTable import DefaultTable
from fontTools.ttLib.tables._c_m_a_p import CmapSubtable

GLYPHS = ['.notdef', 'a', 'b', 'c', 'a.vert', 'b.vert', 'c.vert']


def square(size):
    pen = TTGlyphPen(None)
    pen.moveTo((100, 0))
    pen.lineTo((100, size))
    pen.lineTo((100 + size, size))
    pen.lineTo((100 + size, 0))
    pen.closePath()
    return pen.glyph()


def mort_table(pairs):
    """The mort layout the editor writes: 76-byte header, then (glyph, vertical glyph) pairs."""
    header = struct.pack('>14L', 0x00010000, 1, 1, 76 + 4 * len(pairs), 0x00010002, 0, 1, 0, 0, 0, 0, 0, 0, 0)
    header += struct.pack('>H2L', 6, 0, 0)
    header += struct.pack('>5H', 4, len(pairs), 4 * len(pairs), 0, 0)
    return header + b''.join(struct.pack('>HH', g, v) for g, v in pairs)


def build_font(vertical=True, gsub=True, mort=True, os2_version=4, long_loca=False, extra_cmaps=True, name='Seed'):
    fb = FontBuilder(1000, isTTF=True)
    fb.setupGlyphOrder(GLYPHS)
    fb.setupCharacterMap({0x41: 'a', 0x3042: 'b', 0x20000: 'c'},
                         uvs=[(0x3042, 0xE0100, 'b.vert'), (0x3042, 0xE0101, None)])
    fb.setupGlyf({g: square(300 + 50 * i) for i, g in enumerate(GLYPHS)})
    fb.setupHorizontalMetrics({g: (500 + i, 10 + i) for i, g in enumerate(GLYPHS)})
    fb.setupHorizontalHeader(ascent=880, descent=-120)
    fb.setupNameTable({'familyName': name, 'styleName': 'Regular'})
    fb.setupOS2(version=os2_version, sTypoAscender=880, sTypoDescender=-120, usWinAscent=880, usWinDescent=120)
    fb.setupPost()
    if vertical:
        fb.setupVerticalMetrics({g: (1000, 100 + i) for i, g in enumerate(GLYPHS)})
        fb.setupVerticalHeader(ascent=500, descent=-500)
    if gsub:
        # Different glyph deltas, so the substitution is stored as format 2.
        fb.addOpenTypeFeatures(
            'languagesystem DFLT dflt; languagesystem kana dflt;\n'
            'feature vert { sub a by a.vert; sub b by b.vert; sub c by a.vert; } vert;\n')
    font = fb.font
    if extra_cmaps:
        t0 = CmapSubtable.newSubtable(0)
        t0.platformID, t0.platEncID, t0.language = 1, 0, 0
        t0.cmap = {0x41: 'a', 0x42: 'b'}
        t2 = CmapSubtable.newSubtable(2)
        t2.platformID, t2.platEncID, t2.language = 3, 2, 0
        t2.cmap = {0x41: 'a', 0x82A0: 'b', 0x82A2: 'c'}
        font['cmap'].tables.extend([t0, t2])
    if mort:
        # Kept as raw bytes: fontTools' own mort class would re-encode it.
        font['mort'] = DefaultTable('mort')
        font['mort'].data = mort_table([(1, 4), (2, 5), (3, 6)])
    if long_loca:
        font['head'].indexToLocFormat = 1
    return font


def to_bytes(font):
    out = io.BytesIO()
    font.save(out, reorderTables=False)
    return bytearray(out.getvalue())


def directory(data, base=0):
    """{tag: (record position, offset, length)} of the font whose offset table is at base."""
    count = struct.unpack_from('>H', data, base + 4)[0]
    tables = {}
    for i in range(count):
        at = base + 12 + 16 * i
        tag, _, offset, length = struct.unpack_from('>4sLLL', data, at)
        tables[tag.decode('latin-1')] = (at, offset, length)
    return tables


def cmap_subtable(data, fmt):
    """Position of the first cmap subtable of a format."""
    _, cmap, _ = directory(data)['cmap']
    count = struct.unpack_from('>H', data, cmap + 2)[0]
    for i in range(count):
        offset = struct.unpack_from('>L', data, cmap + 4 + 8 * i + 4)[0]
        if struct.unpack_from('>H', data, cmap + offset)[0] == fmt:
            return cmap + offset
    raise KeyError(fmt)


def patched(data, at, fmt, value):
    copy = bytearray(data)
    struct.pack_into(fmt, copy, at, value)
    return copy


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), '..', 'tests', 'fuzz', 'corpus')
    os.makedirs(folder, exist_ok=True)
    seeds = {}

    full = to_bytes(build_font())
    seeds['valid_full.ttf'] = full
    seeds['valid_plain_os2v0.ttf'] = to_bytes(build_font(vertical=False, gsub=False, mort=False, os2_version=0,
                                                         extra_cmaps=False))
    seeds['valid_long_loca_os2v1.ttf'] = to_bytes(build_font(os2_version=1, long_loca=True, mort=False))
    seeds['valid_os2v5.ttf'] = to_bytes(build_font(os2_version=5, gsub=False))
    ttc = TTCollection()
    ttc.fonts = [build_font(name='SeedA'), build_font(vertical=False, mort=False, name='SeedB')]
    out = io.BytesIO()
    ttc.save(out)
    collection = bytearray(out.getvalue())
    seeds['valid_collection.ttc'] = collection

    # A PostScript-flavoured file: no glyf, a CFF table.
    otto = build_font(gsub=False, mort=False)
    otto.sfntVersion = 'OTTO'
    for tag in ('glyf', 'loca'):
        del otto[tag]
    otto['CFF '] = DefaultTable('CFF ')
    otto['CFF '].data = b'\x01\x00\x04\x04'
    otto['maxp'].tableVersion = 0x00005000
    otto.recalcBBoxes = False
    seeds['refused_otto.otf'] = to_bytes(otto)
    seeds['refused_not_a_font.bin'] = bytearray(b'wOFF\x00\x01\x00\x00' + bytes(24))

    tables = directory(full)
    seeds['broken_truncated_half.ttf'] = full[:len(full) // 2]
    seeds['broken_truncated_directory.ttf'] = full[:40]
    seeds['broken_table_past_end.ttf'] = patched(full, tables['hmtx'][0] + 8, '>L', len(full) + 64)
    wrap = patched(full, tables['name'][0] + 8, '>L', 0xFFFFFFF0)
    seeds['broken_offset_length_wraps.ttf'] = patched(wrap, tables['name'][0] + 12, '>L', 0x20)
    seeds['broken_num_tables.ttf'] = patched(full, 4, '>H', 0xFFFF)
    seeds['broken_num_glyphs.ttf'] = patched(full, tables['maxp'][1] + 4, '>H', 0xFFFF)
    seeds['broken_no_long_metrics.ttf'] = patched(full, tables['hhea'][1] + 34, '>H', 0)
    seeds['broken_vmetrics_count.ttf'] = patched(full, tables['vhea'][1] + 34, '>H', 0xFFFF)
    seeds['broken_cmap_records.ttf'] = patched(full, tables['cmap'][1] + 2, '>H', 0xFFFF)
    seeds['broken_cmap12_groups.ttf'] = patched(full, cmap_subtable(full, 12) + 12, '>L', 0x7FFFFFFF)
    seeds['broken_cmap14_records.ttf'] = patched(full, cmap_subtable(full, 14) + 6, '>L', 0x7FFFFFFF)
    seeds['broken_cmap4_segments.ttf'] = patched(full, cmap_subtable(full, 4) + 6, '>H', 0xFFFE)
    seeds['broken_cmap2_keys.ttf'] = patched(full, cmap_subtable(full, 2) + 6, '>H', 0xFFF8)
    seeds['broken_name_count.ttf'] = patched(full, tables['name'][1] + 2, '>H', 0xFFFF)
    seeds['broken_name_string_offset.ttf'] = patched(full, tables['name'][1] + 4, '>H', 0xFFF0)
    seeds['broken_mort_pairs.ttf'] = patched(full, tables['mort'][1] + 68, '>H', 0xFFFF)
    gsub = tables['GSUB'][1]
    seeds['broken_gsub_script_count.ttf'] = patched(full, gsub + struct.unpack_from('>H', full, gsub + 4)[0], '>H', 0xFFFF)
    lookup_list = gsub + struct.unpack_from('>H', full, gsub + 8)[0]
    seeds['broken_gsub_lookup_count.ttf'] = patched(full, lookup_list, '>H', 0)   # 'vert' names a lookup that is not there
    seeds['broken_ttc_num_fonts.ttc'] = patched(collection, 8, '>L', 0x40000000)
    seeds['broken_ttc_member_offset.ttc'] = patched(collection, 12, '>L', 0xFFFFFFF0)

    for name, data in sorted(seeds.items()):
        with open(os.path.join(folder, name), 'wb') as fh:
            fh.write(bytes(data))
    print('%d seeds written to %s' % (len(seeds), os.path.normpath(folder)))


if __name__ == '__main__':
    main()
