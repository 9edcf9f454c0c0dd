// glyphtool print: whole jobs written as A4 PDF files and read back with poppler's
// tools. Page counts come from a counter written from the printing rules over
// fontTools' reading of the font (print_pages.py); text, columns, fonts and pixels
// from pdftotext, pdffonts and pdftoppm.

#include "filefaults.h"
#include "programrun.h"
#include "ipafonts.h"
#include "require.h"
#include "testenv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

using ipafonts::kIpaexGothic;
using ipafonts::kIpaGothic;
const QString kFreeSerif = QStringLiteral("/usr/share/fonts/truetype/freefont/FreeSerif.ttf");
const QString kPython = QStringLiteral("/usr/bin/python3");

using programrun::ProgramRun;

QString Script(const char* name)
{
    return testenv::SourceDir() + QStringLiteral("/tests/editview/print/") + QLatin1String(name);
}

bool HavePoppler()
{
    return programrun::Run(QStringLiteral("pdfinfo"), {QStringLiteral("-v")}, programrun::Probe()).exitCode == 0;
}

// pdfinfo's page count, or -1 when the page size is not A4.
int A4Pages(const QString& pdf)
{
    const ProgramRun info = programrun::Run(QStringLiteral("pdfinfo"), {pdf});
    if (!info.out.contains(QStringLiteral("(A4)")))
        return -1;
    const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(info.out);
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

QString PageText(const QString& pdf, int page, bool bbox = false)
{
    QStringList args{QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"), QString::number(page)};
    args << (bbox ? QStringLiteral("-bbox") : QStringLiteral("-layout")) << pdf << QStringLiteral("-");
    return programrun::Run(QStringLiteral("pdftotext"), args).out;
}

// The horizontal centre (0.01 mm from the paper's left edge) of a word on a page.
double WordCentre(const QString& pdf, int page, const QString& word)
{
    const QString html = PageText(pdf, page, true);
    const QRegularExpression re(QStringLiteral("<word xMin=\"([\\d.]+)\" yMin=\"[\\d.]+\" xMax=\"([\\d.]+)\"[^>]*>")
                                + QRegularExpression::escape(word) + QStringLiteral("</word>"));
    const QRegularExpressionMatch m = re.match(html);
    if (!m.hasMatch())
        return -1;
    return (m.captured(1).toDouble() + m.captured(2).toDouble()) / 2 * 2540.0 / 72.0;
}

class PrintTool : public ::testing::Test {
protected:
    void SetUp() override
    {
        KV_REQUIRE(QFile::exists(programrun::GlyphTool())) << "glyphtool is built";
        KV_REQUIRE(HavePoppler()) << "poppler-utils (pdfinfo, pdftotext, pdffonts, pdftoppm)";
        KV_REQUIRE(QFile::exists(kIpaexGothic) && QFile::exists(kIpaGothic)) << "the IPA fonts";
        KV_REQUIRE(QFile::exists(kFreeSerif)) << "fonts-freefont-ttf";
        m_dir = testenv::MakeTempDir(QStringLiteral("print"));
    }
    QString Out(const QString& name) const { return m_dir + QLatin1Char('/') + name; }
    // A gaiji font of the program's template with squares at a few codes.
    QString GaijiFont()
    {
        const QString path = Out(QStringLiteral("gaiji.ttf"));
        if (!QFile::exists(path)) {
            const ProgramRun made = programrun::Run(kPython, {Script("make_gaiji.py"),
                                                       testenv::BinaryDir() + QStringLiteral("/System/GJ2_1024_1.bin"),
                                                       path, QStringLiteral("E000"), QStringLiteral("E001"),
                                                       QStringLiteral("E0FF"), QStringLiteral("E757")});
            EXPECT_EQ(made.exitCode, 0) << qPrintable(made.err);
        }
        return path;
    }
    ProgramRun Print(const QStringList& options, const QString& font, const QString& pdf)
    {
        return programrun::Run(programrun::GlyphTool(), QStringList{QStringLiteral("print")} + options + QStringList{font, pdf});
    }

    QString m_dir;
};

} // namespace

TEST_F(PrintTool, PageCountsAgreeWithTheCounterForEachLayoutAndOrder)
{
    // Each layout, order and kind of font over a code range of a few pages that
    // crosses what the layout must get right there: gaps and ends of the row tables,
    // invalid codes between two lead bytes or JIS rows, the order's space, control
    // codes, the private-use area left out, and the code limits of Western and gaiji
    // fonts (those over the whole code space).
    struct Case {
        QString font;
        const char* type;
        const char* order;
        const char* fill;
        const char* size;
        const char* first;
        const char* last;
        const char* mode;   // the counter's mode: "", "western" or "eudc"
    };
    const QString gaiji = GaijiFont();
    const Case cases[] = {
        {kIpaexGothic, "list", "sjis", "1", "small", "1", "88FF", ""},
        {kIpaexGothic, "list", "unicode", "0", "large", "DF00", "F9FF", ""},
        {kIpaexGothic, "multi", "jis", "1", "small", "2370", "2430", ""},
        {kIpaexGothic, "single", "unicode", "1", "small", "3000", "3005", ""},
        {kIpaGothic, "list", "jis", "0", "small", "2621", "307E", ""},
        {kIpaGothic, "list", "unicode", "1", "large", "3000", "30FF", ""},
        {kIpaGothic, "multi", "sjis", "1", "small", "82F0", "8350", ""},
        {kIpaGothic, "single", "sjis", "1", "small", "8140", "8145", ""},
        {kFreeSerif, "list", "unicode", "1", "small", "1", "24F", ""},
        {kFreeSerif, "multi", "unicode", "1", "small", "41", "5A", ""},
        {kFreeSerif, "list", "sjis", "0", "small", "1", "FFFF", "western"},
        {gaiji, "list", "sjis", "0", "small", "1", "FFFF", "eudc"},
        {gaiji, "list", "unicode", "0", "large", "1", "FFFF", "eudc"},
        {gaiji, "multi", "unicode", "1", "small", "1", "FFFF", "eudc"},
        {gaiji, "single", "sjis", "1", "small", "1", "FFFF", "eudc"},
    };
    // The counter reads each font once for all the cases, a line each.
    QByteArray jobs;
    for (const Case& c : cases) {
        jobs += QStringList{c.font, QLatin1String(c.type), QLatin1String(c.order), QLatin1String(c.fill),
                            QLatin1String(c.size), QLatin1String(c.first), QLatin1String(c.last), QLatin1String(c.mode)}
                    .join(QLatin1Char('\t'))
                    .toUtf8()
                + '\n';
    }
    programrun::RunOptions counterInput;
    counterInput.input = jobs;
    const ProgramRun counted = programrun::Run(kPython, {Script("print_pages.py"), QStringLiteral("-")}, counterInput);
    ASSERT_EQ(counted.exitCode, 0) << qPrintable(counted.err);
    const QStringList counts = counted.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(counts.size(), qsizetype(std::size(cases))) << qPrintable(counted.out);
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 %2 %3 fill %4 %5 %6-%7")
                         .arg(QFileInfo(c.font).fileName(), QLatin1String(c.type), QLatin1String(c.order),
                              QLatin1String(c.fill), QLatin1String(c.size), QLatin1String(c.first),
                              QLatin1String(c.last))
                         .toStdString());
        const int expected = counts[n].trimmed().toInt();
        const QString pdf = Out(QStringLiteral("count%1.pdf").arg(n++));
        QStringList options{QStringLiteral("--type"), QLatin1String(c.type), QStringLiteral("--order"),
                            QLatin1String(c.order), QStringLiteral("--fill"), QLatin1String(c.fill),
                            QStringLiteral("--size"), QLatin1String(c.size), QStringLiteral("--chars"),
                            QStringLiteral("range"), QStringLiteral("--start"), QLatin1String(c.first),
                            QStringLiteral("--end"), QLatin1String(c.last)};
        if (QLatin1String(c.mode) == QLatin1String("eudc"))
            options << QStringLiteral("--eudc");
        const ProgramRun printed = Print(options, c.font, pdf);
        ASSERT_EQ(printed.exitCode, 0) << qPrintable(printed.err);
        EXPECT_GT(expected, 0);
        EXPECT_EQ(A4Pages(pdf), expected);
    }
}

