// File > 印刷 on the real main frame: the print settings dialog with its checks, the
// settings the frame keeps, printing to a PDF file (refusing a pipe for one, and a
// file that cannot be written said and the earlier one kept),
// the preview's 印刷 and 閉じる, unsaved edits on the sheet, and a font file that
// cannot be read during a job.

#include "document/kanveldoc.h"
#include "editview/docprintfont.h"
#include "editview/kanvelview.h"
#include "editview/printdlg.h"
#include "editview/printpreview.h"
#include "framework/commandids.h"
#include "framework/commandregistry.h"
#include "framework/commandrouter.h"
#include "platform/exceptions.h"
#include "platform/fileerrors.h"
#include "platform/settingsstore.h"
#include "shell/outlinewindows.h"
#include "shell/printcommand.h"

#include "fakehost.h"
#include "filefaults.h"
#include "ipafonts.h"
#include "notfiles.h"
#include "pdfpages.h"
#include "require.h"
#include "shellfixture.h"
#include "testenv.h"
#include "testfiles.h"
#include "waitallowance.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPdfWriter>
#include <QSpinBox>
#include <QPrinter>
#include <QProcess>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include <functional>

namespace {

using ipafonts::kIpaGothic;
using shelltest::Shell;

template <class W>
W* Child(QWidget* parent, int id)
{
    return parent->findChild<W*>(QString::number(id));
}

using shelltest::WhenModal;

struct PrintShell : Shell {
    KvFontDocument* font = nullptr;
    QString dir;
    PrintShell()
    {
        RegDeleteSection(QStringLiteral("PrintDlg"));
        font = OpenIpag();
        dir = testenv::MakeTempDir(QStringLiteral("printcmd"));
    }
    CKanvelView* View() const { return Active() ? Active()->GetActiveOutlineView() : nullptr; }
    KvPrintCommand& Print() const { return frame->PrintCommand(); }
};

// The job of a test: one code, one page per code, so that files stay small.
void OneCodeRange(QWidget* dialog, const char* code)
{
    Child<QRadioButton>(dialog, kIdcPrintCharRange)->setChecked(true);
    Child<QLineEdit>(dialog, kIdcPrintStaCode)->setText(QLatin1String(code));
    Child<QLineEdit>(dialog, kIdcPrintEndCode)->setText(QLatin1String(code));
    Child<QComboBox>(dialog, kIdcPrintCodeKind)->setCurrentIndex(kPrintOrderUnicode);
    Child<QComboBox>(dialog, kIdcPrintType)->setCurrentIndex(kPrintTypeSingle);
}

} // namespace

