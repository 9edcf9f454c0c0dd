// The document's file commands: the file check and its report (checked against the
// glyph headers fontTools reads; one that cannot be written keeps the earlier one),
// the cmap dumps, the temporary installation as a command (seen from fontconfig's
// own fc-list), and the outline an image import prepares for the active glyph.

#include "fakedocumentframe.h"
#include "fakehost.h"
#include "filefaults.h"
#include "ipafonts.h"
#include "testenv.h"
#include "testfiles.h"

#include "document/kanveldoc.h"
#include "document/toolmode.h"
#include "document/toolwindows.h"
#include "platform/codepage932.h"
#include "platform/exceptions.h"
#include "platform/fileerrors.h"
#include "platform/temporaryfonts.h"
#include "require.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <memory>

namespace {

using ipafonts::kIpaexGothic;
using testfiles::ReadAll;
using testfiles::WriteFile;

const QString kCheckPython = QStringLiteral("/usr/bin/python3");

// Runs the fontTools oracle beside this file; its standard output, or nothing.
std::optional<QString> Oracle(const QStringList& args)
{
    // A timeout and a non-zero exit code both record a test failure here and return nothing, so
    // callers need only an ASSERT to stop. A missing interpreter takes the same way, because
    // waitForFinished is false when the process never started.
    QProcess p;
    p.start(kCheckPython, QStringList{testenv::SourceDir() + QStringLiteral("/tests/document/filecheck_oracle.py")}
                              + args);
    // The exit code means something only after the process has finished, hence the order of the
    // two conditions.
    if (!p.waitForFinished(120000) || p.exitCode() != 0) {
        ADD_FAILURE() << p.readAllStandardError().toStdString();
        return std::nullopt;
    }
    return QString::fromUtf8(p.readAllStandardOutput());
}

bool HaveFontTools()
{
    // Tests ask this before they call Oracle, so a machine without the package gets the message of
    // KV_REQUIRE instead of a Python error from the oracle.
    QProcess p;
    p.start(kCheckPython, {QStringLiteral("-c"), QStringLiteral("import fontTools")});
    return p.waitForFinished(30000) && p.exitCode() == 0;
}

QString ReportText(const QString& path)
{
    // The report is in code page 932 with CRLF line ends. Both are undone here, so that tests can
    // compare it with plain literals that use \n.
    return Cp932ToUnicodeLossy(ReadAll(path)).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

class FileCheck : public ::testing::Test {
protected:
    // The main frame as the file check sees it: a progress that records the positions
    // and can ask for the stop, and an active edit window at view state 0.
    FileCheck()
    {
        m_frame.m_showsFileCheck = true;
        m_frame.m_activeView = 0;
    }
    void SetUp() override
    {
        KV_REQUIRE(QFileInfo::exists(kIpaexGothic)) << "fonts-ipaexfont-gothic missing";
        // A new folder for each test, so a report left by one test is never the earlier report of
        // another.
        m_folder = testenv::MakeTempDir(QStringLiteral("check"));
    }
    std::unique_ptr<CKanvelDoc> Open(const QString& path)
    {
        auto doc = std::make_unique<CKanvelDoc>();
        // EXPECT and not ASSERT, because ASSERT returns without a value and cannot be used in a
        // function that returns one.
        EXPECT_TRUE(doc->OnOpenDocument(path));
        // Drops what opening the font may have said, so a test counts only the messages of the
        // command it runs.
        m_host.m_messages.clear();
        return doc;
    }

    // Host and frame belong to the fixture, while each document is a local of the test body. The
    // document is therefore destroyed first and still finds both of them in its destructor.
    FakeHost m_host;
    FakeDocumentFrame m_frame{FakeDocumentFrame::kFrame};
    QString m_folder;
};

TEST_F(FileCheck, IpaexGothicPassesWithTheExtremesFontToolsReads)
{
    KV_REQUIRE(HaveFontTools()) << "python3-fonttools missing";
    const std::optional<QString> box = Oracle({QStringLiteral("extremes"), kIpaexGothic});
    ASSERT_TRUE(box);
    // The oracle prints four numbers in the order of the labels below: least X, least Y, greatest
    // X, greatest Y. %4d pads to at least four places, so 8 becomes three blanks and an 8, and a
    // longer number is written in full.
    const QStringList v = box->trimmed().split(u' ', Qt::SkipEmptyParts);
    ASSERT_EQ(v.size(), 4);
    const QString extremes = QString::asprintf("全文字における X最小=%4d Y最小=%4d X最大=%4d Y最大=%4d\n", v[0].toInt(),
                                               v[1].toInt(), v[2].toInt(), v[3].toInt());

    const auto doc = Open(kIpaexGothic);
    const QString report = m_folder + QStringLiteral("/report.txt");
    EXPECT_EQ(doc->RunFileCheck(report), CKanvelDoc::FileCheckOutcome::passed);
    const QString text = ReportText(report);
    // The horizontal pass comes first and begins at U+0021. The point count is padded in the same
    // way as the extremes.
    EXPECT_TRUE(text.startsWith(QStringLiteral("-------------- 横書き文字 --------------\n横 Unicode=0021 点数=   8 ")))
        << text.left(200).toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("\n-------------- 縦書き文字 --------------\n縦 Unicode=")));
    // The line with the extremes closes the report of a check that passed; the failing check below
    // must not have it.
    EXPECT_TRUE(text.endsWith(QStringLiteral("--------------------------------------------\n") + extremes))
        << text.right(200).toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("異常")));

    ASSERT_EQ(m_host.m_messages.size(), 1u);
    // arg applies only to the last literal, since the member call binds tighter than the plus
    // signs. The text before it is joined on unchanged.
    EXPECT_EQ(m_host.m_messages[0].text, QStringLiteral("終了しました。\n--------------------------------------------\n")
                                             + extremes + QStringLiteral("ファイル「 %1 」をご参照ください").arg(report));
    // The dialog ran from 0 to 100 over the two passes; the flags are down again.
    EXPECT_EQ(m_frame.m_fileChecksBegun, 1);
    EXPECT_EQ(m_frame.m_fileChecksEnded, 1);
    EXPECT_TRUE(m_frame.m_fileCheckRunningWhenBegun);
    ASSERT_FALSE(m_frame.m_fileCheckPositions.empty());
    // Only the final position is fixed; how many steps lead to it is left open.
    EXPECT_EQ(m_frame.m_fileCheckPositions.back().second, 100);
    EXPECT_EQ(doc->m_bFileCheckRunning, 0);
    EXPECT_EQ(doc->m_bKeepContourStarts, 0);
}