TEST_F(PrintTool, PagesCarryTheFaceNameVerticalHeadingPageNumbersAndEmbeddedFonts)
{
    const QString pdf = Out(QStringLiteral("all.pdf"));
    // Shift-JIS order: the reference characters are the Shift-JIS ones, none of
    // which shares its glyph with the heading's characters in the label face (a
    // shared glyph gets one text in the PDF, which pdftotext then shows).
    const ProgramRun printed = Print({}, kIpaGothic, pdf);
    ASSERT_EQ(printed.exitCode, 0) << qPrintable(printed.err);
    const int pages = A4Pages(pdf);
    const ProgramRun horizontal = programrun::Run(kPython, {Script("print_pages.py"), kIpaGothic, QStringLiteral("list"),
                                                     QStringLiteral("sjis"), QStringLiteral("1"), QStringLiteral("small"),
                                                     QStringLiteral("1"), QStringLiteral("FFFF")});
    const int horizontalPages = horizontal.out.trimmed().toInt();
    ASSERT_GT(pages, horizontalPages);   // then the vertical forms
    for (int page : {1, horizontalPages, horizontalPages + 1, pages}) {
        SCOPED_TRACE(page);
        const QString text = PageText(pdf, page);
        QStringList lines = text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        ASSERT_FALSE(lines.isEmpty());
        EXPECT_TRUE(lines.first().contains(QStringLiteral("IPAゴシック")));
        EXPECT_EQ(lines.first().contains(QStringLiteral("縦書き")), page > horizontalPages);
        while (!lines.isEmpty() && lines.last().trimmed().isEmpty())
            lines.removeLast();
        EXPECT_EQ(lines.last().trimmed(), QString::number(page));
    }
    // The first page's codes in order, 16 to a row.
    const QString first = PageText(pdf, 1);
    const qsizetype at20 = first.indexOf(QStringLiteral("20 ")), at21 = first.indexOf(QStringLiteral("21 "));
    EXPECT_GE(at20, 0);
    EXPECT_GT(at21, at20);
    EXPECT_GT(first.indexOf(QStringLiteral("30 ")), at21);
    // Every font of the file is embedded.
    const QStringList fonts = programrun::Run(QStringLiteral("pdffonts"), {pdf}).out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_GT(fonts.size(), 2);
    for (qsizetype i = 2; i < fonts.size(); ++i) {
        const QStringList cols = fonts[i].split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
        ASSERT_GE(cols.size(), 5);
        EXPECT_EQ(cols[cols.size() - 5], QStringLiteral("yes")) << qPrintable(fonts[i]);
    }
}

