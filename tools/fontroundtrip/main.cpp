// fontroundtrip [--member N] [--edit-all] [--invert-bitmaps] IN [OUT]
//
// A developer tool: opens the font IN exactly as File > Open does (for a collection,
// member N is the answer of the member dialog; 0 without --member) and prints one
// line per phase with the time it took. With --edit-all every glyph is then loaded
// into the glyph store and committed as edited, so that a save re-encodes all of
// them. With --invert-bitmaps every pixel of each glyph's own image (its width x
// height, where the embedded-bitmap editor shows it) is inverted in every strike, as
// the editor's invert of that rectangle would, so that the save rebuilds EBLC and
// EBDT and a reader outside the program can check every image from the original font
// alone: the same size and bearings, every pixel flipped. Images the editor's box does
// not hold whole, and images all of ink (whose inverse a save writes as no image),
// are left as they are and counted apart. (A save gives a glyph's vertical substitute
// the glyph's new image, as it does after any edit.) The font is then written to OUT
// as Save As writes it.
// Without OUT (only with --edit-all) nothing is saved: the run opens and decodes
// every glyph, so that opening can be timed from outside the process.
//
// Exit status: 0 when the font was opened (and saved), 1 when the program refused to
// open or save it (its message is printed), 2 for a wrong command line.

#include "document/kanveldoc.h"
#include "fontfile/ebdttable.h"
#include "platform/host.h"
#include "platform/systemleaks.h"
#include "platform/toolcommand.h"

#include <QElapsedTimer>
#include <QStringList>

#include <sys/resource.h>

#include <array>
#include <cstdio>
#include <vector>

namespace {

// The program's phases of opening, by the progress the load routine reports after
// each of them.
const char* PhaseName(int percent)
{
    switch (percent) {
    case 5: return "file, container and directory";
    case 10: return "cmap";
    case 15: return "head";
    case 20: return "maxp";
    case 30: return "hhea";
    case 40: return "loca";
    case 45: return "hmtx";
    case 50: return "name records";
    case 55: return "name strings";
    case 60: return "name strings done";
    case 70: return "OS/2";
    case 75: return "post";
    case 80: return "mort";
    case 85: return "vhea";
    case 90: return "vmtx";
    case 100: return "GSUB, lookup data and first character";
    default: return "step";
    }
}

// The page faults of the process so far.
long PageFaults()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt + usage.ru_majflt;
}

// Answers the member dialog with the chosen member, prints every message and
// timestamps the progress steps.
class ToolHost final : public KvHost {
public:
    explicit ToolHost(int member) : m_member(member) { m_timer.start(); }

    int MessageBox(const QString& text, Buttons buttons, Icon, const QString&) override
    {
        m_messages << text;
        std::fprintf(stderr, "%s\n", qPrintable(text));
        switch (buttons) {
        case Buttons::YesNo:
        case Buttons::YesNoCancel: return IdYes;
        case Buttons::RetryCancel: return IdCancel;
        default: return IdOk;
        }
    }
    // The phases of opening are timed one by one; a save is timed as a whole.
    void BeginProgress(const QString& text, int) override { m_saving = text == QStringLiteral("保存中..."); }
    void SetProgress(int position) override
    {
        if (!m_saving)
            Mark(PhaseName(position));
    }
    void EndProgress() override
    {
        if (!m_saving)
            Mark("view state and data range");
    }
    int ChooseCollectionMember(const QStringList& fullNames) override
    {
        std::printf("collection of %lld fonts; member %d: %s\n", static_cast<long long>(fullNames.size()), m_member,
                    m_member >= 0 && m_member < fullNames.size() ? qPrintable(fullNames[m_member]) : "(none)");
        return m_member;
    }

    // Ends the phase under way: prints its name with the time since the previous mark
    // and the page faults it took (first touches of fresh memory cost as much as the
    // work on some machines, and unlike times they do not vary with the load).
    void Mark(const char* phase)
    {
        const qint64 now = m_timer.nsecsElapsed();
        const long faults = PageFaults();
        std::printf("%-40s %9.3f ms %6ld faults\n", phase, double(now - m_last) / 1e6, faults - m_lastFaults);
        m_last = now;
        m_lastFaults = faults;
    }
    qint64 Total() const { return m_timer.nsecsElapsed(); }

    QStringList m_messages;

private:
    int m_member;
    bool m_saving = false;
    QElapsedTimer m_timer;
    qint64 m_last = 0;
    long m_lastFaults = PageFaults();
};

int Usage()
{
    std::fprintf(stderr, "usage: fontroundtrip [--member N] [--edit-all] [--invert-bitmaps] IN [OUT]\n"
                         "       (OUT may be left out only with --edit-all)\n"
                         "       --invert-bitmaps: every pixel of each embedded bitmap's own image (its\n"
                         "       width x height) is inverted before the save\n");
    return 2;
}

struct InvertedBitmaps {
    size_t inverted = 0;
    size_t kept = 0;   // not wholly inside the box, or all ink
};

