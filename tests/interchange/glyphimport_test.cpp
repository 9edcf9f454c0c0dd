// The document's import entry points on the active glyph: CSV point files, SVG and
// metafiles appended as one undoable step, and every refusal leaving the glyph as it
// was.

#include "interchange/metafileimport.h"
#include "interchange/svgimport.h"

#include "document/kanveldoc.h"
#include "document/kvlcsvfile.h"

#include "platform/cancellableprogress.h"

#include "emfdrawings.h"
#include "fakedocumentframe.h"
#include "ipafonts.h"
#include "programrun.h"
#include "testfiles.h"
#include "fakehost.h"
#include "notfiles.h"
#include "platform/fileerrors.h"
#include "testenv.h"
#include "require.h"
#include "waitallowance.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>

#include <algorithm>

#include <gtest/gtest.h>

namespace {

class GlyphImport : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_frame.m_activeView = 0;
        m_doc.m_nAscent = 800;
        m_doc.m_nDescent = 200;
        CCharData& chr = Chr();
        chr.m_arrPoints = {CGlyphPoint(int16_t(0), int16_t(0), uint16_t(0x0501)),
                           CGlyphPoint(int16_t(10), int16_t(0), uint16_t(0x0401)),
                           CGlyphPoint(int16_t(10), int16_t(10), uint16_t(0x0601))};
        chr.m_nAdvanceWidth = 1000;
        chr.m_bWidthLock = 0;
        m_doc.ResetViewUndo(0);
        m_dir = testenv::MakeTempDir();
    }

    CCharData& Chr() { return m_doc.m_arrViewData.at(0).m_charData; }
    QString Write(const QString& name, const QByteArray& bytes)
    {
        const QString path = m_dir + QLatin1Char('/') + name;
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }
    void ExpectUnchanged()
    {
        EXPECT_EQ(Chr().m_arrPoints.size(), 3u);
        EXPECT_EQ(Chr().m_arrPoints[0].flags, 0x0501);
        EXPECT_EQ(Chr().m_nAdvanceWidth, 1000);
        EXPECT_EQ(Chr().m_bModified, 0);
        EXPECT_EQ(m_doc.m_arrViewData.at(0).m_arrUndo.size(), 1u);
    }

    FakeDocumentFrame m_frame{FakeDocumentFrame::kFrame};
    CKanvelDoc m_doc;
    QString m_dir;
    FakeHost m_host;
};

} // namespace

TEST_F(GlyphImport, CsvPointsAppendedSelectedWithWidth)
{
    const QString path = Write(QStringLiteral("a.csv"), CKVLCSVFile::FormatGlyphPoints(
                                                            {CGlyphPoint(int16_t(0), int16_t(0), uint16_t(0x0101)),
                                                             CGlyphPoint(int16_t(5), int16_t(9), uint16_t(0x0001)),
                                                             CGlyphPoint(int16_t(9), int16_t(0), uint16_t(0x0201))},
                                                            640));
    ASSERT_TRUE(m_doc.ReadPointsCsvFile(path, true));
    const auto& pts = Chr().m_arrPoints;
    ASSERT_EQ(pts.size(), 6u);
    EXPECT_EQ(pts[0].flags & kPointSelected, 0);
    EXPECT_EQ(pts[3].flags, 0x0501);
    EXPECT_EQ(pts[5].flags, 0x0601);
    EXPECT_EQ(Chr().m_nAdvanceWidth, 640);
    EXPECT_EQ(Chr().m_nVertCenter, 320);
    EXPECT_EQ(Chr().m_bModified, 1);
    const CViewData& view = m_doc.m_arrViewData.at(0);
    EXPECT_EQ(view.m_arrUndo.size(), 2u);
    EXPECT_EQ(view.m_nUndoPos, 1);
    EXPECT_EQ(view.m_nSelRight, 9);

    // A locked width stays.
    Chr().m_bWidthLock = 1;
    ASSERT_TRUE(m_doc.ReadPointsCsvFile(path, true));
    EXPECT_EQ(Chr().m_nAdvanceWidth, 640);
}

