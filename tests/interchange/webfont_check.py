# Independent checks of the one-character web font's files, written without the
# program's code: fontTools reads the TrueType and WOFF files, FreeType (freetype-py)
# reads the outline, and the Embedded OpenType header is read here, field by field,
# as the published EOT format (W3C member submission, 2008) lays it out.
#
#   webfont_check.py BASE CODE
#
# Prints one JSON object: what each file that exists beside BASE holds.
import gzip
import html.parser
import json
import os
import struct
import sys

import freetype
from fontTools.ttLib import TTFont


def truetype(path, code):
    font = TTFont(path, checkChecksums=2)
    out = {'glyphOrder': font.getGlyphOrder()}
    for tag in sorted(font.keys()):
        font[tag]   # decode every table
    head, hhea, maxp, os2 = font['head'], font['hhea'], font['maxp'], font['OS/2']
    out['head'] = {'unitsPerEm': head.unitsPerEm, 'box': [head.xMin, head.yMin, head.xMax, head.yMax],
                   'indexToLocFormat': head.indexToLocFormat, 'fontRevision': head.fontRevision,
                   'flags': head.flags, 'lowestRecPPEM': head.lowestRecPPEM,
                   'checkSumAdjustment': head.checkSumAdjustment}
    out['hhea'] = {'ascent': hhea.ascent, 'descent': hhea.descent, 'numberOfHMetrics': hhea.numberOfHMetrics,
                   'advanceWidthMax': hhea.advanceWidthMax}
    out['maxp'] = {'numGlyphs': maxp.numGlyphs, 'maxPoints': maxp.maxPoints, 'maxContours': maxp.maxContours,
                   'maxFunctionDefs': maxp.maxFunctionDefs}
    out['os2'] = {'version': os2.version, 'fsType': os2.fsType, 'vendor': os2.achVendID,
                  'first': os2.usFirstCharIndex, 'last': os2.usLastCharIndex,
                  'typoAscender': os2.sTypoAscender, 'typoDescender': os2.sTypoDescender,
                  'winAscent': os2.usWinAscent, 'winDescent': os2.usWinDescent,
                  'unicodeRange': [os2.ulUnicodeRange1, os2.ulUnicodeRange2, os2.ulUnicodeRange3,
                                   os2.ulUnicodeRange4],
                  'codePage1': os2.ulCodePageRange1, 'fsSelection': os2.fsSelection,
                  'weight': os2.usWeightClass}
    out['hmtx'] = [list(font['hmtx'][g]) for g in font.getGlyphOrder()]
    out['cmap'] = {'%d,%d,%d' % (t.platformID, t.platEncID, t.format): {str(k): v for k, v in t.cmap.items()}
                   for t in font['cmap'].tables}
    out['names'] = {'%d,%d,%d,%d' % (n.platformID, n.platEncID, n.langID, n.nameID): n.toUnicode()
                    for n in font['name'].names if n.platformID == 3}
    glyf = font['glyf']
    glyphs = []
    for name in font.getGlyphOrder():
        g = glyf[name]
        if g.numberOfContours <= 0:
            glyphs.append({'contours': g.numberOfContours, 'coords': [], 'on': [], 'endPts': []})
        else:
            glyphs.append({'contours': g.numberOfContours, 'coords': [list(p) for p in g.coordinates],
                           'on': [f & 1 for f in g.flags], 'endPts': list(g.endPtsOfContours),
                           'box': [g.xMin, g.yMin, g.xMax, g.yMax]})
    out['glyphs'] = glyphs
    out['tables'] = {tag: font.reader[tag].hex() for tag in font.reader.keys()}

    face = freetype.Face(path)
    index = face.get_char_index(code)
    face.load_glyph(index, freetype.FT_LOAD_NO_SCALE | freetype.FT_LOAD_NO_HINTING)
    outline = face.glyph.outline
    out['freetype'] = {'glyphIndex': index, 'points': [list(p) for p in outline.points],
                       'tags': [t & 1 for t in outline.tags], 'contours': list(outline.contours),
                       'advance': face.glyph.metrics.horiAdvance}
    # The hinted load runs the font's programs.
    face.set_pixel_sizes(0, 48)
    face.load_glyph(index, freetype.FT_LOAD_DEFAULT)
    face.glyph.render(freetype.FT_RENDER_MODE_NORMAL)
    out['freetype']['hintedInk'] = sum(1 for v in face.glyph.bitmap.buffer if v >= 128)
    return out


