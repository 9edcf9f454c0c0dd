// The batch copy's dialog and command on the real main frame, offscreen: what OK
// refuses and where it puts the focus, the controls each choice enables, and
// 一括コピー run to the end (the dialog filled, the usage notice answered, the
// destination holding the glyphs) or cancelled (nothing created). The filter
// settings command chooses its filter in CSelectFilterDlg, where OK with nothing
// selected does nothing.

#include "fakehost.h"
#include "labelmnemonics.h"
#include "ipafonts.h"
#include "programrun.h"
#include "require.h"
#include "shellfixture.h"
#include "testenv.h"

#include "document/kanveldoc.h"
#include "document/kvlcsvfile.h"
#include "editview/kanvelview.h"
#include "document/templatefonts.h"
#include "framework/commandids.h"
#include "platform/eudclinks.h"
#include "shell/selectinstalleddlg.h"
#include "framework/commandregistry.h"
#include "framework/commandrouter.h"
#include "framework/doctemplate.h"
#include "platform/settingsstore.h"
#include "shell/filecopydlg.h"
#include "shell/fontdocument.h"
#include "shell/mainframe.h"
#include "shell/myapp.h"
#include "shell/outlinewindows.h"
#include "shell/pluginlist.h"
#include "shell/progressdlg.h"

#include <QApplication>
#include <QTreeWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace {

// The shell the dialog and command tests run on: a fake host, the application and a real main
// frame. The constructor also sets process-wide pointers to the frame and the command registry, so
// two of these must not be alive at once.
struct CopyShell {
    FakeHost host;
    CMyApp app;
    // Owned here through the raw pointer and deleted by the destructor.
    CMainFrame* frame;
    // Not owned here: the document manager took the template as a unique_ptr, and this is the
    // pointer it handed back.
    KvDocTemplate* tmpl;

    CopyShell()
    {
        // The filters are scanned from the build folder, so the tests see the ones built along
        // with them and nothing installed on the machine.
        app.Plugins().ScanFilterPlugins(testenv::BinaryDir());
        tmpl = app.DocManager().AddTemplate(std::make_unique<KvDocTemplate>(
            kTemplateOutline, QStringLiteral("\nKanvel\nKanvel\nx\n.ttf\nKanvel.Document\nKanvel Document"),
            [] { return std::make_unique<KvFontDocument>(); }));
        app.m_pFontTemplate = tmpl;
        // The frame is built on the address of the app member, so it has to be gone before that
        // member is. Deleting it in the destructor's body ensures this, because members are
        // destroyed only after the body has run.
        frame = new CMainFrame(&app);
        SetDocumentFrame(frame);
        SetCurrentCommandRegistry(&app.Commands());
        InstallOutlineFrameFactory(*tmpl, frame->MdiClient());
        frame->resize(1000, 700);
        frame->show();
        SetProgramFolderForTemplates(testenv::BinaryDir());
    }
    // Undoes the constructor. Documents are closed while the frame still exists, the global
    // pointers are cleared next, and the frame is deleted last, so none of those globals is left
    // pointing at a deleted frame.
    ~CopyShell()
    {
        SetProgramFolderForTemplates(QString());
        app.DocManager().CloseAllDocuments();
        SetOutlineMdiArea(nullptr);
        SetCurrentCommandRegistry(nullptr);
        SetDocumentFrame(nullptr);
        delete frame;
    }
};

using shelltest::ControlById;
using shelltest::WhenModal;

} // namespace