TEST_F(PrintTool, CodesKeepTheirColumnsAndTheCodeLimits)
{
    // Large cells on A4 give 8 columns; without packing 0x8145 is in column 5.
    const QString pdf = Out(QStringLiteral("columns.pdf"));
    ASSERT_EQ(Print({QStringLiteral("--size"), QStringLiteral("large"), QStringLiteral("--fill"), QStringLiteral("0"),
                     QStringLiteral("--chars"), QStringLiteral("range"), QStringLiteral("--start"),
                     QStringLiteral("8145"), QStringLiteral("--end"), QStringLiteral("8160")},
                    kIpaGothic, pdf).exitCode, 0);
    // n = 8, x0 = L + (R - L - 7 * 2200 - 1800) / 2; a code label is centred in the
    // first two thirds of its cell.
    const double x0 = 1500 + (18000 - 7 * 2200 - 1800) / 2;
    auto column = [&](const char* word) { return (WordCentre(pdf, 1, QLatin1String(word)) - x0 - 600) / 2200; };
    EXPECT_NEAR(column("8145"), 5, 0.02);
    EXPECT_NEAR(column("8147"), 7, 0.02);
    EXPECT_NEAR(column("8148"), 0, 0.02);
    EXPECT_NEAR(column("8150"), 0, 0.02);

    // With 15 mm side margins the several-per-page layout has two 70 mm columns at
    // 80 mm pitch, centred: cells from 30 mm and 110 mm.
    const QString multi = Out(QStringLiteral("multi.pdf"));
    ASSERT_EQ(Print({QStringLiteral("--type"), QStringLiteral("multi"), QStringLiteral("--order"),
                     QStringLiteral("unicode"), QStringLiteral("--chars"), QStringLiteral("range"),
                     QStringLiteral("--start"), QStringLiteral("3042"), QStringLiteral("--end"), QStringLiteral("3044")},
                    kIpaexGothic, multi).exitCode, 0);
    EXPECT_NEAR(WordCentre(multi, 1, QStringLiteral("3042")), 3000 + 7000 / 3.0, 20);
    EXPECT_NEAR(WordCentre(multi, 1, QStringLiteral("3043")), 11000 + 7000 / 3.0, 20);
    EXPECT_NEAR(WordCentre(multi, 1, QStringLiteral("3044")), 3000 + 7000 / 3.0, 20);

    // A Western font in Shift-JIS order never prints a code above 0xFF; a gaiji font
    // of fewer than 1900 glyphs never one above U+E757.
    const QString western = Out(QStringLiteral("western.pdf"));
    ASSERT_EQ(Print({QStringLiteral("--type"), QStringLiteral("single"), QStringLiteral("--chars"),
                     QStringLiteral("range"), QStringLiteral("--start"), QStringLiteral("F0"), QStringLiteral("--end"),
                     QStringLiteral("8140"), QStringLiteral("--font-name"), QStringLiteral("0")},
                    kFreeSerif, western).exitCode, 0);
    const int westernPages = A4Pages(western);
    EXPECT_EQ(westernPages, 0xFF - 0xF0 + 1);
    EXPECT_TRUE(PageText(western, westernPages).contains(QStringLiteral("FF")));
    const QString gaiji = Out(QStringLiteral("gaiji.pdf"));
    ASSERT_EQ(Print({QStringLiteral("--eudc"), QStringLiteral("--type"), QStringLiteral("single"), QStringLiteral("--order"),
                     QStringLiteral("unicode"), QStringLiteral("--chars"), QStringLiteral("range"),
                     QStringLiteral("--start"), QStringLiteral("E100"), QStringLiteral("--end"), QStringLiteral("F8FF")},
                    GaijiFont(), gaiji).exitCode, 0);
    ASSERT_EQ(A4Pages(gaiji), 1);
    EXPECT_TRUE(PageText(gaiji, 1).contains(QStringLiteral("E757")));
    // JIS order is refused for gaiji, with the dialog's message.
    const ProgramRun jis = Print({QStringLiteral("--eudc"), QStringLiteral("--order"), QStringLiteral("jis")}, GaijiFont(),
                          Out(QStringLiteral("jis.pdf")));
    EXPECT_EQ(jis.exitCode, 1);
    EXPECT_TRUE(jis.err.contains(QStringLiteral("外字は「JISコード順」に印刷できません。")));
}