TEST(PrintCommand, DialogChecksItsRangesAndStaysOpen)
{
    KV_REQUIRE(QFile::exists(kIpaGothic)) << "the IPA font";
    PrintShell s;
    ASSERT_NE(s.View(), nullptr);
    // 印刷 is bound with Ctrl+P and enabled with an outline window.
    EXPECT_EQ(s.app.Commands().Action(kvcmd::kFilePrint)->shortcut(), QKeySequence(QStringLiteral("Ctrl+P")));
    ASSERT_TRUE(CommandRouter().Update(kvcmd::kFilePrint).IsEnabled());

    struct Case {
        const char* sta;
        const char* end;
        const char* message;
        int focus;
    };
    const Case cases[] = {
        {"", "", "印刷文字範囲を指定してください。", kIdcPrintStaCode},
        {"30FF", "3000", "印刷範囲 文字 範囲指定の開始コードが終了コードより大きいです。", kIdcPrintStaCode},
        {"3000", "100003042", "入力データが不適当です。", kIdcPrintEndCode},
    };
    int shown = 0;
    WhenModal<CPrintDlg>(
        [&](CPrintDlg* dialog) {
            for (const Case& c : cases) {
                SCOPED_TRACE(c.message);
                s.host.m_messages.clear();
                Child<QRadioButton>(dialog, kIdcPrintCharRange)->setChecked(true);
                EXPECT_TRUE(Child<QLineEdit>(dialog, kIdcPrintStaCode)->isEnabled());
                Child<QLineEdit>(dialog, kIdcPrintStaCode)->setText(QLatin1String(c.sta));
                Child<QLineEdit>(dialog, kIdcPrintEndCode)->setText(QLatin1String(c.end));
                QTest::mouseClick(Child<QAbstractButton>(dialog, kIdcPrintButton), Qt::LeftButton);
                ASSERT_EQ(s.host.m_messages.size(), 1u);
                EXPECT_EQ(s.host.m_messages[0].text, QString::fromUtf8(c.message));
                EXPECT_TRUE(dialog->isVisible());
                EXPECT_EQ(dialog->focusWidget(), Child<QWidget>(dialog, c.focus));   // the window may not be active
            }
            // Margins that leave none of the paper between them: refused, that margin
            // focused, and the dialog stays.
            s.host.m_messages.clear();
            Child<QLineEdit>(dialog, kIdcPrintStaCode)->setText(QStringLiteral("3042"));
            Child<QLineEdit>(dialog, kIdcPrintEndCode)->setText(QStringLiteral("3042"));
            Child<QSpinBox>(dialog, kIdcPrintMarginTop)->setValue(280);
            QTest::mouseClick(Child<QAbstractButton>(dialog, kIdcPrintButton), Qt::LeftButton);
            ASSERT_EQ(s.host.m_messages.size(), 1u);
            EXPECT_EQ(s.host.m_messages[0].text,
                      QStringLiteral("上下の余白の合計 (297 mm) が用紙の高さ (297 mm) 以上あるため、印刷できる領域がありません。"));
            EXPECT_TRUE(dialog->isVisible());
            EXPECT_EQ(dialog->focusWidget(), Child<QWidget>(dialog, kIdcPrintMarginTop));
            Child<QSpinBox>(dialog, kIdcPrintMarginTop)->setValue(17);
            // An empty last code takes the first one and the dialog closes (in Unicode
            // order, where U+3042 has a place).
            Child<QLineEdit>(dialog, kIdcPrintStaCode)->setText(QStringLiteral("3042"));
            Child<QLineEdit>(dialog, kIdcPrintEndCode)->clear();
            Child<QComboBox>(dialog, kIdcPrintCodeKind)->setCurrentIndex(kPrintOrderUnicode);
            // An outline layout turns the list's own settings off.
            Child<QComboBox>(dialog, kIdcPrintType)->setCurrentIndex(kPrintTypeMulti);
            EXPECT_FALSE(Child<QWidget>(dialog, kIdcPrintFill)->isEnabled());
            EXPECT_FALSE(Child<QWidget>(dialog, kIdcPrintSizeSmall)->isEnabled());
            EXPECT_FALSE(Child<QWidget>(dialog, kIdcPrintSizeLarge)->isEnabled());
            Child<QComboBox>(dialog, kIdcPrintType)->setCurrentIndex(kPrintTypeList);
            EXPECT_TRUE(Child<QWidget>(dialog, kIdcPrintFill)->isEnabled());
            s.host.m_saveAnswers.push_back(QString());   // then cancel the file choice
            QTest::mouseClick(Child<QAbstractButton>(dialog, kIdcPrintButton), Qt::LeftButton);
        },
        &shown);
    ASSERT_TRUE(CommandRouter().Execute(kvcmd::kFilePrint));
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(s.Print().Settings().strEndCode, QStringLiteral("3042"));
    // The frame keeps the settings, and so does the store.
    KvPrintSettings stored;
    stored.Load();
    EXPECT_EQ(stored.strStaCode, QStringLiteral("3042"));
    EXPECT_EQ(stored.nPrintCharKind, kPrintCharsRange);
}

