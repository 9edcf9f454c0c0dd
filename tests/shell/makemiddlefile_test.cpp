// File > "２つのフォントから中間フォントを作成" on the real main frame, offscreen: the
// dialog's checks, the one-character trial putting the program's outline block on
// the clipboard with the dialog left open, the whole build through the save dialog,
// the settings written back, and the frame's running state given back.

#include "shellfixture.h"

#include <QLabel>

#include "fakehost.h"
#include "ipafonts.h"
#include "require.h"
#include "testenv.h"

#include "document/middlefont.h"
#include "document/templatefonts.h"
#include "editview/outlinedrag.h"
#include "framework/commandids.h"
#include "framework/commandrouter.h"
#include "shell/makemiddlefiledlg.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace {

using namespace kvcmd;

using shelltest::ControlById;
using shelltest::WhenModal;

} // namespace

// Tests the dialog's input check as a plain function, then runs the real command with callbacks
// that act inside its modal loops, and last reads the labels of a dialog that is never shown.
// Execute blocks until the dialog closes, so a WhenModal callback has to be registered before the
// loop it acts in starts; the one for the save dialog is registered from within the dialog's own
// callback. Tests that build a font set the template folder first and reset it at the end, because
// it is set through a free function and not through the Shell.
TEST(MakeMiddleFileDlg, OkRefusesMissingPathsAndRatesOutOfRange)
{
    // This baseline passes the check, so the one change a row makes is the sole cause of the
    // refusal it expects.
    KvMakeMiddleFields good;
    good.font1Path = QStringLiteral("/a.ttf");
    good.font2Path = QStringLiteral("/b.ttf");
    // The lower bound itself: the unchanged row proves that the range includes -300.
    good.rateText = QStringLiteral("-300");
    struct Case {
        std::function<void(KvMakeMiddleFields&)> change;
        QString message;
        int focus;
    };
    // An empty message with focus 0 stands for accepted input. The 300.5 row lies half a unit
    // above the upper bound, so a check that cut the rate to a whole 300 would wrongly let it
    // through.
    const Case cases[] = {
        {[](KvMakeMiddleFields&) {}, QString(), 0},
        {[](KvMakeMiddleFields& f) { f.font1Path.clear(); }, QStringLiteral("フォント１を選択してください。"),
         CMakeMiddleFileDlg::kIdFont1},
        {[](KvMakeMiddleFields& f) { f.font2Path.clear(); }, QStringLiteral("フォント２を選択してください。"),
         CMakeMiddleFileDlg::kIdFont2},
        {[](KvMakeMiddleFields& f) { f.rateText.clear(); },
         QStringLiteral("フォント１からの追加割合を入力してください。"), CMakeMiddleFileDlg::kIdRate},
        {[](KvMakeMiddleFields& f) { f.rateText = QStringLiteral("300.5"); },
         QStringLiteral("フォント１からの追加割合は-300～300の範囲で入力してください。"), CMakeMiddleFileDlg::kIdRate},
        {[](KvMakeMiddleFields& f) { f.targetType = 1; }, QStringLiteral("処理対象の文字を設定してください。"),
         CMakeMiddleFileDlg::kIdChars},
    };
    for (const Case& c : cases) {
        // A fresh copy for each row keeps one row's change from reaching the next.
        KvMakeMiddleFields f = good;
        c.change(f);
        double rate = 0;
        const KvMakeMiddleRefusal r = ValidateMakeMiddleInput(f, rate);
        EXPECT_EQ(r.message, c.message);
        EXPECT_EQ(r.focusId, c.focus);
        if (c.message.isEmpty()) {
            // The parsed rate is compared only for accepted input; after a refusal its value is
            // left open.
            EXPECT_EQ(rate, -300.0);
        }
    }
}

