// Saving a font: a real font saved without edits keeps every glyph, mapping, metric
// and carried table (checked with fontTools); edited glyphs read back as edited and
// the result passes ots-sanitize; a real font with every glyph edited keeps each
// glyph's area (composites built on composites included); Save Copy As leaves the
// document as it was; and a save that cannot complete leaves the file byte-identical
// and the document modified.

#include "fakedocumentframe.h"
#include "fakehost.h"
#include "filefaults.h"
#include "fontwritechecks.h"
#include "freetypeface.h"
#include "glyfoutlines.h"
#include "glyphfontbuilder.h"
#include "ipafonts.h"
#include "testenv.h"

#include "document/fontkind.h"
#include "document/kanveldoc.h"
#include "platform/fileerrors.h"
#include "platform/stringtable.h"
#include "require.h"

#include <QDir>
#include <QFile>
#include <QCoreApplication>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <optional>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using glyfoutline::Contour;
using glyphfont::on;
using ipafonts::kIpaGothic;
using ipafonts::kIpaexGothic;
const QString kWqyZenhei = QStringLiteral("/usr/share/fonts/truetype/wqy/wqy-zenhei.ttc");

QByteArray ReadBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QString CopyInto(const QString& dir, const QString& source, const QString& name)
{
    const QString path = dir + QLatin1Char('/') + name;
    EXPECT_TRUE(QFile::copy(source, path));
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    return path;
}

QString WriteFont(const QString& dir, const glyphfont::Bytes& font)
{
    const QString path = dir + QStringLiteral("/font.ttf");
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(testfont::ToQByteArray(font));
    return path;
}

// Puts an outline into the glyph store as an edit window commits it.
void EditGlyph(CKanvelDoc& doc, uint16_t glyph, const std::vector<CGlyphPoint>& points)
{
    CCharTblData& record = doc.m_arrCharTbl.at(glyph);
    record.m_arrPoints = points;
    record.m_bLoaded = 1;
    record.m_bModified = 1;
}

int RunProcess(const QString& program, const QStringList& args, QByteArray* out = nullptr)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit)
        return -1;
    if (out)
        *out = p.readAllStandardOutput();
    return p.exitCode();
}

bool OtsAccepts(const QString& path)
{
    return RunProcess(QStringLiteral("ots-sanitize"), {path, QStringLiteral("/dev/null")}) == 0;
}

// fontsave_check.py's verdict on saved against original.
QJsonObject Compare(const QString& original, const QString& saved, const QString& edited, int member = -1)
{
    QByteArray out;
    const int status = RunProcess(QStringLiteral("/usr/bin/python3"),
                                  {testenv::SourceDir() + QStringLiteral("/tests/document/fontsave_check.py"), original,
                                   saved, edited, QString::number(member)},
                                  &out);
    EXPECT_EQ(status, 0) << out.toStdString();
    return QJsonDocument::fromJson(out).object();
}

void ExpectNoErrors(const QJsonObject& verdict)
{
    const QJsonArray errors = verdict.value(QStringLiteral("errors")).toArray();
    EXPECT_TRUE(verdict.contains(QStringLiteral("errors")));
    for (const QJsonValue& e : errors)
        ADD_FAILURE() << e.toString().toStdString();
}

using filefaults::ReadOnlyPath;

// A small font: glyph 1 a triangle, glyph 2 a square.
glyphfont::Bytes SmallFont()
{
    return glyphfont::GlyphFont({{},
                                 glyphfont::SimpleGlyph({{{0, 0, on}, {90, 0, on}, {0, 90, on}}}),
                                 glyphfont::SimpleGlyph({{{10, 10, on}, {60, 10, on}, {60, 60, on}, {10, 60, on}}})});
}

// A saved small font opens again with the given number of points in a glyph.
void ExpectGlyph(const QString& path, uint16_t glyph, size_t points)
{
    FakeDocumentFrame frame;
    CKanvelDoc again;
    ASSERT_TRUE(again.OnOpenDocument(path));
    std::vector<CGlyphPoint> read;
    again.ReadGlyphOfIndex(read, glyph, again.m_fontFile.Reader());
    EXPECT_EQ(read.size(), points);
}

// The tables of the program's small Western template (generated with the build, and
// accepted by OTS and fontTools), in directory order.
std::vector<testfont::Table> TemplateTables()
{
    const QByteArray file = ReadBytes(testenv::BinaryDir() + QStringLiteral("/System/Kanvel1P_2.bin"));
    EXPECT_FALSE(file.isEmpty());
    const testfont::Bytes bytes(file.begin(), file.end());
    std::vector<testfont::Table> tables;
    const size_t count = bytes.size() >= 6 ? size_t(bytes[4]) << 8 | bytes[5] : 0;
    for (size_t i = 0; i < count; ++i) {
        const size_t record = testfont::DirectoryRecordAt(i);
        const uint32_t offset = testfont::GetU32(bytes, record + 8);
        const uint32_t length = testfont::GetU32(bytes, record + 12);
        tables.push_back({testfont::GetU32(bytes, record),
                          testfont::Bytes(bytes.begin() + offset, bytes.begin() + offset + length)});
    }
    return tables;
}

// A glyph as the document reads it from its file.
std::vector<CGlyphPoint> GlyphOf(CKanvelDoc& doc, uint16_t glyph)
{
    std::vector<CGlyphPoint> points;
    doc.ReadGlyphOfIndex(points, glyph, doc.m_fontFile.Reader());
    return points;
}

// A small font opened in a document, with a scripted host and main frame.
class SmallFontSave : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(doc.OnOpenDocument(path)); }

    FakeHost host;
    FakeDocumentFrame frame;
    const QString dir = testenv::MakeTempDir();
    const QString path = WriteFont(dir, SmallFont());
    CKanvelDoc doc;
};

// Saves of Debian's real fonts, copied into a temporary folder first.
class RealFontSave : public ::testing::Test {
protected:
    // The copy of an installed font; empty when the font is not installed.
    QString Copy(const QString& font)
    {
        return QFile::exists(font) ? CopyInto(dir, font, QFileInfo(font).fileName()) : QString();
    }

    FakeHost host;
    FakeDocumentFrame frame;
    const QString dir = testenv::MakeTempDir();
};

TEST_F(RealFontSave, RealFontSavedWithoutEditsKeepsEveryGlyphAndCarriedTable)
{
    const QString path = Copy(kIpaGothic);
    KV_REQUIRE(!path.isEmpty()) << "fonts-ipafont-gothic is not installed";
    CKanvelDoc doc;
    ASSERT_TRUE(doc.OnOpenDocument(path)) << host.Texts().join(QLatin1Char('\n')).toStdString();
    const double versionBefore = doc.m_dDataVersion;

    ASSERT_TRUE(doc.DoFileSave()) << host.Texts().join(QLatin1Char('\n')).toStdString();
    EXPECT_FALSE(doc.IsModified());
    EXPECT_EQ(doc.GetPathName(), path);
    EXPECT_EQ(doc.m_fontFile.GetLength(), uint64_t(QFileInfo(path).size()));
    // A font of an older data version takes 12.31.
    ASSERT_LT(versionBefore, 12.4);
    EXPECT_EQ(doc.m_head.fontRevision, 806748u);
    EXPECT_TRUE(OtsAccepts(path));
    ExpectNoErrors(Compare(kIpaGothic, path, QString()));

    // The document now reads its glyphs from the saved bytes.
    std::vector<CGlyphPoint> fromDoc;
    doc.ReadGlyphOfIndex(fromDoc, 100, doc.m_fontFile.Reader());
    EXPECT_FALSE(fromDoc.empty());
}

TEST_F(RealFontSave, EditedGlyphsReadBackAsEditedAndTheRestIsUnchanged)
{
    const QString path = Copy(kIpaGothic);
    KV_REQUIRE(!path.isEmpty()) << "fonts-ipafont-gothic is not installed";
    const QByteArray original = ReadBytes(path);
    CKanvelDoc doc;
    ASSERT_TRUE(doc.OnOpenDocument(path));

    std::vector<CGlyphPoint> square = Contour({{100, 100}, {900, 100}, {900, 700}, {100, 700}});
    std::vector<CGlyphPoint> twoContours = Contour({{-20, -40}, {300, -40}, {150, 500}});
    const std::vector<CGlyphPoint> inner = Contour({{50, 0}, {250, 0}, {150, 200}});
    twoContours.insert(twoContours.end(), inner.begin(), inner.end());
    // A glyph that was empty, one in the middle and the last glyph.
    const uint16_t last = uint16_t(doc.m_maxp.numGlyphs - 1);
    EditGlyph(doc, 1, square);
    EditGlyph(doc, 500, twoContours);
    EditGlyph(doc, last, square);

    // Save Copy As: the copy has the edits, the document stays as it was.
    const QString copy = dir + QStringLiteral("/copy.ttf");
    ASSERT_TRUE(doc.DoSave(copy, false)) << host.Texts().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(doc.GetPathName(), path);
    EXPECT_TRUE(doc.IsModified());
    EXPECT_EQ(ReadBytes(path), original);
    EXPECT_TRUE(OtsAccepts(copy));

    // Save As: the document stands for the new file, unmodified.
    const QString saved = dir + QStringLiteral("/saved.ttf");
    ASSERT_TRUE(doc.DoSave(saved, true)) << host.Texts().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(doc.GetPathName(), saved);
    EXPECT_FALSE(doc.IsModified());
    EXPECT_EQ(ReadBytes(path), original);
    EXPECT_EQ(ReadBytes(copy).size(), ReadBytes(saved).size());
    EXPECT_TRUE(OtsAccepts(saved));

    const QJsonObject verdict = Compare(kIpaGothic, saved, QStringLiteral("1,500,%1").arg(last));
    ExpectNoErrors(verdict);
    const QJsonObject edited = verdict.value(QStringLiteral("edited")).toObject();
    auto expectOutline = [&](int glyph, const std::vector<CGlyphPoint>& points) {
        SCOPED_TRACE(glyph);
        const QJsonObject g = edited.value(QString::number(glyph)).toObject();
        const QJsonArray read = g.value(QStringLiteral("points")).toArray();
        ASSERT_EQ(size_t(read.size()), points.size());
        for (size_t i = 0; i < points.size(); ++i) {
            const QJsonArray p = read[qsizetype(i)].toArray();
            EXPECT_EQ(p[0].toInt(), points[i].x);
            EXPECT_EQ(p[1].toInt(), points[i].y);
            EXPECT_EQ(p[2].toInt(), 1);
        }
        // The left side bearing follows the written box.
        EXPECT_EQ(g.value(QStringLiteral("lsb")).toInt(), g.value(QStringLiteral("xMin")).toInt());
    };
    expectOutline(1, square);
    expectOutline(500, twoContours);
    expectOutline(last, square);
    EXPECT_EQ(edited.value(QStringLiteral("500")).toObject().value(QStringLiteral("ends")).toArray(),
              QJsonArray({2, 5}));

    // Read back by the program from its new file too.
    std::vector<CGlyphPoint> back;
    doc.ReadGlyphOfIndex(back, 500, doc.m_fontFile.Reader());
    ASSERT_EQ(back.size(), twoContours.size());
    for (size_t i = 0; i < back.size(); ++i) {
        EXPECT_EQ(back[i].x, twoContours[i].x);
        EXPECT_EQ(back[i].y, twoContours[i].y);
    }
}

