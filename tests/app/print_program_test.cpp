// The whole program on a virtual display: File > 印刷 (Ctrl+P) of a font with an
// unsaved edit, through the preview and its 印刷, into a PDF file chosen in the
// file dialog. The sheet shows the glyph as edited. The screens are kept in
// test-artifacts/ (print_dialog.png, print_preview.png) to be looked at.

#include "ipafonts.h"
#include "pdfpages.h"
#include "platform/settingsstore.h"
#include "require.h"
#include "testenv.h"
#include "virtualdisplay.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QThread>

#include <gtest/gtest.h>

namespace {

using ipafonts::kIpaGothic;

class PrintProgram : public KvVirtualDisplayTest {
protected:
    // The settings of the last job, in the program's own home: the glyph sheet of the
    // Unicode characters FIRST to LAST (hexadecimal), every code at its place (so an
    // emptied glyph still has its cell).
    void RememberUnicodeRange(const QString& first, const QString& last)
    {
        m_display.InProgramHome([&first, &last] {
            const QString section = QStringLiteral("PrintDlg");
            RegWriteDWORD(section, QStringLiteral("PrintType"), 0);
            RegWriteDWORD(section, QStringLiteral("PrintFill"), 0);
            RegWriteDWORD(section, QStringLiteral("CodeKind"), 2);
            RegWriteDWORD(section, QStringLiteral("PrintCharKind"), 1);
            RegWriteString(section, QStringLiteral("StaCode"), first);
            RegWriteString(section, QStringLiteral("EndCode"), last);
        });
    }

    // Ctrl+P, the preview (screens <prefix>_dialog.png and <prefix>_preview.png), its
    // 印刷, and the PDF file typed into the file dialog.
    void PrintToPdf(const QString& pdf, const QString& prefix)
    {
        ASSERT_TRUE(m_display.Keys({QStringLiteral("ctrl+p")}));
        const QString dialog = m_display.WaitForWindow(QStringLiteral("^印刷$"), 15000);
        ASSERT_FALSE(dialog.isEmpty()) << "no print dialog; windows:\n" << m_display.ProgramWindowTitles().toStdString();
        QThread::msleep(800);
        EXPECT_FALSE(m_display.Screenshot(prefix + QStringLiteral("_dialog")).isEmpty());

        // 印刷ﾌﾟﾚﾋﾞｭｰ(&W)...: the preview.
        m_display.Focus(dialog);
        ASSERT_TRUE(m_display.Keys({QStringLiteral("alt+w")}));
        const QString preview = m_display.WaitForWindow(QStringLiteral("^印刷プレビュー$"), 15000);
        ASSERT_FALSE(preview.isEmpty()) << "no preview; windows:\n" << m_display.ProgramWindowTitles().toStdString();
        QThread::msleep(1000);
        EXPECT_FALSE(m_display.Screenshot(prefix + QStringLiteral("_preview")).isEmpty());

        // 印刷(&P) in the preview: no printer here, so the file dialog asks for the PDF.
        m_display.Focus(preview);
        ASSERT_TRUE(m_display.Keys({QStringLiteral("alt+p")}));
        ASSERT_TRUE(m_display.WaitForWindowGone(QStringLiteral("^印刷プレビュー$")));
        const QString fileDialog = m_display.WaitForWindow(QStringLiteral("^印刷$"), 15000);
        ASSERT_FALSE(fileDialog.isEmpty()) << m_display.ProgramWindowTitles().toStdString();
        QThread::msleep(1000);
        m_display.Focus(fileDialog);
        ASSERT_TRUE(m_display.Keys({QStringLiteral("ctrl+a")}));
        ASSERT_TRUE(m_display.Type(pdf));
        ASSERT_TRUE(m_display.Keys({QStringLiteral("Return")}));
        EXPECT_TRUE(KvVirtualDisplay::WaitUntil([&] { return QFile::exists(pdf) && QFile(pdf).size() > 1000; }, 20000))
            << "nothing printed; windows:\n" << m_display.ProgramWindowTitles().toStdString();
        QThread::msleep(1000);
    }
};

// A window of the program with a matching title that is not one of known (a file
// dialog shares the print dialog's title); empty when none showed within the time.
QString WaitForAnotherWindow(const KvVirtualDisplay& display, const QString& titlePattern, const QStringList& known,
                             int timeoutMs = 15000)
{
    QString found;
    KvVirtualDisplay::WaitUntil(
        [&] {
            for (const QString& w : display.ProgramWindows(titlePattern))
                if (!known.contains(w))
                    found = w;
            return !found.isEmpty();
        },
        timeoutMs);
    return found;
}

int RunQuiet(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(120000))
        return -1;
    return p.exitCode();
}