def woff(path):
    font = TTFont(path)
    return {'flavor': font.flavor, 'tables': {tag: font.reader[tag].hex() for tag in font.reader.keys()}}


def woff_layout(path):
    data = open(path, 'rb').read()
    (signature, flavor, length, num_tables, reserved, total_sfnt, major, minor,
     meta_offset, meta_length, meta_orig, priv_offset, priv_length) = struct.unpack('>4sIIHHIHHIIIII', data[:44])
    entries = []
    for i in range(num_tables):
        tag, offset, comp, orig, checksum = struct.unpack('>4sIIII', data[44 + 20 * i:64 + 20 * i])
        entries.append({'tag': tag.decode('latin-1'), 'offset': offset, 'compLength': comp, 'origLength': orig})
    return {'signature': signature.decode('latin-1'), 'length': length, 'fileSize': len(data),
            'numTables': num_tables, 'totalSfntSize': total_sfnt, 'major': major, 'minor': minor,
            'meta': [meta_offset, meta_length, meta_orig, priv_offset, priv_length], 'entries': entries}


def eot(path):
    """The EOT header as the published format lays it out, all values little-endian."""
    data = open(path, 'rb').read()
    pos = 0

    def take(fmt):
        nonlocal pos
        values = struct.unpack_from('<' + fmt, data, pos)
        pos += struct.calcsize('<' + fmt)
        return values if len(values) > 1 else values[0]

    h = {}
    h['EOTSize'] = take('L')
    h['FontDataSize'] = take('L')
    h['Version'] = take('L')
    h['Flags'] = take('L')
    h['FontPANOSE'] = list(take('10B'))
    h['Charset'] = take('B')
    h['Italic'] = take('B')
    h['Weight'] = take('L')
    h['fsType'] = take('H')
    h['MagicNumber'] = take('H')
    h['UnicodeRange'] = list(take('4L'))
    h['CodePageRange'] = list(take('2L'))
    h['CheckSumAdjustment'] = take('L')
    h['Reserved'] = list(take('4L'))
    h['Padding1'] = take('H')
    for field in ('FamilyName', 'StyleName', 'VersionName', 'FullName'):
        if field != 'FamilyName':
            h['Padding_' + field] = take('H')
        size = take('H')
        h[field] = data[pos:pos + size].decode('utf-16-le')
        pos += size
    if h['Version'] in (0x00020001, 0x00020002):
        h['Padding5'] = take('H')
        size = take('H')
        h['RootString'] = data[pos:pos + size].hex()
        pos += size
    h['FontDataOffset'] = pos
    h['FileSize'] = len(data)
    h['FontData'] = data[pos:pos + h['FontDataSize']].hex()
    return h


class PageParser(html.parser.HTMLParser):
    def __init__(self):
        super().__init__()
        self.style = ''
        self.span = ''
        self.in_style = False
        self.in_span = False

    def handle_starttag(self, tag, attrs):
        self.in_style = tag == 'style'
        self.in_span = tag == 'span' and ('class', 'myFontClass') in attrs

    def handle_endtag(self, tag):
        self.in_style = self.in_span = False

    def handle_data(self, data):
        if self.in_style:
            self.style += data
        if self.in_span:
            self.span += data


def page(path):
    parser = PageParser()
    parser.feed(open(path, encoding='utf-8').read())
    parser.close()
    import re
    urls = re.findall(r'url\("([^"]*)"\)\s*format\(\'([a-z]+)\'\)', parser.style)
    return {'urls': urls, 'character': parser.span}


def main():
    base, code = sys.argv[1], int(sys.argv[2], 16)
    out = {}
    if os.path.exists(base + '.ttf'):
        out['ttf'] = truetype(base + '.ttf', code)
    if os.path.exists(base + '.woff'):
        out['woff'] = woff(base + '.woff')
        out['woffLayout'] = woff_layout(base + '.woff')
    if os.path.exists(base + '.eot'):
        out['eot'] = eot(base + '.eot')
    if os.path.exists(base + '.svgz'):
        out['svgz'] = gzip.open(base + '.svgz').read().hex()
    if os.path.exists(base + '.html'):
        out['html'] = page(base + '.html')
    print(json.dumps(out))


if __name__ == '__main__':
    main()
