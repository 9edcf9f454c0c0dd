# Dumps, as JSON, what fontTools reads from one font (or one member of a
# collection): the container, the fixed tables, name records, loca, the metrics,
# every cmap subtable as a code-to-glyph-id map, and the GSUB 'vert' pairs chosen
# the way the editor chooses them (script 'kana', else the first; the first 'vert'
# feature of its default language system; its first lookup when it is a single
# substitution of format 2). The font-file tests compare the editor's readers with
# this output.
#
# Usage: /usr/bin/python3 fonttools_dump.py FONT MEMBER
import json
import struct
import sys

from fontTools.ttLib import TTFont
from fontTools.ttLib.sfnt import readTTCHeader
from fontTools.misc import sstruct
from fontTools.ttLib.tables.O_S_2f_2 import panoseFormat

path, member = sys.argv[1], int(sys.argv[2])
out = {}
with open(path, 'rb') as fh:
    if fh.read(4) == b'ttcf':
        fh.seek(0)
        h = readTTCHeader(fh)
        out['ttc'] = {'numFonts': h.numFonts, 'offsets': list(h.offsetTable)}
font = TTFont(path, fontNumber=member, lazy=True)
r = font.reader
sv = r.sfntVersion
out['offsetTable'] = {'sfntVersion': int.from_bytes(sv.encode('latin-1') if isinstance(sv, str) else sv, 'big'),
                      'numTables': r.numTables, 'searchRange': r.searchRange,
                      'entrySelector': r.entrySelector, 'rangeShift': r.rangeShift}
out['directory'] = [{'tag': str(t), 'checkSum': e.checkSum, 'offset': e.offset, 'length': e.length}
                    for t, e in r.tables.items()]
def fields(table, names):
    return {n: getattr(table, n) for n in names}
head = font['head']
out['head'] = fields(head, ['checkSumAdjustment', 'magicNumber', 'flags', 'unitsPerEm', 'created', 'modified',
                            'xMin', 'yMin', 'xMax', 'yMax', 'macStyle', 'lowestRecPPEM', 'fontDirectionHint',
                            'indexToLocFormat', 'glyphDataFormat'])
out['head']['fontRevision'] = head.fontRevision
out['maxp'] = fields(font['maxp'], ['numGlyphs', 'maxPoints', 'maxContours', 'maxCompositePoints', 'maxCompositeContours',
                                     'maxZones', 'maxTwilightPoints', 'maxStorage', 'maxFunctionDefs', 'maxInstructionDefs',
                                     'maxStackElements', 'maxSizeOfInstructions', 'maxComponentElements', 'maxComponentDepth'])
out['maxp']['version'] = font['maxp'].tableVersion
hheaNames = ['ascent', 'descent', 'lineGap', 'advanceWidthMax', 'minLeftSideBearing', 'minRightSideBearing', 'xMaxExtent',
             'caretSlopeRise', 'caretSlopeRun', 'caretOffset', 'reserved0', 'reserved1', 'reserved2', 'reserved3',
             'metricDataFormat', 'numberOfHMetrics']
out['hhea'] = fields(font['hhea'], hheaNames)
out['hhea']['version'] = font['hhea'].tableVersion
if 'vhea' in font:
    out['vhea'] = fields(font['vhea'], ['ascent', 'descent', 'lineGap', 'advanceHeightMax', 'minTopSideBearing',
                                        'minBottomSideBearing', 'yMaxExtent', 'caretSlopeRise', 'caretSlopeRun', 'caretOffset',
                                        'reserved1', 'reserved2', 'reserved3', 'reserved4', 'metricDataFormat', 'numberOfVMetrics'])
    out['vhea']['version'] = font['vhea'].tableVersion
post = font['post']
out['post'] = fields(post, ['formatType', 'italicAngle', 'underlinePosition', 'underlineThickness', 'isFixedPitch',
                            'minMemType42', 'maxMemType42', 'minMemType1', 'maxMemType1'])
