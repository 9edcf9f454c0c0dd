# What fontTools reads from an installed font for the installed-font tests, as JSON:
# the glyph id, outline (coordinates, on-curve flags, contour ends) and advance of a
# character's glyph; the first non-default and the first default variation sequence
# of the format-14 cmap with their glyph ids; the first 'vert' single substitution.
#
# Usage: /usr/bin/python3 installedfonts_oracle.py FONT CODEPOINT
import json
import sys

from fontTools.ttLib import TTFont

font = TTFont(sys.argv[1], fontNumber=0)
code = int(sys.argv[2], 0)
cmap = font.getBestCmap()
name = cmap[code]
glyph = font['glyf'][name]
coordinates, ends, flags = glyph.getCoordinates(font['glyf'])
out = {'glyph': font.getGlyphID(name), 'coordinates': [list(p) for p in coordinates],
       'onCurve': [int(f) & 1 for f in flags], 'endPts': list(ends), 'advance': font['hmtx'][name][0],
       'unitsPerEm': font['head'].unitsPerEm, 'winAscent': font['OS/2'].usWinAscent,
       'winDescent': font['OS/2'].usWinDescent}
for sub in font['cmap'].tables:
    if sub.format != 14:
        continue
    for selector, pairs in sorted(sub.uvsDict.items()):
        for base, gname in pairs:
            if gname is not None and 'nonDefault' not in out:
                out['nonDefault'] = [base, selector, font.getGlyphID(gname)]
            if gname is None and 'default' not in out and base in cmap:
                out['default'] = [base, selector, font.getGlyphID(cmap[base])]
if 'GSUB' in font:
    for lookup in font['GSUB'].table.LookupList.Lookup:
        if lookup.LookupType == 1 and 'vert' not in out:
            for sub in lookup.SubTable:
                reverse = {v: k for k, v in cmap.items()}
                for a, b in sorted(sub.mapping.items(), key=lambda ab: font.getGlyphID(ab[0])):
                    if a in reverse:
                        out['vert'] = [reverse[a], font.getGlyphID(a), font.getGlyphID(b)]
                        break
                if 'vert' in out:
                    break
json.dump(out, sys.stdout)