TEST(PrintCommand, CancelKeepsTheSettingsAndAWesternFontHasNoVerticalForms)
{
    RegDeleteSection(QStringLiteral("PrintDlg"));
    FakeHost host;
    KvPrintSettings settings;
    settings.nPrintCharKind = kPrintCharsVertical;
    settings.strStaPage = QStringLiteral("2");
    settings.bNotJapanese = true;
    CPrintDlg dialog(settings, false, nullptr);
    WhenModal<CPrintDlg>([](CPrintDlg* d) {
        EXPECT_FALSE(Child<QWidget>(d, kIdcPrintCharVertical)->isEnabled());
        EXPECT_TRUE(Child<QRadioButton>(d, kIdcPrintCharAll)->isChecked());
        EXPECT_FALSE(Child<QWidget>(d, kIdcPrinterSetupButton)->isEnabled());
        Child<QLineEdit>(d, kIdcPrintStaPage)->setText(QStringLiteral("7"));
        Child<QComboBox>(d, kIdcPrintType)->setCurrentIndex(kPrintTypeSingle);
        QTest::mouseClick(Child<QAbstractButton>(d, 2), Qt::LeftButton);   // キャンセル
    });
    EXPECT_EQ(dialog.DoModal(), QDialog::Rejected);
    // Cancel takes nothing over; the settings as they were are in the store.
    EXPECT_EQ(settings.nPrintCharKind, kPrintCharsAll);
    EXPECT_EQ(settings.strStaPage, QStringLiteral("2"));
    EXPECT_EQ(settings.nPrintType, kPrintTypeList);
    KvPrintSettings stored;
    stored.Load();
    EXPECT_EQ(stored.strStaPage, QStringLiteral("2"));
    EXPECT_EQ(stored.nPrintCharKind, kPrintCharsAll);
}

TEST(PrintCommand, PrintsToPdfAndThePreviewReturnsOrPrints)
{
    KV_REQUIRE(QFile::exists(kIpaGothic)) << "the IPA font";
    KV_REQUIRE(QProcess::execute(QStringLiteral("pdfinfo"), {QStringLiteral("-v")}) == 0) << "poppler-utils";
    PrintShell s;
    ASSERT_NE(s.View(), nullptr);
    s.frame->PrintCommand().Printer().setOutputFormat(QPrinter::PdfFormat);
    s.frame->PrintCommand().Printer().setOutputFileName(QString());

    // 印刷: the save dialog gives the PDF file.
    const QString direct = s.dir + QStringLiteral("/direct.pdf");
    s.host.m_saveAnswers.push_back(direct);
    WhenModal<CPrintDlg>([](CPrintDlg* d) {
        OneCodeRange(d, "3042");
        QTest::mouseClick(Child<QAbstractButton>(d, kIdcPrintButton), Qt::LeftButton);
    });
    ASSERT_TRUE(CommandRouter().Execute(kvcmd::kFilePrint));
    EXPECT_EQ(PdfPageCount(direct), 1);

    // The preview: 閉じる brings the dialog back (which is cancelled then).
    int dialogs = 0, previews = 0;
    WhenModal<CPrintDlg>(
        [&](CPrintDlg* d) {
            OneCodeRange(d, "3042");
            WhenModal<KvPrintPreviewDlg>(
                [&](KvPrintPreviewDlg* p) {
                    EXPECT_EQ(p->CurrentPage(), 1);
                    QTest::mouseClick(Child<QAbstractButton>(p, KvPrintPreviewDlg::kPreviewClose), Qt::LeftButton);
                    WhenModal<CPrintDlg>([](CPrintDlg* again) {
                        EXPECT_EQ(Child<QLineEdit>(again, kIdcPrintStaCode)->text(), QStringLiteral("3042"));
                        QTest::mouseClick(Child<QAbstractButton>(again, 2), Qt::LeftButton);
                    }, &dialogs);
                },
                &previews);
            QTest::mouseClick(Child<QAbstractButton>(d, kIdcPrintPreviewButton), Qt::LeftButton);
        },
        &dialogs);
    ASSERT_TRUE(CommandRouter().Execute(kvcmd::kFilePrint));
    QTest::qWaitFor([&] { return dialogs >= 2; }, testenv::Allowing(5000));
    EXPECT_EQ(previews, 1);
    EXPECT_EQ(dialogs, 2);

    // The preview's 印刷 prints the same job without the settings dialog; the file
    // dialog proposes the last file.
    const QString fromPreview = s.dir + QStringLiteral("/preview.pdf");
    s.host.m_saveDialogs.clear();
    s.host.m_saveAnswers.push_back(fromPreview);
    dialogs = 0;
    WhenModal<CPrintDlg>(
        [&](CPrintDlg* d) {
            OneCodeRange(d, "3044");
            WhenModal<KvPrintPreviewDlg>([](KvPrintPreviewDlg* p) {
                QTest::mouseClick(Child<QAbstractButton>(p, KvPrintPreviewDlg::kPreviewPrint), Qt::LeftButton);
            });
            QTest::mouseClick(Child<QAbstractButton>(d, kIdcPrintPreviewButton), Qt::LeftButton);
        },
        &dialogs);
    ASSERT_TRUE(CommandRouter().Execute(kvcmd::kFilePrint));
    QTest::qWaitFor([&] { return QFile::exists(fromPreview); }, testenv::Allowing(5000));
    QTest::qWait(50);
    EXPECT_EQ(dialogs, 1);
    EXPECT_EQ(PdfPageCount(fromPreview), 1);
    ASSERT_EQ(s.host.m_saveDialogs.size(), 1u);
    EXPECT_EQ(s.host.m_saveDialogs[0].second, direct);
    EXPECT_FALSE(qobject_cast<CPrintDlg*>(QApplication::activeModalWidget()));
}

