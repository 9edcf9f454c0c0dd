// glyphtool trace: a picture traced into a font's em box and written as a glyph-point
// CSV file, run as the developer tool it is.

#include "document/dib.h"
#include "document/kvlcsvfile.h"
#include "fontfile/fontmessages.h"
#include "programrun.h"
#include "testfiles.h"
#include "ipafonts.h"
#include "platform/bytefile.h"
#include "testenv.h"
#include "require.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace {

using ipafonts::kIpaexGothic;

using ToolRun = programrun::ProgramRun;

ToolRun Trace(const QStringList& arguments)
{
    return programrun::Run(programrun::GlyphTool(), QStringList{QStringLiteral("trace")} + arguments);
}

// A 101 x 101 picture, white with a black rectangle, as a 24-bit BMP file.
QByteArray RectangleBmp()
{
    CDib dib(101, 101, 24);
    std::memset(dib.Bits(), 0xFF, dib.ImageSize());
    for (int row = 10; row <= 80; ++row)
        for (int x = 20; x <= 60; ++x)
            std::memset(dib.Bits() + size_t(row) * dib.Stride() + size_t(x) * 3, 0, 3);
    MemoryFile file;
    EXPECT_TRUE(dib.WriteBmp(file));
    return file.Detach();
}

// A sparse file of 8 GB holding a BMP picture whose bits stand at offset bitsAt
// (0: where the picture has them), its header and colour table at the start.
QString SparseBmp(const QString& path, const QByteArray& bmp, uint32_t bitsAt)
{
    uint32_t offBits = 0;
    std::memcpy(&offBits, bmp.constData() + 10, 4);
    QByteArray head = bmp.left(offBits);
    if (bitsAt == 0)
        bitsAt = offBits;
    std::memcpy(head.data() + 10, &bitsAt, 4);
    return testfiles::WriteSparseFile(path, head, testfiles::kHugeFileBytes, bitsAt, bmp.mid(offBits));
}

// Lines of a written CSV file.
int CsvLines(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? int(f.readAll().count("\r\n")) : -1;
}

} // namespace

TEST(GlyphToolTrace, RectangleFillsTheEmBoxByHeight)
{
    KV_REQUIRE(QFile::exists(kIpaexGothic)) << "fonts-ipaexfont is not installed";
    const QString dir = testenv::MakeTempDir(QStringLiteral("trace"));
    const QString image = dir + QStringLiteral("/rect.bmp");
    const QString csv = dir + QStringLiteral("/rect.csv");
    ASSERT_TRUE(testfiles::WriteFile(image, RectangleBmp()));
    const ToolRun run = Trace({kIpaexGothic, image, csv});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    std::vector<CGlyphPoint> points;
    int advance = -1;
    ASSERT_TRUE(CKVLCSVFile::ReadGlyphPoints(csv, points, advance));
    // Height 101 fitted to ascent + descent: the scale is (ascent + descent) / 100,
    // and the advance width 100 pixels of it.
    ASSERT_GT(advance, 0);
    const double scale = advance / 100.0;
    ASSERT_EQ(points.size(), 4u);
    int16_t xMin = 32767, xMax = -32768, yMin = 32767, yMax = -32768;
    for (const CGlyphPoint& p : points) {
        EXPECT_TRUE(p.IsOnCurve());
        xMin = std::min(xMin, p.x);
        xMax = std::max(xMax, p.x);
        yMin = std::min(yMin, p.y);
        yMax = std::max(yMax, p.y);
    }
    EXPECT_NEAR(xMin, 20 * scale, 1.0);
    EXPECT_NEAR(xMax, 60 * scale, 1.0);
    EXPECT_NEAR(yMax - yMin, 70 * scale, 2.0);
    EXPECT_LT(yMin, 10 * scale);   // the bottom row sits at minus the descent
}