// Inverts the pixels of every glyph image inside its box, strike by strike.
InvertedBitmaps InvertEmbeddedBitmaps(CKanvelDoc& doc)
{
    InvertedBitmaps counts;
    for (uint32_t g = 0; g < doc.m_maxp.numGlyphs; ++g) {
        const uint8_t* bits = nullptr;
        int32_t width = 0, height = 0;
        std::array<uint8_t, 8> metrics{};
        doc.GetEmbeddedBitmap(uint16_t(g), int32_t(doc.GetCodeOfGlyph(uint16_t(g))), 0, bits, width, height, metrics);
        CEmbeddedBitmapCharData* record = doc.FindEmbeddedBitmapRecord(uint16_t(g));
        for (size_t s = 0; record && s < record->m_arrStrikes.size() && s < doc.m_eblc.strikes.size(); ++s) {
            CEmbeddedBitmapData& data = record->m_arrStrikes[s];
            const EBLC_bitmapSizeTable& strike = doc.m_eblc.strikes[s];
            EBDT_GlyphImage image;
            if (data.m_nBitmapSize == 0 || ReadGlyphImage(doc.m_ebdt, strike, uint16_t(g), image) != EbdtImageKind::Image)
                continue;
            // The image's rectangle in the box, as reading placed it and a save takes it back.
            const BitmapBox& box = data.m_box;
            const int rowBytes = box.RowBytes();
            const int row = box.RowOf(int8_t(image.metrics[kMetricHoriBearingY]));
            const int column = box.ColumnOf(int8_t(image.metrics[kMetricHoriBearingX]));
            const int w = image.Width(), h = image.Height();
            const std::vector<uint8_t> stream = image.BitAlignedData();
            int ink = 0;
            for (int i = 0; i < w * h; ++i)
                ink += (stream[size_t(i / 8)] >> (7 - i % 8)) & 1;
            if (w == 0 || h == 0 || row < 0 || column < 0 || row + h > box.height || column + w > box.width
                || ink == w * h || box.Bytes() > size_t(data.m_nBitmapSize)) {
                ++counts.kept;
                continue;
            }
            for (int r = 0; r < h; ++r)
                for (int c = 0; c < w; ++c)
                    data.Bits()[(row + r) * rowBytes + (column + c) / 8] ^= uint8_t(0x80 >> ((column + c) % 8));
            data.PushHistory();
            data.m_bModified = 1;
            ++counts.inverted;
        }
    }
    return counts;
}

int RunRoundTrip(int argc, char** argv)
{
    // No application object: opening and saving a font need none, and building one
    // (locale, event dispatcher) is start-up work this command would only wait for.
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    int member = 0;
    bool editAll = false;
    bool invertBitmaps = false;
    QStringList files;
    for (qsizetype i = 0; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--member") && i + 1 < args.size()) {
            bool ok = false;
            member = args[++i].toInt(&ok);
            if (!ok)
                return Usage();
        } else if (args[i] == QLatin1String("--edit-all")) {
            editAll = true;
        } else if (args[i] == QLatin1String("--invert-bitmaps")) {
            invertBitmaps = true;
        } else if (args[i].startsWith(QLatin1String("--"))) {
            return Usage();
        } else {
            files << args[i];
        }
    }
    if (files.size() != 2 && !(files.size() == 1 && editAll))
        return Usage();

    // The font configuration is loaded when something first asks for it: opening and
    // saving a font that is not installed never does.
    ToolHost host(member);
    KvHost* previous = SetCurrentHost(&host);
    int status = 0;
    {
        CKanvelDoc doc;
        host.Mark("document construction");
        if (!doc.OnOpenDocument(files[0])) {
            // The message has gone to standard error already; standard output says why too.
            std::printf("refused: %s\n", host.m_messages.isEmpty() ? "(no message)" : qPrintable(host.m_messages.last()));
            status = 1;
        } else {
            std::printf("opened %s: %u glyphs, first character U+%04X\n", qPrintable(files[0]),
                        unsigned(doc.m_maxp.numGlyphs), unsigned(doc.m_arrViewData[0].m_charData.m_nCode));
            if (editAll) {
                // Every glyph into the store, committed as an edit window would commit it.
                const BinaryReader file = doc.m_fontFile.Reader();
                size_t points = 0;
                for (uint16_t g = 0; g < doc.m_maxp.numGlyphs; ++g) {
                    CCharTblData& record = doc.m_arrCharTbl[g];
                    if (!record.m_bLoaded)
                        doc.ReadGlyphOfIndex(record.m_arrPoints, g, file);
                    record.m_bLoaded = 1;
                    record.m_bModified = 1;
                    points += record.m_arrPoints.size();
                }
                host.Mark("load and commit every glyph");
                std::printf("%zu points in %u glyphs\n", points, unsigned(doc.m_maxp.numGlyphs));
            }
            if (invertBitmaps) {
                const InvertedBitmaps counts = InvertEmbeddedBitmaps(doc);
                host.Mark("invert every embedded bitmap");
                std::printf("%zu embedded bitmaps inverted, %zu left as they were\n", counts.inverted, counts.kept);
            }
            // Written as File > Save As writes it: the document then stands for OUT.
            if (files.size() < 2) {
                // Opened and decoded only.
            } else if (doc.DoSave(files[1], true)) {
                host.Mark("save");
                std::printf("saved %s: %lld bytes\n", qPrintable(files[1]), static_cast<long long>(doc.m_fontFile.GetLength()));
            } else {
                host.Mark("save");
                std::printf("not saved: %s\n", host.m_messages.isEmpty() ? "(no message)" : qPrintable(host.m_messages.last()));
                status = 1;
            }
            std::printf("%-40s %9.3f ms %6ld faults\n", "total", double(host.Total()) / 1e6, PageFaults());
        }
    }
    SetCurrentHost(previous);
    return status;
}

} // namespace

int main(int argc, char** argv)
{
    return RunToolCommand([&] { return RunRoundTrip(argc, argv); });
}

// The sanitizer builds' leak checker ignores what system libraries keep for good.
extern "C" const char* __lsan_default_suppressions()
{
    return kSystemLibraryLeaks;
}
