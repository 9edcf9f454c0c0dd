// The batch copy without its dialog, on fonts the tests make with the program's own
// new-font path: outlines rescaled to the destination's em with halves away from
// zero, contours that begin off the curve keeping their shape, advances scaled, a
// filter run on every copied glyph, and the destination left byte for byte as it
// was (or never created) when the run is refused, fails at the final write, is
// cancelled or ends with the program.

#include "fakehost.h"
#include "filefaults.h"
#include "fontwritechecks.h"
#include "testenv.h"

#include "document/batchcopy.h"
#include "document/glyphfilter.h"
#include "document/kanveldoc.h"
#include "document/newfont.h"
#include "document/templatefonts.h"
#include "platform/otherinstances.h"
#include "platform/pluginlibrary.h"
#include "platform/settingsstore.h"
#include "require.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace {

// Points the template lookup at the test's own binary folder for as long as the object lives. The
// setting outlasts a single test, so the destructor replaces it and later tests don't inherit it.
class BatchTemplates {
public:
    BatchTemplates() { SetProgramFolderForTemplates(testenv::BinaryDir()); }
    ~BatchTemplates() { SetProgramFolderForTemplates(QString()); }
};

// A file that can't be opened reads as empty bytes. The before-and-after comparisons rely on this:
// a destination that never existed and still doesn't compares as equal.
QByteArray ReadFileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Takes plain ints to spare the callers casts. The values are narrowed to 16 bits, so they must
// lie within -32768 to 32767.
CGlyphPoint BatchPt(int x, int y, uint16_t flags)
{
    return CGlyphPoint(int16_t(x), int16_t(y), flags);
}

// Flags to be combined: the first point of a contour carries kBS, the last kBE, and a point
// without kBO is a control point.
constexpr uint16_t kBS = kPointContourStart, kBE = kPointContourEnd, kBO = kPointOnCurve;

// A Japanese font of em 2048 made by the program, with the outline of A (U+0041, a
// character with a width of its own) given, saved to path. Its advance is 2048 - 3
// so that the half shows. A family given names it in English.
void MakeBatchSourceFont(const QString& path, const std::vector<CGlyphPoint>& outline, uint16_t em = 2048,
                         const QString& family = {})
{
    CKanvelDoc doc;
    KvNewFontSettings s;
    // Only two ems are provided for: 2048 picks choice 3, and anything else picks choice 2, meant
    // for 1024.
    s.emChoice = em == 2048 ? 3 : 2;
    // The two metrics share the em in the ratio 880 to 144, so they add up to it exactly: 1760 +
    // 288 = 2048. The product is worked out as int, so it doesn't overflow the 16-bit em.
    s.ascent = em * 880 / 1024;
    s.descent = em * 144 / 1024;
    // A failed assertion leaves only this helper, not the test that called it; the failure is
    // recorded and the caller goes on.
    ASSERT_TRUE(doc.CreateNewFont(s));
    if (!family.isEmpty())
        doc.m_strNames[kNameFamilyEn] = family;
    // The lookup may find no glyph, so the result is checked before it is used as an index into
    // the table.
    const uint16_t g = doc.FindGlyphIndex(0x41, 0, kCodeTypeUnicode, false);
    ASSERT_NE(g, kNoGlyph);
    doc.m_arrCharTbl[g].m_arrPoints = outline;
    // The outline is put straight into the table entry and not drawn in an editor, so the state
    // that goes with it has to be set by hand.
    doc.m_arrCharTbl[g].m_bModified = 1;
    doc.m_arrCharTbl[g].m_bLoaded = 1;
    doc.m_arrCharTbl[g].m_nOwnerView = -1;
    // An odd advance on purpose: 2045 halves to 1022.5, which shows how the copy rounds.
    doc.SetAdvanceWidth(g, uint16_t(em - 3));
    SfntImage image;
    ASSERT_TRUE(doc.WriteFontFile(image));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(reinterpret_cast<const char*>(image.bytes.data()), qint64(image.bytes.size()));
}

// Where a font file's head table starts, found through its table directory; -1 when
// it has none.
int HeadTableOffset(const QByteArray& font)
{
    // Font files store numbers with the high byte first. The casts to uint8_t are needed because a
    // plain char may be signed, and a byte such as 0xE6 would then turn negative.
    const auto u16 = [&](int at) { return (uint8_t(font[at]) << 8) | uint8_t(font[at + 1]); };
    // The number of tables stands at byte 4 of the file.
    for (int i = 0; i < u16(4); ++i) {
        // The directory has a 12-byte header and then 16 bytes per table: tag, checksum, offset,
        // length. The third record thus starts at 12 + 32 = 44, and its offset field at 52.
        const int at = 12 + 16 * i;
        if (font.mid(at, 4) == "head")
            return (u16(at + 8) << 16) | u16(at + 10);
    }
    return -1;
}