TEST_F(RealFontSave, EveryGlyphEditedKeepsItsArea)
{
    // Every glyph committed as edited, as a command run over all glyphs leaves them:
    // each is encoded from the points it read. GNU FreeSans builds hundreds of
    // accented letters on accented letters, so composite components must be read
    // through; outline_areas.py measures each glyph's area in both fonts.
    const QString freeSans = QStringLiteral("/usr/share/fonts/truetype/freefont/FreeSans.ttf");
    KV_REQUIRE(QFile::exists(freeSans)) << "fonts-freefont-ttf is not installed";
    const QString saved = dir + QStringLiteral("/saved.ttf");
    {
        CKanvelDoc doc;
        ASSERT_TRUE(doc.OnOpenDocument(freeSans)) << host.Texts().join(QLatin1Char('\n')).toStdString();
        const BinaryReader file = doc.m_fontFile.Reader();
        for (uint16_t g = 0; g < doc.m_maxp.numGlyphs; ++g) {
            CCharTblData& record = doc.m_arrCharTbl.at(g);
            if (!record.m_bLoaded)
                doc.ReadGlyphOfIndex(record.m_arrPoints, g, file);
            record.m_bLoaded = 1;
            record.m_bModified = 1;
        }
        ASSERT_TRUE(doc.DoSave(saved, true)) << host.Texts().join(QLatin1Char('\n')).toStdString();
    }
    EXPECT_TRUE(host.m_messages.empty()) << host.Texts().join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(OtsAccepts(saved));

    QByteArray out;
    ASSERT_EQ(RunProcess(QStringLiteral("/usr/bin/python3"),
                         {testenv::SourceDir() + QStringLiteral("/tests/document/outline_areas.py"), freeSans, saved},
                         &out),
              0)
        << out.toStdString();
    const QJsonObject verdict = QJsonDocument::fromJson(out).object();
    EXPECT_EQ(verdict.value(QStringLiteral("glyphs")).toInt(), 6272) << out.toStdString();
    EXPECT_EQ(verdict.value(QStringLiteral("changed")).toInt(-1), 0);
    ExpectNoErrors(verdict);
}

// The font-wide extremes a save writes (maxp, hhea, vhea, head) are those measured
// over the glyf it wrote, with the side bearings it wrote: whatever walk the save
// takes to find them, they read as RecalcFontMetrics reads the saved file.
void ExpectMetricsOfTheSavedGlyf(CKanvelDoc& doc)
{
    auto fields = [&doc] {
        return std::vector<int64_t>{doc.m_maxp.maxPoints,           doc.m_maxp.maxContours,
                                    doc.m_maxp.maxSizeOfInstructions, doc.m_hhea.advanceWidthMax,
                                    doc.m_hhea.minLeftSideBearing,  doc.m_hhea.minRightSideBearing,
                                    doc.m_hhea.xMaxExtent,          doc.m_vhea.advanceHeightMax,
                                    doc.m_vhea.minTopSideBearing,   doc.m_vhea.minBottomSideBearing,
                                    doc.m_vhea.yMaxExtent,          doc.m_head.xMin,
                                    doc.m_head.yMin,                doc.m_head.xMax,
                                    doc.m_head.yMax};
    };
    const std::vector<int64_t> saved = fields();
    doc.RecalcFontMetrics(TableBytes(doc.m_fontFile.Reader(), doc.TableRecord(kSlotGlyf)), false);
    EXPECT_EQ(saved, fields());
}

TEST_F(RealFontSave, TheMetricsWrittenAreThoseOfTheGlyfWritten)
{
    // Every other glyph edited and moved, so that the extremes come from glyphs
    // encoded again and from glyphs kept alike; FreeSans keeps composites, IPAex
    // Gothic has vertical metrics.
    for (const QString& font : {QStringLiteral("/usr/share/fonts/truetype/freefont/FreeSans.ttf"), kIpaexGothic}) {
        SCOPED_TRACE(font.toStdString());
        KV_REQUIRE(QFile::exists(font)) << font.toStdString() << " is not installed";
        CKanvelDoc doc;
        ASSERT_TRUE(doc.OnOpenDocument(font)) << host.Texts().join(QLatin1Char('\n')).toStdString();
        const BinaryReader file = doc.m_fontFile.Reader();
        for (uint16_t g = 0; g < doc.m_maxp.numGlyphs; g += 2) {
            std::vector<CGlyphPoint> points;
            doc.ReadGlyphOfIndex(points, g, file);
            for (CGlyphPoint& p : points)
                p.y = int16_t(p.y + (g % 7) * 40 - 120);
            EditGlyph(doc, g, points);
        }
        ASSERT_TRUE(doc.DoSave(dir + QStringLiteral("/metrics.ttf"), true))
            << host.Texts().join(QLatin1Char('\n')).toStdString();
        ExpectMetricsOfTheSavedGlyf(doc);
    }
}

TEST(FontSaveMetrics, AKeptGlyphWhoseEndPointsRunOnIsMeasuredAsTheFileReadsIt)
{
    // Glyph 2 claims 40 contours in a record of its header alone: its end points are
    // read from the glyph behind it, which the save encodes again.
    FakeHost host;
    FakeDocumentFrame frame;
    const glyphfont::Bytes runOn = {0, 40, 0, 0, 0, 0, 0, 100, 0, 100, 0, 0};
    const QString dir = testenv::MakeTempDir();
    const QString path = WriteFont(
        dir, glyphfont::GlyphFont({{}, glyphfont::SimpleGlyph({{{0, 0, on}, {90, 0, on}, {0, 90, on}}}), runOn,
                                   glyphfont::SimpleGlyph({{{10, 10, on}, {60, 10, on}, {60, 60, on}, {10, 60, on}}})}));
    CKanvelDoc doc;
    ASSERT_TRUE(doc.OnOpenDocument(path));
    std::vector<CGlyphPoint> big;
    for (int i = 0; i < 70; ++i)
        big.push_back(CGlyphPoint(int16_t(i * 10), int16_t(i % 2 * 500), kPointOnCurve));
    big.front().flags |= kPointContourStart;
    big.back().flags |= kPointContourEnd;
    EditGlyph(doc, 3, big);
    ASSERT_TRUE(doc.DoSave(dir + QStringLiteral("/saved.ttf"), true)) << host.Texts().join(QLatin1Char('\n')).toStdString();
    ExpectMetricsOfTheSavedGlyf(doc);
}

TEST_F(SmallFontSave, ASaveIntoAReadOnlyFolderLeavesTheFileAndTheEdits)
{
    const QByteArray original = ReadBytes(path);
    EditGlyph(doc, 2, Contour({{0, 0}, {500, 0}, {250, 400}}));
    const QString otherDir = testenv::MakeTempDir();
    const QString target = otherDir + QStringLiteral("/new.ttf");
    {
        ReadOnlyPath guard(dir);
        ReadOnlyPath otherGuard(otherDir);
        ASSERT_TRUE(guard.ok() && otherGuard.ok());
        host.m_messages.clear();
        EXPECT_FALSE(doc.DoFileSave());
        ASSERT_EQ(host.m_messages.size(), 1u);
        EXPECT_TRUE(host.m_messages[0].text.contains(QStringLiteral("の書き込みに失敗しました。")))
            << host.m_messages[0].text.toStdString();
        EXPECT_TRUE(host.m_messages[0].text.contains(path)) << host.m_messages[0].text.toStdString();

        // Save As into a folder that refuses the new file: no file, the old path, and
        // the message gives the cause.
        host.m_messages.clear();
        EXPECT_FALSE(doc.DoSave(target, true));
        EXPECT_FALSE(QFile::exists(target));
        ASSERT_EQ(host.m_messages.size(), 1u) << host.Texts().join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(host.m_messages[0].text.toStdString(),
                  QStringLiteral("ファイル%1の書き込みに失敗しました。\n原因：ファイル アクセス禁止").arg(target).toStdString());
    }
    EXPECT_EQ(ReadBytes(path), original);
    EXPECT_TRUE(doc.IsModified());
    EXPECT_EQ(doc.m_bSaveFailed, 1);
    EXPECT_EQ(doc.GetPathName(), path);
    EXPECT_EQ(QDir(dir).entryList(QDir::Files), QStringList{QStringLiteral("font.ttf")});

    // Once the folder takes files again, the same document saves.
    ASSERT_TRUE(doc.DoFileSave()) << host.Texts().join(QLatin1Char('\n')).toStdString();
    EXPECT_FALSE(doc.IsModified());
    ExpectGlyph(path, 2, 3);
}

// The shared open-file block names the file the document stands for, which a copy
// does not change: the other instances go on refusing the document's own file, and
// may open the copy.
TEST_F(SmallFontSave, ACopyLeavesTheSharedBlockAtTheDocumentsOwnFile)
{
    ASSERT_EQ(frame.m_sharedPath, path);
    EditGlyph(doc, 2, Contour({{0, 0}, {500, 0}, {250, 400}}));
    const QString copy = dir + QStringLiteral("/copy.ttf");
    ASSERT_TRUE(doc.DoSave(copy, false)) << host.Texts().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(frame.m_sharedPath, path);
    ExpectGlyph(copy, 2, 3);

    // A copy written over the document's own file is the document's last save: the
    // next save is not taken for someone else's change of the file.
    ASSERT_TRUE(doc.DoSave(path, false)) << host.Texts().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(frame.m_sharedPath, path);
    EditGlyph(doc, 1, Contour({{0, 0}, {400, 0}, {400, 400}, {0, 400}}));
    host.m_messages.clear();
    EXPECT_TRUE(doc.DoFileSave()) << host.Texts().join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(host.m_messages.empty());
    ExpectGlyph(path, 1, 4);

    const QString saved = dir + QStringLiteral("/saved.ttf");
    ASSERT_TRUE(doc.DoSave(saved, true)) << host.Texts().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(frame.m_sharedPath, saved);
}

