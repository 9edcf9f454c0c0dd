// A font lives as long as a window shows it, on the offscreen platform: closing the
// last outline window of a modified font asks whether to save (はい saves, いいえ drops
// the edits, キャンセル keeps the window), the font then closes with its windows, and
// a font that is open already comes forward when it is opened again. The Window menu
// names the open windows; the keys step through them and close the active one.

#include "document/kanveldoc.h"
#include "editview/kanvelview.h"
#include "platform/host.h"
#include "shell/childframe.h"
#include "shell/fontdocument.h"
#include "shell/mainframe.h"
#include "shell/mainmenus.h"
#include "shell/myapp.h"
#include "shell/outlinewindows.h"

#include "ipafonts.h"
#include "require.h"
#include "shellfixture.h"
#include "testenv.h"
#include "testfiles.h"

#include <QAction>
#include <QFile>
#include <QFileInfo>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using ipafonts::kIpaGothic;
using shelltest::Shell;

KvCharRequest U(int code)
{
    return {code, 0, kCodeTypeUnicode, false};
}

// A copy of IPA Gothic the test may write.
QString WritableIpag()
{
    const QString path = testenv::MakeTempDir(QStringLiteral("lifetime")) + QStringLiteral("/ipag.ttf");
    EXPECT_TRUE(QFile::copy(kIpaGothic, path));
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    return path;
}

// Moves the first point of the active window's character, as a drag does.
void MovePoint(Shell& s)
{
    CKanvelView* view = s.Active()->GetActiveOutlineView();
    CCharData& c = view->CurrentChar();
    ASSERT_FALSE(c.m_arrPoints.empty());
    c.m_arrPoints[0].x += 40;
    c.m_bModified = 1;
}

bool IsOpen(Shell& s, KvFontDocument* font)
{
    return s.app.DocManager().IsOpen(font);
}

} // namespace

TEST(DocumentLifetime, ClosingTheLastWindowOfAModifiedFontAsksAndTheFontGoesWithIt)
{
    KV_REQUIRE(QFileInfo::exists(kIpaGothic)) << "the IPA font is not installed";
    Shell s;
    const QString path = WritableIpag();
    const QByteArray original = testfiles::ReadAll(path);
    auto* font = dynamic_cast<KvFontDocument*>(s.app.OpenDocumentFile(path));
    ASSERT_NE(font, nullptr);
    ASSERT_TRUE(OpenCharInEditor(*font, true, U(0x6F22)));
    ASSERT_EQ(s.FrameCount(), 2);
    MovePoint(s);

    // Another window still shows the font: no question.
    s.Active()->SubWindow()->close();
    Shell::Settle();
    EXPECT_EQ(s.FrameCount(), 1);
    EXPECT_TRUE(s.host.m_messages.empty());
    ASSERT_TRUE(IsOpen(s, font));
    EXPECT_TRUE(font->Doc().IsModified());

    // The last one asks; キャンセル keeps it, and it can be closed again.
    for (int round = 0; round < 2; ++round) {
        s.host.Answer(KvHost::IdCancel);
        EXPECT_FALSE(s.Active()->SubWindow()->close());
        Shell::Settle();
        ASSERT_EQ(s.FrameCount(), 1);
        ASSERT_TRUE(IsOpen(s, font));
    }
    ASSERT_EQ(s.host.m_messages.size(), 2u);
    EXPECT_EQ(s.host.m_messages[0].text, QStringLiteral("ipag.ttf への変更を保存しますか?"));
    EXPECT_EQ(s.host.m_messages[0].buttons, KvHost::Buttons::YesNoCancel);

    // いいえ: the window and the font go, the file stays as it was, and the main
    // window is the program's again: one font may be opened here.
    s.host.Answer(KvHost::IdNo);
    s.Active()->SubWindow()->close();
    Shell::Settle();
    EXPECT_EQ(s.FrameCount(), 0);
    EXPECT_TRUE(s.tmpl->Documents().empty());
    EXPECT_EQ(s.frame->m_pOutlineDoc, nullptr);
    EXPECT_EQ(s.frame->windowTitle(), QStringLiteral("Kanvel"));
    EXPECT_EQ(testfiles::ReadAll(path), original);

    // Opened again, edited, closed with はい: saved, then closed.
    font = dynamic_cast<KvFontDocument*>(s.app.OpenDocumentFile(path));
    ASSERT_NE(font, nullptr);
    ASSERT_EQ(s.FrameCount(), 1);
    MovePoint(s);
    s.host.Answer(KvHost::IdYes);
    s.Active()->SubWindow()->close();
    Shell::Settle();
    EXPECT_EQ(s.FrameCount(), 0);
    EXPECT_TRUE(s.tmpl->Documents().empty());
    EXPECT_NE(testfiles::ReadAll(path), original);
}