TEST_F(PrintTool, PixelsShowGreyBoxesAndPointMarkers)
{
    // Not packed, JIS row 0x2220: codes without glyphs get the grey advance box.
    const QString list = Out(QStringLiteral("grey.pdf"));
    ASSERT_EQ(Print({QStringLiteral("--order"), QStringLiteral("jis"), QStringLiteral("--fill"), QStringLiteral("0"),
                     QStringLiteral("--chars"), QStringLiteral("range"), QStringLiteral("--start"),
                     QStringLiteral("2220"), QStringLiteral("--end"), QStringLiteral("227F")},
                    kIpaGothic, list).exitCode, 0);
    const QString outline = Out(QStringLiteral("markers.pdf"));
    ASSERT_EQ(Print({QStringLiteral("--type"), QStringLiteral("single"), QStringLiteral("--order"),
                     QStringLiteral("unicode"), QStringLiteral("--chars"), QStringLiteral("range"),
                     QStringLiteral("--start"), QStringLiteral("3042"), QStringLiteral("--end"), QStringLiteral("3042")},
                    kIpaexGothic, outline).exitCode, 0);
    auto render = [&](const QString& pdf, const QString& base) {
        const ProgramRun r = programrun::Run(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("100"),
                                                                   QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
                                                                   QStringLiteral("1"), QStringLiteral("-png"),
                                                                   QStringLiteral("-singlefile"), pdf, base});
        EXPECT_EQ(r.exitCode, 0);
        return QImage(base + QStringLiteral(".png"));
    };
    auto count = [](const QImage& image, auto predicate) {
        int n = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                n += predicate(image.pixelColor(x, y)) ? 1 : 0;
        return n;
    };
    const QImage greyPage = render(list, Out(QStringLiteral("grey")));
    ASSERT_FALSE(greyPage.isNull());
    EXPECT_GT(count(greyPage, [](QColor c) { return c.red() == 0xE2 && c.green() == 0xE2 && c.blue() == 0xE2; }), 500);
    const QImage markerPage = render(outline, Out(QStringLiteral("markers")));
    ASSERT_FALSE(markerPage.isNull());
    const int red = count(markerPage, [](QColor c) { return c.red() > 200 && c.green() < 80 && c.blue() < 80; });
    const int blue = count(markerPage, [](QColor c) { return c.blue() > 200 && c.red() < 80 && c.green() < 80; });
    EXPECT_GT(red, 50);
    EXPECT_GT(blue, 20);
    // The list page has no markers, the outline page no grey boxes.
    EXPECT_EQ(count(greyPage, [](QColor c) { return c.red() > 200 && c.green() < 80 && c.blue() < 80; }), 0);
}