// The font with head.fontRevision (16.16) set.
QByteArray WithRevision(QByteArray font, uint32_t fixed)
{
    // The font comes in by value, so the caller's bytes stay unchanged and can be stamped again
    // with another revision. It must have a head table; the callers check this first.
    const int head = HeadTableOffset(font);
    // The revision is written at byte 4 of the table, high byte first: 0x000C8000 becomes 00 0C 80
    // 00.
    for (int k = 0; k < 4; ++k)
        font[head + 4 + k] = char(fixed >> (24 - 8 * k));
    return font;
}

// One code copied onto the same code of dest, without a window.
KvBatchCopyOutcome CopyOneCode(const QString& source, const QString& dest, uint32_t code)
{
    // A missing destination is created and an existing one is copied onto. Tests therefore call
    // this first with 0x40 to make a font, then with 0x41 to copy into it.
    KvBatchCopySettings s;
    s.sourcePath = source;
    s.destinationPath = dest;
    s.allCodes = false;
    s.rangeStart = s.rangeEnd = code;
    KvBatchCopyUi ui;
    return RunBatchCopy(s, ui);
}

// Reads a font back through the program's own batch reader, so a test can look at the result of a
// run. Gives nullptr when the file can't be opened or the reader refuses it, so callers check
// before use.
std::unique_ptr<CKanvelDoc> ReadBatchFont(const QString& path)
{
    auto doc = std::make_unique<CKanvelDoc>();
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return nullptr;
    const QByteArray bytes = f.readAll();
    if (!doc->ReadFontFileForBatch(
            LargeByteBuffer::CopyOf(std::span(reinterpret_cast<const uint8_t*>(bytes.data()), size_t(bytes.size()))),
            path))
        return nullptr;
    return doc;
}

// Reads the outline from the font file behind the document. An empty result is how the tests
// recognise a character that received nothing.
std::vector<CGlyphPoint> CopiedOutline(CKanvelDoc& doc, uint32_t code, bool vertical = false)
{
    std::vector<CGlyphPoint> points;
    doc.ReadGlyphOfIndex(points, doc.FindGlyphIndex(code, 0, kCodeTypeUnicode, vertical), doc.m_fontFile.Reader());
    return points;
}

// A run that cancels, or sees the program end, at its first pump.
class ScriptedCopyUi : public KvBatchCopyUi {
public:
    int abortAfterPumps = -1;   // the abort state becomes abortState after this many pumps
    int abortState = 1;
    bool pumpFails = false;
    int pumps = 0;
    int begun = 0, ended = 0;
    bool Pump() override
    {
        ++pumps;
        return !pumpFails;
    }
    // With abortAfterPumps at 0 the state is still 0 before the first pump and becomes abortState
    // after it, as 1 > 0. With -1 it stays 0 for the whole run.
    int AbortState() const override { return abortAfterPumps >= 0 && pumps > abortAfterPumps ? abortState : 0; }
    void BeginCopy() override { ++begun; }
    // Counted along with BeginCopy, so a test can see whether a stopped run still closed what it
    // had opened.
    void EndCopy() override { ++ended; }
};

// The order of the members matters: source and dest are built from dir, so dir must be declared
// before them. The two paths are only names here; each test makes the files it needs.
struct BatchFixture {
    FakeHost host;
    BatchTemplates templates;
    QString dir = testenv::MakeTempDir(QStringLiteral("batchcopy"));
    QString source = dir + QStringLiteral("/source.ttf");
    QString dest = dir + QStringLiteral("/dest.ttf");
};

} // namespace

// The em is halved, so every odd coordinate ends in a half. That makes the direction of rounding
// visible on both sides of zero.
TEST(BatchCopy, OutlinesAndAdvancesAreRescaledWithHalvesAwayFromZero)
{
    BatchFixture f;
    // One contour with odd coordinates on both sides of zero, and one that begins on
    // a control point.
    const std::vector<CGlyphPoint> outline{
        BatchPt(-3, -1, kBS | kBO), BatchPt(-3, 1001, kBO), BatchPt(1001, 1003, kBO), BatchPt(1005, -5, kBE | kBO),
        BatchPt(300, 301, kBS), BatchPt(500, 701, kBO), BatchPt(701, 301, kBE | kBO),
    };
    MakeBatchSourceFont(f.source, outline);
    KvBatchCopySettings s;
    s.sourcePath = f.source;
    s.destinationPath = f.dest;
    s.unitsPerEm = 1024;
    KvBatchCopyUi ui;
    ASSERT_EQ(RunBatchCopy(s, ui), KvBatchCopyOutcome::Written) << f.host.Texts().join('\n').toStdString();
    // Guards against a run that reports success without having copied anything.
    EXPECT_GT(LastBatchCopyStats().characters, 0);

    auto dest = ReadBatchFont(f.dest);
    ASSERT_NE(dest, nullptr);
    EXPECT_EQ(dest->m_head.unitsPerEm, 1024);
    const std::vector<CGlyphPoint> got = CopiedOutline(*dest, 0x41);
    // -3/2 = -1.5 -> -2, -1/2 -> -1, 1001/2 -> 501, 1003/2 -> 502, -5/2 -> -3. The second
    // contour starts at its first on-curve point; every point is still there.
    const std::vector<std::pair<int, int>> expected{{-2, -1}, {-2, 501}, {501, 502}, {503, -3},
                                                    {250, 351}, {351, 151}, {150, 151}};
    // The loop below indexes both lists, so a difference in length has to stop the test here.
    ASSERT_EQ(got.size(), expected.size());
    for (size_t i = 0; i < got.size(); ++i) {
        SCOPED_TRACE(i);
        // Horizontally, points are compared with the first one, so a sideways shift of the whole
        // glyph is allowed but a single wrongly rounded point is not: 501 - (-2) = 503. Heights
        // are compared as they are.
        EXPECT_EQ(got[i].x - got[0].x, expected[i].first - expected[0].first);
        EXPECT_EQ(got[i].y, expected[i].second);
    }
    // The contour came in starting with the control point (300, 301). It now starts at (250, 351),
    // and the control point, at (150, 151), has moved to the end. On a closed contour this is the
    // same round trip, so the shape is kept.
    EXPECT_TRUE(got[4].IsOnCurve() && got[4].IsContourStart());
    EXPECT_FALSE(got[6].IsOnCurve());
    // (2048 - 3) / 2 = 1022.5 -> 1023.
    const uint16_t g = dest->FindGlyphIndex(0x41, 0, kCodeTypeUnicode, false);
    EXPECT_EQ(dest->GetAdvanceWidth(g), 1023);
}

