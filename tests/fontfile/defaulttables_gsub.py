# Reads a GSUB table from standard input with fontTools and prints, as JSON, its
# script tags, the feature tags of each script's default language system, and each
# lookup's single substitutions as glyph id → glyph id.
#
# Usage: /usr/bin/python3 defaulttables_gsub.py NUM_GLYPHS < GSUB
import json
import sys

from fontTools.ttLib import TTFont, newTable

font = TTFont()
font.setGlyphOrder(['g%d' % i for i in range(int(sys.argv[1]))])
gsub = newTable('GSUB')
gsub.decompile(sys.stdin.buffer.read(), font)
t = gsub.table
features = [r.FeatureTag for r in t.FeatureList.FeatureRecord]
out = {'scripts': [r.ScriptTag for r in t.ScriptList.ScriptRecord],
       'featuresOfScript': [[features[i] for i in r.Script.DefaultLangSys.FeatureIndex] for r in t.ScriptList.ScriptRecord],
       'lookups': []}
for lookup in t.LookupList.Lookup:
    mapping = {}
    for sub in lookup.SubTable:
        mapping.update({str(font.getGlyphID(a)): font.getGlyphID(b) for a, b in sub.mapping.items()})
    out['lookups'].append(mapping)
json.dump(out, sys.stdout)