// Dark pixels of the first page of a PDF, rendered at 100 dpi.
int DarkPixels(const QString& pdf, const QString& base)
{
    if (RunQuiet(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("100"), QStringLiteral("-f"),
                                               QStringLiteral("1"), QStringLiteral("-l"), QStringLiteral("1"),
                                               QStringLiteral("-png"), QStringLiteral("-singlefile"), pdf, base})
        != 0)
        return -1;
    const QImage image(base + QStringLiteral(".png"));
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += qGray(image.pixel(x, y)) < 100 ? 1 : 0;
    return n;
}

TEST_F(PrintProgram, AnUnsavedEditIsPrintedFromThePreviewIntoAPdfFile)
{
    KV_REQUIRE(QFile::exists(kIpaGothic)) << "IPA Gothic is not installed";
    KV_REQUIRE(RunQuiet(QStringLiteral("pdfinfo"), {QStringLiteral("-v")}) == 0) << "poppler-utils";
    const QString dir = testenv::MakeTempDir(QStringLiteral("printprogram"));
    const QString font = dir + QStringLiteral("/ipag.ttf");
    const QString pdf = dir + QStringLiteral("/sheet.pdf");
    ASSERT_TRUE(QFile::copy(kIpaGothic, font));
    QFile::setPermissions(font, QFile::ReadOwner | QFile::WriteOwner);
    // The settings of the last job: the character list of U+3042 alone.
    RememberUnicodeRange(QStringLiteral("3042"), QStringLiteral("3042"));
    ASSERT_TRUE(m_display.StartProgram({font}));
    const QString main = m_display.WaitForMainWindow();
    ASSERT_FALSE(main.isEmpty()) << m_display.ProgramWindowTitles().toStdString();

    // The first character (U+3042) loses all its points; nothing is saved.
    ASSERT_TRUE(m_display.Keys({QStringLiteral("ctrl+a"), QStringLiteral("Delete")}));
    QThread::msleep(500);
    PrintToPdf(pdf, QStringLiteral("print"));
    if (HasFatalFailure())
        return;

    // The same sheet of the font as saved, printed by glyphtool: its glyph is filled.
    const QString saved = dir + QStringLiteral("/saved.pdf");
    ASSERT_EQ(RunQuiet(testenv::BinaryDir() + QStringLiteral("/tools/glyphtool/glyphtool"),
                       {QStringLiteral("print"), QStringLiteral("--fill"), QStringLiteral("0"), QStringLiteral("--order"),
                        QStringLiteral("unicode"), QStringLiteral("--chars"), QStringLiteral("range"),
                        QStringLiteral("--start"), QStringLiteral("3042"), QStringLiteral("--end"),
                        QStringLiteral("3042"), font, saved}),
              0);
    const int printedDark = DarkPixels(pdf, dir + QStringLiteral("/printed"));
    const int savedDark = DarkPixels(saved, dir + QStringLiteral("/saved"));
    ASSERT_GT(printedDark, 0);
    // The emptied glyph leaves only its frame and labels: far fewer dark pixels.
    EXPECT_LT(printedDark * 2, savedDark) << printedDark << " vs " << savedDark;

    // Quit without saving.
    m_display.Focus(main);
    ASSERT_TRUE(m_display.Keys({QStringLiteral("alt+f"), QStringLiteral("x")}));
    const QString question = m_display.WaitForWindow(QStringLiteral("^Kanvel$"), 15000);
    if (!question.isEmpty()) {
        m_display.Focus(question);
        m_display.Keys({QStringLiteral("n")});
    }
    EXPECT_TRUE(m_display.WaitForProgramEnd(30000));
}

