/*
 * Offers one buffer to five readers in turn and sets a bit for each that takes it. A refusal does
 * not stop the later readers, so one input can return several bits: 1 and 2 together give 3.
 */
#include "interchangefuzzentry.h"

#include "document/kvlcsvfile.h"
#include "interchange/csvfile.h"
#include "interchange/metafileimport.h"
#include "interchange/metafilewriter.h"
#include "interchange/richtextchar.h"
#include "interchange/svgimport.h"

#include <QByteArray>

int FuzzInterchangeReaders(const uint8_t* data, size_t size)
{
    // fromRawData does not copy, so the caller's buffer must stay alive and unchanged while this
    // array is in use.
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    int accepted = 0;

    SvgOutline outline;
    if (ReadSvgOutline(bytes, 800, 200, 0.8, outline) == SvgReadResult::Ok)
        accepted |= kSvgReader;

    std::vector<CGlyphPoint> points;
    if (ImportMetafileBytes(bytes, 800, 200, 1000, 0.8, points)) {
        accepted |= kMetafileReader;
        // What the metafile paste gives goes back out as the copy's metafile, which
        // the reader must take again.
        const QByteArray written = WriteOutlineEmf(points, 800, 200);
        // Empty writer output skips the check; written bytes that fail to read back trap, so the
        // fuzzer records a crash.
        std::vector<CGlyphPoint> again;
        if (!written.isEmpty() && !ImportMetafileBytes(written, 800, 200, 1000, 0.8, again))
            __builtin_trap();
    }

    // The rich text the paste reads from the clipboard.
    if (ParseRichTextChar(bytes))
        accepted |= kRichTextReader;

    // A parse that succeeds without any source codes does not count as accepted.
    CodePairList pairs;
    if (CCopyCodeFile::ParseCodePairs(bytes, pairs) && !pairs.sourceCodes.empty())
        accepted |= kCodePairReader;

    std::vector<CGlyphPoint> glyph;
    int width = -1;
    if (CKVLCSVFile::ParseGlyphPoints(bytes, glyph, width))
        accepted |= kGlyphPointReader;
    return accepted;
}
