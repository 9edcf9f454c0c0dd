// File > Save and Save As through the real main frame: when they are offered, what
// they refuse, the flags a save under a new name clears and the temporary
// installation made again from the saved file; File > Export > CSV with its overwrite
// question; the image import's dialog and its stored choice; the folder import's
// names, order, links and report.

#include "bitmap/fontbitmapdoc.h"
#include "document/kanveldoc.h"
#include "document/kvlcsvfile.h"
#include "editview/kanvelview.h"
#include "framework/commandids.h"
#include "framework/commandrouter.h"
#include "framework/widgethost.h"
#include "interchange/importbmpfiledialog.h"
#include "platform/host.h"
#include "platform/settingsstore.h"
#include "shell/charopen.h"
#include "shell/childframebmp.h"
#include "shell/fileimport.h"
#include "shell/filesave.h"

#include "fifoprobe.h"
#include "require.h"
#include "shellfixture.h"
#include "testenv.h"
#include "testfiles.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QFileDialog>
#include <QImage>
#include <QMessageBox>
#include <QTest>
#include <QPaintEvent>
#include <QPainter>
#include <QRegion>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>

namespace {

using namespace kvcmd;

// A copy of IPA Gothic in a folder of its own, open with 口 in the active window.
struct SaveShell : shelltest::Shell {
    KvFontDocument* font = nullptr;
    QString dir;
    QString path;

    bool OpenCopy()
    {
        dir = testenv::MakeTempDir(QStringLiteral("save"));
        path = dir + QStringLiteral("/ipag.ttf");
        if (!QFile::copy(ipafonts::kIpaGothic, path))
            return false;
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        font = dynamic_cast<KvFontDocument*>(app.OpenDocumentFile(path));
        if (!font || !OpenCharInEditor(*font, false, {0x53E3, 0, 3, false}))
            return false;
        Settle();
        return frame->ActiveOutlineView() != nullptr;
    }
    CKanvelDoc& Doc() const { return font->Doc(); }
    CKanvelView& View() const { return *frame->ActiveOutlineView(); }
    void Edit() const
    {
        View().CurrentChar().m_arrPoints.front().x += 7;
        View().CurrentChar().m_bModified = 1;
    }
    bool Enabled(int id) const { return CommandRouter().Update(id).IsEnabled(); }
};

// Answers the next modal file dialog with the file (and ticks or clears the check box
// with that object name when one is given).
void AnswerFileDialog(const QString& file, const QString& box = {}, int tick = -1)
{
    QTimer::singleShot(0, [file, box, tick] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        if (!box.isEmpty() && tick >= 0) {
            auto* check = dialog->findChild<QCheckBox*>(box);
            ASSERT_NE(check, nullptr);
            check->setChecked(tick != 0);
        }
        dialog->selectFile(file);
        QMetaObject::invokeMethod(dialog, "accept");
    });
}

} // namespace