QByteArray FileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// In one run: a range without a character is refused in the print dialog, for the
// preview and for 印刷 alike, and nothing is written; then two prints go into the two
// files named for them, and a third, proposed the last file, asks before replacing it.
// The screens are kept as print_nothing.png and print_replace.png (both files listed).
TEST_F(PrintProgram, EveryPrintAsksForItsFileAndARangeWithoutCharactersSaysSo)
{
    KV_REQUIRE(QFile::exists(kIpaGothic)) << "IPA Gothic is not installed";
    KV_REQUIRE(RunQuiet(QStringLiteral("pdfinfo"), {QStringLiteral("-v")}) == 0) << "poppler-utils";
    const QString dir = testenv::MakeTempDir(QStringLiteral("printfiles"));
    const QString font = dir + QStringLiteral("/ipag.ttf");
    const QString first = dir + QStringLiteral("/first.pdf");
    const QString second = dir + QStringLiteral("/second.pdf");
    ASSERT_TRUE(QFile::copy(kIpaGothic, font));
    QFile::setPermissions(font, QFile::ReadOwner | QFile::WriteOwner);
    // Several outlines a page, of U+E000, which the font does not have.
    RememberUnicodeRange(QStringLiteral("E000"), QStringLiteral("E000"));
    m_display.InProgramHome([] { RegWriteDWORD(QStringLiteral("PrintDlg"), QStringLiteral("PrintType"), 1); });
    ASSERT_TRUE(m_display.StartProgram({font}));
    const QString main = m_display.WaitForMainWindow();
    ASSERT_FALSE(main.isEmpty()) << m_display.ProgramWindowTitles().toStdString();

    ASSERT_TRUE(m_display.Keys({QStringLiteral("ctrl+p")}));
    const QString dialog = m_display.WaitForWindow(QStringLiteral("^印刷$"), 15000);
    ASSERT_FALSE(dialog.isEmpty()) << m_display.ProgramWindowTitles().toStdString();
    QThread::msleep(800);
    // 印刷ﾌﾟﾚﾋﾞｭｰ(&W)..., then 印刷 (the default button): each time a message, and the
    // dialog stays.
    for (const QStringList& keys : {QStringList{QStringLiteral("alt+w")},
                                    QStringList{QStringLiteral("Return")}}) {
        SCOPED_TRACE(keys.join(QLatin1Char(' ')).toStdString());
        m_display.Focus(dialog);
        ASSERT_TRUE(m_display.Keys(keys));
        const QString message = m_display.WaitForWindow(QStringLiteral("^Kanvel$"), 15000);
        ASSERT_FALSE(message.isEmpty()) << "nothing was said; windows:\n" << m_display.ProgramWindowTitles().toStdString();
        EXPECT_TRUE(m_display.ProgramWindows(QStringLiteral("^印刷プレビュー$")).isEmpty());
        EXPECT_EQ(m_display.ProgramWindows(QStringLiteral("^印刷$")), QStringList{dialog});
        QThread::msleep(500);
        EXPECT_FALSE(m_display.Screenshot(QStringLiteral("print_nothing")).isEmpty());
        m_display.Focus(message);
        ASSERT_TRUE(m_display.Keys({QStringLiteral("Return")}));
        ASSERT_TRUE(m_display.WaitForWindowGone(QStringLiteral("^Kanvel$")));
    }
    EXPECT_EQ(QDir(dir).entryList(QDir::Files), QStringList{QStringLiteral("ipag.ttf")});

    // The refusal left the first code selected: the range becomes U+3042 and 印刷 asks
    // for the file.
    m_display.Focus(dialog);
    ASSERT_TRUE(m_display.Type(QStringLiteral("3042")));
    ASSERT_TRUE(m_display.Keys({QStringLiteral("Tab"), QStringLiteral("ctrl+a")}));
    ASSERT_TRUE(m_display.Type(QStringLiteral("3042")));
    // Prints with the dialog's keys, into file (empty: the proposed one); the file
    // dialog's window goes to fileDialog.
    QString fileDialog;
    const auto printInto = [this, &fileDialog](const QStringList& openDialog, const QString& file) {
        if (!openDialog.isEmpty()) {
            ASSERT_TRUE(m_display.Keys(openDialog));
        }
        const QString printDialog = m_display.WaitForWindow(QStringLiteral("^印刷$"), 15000);
        ASSERT_FALSE(printDialog.isEmpty());
        QThread::msleep(300);
        m_display.Focus(printDialog);
        ASSERT_TRUE(m_display.Keys({QStringLiteral("Return")}));
        fileDialog = WaitForAnotherWindow(m_display, QStringLiteral("^印刷$"), {printDialog});
        ASSERT_FALSE(fileDialog.isEmpty()) << "no file was asked for; windows:\n"
                                           << m_display.ProgramWindowTitles().toStdString();
        QThread::msleep(600);
        m_display.Focus(fileDialog);
        if (!file.isEmpty()) {
            ASSERT_TRUE(m_display.Keys({QStringLiteral("ctrl+a")}));
            ASSERT_TRUE(m_display.Type(file));
        }
        ASSERT_TRUE(m_display.Keys({QStringLiteral("Return")}));
    };
    printInto({}, first);
    if (HasFatalFailure())
        return;
    EXPECT_TRUE(KvVirtualDisplay::WaitUntil([&] { return PdfPageCount(first) == 1; }, 20000));
    m_display.Focus(main);
    printInto({QStringLiteral("ctrl+p")}, second);
    if (HasFatalFailure())
        return;
    EXPECT_TRUE(KvVirtualDisplay::WaitUntil([&] { return PdfPageCount(second) == 1; }, 20000));
    EXPECT_EQ(PdfPageCount(first), 1);

    // The third print proposes the second file, and asks before replacing it: No, then
    // the file dialog is cancelled, and the file is as it was.
    const QByteArray secondBefore = FileBytes(second);
    const QStringList before = m_display.ProgramWindows();
    m_display.Focus(main);
    printInto({QStringLiteral("ctrl+p")}, QString());
    if (HasFatalFailure())
        return;
    const QString question = WaitForAnotherWindow(m_display, QStringLiteral("."), before + QStringList{fileDialog});
    ASSERT_FALSE(question.isEmpty()) << "replaced without asking; windows:\n" << m_display.ProgramWindowTitles().toStdString();
    QThread::msleep(500);
    EXPECT_FALSE(m_display.Screenshot(QStringLiteral("print_replace")).isEmpty());
    m_display.Focus(question);
    ASSERT_TRUE(m_display.Keys({QStringLiteral("Escape")}));
    ASSERT_TRUE(KvVirtualDisplay::WaitUntil([&] { return !m_display.ProgramWindows().contains(question); }, 5000));
    // No: back in the file dialog.
    ASSERT_TRUE(m_display.ProgramWindows(QStringLiteral("^印刷$")).contains(fileDialog));
    m_display.Focus(fileDialog);
    ASSERT_TRUE(m_display.Keys({QStringLiteral("Escape")}));
    ASSERT_TRUE(m_display.WaitForWindowGone(QStringLiteral("^印刷$")));
    QThread::msleep(500);
    EXPECT_EQ(FileBytes(second), secondBefore);

    m_display.Focus(main);
    ASSERT_TRUE(m_display.Keys({QStringLiteral("alt+f"), QStringLiteral("x")}));
    EXPECT_TRUE(m_display.WaitForProgramEnd(30000));
}