TEST_F(PrintTool, FilledCellsAgreeWithFreeTypeAtTheCellScale)
{
    struct Case {
        QString font;
        QStringList codes;   // the first codes of the range, all with glyphs
    };
    const Case cases[] = {
        {kIpaexGothic, {QStringLiteral("3042"), QStringLiteral("3043"), QStringLiteral("3044"), QStringLiteral("3045")}},
        {kIpaGothic, {QStringLiteral("6F22"), QStringLiteral("6F23")}},
        {kFreeSerif, {QStringLiteral("41"), QStringLiteral("42"), QStringLiteral("43"), QStringLiteral("44")}},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.font.toStdString());
        const QString pdf = Out(QStringLiteral("cells%1.pdf").arg(n));
        const QString base = Out(QStringLiteral("cells%1").arg(n++));
        const QString last = c.codes.last();
        ASSERT_EQ(Print({QStringLiteral("--size"), QStringLiteral("large"), QStringLiteral("--order"),
                         QStringLiteral("unicode"), QStringLiteral("--chars"), QStringLiteral("range"),
                         QStringLiteral("--start"), c.codes.first(), QStringLiteral("--end"), last},
                        c.font, pdf).exitCode, 0);
        ASSERT_EQ(programrun::Run(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("300"), QStringLiteral("-f"),
                                                               QStringLiteral("1"), QStringLiteral("-l"), QStringLiteral("1"),
                                                               QStringLiteral("-gray"), QStringLiteral("-singlefile"), pdf, base})
                                  .exitCode,
                              0);
        const ProgramRun compared = programrun::Run(
            kPython, QStringList{Script("print_pixels.py"), base + QStringLiteral(".pgm"), c.font, QStringLiteral("300")}
                         + c.codes);
        ASSERT_EQ(compared.exitCode, 0) << qPrintable(compared.err);
        const QStringList lines = compared.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        ASSERT_EQ(lines.size(), c.codes.size());
        for (const QString& line : lines)
            EXPECT_GE(line.section(QLatin1Char(' '), 1).toDouble(), 0.98) << qPrintable(line);
    }
}