TEST(FileSaveCommands, SaveIsOfferedOnlyForEditsThatMayBeWrittenInPlace)
{
    KV_REQUIRE(QFileInfo::exists(ipafonts::kIpaGothic)) << "IPA Gothic is not installed";
    SaveShell s;
    ASSERT_TRUE(s.OpenCopy());
    CKanvelDoc& doc = s.Doc();
    EXPECT_FALSE(s.Enabled(kFileSave)) << "nothing to save yet";
    EXPECT_TRUE(s.Enabled(kFileSaveAs));
    s.Edit();
    EXPECT_TRUE(s.Enabled(kFileSave));

    // Each refusal keeps the file as it was, and Save stays off while Save As (which
    // writes elsewhere) stays on.
    const QByteArray original = testfiles::ReadAll(s.path);
    struct Refusal {
        const char* what;
        int32_t CKanvelDoc::*flag;
    };
    const Refusal refusals[] = {
        {"an installed font", &CKanvelDoc::m_bInstalledFont},
        {"a font in a protected folder", &CKanvelDoc::m_bProtectedLocation},
    };
    doc.m_prefs.EnableInstalledSave = 0;
    for (const Refusal& refusal : refusals) {
        SCOPED_TRACE(refusal.what);
        doc.*refusal.flag = 1;
        EXPECT_TRUE(doc.IsFileSaveRefused());
        EXPECT_FALSE(s.Enabled(kFileSave));
        EXPECT_TRUE(s.Enabled(kFileSaveAs));
        EXPECT_FALSE(CommandRouter().Execute(kFileSave)) << "a disabled command does not run";
        EXPECT_FALSE(doc.OnFileSave());
        EXPECT_EQ(testfiles::ReadAll(s.path), original);
        EXPECT_TRUE(doc.IsModified());
        doc.*refusal.flag = 0;
    }
    // The debug setting lets an installed font be saved in place.
    doc.m_bInstalledFont = 1;
    doc.m_prefs.EnableInstalledSave = 1;
    EXPECT_FALSE(doc.IsFileSaveRefused());
    doc.m_bInstalledFont = 0;
    doc.m_prefs.EnableInstalledSave = 0;

    // A document that holds no font offers neither.
    doc.m_bIsFont = 0;
    EXPECT_FALSE(s.Enabled(kFileSave));
    EXPECT_FALSE(s.Enabled(kFileSaveAs));
    doc.m_bIsFont = 1;

    // Save writes the edit, and the command is off again until the next one.
    ASSERT_TRUE(CommandRouter().Execute(kFileSave));
    s.Settle();
    EXPECT_NE(testfiles::ReadAll(s.path), original);
    EXPECT_FALSE(doc.IsModified());
    EXPECT_FALSE(s.Enabled(kFileSave));
    EXPECT_TRUE(s.host.m_saveDialogs.empty()) << "a font with a file is saved without asking";
    EXPECT_TRUE(s.host.m_messages.empty()) << s.host.Texts().join(u'|').toStdString();
}

TEST(FileSaveCommands, SaveAsUnderANewNameMakesTheFontTheUsersOwnFile)
{
    KV_REQUIRE(QFileInfo::exists(ipafonts::kIpaGothic)) << "IPA Gothic is not installed";
    SaveShell s;
    ASSERT_TRUE(s.OpenCopy());
    CKanvelDoc& doc = s.Doc();
    s.Edit();
    doc.m_bInstalledFont = 1;
    doc.m_bProtectedLocation = 1;
    const QByteArray original = testfiles::ReadAll(s.path);

    // Cancelled: nothing changes.
    ASSERT_TRUE(CommandRouter().Execute(kFileSaveAs));
    EXPECT_EQ(doc.m_bInstalledFont, 1);
    EXPECT_TRUE(doc.IsModified());

    const QString target = s.dir + QStringLiteral("/renamed.ttf");
    s.host.m_saveAnswers.push_back(target);
    ASSERT_TRUE(CommandRouter().Execute(kFileSaveAs));
    s.Settle();
    EXPECT_TRUE(QFileInfo::exists(target));
    EXPECT_EQ(doc.GetPathName(), target);
    EXPECT_EQ(doc.m_bInstalledFont, 0);
    EXPECT_EQ(doc.m_bProtectedLocation, 0);
    EXPECT_FALSE(doc.IsModified());
    EXPECT_EQ(testfiles::ReadAll(s.path), original) << "the old file is left as it was";
    // Now the font is an ordinary file again, Save is its own after the next edit.
    s.Edit();
    EXPECT_TRUE(s.Enabled(kFileSave));
}

TEST(FileSaveCommands, SaveInstallsTheSavedFileAgainWhenTheFontIsInstalledTemporarily)
{
    KV_REQUIRE(QFileInfo::exists(ipafonts::kIpaGothic)) << "IPA Gothic is not installed";
    SaveShell s;
    ASSERT_TRUE(s.OpenCopy());
    CKanvelDoc& doc = s.Doc();
    ASSERT_TRUE(doc.InstallTemporaryFont());
    const QString before = doc.m_strTempFontPath;
    ASSERT_TRUE(QFileInfo::exists(before));
    s.Edit();
    ASSERT_TRUE(CommandRouter().Execute(kFileSave));
    s.Settle();
    EXPECT_EQ(doc.m_bTempInstalled, 1);
    ASSERT_FALSE(doc.m_strTempFontPath.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(before)) << "the copy of the old file is gone";
    // The installed copy holds exactly what was saved.
    EXPECT_EQ(testfiles::ReadAll(doc.m_strTempFontPath), testfiles::ReadAll(s.path));
    doc.RemoveTemporaryFont(false);
}

