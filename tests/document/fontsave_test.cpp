// Saving a font: a real font saved without edits keeps every glyph, mapping, metric
// and carried table (checked with fontTools); edited glyphs read back as edited and
// the result passes ots-sanitize; Save Copy As leaves the document as it was; and a
// save that cannot complete leaves the file byte-identical and the document modified.

#include "fakedocumentframe.h"
#include "fakehost.h"
#include "glyphfontbuilder.h"
#include "testenv.h"

#include "document/kanveldoc.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr bool on = true;
const QString kIpag = QStringLiteral("/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf");

QByteArray ReadAll(const QString& path)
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

// A closed contour of on-curve points.
std::vector<CGlyphPoint> Contour(const std::vector<std::pair<int, int>>& xy)
{
    std::vector<CGlyphPoint> points;
    for (size_t i = 0; i < xy.size(); ++i) {
        uint16_t flags = kPointOnCurve;
        if (i == 0)
            flags |= kPointContourStart;
        if (i + 1 == xy.size())
            flags |= kPointContourEnd;
        points.emplace_back(int16_t(xy[i].first), int16_t(xy[i].second), flags);
    }
    return points;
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
QJsonObject Compare(const QString& original, const QString& saved, const QString& edited)
{
    QByteArray out;
    const int status = RunProcess(QStringLiteral("/usr/bin/python3"),
                                  {testenv::SourceDir() + QStringLiteral("/tests/document/fontsave_check.py"), original,
                                   saved, edited},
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

// Makes a folder refuse new files while the guard lives (root ignores permission
// bits, so there the folder is made immutable).
class ReadOnlyFolder {
public:
    explicit ReadOnlyFolder(const QString& dir) : m_dir(QFile::encodeName(dir))
    {
        if (::geteuid() != 0) {
            m_ok = ::chmod(m_dir.constData(), 0555) == 0;
            return;
        }
        m_ok = SetImmutable(true);
    }
    ~ReadOnlyFolder()
    {
        if (!m_ok)
            return;
        if (::geteuid() != 0)
            ::chmod(m_dir.constData(), 0755);
        else
            SetImmutable(false);
    }
    bool ok() const { return m_ok; }

private:
    bool SetImmutable(bool set)
    {
        const int fd = ::open(m_dir.constData(), O_RDONLY | O_DIRECTORY);
        if (fd < 0)
            return false;
        int flags = 0;
        bool done = false;
        if (::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
            flags = set ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
            done = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
        }
        ::close(fd);
        return done;
    }
    QByteArray m_dir;
    bool m_ok = false;
};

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

TEST(FontSave, RealFontSavedWithoutEditsKeepsEveryGlyphAndCarriedTable)
{
    if (!QFile::exists(kIpag))
        GTEST_SKIP() << "fonts-ipafont-gothic is not installed";
    FakeHost host;
    FakeDocumentFrame frame;
    const QString dir = testenv::MakeTempDir();
    const QString path = CopyInto(dir, kIpag, QStringLiteral("ipag.ttf"));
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
    ExpectNoErrors(Compare(kIpag, path, QString()));

    // The document now reads its glyphs from the saved bytes.
    std::vector<CGlyphPoint> fromDoc;
    doc.ReadGlyphOfIndex(fromDoc, 100, doc.m_fontFile.Reader());
    EXPECT_FALSE(fromDoc.empty());
}

TEST(FontSave, EditedGlyphsReadBackAsEditedAndTheRestIsUnchanged)
{
    if (!QFile::exists(kIpag))
        GTEST_SKIP() << "fonts-ipafont-gothic is not installed";
    FakeHost host;
    FakeDocumentFrame frame;
    const QString dir = testenv::MakeTempDir();
    const QString path = CopyInto(dir, kIpag, QStringLiteral("ipag.ttf"));
    const QByteArray original = ReadAll(path);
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
    EXPECT_EQ(ReadAll(path), original);
    EXPECT_TRUE(OtsAccepts(copy));

    // Save As: the document stands for the new file, unmodified.
    const QString saved = dir + QStringLiteral("/saved.ttf");
    ASSERT_TRUE(doc.DoSave(saved, true)) << host.Texts().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(doc.GetPathName(), saved);
    EXPECT_FALSE(doc.IsModified());
    EXPECT_EQ(ReadAll(path), original);
    EXPECT_EQ(ReadAll(copy).size(), ReadAll(saved).size());
    EXPECT_TRUE(OtsAccepts(saved));

    const QJsonObject verdict = Compare(kIpag, saved, QStringLiteral("1,500,%1").arg(last));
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

TEST(FontSave, ASaveIntoAReadOnlyFolderLeavesTheFileAndTheEdits)
{
    FakeHost host;
    FakeDocumentFrame frame;
    const QString dir = testenv::MakeTempDir();
    const QString path = WriteFont(dir, SmallFont());
    const QByteArray original = ReadAll(path);
    CKanvelDoc doc;
    ASSERT_TRUE(doc.OnOpenDocument(path));
    EditGlyph(doc, 2, Contour({{0, 0}, {500, 0}, {250, 400}}));
    const QString otherDir = testenv::MakeTempDir();
    const QString target = otherDir + QStringLiteral("/new.ttf");
    {
        ReadOnlyFolder guard(dir);
        ReadOnlyFolder otherGuard(otherDir);
        if (!guard.ok() || !otherGuard.ok())
            GTEST_SKIP() << "cannot make a folder read-only here";
        host.m_messages.clear();
        EXPECT_FALSE(doc.DoFileSave());
        ASSERT_EQ(host.m_messages.size(), 1u);
        EXPECT_TRUE(host.m_messages[0].text.contains(QStringLiteral("の書き込みに失敗しました。")))
            << host.m_messages[0].text.toStdString();
        EXPECT_TRUE(host.m_messages[0].text.contains(path)) << host.m_messages[0].text.toStdString();

        // Save As into a folder that refuses the new file: no file, the old path.
        EXPECT_FALSE(doc.DoSave(target, true));
        EXPECT_FALSE(QFile::exists(target));
    }
    EXPECT_EQ(ReadAll(path), original);
    EXPECT_TRUE(doc.IsModified());
    EXPECT_EQ(doc.m_bSaveFailed, 1);
    EXPECT_EQ(doc.GetPathName(), path);
    EXPECT_EQ(QDir(dir).entryList(QDir::Files), QStringList{QStringLiteral("font.ttf")});

    // Once the folder takes files again, the same document saves.
    ASSERT_TRUE(doc.DoFileSave()) << host.Texts().join(QLatin1Char('\n')).toStdString();
    EXPECT_FALSE(doc.IsModified());
    ExpectGlyph(path, 2, 3);
}

TEST(FontSave, RefusedSavesKeepTheFileAndTheEdits)
{
    FakeHost host;
    FakeDocumentFrame frame;
    const QString dir = testenv::MakeTempDir();
    const QString path = WriteFont(dir, SmallFont());
    CKanvelDoc doc;
    ASSERT_TRUE(doc.OnOpenDocument(path));

    // An outline the glyph format cannot hold (neighbours 40000 units apart) fails the
    // whole save instead of dropping that glyph.
    {
        const QByteArray original = ReadAll(path);
        EditGlyph(doc, 2, Contour({{-20000, 0}, {20000, 0}, {0, 100}}));
        host.m_messages.clear();
        EXPECT_FALSE(doc.DoFileSave());
        ASSERT_EQ(host.m_messages.size(), 1u);
        EXPECT_EQ(host.m_messages[0].text, QStringLiteral("継続できないエラーが発生しました。"));
        EXPECT_EQ(ReadAll(path), original);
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
        const QByteArray changed = ReadAll(path);
        host.m_messages.clear();
        EXPECT_FALSE(doc.DoFileSave());
        ASSERT_EQ(host.m_messages.size(), 1u);
        EXPECT_EQ(host.m_messages[0].text, QStringLiteral("他の人か他のアプリでファイルが更新されたため保存できません。"));
        EXPECT_EQ(ReadAll(path), changed);
        EXPECT_TRUE(doc.IsModified());
        // Save As elsewhere is still possible.
        ASSERT_TRUE(doc.DoSave(dir + QStringLiteral("/other.ttf"), true));
        EXPECT_FALSE(doc.IsModified());
        ExpectGlyph(dir + QStringLiteral("/other.ttf"), 2, 3);
    }
}

} // namespace
