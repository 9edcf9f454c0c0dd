// glyphtool bitmap-from-outline [--member N] [--strike S] FONT CODE OUT [--percent P] [--all-strikes]
//
// Makes the embedded bitmaps of a character from its outline as the embedded-bitmap
// window's アウトラインから作成 does: the strike S (0, the one the window opens on) or
// every strike in which the glyph has a bitmap, black where the outline covers at
// least P tenths of a pixel (1 .. 9, default 3); then writes the font to OUT as Save As
// does. CODE is a Unicode value: U+XXXX, 0xXXXX or decimal.

#include "glyphtool.h"

#include "bitmap/embeddedbitmapedit.h"
#include "document/kanveldoc.h"
#include "shell/childframeembbmp.h"

#include <cstdio>

namespace {

bool ParseCodeArgument(const QString& text, uint32_t& code)
{
    bool ok = false;
    if (text.startsWith(QStringLiteral("U+"), Qt::CaseInsensitive))
        code = text.mid(2).toUInt(&ok, 16);
    else if (text.startsWith(QStringLiteral("0x"), Qt::CaseInsensitive))
        code = text.mid(2).toUInt(&ok, 16);
    else
        code = text.toUInt(&ok, 10);
    return ok && code <= 0x10FFFF;
}

} // namespace

int RunBitmapFromOutline(const QStringList& arguments)
{
    static const char* const kUsage =
        "bitmap-from-outline [--member N] [--strike S] FONT CODE OUT [--percent P] [--all-strikes]";
    QStringList args = arguments;
    int member = 0;
    int strike = 0;
    int percent = 3;
    const bool all = args.removeAll(QStringLiteral("--all-strikes")) > 0;
    if (!TakeMemberOption(args, member) || !TakeIntOption(args, QStringLiteral("--strike"), strike)
        || !TakeIntOption(args, QStringLiteral("--percent"), percent) || args.size() != 3)
        return VerbUsage(kUsage);
    uint32_t code = 0;
    if (!ParseCodeArgument(args[1], code) || percent < 1 || percent > 9)
        return VerbUsage(kUsage);
    std::unique_ptr<CKanvelDoc> doc = OpenToolFont(args[0], member);
    if (!doc)
        return 1;
    if (doc->m_bEblcDamaged || doc->m_eblc.strikes.empty()) {
        std::fprintf(stderr, "the font has no embedded bitmaps to make\n");
        return 1;
    }
    if (strike < 0 || size_t(strike) >= doc->m_eblc.strikes.size()) {
        std::fprintf(stderr, "the font has %zu strikes\n", doc->m_eblc.strikes.size());
        return 2;
    }
    const uint16_t glyph = doc->FindGlyphIndex(code, 0, kCodeTypeUnicode, false);
    if (glyph == 0 || glyph == kNoGlyph) {
        std::fprintf(stderr, "the font has no glyph for U+%04X\n", code);
        return 1;
    }
    std::vector<CGlyphPoint> points;
    doc->ReadGlyph(points, code, 0, kCodeTypeUnicode, false, doc->m_fontFile.Reader());

    InstallOutlineCoverage();
    KvEmbeddedBitmapEditor editor(*doc);
    editor.SetGlyph(glyph, int32_t(code));
    editor.SetStrike(strike);
    if (!editor.MakeFromOutline(points, doc->m_head.unitsPerEm, percent, all)) {
        std::fprintf(stderr, "the glyph has no bitmap to make in %s\n", all ? "any strike" : "that strike");
        return 1;
    }
    if (!doc->DoSave(args[2], true))
        return 1;
    std::printf("glyph %u made from its outline at %d0 %%\n", unsigned(glyph), percent);
    return 0;
}