os2 = font['OS/2']
os2names = ['version', 'xAvgCharWidth', 'usWeightClass', 'usWidthClass', 'fsType', 'ySubscriptXSize', 'ySubscriptYSize',
            'ySubscriptXOffset', 'ySubscriptYOffset', 'ySuperscriptXSize', 'ySuperscriptYSize', 'ySuperscriptXOffset',
            'ySuperscriptYOffset', 'yStrikeoutSize', 'yStrikeoutPosition', 'sFamilyClass', 'ulUnicodeRange1',
            'ulUnicodeRange2', 'ulUnicodeRange3', 'ulUnicodeRange4', 'fsSelection', 'usFirstCharIndex', 'usLastCharIndex',
            'sTypoAscender', 'sTypoDescender', 'sTypoLineGap', 'usWinAscent', 'usWinDescent']
if os2.version >= 1: os2names += ['ulCodePageRange1', 'ulCodePageRange2']
if os2.version >= 2: os2names += ['sxHeight', 'sCapHeight', 'usDefaultChar', 'usBreakChar', 'usMaxContext']
out['OS/2'] = fields(os2, os2names)
out['OS/2']['panose'] = list(sstruct.pack(panoseFormat, os2.panose))
out['OS/2']['achVendID'] = list(os2.achVendID.encode('latin-1').ljust(4, b' ')[:4])
out['name'] = [{'platformID': n.platformID, 'encodingID': n.platEncID, 'languageID': n.langID, 'nameID': n.nameID,
                'bytes': (n.string if isinstance(n.string, bytes) else n.toBytes()).hex()} for n in font['name'].names]
order = font.getGlyphOrder()
out['loca'] = list(font['loca'].locations)
out['hmtx'] = [list(font['hmtx'].metrics[g]) for g in order]
if 'vmtx' in font:
    out['vmtx'] = [list(font['vmtx'].metrics[g]) for g in order]
gid = font.getGlyphID
cm = font['cmap']
subs = []
for t in cm.tables:
    s = {'platformID': t.platformID, 'encodingID': t.platEncID, 'format': t.format}
    if t.format == 14:
        s['uvs'] = sorted([sel, base, -1 if g is None else gid(g)] for sel, lst in t.uvsDict.items() for base, g in lst)
    elif hasattr(t, 'cmap'):
        s['map'] = sorted([c, gid(g)] for c, g in t.cmap.items() if gid(g) != 0)
    subs.append(s)
out['cmap'] = subs
if 'GSUB' in font:
    g = font['GSUB'].table
    scripts = g.ScriptList.ScriptRecord if g.ScriptList else []
    features = g.FeatureList.FeatureRecord if g.FeatureList else []
    lookups = g.LookupList.Lookup if g.LookupList else []
    out['GSUB'] = {'scripts': [s.ScriptTag for s in scripts], 'features': [f.FeatureTag for f in features],
                   'lookupTypes': [l.LookupType for l in lookups]}
    pairs = []
    if scripts:
        chosen = next((s for s in scripts if s.ScriptTag == 'kana'), scripts[0])
        ls = chosen.Script.DefaultLangSys
        fi = next((i for i in (ls.FeatureIndex if ls else []) if i < len(features) and features[i].FeatureTag == 'vert'), None)
        if fi is not None:
            lk = lookups[features[fi].Feature.LookupListIndex[0]]
            # fontTools drops the substitution format once it has decoded the mapping;
            # take it from the table's bytes.
            raw = font.reader['GSUB']
            lookupIndex = features[fi].Feature.LookupListIndex[0]
            lookupList = struct.unpack_from('>H', raw, 8)[0]
            lookupAt = lookupList + struct.unpack_from('>H', raw, lookupList + 2 + 2 * lookupIndex)[0]
            subtableAt = lookupAt + struct.unpack_from('>H', raw, lookupAt + 6)[0]
            substFormat = struct.unpack_from('>H', raw, subtableAt)[0]
            if lk.LookupType == 1 and lk.SubTable and substFormat == 2:
                pairs = [[gid(a), gid(b)] for a, b in lk.SubTable[0].mapping.items()]
    out['GSUB']['vertPairs'] = pairs
sys.stdout.write(json.dumps(out))