// Checks the validation alone, on a plain struct of fields with no dialog open. Each row spoils
// one thing in a valid form and expects the message and the control to focus; an empty message
// with focus 0 means accepted.
TEST(FileCopyDlg, OkRefusesWhatCannotBeCopiedAndFocusesTheField)
{
    // Only the two paths are set. The rows rely on the struct's defaults for the rest, for
    // instance a code kind that takes five digits.
    KvFileCopyFields good;
    good.sourcePath = QStringLiteral("/a.ttf");
    good.destinationPath = QStringLiteral("/b.ttf");
    struct Case {
        const char* label;
        std::function<void(KvFileCopyFields&)> change;
        QString message;
        int focus;
    };
    const Case cases[] = {
        {"valid", [](KvFileCopyFields&) {}, QString(), 0},
        {"no source", [](KvFileCopyFields& f) { f.sourcePath.clear(); },
         QStringLiteral("コピー元ファイルを指定してください"), CFileCopyDlg::kIdBrowseSource},
        {"no destination", [](KvFileCopyFields& f) { f.destinationPath.clear(); },
         QStringLiteral("コピー先ファイルを指定してください"), CFileCopyDlg::kIdBrowseDest},
        {"five digits outside Unicode", [](KvFileCopyFields& f) {
             // Code kind 0 does not take five digits, so 10000 is refused at the start field. The
             // end, FFFF, has four digits and is not what the refusal points to.
             f.allCodes = false;
             f.codeKind = 0;
             f.rangeStart = QStringLiteral("10000");
             f.rangeEnd = QStringLiteral("FFFF");
         }, QStringLiteral("コードの指定が間違っています"), CFileCopyDlg::kIdRangeStart},
        {"five digits in Unicode, a bad end", [](KvFileCopyFields& f) {
             // The code kind stays at its default, under which 20000 passes as a start. The
             // refusal therefore has to come from the end, where G is no hexadecimal digit.
             f.allCodes = false;
             f.rangeStart = QStringLiteral("20000");
             f.rangeEnd = QStringLiteral("2G");
         }, QStringLiteral("コードの指定が間違っています"), CFileCopyDlg::kIdRangeEnd},
        {"an empty destination start", [](KvFileCopyFields& f) { f.sameCodes = false; },
         QStringLiteral("コードの指定が間違っています"), CFileCopyDlg::kIdDestStart},
        {"a list without its file", [](KvFileCopyFields& f) {
             // The list is switched on but no list path is given, so the refusal leads to the
             // list's browse button and not to a range field.
             f.useListFile = true;
             f.allCodes = false;
         }, QStringLiteral("コピーする文字が指定されているファイルを選択してください"), CFileCopyDlg::kIdBrowseList},
        {"ascent above the em", [](KvFileCopyFields& f) {
             // Choice 3 is an em of 2048, and the ascent may run from half the em to the whole of
             // it: 1024 to 2048. 2049 is the first value too large.
             f.ascentEnabled = f.descentEnabled = true;
             f.emChoice = 3;
             f.ascent = 2049;
         }, QStringLiteral("アセントには1024～2048の値を設定してください"), CFileCopyDlg::kIdAscent},
        {"descent above half the em", [](KvFileCopyFields& f) {
             // Choice 0 is an em of 256, so the descent may be at most 128 and 129 is one too
             // many. The ascent of 200 lies within 128 to 256, so it passes and the descent is
             // what gets refused.
             f.ascentEnabled = f.descentEnabled = true;
             f.emChoice = 0;
             f.ascent = 200;
             f.descent = 129;
         }, QStringLiteral("ディセントには0～128の値を設定してください"), CFileCopyDlg::kIdDescent},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Each row starts from a fresh copy of the valid fields, so no row inherits an earlier
        // row's change.
        KvFileCopyFields f = good;
        c.change(f);
        const KvFileCopyRefusal r = ValidateFileCopyInput(f);
        EXPECT_EQ(r.message, c.message);
        EXPECT_EQ(r.focusId, c.focus);
    }
}