TEST(FileSaveCommands, CsvExportWritesTheGlyphWithOrWithoutItsWidthAndAsksBeforeReplacing)
{
    KV_REQUIRE(QFileInfo::exists(ipafonts::kIpaGothic)) << "IPA Gothic is not installed";
    SaveShell s;
    ASSERT_TRUE(s.OpenCopy());
    const std::vector<CGlyphPoint> glyph = s.View().CurrentChar().m_arrPoints;
    const int16_t width = s.View().CurrentChar().m_nAdvanceWidth;
    const QString csv = s.dir + QStringLiteral("/points.csv");

    for (const int withWidth : {0, 1}) {
        SCOPED_TRACE(withWidth);
        QFile::remove(csv);
        AnswerFileDialog(csv, QStringLiteral("1122"), withWidth);
        ASSERT_TRUE(CommandRouter().Execute(kFileExportCsv));
        std::vector<CGlyphPoint> read;
        int readWidth = -2;
        ASSERT_TRUE(CKVLCSVFile::ReadGlyphPoints(csv, read, readWidth));
        ASSERT_EQ(read.size(), glyph.size());
        for (size_t i = 0; i < read.size(); ++i)
            EXPECT_TRUE(read[i].x == glyph[i].x && read[i].y == glyph[i].y) << i;
        // The reader leaves the width alone when the file has no width line.
        EXPECT_EQ(readWidth, withWidth ? int(width) : -2);
    }
    EXPECT_TRUE(s.host.m_messages.empty()) << "a new file needs no question";

    // The file exists: No keeps it, Yes replaces it.
    const QByteArray kept("kept");
    ASSERT_TRUE(testfiles::WriteFile(csv, kept));
    for (const int answer : {int(KvHost::IdNo), int(KvHost::IdYes)}) {
        SCOPED_TRACE(answer);
        s.host.m_messages.clear();
        s.host.Answer(answer);
        AnswerFileDialog(csv);
        ASSERT_TRUE(CommandRouter().Execute(kFileExportCsv));
        ASSERT_EQ(s.host.m_messages.size(), 1u);
        EXPECT_EQ(s.host.m_messages[0].text, csv + QStringLiteral("\nこのﾌｧｲﾙはすでに存在します。\n上書きしますか?"));
        EXPECT_EQ(s.host.m_messages[0].buttons, KvHost::Buttons::YesNo);
        EXPECT_EQ(testfiles::ReadAll(csv) == kept, answer == KvHost::IdNo);
    }
}