TEST_F(SmallFontSave, RefusedSavesKeepTheFileAndTheEdits)
{

    // An outline the glyph format cannot hold (neighbours 40000 units apart) fails the
    // whole save instead of dropping that glyph.
    {
        const QByteArray original = ReadBytes(path);
        EditGlyph(doc, 2, Contour({{-20000, 0}, {20000, 0}, {0, 100}}));
        host.m_messages.clear();
        EXPECT_FALSE(doc.DoFileSave());
        ASSERT_EQ(host.m_messages.size(), 1u);
        EXPECT_EQ(host.m_messages[0].text.toStdString(),
                  KvFormatString(10017, path,
                                 QStringLiteral("グリフ 2 の点 (20000, 0) が前の点から 32767 単位を超えて離れています。"))
                      .toStdString());
        EXPECT_EQ(ReadBytes(path), original);
        EXPECT_TRUE(doc.IsModified());
        EXPECT_EQ(doc.m_bSaveFailed, 1);
        EXPECT_EQ(doc.m_bSaving, 0);
        // The document still reads glyphs from its unchanged file.
        std::vector<CGlyphPoint> points;
        doc.ReadGlyphOfIndex(points, 1, doc.m_fontFile.Reader());
        EXPECT_EQ(points.size(), 3u);
    }

    // Someone else changed the file since it was opened.
    {
        EditGlyph(doc, 2, Contour({{0, 0}, {500, 0}, {250, 400}}));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::Append));
        f.write("\0\0\0\0", 4);
        f.close();
        const QByteArray changed = ReadBytes(path);
        host.m_messages.clear();
        EXPECT_FALSE(doc.DoFileSave());
        ASSERT_EQ(host.m_messages.size(), 1u);
        EXPECT_EQ(host.m_messages[0].text, QStringLiteral("他の人か他のアプリでファイルが更新されたため保存できません。"));
        EXPECT_EQ(ReadBytes(path), changed);
        EXPECT_TRUE(doc.IsModified());
        // Save As elsewhere is still possible.
        ASSERT_TRUE(doc.DoSave(dir + QStringLiteral("/other.ttf"), true));
        EXPECT_FALSE(doc.IsModified());
        ExpectGlyph(dir + QStringLiteral("/other.ttf"), 2, 3);
    }
}

// Saves the writer refuses for what the font format cannot hold: the writer passes
// its exception on, and the save reports a failed write whose cause names the glyph
// or table and the reason; nothing is written.
TEST(FontSaveRefusal, TheRefusalSaysWhichGlyphOrTableAndWhy)
{
    struct Case {
        const char* what;
        std::function<void(CKanvelDoc&)> edit;
        QString message;
    };
    const Case cases[] = {
        {"neighbouring points 60000 units apart",
         [](CKanvelDoc& doc) { EditGlyph(doc, 1, Contour({{-30000, 0}, {30000, 0}, {0, 100}})); },
         QStringLiteral("グリフ 1 の点 (30000, 0) が前の点から 32767 単位を超えて離れています。")},
        {"far apart vertically, in the second contour",
         [](CKanvelDoc& doc) {
             std::vector<CGlyphPoint> points = Contour({{0, 0}, {100, 0}, {0, 100}});
             const std::vector<CGlyphPoint> far = Contour({{0, -30000}, {100, 30000}, {0, 30000}});
             points.insert(points.end(), far.begin(), far.end());
             EditGlyph(doc, 2, points);
         },
         QStringLiteral("グリフ 2 の点 (100, 30000) が前の点から 32767 単位を超えて離れています。")},
        {"names past what a name table addresses",
         [](CKanvelDoc& doc) {
             for (QString& name : doc.m_strNames)
                 name = QString(40000, QLatin1Char('N'));
             EditGlyph(doc, 2, Contour({{0, 0}, {500, 0}, {250, 400}}));
         },
         QStringLiteral("name テーブルが 64 KB を超えます。")},
    };
    auto tables = glyphfont::GlyphFontTables({{},
                                              glyphfont::SimpleGlyph({{{0, 0, on}, {90, 0, on}, {0, 90, on}}}),
                                              glyphfont::SimpleGlyph({{{10, 10, on}, {60, 10, on}, {60, 60, on}}})});
    testfont::SetTable(tables, testfont::Tag("name"), {0, 0, 0, 0, 0, 6});   // no records
    const QString dir = testenv::MakeTempDir();
    const QString path = WriteFont(dir, testfont::BuildSfnt(tables));
    const QByteArray original = ReadBytes(path);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FakeHost host;
        FakeDocumentFrame frame;
        CKanvelDoc doc;
        ASSERT_TRUE(doc.OnOpenDocument(path));
        c.edit(doc);
        const QString other = dir + QStringLiteral("/other.ttf");
        for (const bool saveAs : {false, true}) {
            host.m_messages.clear();
            EXPECT_FALSE(saveAs ? doc.DoSave(other, true) : doc.DoFileSave());
            ASSERT_EQ(host.m_messages.size(), 1u);
            EXPECT_EQ(host.m_messages[0].text.toStdString(),
                      KvFormatString(10017, saveAs ? other : path, c.message).toStdString());
            EXPECT_EQ(host.m_messages[0].icon, KvHost::Icon::Error);
            EXPECT_EQ(doc.m_bSaving, 0);
            EXPECT_EQ(ReadBytes(path), original);
            EXPECT_FALSE(QFile::exists(other));
            EXPECT_TRUE(doc.IsModified());
            EXPECT_EQ(doc.GetPathName(), path);
            EXPECT_EQ(doc.m_bSaveFailed, 1);
        }
    }
}

// A font whose glyphs are all empty (a new gaiji font with nothing drawn yet) keeps a
// glyf of four zero bytes that no loca entry reaches: a table of no bytes is refused
// by font checkers.
TEST(FontSaveEmptyGlyphs, AFontOfEmptyGlyphsKeepsAFourByteGlyf)
{
    const std::vector<testfont::Table> drawn = TemplateTables();
    auto zeroGlyf = drawn;
    for (testfont::Table& t : zeroGlyf) {
        if (t.tag == testfont::Tag("glyf"))
            t.bytes.clear();
        if (t.tag == testfont::Tag("loca"))
            std::fill(t.bytes.begin(), t.bytes.end(), 0);
    }
    struct Case {
        const char* what;
        glyphfont::Bytes font;
        bool eraseAll;   // every glyph with an outline edited to have none
    };
    const Case cases[] = {
        {"every drawn glyph erased", testfont::BuildSfnt(drawn), true},
        {"a glyf of no bytes saved as it is", testfont::BuildSfnt(zeroGlyf), false},
        {"a glyf of no bytes with an edit that draws nothing", testfont::BuildSfnt(zeroGlyf), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FakeHost host;
        FakeDocumentFrame frame;
        const QString dir = testenv::MakeTempDir();
        const QString path = WriteFont(dir, c.font);
        CKanvelDoc doc;
        ASSERT_TRUE(doc.OnOpenDocument(path)) << host.Texts().join(QLatin1Char('\n')).toStdString();
        if (c.eraseAll) {
            EditGlyph(doc, 0, {});
            for (uint16_t g = 1; g < doc.m_maxp.numGlyphs; ++g) {
                if (!GlyphOf(doc, g).empty())
                    EditGlyph(doc, g, {});
            }
        }
        const QString saved = dir + QStringLiteral("/saved.ttf");
        ASSERT_TRUE(doc.DoSave(saved, true)) << host.Texts().join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(doc.TableRecord(kSlotGlyf).length, 4u);
        const QByteArray bytes = ReadBytes(saved);
        const sfnt_TableRecord& loca = doc.TableRecord(kSlotLoca);
        ASSERT_LE(qsizetype(loca.offset + loca.length), bytes.size());
        EXPECT_EQ(bytes.mid(qsizetype(loca.offset), qsizetype(loca.length)),
                  QByteArray(qsizetype(loca.length), '\0'));
        const sfnt_TableRecord& glyf = doc.TableRecord(kSlotGlyf);
        EXPECT_EQ(bytes.mid(qsizetype(glyf.offset), 4), QByteArray(4, '\0'));
        const fontwrite::OtsResult ots = fontwrite::RunOts(saved);
        EXPECT_EQ(ots.exitCode, 0) << ots.output;
        // fontTools reads it, with every glyph empty and the checksums right.
        const QJsonObject verdict = Compare(saved, saved, QString());
        ExpectNoErrors(verdict);

        CKanvelDoc again;
        ASSERT_TRUE(again.OnOpenDocument(saved)) << host.Texts().join(QLatin1Char('\n')).toStdString();
        for (uint16_t g = 0; g < again.m_maxp.numGlyphs; ++g)
            EXPECT_TRUE(GlyphOf(again, g).empty()) << g;
    }
}

// A disk that fails while the new file is written: the message gives the cause in
// the words of the file-error reports and names no copy, because none is kept.
TEST_F(SmallFontSave, AFailingDiskIsReportedWithItsCause)
{
    using filefaults::DiskPlan;
    const QString kWriteFailed = QStringLiteral("ファイル%1の書き込みに失敗しました。\n原因：%2");
    const QString kDiskFull = QStringLiteral("ディスクの空き容量が足りない");
    const QString kHardwareError = QStringLiteral("ハードウェア エラー");
    struct Case {
        const char* what;
        DiskPlan plan;
        QString cause;
        bool kernelLimit = false;   // the kernel refuses the writes (a file size limit), no hook
    };
    const Case cases[] = {
        {"disk full", {.writeError = ENOSPC}, kDiskFull},
        {"disk full after part of the font", {.writeError = ENOSPC, .bytesBefore = 100}, kDiskFull},
        {"quota used up", {.writeError = EDQUOT, .bytesBefore = 100}, kDiskFull},
        {"file too large", {.writeError = EFBIG}, kDiskFull},
        {"hardware error", {.writeError = EIO, .bytesBefore = 100}, kHardwareError},
        {"hardware error when flushing", {.syncError = EIO}, kHardwareError},
        {"file size limit of the process", {}, kDiskFull, true},
    };
    const QByteArray original = ReadBytes(path);
    const QString newFile = dir + QStringLiteral("/new.ttf");
    EditGlyph(doc, 2, Contour({{0, 0}, {500, 0}, {250, 400}}));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Save over the font's own file, and Save As a new file.
        for (const QString& target : {path, newFile}) {
            SCOPED_TRACE(target.toStdString());
            host.m_messages.clear();
            {
                std::optional<filefaults::FailingDisk> disk;
                std::optional<filefaults::FileSizeLimit> limit;
                if (c.kernelLimit)
                    limit.emplace(100);
                else
                    disk.emplace(c.plan);
                EXPECT_FALSE(target == path ? doc.DoFileSave() : doc.DoSave(target, true));
            }
            ASSERT_EQ(host.m_messages.size(), 1u);
            EXPECT_EQ(host.m_messages[0].text.toStdString(), kWriteFailed.arg(target, c.cause).toStdString());
            EXPECT_EQ(ReadBytes(path), original);
            EXPECT_EQ(QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                      QStringList{QStringLiteral("font.ttf")});
            EXPECT_TRUE(doc.IsModified());
            EXPECT_EQ(doc.m_bSaveFailed, 1);
            EXPECT_EQ(doc.GetPathName(), path);
        }
    }

    // Once the disk works again, the same document saves.
    host.m_messages.clear();
    ASSERT_TRUE(doc.DoFileSave()) << host.Texts().join(QLatin1Char('\n')).toStdString();
    ExpectGlyph(path, 2, 3);
}