// Both ways of sending a glyph to another code go through the same checks. A case holds only the
// settings that differ, applied as a function on top of the common ones.
TEST(BatchCopy, AShiftedRangeAndAListCopyOntoOtherCharacters)
{
    BatchFixture f;
    MakeBatchSourceFont(f.source, {BatchPt(0, 0, kBS | kBO), BatchPt(0, 100, kBO), BatchPt(100, 100, kBE | kBO)});
    struct Case {
        const char* label;
        std::function<void(KvBatchCopySettings&)> set;
        uint32_t target;
    };
    const Case cases[] = {
        {"range 41..41 from 43", [](KvBatchCopySettings& s) {
             // With sameCodes off, the range is moved so that its first code lands on
             // destinationStart: here 0x41 goes to 0x43.
             s.allCodes = false;
             s.sameCodes = false;
             s.rangeStart = s.rangeEnd = 0x41;
             s.destinationStart = 0x43;
         }, 0x43},
        {"list row 41 -> 45", [](KvBatchCopySettings& s) {
             // The list takes the place of the range: this row names source 0x41 and target 0x45.
             s.useList = true;
             s.rows = {KvCopyRow{0x41, 0, 0x45, 0, true, true}};
         }, 0x45},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // The second case must start without a destination; otherwise it would copy onto the font
        // left by the first.
        QFile::remove(f.dest);
        KvBatchCopySettings s;
        s.sourcePath = f.source;
        s.destinationPath = f.dest;
        s.unitsPerEm = 2048;
        c.set(s);
        KvBatchCopyUi ui;
        ASSERT_EQ(RunBatchCopy(s, ui), KvBatchCopyOutcome::Written);
        auto dest = ReadBatchFont(f.dest);
        ASSERT_NE(dest, nullptr);
        EXPECT_EQ(CopiedOutline(*dest, c.target).size(), 3u);
        // Together with the check above, this shows that the glyph went to the new code and not
        // also to its own.
        EXPECT_TRUE(CopiedOutline(*dest, 0x41).empty());
    }
}

TEST(BatchCopy, AFilterRunsOnEveryCopiedGlyph)
{
    BatchFixture f;
    const QString bold = testenv::BinaryDir() + QStringLiteral("/Filter/bold.so");
    KV_REQUIRE(QFileInfo::exists(bold)) << "the bold filter is not built";
    const std::vector<CGlyphPoint> square{BatchPt(200, 200, kBS | kBO), BatchPt(200, 1200, kBO), BatchPt(1200, 1200, kBO),
                                          BatchPt(1200, 200, kBE | kBO)};
    MakeBatchSourceFont(f.source, square);
    KvBatchCopySettings s;
    s.sourcePath = f.source;
    s.destinationPath = f.dest;
    // The same em as the source, so no rescaling gets mixed into the comparison with the filter's
    // own result.
    s.unitsPerEm = 2048;
    s.allCodes = false;
    s.rangeStart = s.rangeEnd = 0x41;
    s.filterPath = bold;
    KvBatchCopyUi ui;
    ASSERT_EQ(RunBatchCopy(s, ui), KvBatchCopyOutcome::Written);
    auto dest = ReadBatchFont(f.dest);
    ASSERT_NE(dest, nullptr);

    // The same filter on the same outline through the document's work glyph.
    CKanvelDoc& d = *dest;
    // The expected outline is not written down in numbers but made by running the same filter
    // directly, so the test doesn't depend on how strongly the filter thickens.
    std::vector<CGlyphPoint> expected = square;
    PluginLibrary library(bold);
    ASSERT_TRUE(library.IsLoaded());
    // The filter has to be initialised before it converts, with a result other than 0, and
    // Shutdown closes the pair once the work is done.
    ASSERT_NE(library.Initialize()(kFilterInitializeVersion, kFilterInitializeScale), 0);
    // The metrics are those of the destination, read from the finished file, so the filter is
    // given the values of the font the glyph now belongs to.
    KvFilterMetrics m{d.m_head.unitsPerEm, d.m_nAscent, d.m_nDescent,
                      d.GetAdvanceWidth(d.FindGlyphIndex(0x41, 0, kCodeTypeUnicode, false))};
    ASSERT_EQ(ConvertOutlineWithFilter(library, m, expected, false), KvFilterOutcome::Applied);
    library.Shutdown()();
    const std::vector<CGlyphPoint> got = CopiedOutline(d, 0x41);
    ASSERT_EQ(got.size(), expected.size());
    int16_t x0, y0, x1, y1, ex0, ey0, ex1, ey1;
    ASSERT_TRUE(GetOutlineBounds(got, x0, y0, x1, y1));
    ASSERT_TRUE(GetOutlineBounds(expected, ex0, ey0, ex1, ey1));
    EXPECT_EQ(y0, ey0);
    EXPECT_EQ(y1, ey1);
    // Only the width is compared, not the left and right edges, so a sideways shift of the glyph
    // doesn't count. The vertical edges must match exactly.
    EXPECT_EQ(x1 - x0, ex1 - ex0);
    // The square is 1200 - 200 = 1000 high. Without this check, a filter that changed nothing in
    // either run would still pass the comparison above.
    EXPECT_GT(y1 - y0, 1000);   // bolder than the square
}

