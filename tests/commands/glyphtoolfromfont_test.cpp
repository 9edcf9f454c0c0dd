// glyphtool fromfont: a character of an installed font read as グリフ取り込み reads it,
// checked against FreeType's own rendering of the font (through its Python binding),
// for TrueType and PostScript-flavoured outlines; and the refusal of a character the
// font lacks.

#include "document/kvlcsvfile.h"

#include "programrun.h"
#include "ipafonts.h"
#include "outlinepath.h"
#include "require.h"
#include "testenv.h"

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <iterator>

namespace {

using FromFontRun = programrun::ProgramRun;

// Puts the subcommand in front, so the callers list just its arguments: the font file, the source
// family, the code and the CSV to write.
FromFontRun RunFromFont(const QStringList& arguments)
{
    return programrun::Run(programrun::GlyphTool(), QStringList{QStringLiteral("fromfont")} + arguments);
}

// Gives the program's standard output, or an empty string when it doesn't start, takes longer than
// 60 seconds or exits with an error. Callers see these cases alike, as no output.
QString Output(const QString& program, const QStringList& arguments)
{
    QProcess p;
    p.start(program, arguments);
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

// FreeType's picture of the character: coverage bytes placed with the glyph origin at
// (originX, originY) of a 400 × 400 canvas, y down.
QImage FreeTypePicture(const QString& family, uint32_t code, int pixels, int originX, int originY)
{
    // Resolves the family to a font file and to the index of the face inside it, which matters for
    // collections that hold several faces.
    const QStringList match = Output(QStringLiteral("fc-match"), {QStringLiteral("-f"), QStringLiteral("%{file}\n%{index}"), family})
                                  .split(QLatin1Char('\n'));
    // The canvas starts white and is returned that way when a helper gives nothing. Against an
    // outline with ink it then scores 0, so a failed helper fails the test and doesn't pass
    // unnoticed.
    QImage image(400, 400, QImage::Format_Grayscale8);
    image.fill(255);
    if (match.size() < 2)
        return image;
    const QStringList lines = Output(QStringLiteral("/usr/bin/python3"),
                                     {testenv::SourceDir() + QStringLiteral("/tests/commands/fromfont_oracle.py"), match[0],
                                      match[1], QString::number(code), QString::number(pixels)})
                                  .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    if (lines.isEmpty())
        return image;
    const QStringList head = lines[0].split(QLatin1Char(' '));
    // The first line of the script's output is a header of numbers: field 0 is the row width, 2
    // the distance from the origin to the left edge, 3 the height of the top row above the
    // baseline. A missing field reads as 0.
    const int width = head.value(0).toInt(), left = head.value(2).toInt(), top = head.value(3).toInt();
    for (int r = 1; r < lines.size(); ++r) {
        // The remaining lines are pixel rows from the top, two hex digits for each coverage byte.
        const QByteArray row = QByteArray::fromHex(lines[r].toLatin1());
        for (int x = 0; x < width && x < row.size(); ++x) {
            // r starts at 1 because of the header line, hence the - 1. With originY 300 and top
            // 220 the first row lands on y 80.
            const int px = originX + left + x, py = originY - top + r - 1;
            // Pixels outside the canvas are dropped. Coverage is inverted, as ink is dark here:
            // full coverage 255 becomes 0.
            if (px >= 0 && px < 400 && py >= 0 && py < 400)
                image.scanLine(py)[px] = uchar(255 - uchar(row[x]));
        }
    }
    return image;
}

// Draws the outline with its origin at the same pixel as in FreeTypePicture, so the two can be
// compared without alignment. At scale 0.125 and origin (60, 300), the point (1024, 1024) falls on
// pixel (188, 172).
QImage OutlinePicture(const std::vector<CGlyphPoint>& points, double scale, int originX, int originY)
{
    const QPainterPath path = OutlinePainterPath(points);
    QImage image(400, 400, QImage::Format_Grayscale8);
    image.fill(255);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(originX, originY);
    painter.scale(scale, -scale);
    painter.fillPath(path, Qt::black);
    return image;
}

// One minus the differing ink over the larger ink of the two, pixel by pixel. A blank picture
// against a drawn one gives 0, and so do two blank ones.
double CoverageAgreement(const QImage& a, const QImage& b)
{
    double differ = 0, inked = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const int ia = 255 - a.constScanLine(y)[x], ib = 255 - b.constScanLine(y)[x];
            differ += std::abs(ia - ib);
            inked += std::max(ia, ib);
        }
    }
    return inked > 0 ? 1.0 - differ / inked : 0.0;
}

} // namespace