TEST(PrintCommand, UnsavedEditsPrintAndAnUnreadableFontCancelsTheJob)
{
    KV_REQUIRE(QFile::exists(kIpaGothic)) << "the IPA font";
    PrintShell s;
    ASSERT_TRUE(OpenCharInEditor(*s.font, false, {0x3042, 0, kCodeTypeUnicode, false}));
    CKanvelView* view = s.View();
    ASSERT_NE(view, nullptr);
    CKanvelDoc& doc = view->Document();
    // An edit not saved: the view's glyph becomes a triangle.
    CCharData& chr = view->CurrentChar();
    chr.m_arrPoints = {CGlyphPoint(0, 0, 0x0101), CGlyphPoint(500, 800, 0x0001), CGlyphPoint(1000, 0, 0x0201)};
    chr.m_bModified = 1;
    doc.SetGlyphOwnerView(view->ViewDataIndex());
    KvDocPrintFont printFont(doc, false);
    const uint16_t glyph = printFont.FindGlyph(0x3042, kCodeTypeUnicode, false);
    const std::span<const CGlyphPoint> printed = printFont.Outline(0x3042, glyph, kCodeTypeUnicode, false);
    ASSERT_EQ(printed.size(), 3u);
    EXPECT_EQ(printed[1].x, 500);

    // The font file goes away while glyphs are still to be read: the job is
    // reported and cancelled, and no file is left.
    const QString copy = s.dir + QStringLiteral("/copy.ttf");
    ASSERT_TRUE(QFile::copy(kIpaGothic, copy));
    doc.SetPathName(copy);
    doc.m_fontFile.Close();
    ASSERT_TRUE(QFile::remove(copy));
    s.host.m_messages.clear();
    const QString pdf = s.dir + QStringLiteral("/gone.pdf");
    s.Print().Printer().setOutputFormat(QPrinter::PdfFormat);
    s.Print().Printer().setOutputFileName(pdf);
    s.Print().Settings() = KvPrintSettings();
    s.Print().Settings().nPrintType = kPrintTypeSingle;
    s.Print().Settings().nCodeKind = kPrintOrderUnicode;
    EXPECT_FALSE(s.Print().PrintJob(*view));
    ASSERT_EQ(s.host.m_messages.size(), 1u);
    EXPECT_TRUE(s.host.m_messages[0].text.contains(copy)) << qPrintable(s.host.m_messages[0].text);
    EXPECT_FALSE(QFile::exists(pdf));
    // The preview does not start either.
    s.host.m_messages.clear();
    EXPECT_EQ(s.Print().PreviewJob(*view), 0);
    EXPECT_EQ(s.host.m_messages.size(), 1u);
}