// The new file is complete but cannot replace the target: the message gives the
// cause and names the copy that holds the new content.
TEST_F(SmallFontSave, AReplaceThatFailsNamesTheKeptCopyAndTheCause)
{
    EditGlyph(doc, 2, Contour({{0, 0}, {500, 0}, {250, 400}}));
    const QString target = dir + QStringLiteral("/late.ttf");
    {
        // Something puts a folder where the target goes while the save writes.
        filefaults::FailingDisk disk(
            {.beforeFirstWrite = [&] { QDir(dir).mkpath(QStringLiteral("late.ttf/inside")); }});
        EXPECT_FALSE(doc.DoSave(target, true));
    }
    ASSERT_EQ(host.m_messages.size(), 1u);
    const QString text = host.m_messages[0].text;
    const QString kept = text.section(QLatin1Char('\n'), -1);
    EXPECT_EQ(text.toStdString(), QStringLiteral("ファイル%1を置き換えることができませんでした。\n原因：ファイル アクセス禁止\n"
                                                 "保存した内容は次のファイルに残っています。\n%2")
                                      .arg(target, kept)
                                      .toStdString());
    EXPECT_TRUE(kept.startsWith(dir + QStringLiteral("/.late.ttf."))) << kept.toStdString();
    ExpectGlyph(kept, 2, 3);   // the complete new font
    EXPECT_EQ(doc.GetPathName(), path);
    EXPECT_TRUE(doc.IsModified());
}

// A pipe (or a link to one) chosen in the save dialog: opening it for writing would
// wait for a reader for ever. It is refused, saying what stands there.
TEST_F(SmallFontSave, SaveAsOntoAPipeIsRefusedWithoutWaiting)
{
    EditGlyph(doc, 2, Contour({{0, 0}, {500, 0}, {250, 400}}));
    const QString pipe = dir + QStringLiteral("/pipe.ttf");
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0644), 0);
    const QString link = dir + QStringLiteral("/link.ttf");
    ASSERT_EQ(::symlink("pipe.ttf", QFile::encodeName(link).constData()), 0);
    for (const QString& target : {pipe, link}) {
        SCOPED_TRACE(target.toStdString());
        host.m_messages.clear();
        host.m_saveAnswers.push_back(target);
        bool saved = true;
        EXPECT_TRUE(filefaults::FinishesWithoutWaitingOnPipes([&] { saved = doc.DoSave(QString(), true); }, {pipe}))
            << "the save waited for a reader of the pipe";
        EXPECT_FALSE(saved);
        ASSERT_EQ(host.m_messages.size(), 1u);
        EXPECT_EQ(host.m_messages[0].text.toStdString(),
                  QStringLiteral("ファイル%1のオープンに失敗しました。\n原因：ファイルではなく名前付きパイプです。").arg(target).toStdString());
        EXPECT_EQ(doc.GetPathName(), path);
        EXPECT_TRUE(doc.IsModified());
        EXPECT_EQ(doc.m_bSaveAsSucceeded, 0);
    }
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(pipe).constData(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    EXPECT_TRUE(QFileInfo(link).isSymLink());
}

// A link to nothing chosen in the save dialog names no file: writing through it would
// create its target, a file nobody chose. Refused at once, as the print and the gaiji
// link refuse it, and nothing is created; a link to a font is still saved through.
TEST_F(SmallFontSave, SaveAsOntoALinkToNothingIsRefusedAndCreatesNothing)
{
    EditGlyph(doc, 2, Contour({{0, 0}, {500, 0}, {250, 400}}));
    ASSERT_TRUE(QDir(dir).mkdir(QStringLiteral("elsewhere")));
    const QString nothing = dir + QStringLiteral("/elsewhere/never.ttf");
    const QString link = dir + QStringLiteral("/dangling.ttf");
    ASSERT_EQ(::symlink("elsewhere/never.ttf", QFile::encodeName(link).constData()), 0);
    host.m_saveAnswers.push_back(link);
    EXPECT_FALSE(doc.DoSave(QString(), true));
    ASSERT_EQ(host.m_messages.size(), 1u);
    EXPECT_EQ(host.m_messages[0].text.toStdString(),
              QStringLiteral("ファイル%1のオープンに失敗しました。\n原因：リンク先のファイルがありません。").arg(link).toStdString());
    EXPECT_FALSE(QFileInfo::exists(nothing));
    EXPECT_EQ(QDir(dir + QStringLiteral("/elsewhere")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList());
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(doc.GetPathName(), path);
    EXPECT_TRUE(doc.IsModified());
}

TEST_F(RealFontSave, ACollectionMemberIsSavedAsAFontOfItsOwn)
{
    const QString path = Copy(kWqyZenhei);
    KV_REQUIRE(!path.isEmpty()) << "fonts-wqy-zenhei is not installed";
    const QByteArray original = ReadBytes(path);
    host.m_memberAnswers.push_back(1);
    CKanvelDoc doc;
    ASSERT_TRUE(doc.OnOpenDocument(path)) << host.Texts().join(QLatin1Char('\n')).toStdString();
    const std::vector<CGlyphPoint> square = Contour({{100, 100}, {900, 100}, {900, 700}, {100, 700}});
    EditGlyph(doc, 100, square);

    // The collection itself is never written over: its other members share it.
    EXPECT_FALSE(doc.DoFileSave());
    ASSERT_EQ(host.m_messages.size(), 1u);
    EXPECT_TRUE(host.m_messages[0].text.startsWith(QStringLiteral("TrueTypeコレクション(.ttc)内のフォントは上書き保存できません。")))
        << host.m_messages[0].text.toStdString();
    EXPECT_TRUE(doc.IsModified());
    EXPECT_EQ(ReadBytes(path), original);

    const QString saved = dir + QStringLiteral("/member.ttf");
    ASSERT_TRUE(doc.DoSave(saved, true)) << host.Texts().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(doc.m_bIsCollection, 0);
    EXPECT_TRUE(OtsAccepts(saved));
    const QJsonObject verdict = Compare(kWqyZenhei, saved, QStringLiteral("100"), 1);
    ExpectNoErrors(verdict);
    const QJsonArray read =
        verdict.value(QStringLiteral("edited")).toObject().value(QStringLiteral("100")).toObject().value(QStringLiteral("points")).toArray();
    ASSERT_EQ(size_t(read.size()), square.size());
    for (size_t i = 0; i < square.size(); ++i) {
        EXPECT_EQ(read[qsizetype(i)].toArray()[0].toInt(), square[i].x);
        EXPECT_EQ(read[qsizetype(i)].toArray()[1].toInt(), square[i].y);
    }
}

// A member's offset table may carry a version a font file of its own may not (the
// collection's reader does not look at it): saved as a single font, the member
// becomes a TrueType font, which the program, OTS and fontTools open.
TEST(FontSaveCollection, AMemberOfAnyVersionIsSavedAsATrueTypeFont)
{
    const std::vector<std::vector<testfont::Table>> members = {TemplateTables(), TemplateTables()};
    const glyphfont::Bytes reference = testfont::BuildCollection(members);
    for (const uint32_t version : {0xB8010000u, kTagTrue}) {
        SCOPED_TRACE(version);
        glyphfont::Bytes collection = reference;
        testfont::PutU32(collection, testfont::GetU32(collection, 12 + 4 * 1), version);
        FakeHost host;
        FakeDocumentFrame frame;
        const QString dir = testenv::MakeTempDir();
        const QString path = dir + QStringLiteral("/two.ttc");
        const QString referencePath = dir + QStringLiteral("/reference.ttc");
        for (const auto& [file, bytes] : {std::pair{path, collection}, std::pair{referencePath, reference}}) {
            QFile f(file);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(testfont::ToQByteArray(bytes));
        }

        // Without an edit, and with one.
        for (const bool edit : {false, true}) {
            SCOPED_TRACE(edit);
            host.m_memberAnswers.push_back(1);
            CKanvelDoc doc;
            ASSERT_TRUE(doc.OnOpenDocument(path)) << host.Texts().join(QLatin1Char('\n')).toStdString();
            ASSERT_EQ(doc.m_nChosenFont, 1);
            const size_t points = edit ? 3 : GlyphOf(doc, 1).size();
            if (edit)
                EditGlyph(doc, 1, Contour({{0, 0}, {500, 0}, {250, 400}}));
            const QString saved = dir + (edit ? QStringLiteral("/edited.ttf") : QStringLiteral("/member.ttf"));
            ASSERT_TRUE(doc.DoSave(saved, true)) << host.Texts().join(QLatin1Char('\n')).toStdString();
            EXPECT_EQ(ReadBytes(saved).left(4), QByteArray("\0\1\0\0", 4));
            const fontwrite::OtsResult ots = fontwrite::RunOts(saved);
            EXPECT_EQ(ots.exitCode, 0) << ots.output;
            // fontTools refuses the member's own version, so the saved font is compared
            // with the same member in a TrueType collection.
            ExpectNoErrors(Compare(referencePath, saved, edit ? QStringLiteral("1") : QString(), 1));

            CKanvelDoc again;
            ASSERT_TRUE(again.OnOpenDocument(saved)) << host.Texts().join(QLatin1Char('\n')).toStdString();
            EXPECT_EQ(again.m_offsetTable.sfntVersion, kSfntVersionTrueType);
            EXPECT_EQ(GlyphOf(again, 1).size(), points);
        }
    }
}

// A member's save, as the user meets it: Save As proposes a TrueType file named by
// the collection and the member, a name ending in .ttc is asked about first, and the
// question before closing goes on to Save As, since the collection itself is never
// written.
TEST(FontSaveCollection, AMemberIsSavedUnderANameOfItsOwnAlsoWhenClosing)
{
    FakeHost host;
    FakeDocumentFrame frame;
    const QString dir = testenv::MakeTempDir();
    const QString path = dir + QStringLiteral("/two.ttc");
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(testfont::ToQByteArray(testfont::BuildCollection({TemplateTables(), TemplateTables()})));
    }
    const QByteArray original = ReadBytes(path);
    host.m_memberAnswers.push_back(1);
    CKanvelDoc doc;
    ASSERT_TRUE(doc.OnOpenDocument(path)) << host.Texts().join(QLatin1Char('\n')).toStdString();
    EditGlyph(doc, 1, Contour({{0, 0}, {500, 0}, {250, 400}}));

    // A .ttc name: No keeps everything as it was; the question says what would be written.
    const QString lookalike = dir + QStringLiteral("/copy.TTC");
    host.m_saveAnswers.push_back(lookalike);
    host.Answer(KvHost::IdNo);
    EXPECT_FALSE(doc.DoSave(QString(), true));
    ASSERT_EQ(host.m_saveDialogs.size(), 1u);
    // The name proposed: a TrueType file beside the collection, named by it and the member.
    const QString proposed = host.m_saveDialogs[0].second;
    EXPECT_EQ(QFileInfo(proposed).absolutePath(), dir);
    EXPECT_EQ(QFileInfo(proposed).fileName(), QStringLiteral("two_") + doc.FaceName() + QStringLiteral(".ttf"));
    ASSERT_EQ(host.m_messages.size(), 1u);
    EXPECT_EQ(host.m_messages[0].buttons, KvHost::Buttons::YesNo);
    EXPECT_TRUE(host.m_messages[0].text.startsWith(lookalike + u'\n')) << host.m_messages[0].text.toStdString();
    EXPECT_TRUE(host.m_messages[0].text.contains(QStringLiteral("だけが1つのTrueTypeフォントとして保存されます")));
    EXPECT_FALSE(QFileInfo::exists(lookalike));
    EXPECT_TRUE(doc.IsModified());

    // The collection's own name is refused without a question.
    host.m_messages.clear();
    host.m_saveAnswers.push_back(path);
    EXPECT_FALSE(doc.DoSave(QString(), true));
    ASSERT_EQ(host.m_messages.size(), 1u);
    EXPECT_TRUE(host.m_messages[0].text.startsWith(QStringLiteral("TrueTypeコレクション(.ttc)内のフォント")));

    // Closing: Yes leads to Save As with the proposed name; taking it saves the member.
    host.m_messages.clear();
    host.m_saveDialogs.clear();
    host.Answer(KvHost::IdYes);
    host.m_saveAnswers.push_back(proposed);
    EXPECT_TRUE(doc.SaveModified()) << host.Texts().join(QLatin1Char('\n')).toStdString();
    ASSERT_EQ(host.m_saveDialogs.size(), 1u);
    EXPECT_EQ(host.m_saveDialogs[0].second, proposed);
    ASSERT_EQ(host.m_messages.size(), 1u);   // the question before closing, nothing else
    EXPECT_FALSE(doc.IsModified());
    EXPECT_EQ(doc.GetPathName(), proposed);
    EXPECT_EQ(doc.m_bIsCollection, 0);
    EXPECT_EQ(ReadBytes(path), original);
    const fontwrite::OtsResult ots = fontwrite::RunOts(proposed);
    EXPECT_EQ(ots.exitCode, 0) << ots.output;
    CKanvelDoc again;
    ASSERT_TRUE(again.OnOpenDocument(proposed)) << host.Texts().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(GlyphOf(again, 1).size(), 3u);

    // A member whose question before closing is cancelled in the dialog stays open, modified.
    host.m_memberAnswers.push_back(0);
    CKanvelDoc first;
    ASSERT_TRUE(first.OnOpenDocument(path));
    EditGlyph(first, 1, Contour({{0, 0}, {500, 0}, {250, 400}}));
    host.Answer(KvHost::IdYes);
    EXPECT_FALSE(first.SaveModified());
    EXPECT_TRUE(first.IsModified());
    EXPECT_EQ(ReadBytes(path), original);
}

