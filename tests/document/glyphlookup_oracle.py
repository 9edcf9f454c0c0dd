# Dumps, as JSON, what fontTools reads from a font for the glyph-lookup tests: the
# glyph count, every glyph's hmtx and vmtx metrics in glyph order, and the vertical
# substitutions of every GSUB 'vert' feature (single substitutions, also inside
# extension lookups) as [glyph, substitute] pairs, each glyph once (the first
# lookup that substitutes it).
#
# Usage: /usr/bin/python3 glyphlookup_oracle.py FONT
import json
import sys

from fontTools.ttLib import TTFont

font = TTFont(sys.argv[1])
order = font.getGlyphOrder()
gid = font.getGlyphID
out = {'numGlyphs': font['maxp'].numGlyphs}
out['hmtx'] = [list(font['hmtx'].metrics[g]) for g in order]
if 'vmtx' in font:
    out['vmtx'] = [list(font['vmtx'].metrics[g]) for g in order]

vert = {}
if 'GSUB' in font:
    table = font['GSUB'].table
    features = table.FeatureList.FeatureRecord if table.FeatureList else []
    lookups = table.LookupList.Lookup if table.LookupList else []
    indices = []
    for record in features:
        if record.FeatureTag == 'vert':
            for i in record.Feature.LookupListIndex:
                if i not in indices:
                    indices.append(i)
    for i in sorted(indices):
        for sub in lookups[i].SubTable:
            if lookups[i].LookupType == 7:
                sub = sub.ExtSubTable
            if not hasattr(sub, 'mapping'):
                continue
            for a, b in sub.mapping.items():
                vert.setdefault(gid(a), gid(b))
out['vert'] = sorted([a, b] for a, b in vert.items())
sys.stdout.write(json.dumps(out))
