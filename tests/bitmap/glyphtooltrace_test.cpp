// glyphtool trace: a picture traced into a font's em box and written as a glyph-point
// CSV file, run as the developer tool it is.

#include "bitmap/dib.h"
#include "document/kvlcsvfile.h"
#include "ipafonts.h"
#include "platform/bytefile.h"
#include "testenv.h"
#include "require.h"

#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace {

using ipafonts::kIpaexGothic;

struct ToolRun {
    int exitCode = -1;
    QString err;
};

ToolRun Trace(const QStringList& arguments)
{
    const QString tool = testenv::BinaryDir() + QStringLiteral("/tools/glyphtool/glyphtool");
    ToolRun run;
    if (!QFile::exists(tool)) {
        ADD_FAILURE() << "glyphtool is not built";
        return run;
    }
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LSAN_OPTIONS"), QStringLiteral("print_suppressions=0"));
    p.setProcessEnvironment(env);
    p.start(tool, QStringList{QStringLiteral("trace")} + arguments);
    if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit) {
        ADD_FAILURE() << "glyphtool did not finish";
        return run;
    }
    run.exitCode = p.exitCode();
    run.err = QString::fromUtf8(p.readAllStandardError());
    return run;
}

void WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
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

} // namespace

TEST(GlyphToolTrace, RectangleFillsTheEmBoxByHeight)
{
    KV_REQUIRE(QFile::exists(kIpaexGothic)) << "fonts-ipaexfont is not installed";
    const QString dir = testenv::MakeTempDir(QStringLiteral("trace"));
    const QString image = dir + QStringLiteral("/rect.bmp");
    const QString csv = dir + QStringLiteral("/rect.csv");
    WriteFile(image, RectangleBmp());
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
    WriteFile(dir + QStringLiteral("/bad.bmp"), damaged);
    ToolRun run = Trace({kIpaexGothic, dir + QStringLiteral("/bad.bmp"), dir + QStringLiteral("/o.csv")});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.err.contains(QStringLiteral("このビットマップ ファイルは無効です。"))) << run.err.toStdString();
    EXPECT_FALSE(QFile::exists(dir + QStringLiteral("/o.csv")));

    WriteFile(dir + QStringLiteral("/fake.png"), QByteArray("not a picture"));
    run = Trace({kIpaexGothic, dir + QStringLiteral("/fake.png"), dir + QStringLiteral("/o.csv")});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.err.contains(QStringLiteral("無効なPNGファイルです。")));

    EXPECT_EQ(Trace({kIpaexGothic}).exitCode, 2);
}