// ---------------------------------------------------------------------------
// Vertical glyphs

// Gives U+4E00 the glyph of U+4E8C as its vertical substitute, as a font with
// vertical kana (one where U+3042 has a vertical glyph, given here too) may do for a
// character that has no vertical form of its own: its vertical glyph then follows
// the horizontal one. The saved font keeps its own GSUB; what matters is the glyph
// the save writes.
uint32_t CharacterWithDerivedVerticalGlyph(CKanvelDoc& doc)
{
    std::vector<CLMT_vert>& pairs = doc.m_gsub.vertPairs;
    auto add = [&](uint32_t base, uint32_t substitute) {
        CLMT_vert pair{};
        pair.glyph = doc.FindGlyphIndex(base, 0, kCodeTypeUnicode, false);
        pair.vertGlyph = doc.FindGlyphIndex(substitute, 0, kCodeTypeUnicode, false);
        pairs.insert(std::upper_bound(pairs.begin(), pairs.end(), pair,
                                      [](const CLMT_vert& a, const CLMT_vert& b) { return a.glyph < b.glyph; }),
                     pair);
    };
    add(0x3042, 0x3044);
    add(0x4E00, 0x4E8C);
    return 0x4E00;
}

// Shows a character in view state 0 as an edit window does, and gives it an edited
// outline.
void EditInView(CKanvelDoc& doc, uint32_t code, bool vertical, const std::vector<CGlyphPoint>& points)
{
    CCharData& chr = doc.m_arrViewData.at(0).m_charData;
    const uint16_t glyph = doc.FindGlyphIndex(code, 0, kCodeTypeUnicode, vertical);
    std::vector<CGlyphPoint> read;
    doc.ReadGlyph(read, code, 0, kCodeTypeUnicode, vertical, doc.m_fontFile.Reader());
    chr.m_nCode = int32_t(code);
    chr.m_nVariationSelector = 0;
    chr.m_nCodeType = kCodeTypeUnicode;
    chr.m_bVertical = vertical ? 1 : 0;
    chr.m_nGlyphIndex = glyph;
    doc.InitViewMetrics(0, code, 0, kCodeTypeUnicode, vertical, doc.m_lastGlyphHeader.yMax,
                        int16_t(doc.GetAdvanceWidth(glyph)));
    doc.SetGlyphOwnerView(0);
    chr.m_arrPoints = points;
    chr.m_bModified = 1;
}

std::vector<CGlyphPoint> Shifted(std::vector<CGlyphPoint> points, int dx, int dy)
{
    for (CGlyphPoint& p : points) {
        p.x = int16_t(p.x + dx);
        p.y = int16_t(p.y + dy);
    }
    return points;
}

void ExpectSameOutline(const std::vector<CGlyphPoint>& read, const std::vector<CGlyphPoint>& expected)
{
    ASSERT_EQ(read.size(), expected.size());
    for (size_t i = 0; i < read.size(); ++i) {
        EXPECT_EQ(read[i].x, expected[i].x) << i;
        EXPECT_EQ(read[i].y, expected[i].y) << i;
    }
}

TEST_F(RealFontSave, AHorizontalEditIsWrittenIntoItsVerticalSubstituteOnTheVerticalAxis)
{
    const QString path = Copy(kIpaexGothic);
    KV_REQUIRE(!path.isEmpty()) << "fonts-ipaexfont-gothic is not installed";

    for (const bool editVert : {false, true}) {
        SCOPED_TRACE(editVert ? "EditVert 1" : "EditVert 0");
        CKanvelDoc doc;
        ASSERT_TRUE(doc.OnOpenDocument(path));
        doc.m_prefs.EditVert = editVert ? 1 : 0;
        const uint32_t code = CharacterWithDerivedVerticalGlyph(doc);
        const uint16_t glyph = doc.FindGlyphIndex(code, 0, kCodeTypeUnicode, false);
        const uint16_t substitute = doc.FindGlyphIndex(code, 0, kCodeTypeUnicode, true);
        ASSERT_NE(substitute, glyph);
        ASSERT_FALSE(doc.HasVerticalForm(code, kCodeTypeUnicode, doc.m_nFontKind));
        const std::vector<CGlyphPoint> substituteBefore = GlyphOf(doc, substitute);

        const std::vector<CGlyphPoint> outline = Contour({{100, -50}, {800, -50}, {800, 700}, {100, 700}});
        EditInView(doc, code, false, outline);
        // The character's vertical axis and top, as set in its edit window.
        CCharData& chr = doc.m_arrViewData[0].m_charData;
        chr.m_nVertCenter = int16_t(chr.m_nVertCenter - 30);
        chr.m_nVertTop = int16_t(chr.m_nVertTop - 40);
        const int dx = doc.GetAdvanceWidth(substitute) / 2 - chr.m_nVertCenter;
        const int dy = doc.m_nDefaultTop - chr.m_nVertTop;
        const int16_t defaultTop = doc.m_nDefaultTop;
        const int vertTop = chr.m_nVertTop;
        ASSERT_NE(dx, 0);   // a shift the test can see
        ASSERT_NE(dy, 0);

        // The outline leaves the data range (y below 0): one warning for the edit,
        // none more for its vertical copy.
        doc.m_nPointLimitXMin = -1000;
        doc.m_nPointLimitXMax = 3000;
        doc.m_nPointLimitYMin = 0;
        doc.m_nPointLimitYMax = 3000;
        host.m_notices.clear();

        const QString saved = dir + (editVert ? QStringLiteral("/separate.ttf") : QStringLiteral("/derived.ttf"));
        ASSERT_TRUE(doc.DoSave(saved, true)) << host.Texts().join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(OtsAccepts(saved));
        ASSERT_EQ(host.m_notices.size(), 1);
        EXPECT_TRUE(host.m_notices[0].contains(QStringLiteral("横書き"))) << host.m_notices[0].toStdString();

        CKanvelDoc again;
        ASSERT_TRUE(again.OnOpenDocument(saved));
        const std::vector<CGlyphPoint> vertical = GlyphOf(again, substitute);
        ExpectSameOutline(GlyphOf(again, glyph), outline);
        EXPECT_EQ(again.GetLeftSideBearing(glyph), 100);
        EXPECT_EQ(again.GetTopSideBearing(glyph), defaultTop - 700);
        if (editVert) {
            // Vertical glyphs are edited on their own: the substitute stays.
            ExpectSameOutline(vertical, substituteBefore);
            continue;
        }
        // Moved onto the vertical writing axis and to the font's top.
        ExpectSameOutline(vertical, Shifted(outline, dx, dy));
        EXPECT_EQ(again.GetLeftSideBearing(substitute), 100 + dx);
        // Measured from the character's vertical top, moved as the outline was.
        EXPECT_EQ(again.GetTopSideBearing(substitute), vertTop + dy - (700 + dy));
        // The document reads the substitute again from the file it now stands for.
        ExpectSameOutline(GlyphOf(doc, substitute), Shifted(outline, dx, dy));
        EXPECT_EQ(doc.m_arrCharTbl[substitute].m_bLoaded, 0);
    }
}