TEST_F(FileCheck, EndPointsThatDoNotAscendAreReportedAsAFailure)
{
    KV_REQUIRE(HaveFontTools()) << "python3-fonttools missing";
    const QString patched = m_folder + QStringLiteral("/descending.ttf");
    // The oracle writes a copy of the font in which the glyph of U+3042 has contour end points out
    // of order, and prints the first two of them. The report must quote the same two numbers, so
    // the expected text comes from the patched file and not from a constant.
    const std::optional<QString> ends = Oracle({QStringLiteral("descend"), kIpaexGothic, patched, QStringLiteral("3042")});
    ASSERT_TRUE(ends);
    const QStringList e = ends->trimmed().split(u' ', Qt::SkipEmptyParts);
    ASSERT_EQ(e.size(), 2);

    const auto doc = Open(patched);
    const QString report = m_folder + QStringLiteral("/report.txt");
    // A defect in the font gives failed; aborted is kept for a report that cannot be written.
    EXPECT_EQ(doc->RunFileCheck(report), CKanvelDoc::FileCheckOutcome::failed);
    const QString dashes = QStringLiteral("---------------------------------------------------------------------\n");
    const QString text = ReportText(report);
    const QString block = dashes + QStringLiteral("横 Unicode=3042 輪郭終了点番号異常（輪郭終了点番号が昇順でない）\n")
                          + QStringLiteral("ヘッダ情報 輪郭数=   3 ");
    // The failure text shows the surroundings of the code. If 3042 is not in the report, indexOf
    // gives -1 and mid starts at -81, which yields the first 400 - 81 = 319 characters, so the
    // output is still of use.
    EXPECT_TRUE(text.contains(block)) << text.mid(text.indexOf(QStringLiteral("3042")) - 80, 400).toStdString();
    // The two-argument arg fills both places in one pass, so a value put in for %1 is not searched
    // for %2.
    EXPECT_TRUE(text.contains(QStringLiteral("輪郭終了点番号 [No0]%1 [No1]%2 ").arg(e[0], e[1])));
    EXPECT_FALSE(text.contains(QStringLiteral("全文字における")));
    ASSERT_EQ(m_host.m_messages.size(), 1u);
    EXPECT_EQ(m_host.m_messages[0].text,
              QStringLiteral("異常が発見されました。\nファイル「 %1 」をご参照ください").arg(report));
}

