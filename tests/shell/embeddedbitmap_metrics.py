#!/usr/bin/python3
"""Prints the embedded-bitmap metrics fontTools reads for a character, strike by strike.

  embeddedbitmap_metrics.py FONT CODE
      CODE: hexadecimal Unicode value. Prints a JSON list, one entry per strike of EBLC
      in order: {"ppem", "width", "height", "horiAdvance", "horiBearingX",
      "horiBearingY"}, or null where the strike has no image for the glyph.
"""
import json
import sys

from fontTools.ttLib import TTFont


def metrics_of(strike_index, glyph_name, eblc, ebdt):
    data = ebdt.strikeData[strike_index]
    if glyph_name not in data:
        return None
    glyph = data[glyph_name]
    metrics = getattr(glyph, "metrics", None)
    if metrics is None:
        # Images of formats 5 share the metrics of their index subtable.
        for sub in eblc.strikes[strike_index].indexSubTables:
            if glyph_name in sub.names:
                metrics = sub.metrics
                break
    if metrics is None:
        return None
    return {"ppem": eblc.strikes[strike_index].bitmapSizeTable.ppemX, "width": metrics.width,
            "height": metrics.height, "horiAdvance": metrics.horiAdvance,
            "horiBearingX": metrics.horiBearingX, "horiBearingY": metrics.horiBearingY}


def main(path, code):
    font = TTFont(path)
    name = font.getBestCmap()[int(code, 16)]
    eblc = font["EBLC"]
    ebdt = font["EBDT"]
    print(json.dumps([metrics_of(i, name, eblc, ebdt) for i in range(len(eblc.strikes))]))


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