TEST(GlyphToolFromFont, AgreesWithFreeTypeForTrueTypeAndPostScriptOutlines)
{
    KV_REQUIRE(QFile::exists(ipafonts::kIpaexGothic)) << "IPAex Gothic is not installed";
    KV_REQUIRE(QProcess::execute(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QStringLiteral("import freetype")}) == 0)
        << "FreeType's Python binding is not installed";
    QTemporaryDir dir;
    // The same file is written again by each run, so the exit code is asserted before reading;
    // otherwise a failed run would be judged by the previous character's outline.
    const QString csv = dir.filePath(QStringLiteral("out.csv"));
    constexpr int kPixels = 256;
    constexpr double kEm = 2048;   // IPAex Gothic's: the outline comes in its units
    const QString families[] = {QStringLiteral("IPAexMincho"), QStringLiteral("Noto Serif CJK JP"),
                                QStringLiteral("Noto Sans CJK JP")};
    const char32_t characters[] = {U'永', U'鬱', U'あ'};
    // When the characters are thinned out, f % 3 picks one for each font: 永 for the first, 鬱 for
    // the second and あ for the third.
    for (size_t f = 0; f < std::size(families); ++f) {
        const QString& family = families[f];
        for (size_t c = 0; c < std::size(characters); ++c) {
            // Under the sanitizer, where each run of the tool costs about ten times as
            // much, each font gives one of the characters, in turn.
            if (testenv::kRealFontGlyphStep > 1 && c != f % std::size(characters))
                continue;
            const char32_t ch = characters[c];
            SCOPED_TRACE(family.toStdString() + " U+" + QString::number(uint32_t(ch), 16).toStdString());
            const FromFontRun run = RunFromFont({ipafonts::kIpaexGothic, family,
                                                 QStringLiteral("U+%1").arg(uint32_t(ch), 0, 16), csv});
            ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
            std::vector<CGlyphPoint> points;
            int advance = 0;
            ASSERT_TRUE(CKVLCSVFile::ReadGlyphPoints(csv, points, advance));
            ASSERT_FALSE(points.empty());
            // 256 pixels over 2048 units make 0.125 pixels a unit, the size at which FreeType
            // renders its picture below.
            const QImage ours = OutlinePicture(points, kPixels / kEm, 60, 300);
            const QImage freetype = FreeTypePicture(family, ch, kPixels, 60, 300);
            EXPECT_GE(CoverageAgreement(ours, freetype), 0.99);
            // TrueType direction: outer contours clockwise (negative area, y up).
            double area = 0;
            size_t first = 0;
            for (size_t i = 0; i < points.size(); ++i) {
                // A contour's end point joins back to its first. This relies on the last point of
                // the list being marked as an end, as i + 1 would otherwise run past it.
                const CGlyphPoint& b = points[points[i].IsContourEnd() ? first : i + 1];
                // This sums twice the area; it isn't halved because just the sign is tested.
                area += double(points[i].x) * b.y - double(b.x) * points[i].y;
                if (points[i].IsContourEnd())
                    first = i + 1;
            }
            EXPECT_LT(area, 0);
        }
    }
}

TEST(GlyphToolFromFont, RefusesACharacterTheFontLacksAndABadCode)
{
    KV_REQUIRE(QFile::exists(ipafonts::kIpaexGothic)) << "IPAex Gothic is not installed";
    QTemporaryDir dir;
    const QString csv = dir.filePath(QStringLiteral("out.csv"));
    // The code is well formed but the font has no glyph for it: exit code 1 and a message. A code
    // that can't be parsed, as in the last check, gives 2.
    const FromFontRun missing = RunFromFont({ipafonts::kIpaexGothic, QStringLiteral("IPAexMincho"),
                                             QStringLiteral("U+10FFFD"), csv});
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_TRUE(missing.err.contains(QStringLiteral("文字情報の取得に失敗しました。"))) << missing.err.toStdString();
    // A refusal must leave no file behind that could be taken for an outline.
    EXPECT_FALSE(QFile::exists(csv));
    EXPECT_EQ(RunFromFont({ipafonts::kIpaexGothic, QStringLiteral("IPAexMincho"), QStringLiteral("U+zz"), csv}).exitCode, 2);
}