TEST_F(FileCheck, CancelStopsWithoutAMessageAndKeepsTheReportSoFar)
{
    const auto doc = Open(kIpaexGothic);
    // The frame asks for the stop at U+3042. The report still holds that glyph but not U+3043, so
    // the check finishes the glyph in hand before it stops, and the vertical pass never begins.
    m_frame.m_cancelAtCode = 0x3042;
    const QString report = m_folder + QStringLiteral("/report.txt");
    EXPECT_EQ(doc->RunFileCheck(report), CKanvelDoc::FileCheckOutcome::cancelled);
    // The user asked for the stop, so nothing is said; the outcome alone tells the caller.
    EXPECT_TRUE(m_host.m_messages.empty());
    const QString text = ReportText(report);
    EXPECT_TRUE(text.contains(QStringLiteral("横 Unicode=3041 ")));
    EXPECT_TRUE(text.contains(QStringLiteral("横 Unicode=3042 ")));
    EXPECT_FALSE(text.contains(QStringLiteral("横 Unicode=3043 ")));
    EXPECT_FALSE(text.contains(QStringLiteral("縦書き文字")));
    // The progress is closed once on this way out too, as it is after a full run.
    EXPECT_EQ(m_frame.m_fileChecksEnded, 1);
    EXPECT_EQ(doc->m_bFileCheckRunning, 0);
}

TEST_F(FileCheck, RefusesAModifiedFontAndAReportNameThatIsALink)
{
    const auto doc = Open(kIpaexGothic);
    const QString report = m_folder + QStringLiteral("/report.txt");
    // Marks the glyph of the first view as changed, which is enough for a refusal although the
    // document itself was not edited by any command.
    doc->m_arrViewData[0].m_charData.m_bModified = 1;
    EXPECT_EQ(doc->RunFileCheck(report), CKanvelDoc::FileCheckOutcome::refused);
    EXPECT_EQ(m_host.Texts(),
              QStringList{QStringLiteral("修正されています。\nファイルを一旦保存してから再度実行してください。")});
    // The refusal comes before the report file is created.
    EXPECT_FALSE(QFileInfo::exists(report));
    // Cleared again, so the second refusal below can only come from the link.
    doc->m_arrViewData[0].m_charData.m_bModified = 0;

    // A link planted under the report's name would send the report elsewhere.
    m_host.m_messages.clear();
    const QString victim = m_folder + QStringLiteral("/victim.txt");
    ASSERT_TRUE(WriteFile(victim, "keep"));
    // The first argument is the target and the second the name of the link: opening report for
    // writing would reach victim.
    ASSERT_TRUE(QFile::link(victim, report));
    EXPECT_EQ(doc->RunFileCheck(report), CKanvelDoc::FileCheckOutcome::refused);
    EXPECT_EQ(ReadAll(victim), QByteArray("keep"));
    ASSERT_EQ(m_host.m_messages.size(), 1u);
    EXPECT_TRUE(m_host.m_messages[0].text.contains(report)) << m_host.m_messages[0].text.toStdString();
    // Holds for both refusals: neither got as far as opening the progress.
    EXPECT_EQ(m_frame.m_fileChecksBegun, 0);
}