TEST(FileSaveCommands, TheImageImportDialogKeepsItsAutoChoiceAndTracesAtOnceWhenTicked)
{
    KV_REQUIRE(QFileInfo::exists(ipafonts::kIpaGothic)) << "IPA Gothic is not installed";
    SaveShell s;
    ASSERT_TRUE(s.OpenCopy());
    // A black square on white, 101 pixels high: it fills the middle of the em.
    QImage picture(101, 101, QImage::Format_RGB32);
    picture.fill(Qt::white);
    {
        QPainter painter(&picture);
        painter.fillRect(25, 25, 51, 51, Qt::black);
    }
    const QString png = s.dir + QStringLiteral("/square.png");
    ASSERT_TRUE(picture.save(png));

    CKanvelView& view = s.View();
    view.CurrentChar().m_arrPoints.clear();
    RegWriteDWORD(kvsettings::kSectionSettings, QStringLiteral("ImportBMPAuto"), 1);
    bool startedTicked = false;
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<CImportBMPFileDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        startedTicked = dialog->findChild<QCheckBox*>(QStringLiteral("1312"))->isChecked();
        EXPECT_EQ(dialog->nameFilters(), CImportBMPFileDialog::ImageNameFilters());
        dialog->selectFile(png);
        QMetaObject::invokeMethod(dialog, "accept");
    });
    ASSERT_TRUE(CommandRouter().Execute(kFileImportBitmap));
    s.Settle();
    EXPECT_TRUE(startedTicked);
    const std::vector<CGlyphPoint>& points = view.CurrentChar().m_arrPoints;
    ASSERT_FALSE(points.empty());
    // The picture's 100 pixel steps span the em box (ascent + descent): the square's
    // edges, at pixels 25 and 75, lie at a quarter and three quarters of it.
    int minX = INT_MAX, maxX = INT_MIN, minY = INT_MAX, maxY = INT_MIN;
    for (const CGlyphPoint& p : points) {
        minX = std::min<int>(minX, p.x);
        maxX = std::max<int>(maxX, p.x);
        minY = std::min<int>(minY, p.y);
        maxY = std::max<int>(maxY, p.y);
    }
    const int descent = s.Doc().m_nDescent;
    const double em = s.Doc().m_nAscent + descent;
    EXPECT_NEAR(minX, em / 4, em / 100);
    EXPECT_NEAR(maxX, em * 3 / 4, em / 100);
    EXPECT_NEAR(minY, em / 4 - descent, em / 100);
    EXPECT_NEAR(maxY, em * 3 / 4 - descent, em / 100);

    // Unticked, the choice is stored for the next import, and the picture opens in a
    // tracing window, as the program has one.
    KvDocTemplate* images = s.app.DocManager().AddTemplate(std::make_unique<KvDocTemplate>(
        kTemplateBitmap, QStringLiteral("\n\n\n\n.BMP\nKanvel.BmpDocument\nKanvel BmpDocument"),
        [] { return std::make_unique<CFontBitmapDoc>(); }));
    InstallBitmapFrameFactory(*images, s.frame->MdiClient());
    AnswerFileDialog(png, QStringLiteral("1312"), 0);
    ASSERT_TRUE(CommandRouter().Execute(kFileImportBitmap));
    s.Settle();
    uint32_t stored = 1;
    EXPECT_TRUE(RegReadDWORD(kvsettings::kSectionSettings, QStringLiteral("ImportBMPAuto"), stored));
    EXPECT_EQ(stored, 0u);
    ASSERT_EQ(images->Documents().size(), 1u);
    dynamic_cast<CFontBitmapDoc&>(*images->Documents().front()).OnImportCancel();
    s.Settle();
    ASSERT_TRUE(images->Documents().empty());

    // A picture that cannot be read is said once, by the tracing window's reader, and
    // nothing is traced in its place.
    const QString broken = s.dir + QStringLiteral("/broken.png");
    ASSERT_TRUE(testfiles::WriteFile(broken, QByteArray("not a picture")));
    s.host.m_messages.clear();
    const size_t pointsBefore = points.size();
    AnswerFileDialog(broken, QStringLiteral("1312"), 0);
    ASSERT_TRUE(CommandRouter().Execute(kFileImportBitmap));
    s.Settle();
    ASSERT_EQ(s.host.m_messages.size(), 1u);
    EXPECT_EQ(s.host.m_messages[0].text, QStringLiteral("無効なPNGファイルです。"));
    EXPECT_TRUE(images->Documents().empty());
    EXPECT_EQ(points.size(), pointsBefore);
}