TEST_F(PrintTool, EveryLayoutWritesPagesThatReadersTakeWithoutComplaint)
{
    // Each layout and label style over two pages (the second begins after a page
    // break) and the vertical forms' pages: poppler draws them without a word on
    // standard error (an unbalanced graphics-state restore, a broken operator), and
    // qpdf finds the file's structure and its content streams sound.
    KV_REQUIRE(programrun::Run(QStringLiteral("qpdf"), {QStringLiteral("--version")}).exitCode == 0) << "qpdf";
    struct Case {
        QString font;
        QStringList options;
    };
    const QStringList twoPages{QStringLiteral("--pages"), QStringLiteral("1-2")};
    const Case cases[] = {
        {kIpaGothic, twoPages},
        {kIpaGothic, twoPages + QStringList{QStringLiteral("--size"), QStringLiteral("large"), QStringLiteral("--fill"),
                                            QStringLiteral("0"), QStringLiteral("--order"), QStringLiteral("jis")}},
        {kIpaexGothic, twoPages + QStringList{QStringLiteral("--type"), QStringLiteral("multi")}},
        {kIpaexGothic, twoPages + QStringList{QStringLiteral("--type"), QStringLiteral("single"), QStringLiteral("--order"),
                                              QStringLiteral("unicode")}},
        {kIpaGothic, twoPages + QStringList{QStringLiteral("--chars"), QStringLiteral("vertical"),
                                            QStringLiteral("--font-name"), QStringLiteral("0")}},
        {kFreeSerif, twoPages + QStringList{QStringLiteral("--page-number"), QStringLiteral("0")}},
        {GaijiFont(), QStringList{QStringLiteral("--eudc"), QStringLiteral("--fill"), QStringLiteral("0")} + twoPages},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE((QFileInfo(c.font).fileName() + QLatin1Char(' ') + c.options.join(QLatin1Char(' '))).toStdString());
        const QString pdf = Out(QStringLiteral("clean%1.pdf").arg(n++));
        const ProgramRun printed = Print(c.options, c.font, pdf);
        ASSERT_EQ(printed.exitCode, 0) << qPrintable(printed.err);
        ASSERT_GE(A4Pages(pdf), 1);
        const ProgramRun drawn = programrun::Run(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("10"), pdf,
                                                                         Out(QStringLiteral("clean"))});
        EXPECT_EQ(drawn.exitCode, 0);
        EXPECT_EQ(drawn.err, QString());
        const ProgramRun checked = programrun::Run(QStringLiteral("qpdf"), {QStringLiteral("--check"), pdf});
        EXPECT_EQ(checked.exitCode, 0) << qPrintable(checked.out) << qPrintable(checked.err);
        EXPECT_TRUE(checked.out.contains(QStringLiteral("No syntax or stream encoding errors found"))) << qPrintable(checked.out);
    }
}

TEST_F(PrintTool, MarginsThatLeaveNoPaperAreRefused)
{
    // The largest margins the dialog takes would place every cell off the paper, a
    // blank page for each code: refused with the dialog's message, and no file.
    const QString refused = Out(QStringLiteral("nopaper.pdf"));
    const ProgramRun wide = Print({QStringLiteral("--margins"), QStringLiteral("1000,1000,1000,1000")}, kIpaGothic, refused);
    EXPECT_EQ(wide.exitCode, 1);
    EXPECT_TRUE(wide.err.contains(
        QStringLiteral("左右の余白の合計 (2000 mm) が用紙の幅 (210 mm) 以上あるため、印刷できる領域がありません。")))
        << qPrintable(wide.err);
    const ProgramRun tall = Print({QStringLiteral("--margins"), QStringLiteral("0,0,150,147")}, kIpaGothic, refused);
    EXPECT_EQ(tall.exitCode, 1);
    EXPECT_TRUE(tall.err.contains(QStringLiteral("上下の余白の合計 (297 mm)"))) << qPrintable(tall.err);
    EXPECT_FALSE(QFile::exists(refused));
    // A strip a millimetre high still prints, one row to a page.
    const QString strip = Out(QStringLiteral("strip.pdf"));
    const ProgramRun printed =
        Print({QStringLiteral("--margins"), QStringLiteral("15,15,150,146"), QStringLiteral("--order"),
               QStringLiteral("unicode"), QStringLiteral("--chars"), QStringLiteral("range"), QStringLiteral("--start"),
               QStringLiteral("3042"), QStringLiteral("--end"), QStringLiteral("3044")},
              kIpaGothic, strip);
    ASSERT_EQ(printed.exitCode, 0) << qPrintable(printed.err);
    EXPECT_EQ(A4Pages(strip), 1);
}

