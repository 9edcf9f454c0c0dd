// The gaiji link dialog's rules (as a state and through its widgets), carrying out
// its result, and the command 外字の作成 through the real main frame: the file made
// from the template (checked with ots-sanitize), linked, and opened in gaiji mode.

#include "shell/gaijicreation.h"
#include "shell/linkgaijidlg.h"
#include "shell/linkgaijistate.h"

#include "eudcfixture.h"
#include "fakehost.h"
#include "fontwritechecks.h"
#include "shellfixture.h"

#include "document/eudclinkfile.h"
#include "document/kanveldoc.h"
#include "document/templatefonts.h"
#include "framework/commandids.h"
#include "framework/commandrouter.h"
#include "platform/eudclinks.h"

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
    return [answers](const QString&, const QString&) -> std::optional<QString> {
        if (answers->empty())
            return std::nullopt;
        QString a = answers->front();
        answers->pop_front();
        return a;
    };
}

class LinkGaijiTest : public eudcfixture::EudcLinksTest {
protected:
    void SetUp() override
    {
        EudcLinksTest::SetUp();
        SetEudcCacheRefresher([](const QString&) {});
        SetProgramFolderForTemplates(testenv::BinaryDir());
        m_folder = testenv::MakeTempDir(QStringLiteral("linkdlg"));
        m_font = m_folder + QStringLiteral("/has.tte");
        QFile f(m_font);
        f.open(QIODevice::WriteOnly);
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

TEST_F(LinkGaijiTest, RefusesSystemFoldersTheMissingDefaultAndNonTrueTypeFiles)
{
    const QString otto = m_folder + QStringLiteral("/cff.otf");
    QFile f(otto);
    f.open(QIODevice::WriteOnly);
    f.write("OTTO");
    f.close();
    const QString tiny = m_folder + QStringLiteral("/tiny.tte");
    QFile t(tiny);
    t.open(QIODevice::WriteOnly);
    t.write("\0\1", 2);
    t.close();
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
        m_host.m_messages.clear();
        auto answers = std::make_shared<std::deque<QString>>(std::deque<QString>{c.path});
        EXPECT_FALSE(s.ChooseLinkFile(Chooser(answers))) << c.path.toStdString();
        EXPECT_EQ(m_host.Texts(), QStringList{c.message}) << c.path.toStdString();
        EXPECT_EQ(s.AllFontsText(), State::kNone);
        EXPECT_FALSE(s.Modified());
    }
}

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
    ASSERT_EQ(s.ResultTable().size(), 2u);
    EXPECT_EQ(s.ResultTable()[0].m_strFilePath, QString());
}

TEST_F(LinkGaijiTest, AStoredLinkToAMissingFileAsksBeforeClosing)
{
    const QString missing = m_folder + QStringLiteral("/gone.tte");
    State s({QStringLiteral("A")}, {{QStringLiteral("A"), missing}}, DefaultEudcFilePath(), 1);
    s.SelectRow(0);
    EXPECT_TRUE(s.OkEnabled());
    m_host.Answer(KvHost::IdNo);
    EXPECT_FALSE(s.Ok({}));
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
    EXPECT_FALSE(d.Ok(Chooser(answers)));
    EXPECT_EQ(m_host.Texts().value(0), QStringLiteral("EUDC.TTEは存在しません。別の新規ファイルで作成しますか？"));
    EXPECT_EQ(m_host.Texts().value(1), QStringLiteral("他のファイル名を設定してください。"));
    answers->push_back(m_folder + QStringLiteral("/other.tte"));
    EXPECT_TRUE(d.Ok(Chooser(answers)));
    EXPECT_EQ(d.AllFontsPath(), m_folder + QStringLiteral("/other.tte"));
}

TEST_F(LinkGaijiTest, WithoutJapaneseTypefacesAChosenFontCannotBeConfirmed)
{
    State s({}, {}, DefaultEudcFilePath(), 1);
    EXPECT_FALSE(s.OkEnabled());
    EXPECT_FALSE(s.ChooseEnabled());
    EXPECT_FALSE(s.Ok({}));
}

TEST_F(LinkGaijiTest, DialogDoubleClickOnALinkedRowConfirms)
{
    CSelectLinkGaijiFileDlg dlg({QStringLiteral("A"), QStringLiteral("B")}, {{QStringLiteral("B"), m_font}}, 1, 2,
                                nullptr);
    dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    QTreeWidget* list = dlg.List();
    QTreeWidgetItem* b = list->findItems(QStringLiteral("B"), Qt::MatchExactly).value(0);
    ASSERT_NE(b, nullptr);
    list->setCurrentItem(b);
    EXPECT_TRUE(shelltest::ControlById<QPushButton>(&dlg, 4)->isEnabled());
    const QPoint at = list->visualItemRect(b).center();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(dlg.State().ChosenPath(), m_font);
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
    KvFontResources* previous = SetFontResources(&resources);
    const QString fresh = m_folder + QStringLiteral("/made by command.tte");
    RegWriteDWORD(kvsettings::kGaijiFontKind.section, kvsettings::kGaijiFontKind.name, 1);
    int seen = 0;
    shelltest::WhenModal<CSelectLinkGaijiFileDlg>(
        [fresh](CSelectLinkGaijiFileDlg* d) {
            QTreeWidgetItem* row = d->List()->findItems(QStringLiteral("IPAゴシック"), Qt::MatchExactly).value(0);
            if (!row) {
                ADD_FAILURE() << "IPA Gothic is no row";
                d->reject();
                return;
            }
            d->List()->setCurrentItem(row);
            d->SetFileChooser([fresh](const QString&, const QString&) { return std::optional<QString>(fresh); });
            shelltest::ControlById<QPushButton>(d, 3)->click();
            shelltest::ControlById<QPushButton>(d, 1)->click();
        },
        &seen);
    ASSERT_TRUE(CommandRouter().Execute(kvcmd::kFileGaiji));
    shelltest::Shell::Settle();
    SetFontResources(previous);
    EXPECT_EQ(seen, 1);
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
