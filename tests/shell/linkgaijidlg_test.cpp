// The gaiji link dialog's rules (as a state and through its widgets), carrying out
// its result, and the command 外字の作成 through the real main frame: the file made
// from the template (checked with ots-sanitize), linked, and opened in gaiji mode.

#include "shell/gaijicreation.h"
#include "shell/linkgaijidlg.h"
#include "shell/linkgaijistate.h"

#include "eudcfixture.h"
#include "fakehost.h"
#include "notfiles.h"
#include "fontwritechecks.h"
#include "shellfixture.h"

#include "document/eudclinkfile.h"
#include "document/kanveldoc.h"
#include "document/templatefonts.h"
#include "framework/commandids.h"
#include "framework/commandrouter.h"
#include "platform/eudclinks.h"
#include "framework/screendpi.h"
#include "platform/settingsstore.h"
#include <QApplication>
#include <QHeaderView>
#include <QTest>

#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <deque>

namespace {

using State = KvLinkGaijiState;

// Answers file choices from a queue.
State::ChooseFile Chooser(std::shared_ptr<std::deque<QString>> answers)
{
    // The lambda holds the queue through a shared pointer, so a test can push further answers
    // after making the chooser, and several choosers can draw on one queue. The three arguments
    // are ignored: the answers depend only on the order of the calls.
    return [answers](const QString&, const QString&, const QString&) -> std::optional<QString> {
        // With no answers left the choice yields no path, like a choice given up. Reading front()
        // of an empty deque would be undefined.
        if (answers->empty())
            return std::nullopt;
        QString a = answers->front();
        answers->pop_front();
        return a;
    };
}

// Gives each test a fresh folder holding one file that begins as a TrueType font, a refresher that
// does nothing, and a host that records messages and returns prepared answers. A test builds a
// state or a dialog from face names, stored links and a kind, feeds it file choices, and compares
// what it shows and what the host was told. The replaced refresher and the template folder are
// global, so TearDown must put them back before the base class finishes.
class LinkGaijiTest : public eudcfixture::EudcLinksTest {
protected:
    void SetUp() override
    {
        EudcLinksTest::SetUp();
        // Links written by a test reach this empty function instead of a real cache refresh.
        SetEudcCacheRefresher([](const QString&, bool) {});
        // New gaiji files are made from a template looked for in the program folder, so the tests
        // that create one depend on this.
        SetProgramFolderForTemplates(testenv::BinaryDir());
        m_folder = testenv::MakeTempDir(QStringLiteral("linkdlg"));
        m_font = m_folder + QStringLiteral("/has.tte");
        QFile f(m_font);
        f.open(QIODevice::WriteOnly);
        // The length is given because the first byte is zero: taken as a C string the data would
        // be empty. The bytes 00 01 00 00 are the version number of a TrueType file, and "rest"
        // fills it up to eight bytes.
        f.write(QByteArray("\0\1\0\0rest", 8));
    }
    void TearDown() override
    {
        SetProgramFolderForTemplates(QString());
        SetEudcCacheRefresher({});
        EudcLinksTest::TearDown();
    }
    QString m_folder;
    QString m_font;
    FakeHost m_host;
};

// Four kinds of unusable path go through one state. Each must give exactly one message and leave
// the state as it was, so a refused choice neither shows a link nor counts as a change.
TEST_F(LinkGaijiTest, RefusesSystemFoldersTheMissingDefaultAndNonTrueTypeFiles)
{
    const QString otto = m_folder + QStringLiteral("/cff.otf");
    QFile f(otto);
    f.open(QIODevice::WriteOnly);
    // OTTO is the tag of OpenType fonts with CFF outlines: a genuine font signature, but not a
    // TrueType one, so it must be refused as well.
    f.write("OTTO");
    f.close();
    const QString tiny = m_folder + QStringLiteral("/tiny.tte");
    QFile t(tiny);
    t.open(QIODevice::WriteOnly);
    // Only two bytes, the start of a valid version number. The check must treat a file too short
    // for all four as invalid.
    t.write("\0\1", 2);
    t.close();
    // The arguments are the typefaces, the stored links, the default gaiji file and the kind: 0
    // links one file for all fonts, 1 links a file to a single typeface's row.
    State s({QStringLiteral("IPAGothic")}, {}, DefaultEudcFilePath(), 0);
    struct Case {
        QString path;
        QString message;
    };
    const Case cases[] = {
        {QStringLiteral("/usr/share/fonts/x.tte"), QStringLiteral("「 /usr 」以下に外字ファイルを作成することはできません。")},
        {DefaultEudcFilePath(), QStringLiteral("Windows標準の外字ファイルが存在しないため、このファイル名は設定できません。")},
        {otto, QStringLiteral("無効なファイルです。")},
        {tiny, QStringLiteral("無効なファイルです。")},
    };
    for (const Case& c : cases) {
        // State and host serve all four cases, so earlier messages must go before Texts() can be
        // compared with a list of one.
        m_host.m_messages.clear();
        auto answers = std::make_shared<std::deque<QString>>(std::deque<QString>{c.path});
        EXPECT_FALSE(s.ChooseLinkFile(Chooser(answers))) << c.path.toStdString();
        EXPECT_EQ(m_host.Texts(), QStringList{c.message}) << c.path.toStdString();
        EXPECT_EQ(s.AllFontsText(), State::kNone);
        EXPECT_FALSE(s.Modified());
    }
}

// What stands at a chosen path is looked at without waiting on it: a folder, the
// user's font folder itself (a file by its name would hide the user's fonts), a
// named pipe (or a link to one), a socket and a link to nothing are refused, each at
// once; the name typed without its extension is taken with ".tte".
TEST_F(LinkGaijiTest, RefusesWhatIsNoRegularFileAtOnce)
{
    const QString fonts = EudcFontsFolder();
    ASSERT_FALSE(fonts.isEmpty());
    // The first case needs this folder to be missing, whatever an earlier test left behind.
    QDir(fonts).removeRecursively();   // the tests' home, shared with other tests
    const notfiles::NotFiles n(m_folder);
    // A constructor cannot stop the test with an ASSERT, so a failure recorded while the pipe,
    // socket and links were made is caught here, before the cases rely on them.
    ASSERT_FALSE(HasFailure());
    const QString& pipe = n.pipe;
    const QString invalid = QStringLiteral("無効なファイルです。");
    struct Case {
        const char* what;
        QString chosen;
        QString message;
    };
    const Case cases[] = {
        {"the font folder, missing", fonts, QStringLiteral("他のファイル名を設定してください。")},
        {"a named pipe", pipe, invalid},
        {"a named pipe, typed without .tte", m_folder + QStringLiteral("/pipe"), invalid},
        {"a link to a named pipe", n.toPipe, invalid},
        {"a socket", n.socket, invalid},
        {"a link to nothing", n.dangling, invalid},
        {"a folder", m_folder, invalid},
    };
    for (const int kind : {0, 1}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (kind == 0 ? ", all fonts" : ", one font"));
            State s({QStringLiteral("A")}, {}, DefaultEudcFilePath(), kind);
            s.SelectRow(0);
            m_host.m_messages.clear();
            auto answers = std::make_shared<std::deque<QString>>(std::deque<QString>{c.chosen});
            // Starts as true so that the check below fails if the choice never ran to its end.
            bool taken = true;
            // Opening a named pipe for reading blocks until someone writes to it. A check that
            // simply opened the chosen path would hang here, so the choice runs under a probe that
            // notices the wait.
            EXPECT_TRUE(fifoprobe::ReturnsWithoutWaiting(pipe, [&] { taken = s.ChooseLinkFile(Chooser(answers)); }));
            EXPECT_FALSE(taken);
            EXPECT_EQ(m_host.Texts(), QStringList{c.message});
            EXPECT_FALSE(s.Modified());
            EXPECT_EQ(kind == 0 ? s.AllFontsText() : s.Rows()[0].link, State::kNone);
        }
    }
    // The font folder is refused as well once it exists (then as a folder too).
    ASSERT_TRUE(QDir().mkpath(fonts));
    State s({}, {}, DefaultEudcFilePath(), 0);
    m_host.m_messages.clear();
    // The trailing slash must not keep the path from being recognised as the font folder: the
    // message is the folder's own, not the general one for invalid files.
    auto answers = std::make_shared<std::deque<QString>>(std::deque<QString>{fonts + u'/'});
    EXPECT_FALSE(s.ChooseLinkFile(Chooser(answers)));
    EXPECT_EQ(m_host.Texts(), QStringList{QStringLiteral("他のファイル名を設定してください。")});
    // Nothing waited on the pipe, and nothing was made through the link to nothing.
    EXPECT_EQ(FileTypeAt(pipe), KvFileType::namedPipe);
    EXPECT_EQ(FileTypeAt(n.dangling), KvFileType::danglingLink);
}