TEST(BatchCopy, AStoppedRunLeavesTheDestinationAsItWasAndCreatesNothing)
{
    BatchFixture f;
    MakeBatchSourceFont(f.source, {BatchPt(0, 0, kBS | kBO), BatchPt(0, 100, kBO), BatchPt(100, 100, kBE | kBO)});
    // An existing destination made by the program: a first copy.
    {
        KvBatchCopySettings s;
        s.sourcePath = f.source;
        s.destinationPath = f.dest;
        s.allCodes = false;
        // One code is enough here; the run only has to leave a valid font for the stopped runs to
        // work on.
        s.rangeStart = 0x40;
        s.rangeEnd = 0x40;
        KvBatchCopyUi ui;
        ASSERT_EQ(RunBatchCopy(s, ui), KvBatchCopyOutcome::Written);
    }
    // Taken once for all cases. Since each case must leave the file unchanged, the next one starts
    // from the same bytes.
    const QByteArray before = ReadFileBytes(f.dest);
    ASSERT_FALSE(before.isEmpty());

    struct Case {
        const char* label;
        // Each case carries its own way of running the copy, because what stops it is sometimes
        // the disk and sometimes the user interface.
        std::function<KvBatchCopyOutcome(KvBatchCopySettings&)> run;
        KvBatchCopyOutcome outcome;
    };
    const Case cases[] = {
        {"the disk fails at the final write",
         [](KvBatchCopySettings& s) {
             // The fault lasts only as long as this object, so it covers the run but not the later
             // reading of the files for comparison.
             filefaults::FailingDisk disk({ENOSPC, 4096});
             KvBatchCopyUi ui;
             return RunBatchCopy(s, ui);
         },
         KvBatchCopyOutcome::Failed},
        {"cancelled from the progress window",
         [](KvBatchCopySettings& s) {
             ScriptedCopyUi ui;
             ui.abortAfterPumps = 0;
             const KvBatchCopyOutcome o = RunBatchCopy(s, ui);
             // Cancelling must not skip EndCopy: whatever BeginCopy opened has to be closed again.
             EXPECT_EQ(ui.begun, ui.ended);
             return o;
         },
         KvBatchCopyOutcome::Cancelled},
        {"the main window closes",
         [](KvBatchCopySettings& s) {
             ScriptedCopyUi ui;
             ui.abortAfterPumps = 0;
             // A different abort state from the user's cancel, yet the outcome must be the same.
             ui.abortState = 2;
             return RunBatchCopy(s, ui);
         },
         KvBatchCopyOutcome::Cancelled},
        {"the program quits while the copy pumps",
         [](KvBatchCopySettings& s) {
             ScriptedCopyUi ui;
             // AbortState stays 0 in this case, so the run has to stop on the pump's return value
             // alone.
             ui.pumpFails = true;
             return RunBatchCopy(s, ui);
         },
         KvBatchCopyOutcome::Cancelled},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        for (const bool existing : {true, false}) {
            SCOPED_TRACE(existing ? "existing destination" : "new destination");
            KvBatchCopySettings s;
            s.sourcePath = f.source;
            // This path must still be free in every case, which holds because each case checks
            // that its run created nothing.
            s.destinationPath = existing ? f.dest : f.dir + QStringLiteral("/new.ttf");
            EXPECT_EQ(c.run(s), c.outcome);
            if (existing)
                EXPECT_EQ(ReadFileBytes(f.dest), before);
            else
                EXPECT_FALSE(QFileInfo::exists(s.destinationPath));
        }
    }
    // Nothing but the two fonts was left in the folder.
    EXPECT_EQ(QDir(f.dir).entryList(QDir::Files).size(), 2);
}