TEST(GlyphToolTrace, RefusalsExitWithTheProgramsMessage)
{
    KV_REQUIRE(QFile::exists(kIpaexGothic)) << "fonts-ipaexfont is not installed";
    const QString dir = testenv::MakeTempDir(QStringLiteral("trace"));
    QByteArray damaged = RectangleBmp();
    damaged[28] = 7;   // bit count 7
    ASSERT_TRUE(testfiles::WriteFile(dir + QStringLiteral("/bad.bmp"), damaged));
    ToolRun run = Trace({kIpaexGothic, dir + QStringLiteral("/bad.bmp"), dir + QStringLiteral("/o.csv")});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.err.contains(QStringLiteral("このビットマップ ファイルは無効です。"))) << run.err.toStdString();
    EXPECT_FALSE(QFile::exists(dir + QStringLiteral("/o.csv")));

    ASSERT_TRUE(testfiles::WriteFile(dir + QStringLiteral("/fake.png"), QByteArray("not a picture")));
    run = Trace({kIpaexGothic, dir + QStringLiteral("/fake.png"), dir + QStringLiteral("/o.csv")});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.err.contains(QStringLiteral("無効なPNGファイルです。")));

    EXPECT_EQ(Trace({kIpaexGothic}).exitCode, 2);

    // A font is refused as File > Open refuses it: a directory that runs past the end
    // of the file, and a file that is no font.
    ASSERT_TRUE(testfiles::WriteFile(dir + QStringLiteral("/ok.bmp"), RectangleBmp()));
    QByteArray cut("\0\1\0\0\0\x12\0\0\0\0\0\0GDEF", 16);
    ASSERT_TRUE(testfiles::WriteFile(dir + QStringLiteral("/cut.ttf"), cut));
    run = Trace({dir + QStringLiteral("/cut.ttf"), dir + QStringLiteral("/ok.bmp"), dir + QStringLiteral("/o.csv")});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.err.contains(fontmsg::FileMayBeBroken())) << run.err.toStdString();
    ASSERT_TRUE(testfiles::WriteFile(dir + QStringLiteral("/text.ttf"), QByteArray("plain text, not a font")));
    run = Trace({dir + QStringLiteral("/text.ttf"), dir + QStringLiteral("/ok.bmp"), dir + QStringLiteral("/o.csv")});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.err.contains(fontmsg::NotTrueType())) << run.err.toStdString();
    EXPECT_FALSE(QFile::exists(dir + QStringLiteral("/o.csv")));
}