// A name typed without an extension is taken with ".tte"; one with an extension, and
// a folder (to be refused), keep their names.
TEST_F(LinkGaijiTest, ANameWithoutExtensionGetsTte)
{
    ASSERT_TRUE(QDir().mkpath(m_folder + QStringLiteral("/v1.2")));
    const QString cwd = QDir::currentPath();
    struct Case {
        QString typed;
        QString taken;
    };
    // Only a dot inside the last part of the path, with something after it, counts as an
    // extension. So "mine." becomes "mine.tte" without a doubled dot, the leading dot of ".hidden"
    // does not count, and the dot in the folder "v1.2" does not stop "mine" from getting its
    // ending. "./x/../mine" is also tidied to "mine.tte", though no folder x exists, and a
    // relative name is completed from the current folder.
    const Case cases[] = {
        {m_folder + QStringLiteral("/mine"), m_folder + QStringLiteral("/mine.tte")},
        {m_folder + QStringLiteral("/mine."), m_folder + QStringLiteral("/mine.tte")},
        {m_folder + QStringLiteral("/.hidden"), m_folder + QStringLiteral("/.hidden.tte")},
        {m_folder + QStringLiteral("/v1.2/mine"), m_folder + QStringLiteral("/v1.2/mine.tte")},
        {m_folder + QStringLiteral("/mine.TTE"), m_folder + QStringLiteral("/mine.TTE")},
        {m_folder + QStringLiteral("/mine.bin"), m_folder + QStringLiteral("/mine.bin")},
        {m_folder + QStringLiteral("/v1.2"), m_folder + QStringLiteral("/v1.2")},
        {m_folder + QStringLiteral("/./x/../mine"), m_folder + QStringLiteral("/mine.tte")},
        {QStringLiteral("relative"), QDir::cleanPath(cwd + QStringLiteral("/relative.tte"))},
    };
    for (const Case& c : cases)
        EXPECT_EQ(State::WithGaijiExtension(c.typed), c.taken) << c.typed.toStdString();

    // Taken so by the file choice, in both kinds.
    State s({QStringLiteral("A")}, {}, DefaultEudcFilePath(), 1);
    s.SelectRow(0);
    // The answers are used in this order: the first goes to the selected row, the second, after
    // the switch to kind 0, to the link for all fonts.
    auto answers = std::make_shared<std::deque<QString>>(
        std::deque<QString>{m_folder + QStringLiteral("/row"), m_folder + QStringLiteral("/all")});
    ASSERT_TRUE(s.ChooseLinkFile(Chooser(answers)));
    EXPECT_EQ(s.Rows()[0].link, m_folder + QStringLiteral("/row.tte"));
    s.SetLinkKind(0);
    ASSERT_TRUE(s.ChooseLinkFile(Chooser(answers)));
    EXPECT_EQ(s.AllFontsText(), m_folder + QStringLiteral("/all.tte"));
}