// Drives one dialog through a chain of choices. The steps build on each other: the state one block
// leaves is where the next begins, so moving a block changes what it tests.
TEST(FileCopyDlg, ChoicesEnableTheirControls)
{
    CopyShell s;
    CFileCopyDlg dialog(s.app.Plugins().Filters(), s.frame);
    dialog.show();
    // Each mnemonic of a label reaches the field it names.
    EXPECT_EQ(testlabels::LabelsShowingTheirAmpersand(dialog), QStringList());
    auto* list = ControlById<QCheckBox>(&dialog, CFileCopyDlg::kIdUseList);
    auto* all = ControlById<QCheckBox>(&dialog, CFileCopyDlg::kIdAllCodes);
    auto* start = ControlById<QLineEdit>(&dialog, CFileCopyDlg::kIdRangeStart);
    auto* browseList = ControlById<QPushButton>(&dialog, CFileCopyDlg::kIdBrowseList);
    ASSERT_TRUE(list && all && start && browseList);
    EXPECT_TRUE(start->isReadOnly());   // all codes at first
    // Unticking "all codes" opens the range for typing. Ticking the list below closes it again and
    // disables "all codes", although that box is now unticked: the list overrides the range.
    QTest::mouseClick(all, Qt::LeftButton);
    EXPECT_FALSE(start->isReadOnly());
    QTest::mouseClick(list, Qt::LeftButton);
    EXPECT_TRUE(browseList->isEnabled());
    EXPECT_FALSE(all->isEnabled());
    EXPECT_TRUE(start->isReadOnly());

    // The em fills the metrics it stands for once they are the user's own.
    auto* same = ControlById<QCheckBox>(&dialog, CFileCopyDlg::kIdSameMetrics);
    auto* ascent = ControlById<QLineEdit>(&dialog, CFileCopyDlg::kIdAscent);
    auto* em = ControlById<QComboBox>(&dialog, CFileCopyDlg::kIdEm);
    ASSERT_TRUE(same && ascent && em);
    EXPECT_FALSE(ascent->isEnabled());
    QTest::mouseClick(same, Qt::LeftButton);
    EXPECT_TRUE(ascent->isEnabled());
    // setCurrentIndex does not emit activated, which Qt sends only when the user picks an entry.
    // The signal is therefore emitted by hand on the next line, to stand for the user's choice.
    em->setCurrentIndex(3);
    emit em->activated(3);
    // The ascent and descent filled in add up to the chosen em: 1760 + 288 = 2048.
    EXPECT_EQ(ascent->text(), QStringLiteral("1760"));
    EXPECT_EQ(ControlById<QLineEdit>(&dialog, CFileCopyDlg::kIdDescent)->text(), QStringLiteral("288"));

    // An existing destination takes none of the new font's choices; a new .tte is a
    // gaiji file.
    auto* dest = ControlById<QLineEdit>(&dialog, CFileCopyDlg::kIdDest);
    // The path of a font that exists is enough to shut the em and the ascent, even though the
    // user's own metrics were switched on above. The new path further down opens the em again.
    dest->setText(ipafonts::kIpaexGothic);
    EXPECT_FALSE(em->isEnabled());
    EXPECT_FALSE(ascent->isEnabled());
    dest->setText(testenv::MakeTempDir() + QStringLiteral("/new.tte"));
    EXPECT_TRUE(em->isEnabled());
    EXPECT_TRUE(ControlById<QCheckBox>(&dialog, CFileCopyDlg::kIdEudc)->isChecked());

    // The filter list: none, then the filters; the settings button only for one with
    // settings.
    auto* filter = ControlById<QComboBox>(&dialog, CFileCopyDlg::kIdFilter);
    ASSERT_NE(filter, nullptr);
    EXPECT_EQ(filter->itemText(0), QStringLiteral("なし"));
    // Row 0 is "none", so filter i stands at row i + 1; the loop below uses the same offset.
    EXPECT_EQ(filter->count(), int(s.app.Plugins().Filters().size()) + 1);
    EXPECT_FALSE(ControlById<QPushButton>(&dialog, CFileCopyDlg::kIdFilterSettings)->isEnabled());
    for (size_t i = 0; i < s.app.Plugins().Filters().size(); ++i) {
        filter->setCurrentIndex(int(i) + 1);
        EXPECT_EQ(ControlById<QPushButton>(&dialog, CFileCopyDlg::kIdFilterSettings)->isEnabled(),
                  s.app.Plugins().Filters()[i].hasSettings);
    }
    // The installed-font chooser fills the source.
    int chosen = 0;
    // The handler is set up before the click further down, because the chooser is modal and the
    // click does not return until it has closed.
    WhenModal<CSelectInstalledDlg>(
        [](CSelectInstalledDlg* d) {
            ASSERT_GT(d->List()->topLevelItemCount(), 0);
            d->List()->setCurrentItem(d->List()->topLevelItem(0));
            ControlById<QPushButton>(d, 1)->click();
        },
        &chosen);
    KvSystemFontResources resources;
    // The chooser gets the system's fonts through this global. It points at a local object, so the
    // earlier value is put back as soon as the click has returned.
    KvFontResources* previous = SetFontResources(&resources);
    ControlById<QPushButton>(&dialog, CFileCopyDlg::kIdInstalled)->click();
    SetFontResources(previous);
    EXPECT_EQ(chosen, 1);
    EXPECT_TRUE(QFileInfo::exists(ControlById<QLineEdit>(&dialog, CFileCopyDlg::kIdSource)->text()));
}