TEST_F(GlyphImport, CsvReadFailingHalfWayLeavesTheGlyph)
{
    // A width line and the header, then nothing: the read fails after it began.
    const QString path = Write(QStringLiteral("half.csv"), QByteArray("\x95\xB6\x8E\x9A\x95\x9D=500\r\n\"a\",\"X\",\"Y\"\r\n"));
    EXPECT_FALSE(m_doc.ReadPointsCsvFile(path, true));
    ExpectUnchanged();
    m_host.m_messages.clear();
    // A missing file is reported only when asked.
    EXPECT_FALSE(m_doc.ReadPointsCsvFile(m_dir + QStringLiteral("/none.csv"), false));
    EXPECT_TRUE(m_host.m_messages.empty());
    EXPECT_FALSE(m_doc.ReadPointsCsvFile(m_dir + QStringLiteral("/none.csv"), true));
    EXPECT_EQ(m_host.m_messages.size(), 1u);
    ExpectUnchanged();
}

// A contour the glyph leaves open is continued by the file's points and ended by the
// read; a line that is no point refuses the file, named by the line a user counts.
TEST_F(GlyphImport, CsvContinuesAnOpenContourAndNamesARefusedLine)
{
    auto& pts = Chr().m_arrPoints;
    pts.push_back(CGlyphPoint(int16_t(20), int16_t(20), uint16_t(0x0101)));
    pts.push_back(CGlyphPoint(int16_t(30), int16_t(20), uint16_t(0x0001)));
    Chr().m_bContourClosed = 0;
    m_doc.ResetViewUndo(0);
    const QString path = Write(QStringLiteral("more.csv"), QByteArray("\"a\",\"X\",\"Y\"\r\n2,30,30,\r\n3,25,40,\r\n"));
    ASSERT_TRUE(m_doc.ReadPointsCsvFile(path, true));
    // Only the file's points are selected.
    const std::vector<uint16_t> flags = {0x0101, 0x0001, 0x0201, 0x0101, 0x0001, 0x0401, 0x0600};
    ASSERT_EQ(pts.size(), flags.size());
    for (size_t i = 0; i < flags.size(); ++i)
        EXPECT_EQ(pts[i].flags, flags[i]) << i;
    EXPECT_EQ(pts[6].x, 25);
    EXPECT_EQ(pts[6].y, 40);
    EXPECT_EQ(Chr().m_bContourClosed, 1);
    EXPECT_EQ(m_doc.m_arrViewData.at(0).m_arrUndo.size(), 2u);
    EXPECT_TRUE(m_host.m_messages.empty());

    const std::vector<CGlyphPoint> before = pts;
    const QString bad = Write(QStringLiteral("bad.csv"), QByteArray("\"a\",\"X\",\"Y\"\r\n1,0,0,\r\n2,ten,0\r\n"));
    int refusedLine = -1;
    EXPECT_FALSE(m_doc.ReadPointsCsvFile(bad, false, &refusedLine));
    EXPECT_EQ(refusedLine, 3);
    EXPECT_TRUE(m_host.m_messages.empty());
    EXPECT_FALSE(m_doc.ReadPointsCsvFile(bad, true));
    ASSERT_EQ(m_host.m_messages.size(), 1u);
    EXPECT_EQ(pts, before);
}

// A point file that gives no point imports nothing and, when asked to, says why
// instead of staying silent.
TEST_F(GlyphImport, CsvWithoutPointsIsRefusedWithItsCause)
{
    const QString expected = QStringLiteral("ファイルの読み込みに失敗しました。\n原因：点のデータがありません。");
    const struct {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"empty.csv", QByteArray()},
        {"blank.csv", QByteArray("\r\n\r\n")},
        {"header.csv", QByteArray("\"a\",\"X\",\"Y\"\r\n")},
        {"short.csv", QByteArray("\"a\",\"X\",\"Y\"\r\n1,0,0,\r\n2,5,5,\r\n")},   // one contour of two points
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m_host.m_messages.clear();
        const QString path = Write(QString::fromLatin1(c.name), c.bytes);
        EXPECT_FALSE(m_doc.ReadPointsCsvFile(path, false));
        EXPECT_TRUE(m_host.m_messages.empty());
        EXPECT_FALSE(m_doc.ReadPointsCsvFile(path, true));
        ASSERT_EQ(m_host.Texts(), QStringList{expected});
        ExpectUnchanged();
        // The reader of other callers says the same.
        std::vector<CGlyphPoint> points;
        int width = -1;
        m_host.m_messages.clear();
        if (!CKVLCSVFile::ReadGlyphPoints(path, points, width))
            EXPECT_EQ(m_host.Texts(), QStringList{expected});
    }
}