TEST(GlyphToolTrace, HugeFilesAreRefusedFromTheirFirstBytes)
{
    // Sparse files of 8 GB, under an address space far smaller: each is refused from
    // its header (or, for a picture, read no further than its header asks) at once.
    KV_REQUIRE(QFile::exists(kIpaexGothic)) << "fonts-ipaexfont is not installed";
    const QString dir = testenv::MakeTempDir(QStringLiteral("tracehuge"));
    const auto sparse = [&](const QString& name, const QByteArray& head) {
        return testfiles::WriteSparseFile(dir + u'/' + name, head);
    };
    programrun::RunOptions small;
    small.addressSpaceBytes = qint64(2) << 30;
    const QString csv = dir + QStringLiteral("/o.csv");
    const struct {
        const char* what;
        QString font;
        QString image;
        QString message;   // empty: traced
    } cases[] = {
        {"zeros as a BMP", kIpaexGothic, sparse(QStringLiteral("big.bmp"), {}),
         QStringLiteral("このビットマップ ファイルは無効です。")},
        {"zeros as a PNG", kIpaexGothic, sparse(QStringLiteral("big.png"), {}), QStringLiteral("無効なPNGファイルです。")},
        {"zeros as a JPEG", kIpaexGothic, sparse(QStringLiteral("big.jpg"), {}),
         QStringLiteral("JPEGファイルの読み込みに失敗しました。")},
        {"a picture followed by gigabytes", kIpaexGothic, SparseBmp(dir + QStringLiteral("/tail.bmp"), RectangleBmp(), 0),
         {}},
        // Its bits 3.75 GB into the file: the gap before them is skipped, not read.
        {"a picture whose bits lie far behind its header", kIpaexGothic,
         SparseBmp(dir + QStringLiteral("/gap.bmp"), RectangleBmp(), 0xF0000000u), {}},
        {"zeros as a font", sparse(QStringLiteral("big.ttf"), {}), dir + QStringLiteral("/tail.bmp"),
         fontmsg::NotTrueType()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(csv);
        const ToolRun run = programrun::Run(programrun::GlyphTool(), {QStringLiteral("trace"), c.font, c.image, csv}, small);
        if (c.message.isEmpty()) {
            EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
            EXPECT_EQ(CsvLines(csv), 2 + 4);
        } else {
            EXPECT_EQ(run.exitCode, 1);
            EXPECT_TRUE(run.err.contains(c.message)) << run.err.toStdString();
            EXPECT_FALSE(QFile::exists(csv));
        }
    }
}

TEST(GlyphToolTrace, JapaneseFileNamesAreReadAndWritten)
{
    KV_REQUIRE(QFile::exists(kIpaexGothic)) << "fonts-ipaexfont is not installed";
    const QString dir = testenv::MakeTempDir(QStringLiteral("trace"));
    const QString font = dir + QStringLiteral("/書体.ttf");
    ASSERT_TRUE(QFile::copy(kIpaexGothic, font));
    const QString image = dir + QStringLiteral("/四角形.bmp");
    const QString csv = dir + QStringLiteral("/輪郭.csv");
    ASSERT_TRUE(testfiles::WriteFile(image, RectangleBmp()));
    const ToolRun run = Trace({font, image, csv});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(CsvLines(csv), 2 + 4);   // the advance, the heading and the rectangle's corners
}

TEST(GlyphToolTrace, OptionsOfTheDialogChangeWhatFinishingHandsOver)
{
    KV_REQUIRE(QFile::exists(kIpaexGothic)) << "fonts-ipaexfont is not installed";
    const QString dir = testenv::MakeTempDir(QStringLiteral("trace"));
    const QString image = dir + QStringLiteral("/rect.bmp");
    const QString csv = dir + QStringLiteral("/rect.csv");
    ASSERT_TRUE(testfiles::WriteFile(image, RectangleBmp()));
    std::vector<CGlyphPoint> points;
    int advance = 0;

    // One pixel one unit: the rectangle's corners in pixels, moved down by the
    // descent, and the glyph keeps its own advance width.
    ASSERT_EQ(Trace({QStringLiteral("--fit"), QStringLiteral("2"), kIpaexGothic, image, csv}).exitCode, 0);
    advance = -1;
    ASSERT_TRUE(CKVLCSVFile::ReadGlyphPoints(csv, points, advance));
    EXPECT_EQ(advance, -1);   // no width line
    ASSERT_EQ(points.size(), 4u);
    int16_t xMin = 32767, xMax = -32768, yMin = 32767, yMax = -32768;
    for (const CGlyphPoint& p : points) {
        xMin = std::min(xMin, p.x), xMax = std::max(xMax, p.x);
        yMin = std::min(yMin, p.y), yMax = std::max(yMax, p.y);
    }
    EXPECT_EQ(xMin, 20);
    EXPECT_EQ(xMax, 60);
    EXPECT_EQ(yMax - yMin, 70);

    // Noise: a 5 x 5 speck, traced through its boundary pixels' centres, encloses 16
    // square pixels; at one unit a pixel the default threshold (100/1024 of the em
    // squared) removes it, --noise 0 keeps it.
    CDib speck(20, 20, 24);
    std::memset(speck.Bits(), 0xFF, speck.ImageSize());
    for (int row = 5; row < 10; ++row)
        std::memset(speck.Bits() + size_t(row) * speck.Stride() + 5 * 3, 0, 5 * 3);
    MemoryFile speckFile;
    ASSERT_TRUE(speck.WriteBmp(speckFile));
    const QString speckPath = dir + QStringLiteral("/speck.bmp");
    ASSERT_TRUE(testfiles::WriteFile(speckPath, speckFile.Detach()));
    ASSERT_EQ(Trace({QStringLiteral("--fit"), QStringLiteral("2"), kIpaexGothic, speckPath, csv}).exitCode, 0);
    EXPECT_EQ(CsvLines(csv), 1);   // the heading only
    ASSERT_EQ(Trace({QStringLiteral("--fit"), QStringLiteral("2"), QStringLiteral("--noise"), QStringLiteral("0"),
                     kIpaexGothic, speckPath, csv})
                  .exitCode,
              0);
    points.clear();
    ASSERT_TRUE(CKVLCSVFile::ReadGlyphPoints(csv, points, advance));
    EXPECT_EQ(points.size(), 4u);

    // Out-of-range options are refused as a usage error.
    for (const QStringList& bad : {QStringList{QStringLiteral("--median"), QStringLiteral("4")},
                                   QStringList{QStringLiteral("--curve-points"), QStringLiteral("5")},
                                   QStringList{QStringLiteral("--line-limit"), QStringLiteral("9")},
                                   QStringList{QStringLiteral("--fit"), QStringLiteral("3")},
                                   QStringList{QStringLiteral("--noise")}})
        EXPECT_EQ(Trace(bad + QStringList{kIpaexGothic, image, csv}).exitCode, 2) << bad.join(' ').toStdString();
    // The median filter and the curve options are taken.
    EXPECT_EQ(Trace({QStringLiteral("--median"), QStringLiteral("3"), QStringLiteral("--curve-points"),
                     QStringLiteral("4"), QStringLiteral("--line-limit"), QStringLiteral("100"), kIpaexGothic, image,
                     csv})
                  .exitCode,
              0);
}

TEST(GlyphToolTrace, PictureOnePixelHighTracesAtOneUnitAPixel)
{
    KV_REQUIRE(QFile::exists(kIpaexGothic)) << "fonts-ipaexfont is not installed";
    const QString dir = testenv::MakeTempDir(QStringLiteral("trace"));
    CDib dib(50, 1, 24);
    std::memset(dib.Bits(), 0, dib.ImageSize());
    MemoryFile file;
    ASSERT_TRUE(dib.WriteBmp(file));
    ASSERT_TRUE(testfiles::WriteFile(dir + QStringLiteral("/line.bmp"), file.Detach()));
    // Nothing to divide by: no refusal and no division by zero; a one-pixel-high run
    // has no contour, so the outline is empty.
    const ToolRun run = Trace({kIpaexGothic, dir + QStringLiteral("/line.bmp"), dir + QStringLiteral("/o.csv")});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(CsvLines(dir + QStringLiteral("/o.csv")), 2);   // the width and the heading
    QFile out(dir + QStringLiteral("/o.csv"));
    ASSERT_TRUE(out.open(QIODevice::ReadOnly));
    EXPECT_TRUE(out.readAll().contains("=49\r\n"));   // (width - 1) x scale 1
}

TEST(GlyphToolPrograms, TraceLoadsNoGuiLibraryAndOtherVerbsAreHandedOn)
{
    KV_REQUIRE(QFile::exists(kIpaexGothic)) << "fonts-ipaexfont is not installed";
    const QString tool = programrun::GlyphTool();
    ASSERT_TRUE(QFile::exists(tool)) << "glyphtool is not built";
    const QString dir = testenv::MakeTempDir(QStringLiteral("traceprocess"));
    ASSERT_TRUE(testfiles::WriteFile(dir + QStringLiteral("/rect.bmp"), RectangleBmp()));

    // The loader names every object it maps, those opened at run time included.
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LD_DEBUG"), QStringLiteral("files"));
    env.insert(QStringLiteral("LSAN_OPTIONS"), QStringLiteral("print_suppressions=0"));
    p.setProcessEnvironment(env);
    p.start(tool, {QStringLiteral("trace"), kIpaexGothic, dir + QStringLiteral("/rect.bmp"),
                   dir + QStringLiteral("/o.csv")});
    ASSERT_TRUE(p.waitForFinished(120000));
    EXPECT_EQ(p.exitCode(), 0);
    const QString loaded = QString::fromUtf8(p.readAllStandardError());
    EXPECT_TRUE(loaded.contains(QStringLiteral("libQt6Core"))) << "the loader printed nothing to check";
    for (const char* library : {"libQt6Gui", "libQt6Widgets", "libQt6Network", "libQt6PrintSupport"})
        EXPECT_FALSE(loaded.contains(QLatin1String(library))) << library << " loaded by glyphtool trace";
    EXPECT_GT(CsvLines(dir + QStringLiteral("/o.csv")), 3);

    // A verb of the GUI libraries goes to glyphtool-widgets beside the program; alone,
    // glyphtool says it cannot start it rather than failing quietly or running a
    // program of that name from elsewhere.
    const QString alone = dir + QStringLiteral("/alone");
    ASSERT_TRUE(QDir().mkpath(alone));
    ASSERT_TRUE(QFile::copy(tool, alone + QStringLiteral("/glyphtool")));
    QProcess handed;
    handed.start(alone + QStringLiteral("/glyphtool"),
                 {QStringLiteral("print"), kIpaexGothic, dir + QStringLiteral("/o.pdf")});
    ASSERT_TRUE(handed.waitForFinished(120000));
    EXPECT_EQ(handed.exitCode(), 1);
    EXPECT_TRUE(QString::fromUtf8(handed.readAllStandardError()).contains(QStringLiteral("glyphtool-widgets")));
    EXPECT_FALSE(QFile::exists(dir + QStringLiteral("/o.pdf")));
}