// A named pipe chosen as the picture is refused in an ordinary message box, which
// the Enter key closes as it closes every other.
TEST(FileSaveCommands, APipeChosenAsThePictureIsRefusedInABoxThatEnterCloses)
{
    KV_REQUIRE(QFileInfo::exists(ipafonts::kIpaGothic)) << "IPA Gothic is not installed";
    SaveShell s;
    ASSERT_TRUE(s.OpenCopy());
    KvDocTemplate* images = s.app.DocManager().AddTemplate(std::make_unique<KvDocTemplate>(
        kTemplateBitmap, QStringLiteral("\n\n\n\n.BMP\nKanvel.BmpDocument\nKanvel BmpDocument"),
        [] { return std::make_unique<CFontBitmapDoc>(); }));
    InstallBitmapFrameFactory(*images, s.frame->MdiClient());
    const QString fifo = s.dir + QStringLiteral("/pipe.png");
    ASSERT_TRUE(fifoprobe::MakeFifo(fifo));

    // The program's own message boxes, not the test's record of them.
    KvWidgetHost widgets;
    KvHost* const previous = SetCurrentHost(&widgets);
    for (const int tick : {0, 1}) {
        SCOPED_TRACE(tick ? "traced at once" : "opened for tracing");
        QString shown;
        bool closedByEnter = false;
        QTimer watch;
        watch.setInterval(20);
        QObject::connect(&watch, &QTimer::timeout, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box || !box->isVisible())
                return;
            watch.stop();
            shown = box->text();
            // Over a window the user sees (never the dialog just closed), with a
            // default button, and holding the keyboard: the key goes where the
            // keyboard sends it, to the focus widget.
            QWidget* owner = box->parentWidget();
            EXPECT_TRUE(!owner || owner->isVisible());
            EXPECT_NE(box->defaultButton(), nullptr);
            QWidget* focus = QApplication::focusWidget();
            QTest::keyClick(focus ? focus : box, Qt::Key_Return);
            closedByEnter = !box->isVisible();
            if (!closedByEnter)
                box->reject();
        });
        watch.start();
        AnswerFileDialog(fifo, QStringLiteral("1312"), tick);
        ASSERT_TRUE(CommandRouter().Execute(kFileImportBitmap));
        s.Settle();
        watch.stop();
        EXPECT_FALSE(shown.isEmpty()) << "the pipe is refused with a message";
        EXPECT_TRUE(closedByEnter);
        EXPECT_TRUE(images->Documents().empty());
    }
    SetCurrentHost(previous);
}

// The outline a tracing window hands over is drawn over the whole view, not only
// where the closing window uncovers it: the view is repainted whole.
TEST(FileSaveCommands, AHandedOverOutlineRepaintsTheWholeView)
{
    KV_REQUIRE(QFileInfo::exists(ipafonts::kIpaGothic)) << "IPA Gothic is not installed";
    SaveShell s;
    ASSERT_TRUE(s.OpenCopy());
    CKanvelView& view = s.View();
    s.Settle();

    struct PaintedRegion : QObject {
        QRegion painted;
        bool eventFilter(QObject*, QEvent* event) override
        {
            if (event->type() == QEvent::Paint)
                painted += static_cast<QPaintEvent*>(event)->region();
            return false;
        }
    } watch;
    view.viewport()->installEventFilter(&watch);
    const size_t before = view.CurrentChar().m_arrPoints.size();
    s.frame->m_arrPendingOutline = {CGlyphPoint(int32_t(100), int32_t(100), int32_t(kPointOnCurve)),
                                    CGlyphPoint(int32_t(900), int32_t(100), int32_t(kPointOnCurve)),
                                    CGlyphPoint(int32_t(900), int32_t(700), int32_t(kPointOnCurve)),
                                    CGlyphPoint(int32_t(100), int32_t(700), int32_t(kPointOnCurve | kPointContourEnd))};
    s.frame->SendFrameMessage(kvmsg::kPendingOutlineReady, 0, 0);
    s.Settle();
    view.viewport()->removeEventFilter(&watch);
    EXPECT_EQ(view.CurrentChar().m_arrPoints.size(), before + 4);
    EXPECT_TRUE((QRegion(view.viewport()->rect()) - watch.painted).isEmpty())
        << "painted only " << watch.painted.boundingRect().width() << "x" << watch.painted.boundingRect().height();
}