TEST_F(GlyphImport, CsvWrittenAndReadBack)
{
    const QString path = m_dir + QStringLiteral("/out.csv");
    ASSERT_TRUE(m_doc.WritePointsCsvFile(path, true));
    std::vector<CGlyphPoint> back;
    int width = -1;
    ASSERT_TRUE(CKVLCSVFile::ReadGlyphPoints(path, back, width));
    EXPECT_EQ(width, 1000);
    ASSERT_EQ(back.size(), 3u);
    EXPECT_EQ(back[2].x, 10);
}

TEST_F(GlyphImport, SvgKeepsOldContoursAndAddsSelected)
{
    const QString path = Write(QStringLiteral("a.svg"),
                               "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 100 100'>"
                               "<rect x='10' y='10' width='50' height='50'/></svg>");
    ASSERT_TRUE(ImportSvgFile(m_doc, path, 0.8, true));
    const auto& pts = Chr().m_arrPoints;
    ASSERT_EQ(pts.size(), 7u);
    EXPECT_EQ(pts[0].flags & kPointSelected, 0);
    for (size_t i = 3; i < pts.size(); ++i)
        EXPECT_TRUE(pts[i].flags & kPointSelected);
    EXPECT_EQ(Chr().m_nAdvanceWidth, 1000);
    EXPECT_EQ(Chr().m_nToolMode, 0);
    EXPECT_EQ(m_doc.m_arrViewData.at(0).m_arrUndo.size(), 2u);
}

namespace {

// A Windows metafile of one rectangle record (left, top, right, bottom).
QByteArray RectangleWmf(uint16_t left, uint16_t top, uint16_t right, uint16_t bottom)
{
    QByteArray wmf;
    auto put16 = [&](uint16_t v) {
        wmf.append(char(v & 0xFF));
        wmf.append(char(v >> 8));
    };
    auto put32 = [&](uint32_t v) {
        put16(uint16_t(v & 0xFFFF));
        put16(uint16_t(v >> 16));
    };
    for (const uint16_t v : {1, 9, 0x0300})
        put16(v);
    put32(0);
    put16(0);
    put32(0);
    put16(0);
    put32(7);
    put16(0x041B);
    for (const uint16_t v : {bottom, right, top, left})
        put16(v);
    put32(3);
    put16(0);
    return wmf;
}

} // namespace