// Opens a filter's settings from the copy dialog and reads, from the file the filter stores, which
// em they were set for. An existing destination's own em must win over the one chosen in the box.
TEST(FileCopyDlg, TheFilterSettingsAreForTheEmOfTheDestination)
{
    KV_REQUIRE(QFileInfo::exists(ipafonts::kIpaexGothic)) << "IPAex Gothic is not installed";
    CopyShell s;
    // Index of the first filter that has settings. The loop condition ends the search at the first
    // hit, and -1 means there was none, which the requirement below reports.
    int withSettings = -1;
    for (size_t i = 0; i < s.app.Plugins().Filters().size() && withSettings < 0; ++i) {
        if (s.app.Plugins().Filters()[i].hasSettings)
            withSettings = int(i);
    }
    KV_REQUIRE(withSettings >= 0) << "no filter with settings was built";
    // The filters keep the em their amounts were set for beside them.
    const QString iniFolder = qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/Tornvik System/Kanvel/");
    // Looks in both files, since the filter found above may be the owner of either. Gives -1 when
    // neither holds an em, a value no row expects.
    auto storedEm = [&] {
        for (const char* ini : {"FilterBOLD.ini", "FilterSLIM.ini"}) {
            QSettings stored(iniFolder + QLatin1String(ini), QSettings::IniFormat);
            if (stored.contains(QStringLiteral("Environment/UnitsPerEm")))
                return stored.value(QStringLiteral("Environment/UnitsPerEm")).toInt();
        }
        return -1;
    };
    // Run before each row, so that an em stored by an earlier row cannot satisfy a later one, and
    // once more at the end to leave nothing behind.
    auto removeStored = [&] {
        QFile::remove(iniFolder + QStringLiteral("FilterBOLD.ini"));
        QFile::remove(iniFolder + QStringLiteral("FilterSLIM.ini"));
    };

    struct Case {
        const char* label;
        QString dest;
        int emChoice;
        int expected;
    };
    const Case cases[] = {
        {"an existing destination of em 2048, 512 chosen", ipafonts::kIpaexGothic, 1, 2048},
        {"a new destination, 512 chosen", testenv::MakeTempDir() + QStringLiteral("/new.ttf"), 1, 512},
        {"a new destination, 4096 chosen", testenv::MakeTempDir() + QStringLiteral("/new.ttf"), 4, 4096},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        removeStored();
        CFileCopyDlg dialog(s.app.Plugins().Filters(), s.frame);
        dialog.show();
        // The em is chosen before the destination is named. In the first row 512 is thus already
        // set when the existing font comes in, and the result must still be 2048.
        ControlById<QComboBox>(&dialog, CFileCopyDlg::kIdEm)->setCurrentIndex(c.emChoice);
        ControlById<QLineEdit>(&dialog, CFileCopyDlg::kIdDest)->setText(c.dest);
        ControlById<QComboBox>(&dialog, CFileCopyDlg::kIdFilter)->setCurrentIndex(withSettings + 1);
        bool shown = false;
        // The settings window is the filter's own, so it is caught as a plain QDialog and its OK
        // button is found by the object name "1". Without such a button the dialog is rejected, so
        // that the click below can return.
        WhenModal<QDialog>([&](QDialog* d) {
            shown = true;
            auto* ok = d->findChild<QPushButton*>(QStringLiteral("1"));
            if (ok)
                ok->click();
            else
                d->reject();
        });
        QTest::mouseClick(ControlById<QPushButton>(&dialog, CFileCopyDlg::kIdFilterSettings), Qt::LeftButton);
        EXPECT_TRUE(shown);
        EXPECT_EQ(storedEm(), c.expected);
    }
    removeStored();
}