TEST(MakeMiddleFileDlg, TrialGoesToTheClipboardAndTheWholeBuildIsWritten)
{
    KV_REQUIRE(QFileInfo::exists(ipafonts::kIpaexGothic)) << "IPAex Gothic is not installed";
    shelltest::Shell s;
    SetProgramFolderForTemplates(testenv::BinaryDir());
    const QString dir = testenv::MakeTempDir(QStringLiteral("middleframe"));
    // Font 1 is a copy of the very file used as font 2, so both bring the same characters and
    // outlines to the build.
    const QString font1 = dir + QStringLiteral("/ipaexg.ttf");
    ASSERT_TRUE(QFile::copy(ipafonts::kIpaexGothic, font1));
    const QString out = dir + QStringLiteral("/ipaexg_P50.ttf");
    // Emptied first, so that a block left there earlier cannot pass for the trial's result.
    QApplication::clipboard()->clear();

    // Set only after the trial's last check. A failed ASSERT in the callback leaves just the
    // callback, and a callback that never runs reports nothing, so the flag is tested after the
    // command.
    bool trialChecked = false;
    WhenModal<CMakeMiddleFileDlg>([&](CMakeMiddleFileDlg* d) {
        // The characters edit and the vertical box follow the target.
        EXPECT_FALSE(ControlById<QLineEdit>(d, CMakeMiddleFileDlg::kIdChars)->isEnabled());
        KvMakeMiddleFields f;
        f.font1Path = font1;
        f.font2Path = ipafonts::kIpaexGothic;
        f.rateText = QStringLiteral("50");
        f.targetType = 1;
        f.characters = QStringLiteral("あ");
        d->SetFields(f);
        EXPECT_TRUE(ControlById<QLineEdit>(d, CMakeMiddleFileDlg::kIdChars)->isEnabled());
        // The same button starts both the trial and the whole build; the target chosen at that
        // moment decides which.
        QTest::mouseClick(ControlById<QPushButton>(d, 1), Qt::LeftButton);
        // The trial leaves the dialog open with the block on the clipboard.
        EXPECT_TRUE(d->isVisible());
        const QMimeData* data = QApplication::clipboard()->mimeData();
        ASSERT_NE(data, nullptr);
        const std::optional<KvOutlineBlock> block = DecodeOutlineBlock(data->data(kOutlineMimeFormat));
        ASSERT_TRUE(block.has_value());
        EXPECT_EQ(block->unitsPerEm, 2048);
        EXPECT_GT(block->points.size(), 10u);
        EXPECT_TRUE(s.host.Texts().contains(QStringLiteral("クリップボードにコピーしました。")));
        trialChecked = true;

        // Then the whole file, the save dialog answered with the default name.
        WhenModal<QFileDialog>([&](QFileDialog* save) {
            // The proposed name fits font 1 and the rate: ipaexg.ttf at 50 gives ipaexg_P50.ttf.
            EXPECT_EQ(QFileInfo(save->selectedFiles().value(0)).fileName(), QStringLiteral("ipaexg_P50.ttf"));
            save->selectFile(out);
            // Queued, so the save dialog closes only after this callback has returned to its event
            // loop.
            QMetaObject::invokeMethod(save, "accept", Qt::QueuedConnection);
        });
        ControlById<QRadioButton>(d, CMakeMiddleFileDlg::kIdWholeFile)->setChecked(true);
        QTest::mouseClick(ControlById<QPushButton>(d, 1), Qt::LeftButton);
    });
    s.app.Commands().UpdateActions();
    ASSERT_TRUE(s.app.Commands().Action(kvcmd::kFileMakeMiddleFont)->isEnabled());
    ASSERT_TRUE(CommandRouter().Execute(kvcmd::kFileMakeMiddleFont));
    EXPECT_TRUE(trialChecked);
    EXPECT_TRUE(QFileInfo::exists(out));
    // Only the last message counts here, since the trial has already left its own in the list.
    EXPECT_EQ(s.host.Texts().last(), QStringLiteral("正常に終了しました。"));
    EXPECT_FALSE(s.frame->m_bMiddleFontRunning);
    const KvMakeMiddleFields saved = ReadMakeMiddleSettings();
    EXPECT_EQ(saved.font1Path, font1);
    // The trial ran with target 1, so a 0 here shows that the later whole-file choice is what was
    // saved.
    EXPECT_EQ(saved.targetType, 0);
    EXPECT_EQ(saved.rateText, QStringLiteral("50"));
    SetProgramFolderForTemplates(QString());
}