TEST(FileSaveCommands, FolderImportNamesGiveTheCharacter)
{
    struct Case {
        const char16_t* name;
        KvFolderImportName kind;
        uint32_t code;
    };
    const Case cases[] = {
        {u"", KvFolderImportName::Skip, 0},
        {u"あ", KvFolderImportName::Char, 0x3042},
        {u"U", KvFolderImportName::Char, 'U'},
        {u"U5B57", KvFolderImportName::Char, 0x5B57},
        {u"u5B57", KvFolderImportName::Skip, 0},   // the letter is upper case
        {u"U20B9F", KvFolderImportName::Char, 0x20B9F},
        {u"S889F", KvFolderImportName::Char, 0x4E9C},   // 亜
        {u"S82A0", KvFolderImportName::Char, 0x3042},
        {u"SFFFF", KvFolderImportName::Char, 0},         // no character: passed over
        {u"Uxyz", KvFolderImportName::BadName, 0},
        {u"Sqq", KvFolderImportName::BadName, 0},
        {u"abc", KvFolderImportName::Skip, 0},
        {u"U123456789ABCDEF01", KvFolderImportName::Char, 0xFFFFFFFF},
    };
    for (const Case& c : cases) {
        const QString name = QString::fromUtf16(c.name);
        SCOPED_TRACE(name.toStdString());
        uint32_t code = 1;
        EXPECT_EQ(FolderImportCharOf(name, code), c.kind);
        EXPECT_EQ(code, c.code);
    }
}

TEST(FileSaveCommands, FolderImportTakesListsFirstFollowsNoLinksAndReportsBadNames)
{
    KV_REQUIRE(QFileInfo::exists(ipafonts::kIpaGothic)) << "IPA Gothic is not installed";
    SaveShell s;
    ASSERT_TRUE(s.OpenCopy());
    const QString folder = testenv::MakeTempDir(QStringLiteral("folder"));
    const QString outside = testenv::MakeTempDir(QStringLiteral("outside"));
    const auto triangle = [](int16_t x) {
        return CKVLCSVFile::FormatGlyphPoints({CGlyphPoint(x, int16_t(100), uint16_t(0x0101)),
                                               CGlyphPoint(int16_t(x + 200), int16_t(700), uint16_t(0x0001)),
                                               CGlyphPoint(int16_t(x + 400), int16_t(100), uint16_t(0x0201))},
                                              -1);
    };
    // あ from a list and from a picture: the list comes first, the picture adds to it.
    ASSERT_TRUE(testfiles::WriteFile(folder + QStringLiteral("/あ.csv"), triangle(100)));
    QImage picture(101, 101, QImage::Format_RGB32);
    picture.fill(Qt::black);
    ASSERT_TRUE(picture.save(folder + QStringLiteral("/U3042.png")));
    // A sub-folder, a link to a file outside and one to a folder outside.
    ASSERT_TRUE(QDir(folder).mkdir(QStringLiteral("sub")));
    ASSERT_TRUE(testfiles::WriteFile(folder + QStringLiteral("/sub/U5B57.csv"), triangle(50)));
    ASSERT_TRUE(testfiles::WriteFile(outside + QStringLiteral("/U5B58.csv"), triangle(50)));
    ASSERT_TRUE(QFile::link(outside + QStringLiteral("/U5B58.csv"), folder + QStringLiteral("/U5B58.csv")));
    ASSERT_TRUE(QFile::link(outside, folder + QStringLiteral("/linked")));
    ASSERT_TRUE(testfiles::WriteFile(outside + QStringLiteral("/U5B59.csv"), triangle(50)));
    // Names that are not the import's, and two wrong ones.
    ASSERT_TRUE(testfiles::WriteFile(folder + QStringLiteral("/abc.svg"), "<svg/>"));
    ASSERT_TRUE(testfiles::WriteFile(folder + QStringLiteral("/Uxyz.svg"), "<svg/>"));
    ASSERT_TRUE(testfiles::WriteFile(folder + QStringLiteral("/Sqq.csv"), "x"));

    const auto pointsOf = [&](uint32_t code) -> std::vector<CGlyphPoint> {
        if (!OpenCharInEditor(*s.font, false, {int32_t(code), 0, 3, false}))
            return {};
        return s.View().CurrentChar().m_arrPoints;
    };
    const size_t a = pointsOf(0x3042).size();
    const std::vector<CGlyphPoint> ji = pointsOf(0x5B57);
    const std::vector<CGlyphPoint> ji2 = pointsOf(0x5B58);
    const std::vector<CGlyphPoint> son = pointsOf(0x5B59);

    KvFolderImportResult flat = ImportFolderFiles(*s.font, folder, false, 0.8);
    EXPECT_EQ(flat.imported, 2);
    EXPECT_EQ(flat.errors, 2);
    EXPECT_EQ(flat.report, QStringLiteral("Sqq のファイル名が間違えています。\nUxyz のファイル名が間違えています。\n"));
    EXPECT_EQ(FolderImportSummary(flat), flat.report);
    const std::vector<CGlyphPoint> after = pointsOf(0x3042);
    // The list's triangle comes straight after the old outline, then the picture's.
    ASSERT_GT(after.size(), a + 3);
    EXPECT_EQ(after[a].x, 100);
    EXPECT_EQ(after[a + 2].x, 500);
    EXPECT_TRUE(std::none_of(after.begin(), after.end(), [](const CGlyphPoint& p) { return p.IsSelected(); }));
    EXPECT_EQ(pointsOf(0x5B58), ji2) << "a link to a file outside is not followed";

    KvFolderImportResult deep = ImportFolderFiles(*s.font, folder, true, 0.8);
    EXPECT_EQ(deep.imported, 3);
    EXPECT_EQ(pointsOf(0x5B57).size(), ji.size() + 3);
    EXPECT_EQ(pointsOf(0x5B58), ji2);
    EXPECT_EQ(pointsOf(0x5B59), son) << "a link to a folder outside is not followed";

    // Nothing of the import's kind, and at most 99 lines however many names are wrong.
    const QString empty = testenv::MakeTempDir(QStringLiteral("empty"));
    EXPECT_EQ(FolderImportSummary(ImportFolderFiles(*s.font, empty, true, 0.8)),
              QStringLiteral("該当するファイルがありませんでした。"));
    for (int i = 0; i < 150; ++i)
        ASSERT_TRUE(testfiles::WriteFile(empty + QStringLiteral("/Ux%1.csv").arg(i, 3, 10, QLatin1Char('0')), "x"));
    const KvFolderImportResult many = ImportFolderFiles(*s.font, empty, false, 0.8);
    EXPECT_EQ(many.errors, 150);
    EXPECT_EQ(many.report.count(u'\n'), 99);
    EXPECT_TRUE(many.report.startsWith(QStringLiteral("Ux000 のファイル名が間違えています。\n")));
    KvFolderImportResult one;
    one.imported = 1;
    EXPECT_EQ(FolderImportSummary(one), QStringLiteral("終了しました。"));
}