// The file choice proposes a file, never a folder: the current link's file, or the
// default gaiji file's name in the user's font folder (also on the OK path that asks
// for another file than the missing default one).
TEST_F(LinkGaijiTest, TheFileChoiceProposesAFile)
{
    const QString fonts = EudcFontsFolder();
    const QString fresh = fonts + QStringLiteral("/EUDC.TTE");
    QStringList proposals;
    // Notes the proposed path and then gives no file, so the states keep their links and every
    // call adds exactly one entry.
    const State::ChooseFile record = [&](const QString&, const QString&, const QString& proposed) {
        proposals << proposed;
        return std::optional<QString>();
    };
    // Row A has no link, B links to an existing file, and C links into a folder that does not
    // exist. Only B's own file can be proposed; A and C fall back to the default name.
    State rows({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")},
               {{QStringLiteral("B"), m_font}, {QStringLiteral("C"), QStringLiteral("/no/such/folder/c.tte")}},
               DefaultEudcFilePath(), 1);
    for (int row = 0; row < 3; ++row) {
        rows.SelectRow(row);
        rows.ChooseLinkFile(record);
    }
    State all({}, {}, DefaultEudcFilePath(), 0);
    all.ChooseLinkFile(record);
    State linked({}, {{kSystemDefaultEudcFace, m_font}}, DefaultEudcFilePath(), 0);
    linked.ChooseLinkFile(record);
    State missingDefault({}, {{kSystemDefaultEudcFace, DefaultEudcFilePath()}}, DefaultEudcFilePath(), 0);
    missingDefault.ChooseLinkFile(record);
    // Yes to the question about the missing default file makes Ok go on to the file choice. The
    // recorder gives none, so Ok fails, but the proposal has been noted.
    m_host.Answer(KvHost::IdYes);
    EXPECT_FALSE(missingDefault.Ok(record));
    // Seven proposals in call order: rows A, B and C, all fonts without a link, all fonts with
    // one, then the missing default twice, from the direct choice and from Ok.
    EXPECT_EQ(proposals, (QStringList{fresh, m_font, fresh, fresh, m_font, fresh, fresh}));

    // Something else where the font folder belongs: the proposal goes to the home folder.
    QDir(fonts).removeRecursively();
    // Only the parent is made, so that a plain file can take the folder's own name.
    ASSERT_TRUE(QDir().mkpath(QFileInfo(fonts).absolutePath()));
    QFile blocker(fonts);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    EXPECT_EQ(all.NewFileProposal(), QDir::homePath() + QStringLiteral("/EUDC.TTE"));
    // The font folder is shared with other tests, and a file left in its place would keep them
    // from making it.
    QFile::remove(fonts);
}

// Choosing a new file for B takes away the one chosen for A, and a message names the typeface and
// file that lose their link. At most one new file is therefore left to create when the links are
// carried out.
TEST_F(LinkGaijiTest, OnlyOneRowHoldsANewFile)
{
    State s({QStringLiteral("A"), QStringLiteral("B")}, {}, DefaultEudcFilePath(), 1);
    auto answers = std::make_shared<std::deque<QString>>(
        std::deque<QString>{m_folder + QStringLiteral("/a.tte"), m_folder + QStringLiteral("/b.tte")});
    s.SelectRow(0);
    ASSERT_TRUE(s.ChooseLinkFile(Chooser(answers)));
    s.SelectRow(1);
    ASSERT_TRUE(s.ChooseLinkFile(Chooser(answers)));
    EXPECT_EQ(s.Rows()[0].link, State::kNone);
    EXPECT_EQ(s.Rows()[1].link, m_folder + QStringLiteral("/b.tte"));
    EXPECT_EQ(m_host.Texts(), QStringList{QStringLiteral("すでに指定されている フォント：A\nリンクファイル：%1はリンクが解除されます。")
                                              .arg(m_folder + QStringLiteral("/a.tte"))});
    // A new file chosen here is not asked about again at OK.
    m_host.m_messages.clear();
    ASSERT_TRUE(s.Ok({}));
    EXPECT_TRUE(m_host.Texts().isEmpty());
    EXPECT_EQ(s.ChosenFace(), QStringLiteral("B"));
    // A keeps its entry in the result, with an empty path, instead of dropping out of the table.
    ASSERT_EQ(s.ResultTable().size(), 2u);
    EXPECT_EQ(s.ResultTable()[0].m_strFilePath, QString());
}

// Unlike a new file chosen in the dialog, a stored link whose file has gone makes Ok ask first. No
// keeps the dialog open; Yes accepts the missing path as the file to create.
TEST_F(LinkGaijiTest, AStoredLinkToAMissingFileAsksBeforeClosing)
{
    const QString missing = m_folder + QStringLiteral("/gone.tte");
    State s({QStringLiteral("A")}, {{QStringLiteral("A"), missing}}, DefaultEudcFilePath(), 1);
    s.SelectRow(0);
    EXPECT_TRUE(s.OkEnabled());
    m_host.Answer(KvHost::IdNo);
    EXPECT_FALSE(s.Ok({}));
    // value() gives an empty string when there is no such message, so a missing question shows as
    // a failed comparison and not as an access out of range.
    EXPECT_EQ(m_host.Texts().value(0),
              QStringLiteral("ファイル：%1\nは存在しません。\n新規ファイルとして作成しますか？").arg(missing));
    m_host.Answer(KvHost::IdYes);
    EXPECT_TRUE(s.Ok({}));
    EXPECT_EQ(s.ChosenPath(), missing);
}

TEST_F(LinkGaijiTest, AllFontsWithTheDefaultFileMissing)
{
    // Unlinking shows "なし" without a question.
    State s({}, {{kSystemDefaultEudcFace, m_font}}, DefaultEudcFilePath(), 0);
    EXPECT_TRUE(s.UnlinkEnabled());
    s.Unlink();
    EXPECT_EQ(s.AllFontsText(), State::kNone);
    EXPECT_TRUE(m_host.Texts().isEmpty());
    EXPECT_TRUE(s.OkEnabled());   // modified

    // The default path itself: OK asks for another file, refuses the default again.
    State d({}, {{kSystemDefaultEudcFace, DefaultEudcFilePath()}}, DefaultEudcFilePath(), 0);
    auto answers = std::make_shared<std::deque<QString>>(std::deque<QString>{DefaultEudcFilePath()});
    // One call to Ok goes through the question, the file choice and the refusal of the chosen
    // path, which leaves two messages in that order.
    EXPECT_FALSE(d.Ok(Chooser(answers)));
    EXPECT_EQ(m_host.Texts().value(0), QStringLiteral("EUDC.TTEは存在しません。別の新規ファイルで作成しますか？"));
    EXPECT_EQ(m_host.Texts().value(1), QStringLiteral("他のファイル名を設定してください。"));
    // The queue is empty by now. The chooser made below shares it, so the next Ok, which still
    // finds the default path, receives this file.
    answers->push_back(m_folder + QStringLiteral("/other.tte"));
    EXPECT_TRUE(d.Ok(Chooser(answers)));
    EXPECT_EQ(d.AllFontsPath(), m_folder + QStringLiteral("/other.tte"));
}

TEST_F(LinkGaijiTest, WithoutJapaneseTypefacesAChosenFontCannotBeConfirmed)
{
    State s({}, {}, DefaultEudcFilePath(), 1);
    EXPECT_FALSE(s.OkEnabled());
    EXPECT_FALSE(s.ChooseEnabled());
    // Ok refuses by itself, so the rule does not rest on the disabled button alone.
    EXPECT_FALSE(s.Ok({}));
}

TEST_F(LinkGaijiTest, DialogDoubleClickOnALinkedRowConfirms)
{
    CSelectLinkGaijiFileDlg dlg({QStringLiteral("A"), QStringLiteral("B")}, {{QStringLiteral("B"), m_font}}, 1, 2,
                                nullptr);
    dlg.show();
    // The row's rectangle and the delivery of mouse events need a window that is laid out and on
    // the screen.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    QTreeWidget* list = dlg.List();
    QTreeWidgetItem* b = list->findItems(QStringLiteral("B"), Qt::MatchExactly).value(0);
    ASSERT_NE(b, nullptr);
    list->setCurrentItem(b);
    EXPECT_TRUE(shelltest::ControlById<QPushButton>(&dlg, 4)->isEnabled());
    // visualItemRect counts from the viewport, which is why the clicks go to the viewport and not
    // to the list itself.
    const QPoint at = list->visualItemRect(b).center();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(dlg.State().ChosenPath(), m_font);
}

// The dialog cannot be made lower than 300 pixels, and at closing, whichever way,
// both columns' sort directions are stored, also that of the column not sorted by.
TEST_F(LinkGaijiTest, DialogKeepsItsLeastHeightAndStoresBothSortDirectionsAtClosing)
{
    namespace ids = kvsettings::linkgaijidlg;
    // Sort directions stored by another test would change the values expected after the first
    // closing.
    RegDeleteSection(kvsettings::kSectionLinkGaijiDlg);
    const QStringList faces = {QStringLiteral("A"), QStringLiteral("B")};
    {
        CSelectLinkGaijiFileDlg dlg(faces, {{QStringLiteral("B"), m_font}}, 1, 2, nullptr);
        dlg.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
        // Asks for far less than the limit; the window must stop at 300 pixels scaled to the
        // screen's resolution.
        dlg.resize(dlg.width(), 100);
        QApplication::processEvents();
        EXPECT_EQ(dlg.height(), CScreenDpi::ScaleY(300));
        EXPECT_TRUE(dlg.close());   // the window's close button
    }
    // Neither 0 nor 1, so a read that left the variable untouched could not pass for a stored
    // direction.
    uint32_t up = 7;
    ASSERT_TRUE(RegReadDWORD(kvsettings::kSectionLinkGaijiDlg, ids::kSortUpFilePath.name, up));
    EXPECT_EQ(up, 0u);
    ASSERT_TRUE(RegReadDWORD(kvsettings::kSectionLinkGaijiDlg, ids::kSortUpFaceName.name, up));
    EXPECT_EQ(up, 1u);

    CSelectLinkGaijiFileDlg dlg(faces, {{QStringLiteral("B"), m_font}}, 1, 2, nullptr);
    dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    QHeaderView* header = dlg.List()->header();
    auto clickHeader = [&](int column) {
        // Clicks a few pixels inside the section, because its very edge serves to drag the column
        // width.
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(column) + 5, header->height() / 2));
    };
    clickHeader(1);
    ASSERT_EQ(header->sortIndicatorSection(), 1);
    // The direction is read from the header instead of assumed, as the click may have turned it
    // either way.
    const bool fileUp = header->sortIndicatorOrder() == Qt::AscendingOrder;
    // Sorting by the other column makes the header forget the file column's direction, so what is
    // stored at closing must come from the dialog's own record.
    clickHeader(0);
    ASSERT_EQ(header->sortIndicatorSection(), 0);
    // Escape cancels the dialog, and the sort settings must be stored all the same.
    QTest::keyClick(&dlg, Qt::Key_Escape);
    EXPECT_EQ(dlg.result(), QDialog::Rejected);
    ASSERT_TRUE(RegReadDWORD(kvsettings::kSectionLinkGaijiDlg, ids::kSortUpFilePath.name, up));
    EXPECT_EQ(up, fileUp ? 1u : 0u);
    EXPECT_EQ(ReadSettingOrDefault(ids::kSortColumn), 0u);
}