// Closing the main window during the build (abort state 2) stops it, writes no font
// and ends the program once the command has given back the frame's state.
TEST(MakeMiddleFileDlg, AMainWindowClosedDuringTheBuildEndsTheProgramWithoutAFont)
{
    KV_REQUIRE(QFileInfo::exists(ipafonts::kIpaexGothic)) << "IPAex Gothic is not installed";
    shelltest::Shell s;
    SetProgramFolderForTemplates(testenv::BinaryDir());
    const QString dir = testenv::MakeTempDir(QStringLiteral("middleclosed"));
    const QString font1 = dir + QStringLiteral("/ipaexg.ttf");
    ASSERT_TRUE(QFile::copy(ipafonts::kIpaexGothic, font1));
    const QString out = dir + QStringLiteral("/closed.ttf");

    WhenModal<CMakeMiddleFileDlg>([&](CMakeMiddleFileDlg* d) {
        KvMakeMiddleFields f;
        f.font1Path = font1;
        f.font2Path = ipafonts::kIpaexGothic;
        f.rateText = QStringLiteral("50");
        f.targetType = 0;
        d->SetFields(f);
        WhenModal<QFileDialog>([&](QFileDialog* save) {
            save->selectFile(out);
            QMetaObject::invokeMethod(save, "accept", Qt::QueuedConnection);
        });
        QTest::mouseClick(ControlById<QPushButton>(d, 1), Qt::LeftButton);
    });
    // What the close handler sets once the user confirms, seen by the build's loop.
    bool abortSet = false;
    // A timer of this thread fires during the build only when the build lets events run, so this
    // also proves that its loop does so.
    QTimer watch;
    watch.setInterval(1);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        // Waiting for the running flag keeps the abort from being set before the build has begun,
        // and abortSet limits it to one write.
        if (s.frame->m_bMiddleFontRunning && !abortSet) {
            s.frame->m_nMiddleFontAbort = 2;
            abortSet = true;
        }
    });
    watch.start();
    // Started from the event loop, so that the command runs inside Run() and ending the program
    // has a loop to end.
    QTimer::singleShot(0, [] { CommandRouter().Execute(kFileMakeMiddleFont); });
    // A guard against hanging: after 60 seconds the loop is told to exit with 99, which the
    // expected 0 below turns into a failure.
    QTimer::singleShot(60000, [] { QCoreApplication::exit(99); });
    EXPECT_EQ(s.app.Run(), 0);
    watch.stop();
    EXPECT_TRUE(abortSet);
    // The save dialog was accepted with this name, so its absence is the work of the abort.
    EXPECT_FALSE(QFileInfo::exists(out));
    EXPECT_FALSE(s.frame->m_bMiddleFontRunning);
    EXPECT_FALSE(s.frame->isVisible());
    SetProgramFolderForTemplates(QString());
}

// The labels of the paths and the rate read as the dialog gives them: full-width
// digits and colons, as in the dialog's title.
TEST(MakeMiddleFileDlg, TheLabelsAreWrittenInFullWidth)
{
    FakeHost host;
    CMakeMiddleFileDlg dlg;
    QStringList labels;
    for (const int id : {CMakeMiddleFileDlg::kIdFont1, CMakeMiddleFileDlg::kIdFont2, CMakeMiddleFileDlg::kIdRate}) {
        // The controls carry their numeric id, written in decimal, as object name.
        QWidget* field = dlg.findChild<QWidget*>(QString::number(id));
        ASSERT_NE(field, nullptr) << id;
        for (QLabel* label : dlg.findChildren<QLabel*>()) {
            // The buddy ties a label to its field, and it is also where the label's & shortcut
            // sends the focus.
            if (label->buddy() == field)
                labels << label->text();
        }
    }
    // The list follows the order of the ids above; a missing or second label for a field would
    // change it.
    EXPECT_EQ(labels, (QStringList{QStringLiteral("フォント１(&F)："), QStringLiteral("フォント２(&N)："),
                                   QStringLiteral("フォント１からの追加割合(&R)：")}));
}