TEST_F(FileCheck, CommandWritesItsReportIntoTheDocumentsFolder)
{
    const auto doc = Open(kIpaexGothic);
    // Built from HOME, independently of the document, so that FileCheckReportPath is compared with
    // a path it did not supply.
    const QString documents = QDir(qEnvironmentVariable("HOME")).filePath(QStringLiteral("Documents"));
    ASSERT_TRUE(QDir().mkpath(documents));
    // The face name, with characters not allowed in file names replaced.
    QString name = doc->FaceName();
    // Each forbidden character becomes one underscore, so a face "A/B:C" would give "A_B_C" and
    // the name keeps its length.
    for (QChar& c : name)
        if (QStringLiteral("\\/:*?\"<>|").contains(c))
            c = u'_';
    const QString expected = documents + QStringLiteral("/ファイルチェック結果 ") + name + QStringLiteral(".txt");
    EXPECT_EQ(doc->FileCheckReportPath(), expected);
    m_frame.m_cancelAtCode = 0x41;   // the report's place is all that matters here
    EXPECT_EQ(doc->OnFileCheck(), CKanvelDoc::FileCheckOutcome::cancelled);
    EXPECT_TRUE(ReportText(expected).contains(QStringLiteral("横 Unicode=0041 ")));
}

// A report that cannot be written: the check says which file and why, counts as
// aborted, and leaves the earlier report as it was and nothing beside it, whether
// the disk is full at the first write or the flush to the disk fails at the end.
TEST_F(FileCheck, AReportThatCannotBeWrittenIsSaidAndKeepsTheEarlierOne)
{
    const auto doc = Open(kIpaexGothic);
    const QString report = m_folder + QStringLiteral("/report.txt");
    ASSERT_TRUE(WriteFile(report, "earlier report"));
    // Each case pairs the fault the disk is to show with the cause whose text the message must
    // contain.
    struct Case {
        const char* what;
        filefaults::DiskPlan plan;
        int cause;
    };
    // ENOSPC must be reported as a full disk, and EIO from the flush as a hardware error. In the
    // second case the writes themselves succeed, so a check that ignored the result of the flush
    // would wrongly report success.
    const Case cases[] = {
        {"full", {ENOSPC, 0}, FileException::diskFull},
        {"flush fails", {0, 0, EIO}, FileException::hardIO},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m_host.m_messages.clear();
        {
            // The block ends the life of the failing disk before the lines below read the report
            // and list the folder.
            filefaults::FailingDisk disk(c.plan);
            EXPECT_EQ(doc->RunFileCheck(report), CKanvelDoc::FileCheckOutcome::aborted);
        }
        EXPECT_EQ(m_host.Texts(), QStringList{QStringLiteral("ファイル%1のアクセスに失敗しました。\n原因：%2")
                                                  .arg(report, FileErrorCauseText(c.cause))});
        // The old text survives whole, so the new report must not be written over the old file
        // before it is complete.
        EXPECT_EQ(ReadAll(report), QByteArray("earlier report"));
        // Hidden and system entries are listed too, so a temporary file left behind would show
        // even if its name began with a dot.
        EXPECT_EQ(QDir(m_folder).entryList(QDir::Files | QDir::Hidden | QDir::System),
                  QStringList{QStringLiteral("report.txt")});
        // The flag must come down on this way out as well, or the document would go on counting as
        // being checked.
        EXPECT_EQ(doc->m_bFileCheckRunning, 0);
    }
}

// --- The cmap dumps ---------------------------------------------------------------------------