TEST(PrintCommand, PreviewDrawsOnlyThePagesShown)
{
    KV_REQUIRE(QFile::exists(kIpaGothic)) << "the IPA font";
    PrintShell s;
    ASSERT_NE(s.View(), nullptr);
    KvPrintSettings& settings = s.Print().Settings();
    settings = KvPrintSettings();
    settings.nPrintType = kPrintTypeSingle;   // one page per character: thousands of pages
    WhenModal<KvPrintPreviewDlg>([](KvPrintPreviewDlg* p) {
        QTest::qWait(50);
        EXPECT_LE(p->PagesRendered(), 2);
        const int before = p->PagesRendered();
        QTest::mouseClick(p->findChild<QAbstractButton*>(QStringLiteral("NextPage")), Qt::LeftButton);
        p->ShowPage(5000);
        QTest::qWait(50);
        EXPECT_EQ(p->CurrentPage(), 5000);
        EXPECT_LE(p->PagesRendered(), before + 2);
        const QImage page = p->RenderPage(5000, 210);
        EXPECT_EQ(page.height(), 297);
        QTest::mouseClick(Child<QAbstractButton>(p, KvPrintPreviewDlg::kPreviewClose), Qt::LeftButton);
    });
    EXPECT_EQ(s.Print().PreviewJob(*s.View()), KvPrintPreviewDlg::kPreviewClose);
}