// Runs the command from start to finish twice: once accepted, with the new font read back and
// checked, and once cancelled, with no file expected.
TEST(FileCopyCommand, TheDialogFilledAndAcceptedCopiesIntoANewFont)
{
    KV_REQUIRE(QFileInfo::exists(ipafonts::kIpaexGothic)) << "IPAex Gothic is not installed";
    CopyShell s;
    // A notice switched off by an earlier run would not appear, and the check on it below would
    // fail.
    RegDeleteValue(kSectionFontFileCopy, kValueNotDispNoticeCopyDlg);
    const QString dest = testenv::MakeTempDir(QStringLiteral("filecopy")) + QStringLiteral("/copied");
    bool noticeShown = false;
    // This handler runs inside the Execute call further down, while the copy dialog is modal. It
    // must be in place before that call, and the locals it captures by reference are read only
    // after the call has returned.
    WhenModal<CFileCopyDlg>([&](CFileCopyDlg* d) {
        QTest::keyClicks(ControlById<QLineEdit>(d, CFileCopyDlg::kIdSource), ipafonts::kIpaexGothic);
        QTest::keyClicks(ControlById<QLineEdit>(d, CFileCopyDlg::kIdDest), dest);
        if (auto* all = ControlById<QCheckBox>(d, CFileCopyDlg::kIdAllCodes); all->isChecked())
            QTest::mouseClick(all, Qt::LeftButton);
        QTest::keyClicks(ControlById<QLineEdit>(d, CFileCopyDlg::kIdRangeStart), QStringLiteral("53E3"));
        QTest::keyClicks(ControlById<QLineEdit>(d, CFileCopyDlg::kIdRangeEnd), QStringLiteral("53E3"));
        // The notice comes once OK is pressed: tick "次回から表示しない", OK.
        WhenModal<QMessageBox>([&](QMessageBox* box) {
            // Only notes whether the title was right and lets the box be answered either way. A
            // wrong title then fails the check after the command instead of leaving the box open.
            noticeShown = box->windowTitle() == QStringLiteral("フォントの使用許諾条件について");
            box->checkBox()->setChecked(true);
            box->button(QMessageBox::Ok)->click();
        });
        d->findChild<QPushButton*>(QStringLiteral("1"))->click();
        // A refused OK leaves the dialog open: close it rather than wait for ever.
        QTimer::singleShot(10000, d, [d] {
            ADD_FAILURE() << "the dialog stayed open";
            d->reject();
        });
    });
    ASSERT_TRUE(CommandRouter().Execute(kFileBatchCopy));
    EXPECT_TRUE(noticeShown);
    EXPECT_FALSE(s.frame->m_bBatchCopyRunning);
    // The name without an extension got ".ttf".
    ASSERT_TRUE(QFileInfo::exists(dest + QStringLiteral(".ttf"))) << s.host.Texts().join('\n').toStdString();
    // The file on disk is read into a separate document, so the checks are about what was saved
    // and not about anything the shell still holds in memory.
    CKanvelDoc doc;
    QFile f(dest + QStringLiteral(".ttf"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    ASSERT_TRUE(doc.ReadFontFileForBatch(
        LargeByteBuffer::CopyOf(std::span(reinterpret_cast<const uint8_t*>(bytes.data()), size_t(bytes.size()))),
        f.fileName()));
    // The range was 53E3 to 53E3. That character must have its outline, while its neighbour 53E4
    // must have none, which shows that the copy kept to the range.
    EXPECT_TRUE(doc.GlyphHasOutline(doc.FindGlyphIndex(0x53E3, 0, kCodeTypeUnicode, false)));
    EXPECT_FALSE(doc.GlyphHasOutline(doc.FindGlyphIndex(0x53E4, 0, kCodeTypeUnicode, false)));
    uint32_t hidden = 0;
    // The box ticked in the notice must have been stored as 1. The value is then deleted, so that
    // later tests meet the notice again.
    EXPECT_TRUE(RegReadDWORD(kSectionFontFileCopy, kValueNotDispNoticeCopyDlg, hidden));
    EXPECT_EQ(hidden, 1u);
    RegDeleteValue(kSectionFontFileCopy, kValueNotDispNoticeCopyDlg);

    // Cancelled: nothing is created.
    const QString other = dest + QStringLiteral("-other.ttf");
    WhenModal<CFileCopyDlg>([&](CFileCopyDlg* d) {
        QTest::keyClicks(ControlById<QLineEdit>(d, CFileCopyDlg::kIdSource), ipafonts::kIpaexGothic);
        QTest::keyClicks(ControlById<QLineEdit>(d, CFileCopyDlg::kIdDest), other);
        d->reject();
    });
    // Execute is expected to return true here too: it tells that the command ran, not that
    // anything was copied.
    ASSERT_TRUE(CommandRouter().Execute(kFileBatchCopy));
    EXPECT_FALSE(QFileInfo::exists(other));
    EXPECT_FALSE(s.frame->m_bBatchCopyRunning);
}

// A code list that cannot be read is said, and the dialog stays open with every field
// the user filled, for the list's name to be put right.
TEST(FileCopyCommand, ARefusedCodeListKeepsTheDialogAndItsFields)
{
    KV_REQUIRE(QFileInfo::exists(ipafonts::kIpaexGothic)) << "IPAex Gothic is not installed";
    CopyShell s;
    const QString folder = testenv::MakeTempDir(QStringLiteral("filecopylist"));
    const QString dest = folder + QStringLiteral("/copied.ttf");
    const QString missingList = folder + QStringLiteral("/no-such-list.csv");
    bool stayedOpen = false;
    QString sourceAfter, destAfter;
    WhenModal<CFileCopyDlg>([&](CFileCopyDlg* d) {
        QTest::keyClicks(ControlById<QLineEdit>(d, CFileCopyDlg::kIdSource), ipafonts::kIpaexGothic);
        QTest::keyClicks(ControlById<QLineEdit>(d, CFileCopyDlg::kIdDest), dest);
        if (auto* use = ControlById<QCheckBox>(d, CFileCopyDlg::kIdUseList); !use->isChecked())
            QTest::mouseClick(use, Qt::LeftButton);
        QTest::keyClicks(ControlById<QLineEdit>(d, CFileCopyDlg::kIdListPath), missingList);
        // The refusal happens within this click, and its text is collected by the fake host, so no
        // message box has to be answered before the next lines look at the dialog.
        d->findChild<QPushButton*>(QStringLiteral("1"))->click();
        // Read right after the click and before the reject below, which closes the dialog and
        // would hide whether OK had left it open.
        stayedOpen = d->isVisible() && d->result() != QDialog::Accepted;
        sourceAfter = ControlById<QLineEdit>(d, CFileCopyDlg::kIdSource)->text();
        destAfter = ControlById<QLineEdit>(d, CFileCopyDlg::kIdDest)->text();
        d->reject();
    });
    ASSERT_TRUE(CommandRouter().Execute(kFileBatchCopy));
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(sourceAfter, ipafonts::kIpaexGothic);
    EXPECT_EQ(destAfter, dest);
    ASSERT_FALSE(s.host.Texts().isEmpty());
    // The message has to name the file that could not be read, so that the user knows which path
    // to correct.
    EXPECT_TRUE(s.host.Texts().back().contains(missingList)) << s.host.Texts().join('\n').toStdString();
    EXPECT_FALSE(QFileInfo::exists(dest));
    EXPECT_FALSE(s.frame->m_bBatchCopyRunning);
}

TEST(FilterSettingsCommand, TheFilterIsChosenInItsDialogAndNoChoiceDoesNothing)
{
    KV_REQUIRE(QFileInfo::exists(ipafonts::kIpaGothic)) << "IPA Gothic is not installed";
    CopyShell s;
    ASSERT_NE(s.app.OpenDocumentFile(ipafonts::kIpaGothic), nullptr);
    QCoreApplication::processEvents();
    QStringList offered;
    // A list with no current row reports -1, so -2 can only mean that the handler never ran.
    int selectedRow = -2;
    WhenModal<CSelectFilterDlg>([&](CSelectFilterDlg* d) {
        auto* list = ControlById<QListWidget>(d, CSelectFilterDlg::kIdList);
        for (int i = 0; i < list->count(); ++i)
            offered << list->item(i)->text();
        selectedRow = list->currentRow();
        EXPECT_EQ(d->windowTitle(), QStringLiteral("フィルタの選択"));
        // Takes away the selection but leaves the current row where it was. OK must therefore go
        // by the selection; going by the current row would open the first filter's settings.
        list->clearSelection();
        d->findChild<QPushButton*>(QStringLiteral("1"))->click();
        // Were a filter's own settings to open now, close them: the test fails below.
        QTimer::singleShot(200, [] {
            if (QWidget* w = QApplication::activeModalWidget()) {
                ADD_FAILURE() << "a settings dialog opened";
                w->close();
            }
        });
    });
    s.app.Commands().UpdateActions();
    ASSERT_TRUE(CommandRouter().Execute(kFilterSettings));
    // Outlasts the 200 ms timer set in the handler, so that a settings dialog opened by mistake is
    // noticed before the test ends.
    QTest::qWait(300);
    // The filters with settings, in list order, the first selected.
    QStringList withSettings;
    for (const DynamicMenuDef& f : s.app.Plugins().Filters()) {
        if (f.hasSettings)
            withSettings << f.name;
    }
    EXPECT_EQ(offered, withSettings);
    EXPECT_EQ(selectedRow, 0);
}

// Applies each filter to the same character twice, through its menu command in the editor and
// through the command-line tool, and expects identical points.
TEST(FilterMenu, EachFilterGivesThePointsGlyphtoolFilterGives)
{
    KV_REQUIRE(QFileInfo::exists(ipafonts::kIpaGothic)) << "IPA Gothic is not installed";
    const QString tool = programrun::GlyphTool();
    KV_REQUIRE(QFileInfo::exists(tool)) << "glyphtool is not built";
    CopyShell s;
    auto* font = dynamic_cast<KvFontDocument*>(s.app.OpenDocumentFile(ipafonts::kIpaGothic));
    ASSERT_NE(font, nullptr);
    QCoreApplication::processEvents();
    const QString dir = testenv::MakeTempDir(QStringLiteral("filtermenu"));
    const std::vector<DynamicMenuDef>& filters = s.app.Plugins().Filters();
    ASSERT_EQ(filters.size(), 3u);
    for (const DynamicMenuDef& filter : filters) {
        SCOPED_TRACE(filter.name.toStdString());
        ASSERT_TRUE(OpenCharInEditor(*font, false, {0x53E3, 0, 3, false}));   // 口
        QCoreApplication::processEvents();
        CKanvelView* view = s.frame->ActiveOutlineView();
        ASSERT_NE(view, nullptr);
        // A copy of the points, not a reference: the filter changes the view's character in place,
        // and this copy is what restores it at the end of the round.
        const std::vector<CGlyphPoint> before = view->CurrentChar().m_arrPoints;
        s.app.Commands().UpdateActions();
        ASSERT_TRUE(CommandRouter().Execute(filter.commandId));
        std::vector<CGlyphPoint> menu = view->CurrentChar().m_arrPoints;
        // The same filter from the command line, on the glyph as the font holds it.
        const QString csv = dir + QStringLiteral("/%1.csv").arg(filter.commandId);
        // The tool reads the font file itself, so it starts from the stored glyph and is untouched
        // by what the menu command did in the editor.
        QProcess p;
        p.start(tool, {QStringLiteral("filter"), ipafonts::kIpaGothic, QStringLiteral("53E3"), filter.path, csv});
        ASSERT_TRUE(p.waitForFinished(60000));
        ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
        std::vector<CGlyphPoint> tool_points;
        int advance = 0;
        ASSERT_TRUE(CKVLCSVFile::ReadGlyphPoints(csv, tool_points, advance));
        // The editor marks points as selected and the tool's file is compared without that mark,
        // so the bit is cleared first. This is done on the local copy and not on the view's
        // points.
        for (CGlyphPoint& pt : menu)
            pt.flags = uint16_t(pt.flags & ~kPointSelected);
        EXPECT_NE(menu, before);
        EXPECT_EQ(menu, tool_points);
        // Back to the outline as it was, for the next filter.
        view->CurrentChar().m_arrPoints = before;
    }
}

// Starts a copy into a font that already exists, cancels it from the progress window, and expects
// the same bytes and no leftover file in the folder.
TEST(FileCopyCommand, CancelInTheProgressWindowLeavesAnExistingDestinationAsItWas)
{
    KV_REQUIRE(QFileInfo::exists(ipafonts::kIpaexGothic)) << "IPAex Gothic is not installed";
    const QString tool = programrun::GlyphTool();
    KV_REQUIRE(QFileInfo::exists(tool)) << "glyphtool is not built";
    const QString dest = testenv::MakeTempDir(QStringLiteral("filecopycancel")) + QStringLiteral("/own.ttf");
    // The destination is a small font the tool makes from the single code 41, alone in a new
    // folder. That lets the last check compare the folder's whole content.
    ASSERT_EQ(programrun::Run(tool, {QStringLiteral("copy"), QStringLiteral("--range"), QStringLiteral("41-41"),
                                     ipafonts::kIpaexGothic, dest})
                  .exitCode,
              0);
    QFile file(dest);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray before = file.readAll();
    // Closed before the copy starts, so the test holds no open handle on the destination; the same
    // object is opened again afterwards to read what is there by then.
    file.close();

    CopyShell s;
    // The notice is switched off beforehand, as no handler here would answer it and the OK click
    // would wait on it.
    RegWriteDWORD(kSectionFontFileCopy, kValueNotDispNoticeCopyDlg, 1);
    bool cancelled = false;
    WhenModal<CFileCopyDlg>([&](CFileCopyDlg* d) {
        QTest::keyClicks(ControlById<QLineEdit>(d, CFileCopyDlg::kIdSource), ipafonts::kIpaexGothic);
        QTest::keyClicks(ControlById<QLineEdit>(d, CFileCopyDlg::kIdDest), dest);
        // All codes (the dialog opens with the choice of the last OK in this process).
        if (auto* all = ControlById<QCheckBox>(d, CFileCopyDlg::kIdAllCodes); !all->isChecked())
            QTest::mouseClick(all, Qt::LeftButton);
        // Once the copy pumps, Cancel in its progress window.
        QTimer::singleShot(0, [&] {
            // The timer is queued before OK is pressed and fires once the copy lets events
            // through. If no progress window is visible at that moment nothing is cancelled, the
            // flag stays false and the test fails, so a copy that was never interrupted cannot
            // pass.
            CDlgProgress* progress = s.frame->BatchProgressDialog();
            if (progress && progress->isVisible()) {
                progress->reject();
                cancelled = true;
            }
        });
        d->findChild<QPushButton*>(QStringLiteral("1"))->click();
        // A refused OK leaves the dialog open: close it rather than wait for ever.
        QTimer::singleShot(10000, d, [d] {
            ADD_FAILURE() << "the dialog stayed open";
            d->reject();
        });
    });
    ASSERT_TRUE(CommandRouter().Execute(kFileBatchCopy));
    RegDeleteValue(kSectionFontFileCopy, kValueNotDispNoticeCopyDlg);
    EXPECT_TRUE(cancelled);
    EXPECT_FALSE(s.frame->m_bBatchCopyRunning);
    // The progress window must be gone as well as the running flag cleared, so that the frame is
    // ready for another copy after a cancelled one.
    EXPECT_EQ(s.frame->BatchProgressDialog(), nullptr);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), before);
    // Nothing but the font is in its folder.
    EXPECT_EQ(QDir(QFileInfo(dest).path()).entryList(QDir::Files), QStringList{QStringLiteral("own.ttf")});
}