TEST_F(GlyphImport, RefusalsNameTheirCauseAndChangeNothing)
{
    const QString failed = QStringLiteral("ファイルの読み込みに失敗しました。");
    const QString cause = QStringLiteral("\n原因：");
    const QByteArray deep = "<svg viewBox='0 0 1 1'>" + QByteArray("<g>").repeated(100000) +
                            "<rect width='1' height='1'/>" + QByteArray("</g>").repeated(100000) + "</svg>";
    struct Case {
        const char* name;
        QByteArray bytes;
        QString message;
    };
    const Case cases[] = {
        {"nocanvas.svg", "<svg><rect width='10' height='10'/></svg>",
         failed + cause + QStringLiteral("図の高さ（viewBoxまたはheight）がありません。")},
        {"wide.svg", "<svg viewBox='0 0 1 1'><rect width='100' height='100'/></svg>",
         failed + cause + QStringLiteral("座標が範囲（-32768～32767）を超えています。")},
        {"broken.svg", "<svg viewBox='0 0 1 1'><rect width='100' height='100'",
         failed + cause + QStringLiteral("XMLの書式が正しくありません。")},
        // Groups nested past the bound, each level a call deeper in the reader.
        {"deep.svg", deep, failed + cause + QStringLiteral("要素の入れ子が深すぎます（256段まで）。")},
        {"junk.emf", "junk", failed + cause + QStringLiteral("メタファイルではないか、壊れています。")},
        {"flat.wmf", RectangleWmf(0, 5, 100, 5), failed + cause + QStringLiteral("取り込める図形がありません。")},
        {"wide.wmf", RectangleWmf(0, 0, 30000, 1), failed + cause + QStringLiteral("座標が範囲（-32768～32767）を超えています。")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_host.m_messages.clear();
        const QString path = Write(QLatin1String(c.name), c.bytes);
        if (path.endsWith(QLatin1String(".svg")))
            EXPECT_FALSE(ImportSvgFile(m_doc, path, 0.8, true));
        else
            EXPECT_FALSE(ConvertEnhMetafileToPoints(m_doc, path, 0.8, true));
        ASSERT_EQ(m_host.m_messages.size(), 1u);
        EXPECT_EQ(m_host.m_messages[0].text, c.message);
        ExpectUnchanged();
    }
    // A file that cannot be read, or is too large to: the message names why, for the
    // SVG and the metafile alike. A sparse file is refused from its length.
    const QString huge = testfiles::WriteSparseFile(m_dir + QStringLiteral("/huge.emf"), {});
    const notfiles::NotFiles notFiles(m_dir);
    const std::pair<QString, QString> unreadable[] = {
        {m_dir + QStringLiteral("/missing.svg"), FileErrorCauseText(FileException::fileNotFound)},
        {m_dir, QStringLiteral("ファイルではなくフォルダです。")},
        {notFiles.pipe, QStringLiteral("ファイルではなく名前付きパイプです。")},
        {huge, QStringLiteral("ファイルが大きすぎます（256 MBまで）。")},
    };
    for (const auto& [path, why] : unreadable) {
        SCOPED_TRACE(path.toStdString());
        for (const bool svg : {true, false}) {
            m_host.m_messages.clear();
            EXPECT_FALSE(svg ? ImportSvgFile(m_doc, path, 0.8, true) : ConvertEnhMetafileToPoints(m_doc, path, 0.8, true));
            EXPECT_EQ(m_host.Texts(), QStringList{failed + cause + why});
            ExpectUnchanged();
        }
    }
    // Messages off: nothing shown.
    m_host.m_messages.clear();
    EXPECT_FALSE(ImportSvgFile(m_doc, Write(QStringLiteral("bad.svg"), cases[0].bytes), 0.8, false));
    EXPECT_TRUE(m_host.m_messages.empty());
    // No outline window: silently false.
    m_frame.m_activeView = -1;
    EXPECT_FALSE(ImportSvgFile(m_doc, Write(QStringLiteral("ok.svg"), "<svg viewBox='0 0 1 1'/>"), 0.8, true));
    EXPECT_TRUE(m_host.m_messages.empty());
}

TEST_F(GlyphImport, MetafileAppendedOrRefused)
{
    ASSERT_TRUE(ConvertEnhMetafileToPoints(m_doc, Write(QStringLiteral("a.wmf"), RectangleWmf(200, 0, 300, 100)), 0.8,
                                           true));
    EXPECT_EQ(Chr().m_arrPoints.size(), 7u);
    EXPECT_EQ(Chr().m_nAdvanceWidth, 1000);

}

TEST_F(GlyphImport, RefusedMetafileChangesNothing)
{
    EXPECT_FALSE(ConvertEnhMetafileToPoints(m_doc, Write(QStringLiteral("b.emf"), "junk"), 0.8, true));
    ExpectUnchanged();
    EXPECT_EQ(m_host.m_messages.size(), 1u);
}

TEST(GlyphToolImport, ImportsEachKindAndRefusesDamagedFiles)
{
    const QString tool = testenv::BinaryDir() + QStringLiteral("/tools/glyphtool/glyphtool");
    const QString font = QStringLiteral("/usr/share/fonts/opentype/ipaexfont-gothic/ipaexg.ttf");
    KV_REQUIRE(QFile::exists(tool) && QFile::exists(font)) << "glyphtool or the IPAex font is missing";
    const QString data = testenv::SourceDir() + QStringLiteral("/tests/");
    const QString out = testenv::MakeTempDir() + QStringLiteral("/out.csv");
    struct Case {
        const char* file;
        int exitCode;
    } cases[] = {
        {"interchange/data/metafiles/heart.svg", 0},
        {"interchange/data/metafiles/heart.emf", 0},
        {"interchange/data/metafiles/heart.wmf", 0},
        {"fuzz/corpus_interchange/valid_placeable.wmf", 0},
        {"fuzz/corpus_interchange/valid_glyph_points.csv", 0},
        {"fuzz/corpus_interchange/broken_svg_no_canvas.svg", 1},
        {"fuzz/corpus_interchange/broken_emf_count.emf", 1},
        {"fuzz/corpus_interchange/broken_placeable_no_units.wmf", 1},
    };
    for (const Case& c : cases) {
        QFile::remove(out);
        QProcess p;
        p.start(tool, {QStringLiteral("import"), font, data + QLatin1String(c.file), out});
        ASSERT_TRUE(p.waitForFinished(60000)) << c.file;
        EXPECT_EQ(p.exitCode(), c.exitCode) << c.file;
        if (c.exitCode == 0) {
            std::vector<CGlyphPoint> points;
            int width = -1;
            ASSERT_TRUE(CKVLCSVFile::ReadGlyphPoints(out, points, width)) << c.file;
            EXPECT_GE(points.size(), 3u) << c.file;
            EXPECT_GE(width, 0) << c.file;
        } else {
            // The refusal gives its cause and names the file.
            const QString err = QString::fromUtf8(p.readAllStandardError());
            EXPECT_TRUE(err.contains(QStringLiteral("ファイルの読み込みに失敗しました。"))) << c.file;
            EXPECT_TRUE(err.contains(data + QLatin1String(c.file))) << c.file << ": " << err.toStdString();
            EXPECT_FALSE(QFile::exists(out)) << c.file;
        }
    }
}

// A metafile of many overlapping shapes must import in about the time its size asks,
// not the time every pair of shapes would take (its speed is measured by
// bench/import_bench.cpp; this only catches an import gone back to comparing pairs).
// The triangles each span half the picture on average, which makes pairs the dearest.
TEST(GlyphToolImport, ManyTrianglesAcrossThePictureEndWithinSeconds)
{
    KV_REQUIRE(QFile::exists(ipafonts::kIpaexGothic)) << "fonts-ipaexfont is not installed";
    // 40,000 took 4 s in an ordinary build, 13 s with other builds crowding the
    // machine; compared pair by pair, 20,000 took 12 s on a quiet machine and 72 s on
    // a loaded one, 40,000 four times that. Under the sanitizers, which look for
    // memory faults, a quarter of them.
#if defined(__SANITIZE_ADDRESS__)
    constexpr int kTriangles = 10000;
#else
    constexpr int kTriangles = 40000;
#endif
    const QString dir = testenv::MakeTempDir(QStringLiteral("triangles"));
    const QString emf = dir + QStringLiteral("/triangles.emf");
    const QString csv = dir + QStringLiteral("/triangles.csv");
    ASSERT_TRUE(testfiles::WriteFile(emf, emfdrawings::RandomTrianglesEmf(kTriangles, 1)));

    // A hang guard, not a measurement.
    programrun::RunOptions options;
    options.timeoutMs = testenv::Allowing(30000);
    QElapsedTimer clock;
    clock.start();
    const programrun::ProgramRun run =
        programrun::Run(programrun::GlyphTool(), {QStringLiteral("import"), ipafonts::kIpaexGothic, emf, csv}, options);
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString() << " after " << clock.elapsed() << " ms";

    // Every triangle is there, three corners each.
    std::vector<CGlyphPoint> points;
    int advance = -1;
    ASSERT_TRUE(CKVLCSVFile::ReadGlyphPoints(csv, points, advance));
    int contours = 0;
    for (const CGlyphPoint& p : points)
        contours += p.IsContourEnd() ? 1 : 0;
    EXPECT_EQ(points.size(), size_t(3 * kTriangles));
    EXPECT_EQ(contours, kTriangles);
}

namespace {

// A host with a cancellable progress: records what it is told and answers Cancel as
// set. Installed over the fixture's host while it lives.
class CancellableHost final : public KvHost, public KvCancellableProgress {
public:
    CancellableHost() : m_previous(SetCurrentHost(this)) {}
    ~CancellableHost() override { SetCurrentHost(m_previous); }
    CancellableHost(const CancellableHost&) = delete;
    CancellableHost& operator=(const CancellableHost&) = delete;

    int MessageBox(const QString& text, Buttons, Icon, const QString&) override
    {
        m_messages << text;
        return IdOk;
    }
    void BeginCancellableProgress(const QString& text) override { m_titles << text; }
    bool ProgressCancelled() const override { return m_cancel; }
    void SetProgress(int position) override { m_positions.push_back(position); }
    void EndProgress() override { ++m_ends; }

    bool m_cancel = false;
    QStringList m_messages, m_titles;
    std::vector<int> m_positions;
    int m_ends = 0;

private:
    KvHost* m_previous;
};

} // namespace

// An SVG or metafile read that takes long shows the progress window (at once here),
// whose Cancel leaves the glyph as it was.
TEST_F(GlyphImport, LongReadsShowTheirProgressAndCancelLeavesTheGlyph)
{
    QByteArray d = "M 0 500";
    for (int i = 0; i < 200; ++i)
        d += i % 2 == 0 ? " C 250 100 750 900 1000 500" : " C 750 100 250 900 0 500";
    using Import = bool (*)(CKanvelDoc&, const QString&, double, bool, int);
    const struct {
        QString path;
        Import import;
    } cases[] = {
        {Write(QStringLiteral("long.svg"), "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 1000 1000'>"
                                           "<path d='" + d + " Z'/></svg>"),
         [](CKanvelDoc& doc, const QString& p, double t, bool m, int delay) { return ImportSvgFile(doc, p, t, m, delay); }},
        {Write(QStringLiteral("many.emf"), emfdrawings::RandomTrianglesEmf(300)),
         [](CKanvelDoc& doc, const QString& p, double t, bool m, int delay) {
             return ConvertEnhMetafileToPoints(doc, p, t, m, delay);
         }},
    };
    const CCharData initial = Chr();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        Chr() = initial;
        m_doc.ResetViewUndo(0);
        CancellableHost host;
        // Cancelled in the progress window: nothing changes, no message.
        host.m_cancel = true;
        EXPECT_FALSE(c.import(m_doc, c.path, 0.8, true, 0));
        EXPECT_EQ(host.m_titles, QStringList{QStringLiteral("読み込み中...")});
        EXPECT_EQ(host.m_ends, 1);
        EXPECT_TRUE(host.m_messages.empty());
        ExpectUnchanged();

        // Not cancelled: the progress runs to its end, and the contours are those of an
        // import that shows no progress.
        host.m_cancel = false;
        host.m_positions.clear();
        ASSERT_TRUE(c.import(m_doc, c.path, 0.8, true, 0));
        EXPECT_EQ(host.m_ends, 2);
        ASSERT_FALSE(host.m_positions.empty());
        EXPECT_TRUE(std::is_sorted(host.m_positions.begin(), host.m_positions.end()));
        const std::vector<CGlyphPoint> withProgress = Chr().m_arrPoints;
        Chr().m_arrPoints.resize(3);
        ASSERT_TRUE(c.import(m_doc, c.path, 0.8, true, kImportProgressDelayMs));
        ASSERT_EQ(Chr().m_arrPoints.size(), withProgress.size());
        for (size_t i = 0; i < withProgress.size(); ++i) {
            EXPECT_EQ(Chr().m_arrPoints[i].x, withProgress[i].x);
            EXPECT_EQ(Chr().m_arrPoints[i].y, withProgress[i].y);
        }
    }
}

