#!/usr/bin/python3
"""The character table's list rows computed with fontTools, as a reference for
`glyphtool tablelist`.

usage: tablelist_reference.py FONT sjis|jis|unicode [--sort COLUMN | --sorts LIST]
                              [--member N] [--western] [--vertcodes FILE]

Rows: every code 0..0xFFFE of the code kind that reaches a glyph through the
font's cmap (for Unicode with a format-12 subtable: every code of its groups, in
the file's group order), each as glyph index, code, character, advance width and
left side bearing, and with vmtx also advance height and top side bearing (of the
'vert' substitute, from the kana script's default language system, for the codes
listed in FILE, one hexadecimal code a line). --western reads single-byte codes as
Windows-1252, as for a Western font. Printed tab-separated, one row a line.

--sorts gives several tables from one reading of the font: LIST is comma-separated
columns (-1 for unsorted), and each table is printed after a line "COLUMN BYTES",
BYTES the length of the table's text that follows.
"""
import sys

from fontTools.ttLib import TTFont


def cp932_char(code):
    try:
        if code > 0xFF:
            b = bytes([code >> 8, code & 0xFF])
        else:
            b = bytes([code])
        s = b.decode('cp932')
        return ord(s) if len(s) == 1 else 0
    except UnicodeDecodeError:
        return 0


def jis_to_sjis(jis):
    row, cell = jis >> 8, jis & 0xFF
    if not (0x21 <= row <= 0x7E and 0x21 <= cell <= 0x7E):
        return 0
    lead = ((row + 1) >> 1) + (0x70 if row <= 0x5E else 0xB0)
    if row & 1:
        trail = cell + (0x1F if cell < 0x60 else 0x20)
    else:
        trail = cell + 0x7E
    return lead << 8 | trail


def to_unicode(code, kind, western):
    if kind == 3:
        return code
    if western:
        # The program's code page 1252 is the older table without 0x8E and 0x9E.
        if code in (0x8E, 0x9E):
            return code
        if 1 <= code <= 0xFF:
            try:
                return ord(bytes([code]).decode('cp1252'))
            except UnicodeDecodeError:
                return code
    elif code < 0x80:
        return code
    elif 0xA1 <= code <= 0xDF:
        return code + 0xFEC0
    if kind == 2:
        sjis = jis_to_sjis(code)
        return cp932_char(sjis) if sjis else 0
    if code > 0xFF and not (0x40 <= (code & 0xFF) <= 0xFC and (code & 0xFF) != 0x7F):
        return 0
    return cp932_char(code)


def vert_map(font):
    if 'GSUB' not in font:
        return {}
    gsub = font['GSUB'].table
    records = gsub.ScriptList.ScriptRecord
    if not records:
        return {}
    script = next((r for r in records if r.ScriptTag == 'kana'), records[0]).Script
    if script.DefaultLangSys is None:
        return {}
    for index in script.DefaultLangSys.FeatureIndex:
        rec = gsub.FeatureList.FeatureRecord[index]
        if rec.FeatureTag == 'vert':
            lookup = gsub.LookupList.Lookup[rec.Feature.LookupListIndex[0]]
            if lookup.LookupType != 1:
                return {}
            return dict(lookup.SubTable[0].mapping)
    return {}


def main(argv):
    args = list(argv)
    sort_columns = [-1]
    batch = False
    member = 0
    western = False
    vert_codes = set()
    if '--sort' in args:
        i = args.index('--sort')
        sort_columns = [int(args[i + 1])]
        del args[i:i + 2]
    if '--sorts' in args:
        i = args.index('--sorts')
        sort_columns = [int(c) for c in args[i + 1].split(',')]
        batch = True
        del args[i:i + 2]
    if '--member' in args:
        i = args.index('--member')
        member = int(args[i + 1])
        del args[i:i + 2]
    if '--western' in args:
        args.remove('--western')
        western = True
    if '--vertcodes' in args:
        i = args.index('--vertcodes')
        with open(args[i + 1]) as f:
            vert_codes = {int(line, 16) for line in f if line.strip()}
        del args[i:i + 2]
    path, kind_name = args
    kind = {'sjis': 1, 'jis': 2, 'unicode': 3}[kind_name]
    font = TTFont(path, fontNumber=member, lazy=True)
    order = font.getGlyphOrder()
    gid = {name: i for i, name in enumerate(order)}
    num_glyphs = font['maxp'].numGlyphs
    hmtx = font['hmtx'].metrics
    vmtx = font['vmtx'].metrics if 'vmtx' in font and 'vhea' in font else None
    vert = vert_map(font) if vmtx is not None else {}

    format12 = [t for t in font['cmap'].tables if t.format == 12 and t.isUnicode()]
    unicode_cmap = font.getBestCmap()

    def glyph_of(unicode):
        name = unicode_cmap.get(unicode)
        if name is None:
            return None
        g = gid.get(name)
        return g if g is not None and g < num_glyphs else None

    rows = []   # (glyph, code, unicode)
    if kind == 3 and format12:
        seen = set()
        for code in format12[0].cmap:   # fontTools keeps the file's group order
            if code <= 0x10FFFF and code not in seen:
                seen.add(code)
                g = glyph_of(code)
                if g is not None:
                    rows.append((g, code, code))
    else:
        for code in range(0, 0xFFFF):
            u = to_unicode(code, kind, western)
            if u == 0 and code != 0:
                continue
            g = glyph_of(u)
            if g is not None:
                rows.append((g, code, u))

    def metrics(row):
        g, code, u = row
        name = order[g]
        aw, lsb = hmtx[name]
        out = [g, code, u, aw, lsb]
        if vmtx is not None:
            vg = name
            if code in vert_codes and name in vert:
                vg = vert[name]
            ah, tsb = vmtx[vg]
            out += [ah, tsb]
        return out

    table = [metrics(r) for r in rows]
    for sort_column in sort_columns:
        text = table_text(sorted(table, key=lambda r: r[sort_column]) if sort_column >= 0 else table,
                          vmtx is not None)
        if batch:
            sys.stdout.buffer.write(b'%d %d\n' % (sort_column, len(text)))
        sys.stdout.buffer.write(text)


def table_text(table, vertical):
    out = []
    for r in table:
        cells = [str(r[0]), '%X' % r[1], chr(r[2]) if r[2] else '', str(r[3]), str(r[4])]
        if vertical:
            cells += [str(r[5]), str(r[6])]
        out.append('\t'.join(cells))
    return ('\n'.join(out) + ('\n' if out else '')).encode('utf-8', 'surrogatepass')

if __name__ == '__main__':
    main(sys.argv[1:])