TEST_F(LinkGaijiTest, CarryingOutCreatesTheFileAndWritesTheLinks)
{
    const QString fresh = m_folder + QStringLiteral("/fresh.tte");
    State s({QStringLiteral("IPAGothic")}, {}, DefaultEudcFilePath(), 1);
    auto answers = std::make_shared<std::deque<QString>>(std::deque<QString>{fresh});
    s.SelectRow(0);
    ASSERT_TRUE(s.ChooseLinkFile(Chooser(answers)));
    ASSERT_TRUE(s.Ok({}));
    const KvGaijiOutcome out = CarryOutGaijiLinks(s, 0, QString());
    EXPECT_TRUE(out.created);
    EXPECT_EQ(out.openPath, fresh);
    EXPECT_EQ(out.typeface, QStringLiteral("IPAGothic"));
    EXPECT_TRUE(FileBeginsAsTrueType(fresh));
    EXPECT_EQ(GetEudcFilePath(QStringLiteral("IPAGothic")), fresh);

    // A file that cannot be made: the message, and no link written.
    State t({QStringLiteral("X")}, {}, DefaultEudcFilePath(), 1);
    // The parent folder is missing, yet both the choice and Ok accept the path. The failure shows
    // only when the file is to be made.
    const QString bad = m_folder + QStringLiteral("/no/such/folder.tte");
    auto more = std::make_shared<std::deque<QString>>(std::deque<QString>{bad});
    t.SelectRow(0);
    ASSERT_TRUE(t.ChooseLinkFile(Chooser(more)));
    ASSERT_TRUE(t.Ok({}));
    m_host.m_messages.clear();
    const KvGaijiOutcome failed = CarryOutGaijiLinks(t, 2, QString());
    EXPECT_TRUE(failed.createFailed);
    EXPECT_EQ(m_host.Texts(), QStringList{QStringLiteral("ファイル%1の作成に失敗しました。").arg(bad)});
    EXPECT_EQ(GetEudcFilePath(QStringLiteral("X")), QString());
}