TEST(BatchCopy, RefusalsComeBeforeAnythingIsWritten)
{
    BatchFixture f;
    MakeBatchSourceFont(f.source, {BatchPt(0, 0, kBS | kBO), BatchPt(0, 100, kBO), BatchPt(100, 100, kBE | kBO)});
    const QString garbage = f.dir + QStringLiteral("/garbage.ttf");
    {
        QFile g(garbage);
        ASSERT_TRUE(g.open(QIODevice::WriteOnly));
        g.write("this is no font at all");
    }
    // The source cut short inside its tables: its directory points past the end.
    const QString truncated = f.dir + QStringLiteral("/truncated.ttf");
    {
        QFile t(truncated);
        ASSERT_TRUE(t.open(QIODevice::WriteOnly));
        // The start of the file is kept, so it still looks like a font; only the tables further on
        // are missing. This separates a damaged file from one that is no font, and the two get
        // different messages.
        t.write(ReadFileBytes(f.source).left(3000));
    }
    const QString link = f.dir + QStringLiteral("/link.ttf");
    ASSERT_TRUE(QFile::link(f.source, link));

    class HoldingInstance final : public KvOtherInstances {
    public:
        QString held;
        // An exact comparison of paths, so the held path must be spelt just as the settings give
        // it.
        bool IsFileOpenInOtherInstance(const QString& path) const override { return path == held; }
    } instances;
    // The replacement is a local object, so the previous one is kept and put back at the end;
    // otherwise a pointer to a dead object would remain.
    KvOtherInstances* previous = SetOtherInstances(&instances);

    struct Case {
        const char* label;
        QString source, dest;
        QString message;
    };
    // The first two cases reach one file by two spellings, so comparing the path strings would not
    // be enough to refuse them. The message about an unsuitable file names the one at fault, be it
    // source or destination.
    const Case cases[] = {
        {"the same file through a link", f.source, link, QStringLiteral("コピー元とコピー先が同じです。")},
        {"the same file spelt with ./", f.source, f.dir + QStringLiteral("/./source.ttf"),
         QStringLiteral("コピー元とコピー先が同じです。")},
        {"no font at all", garbage, f.dest, QStringLiteral("ファイル %1が不適当です").arg(garbage)},
        {"a damaged source", truncated, f.dest, QStringLiteral("ファイルが壊れている可能性があります。")},
        {"a destination that is no font of this program", f.source, garbage,
         QStringLiteral("ファイル %1が不適当です").arg(garbage)},
        {"a destination open in another instance", f.source, f.source + QStringLiteral(".other.ttf"),
         QStringLiteral("コピー先ファイルがオープンされています。\nコピー先ファイルを閉じてから再度実行してください。")},
    };
    // Made only now, as the table above needs no more than its path. It is a sound font, so the
    // only ground for refusing it is that another instance holds it.
    QFile::copy(f.source, f.source + QStringLiteral(".other.ttf"));
    instances.held = f.source + QStringLiteral(".other.ttf");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Emptied for each case, so that the first message found below belongs to this run.
        f.host.m_messages.clear();
        // Some destinations don't exist. They read as empty before and after, so the comparison
        // also covers a file that should not have been created.
        const QByteArray destBefore = ReadFileBytes(c.dest);
        KvBatchCopySettings s;
        s.sourcePath = c.source;
        s.destinationPath = c.dest;
        KvBatchCopyUi ui;
        EXPECT_EQ(RunBatchCopy(s, ui), KvBatchCopyOutcome::Refused);
        ASSERT_FALSE(f.host.m_messages.empty());
        EXPECT_EQ(f.host.m_messages.front().text, c.message);
        EXPECT_EQ(ReadFileBytes(c.dest), destBefore);
    }
    SetOtherInstances(previous);
}

TEST(BatchCopy, TheUsageNoticeCanBeCancelledAndHiddenForNextTime)
{
    BatchFixture f;
    KV_REQUIRE(QFileInfo::exists(QStringLiteral("/usr/share/fonts/opentype/ipaexfont-gothic/ipaexg.ttf")))
        << "IPAex Gothic is not installed";
    // Ticks the box and cancels in the same answer, so the test can see that the tick is
    // remembered even though the run is refused.
    class NoticeUi final : public KvBatchCopyUi {
    public:
        int shown = 0;
        bool ConfirmUsageNotice(bool& dontShowAgain) override
        {
            ++shown;
            dontShowAgain = true;
            return false;
        }
    } ui;
    KvBatchCopySettings s;
    s.sourcePath = QStringLiteral("/usr/share/fonts/opentype/ipaexfont-gothic/ipaexg.ttf");
    s.destinationPath = f.dest;
    s.allCodes = false;
    s.rangeStart = s.rangeEnd = 0x3042;
    // The choice is kept in the settings, so a value left by an earlier run would suppress the
    // notice this test waits for.
    RegDeleteValue(kSectionFontFileCopy, kValueNotDispNoticeCopyDlg);
    EXPECT_EQ(RunBatchCopy(s, ui), KvBatchCopyOutcome::Cancelled);
    EXPECT_FALSE(QFileInfo::exists(f.dest));
    EXPECT_EQ(ui.shown, 1);
    // Not shown again: the copy goes through.
    EXPECT_EQ(RunBatchCopy(s, ui), KvBatchCopyOutcome::Written);
    EXPECT_EQ(ui.shown, 1);
    // Removes the stored choice, so that other tests see the notice as if for the first time.
    RegDeleteValue(kSectionFontFileCopy, kValueNotDispNoticeCopyDlg);
}