TEST_F(RealFontSave, AVerticalEditTakesItsTopSideBearingFromTheCharactersVerticalTop)
{
    const QString path = Copy(kIpaexGothic);
    KV_REQUIRE(!path.isEmpty()) << "fonts-ipaexfont-gothic is not installed";
    CKanvelDoc doc;
    ASSERT_TRUE(doc.OnOpenDocument(path));
    const uint32_t comma = 0x3001;   // "、" has a vertical form of its own
    ASSERT_TRUE(doc.HasVerticalForm(comma, kCodeTypeUnicode, doc.m_nFontKind));
    const uint16_t substitute = doc.FindGlyphIndex(comma, 0, kCodeTypeUnicode, true);
    const uint16_t horizontalGlyph = doc.FindGlyphIndex(comma, 0, kCodeTypeUnicode, false);
    ASSERT_NE(substitute, horizontalGlyph);
    const std::vector<CGlyphPoint> horizontalBefore = GlyphOf(doc, horizontalGlyph);

    const std::vector<CGlyphPoint> outline = Contour({{600, 500}, {800, 500}, {800, 760}, {600, 760}});
    EditInView(doc, comma, true, outline);
    const int vertTop = doc.m_arrViewData[0].m_charData.m_nVertTop;
    const QString saved = dir + QStringLiteral("/vertical.ttf");
    ASSERT_TRUE(doc.DoSave(saved, true)) << host.Texts().join(QLatin1Char('\n')).toStdString();

    CKanvelDoc again;
    ASSERT_TRUE(again.OnOpenDocument(saved));
    ExpectSameOutline(GlyphOf(again, substitute), outline);
    ExpectSameOutline(GlyphOf(again, horizontalGlyph), horizontalBefore);
    EXPECT_EQ(again.GetLeftSideBearing(substitute), 600);
    EXPECT_EQ(again.GetTopSideBearing(substitute), vertTop - 760);
}

// ---------------------------------------------------------------------------
// Warnings and refusals of the writer

TEST_F(SmallFontSave, FontsOfOlderDataVersionsTakeTheProgramsVersion)
{
    struct Case {
        double version;
        bool eudc;
        uint32_t saved;   // head.fontRevision written, 16.16
    };
    const Case cases[] = {
        {10.0, false, 806748},          // 12.31
        {13.0, false, 13u << 16},       // kept
        {12.4, false, 812646},          // kept: 12.4 is the program's own
        {8.0, true, 583270},            // an end-user-defined-character font: 8.9
        {8.0, false, 806748},
        {9.5, true, 806748},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        SCOPED_TRACE(c.eudc);
        frame.m_eudcMode = c.eudc;
        doc.m_head.fontRevision = uint32_t(std::lround(c.version * 65536));
        doc.m_dDataVersion = doc.m_head.FontRevisionValue();
        ASSERT_TRUE(doc.DoFileSave()) << host.Texts().join(QLatin1Char('\n')).toStdString();
        CKanvelDoc again;
        ASSERT_TRUE(again.OnOpenDocument(path));
        EXPECT_EQ(again.m_head.fontRevision, c.saved);
    }
}

TEST_F(SmallFontSave, TheDataRangeWarningNamesTheCharacterAndCanBeTurnedOff)
{
    CCharData& chr = doc.m_arrViewData.at(0).m_charData;
    chr.m_arrPoints = Contour({{-30, 0}, {500, 0}, {250, 2100}});
    chr.m_bModified = 1;
    doc.SetGlyphOwnerView(0);
    doc.m_nPointLimitXMin = 0;
    doc.m_nPointLimitXMax = 1000;
    doc.m_nPointLimitYMin = 0;
    doc.m_nPointLimitYMax = 2048;

    host.m_tickDontShowAgain = true;
    ASSERT_TRUE(doc.DoFileSave()) << host.Texts().join(QLatin1Char('\n')).toStdString();
    ASSERT_EQ(host.m_notices.size(), 1);
    const QString expected = QStringLiteral("Kanvel|[編集] メニューの[オプション]、[データ範囲]タブで設定した輪郭点の許容範囲を超えています。\n"
                                            "SJIS=%1, Unicode=%2, 横書き\nX最小値=-30, X最大値=500, Y最小値=0, Y最大値=2100")
                                 .arg(QString::number(doc.CodeToShiftJIS(uint32_t(chr.m_nCode), chr.m_nCodeType, doc.m_nFontKind), 16)
                                          .toUpper()
                                          .rightJustified(4, QLatin1Char(' ')),
                                      QString::number(doc.CodeToUnicode(uint32_t(chr.m_nCode), chr.m_nCodeType, doc.m_nFontKind), 16)
                                          .toUpper()
                                          .rightJustified(4, QLatin1Char(' ')));
    EXPECT_EQ(host.m_notices[0], expected);
    EXPECT_EQ(doc.m_bDataRangeWarningOff, 1);
    ExpectGlyph(path, chr.m_nGlyphIndex, 3);   // the save went on

    // Turned off for this document: the next save says nothing.
    chr.m_arrPoints = Contour({{-40, 0}, {500, 0}, {250, 2100}});
    chr.m_bModified = 1;
    ASSERT_TRUE(doc.DoFileSave());
    EXPECT_EQ(host.m_notices.size(), 1);
}

TEST_F(SmallFontSave, AGaijiOutsideTheEudcBoxIsNotSaved)
{
    frame.m_eudcMode = true;
    const QByteArray original = ReadBytes(path);
    CCharData& chr = doc.m_arrViewData.at(0).m_charData;
    const int em = doc.m_head.unitsPerEm;
    chr.m_arrPoints = Contour({{0, -600 * em / 1024}, {500, 0}, {250, 400}});   // below y = -512 em / 1024
    chr.m_bModified = 1;
    doc.SetGlyphOwnerView(0);
    const uint32_t unicode = doc.CodeToUnicode(uint32_t(chr.m_nCode), chr.m_nCodeType, doc.m_nFontKind);
    ASSERT_LE(unicode, 0xE757u);

    EXPECT_FALSE(doc.DoFileSave());
    ASSERT_EQ(host.m_messages.size(), 1u);
    EXPECT_EQ(host.m_messages[0].text,
              QStringLiteral("Unicode %1 (シフトJIS %2)\n輪郭点が有効範囲をはみ出しています。\n"
                             "外字ファイルの輪郭点は、X=%3～%4、Y=%5～%6の範囲になければなりません。")
                  .arg(QString::number(unicode, 16).toUpper().rightJustified(4, QLatin1Char(' ')),
                       QString::number(doc.CodeToShiftJIS(unicode, kCodeTypeUnicode, doc.m_nFontKind), 16)
                           .toUpper()
                           .rightJustified(4, QLatin1Char(' ')))
                  .arg(-100 * em / 1024)
                  .arg(1124 * em / 1024)
                  .arg(-512 * em / 1024)
                  .arg(1124 * em / 1024));
    EXPECT_EQ(ReadBytes(path), original);
    EXPECT_TRUE(doc.IsModified());
    // End-user-defined characters were off while the file was written, on again after.
    EXPECT_TRUE(frame.m_calls.contains(QStringLiteral("DisableEudc")));
    EXPECT_EQ(frame.m_calls.last(), QStringLiteral("FontChange"));
}

// Every edited outline is measured against the box before anything is written: an
// outline the glyph writer could not encode does not come first, whatever its glyph
// index.
TEST_F(SmallFontSave, TheEudcBoxIsCheckedBeforeAnyGlyphIsWritten)
{
    frame.m_eudcMode = true;
    CCharData& chr = doc.m_arrViewData.at(0).m_charData;
    const uint16_t viewGlyph = chr.m_nGlyphIndex;
    ASSERT_TRUE(viewGlyph == 1 || viewGlyph == 2);
    const int em = doc.m_head.unitsPerEm;
    for (const bool storeFirst : {true, false}) {
        SCOPED_TRACE(storeFirst ? "the unwritable glyph comes first" : "the view's glyph comes first");
        // The other glyph, edited without a window, holds points the format cannot
        // hold and lies inside the box.
        const uint16_t other = uint16_t(3 - viewGlyph);
        EditGlyph(doc, other, Contour({{0, 0}, {600, 0}, {300, 300}}));
        if (storeFirst == (other < viewGlyph))
            EditGlyph(doc, other, Contour({{-20000, 0}, {20000, 0}, {0, 100}}));
        chr.m_arrPoints = Contour({{0, -600 * em / 1024}, {500, 0}, {250, 400}});
        chr.m_bModified = 1;
        doc.SetGlyphOwnerView(0);
        host.m_messages.clear();
        EXPECT_FALSE(doc.DoFileSave());
        ASSERT_EQ(host.m_messages.size(), 1u);
        EXPECT_TRUE(host.m_messages[0].text.contains(QStringLiteral("輪郭点が有効範囲をはみ出しています。")))
            << host.m_messages[0].text.toStdString();
        const uint32_t unicode = doc.CodeToUnicode(uint32_t(chr.m_nCode), chr.m_nCodeType, doc.m_nFontKind);
        EXPECT_TRUE(host.m_messages[0].text.startsWith(
            QStringLiteral("Unicode %1").arg(QString::number(unicode, 16).toUpper().rightJustified(4, QLatin1Char(' ')))));
        EXPECT_TRUE(doc.IsModified());
    }
}