TEST_F(PrintTool, JobsWithoutAPageAreRefusedWithTheProgramsMessage)
{
    struct Case {
        const char* what;
        QStringList options;
        const char* message;
    };
    const QStringList range = {QStringLiteral("--type"), QStringLiteral("multi"), QStringLiteral("--order"),
                               QStringLiteral("unicode"), QStringLiteral("--chars"), QStringLiteral("range")};
    const Case cases[] = {
        {"a code the font lacks", range + QStringList{QStringLiteral("--start"), QStringLiteral("E000"),
                                                      QStringLiteral("--end"), QStringLiteral("E000")},
         "印刷する文字がありません。"},
        {"a page past the last", range + QStringList{QStringLiteral("--start"), QStringLiteral("3042"),
                                                     QStringLiteral("--end"), QStringLiteral("3042"),
                                                     QStringLiteral("--pages"), QStringLiteral("2-3")},
         "印刷範囲 ページ指定の開始番号が総ページ数 (1) より大きいです。"},
    };
    const QString refused = Out(QStringLiteral("nothing.pdf"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ProgramRun run = Print(c.options, kIpaGothic, refused);
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_TRUE(run.err.contains(QString::fromUtf8(c.message))) << qPrintable(run.err);
        EXPECT_FALSE(QFile::exists(refused));
    }
}

// A print that cannot be written: the file size limit a full disk stands for, and a
// link to a file of the system that takes no writing. The tool says which file and
// why, prints no page count, fails, and leaves the earlier print as it was.
TEST_F(PrintTool, APrintThatCannotBeWrittenFailsAndKeepsTheEarlierFile)
{
    const QStringList job = {QStringLiteral("--order"), QStringLiteral("unicode"), QStringLiteral("--chars"),
                             QStringLiteral("range"), QStringLiteral("--start"), QStringLiteral("3042"),
                             QStringLiteral("--end"), QStringLiteral("30FF")};
    const QString pdf = Out(QStringLiteral("kept.pdf"));
    ASSERT_EQ(Print(job, kIpaGothic, pdf).exitCode, 0);
    QFile file(pdf);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray before = file.readAll();
    file.close();
    ASSERT_GT(before.size(), 8192);
    {
        // The tool inherits the limit: its writes past 4096 bytes fail with EFBIG.
        filefaults::FileSizeLimit limit(4096);
        const ProgramRun full = Print(job, kIpaGothic, pdf);
        EXPECT_EQ(full.exitCode, 1);
        EXPECT_EQ(full.out, QString());
        EXPECT_TRUE(full.err.contains(QStringLiteral("ファイル%1の書き込みに失敗しました。").arg(pdf)))
            << qPrintable(full.err);
    }
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), before);
    file.close();
    EXPECT_EQ(QDir(m_dir).entryList(QDir::Files | QDir::Hidden | QDir::System), QStringList{QStringLiteral("kept.pdf")});

    const QString link = Out(QStringLiteral("status.pdf"));
    ASSERT_TRUE(QFile::link(QStringLiteral("/proc/self/status"), link));
    const ProgramRun refused = Print(job, kIpaGothic, link);
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_EQ(refused.out, QString());
    EXPECT_TRUE(refused.err.contains(QStringLiteral("ファイル%1の書き込みに失敗しました。").arg(link)))
        << qPrintable(refused.err);
    EXPECT_EQ(QFileInfo(link).symLinkTarget(), QStringLiteral("/proc/self/status"));
}