TEST_F(LinkGaijiTest, TheCommandMakesLinksAndOpensTheFileInGaijiMode)
{
    KV_REQUIRE(fontwrite::CheckersInstalled()) << "ots-sanitize missing";
    shelltest::Shell s;
    KvSystemFontResources resources;
    // The resources are a local object, so the previous ones are put back below, before it goes
    // out of scope.
    KvFontResources* previous = SetFontResources(&resources);
    const QString fresh = m_folder + QStringLiteral("/made by command.tte");
    RegWriteDWORD(kvsettings::kGaijiFontKind.section, kvsettings::kGaijiFontKind.name, 1);
    int seen = 0;
    // Must be set up before the command runs: Execute returns only once the modal dialog has
    // closed, so the dialog has to be worked from inside its own event loop.
    shelltest::WhenModal<CSelectLinkGaijiFileDlg>(
        [fresh](CSelectLinkGaijiFileDlg* d) {
            QTreeWidgetItem* row = d->List()->findItems(QStringLiteral("IPAゴシック"), Qt::MatchExactly).value(0);
            if (!row) {
                ADD_FAILURE() << "IPA Gothic is no row";
                // Without closing the dialog here its loop would go on, and the test would hang
                // instead of failing.
                d->reject();
                return;
            }
            d->List()->setCurrentItem(row);
            // Stands in for the file dialog, which would open a second modal window when button 3
            // is clicked.
            d->SetFileChooser(
                [fresh](const QString&, const QString&, const QString&) { return std::optional<QString>(fresh); });
            shelltest::ControlById<QPushButton>(d, 3)->click();
            shelltest::ControlById<QPushButton>(d, 1)->click();
        },
        &seen);
    ASSERT_TRUE(CommandRouter().Execute(kvcmd::kFileGaiji));
    shelltest::Shell::Settle();
    SetFontResources(previous);
    // The dialog appeared exactly once. Zero would mean that the steps above never ran.
    EXPECT_EQ(seen, 1);
    // On failure the host's messages are printed, since they may tell why no file was made.
    ASSERT_TRUE(QFileInfo::exists(fresh)) << m_host.Texts().join(u'\n').toStdString();
    EXPECT_EQ(fontwrite::RunOts(fresh).exitCode, 0);
    EXPECT_EQ(GetEudcFilePath(QStringLiteral("IPAゴシック")), fresh);
    EXPECT_TRUE(s.frame->m_bGaijiMode);
    EXPECT_TRUE(s.frame->m_bGaijiFileCreated);
    EXPECT_EQ(s.frame->m_strGaijiTypeface, QStringLiteral("IPAゴシック"));
    ASSERT_EQ(s.tmpl->Documents().size(), 1u);
    auto* doc = dynamic_cast<KvFontDocument*>(s.tmpl->Documents().front().get());
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(doc->Doc().GetPathName(), fresh);
    // OpenEUDC: no face, a face without a link, the linked one.
    EXPECT_EQ(OpenEudc(*s.frame, QString()), 2);
    EXPECT_EQ(OpenEudc(*s.frame, QStringLiteral("FreeSans")), 1);
}

} // namespace