// The writer's own refusals: a second save while one is under way is turned away
// without touching the flags of the first; a font it cannot lay out fails with its
// progress ended, the saving flag cleared and the failure flag set, and no bytes.
TEST_F(SmallFontSave, TheWriterRefusesWhatItCannotLayOut)
{
    const QString fatal = QStringLiteral("継続できないエラーが発生しました。");
    struct Case {
        const char* what;
        std::function<void(CKanvelDoc&)> setUp;
        QString message;
        KvHost::Icon icon;
        int32_t savingAfter;
        std::vector<int> progress;
    };
    const Case cases[] = {
        {"a save under way",
         [](CKanvelDoc& d) {
             d.m_bSaving = 1;
             d.m_bSaveFailed = 1;
         },
         QStringLiteral("保存中です。"), KvHost::Icon::Warning, 1, {}},
        {"no glyf", [](CKanvelDoc& d) { d.m_nTableSlots[size_t(kSlotGlyf)] = -1; }, fatal, KvHost::Icon::Error, 0, {}},
        {"an edited view on a glyph the font lacks",
         [](CKanvelDoc& d) {
             CCharData& chr = d.m_arrViewData.at(0).m_charData;
             chr.m_nGlyphIndex = d.m_maxp.numGlyphs;
             chr.m_bModified = 1;
         },
         fatal, KvHost::Icon::Error, 0, {5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CKanvelDoc other;
        ASSERT_TRUE(other.OnOpenDocument(path));
        c.setUp(other);
        host.m_messages.clear();
        host.m_progressTexts.clear();
        host.m_progressPositions.clear();
        host.m_progressEnds = 0;
        SfntImage image;
        EXPECT_FALSE(other.WriteFontFile(image));
        ASSERT_EQ(host.m_messages.size(), 1u);
        EXPECT_EQ(host.m_messages[0].text, c.message);
        EXPECT_EQ(host.m_messages[0].icon, c.icon);
        EXPECT_EQ(other.m_bSaving, c.savingAfter);
        EXPECT_EQ(other.m_bSaveFailed, 1);
        EXPECT_EQ(host.m_progressEnds, host.m_progressTexts.size());   // a progress begun has ended
        EXPECT_EQ(host.m_progressPositions, c.progress);
        EXPECT_TRUE(image.bytes.empty());
    }
}

// Progress moves after every edit with the number still to write, then through the
// tables written after the glyphs.
TEST_F(SmallFontSave, ProgressCountsTheEditsAndThenTheTables)
{
    EditGlyph(doc, 1, Contour({{0, 0}, {400, 0}, {0, 400}}));
    EditGlyph(doc, 2, Contour({{0, 0}, {500, 0}, {250, 400}}));
    host.m_progressTexts.clear();
    host.m_progressPositions.clear();
    ASSERT_TRUE(doc.DoFileSave()) << host.Texts().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(host.m_progressTexts,
              (QStringList{QStringLiteral("保存中..."), QStringLiteral("横書き文字残り2"),
                           QStringLiteral("横書き文字残り1"), QStringLiteral("保存中...")}));
    const std::vector<int> expected = {5, 10, 30, 50, 55, 60, 65, 75, 80, 85, 88, 90, 95, 98, 99, 100};
    EXPECT_EQ(host.m_progressPositions, expected);
}

// xAvgCharWidth follows the glyphs. A font of codes U+0020 up to lastCode, glyph i
// with the advance 500 + i except glyph 0, whose advance is 0.
std::vector<testfont::Table> AdvanceFont(uint16_t lastCode)
{
    const uint16_t numGlyphs = uint16_t(lastCode - 0x20 + 2);
    auto tables = testfont::MinimalFont(numGlyphs);
    testfont::SetTable(tables, testfont::Tag("cmap"),
                       testfont::Cmap({{3, 1, testfont::CmapFormat4(0x20, uint16_t(numGlyphs - 1))}}));
    glyphfont::Bytes hmtx = testfont::Hmtx(numGlyphs, numGlyphs);
    testfont::PutU16(hmtx, 0, 0);
    testfont::SetTable(tables, testfont::Tag("hmtx"), hmtx);
    return tables;
}

TEST(FontSaveAverageWidth, TheAverageWidthFollowsTheOS2VersionAndTheFontKind)
{
    const QString dir = testenv::MakeTempDir();
    ASSERT_TRUE(QDir(dir).mkpath(QStringLiteral("letters")) && QDir(dir).mkpath(QStringLiteral("noq")));
    const QString letters = WriteFont(dir + QStringLiteral("/letters"), testfont::BuildSfnt(AdvanceFont(0x7A)));
    const QString noQ = WriteFont(dir + QStringLiteral("/noq"), testfont::BuildSfnt(AdvanceFont(0x70)));
    // The weighted mean of the space and 'a'..'z' per thousand characters of text,
    // computed here from the weights: glyph of code c is c - 0x1F.
    const int weights[26] = {64, 14, 27, 35, 100, 20, 14, 42, 63, 3, 6, 35, 20, 56, 56, 17, 4, 49, 56, 71, 31, 10, 18, 3, 18, 2};
    int weighted = 166 * (500 + 1);
    for (int i = 0; i < 26; ++i)
        weighted += weights[i] * (500 + ('a' + i - 0x1F));
    auto meanOf = [](int numGlyphs, bool countZero) {
        int sum = 0;
        for (int g = 1; g < numGlyphs; ++g)
            sum += 500 + g;
        return sum / (countZero ? numGlyphs : numGlyphs - 1);
    };
    const struct {
        const char* what;
        QString path;
        uint16_t os2Version;
        int32_t fontKind;
        bool eudc;
        int expected;
    } cases[] = {
        {"version 3: the mean of the advances that are not 0", letters, 3, kFontKindJapanese, false, meanOf(92, false)},
        {"version 1 with every letter: the weighted mean", letters, 1, kFontKindJapanese, false, weighted / 1000},
        {"version 0 with every letter", letters, 0, kFontKindWestern, false, weighted / 1000},
        {"version 1 without 'q', Japanese: half the em", noQ, 1, kFontKindJapanese, false, 500},
        {"version 1 without 'q', Western: every advance, 0 counted", noQ, 1, kFontKindWestern, false, meanOf(82, true)},
        {"version 2 without 'q', symbol: the advances that are not 0", noQ, 2, kFontKindSymbol, false, meanOf(82, false)},
        {"a gaiji font: half the em", letters, 3, kFontKindJapanese, true, 500},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FakeHost host;
        FakeDocumentFrame frame;
        CKanvelDoc doc;
        ASSERT_TRUE(doc.OnOpenDocument(c.path)) << host.Texts().join(QLatin1Char('\n')).toStdString();
        frame.m_eudcMode = c.eudc;
        doc.m_os2.version = c.os2Version;
        doc.m_nFontKind = c.fontKind;
        EXPECT_EQ(doc.CalcAvgCharWidth(), c.expected);
        doc.SetStyleBitsFromSubfamily();
        EXPECT_EQ(doc.m_os2.xAvgCharWidth, c.expected);
    }
}

// A real font of OS/2 version 3, where the rule is OpenType's: fontTools' mean of
// the advances that are not 0, which rounds where the saved value is truncated.
TEST_F(RealFontSave, TheSavedAverageWidthIsTheMeanOfTheAdvances)
{
    const QString path = Copy(kIpaexGothic);
    KV_REQUIRE(!path.isEmpty()) << "fonts-ipaexfont-gothic is not installed";
    CKanvelDoc doc;
    ASSERT_TRUE(doc.OnOpenDocument(path));
    const QString saved = dir + QStringLiteral("/saved.ttf");
    ASSERT_TRUE(doc.DoSave(saved, false)) << host.Texts().join(QLatin1Char('\n')).toStdString();
    QByteArray out;
    ASSERT_EQ(RunProcess(QStringLiteral("/usr/bin/python3"),
                         {QStringLiteral("-c"),
                          QStringLiteral("import sys\n"
                                         "from fontTools.ttLib import TTFont\n"
                                         "f = TTFont(sys.argv[1])\n"
                                         "w = [m[0] for m in f['hmtx'].metrics.values() if m[0] > 0]\n"
                                         "print(f['OS/2'].version, f['OS/2'].xAvgCharWidth, sum(w) // len(w),"
                                         " f['OS/2'].recalcAvgCharWidth(f))\n"),
                          saved},
                         &out),
              0);
    const QStringList v = QString::fromLatin1(out).simplified().split(QLatin1Char(' '));
    ASSERT_EQ(v.size(), 4) << out.toStdString();
    EXPECT_EQ(v[0].toInt(), 3);
    EXPECT_EQ(v[1].toInt(), v[2].toInt());                  // truncated mean
    EXPECT_LE(std::abs(v[1].toInt() - v[3].toInt()), 1);   // fontTools rounds
}

// ---------------------------------------------------------------------------
// The save commands

TEST_F(SmallFontSave, SaveAsAsksForATargetAndRefusesOnesItMustNotWrite)
{
    EditGlyph(doc, 2, Contour({{0, 0}, {500, 0}, {250, 400}}));

    // The dialog proposes the document's file; cancelling saves nothing.
    EXPECT_FALSE(doc.DoSave(QString(), true));
    EXPECT_FALSE(doc.DoSave(QString(), false));
    ASSERT_EQ(host.m_saveDialogs.size(), 2u);
    EXPECT_EQ(host.m_saveDialogs[0], std::make_pair(QStringLiteral("名前を付けて保存"), path));
    EXPECT_EQ(host.m_saveDialogs[1], std::make_pair(QStringLiteral("コピーを保存"), path));
    EXPECT_TRUE(host.m_messages.empty());

    struct Case {
        const char* name;
        QString target;
        QString message;   // a prefix of the one message shown
    };
    const QString elsewhere = dir + QStringLiteral("/elsewhere.ttf");
    frame.m_pathsOpenElsewhere << elsewhere;
    const QString locked = dir + QStringLiteral("/locked.ttf");
    QFile::copy(path, locked);
    ReadOnlyPath lockedGuard(locked);
    ASSERT_TRUE(lockedGuard.ok());
    const QByteArray lockedBytes = ReadBytes(locked);
    const std::vector<Case> cases = {
        {"the program's own folder", QCoreApplication::applicationDirPath() + QStringLiteral("/font.ttf"),
         QStringLiteral("このフォルダ内には保存することができません。\n他のフォルダを選択してください。")},
        {"open in another instance", elsewhere,
         QStringLiteral("ファイル %1 は他のKanvelでオープンされているため、このファイル名では保存できません。\n"
                        "他のファイル名で保存してください。")
             .arg(elsewhere)},
        {"a file that may not be written", locked, QStringLiteral("ファイル%1の").arg(locked)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        host.m_messages.clear();
        host.m_saveAnswers.push_back(c.target);
        EXPECT_FALSE(doc.DoSave(QString(), true));
        ASSERT_EQ(host.m_messages.size(), 1u);
        EXPECT_TRUE(host.m_messages[0].text.startsWith(c.message)) << host.m_messages[0].text.toStdString();
        EXPECT_EQ(doc.GetPathName(), path);
        EXPECT_TRUE(doc.IsModified());
        EXPECT_EQ(doc.m_bSaveAsSucceeded, 0);
    }
    EXPECT_FALSE(QFile::exists(QCoreApplication::applicationDirPath() + QStringLiteral("/font.ttf")));
    EXPECT_FALSE(QFile::exists(elsewhere));
    EXPECT_EQ(ReadBytes(locked), lockedBytes);

    // A target the dialog gives is saved, and goes into the recent-file list.
    const QString chosen = dir + QStringLiteral("/chosen.ttf");
    host.m_saveAnswers.push_back(chosen);
    ASSERT_TRUE(doc.DoSave(QString(), true)) << host.Texts().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(doc.GetPathName(), chosen);
    EXPECT_EQ(doc.m_bSaveAsSucceeded, 1);
    EXPECT_TRUE(frame.m_calls.contains(QStringLiteral("Recent ") + chosen));
    EXPECT_TRUE(frame.m_title.endsWith(QStringLiteral(" [") + chosen + QStringLiteral("] - Kanvel")))
        << frame.m_title.toStdString();
    ExpectGlyph(chosen, 2, 3);
}

TEST_F(SmallFontSave, SavingAnInstalledFontTakesItOutOfUseMeanwhile)
{
    frame.m_installed = {{QStringLiteral("Small"), path, QStringLiteral("font.ttf")},
                         {QStringLiteral("Other"), dir + QStringLiteral("/other.ttf"), QStringLiteral("other.ttf")}};

    EditGlyph(doc, 2, Contour({{0, 0}, {500, 0}, {250, 400}}));
    frame.m_calls.clear();
    ASSERT_TRUE(doc.DoFileSave()) << host.Texts().join(QLatin1Char('\n')).toStdString();
    frame.m_calls.removeIf([](const QString& call) { return call.startsWith(QStringLiteral("Recent ")); });
    EXPECT_EQ(doc.m_bInstalledFont, 1);
    EXPECT_EQ(doc.m_strInstalledFaceName, QStringLiteral("Small"));
    EXPECT_EQ(frame.m_calls, QStringList({QStringLiteral("DisableEudc"), QStringLiteral("RemoveFont font.ttf"),
                                          QStringLiteral("FontChange"), QStringLiteral("AddFont font.ttf"),
                                          QStringLiteral("FontChange"), QStringLiteral("EnableEudc")}));

    // A removal that raises is reported; the save goes on and nothing is added back.
    EditGlyph(doc, 2, Contour({{0, 0}, {400, 0}, {250, 400}}));
    frame.m_calls.clear();
    frame.m_fontResourceThrows = true;
    ASSERT_TRUE(doc.DoFileSave());
    frame.m_calls.removeIf([](const QString& call) { return call.startsWith(QStringLiteral("Recent ")); });
    ASSERT_EQ(host.m_messages.size(), 1u);
    EXPECT_EQ(host.m_messages[0].text, QStringLiteral("API RemoveFontResourceでエラーが発生しました"));
    EXPECT_EQ(frame.m_calls, QStringList({QStringLiteral("DisableEudc"), QStringLiteral("RemoveFont font.ttf"),
                                          QStringLiteral("EnableEudc")}));
    EXPECT_FALSE(doc.IsModified());
}

// A glyph whose outline ends in a contour still open (the knife opened it, or it is
// still being drawn) cannot be written whole: the glyph format holds closed contours
// only. Every way of saving refuses, says so naming the character, and writes
// nothing; the file keeps its glyph and the document its edit. Once the contour is
// closed the save writes it, every point of it.
TEST_F(SmallFontSave, AGlyphWithAnOpenContourIsNotSavedWithoutAWord)
{
    const QByteArray original = ReadBytes(path);
    CCharData& chr = doc.m_arrViewData.at(0).m_charData;
    const uint16_t glyph = chr.m_nGlyphIndex;
    // The square 200..800 with its top edge cut away: an open path of its four corners.
    const std::vector<CGlyphPoint> opened = {CGlyphPoint(800, 800, 0x0101), CGlyphPoint(800, 200, 1),
                                             CGlyphPoint(200, 200, 1), CGlyphPoint(200, 800, 1)};
    // And one drawn after a closed square, not finished yet.
    std::vector<CGlyphPoint> drawing = Contour({{0, 0}, {0, 90}, {90, 90}});
    drawing.insert(drawing.end(), {CGlyphPoint(300, 300, 0x0101), CGlyphPoint(400, 300, 1)});
    const uint32_t code = uint32_t(chr.m_nCode);
    const uint32_t unicode = doc.CodeToUnicode(code, chr.m_nCodeType, doc.m_nFontKind);
    const uint32_t sjis = doc.CodeToShiftJIS(code, chr.m_nCodeType, doc.m_nFontKind);
    const QString name = sjis != 0 ? QString::asprintf("Unicode %4X (シフトJIS %4X)", unicode, sjis)
                                   : QString::asprintf("Unicode %X", unicode);
    const QString refusal = name + QStringLiteral("\n既存の輪郭が閉じていなければなりません。");
    const QString other = dir + QStringLiteral("/other.ttf");

    struct Save {
        const char* what;
        std::function<bool()> run;
    };
    const Save saves[] = {
        {"Save", [&] { return doc.DoFileSave(); }},
        {"Save As with its dialog", [&] {
             host.m_saveAnswers.push_back(other);
             return doc.DoSave(QString(), true);
         }},
        {"Save As to a path given", [&] { return doc.DoSave(other, true); }},
        {"Save Copy As", [&] { return doc.DoSave(other, false); }},
        {"yes to the question on closing", [&] {
             host.Answer(KvHost::IdYes);
             return doc.SaveModified();
         }},
    };
    for (const std::vector<CGlyphPoint>& outline : {opened, drawing}) {
        for (const Save& save : saves) {
            SCOPED_TRACE(save.what);
            chr.m_arrPoints = outline;
            chr.m_bModified = 1;
            doc.SetGlyphOwnerView(0);
            host.m_messages.clear();
            host.m_saveDialogs.clear();
            host.m_saveAnswers.clear();
            EXPECT_FALSE(save.run());
            ASSERT_EQ(host.Texts().size(), save.what == std::string("yes to the question on closing") ? 2 : 1)
                << host.Texts().join(QLatin1Char('|')).toStdString();
            EXPECT_EQ(host.Texts().back(), refusal);
            EXPECT_EQ(host.m_messages.back().icon, KvHost::Icon::Error);
            // Refused before a file name is asked for.
            EXPECT_TRUE(host.m_saveDialogs.empty());
            EXPECT_EQ(ReadBytes(path), original);
            EXPECT_FALSE(QFile::exists(other));
            EXPECT_TRUE(doc.IsModified());
            EXPECT_EQ(doc.GetPathName(), path);
            EXPECT_EQ(chr.m_arrPoints, outline);
        }
    }

    // An edit of the glyph store that no window shows is named by its code as well.
    chr.m_bModified = 0;
    EditGlyph(doc, glyph, opened);
    host.m_messages.clear();
    EXPECT_FALSE(doc.DoFileSave());
    ASSERT_EQ(host.m_messages.size(), 1u);
    EXPECT_EQ(host.m_messages[0].text, refusal);
    EXPECT_EQ(ReadBytes(path), original);

    // Closed, the square is saved whole: one contour of four points, as FreeType reads it.
    std::vector<CGlyphPoint> closed = opened;
    closed.back().flags |= kPointContourEnd;
    EditGlyph(doc, glyph, closed);
    host.m_messages.clear();
    ASSERT_TRUE(doc.DoFileSave()) << host.Texts().join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(host.m_messages.empty());
    FreeTypeFace face(path, 0);
    FT_Outline* outline = face.LoadOutline(glyph);
    ASSERT_NE(outline, nullptr);
    EXPECT_EQ(outline->n_contours, 1);
    EXPECT_EQ(outline->n_points, 4);
}

TEST_F(SmallFontSave, TheQuestionBeforeClosingSavesDropsOrCancels)
{
    EXPECT_TRUE(doc.SaveModified());   // nothing to ask
    EXPECT_TRUE(host.m_messages.empty());

    EditGlyph(doc, 2, Contour({{0, 0}, {500, 0}, {250, 400}}));
    host.Answer(KvHost::IdCancel);
    EXPECT_FALSE(doc.SaveModified());
    ASSERT_EQ(host.m_messages.size(), 1u);
    EXPECT_EQ(host.m_messages[0].text, QStringLiteral("font.ttf への変更を保存しますか?"));
    EXPECT_EQ(host.m_messages[0].buttons, KvHost::Buttons::YesNoCancel);
    host.Answer(KvHost::IdNo);
    EXPECT_TRUE(doc.SaveModified());
    EXPECT_TRUE(doc.IsModified());

    // An installed font that may not be saved in place: Yes offers Save As.
    doc.m_bInstalledFont = 1;
    const QString other = dir + QStringLiteral("/other.ttf");
    host.m_saveAnswers.push_back(other);
    host.Answer(KvHost::IdYes);
    EXPECT_TRUE(doc.SaveModified());
    ASSERT_EQ(host.m_saveDialogs.size(), 1u);
    EXPECT_EQ(doc.GetPathName(), other);
    EXPECT_FALSE(doc.IsModified());
    ExpectGlyph(other, 2, 3);

    // Otherwise Yes saves in place.
    doc.m_bInstalledFont = 0;
    EditGlyph(doc, 1, Contour({{0, 0}, {500, 0}, {250, 400}, {0, 300}}));
    host.Answer(KvHost::IdYes);
    EXPECT_TRUE(doc.SaveModified());
    EXPECT_EQ(host.m_saveDialogs.size(), 1u);
    ExpectGlyph(other, 1, 4);
}

} // namespace

// A save the writer cannot lay out says why in the program's language: the message
// names the file, the table and the cause, and the file on disk stays as it was.
TEST(RefusedSave, TheCauseIsNamedInJapanese)
{
    FakeHost host;
    FakeDocumentFrame frame;
    const QString dir = testenv::MakeTempDir();
    const QString path = dir + QStringLiteral("/twice.ttf");
    ASSERT_TRUE(QFile::copy(testenv::SourceDir() + QStringLiteral("/tests/fuzz/corpus_roundtrip/refused_save_table_twice.ttf"),
                            path));
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    const QByteArray original = ReadBytes(path);
    CKanvelDoc doc;
    ASSERT_TRUE(doc.OnOpenDocument(path));
    host.m_messages.clear();
    EXPECT_FALSE(doc.DoSave(path, true));
    ASSERT_EQ(host.m_messages.size(), 1u);
    const QString text = host.m_messages[0].text;
    EXPECT_TRUE(text.contains(QStringLiteral("の書き込みに失敗しました。"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("二度"))) << text.toStdString();
    // No sentence of internal English: the only Latin words are names (file, table).
    EXPECT_FALSE(text.contains(QStringLiteral(" given "))) << text.toStdString();
    EXPECT_EQ(ReadBytes(path), original);
}