// A sheet of a gaiji font's private-use codes: each is labelled by its code alone.
// What a private-use character means in the label's face is some other installed
// font's business (one puts 有 there), never this font's: pdftotext finds no
// private-use character on the page, and the page is kept as
// test-artifacts/print_gaiji_page.png to be looked at.
TEST_F(PrintProgram, PrivateUseCodesAreLabelledByTheirCodeAlone)
{
    KV_REQUIRE(RunQuiet(QStringLiteral("pdfinfo"), {QStringLiteral("-v")}) == 0) << "poppler-utils";
    KV_REQUIRE(QFile::exists(QStringLiteral("/usr/bin/python3"))) << "python3 missing";
    const QString dir = testenv::MakeTempDir(QStringLiteral("printgaiji"));
    const QString font = dir + QStringLiteral("/gaiji.tte");
    const QString pdf = dir + QStringLiteral("/sheet.pdf");
    // Squares at U+E000 to U+E002 (and one at A).
    ASSERT_EQ(RunQuiet(QStringLiteral("/usr/bin/python3"),
                       {testenv::SourceDir() + QStringLiteral("/tests/platform/eudc_fonts.py"), QStringLiteral("gaiji"),
                        font, QStringLiteral("Kv Print Gaiji")}),
              0);
    RememberUnicodeRange(QStringLiteral("E000"), QStringLiteral("E002"));
    ASSERT_TRUE(m_display.StartProgram({font}));
    const QString main = m_display.WaitForMainWindow();
    ASSERT_FALSE(main.isEmpty()) << m_display.ProgramWindowTitles().toStdString();
    QThread::msleep(800);
    PrintToPdf(pdf, QStringLiteral("print_gaiji"));
    if (HasFatalFailure())
        return;

    QProcess text;
    text.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    ASSERT_TRUE(text.waitForFinished(60000));
    const QString page = QString::fromUtf8(text.readAllStandardOutput());
    for (const char* code : {"E000", "E001", "E002"})
        EXPECT_TRUE(page.contains(QLatin1String(code))) << code << " is not labelled:\n" << page.toStdString();
    for (const char32_t c : page.toUcs4())
        EXPECT_FALSE(c >= 0xE000 && c <= 0xF8FF) << "a private-use character in the labels: U+" << std::hex
                                                   << uint32_t(c) << "\n" << page.toStdString();
    const QString artifacts = testenv::BinaryDir() + QStringLiteral("/test-artifacts");
    QDir().mkpath(artifacts);
    EXPECT_EQ(RunQuiet(QStringLiteral("pdftoppm"),
                       {QStringLiteral("-r"), QStringLiteral("100"), QStringLiteral("-f"), QStringLiteral("1"),
                        QStringLiteral("-l"), QStringLiteral("1"), QStringLiteral("-png"), QStringLiteral("-singlefile"),
                        pdf, artifacts + QStringLiteral("/print_gaiji_page")}),
              0);

    m_display.Focus(main);
    ASSERT_TRUE(m_display.Keys({QStringLiteral("alt+f"), QStringLiteral("x")}));
    EXPECT_TRUE(m_display.WaitForProgramEnd(30000));
}

} // namespace