TEST_F(FileCheck, DumpsListEveryMappedCodeAndNeverWriteThroughALink)
{
    KV_REQUIRE(HaveFontTools()) << "python3-fonttools missing";
    const auto doc = Open(kIpaexGothic);
    const QString documents = QDir(qEnvironmentVariable("HOME")).filePath(QStringLiteral("Documents"));
    ASSERT_TRUE(QDir().mkpath(documents));
    const std::optional<QString> cmap = Oracle({QStringLiteral("cmap"), kIpaexGothic});
    ASSERT_TRUE(cmap);
    QString expected;
    for (const QString& line : cmap->split(u'\n', Qt::SkipEmptyParts)) {
        const QStringList f = line.split(u' ');
        // The oracle prints the code and the glyph number in decimal, one pair to a line: "33 5"
        // becomes "0x0021,5," with CRLF. Four hex digits are a minimum, so a code above U+FFFF
        // gets five or six.
        expected += QString::asprintf("0x%04x,%d,\r\n", f[0].toUInt(), f[1].toInt());
    }

    // For this font both variants must hold the same lines; only the file name differs.
    for (const bool gaiji : {false, true}) {
        SCOPED_TRACE(gaiji);
        const QString path = CKanvelDoc::UnicodeCidDumpPath(gaiji);
        EXPECT_EQ(path, documents + (gaiji ? QStringLiteral("/KanvelにおけるUnicodeとCIDの対応（外字付き）.csv")
                                           : QStringLiteral("/KanvelにおけるUnicodeとCIDの対応.csv")));
        EXPECT_TRUE(doc->WriteUnicodeCidDump(gaiji));
        EXPECT_EQ(QString::fromLatin1(ReadAll(path)), expected);
    }

    // A link in the dump's place: refused, and the file it points to untouched.
    const QString path = CKanvelDoc::UnicodeCidDumpPath(false);
    const QString victim = m_folder + QStringLiteral("/victim.csv");
    ASSERT_TRUE(WriteFile(victim, "keep"));
    // The dump written by the loop has to go first, because QFile::link does not replace an
    // existing file and would return false.
    ASSERT_TRUE(QFile::remove(path));
    ASSERT_TRUE(QFile::link(victim, path));
    EXPECT_FALSE(doc->WriteUnicodeCidDump(false));
    EXPECT_EQ(ReadAll(victim), QByteArray("keep"));
    // Messages were last cleared in Open, so exactly one also shows that the two dumps that
    // succeeded said nothing.
    EXPECT_EQ(m_host.Texts(), QStringList{QStringLiteral("File Open Error")});
}

// --- The temporary installation as a command -----------------------------------------------------