TEST(BatchCopy, TheDestinationsDataVersionMustBeOneThisProgramWrites)
{
    BatchFixture f;
    MakeBatchSourceFont(f.source, {BatchPt(0, 0, kBS | kBO), BatchPt(0, 100, kBO), BatchPt(100, 100, kBE | kBO)});
    // A font made by the program is the base for every case; only its revision is changed, so
    // nothing else can cause a refusal.
    ASSERT_EQ(CopyOneCode(f.source, f.dest, 0x40), KvBatchCopyOutcome::Written);
    const QByteArray made = ReadFileBytes(f.dest);
    ASSERT_GT(HeadTableOffset(made), 0);
    struct Case {
        const char* label;
        uint32_t revision;   // 16.16
        KvBatchCopyOutcome outcome;
        QString message;
        uint32_t written;    // the revision written back: below 8.9 it becomes 8.9, else it stays
    };
    // The upper 16 bits are the whole part and the lower ones the fraction: 0xE666 is 58982, and
    // 58982 / 65536 is just under 0.9. Such fractions are seldom exact, so the test compares the
    // raw value and not a decimal.
    constexpr uint32_t k8_9 = 0x0008E666;
    const Case cases[] = {
        {"3.5", 0x00038000, KvBatchCopyOutcome::Refused,
         QStringLiteral("コピー先ファイルは、旧バージョンで作成されたものです。\n本プログラムで新規ファイルとしてコピーしてください。"), 0},
        {"3.6", 0x0003999A, KvBatchCopyOutcome::Written, QString(), k8_9},
        {"8.5", 0x00088000, KvBatchCopyOutcome::Written, QString(), k8_9},
        {"8.9", k8_9, KvBatchCopyOutcome::Written, QString(), k8_9},
        {"12.0", 0x000C0000, KvBatchCopyOutcome::Written, QString(), 0x000C0000},
        {"12.5", 0x000C8000, KvBatchCopyOutcome::Written, QString(), 0x000C8000},
        {"14.1", 0x000E199A, KvBatchCopyOutcome::Written, QString(), 0x000E199A},
        {"14.2", 0x000E3333, KvBatchCopyOutcome::Refused,
         QStringLiteral("コピー先ファイルは、アップバージョンのプログラムで作成されたものです。\n本プログラムで新規ファイルとしてコピーしてください。"), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const QByteArray bytes = WithRevision(made, c.revision);
        {
            // The inner block closes the file before the copy opens it, so the whole content has
            // been written by then.
            QFile d(f.dest);
            ASSERT_TRUE(d.open(QIODevice::WriteOnly | QIODevice::Truncate));
            d.write(bytes);
        }
        f.host.m_messages.clear();
        EXPECT_EQ(CopyOneCode(f.source, f.dest, 0x41), c.outcome);
        // An empty message stands for a case that must succeed. For a refusal the file must also
        // still hold the stamped bytes, so not even the revision may be raised.
        if (!c.message.isEmpty()) {
            ASSERT_FALSE(f.host.m_messages.empty());
            EXPECT_EQ(f.host.m_messages.front().text, c.message);
            EXPECT_EQ(ReadFileBytes(f.dest), bytes);
        } else {
            const auto written = ReadBatchFont(f.dest);
            ASSERT_TRUE(written);
            EXPECT_EQ(written->m_head.fontRevision, c.written);
        }
    }
}

TEST(BatchCopy, AFontOlderThan12_4KeepsANameTableThatWouldGrow)
{
    BatchFixture f;
    const std::vector<CGlyphPoint> outline{BatchPt(0, 0, kBS | kBO), BatchPt(0, 100, kBO),
                                           BatchPt(100, 100, kBE | kBO)};
    MakeBatchSourceFont(f.source, outline);
    const QString named = f.dir + QStringLiteral("/named.ttf");
    const QString longFamily = QStringLiteral("A Family Name Much Longer Than The One The Destination Has");
    // The same outline under a longer family name, so the name is the one thing about this source
    // that makes the name table grow.
    MakeBatchSourceFont(named, outline, 2048, longFamily);
    ASSERT_EQ(CopyOneCode(f.source, f.dest, 0x40), KvBatchCopyOutcome::Written);
    const auto first = ReadBatchFont(f.dest);
    ASSERT_TRUE(first);
    const QString oldFamily = first->m_strNames[kNameFamilyEn];
    ASSERT_FALSE(oldFamily.isEmpty());
    // If the two names were equal, the checks below couldn't tell whether the name was taken over.
    ASSERT_NE(oldFamily, longFamily);
    // A destination never stamped with a creation date takes the names of a source of
    // the program's own: its name table grows, unless its data version is below 12.4.
    QByteArray made = ReadFileBytes(f.dest);
    const int head = HeadTableOffset(made);
    ASSERT_GT(head, 0);
    // The creation date is an 8-byte field at byte 20 of the head table; all of it is cleared.
    for (int k = 0; k < 8; ++k)
        made[head + 20 + k] = 0;   // head.created
    struct Case {
        uint32_t revision;
        QString family;
    };
    // The two cases stand on either side of the limit: 0x000C0000 is 12.0 and keeps the old name,
    // while 0x000C6666 is 12.4 in 16.16 form and already takes the new one.
    for (const Case& c : {Case{0x000C0000, oldFamily}, Case{0x000C6666, longFamily}}) {
        SCOPED_TRACE(c.revision);
        {
            QFile d(f.dest);
            ASSERT_TRUE(d.open(QIODevice::WriteOnly | QIODevice::Truncate));
            d.write(WithRevision(made, c.revision));
        }
        ASSERT_EQ(CopyOneCode(named, f.dest, 0x41), KvBatchCopyOutcome::Written);
        const auto written = ReadBatchFont(f.dest);
        ASSERT_TRUE(written);
        EXPECT_EQ(written->m_strNames[kNameFamilyEn], c.family);
        // Both versions are above 8.9, so the run must write them back unchanged.
        EXPECT_EQ(written->m_head.fontRevision, c.revision);
        // OTS, the OpenType sanitiser, checks the file independently of the program's own reader,
        // which matters where a table has changed its size.
        const fontwrite::OtsResult ots = fontwrite::RunOts(f.dest);
        EXPECT_EQ(ots.exitCode, 0) << ots.output;
    }
}

TEST(BatchCopy, ANewGaijiFileIsBuiltOnTheGaijiTemplateOfTheEm)
{
    BatchFixture f;
    MakeBatchSourceFont(f.source, {BatchPt(0, 0, kBS | kBO), BatchPt(0, 1000, kBO), BatchPt(1000, 1000, kBE | kBO)});
    KvBatchCopySettings s;
    s.sourcePath = f.source;
    // The wrong extension for a gaiji file, given on purpose, so that the renaming is covered as
    // well.
    s.destinationPath = f.dir + QStringLiteral("/gaiji.ttf");
    s.eudcFile = true;
    s.unitsPerEm = 2048;
    s.useList = true;
    // The target 0xE000 is the first code of the private use area, where characters of one's own
    // are kept.
    s.rows = {KvCopyRow{0x41, 0, 0xE000, 0, true, true}};
    KvBatchCopyUi ui;
    ASSERT_EQ(RunBatchCopy(s, ui), KvBatchCopyOutcome::Written);
    // ".ttf" became ".tte", with the message saying so.
    ASSERT_FALSE(f.host.m_messages.empty());
    EXPECT_TRUE(f.host.m_messages.front().text.startsWith(QStringLiteral("「外字ファイル」がチェックされましたが")));
    // Nothing may be left under the name that was asked for, since the font went to the renamed
    // path.
    EXPECT_FALSE(QFileInfo::exists(s.destinationPath));
    auto dest = ReadBatchFont(f.dir + QStringLiteral("/gaiji.tte"));
    ASSERT_NE(dest, nullptr);
    EXPECT_EQ(dest->m_head.unitsPerEm, 2048);
    EXPECT_EQ(CopiedOutline(*dest, 0xE000).size(), 3u);
    // The neighbouring code stays empty, so only the listed character was filled.
    EXPECT_TRUE(CopiedOutline(*dest, 0xE001).empty());
}

TEST(BatchCopy, ANewGaijiFileTakesTheMetricsAskedFor)
{
    KV_REQUIRE(QFileInfo::exists(fontwrite::kPython)) << "python3 is missing";
    BatchFixture f;
    MakeBatchSourceFont(f.source, {BatchPt(0, 0, kBS | kBO), BatchPt(0, 1000, kBO), BatchPt(1000, 1000, kBE | kBO)});
    // The source is read back so that the expected values come from the metrics really in the
    // file, not from those asked for when it was made.
    auto source = ReadBatchFont(f.source);
    ASSERT_NE(source, nullptr);
    // The source's metrics at another em, halves away from zero; a descent that makes
    // up the em with the ascent stays the rest of the em.
    auto scaled = [&](int v, int em) { return int(std::lround(double(v) * em / source->m_head.unitsPerEm)); };
    // The expected descents below are written as 1024 minus the ascent. That is right only if
    // ascent and descent make up the whole em in the source, so this is checked first, for both
    // pairs of metrics.
    ASSERT_EQ(source->m_nAscent + source->m_nDescent, source->m_head.unitsPerEm);
    ASSERT_EQ(source->m_os2.usWinAscent + source->m_os2.usWinDescent, source->m_head.unitsPerEm);

    struct Case {
        const char* label;
        uint16_t em;
        bool sameMetrics;
        int ascent, descent, winAscent, winDescent;
    };
    // The first two cases don't add up to the em, 1700 + 300 = 2000 against 2048 and 200 + 50 =
    // 250 against 256, so metrics asked for must be taken as they are and not stretched to fit.
    const Case cases[] = {
        {"the dialog's metrics", 2048, false, 1700, 300, 1700, 300},
        {"the dialog's metrics at 256", 256, false, 200, 50, 200, 50},
        {"the source's metrics scaled", 1024, true, scaled(source->m_nAscent, 1024),
         1024 - scaled(source->m_nAscent, 1024), scaled(source->m_os2.usWinAscent, 1024),
         1024 - scaled(source->m_os2.usWinAscent, 1024)},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        KvBatchCopySettings s;
        s.sourcePath = f.source;
        // Each case gets a file of its own, so every run builds a new font and doesn't copy onto
        // the one before.
        s.destinationPath = f.dir + QStringLiteral("/gaiji%1.tte").arg(++n);
        s.eudcFile = true;
        s.unitsPerEm = c.em;
        s.sameMetrics = c.sameMetrics;
        s.ascent = c.ascent;
        s.descent = c.descent;
        s.useList = true;
        s.rows = {KvCopyRow{0x41, 0, 0xE000, 0, true, true}};
        KvBatchCopyUi ui;
        ASSERT_EQ(RunBatchCopy(s, ui), KvBatchCopyOutcome::Written);

        QProcess p;
        // The metrics are read with fontTools and not with the program's own reader, so a mistake
        // shared by its writing and reading can't hide.
        p.start(fontwrite::kPython,
                {QStringLiteral("-c"),
                 QStringLiteral("import json, sys\n"
                                "from fontTools.ttLib import TTFont\n"
                                "f = TTFont(sys.argv[1])\n"
                                "h, o = f['hhea'], f['OS/2']\n"
                                "print(json.dumps([f['head'].unitsPerEm, h.ascent, h.descent, o.sTypoAscender,"
                                " o.sTypoDescender, o.usWinAscent, o.usWinDescent]))\n"),
                 s.destinationPath});
        ASSERT_TRUE(p.waitForFinished(60000));
        const QByteArray out = p.readAllStandardOutput();
        const QJsonArray got = QJsonDocument::fromJson(out).array();
        // If the script fails, its output is no JSON array and the list is empty. The check stops
        // the test before the values are read and shows what Python reported.
        ASSERT_EQ(got.size(), 7) << out.toStdString() << p.readAllStandardError().toStdString();
        EXPECT_EQ(got[0].toInt(), c.em);
        EXPECT_EQ(got[1].toInt(), c.ascent);
        // The hhea table and the typographic fields of OS/2 hold the descent as a negative number,
        // while usWinDescent, checked last, is positive.
        EXPECT_EQ(got[2].toInt(), -c.descent);
        EXPECT_EQ(got[3].toInt(), c.ascent);
        EXPECT_EQ(got[4].toInt(), -c.descent);
        EXPECT_EQ(got[5].toInt(), c.winAscent);
        EXPECT_EQ(got[6].toInt(), c.winDescent);
        // The copied glyph is where it was asked to go.
        auto dest = ReadBatchFont(s.destinationPath);
        ASSERT_NE(dest, nullptr);
        EXPECT_EQ(CopiedOutline(*dest, 0xE000).size(), 3u);
    }
}

TEST(BatchCopy, AnOutlineOutsideTheDataRangeIsWarnedOfOncePerCharacterUntilSwitchedOff)
{
    BatchFixture f;
    // x = 5000 lies beyond the range of a 1024 em (up to 4096).
    MakeBatchSourceFont(f.source, {BatchPt(0, 0, kBS | kBO), BatchPt(0, 100, kBO), BatchPt(5000, 100, kBE | kBO)},
                        1024);
    // The pass without the tick comes first, so it can't be silenced by a choice made in the other
    // one.
    for (const bool tick : {false, true}) {
        SCOPED_TRACE(tick ? "switched off at the first warning" : "left on");
        f.host.m_notices.clear();
        f.host.m_tickDontShowAgain = tick;
        // Both passes begin without a destination, so the second doesn't copy onto characters
        // written by the first.
        QFile::remove(f.dest);
        KvBatchCopySettings s;
        s.sourcePath = f.source;
        s.destinationPath = f.dest;
        s.useList = true;
        // Two rows copy the same glyph onto two characters. Each is warned of separately, which
        // gives two notices, or one when the first is answered with the tick.
        s.rows = {KvCopyRow{0x41, 0, 0x41, 0, true, true}, KvCopyRow{0x41, 0, 0x42, 0, true, true}};
        KvBatchCopyUi ui;
        ASSERT_EQ(RunBatchCopy(s, ui), KvBatchCopyOutcome::Written);
        EXPECT_EQ(f.host.m_notices.size(), tick ? 1 : 2);
        // The copy goes on: both characters hold the outline.
        auto dest = ReadBatchFont(f.dest);
        ASSERT_NE(dest, nullptr);
        // The second character is the one to check: with the tick set its warning is left out, but
        // its outline must still be copied.
        EXPECT_EQ(CopiedOutline(*dest, 0x42).size(), 3u);
    }
}