TEST(FileSaveCommands, FolderImportLeavesNoSelectionBoxOverTheTracedPicture)
{
    KV_REQUIRE(QFileInfo::exists(ipafonts::kIpaGothic)) << "IPA Gothic is not installed";
    SaveShell s;
    ASSERT_TRUE(s.OpenCopy());
    // A black square on white named by its character: traced into あ after its strokes.
    const QString folder = testenv::MakeTempDir(QStringLiteral("tracedfolder"));
    QImage picture(101, 101, QImage::Format_RGB32);
    picture.fill(Qt::white);
    {
        QPainter painter(&picture);
        painter.fillRect(20, 20, 61, 61, Qt::black);
    }
    ASSERT_TRUE(picture.save(folder + QStringLiteral("/あ.png")));
    ASSERT_TRUE(OpenCharInEditor(*s.font, false, {0x3042, 0, 3, false}));
    const size_t before = s.View().CurrentChar().m_arrPoints.size();

    const KvFolderImportResult result = ImportFolderFiles(*s.font, folder, false, 0.8);
    EXPECT_EQ(result.imported, 1);
    EXPECT_EQ(FolderImportSummary(result), QStringLiteral("終了しました。"));
    const CViewData& view = s.View().ViewData();
    const std::vector<CGlyphPoint>& points = view.m_charData.m_arrPoints;
    ASSERT_EQ(points.size(), before + 4) << "the square's four corners follow the old strokes";
    EXPECT_TRUE(points.back().IsContourEnd());
    EXPECT_TRUE(std::none_of(points.begin(), points.end(), [](const CGlyphPoint& p) { return p.IsSelected(); }));
    // With nothing selected there is no selection box: one left standing lies exactly
    // on the traced square's edges, and its dotted frame and handles hide them.
    EXPECT_EQ(view.m_bSelBoxValid, 0);
}