TEST(PrintCommand, EveryPrintToAFileAsksForItsFileAndAJobWithoutPagesSaysSo)
{
    KV_REQUIRE(QFile::exists(kIpaGothic)) << "the IPA font";
    KV_REQUIRE(QProcess::execute(QStringLiteral("pdftotext"), {QStringLiteral("-v")}) == 0) << "poppler-utils";
    PrintShell s;
    CKanvelView* view = s.View();
    ASSERT_NE(view, nullptr);
    s.Print().Printer().setOutputFormat(QPrinter::PdfFormat);
    s.Print().Printer().setOutputFileName(QString());
    // One outline per page of the Unicode range CODE..CODE, optionally only page PAGE.
    const auto setJob = [&s](const char* code, const char* page) {
        KvPrintSettings& settings = s.Print().Settings();
        settings = KvPrintSettings();
        settings.nPrintType = kPrintTypeSingle;
        settings.nCodeKind = kPrintOrderUnicode;
        settings.nPrintCharKind = kPrintCharsRange;
        settings.strStaCode = settings.strEndCode = QLatin1String(code);
        if (page) {
            settings.nPrintPageKind = 1;
            settings.strStaPage = settings.strEndPage = QLatin1String(page);
        }
    };
    const auto text = [](const QString& pdf) {
        QProcess p;
        p.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
        p.waitForFinished(60000);
        return QString::fromUtf8(p.readAllStandardOutput());
    };
    const auto bytes = [](const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };

    // Two prints under two names: two files, each with its own sheet; the second
    // dialog proposes the first file.
    const QString first = s.dir + QStringLiteral("/first.pdf");
    const QString second = s.dir + QStringLiteral("/second.pdf");
    setJob("3042", nullptr);
    s.host.m_saveAnswers = {first};
    EXPECT_TRUE(s.Print().PrintJob(*view));
    setJob("3044", nullptr);
    s.host.m_saveAnswers = {second};
    EXPECT_TRUE(s.Print().PrintJob(*view));
    ASSERT_EQ(s.host.m_saveDialogs.size(), 2u);
    EXPECT_EQ(s.host.m_saveDialogs[0].first, QStringLiteral("印刷"));
    EXPECT_EQ(s.host.m_saveDialogs[1].second, first);
    EXPECT_TRUE(text(first).contains(QStringLiteral("3042"))) << qPrintable(text(first));
    EXPECT_TRUE(text(second).contains(QStringLiteral("3044"))) << qPrintable(text(second));

    // The file dialog cancelled: nothing is written; the next one proposes the last file.
    const QByteArray secondBefore = bytes(second);
    s.host.m_saveAnswers.clear();
    EXPECT_FALSE(s.Print().PrintJob(*view));
    ASSERT_EQ(s.host.m_saveDialogs.size(), 3u);
    EXPECT_EQ(s.host.m_saveDialogs[2].second, second);
    EXPECT_EQ(bytes(second), secondBefore);

    // A pipe or a link to nothing chosen as the file: refused at once with the open
    // error, where the printer would wait on the pipe or create the link's target.
    const notfiles::NotFiles notFiles(s.dir);
    for (const QString& path : {notFiles.pipe, notFiles.dangling}) {
        SCOPED_TRACE(path.toStdString());
        s.host.m_messages.clear();
        s.host.m_saveAnswers = {path};
        EXPECT_FALSE(s.Print().PrintJob(*view));
        ASSERT_EQ(s.host.m_messages.size(), 1u);
        EXPECT_TRUE(s.host.m_messages[0].text.contains(path)) << qPrintable(s.host.m_messages[0].text);
    }
    EXPECT_FALSE(QFile::exists(notFiles.nothing));
    const size_t dialogsSoFar = s.host.m_saveDialogs.size();

    // Jobs without a page say so, ask for no file and show no preview. A preview that
    // shows up anyway is closed again and counted.
    int previews = 0;
    QTimer guard;
    QObject::connect(&guard, &QTimer::timeout, [&previews] {
        if (auto* preview = qobject_cast<KvPrintPreviewDlg*>(QApplication::activeModalWidget())) {
            ++previews;
            preview->done(KvPrintPreviewDlg::kPreviewClose);
        }
    });
    guard.start(20);
    struct Case {
        const char* code;
        const char* page;
        bool preview;
        const char* message;
    };
    const Case cases[] = {
        {"E000", nullptr, false, "印刷する文字がありません。"},
        {"3042", "2", false, "印刷範囲 ページ指定の開始番号が総ページ数 (1) より大きいです。"},
        {"E000", nullptr, true, "印刷する文字がありません。"},
        {"E000", "1", true, "印刷する文字がありません。"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.code << " page " << (c.page ? c.page : "all") << (c.preview ? " preview" : ""));
        setJob(c.code, c.page);
        s.host.m_messages.clear();
        if (c.preview)
            EXPECT_EQ(s.Print().PreviewJob(*view), 0);
        else
            EXPECT_FALSE(s.Print().PrintJob(*view));
        EXPECT_EQ(s.host.Texts(), QStringList{QString::fromUtf8(c.message)});
    }
    EXPECT_EQ(previews, 0);
    EXPECT_EQ(s.host.m_saveDialogs.size(), dialogsSoFar);

    // From the settings dialog, both buttons: the message, and the dialog stays with
    // the code range focused.
    s.host.m_messages.clear();
    int dialogs = 0;
    WhenModal<CPrintDlg>(
        [&s](CPrintDlg* d) {
            OneCodeRange(d, "E000");
            for (const int button : {kIdcPrintButton, kIdcPrintPreviewButton}) {
                SCOPED_TRACE(button);
                s.host.m_messages.clear();
                QTest::mouseClick(Child<QAbstractButton>(d, button), Qt::LeftButton);
                EXPECT_EQ(s.host.Texts(), QStringList{QStringLiteral("印刷する文字がありません。")});
                EXPECT_TRUE(d->isVisible());
                EXPECT_EQ(d->focusWidget(), Child<QWidget>(d, kIdcPrintStaCode));
            }
            QTest::mouseClick(Child<QAbstractButton>(d, 2), Qt::LeftButton);
        },
        &dialogs);
    ASSERT_TRUE(CommandRouter().Execute(kvcmd::kFilePrint));
    EXPECT_EQ(dialogs, 1);
    EXPECT_EQ(previews, 0);
    EXPECT_EQ(s.host.m_saveDialogs.size(), dialogsSoFar);
}