QString FcList()
{
    // A new process for each call, so it reads the font configuration afresh and not through any
    // state of this test program. A failed run gives an empty text, in which no family is found;
    // the test therefore makes sure beforehand that fc-list exists.
    QProcess p;
    p.start(QStringLiteral("fc-list"), {QStringLiteral(":"), QStringLiteral("family")});
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

class TemporaryInstallCommand : public FileCheck {
protected:
    void SetUp() override
    {
        // The base class checks for the font and makes the folder that the tests here use.
        FileCheck::SetUp();
        KvApplicationFontHooks hooks;   // no application font database without a GUI
        // Answers with an id as Qt's addApplicationFont does, where -1 would mean failure.
        hooks.add = [](const QString&) { return 1; };
        hooks.remove = [](int) { return true; };
        m_previousHooks = SetApplicationFontHooks(hooks);
    }
    // GoogleTest calls this even after a failed assertion in the test body, so the replaced hooks
    // do not reach the next test.
    void TearDown() override { SetApplicationFontHooks(m_previousHooks); }
    KvApplicationFontHooks m_previousHooks;
};

TEST_F(TemporaryInstallCommand, FontEntersAndLeavesFontconfig)
{
    KV_REQUIRE(HaveFontTools()) << "python3-fonttools missing";
    KV_REQUIRE(!QStandardPaths::findExecutable(QStringLiteral("fc-list")).isEmpty()) << "fontconfig missing";
    // A face no installed font has: IPAex Gothic renamed.
    const QString family = QStringLiteral("Kanvel Check Face");
    const QString path = m_folder + QStringLiteral("/renamed.ttf");
    // Tests only that the oracle returned a value; an empty output counts as success.
    ASSERT_TRUE(Oracle({QStringLiteral("rename"), kIpaexGothic, path, family}));
    const auto doc = Open(path);
    ASSERT_TRUE(doc->CanToggleTemporaryInstall());
    // The starting state: without it, a face left over from an earlier run would make the check
    // after the installation pass for nothing.
    EXPECT_FALSE(FcList().contains(family));

    EXPECT_TRUE(doc->ToggleTemporaryInstall());
    EXPECT_EQ(doc->m_bTempInstalled, 1);
    EXPECT_TRUE(FcList().contains(family));
    // The count adds up over the test: one repaint for the installation, and a second for the
    // removal below.
    EXPECT_EQ(m_frame.m_charTableRepaints, 1);

    EXPECT_TRUE(doc->ToggleTemporaryInstall());
    EXPECT_EQ(doc->m_bTempInstalled, 0);
    EXPECT_FALSE(FcList().contains(family));
    EXPECT_EQ(m_frame.m_charTableRepaints, 2);
    EXPECT_TRUE(m_host.m_messages.empty());

    // Not offered in end-user-defined-character mode, nor for an opened installed font.
    m_frame.m_eudcMode = true;
    EXPECT_FALSE(doc->CanToggleTemporaryInstall());
    // The command refuses by itself too, so a caller that does not ask CanToggleTemporaryInstall
    // first is stopped as well.
    EXPECT_FALSE(doc->ToggleTemporaryInstall());
    // Reset, so that the next refusal depends on m_bInstalledFont alone.
    m_frame.m_eudcMode = false;
    doc->m_bInstalledFont = 1;
    EXPECT_FALSE(doc->CanToggleTemporaryInstall());
}

TEST_F(TemporaryInstallCommand, RefusalsSayWhy)
{
    const QString rename = QStringLiteral("[設定]メニューの[フォント情報]で書体名を変えて保存してから再度実行してください。");
    // A face a font installed for the whole system already has: the user is told
    // where it is, and that renaming theirs is what they can do.
    const QString copy = m_folder + QStringLiteral("/copy.ttf");
    // The copy keeps the face name of the installed font, and this clash is what the command must
    // refuse.
    ASSERT_TRUE(QFile::copy(kIpaexGothic, copy));
    auto doc = Open(copy);
    EXPECT_FALSE(doc->ToggleTemporaryInstall());
    ASSERT_EQ(m_host.m_messages.size(), 1u);
    // Kept for the preview below, which must give the very same text.
    const QString systemWide = m_host.m_messages[0].text;
    EXPECT_TRUE(systemWide.startsWith(QStringLiteral("同じ書体名のフォント「"))) << systemWide.toStdString();
    EXPECT_TRUE(systemWide.contains(
        QStringLiteral("」がパソコンにインストールされているため、本コマンドは実行できません。\nインストールされているフォント（")
        + QFileInfo(kIpaexGothic).absolutePath()))
        << systemWide.toStdString();
    EXPECT_TRUE(systemWide.endsWith(QStringLiteral("）はシステム全体のもので、管理者でなければアンインストールできません。\n")
                                    + rename))
        << systemWide.toStdString();
    EXPECT_FALSE(systemWide.contains(QStringLiteral("コントロールパネル")));
    EXPECT_EQ(doc->m_bTempInstalled, 0);
    // The preview says so before it would offer the installation, and opens nothing.
    m_host.m_messages.clear();
    {
        KvToolWindowKinds kinds;
        // A factory that fails the test when called, so an attempt to open the preview is noticed
        // even though no window could appear.
        kinds.preview = [](CKanvelDoc&) -> std::unique_ptr<KvDocumentWindow> {
            ADD_FAILURE() << "the preview opened";
            return nullptr;
        };
        // Install returns the kinds that were in place, and they are put back right after the
        // call. Nothing in between may leave the function, or later tests would get the failing
        // factory.
        KvToolWindowKinds previous = ToolWindowKinds().Install(std::move(kinds));
        doc->TogglePreviewWnd();
        ToolWindowKinds().Install(std::move(previous));
    }
    EXPECT_EQ(m_host.Texts(), QStringList{systemWide});

    // A modified font, and a new one never saved, which is then marked modified.
    const QString modified = QStringLiteral("修正されています。\nファイルを一旦保存してから再度実行してください。");
    m_host.m_messages.clear();
    doc->m_arrViewData[0].m_charData.m_bModified = 1;
    EXPECT_FALSE(doc->ToggleTemporaryInstall());
    EXPECT_EQ(m_host.Texts(), QStringList{modified});
    // Cleared, so that the next refusal comes from the missing path and not from the changed
    // glyph.
    doc->m_arrViewData[0].m_charData.m_bModified = 0;
    m_host.m_messages.clear();
    doc->SetPathName(QString());
    // Must hold before the call, or the last line of the test could not show that the command
    // itself set the mark.
    ASSERT_FALSE(doc->IsModified());
    EXPECT_FALSE(doc->ToggleTemporaryInstall());
    EXPECT_EQ(m_host.Texts(), QStringList{modified});
    EXPECT_TRUE(doc->IsModified());
}

// A font of the user's own with the same face: removing its file is offered too.
TEST_F(TemporaryInstallCommand, AFontOfTheUsersOwnWithTheFaceCanBeRemovedByThem)
{
    KV_REQUIRE(HaveFontTools()) << "python3-fonttools missing";
    const QString family = QStringLiteral("Kanvel Own Face");
    const QString own = QDir::homePath() + QStringLiteral("/.local/share/fonts/own.ttf");
    ASSERT_TRUE(QDir().mkpath(QFileInfo(own).absolutePath()));
    ASSERT_TRUE(Oracle({QStringLiteral("rename"), kIpaexGothic, own, family}));
    const QString edited = m_folder + QStringLiteral("/edited.ttf");
    ASSERT_TRUE(QFile::copy(own, edited));
    // Makes the user's font known as installed, so the edited copy opened next meets a face that
    // is already in use.
    ASSERT_TRUE(AddTemporaryFontResource(own));
    const auto doc = Open(edited);
    EXPECT_FALSE(doc->ToggleTemporaryInstall());
    // Unregistered and deleted before the message is checked, so the face does not stay behind for
    // other tests whatever the comparison says.
    RemoveFontResourceGuarded(own);
    QFile::remove(own);
    // Unlike the message for a font of the whole system, this one names the file itself and offers
    // its deletion beside the renaming.
    EXPECT_EQ(m_host.Texts(),
              QStringList{QStringLiteral("同じ書体名のフォント「%1」がパソコンにインストールされているため、本コマンドは実行できません。\n"
                                         "インストールされているフォントファイル（%2）を削除するか、"
                                         "[設定]メニューの[フォント情報]で書体名を変えて保存してから再度実行してください。")
                              .arg(family, own)});
}

// --- The outline an image import prepared ------------------------------------------------------

std::vector<CGlyphPoint> PendingSquare(int x, int y, int side, bool closed = true, bool startFlag = true)
{
    // Four on-curve points, clockwise from the lower left corner: (0, 0, 300) gives (0,0),
    // (0,300), (300,300), (300,0). The end flag on the last point is what closes the contour, so
    // closed = false leaves the square open; the start flag can be left out separately.
    std::vector<CGlyphPoint> p = {CGlyphPoint(int16_t(x), int16_t(y), kPointOnCurve),
                                  CGlyphPoint(int16_t(x), int16_t(y + side), kPointOnCurve),
                                  CGlyphPoint(int16_t(x + side), int16_t(y + side), kPointOnCurve),
                                  CGlyphPoint(int16_t(x + side), int16_t(y), kPointOnCurve)};
    if (startFlag)
        p.front().flags |= kPointContourStart;
    if (closed)
        p.back().flags |= kPointContourEnd;
    return p;
}

TEST(PendingOutline, OnlyTheOpenContourIsDroppedBeforeTheOutlineIsAdded)
{
    struct Case {
        const char* what;
        std::vector<std::vector<CGlyphPoint>> contours;
        // The number of points up to and including the last one with an end flag.
        size_t kept;   // points of the glyph that stay
    };
    const Case cases[] = {
        {"all closed", {PendingSquare(0, 0, 300), PendingSquare(400, 0, 300)}, 8},
        {"open contour with its start flag", {PendingSquare(0, 0, 300), PendingSquare(400, 0, 300, false)}, 4},
        // Open points need not carry a start flag: the closed contour before them stays.
        {"open points without a start flag", {PendingSquare(0, 0, 300), PendingSquare(400, 0, 300, false, false)}, 4},
        {"only open points", {PendingSquare(400, 0, 300, false, false)}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FakeHost host;
        FakeDocumentFrame frame(FakeDocumentFrame::kFrame);
        frame.m_activeView = 0;
        CKanvelDoc doc;
        CCharData& chr = doc.m_arrViewData[0].m_charData;
        for (const auto& contour : c.contours)
            chr.m_arrPoints.insert(chr.m_arrPoints.end(), contour.begin(), contour.end());
        // Copied before the call, which changes the array. kept is never larger than the number of
        // points in the case, so the range stays inside it.
        const std::vector<CGlyphPoint> before(chr.m_arrPoints.begin(), chr.m_arrPoints.begin() + c.kept);
        // Not the selection tool, so the change of tool checked below can be seen.
        chr.m_nToolMode = kToolOnCurvePoint;
        // With the width unlocked the 1500 passed in must be taken; the next test shows the locked
        // case.
        chr.m_bWidthLock = 0;
        // Set only when no point is to be dropped, which is the first case, where 8 of 8 points
        // stay.
        chr.m_bContourClosed = c.kept == chr.m_arrPoints.size() ? 1 : 0;

        ASSERT_TRUE(doc.InsertPendingOutline(PendingSquare(1000, 100, 500), 1500));
        // The new square adds four points, which gives 12, 8, 8 and 4 for the cases in order.
        ASSERT_EQ(chr.m_arrPoints.size(), c.kept + 4);
        for (size_t i = 0; i < c.kept; ++i) {
            EXPECT_EQ(chr.m_arrPoints[i].x, before[i].x);
            EXPECT_EQ(chr.m_arrPoints[i].y, before[i].y);
            // Only the outline just added is selected, so that a following move or rotation leaves
            // the earlier contours alone.
            EXPECT_FALSE(chr.m_arrPoints[i].IsSelected());
        }
        for (size_t i = c.kept; i < chr.m_arrPoints.size(); ++i)
            EXPECT_TRUE(chr.m_arrPoints[i].IsSelected());
        EXPECT_EQ(chr.m_bContourClosed, 1);
        EXPECT_EQ(chr.m_nToolMode, kToolSelect);
        EXPECT_EQ(chr.m_nAdvanceWidth, 1500);
        EXPECT_EQ(chr.m_bModified, 1);
    }
}

TEST(PendingOutline, RotateToolFollowsWhenTheSettingAsks)
{
    FakeHost host;
    FakeDocumentFrame frame(FakeDocumentFrame::kFrame);
    frame.m_activeView = 0;
    CKanvelDoc doc;
    // With this preference the tool after the insertion is rotate and skew; without it, as in the
    // test above, it is the selection tool.
    doc.m_prefs.bAutoOnRetouchRotate = 1;
    CCharData& chr = doc.m_arrViewData[0].m_charData;
    chr.m_bWidthLock = 1;
    chr.m_nAdvanceWidth = 1000;
    // The insertion succeeds although the width it brings cannot be applied.
    ASSERT_TRUE(doc.InsertPendingOutline(PendingSquare(100, 100, 500), 1500));
    EXPECT_EQ(chr.m_nToolMode, kToolRotateSkew);
    EXPECT_EQ(chr.m_nAdvanceWidth, 1000);   // the width is locked
}

} // namespace