TEST(DocumentLifetime, ASaveThatDoesNotHappenKeepsTheWindow)
{
    KV_REQUIRE(QFileInfo::exists(kIpaGothic)) << "the IPA font is not installed";
    Shell s;
    // A font the program may not write in place offers Save As: cancelling that
    // dialog keeps the window and the edits.
    auto* font = s.OpenIpag();
    ASSERT_NE(font, nullptr);
    MovePoint(s);
    s.host.Answer(KvHost::IdYes);
    s.Active()->SubWindow()->close();
    Shell::Settle();
    ASSERT_EQ(s.host.m_saveDialogs.size(), 1u);
    EXPECT_EQ(s.FrameCount(), 1);
    EXPECT_TRUE(IsOpen(s, font));
    EXPECT_TRUE(font->Doc().IsModified());

    // Given a name, it saves there and closes.
    const QString target = testenv::MakeTempDir(QStringLiteral("saveas")) + QStringLiteral("/copy.ttf");
    s.host.Answer(KvHost::IdYes);
    s.host.m_saveAnswers.push_back(target);
    s.Active()->SubWindow()->close();
    Shell::Settle();
    EXPECT_EQ(s.FrameCount(), 0);
    EXPECT_TRUE(s.tmpl->Documents().empty());
    EXPECT_TRUE(QFileInfo::exists(target));
}

TEST(DocumentLifetime, OpeningAnOpenFontBringsItsWindowForward)
{
    KV_REQUIRE(QFileInfo::exists(kIpaGothic)) << "the IPA font is not installed";
    Shell s;
    KvFontDocument* font = s.OpenIpag();
    ASSERT_NE(font, nullptr);
    CChildFrame* first = s.Active();
    ASSERT_TRUE(OpenCharInEditor(*font, true, U(0x6F22)));
    CChildFrame* second = s.Active();
    ASSERT_NE(first, second);
    first->SubWindow()->showMinimized();
    s.frame->MdiClient()->setActiveSubWindow(first->SubWindow());
    s.frame->MdiClient()->setActiveSubWindow(second->SubWindow());

    // The window used last comes forward; nothing else opens.
    EXPECT_EQ(s.app.OpenDocumentFile(kIpaGothic), font);
    EXPECT_EQ(s.FrameCount(), 2);
    EXPECT_EQ(s.Active(), second);
    s.frame->MdiClient()->setActiveSubWindow(first->SubWindow());
    s.frame->MdiClient()->setActiveSubWindow(nullptr);
    EXPECT_EQ(s.app.OpenDocumentFile(kIpaGothic), font);
    EXPECT_EQ(s.Active(), first);
    EXPECT_FALSE(first->SubWindow()->isMinimized());
    EXPECT_EQ(s.tmpl->Documents().size(), 1u);
}

TEST(DocumentLifetime, TheWindowMenuNamesTheOpenWindowsAndTheKeysStepThroughThem)
{
    KV_REQUIRE(QFileInfo::exists(kIpaGothic)) << "the IPA font is not installed";
    Shell s;
    KvFontDocument* font = s.OpenIpag();
    ASSERT_NE(font, nullptr);
    ASSERT_TRUE(OpenCharInEditor(*font, true, U(0x6F22)));
    ASSERT_TRUE(OpenCharInEditor(*font, true, U(0x5B57)));
    ASSERT_EQ(s.FrameCount(), 3);
    Shell::Settle();

    QMenu* menu = shelltest::MenuNamed(s.frame->menuBar(), QString::fromUtf8(kWindowMenuTitle));
    ASSERT_NE(menu, nullptr);
    // Twice: the list is made anew each time the menu opens.
    QStringList listed;
    for (int round = 0; round < 2; ++round) {
        emit menu->aboutToShow();
        listed.clear();
        for (QAction* a : menu->actions()) {
            if (a->text().startsWith(QLatin1Char('&')) && a->isCheckable())
                listed << a->text() + (a->isChecked() ? QStringLiteral(" *") : QString());
        }
    }
    EXPECT_EQ(listed, (QStringList{QStringLiteral("&1 あ (U+3042)"), QStringLiteral("&2 漢 (U+6F22)"),
                                   QStringLiteral("&3 字 (U+5B57) *")}));
    // Choosing an item activates its window.
    for (QAction* a : menu->actions()) {
        if (a->text() == QStringLiteral("&1 あ (U+3042)"))
            a->trigger();
    }
    EXPECT_EQ(s.Active()->GetActiveOutlineView()->GetCurrentCode(), 0x3042);

    // Ctrl+F6 and Ctrl+Tab step forward, with Shift back, whatever has the focus.
    s.frame->activateWindow();
    const auto press = [&](int key, Qt::KeyboardModifiers modifiers) {
        QWidget* focus = QApplication::focusWidget() ? QApplication::focusWidget() : s.frame;
        QTest::keyClick(focus, Qt::Key(key), modifiers);
        return s.Active()->GetActiveOutlineView()->GetCurrentCode();
    };
    EXPECT_EQ(press(Qt::Key_F6, Qt::ControlModifier), 0x6F22);
    EXPECT_EQ(press(Qt::Key_Tab, Qt::ControlModifier), 0x5B57);
    EXPECT_EQ(press(Qt::Key_F6, Qt::ControlModifier | Qt::ShiftModifier), 0x6F22);
    EXPECT_EQ(press(Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier), 0x3042);
    // Ctrl+F4 closes the active one (あ), whichever windows there are besides.
    press(Qt::Key_F4, Qt::ControlModifier);
    Shell::Settle();
    std::vector<int> left;
    for (CChildFrame* frame : OutlineFramesOf(*font))
        left.push_back(frame->GetActiveOutlineView()->GetCurrentCode());
    EXPECT_EQ(left, (std::vector<int>{0x6F22, 0x5B57}));
}