// A PDF file that cannot be written, over an earlier print: the disk fills up or
// fails midway, the flush to the disk fails, or the name is a link to a file of the
// system that takes no writing. Each says which file and why, counts as not printed,
// and leaves the earlier print as it was and nothing else in its folder.
TEST(PrintCommand, APrintThatCannotBeWrittenIsSaidAndKeepsTheEarlierFile)
{
    KV_REQUIRE(QFile::exists(kIpaGothic)) << "the IPA font";
    PrintShell s;
    CKanvelView* view = s.View();
    ASSERT_NE(view, nullptr);
    s.Print().Printer().setOutputFormat(QPrinter::PdfFormat);
    KvPrintSettings& settings = s.Print().Settings();
    settings = KvPrintSettings();
    settings.nPrintType = kPrintTypeSingle;
    settings.nCodeKind = kPrintOrderUnicode;
    settings.nPrintCharKind = kPrintCharsRange;
    settings.strStaCode = QStringLiteral("3042");
    settings.strEndCode = QStringLiteral("3045");
    const QString pdf = s.dir + QStringLiteral("/kept.pdf");
    s.host.m_saveAnswers = {pdf};
    ASSERT_TRUE(s.Print().PrintJob(*view));
    const QByteArray before = testfiles::ReadAll(pdf);
    ASSERT_GT(before.size(), 4096);

    const auto writeFailed = [](const QString& path, int cause) {
        return QStringLiteral("ファイル%1の書き込みに失敗しました。\n原因：%2").arg(path, FileErrorCauseText(cause));
    };
    struct Case {
        const char* what;
        filefaults::DiskPlan plan;
        int cause;
    };
    const Case cases[] = {
        {"full after 4096 bytes", {ENOSPC, 4096}, FileException::diskFull},
        {"a hardware error at once", {EIO, 0}, FileException::hardIO},
        {"the flush to the disk fails", {0, 0, EIO}, FileException::hardIO},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        s.host.m_messages.clear();
        s.host.m_saveAnswers = {pdf};
        {
            filefaults::FailingDisk disk(c.plan);
            EXPECT_FALSE(s.Print().PrintJob(*view));
        }
        EXPECT_EQ(s.host.Texts(), QStringList{writeFailed(pdf, c.cause)});
        EXPECT_EQ(testfiles::ReadAll(pdf), before);
        EXPECT_EQ(QDir(s.dir).entryList(QDir::Files | QDir::Hidden | QDir::System),
                  QStringList{QStringLiteral("kept.pdf")});
    }

    // A link to a file of the system that refuses writing stays a link, and the file
    // it names is untouched.
    const QString link = s.dir + QStringLiteral("/status.pdf");
    ASSERT_TRUE(QFile::link(QStringLiteral("/proc/self/status"), link));
    s.host.m_messages.clear();
    s.host.m_saveAnswers = {link};
    EXPECT_FALSE(s.Print().PrintJob(*view));
    ASSERT_EQ(s.host.m_messages.size(), 1u);
    EXPECT_TRUE(s.host.m_messages[0].text.startsWith(QStringLiteral("ファイル%1の書き込みに失敗しました。").arg(link)))
        << qPrintable(s.host.m_messages[0].text);
    EXPECT_EQ(QFileInfo(link).symLinkTarget(), QStringLiteral("/proc/self/status"));
}
