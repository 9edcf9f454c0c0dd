// glyphtool fromfont FONT FAMILY CODE OUT.csv
//
// Reads one character's outline from an installed font as グリフ取り込み does: at the
// em of FONT, cubic outlines converted to quadratic curves within the paste
// tolerance, PostScript-flavoured fonts' contours reversed into TrueType direction.
// CODE is the character itself or its code point ("U+6C38", "0x6C38" or decimal).
// The outline goes to OUT.csv as a glyph-point CSV file (advance width -1: the
// glyph keeps its own). A font or character that gives no outline is refused with
// "文字情報の取得に失敗しました。".

#include "glyphtool.h"

#include "commands/glyphclipboard.h"
#include "document/kanveldoc.h"
#include "document/kvlcsvfile.h"
#include "platform/stringtable.h"

#include <cstdio>

namespace {

constexpr const char* kFromFontUsage = "fromfont FONT FAMILY CODE OUT.csv";

// The code point CODE names; 0 when it names none.
uint32_t ParseCharArgument(const QString& text)
{
    const QList<uint> ucs4 = text.toUcs4();
    if (ucs4.size() == 1 && !text.front().isDigit())
        return ucs4.front();
    QString digits = text;
    int base = 10;
    if (digits.startsWith(QLatin1String("U+"), Qt::CaseInsensitive) || digits.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) {
        digits = digits.mid(2);
        base = 16;
    }
    bool ok = false;
    const uint value = digits.toUInt(&ok, base);
    return ok && value > 0 && value <= 0x10FFFF ? value : 0;
}

} // namespace

int RunFromFont(const QStringList& args)
{
    if (args.size() != 4)
        return VerbUsage(kFromFontUsage);
    const uint32_t code = ParseCharArgument(args[2]);
    if (code == 0)
        return VerbUsage(kFromFontUsage);
    const std::unique_ptr<CKanvelDoc> doc = OpenToolFont(args[0]);
    if (!doc)
        return 1;
    std::vector<CGlyphPoint> outline;
    if (!LoadEmOutlineFromFont(args[1], code, 0, doc->m_head.unitsPerEm, doc->m_prefs.PasteTolerance / 10.0, outline)) {
        std::fprintf(stderr, "%s\n", qPrintable(KvLoadString(10158)));
        return 1;
    }
    if (!CKVLCSVFile::WriteGlyphPoints(args[3], outline, -1))
        return 1;
    return 0;
}
