// glyphtool bitmaps [--member N] FONT OUTDIR
//
// Writes every embedded bitmap of every strike as the program reads it: the glyph's
// box in the strike (the strike's ppem x ppem square, grown where the image reaches
// past it, every pixel at its place from the origin), one binary PBM file per glyph and
// strike, named PPEM-GLYPHID.pbm (decimal), each written aside and renamed, and all of
// them flushed to the disk together at the end. Glyphs a strike has no image for get
// no file.

#include "glyphtool.h"

#include "document/kanveldoc.h"
#include "platform/safesavefile.h"

#include <QDir>

#include <cstdio>

int RunBitmaps(const QStringList& arguments)
{
    QStringList args = arguments;
    int member = 0;
    if (!TakeMemberOption(args, member) || args.size() != 2)
        return VerbUsage("bitmaps [--member N] FONT OUTDIR");
    const QString outDir = args[1];
    if (!QDir().mkpath(outDir)) {
        std::fprintf(stderr, "cannot create %s\n", qPrintable(outDir));
        return 1;
    }
    std::unique_ptr<CKanvelDoc> doc = OpenToolFont(args[0], member);
    if (!doc)
        return 1;
    if (doc->m_bEblcDamaged) {
        std::fprintf(stderr, "the font's EBLC table is damaged\n");
        return 1;
    }

    SafeSaveBatch batch;
    size_t written = 0;
    for (size_t s = 0; s < doc->m_eblc.strikes.size(); ++s) {
        const int ppem = doc->m_eblc.strikes[s].ppemX;
        for (uint32_t glyph = 0; glyph < doc->m_maxp.numGlyphs; ++glyph) {
            CEmbeddedBitmapData data;
            if (!doc->GetEBDTDataSub(uint16_t(glyph), int32_t(s), data) || data.m_nBitmapSize == 0)
                continue;
            const QString path = QDir(outDir).filePath(QStringLiteral("%1-%2.pbm").arg(ppem).arg(glyph));
            // The box rows are already PBM rows: (width + 7) / 8 bytes, most significant
            // bit leftmost, 1 for black. A comment gives the origin's place: the column
            // right of it and the row under the baseline.
            QByteArray pbm = QStringLiteral("P4\n# origin %1 %2\n%3 %4\n")
                                 .arg(-data.m_box.left)
                                 .arg(data.m_box.top)
                                 .arg(data.m_box.width)
                                 .arg(data.m_box.height)
                                 .toLatin1();
            pbm.append(reinterpret_cast<const char*>(data.Bits()), qsizetype(data.m_nBitmapSize));
            if (!WriteToolFile(path, pbm, batch))
                return 1;
            ++written;
        }
    }
    if (!FinishToolFiles(batch))
        return 1;
    std::printf("%zu bitmaps in %zu strikes\n", written, doc->m_eblc.strikes.size());
    return 0;
}
