# What fontTools reads from one generated template font, as JSON: the table layout,
# head, maxp, glyph 0 and whether every other glyph is empty, the cmap subtables,
# the variation sequences, the GSUB features and their substitutions, OS/2's
# coverage fields, post and the hinting tables. Loading checks every checksum.
#
# Usage: /usr/bin/python3 maketemplates_check.py FONT
import json
import sys

from fontTools.ttLib import TTFont

path = sys.argv[1]
font = TTFont(path, checkChecksums=2)
reader = font.reader
with open(path, 'rb') as fh:
    data = fh.read()
out = {}
records = sorted(reader.tables.items(), key=lambda item: item[1].offset)
out['layout'] = [str(tag) for tag, _ in records]
out['fileSize'] = len(data)
last = records[-1][1]
out['lastTableEnd'] = last.offset + last.length
head = font['head']
out['head'] = {'fontRevision': head.fontRevision, 'unitsPerEm': head.unitsPerEm,
               'indexToLocFormat': head.indexToLocFormat}
maxp = font['maxp']
out['maxp'] = {'numGlyphs': maxp.numGlyphs, 'maxFunctionDefs': maxp.maxFunctionDefs,
               'maxStackElements': maxp.maxStackElements, 'maxZones': maxp.maxZones}
order = font.getGlyphOrder()
glyf = font['glyf']
g0 = glyf[order[0]]
out['glyph0'] = {'coordinates': [list(p) for p in g0.coordinates], 'flags': [int(f) for f in g0.flags],
                 'endPts': list(g0.endPtsOfContours)}
glyfRecord = reader.tables['glyf']
out['glyfBytes'] = list(data[glyfRecord.offset:glyfRecord.offset + glyfRecord.length])
out['otherGlyphsEmpty'] = all(glyf[name].numberOfContours == 0 for name in order[1:])
out['cmap'] = []
for sub in font['cmap'].tables:
    entry = {'platformID': sub.platformID, 'encodingID': sub.platEncID, 'format': sub.format}
    if sub.format == 14:
        entry['sequences'] = [[selector, base, font.getGlyphID(name) if name else None]
                              for selector, pairs in sorted(sub.uvsDict.items()) for base, name in pairs]
    else:
        entry['map'] = {str(code): font.getGlyphID(name) for code, name in sub.cmap.items()}
    out['cmap'].append(entry)
if 'GSUB' in font:
    gsub = font['GSUB'].table
    out['gsub'] = {'scripts': [r.ScriptTag for r in gsub.ScriptList.ScriptRecord],
                   'features': [r.FeatureTag for r in gsub.FeatureList.FeatureRecord], 'lookups': []}
    for lookup in gsub.LookupList.Lookup:
        mapping = {}
        for sub in lookup.SubTable:
            mapping.update({str(font.getGlyphID(a)): font.getGlyphID(b) for a, b in sub.mapping.items()})
        out['gsub']['lookups'].append(mapping)
os2 = font['OS/2']
out['os2'] = {'ulCodePageRange1': os2.ulCodePageRange1, 'ulCodePageRange2': os2.ulCodePageRange2,
              'usFirstCharIndex': os2.usFirstCharIndex, 'usLastCharIndex': os2.usLastCharIndex}
out['post'] = {'formatType': font['post'].formatType, 'isFixedPitch': font['post'].isFixedPitch}
out['hhea'] = {'numberOfHMetrics': font['hhea'].numberOfHMetrics}
out['tables'] = sorted(str(t) for t in font.keys() if t != 'GlyphOrder')
out['fpgm'] = list(font['fpgm'].program.getBytecode())
out['prep'] = list(font['prep'].program.getBytecode())
out['cvt'] = list(font['cvt '].values)
# The instructions as fontTools disassembles them, mnemonic with its flags ("MIRP[11101]").
def mnemonics(program):
    return [line.split('\t')[0].replace('[ ]', '') for line in program.getAssembly()
            if not line.lstrip('-').isdigit()]
out['fpgmInstructions'] = mnemonics(font['fpgm'].program)
out['prepInstructions'] = mnemonics(font['prep'].program)
out['gasp'] = {str(k): v for k, v in font['gasp'].gaspRange.items()}
json.dump(out, sys.stdout)
