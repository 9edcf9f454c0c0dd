// glyphtool webfont FONT CODE BASE
//
// The glyph CODE (hexadecimal Unicode) maps to in FONT, exported as the web-font
// command does, in all five forms beside BASE: BASE.ttf, .woff, .eot, .svg and
// the sample page BASE.html.

#include "glyphtool.h"

#include "document/kanveldoc.h"
#include "interchange/webfontexport.h"
#include "interchange/webfontfilerules.h"

#include <cstdio>

int RunWebFont(const QStringList& args)
{
    if (args.size() != 3)
        return VerbUsage("webfont FONT CODE BASE");
    const uint32_t code = ParseHexCodeText(args[1]);
    if (!IsExportableUnicode(code)) {
        std::fprintf(stderr, "%s\n", qPrintable(kMsgBadUnicode));
        return 1;
    }
    const std::unique_ptr<CKanvelDoc> doc = OpenToolFont(args[0]);
    if (!doc)
        return 1;
    const uint16_t glyph = doc->FindGlyphIndex(code, 0, kCodeTypeUnicode, false);
    if (glyph == kNoGlyph) {
        std::fprintf(stderr, "glyphtool webfont: U+%04X has no glyph in %s\n", code, qPrintable(args[0]));
        return 1;
    }
    WebFontGlyph character;
    character.code = code;
    character.advanceWidth = doc->GetAdvanceWidth(glyph);
    doc->ReadGlyph(character.points, code, 0, kCodeTypeUnicode, false, doc->m_fontFile.Reader());
    CWebFontExport exporter;
    WebFontOutputs outputs;   // all but .svgz
    return exporter.ExportOneCharWebFont(*doc, character, args[2], outputs) ? 0 : 1;
}
