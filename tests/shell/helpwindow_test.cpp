// The program's own help window: opened at a topic it shows that topic's heading (in
// its title and its contents) scrolled into view, goes back and forward through the
// topics seen, and hands the page to the desktop's browser on request, saying why
// and where the manual is when no browser can take it.

#include "shell/helpwindow.h"
#include "shell/mainframe.h"

#include "fakehost.h"
#include "scopedenvironment.h"
#include "testenv.h"
#include "testfiles.h"
#include "waitallowance.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QScrollBar>
#include <QTest>
#include <QTextBrowser>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

// A manual in the form the build writes it: headings carrying their anchor as id and
// as a named anchor, topics far enough apart that going to one scrolls.
QString WriteManual()
{
    QByteArray filler;
    for (int i = 0; i < 60; ++i)
        filler += "<p>本文の段落です。</p>\n";
    const QByteArray page =
        "<!DOCTYPE html>\n<html xmlns=\"http://www.w3.org/1999/xhtml\" lang=\"ja\">\n<head><meta charset=\"utf-8\" />"
        "<title>マニュアル</title></head>\n<body>\n"
        "<h1 id=\"top\"><a name=\"top\"></a>マニュアル</h1>\n<p><a href=\"#hid-2008b\">フォントの指定へ</a></p>\n"
        + filler + "<h1 id=\"reference\"><a name=\"reference\"></a>画面とダイアログ</h1>\n" + filler
        + "<h2 id=\"hid-20082\"><a name=\"hid-20082\"></a>文字指定</h2>\n<p>文字を開きます。</p>\n" + filler
        + "<h2 id=\"hid-2008b\"><a name=\"hid-2008b\"></a>フォントの指定</h2>\n<p>コレクションの中のフォント。</p>\n"
        + filler + "</body>\n</html>\n";
    const QString folder = testenv::MakeTempDir(QStringLiteral("help"));
    const QString path = folder + QStringLiteral("/index.html");
    EXPECT_TRUE(testfiles::WriteFile(path, page));
    return QFileInfo(path).canonicalFilePath();
}

QAction* ActionNamed(const CHelpWindow& window, const QString& text)
{
    for (QAction* action : window.findChildren<QAction*>()) {
        if (action->text() == text)
            return action;
    }
    return nullptr;
}

QString CurrentContentsLine(const CHelpWindow& window)
{
    const QTreeWidgetItem* item = window.Contents()->currentItem();
    return item ? item->text(0) : QString();
}

}   // namespace

TEST(HelpWindow, OpensAtTheTopicAndGoesBackAndForward)
{
    const QString manual = WriteManual();
    CHelpWindow window;
    window.ShowTopic(HelpUrl(manual, 0x20082));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_EQ(window.Shown().fragment(), QStringLiteral("hid-20082"));
    EXPECT_EQ(window.TopicHeading(), QStringLiteral("文字指定"));
    EXPECT_EQ(window.windowTitle(), QStringLiteral("文字指定 - Kanvel ヘルプ"));
    EXPECT_EQ(CurrentContentsLine(window), QStringLiteral("文字指定"));
    EXPECT_GT(window.Browser()->verticalScrollBar()->value(), 0) << "the topic was not scrolled to";
    // The contents: the two chapters, the topics under the second.
    ASSERT_EQ(window.Contents()->topLevelItemCount(), 2);
    EXPECT_EQ(window.Contents()->topLevelItem(1)->childCount(), 2);

    // A second topic in the same window, then back and forward.
    window.ShowTopic(HelpUrl(manual, 0x2008b));
    EXPECT_EQ(window.windowTitle(), QStringLiteral("フォントの指定 - Kanvel ヘルプ"));
    QAction* back = ActionNamed(window, QStringLiteral("戻る"));
    QAction* forward = ActionNamed(window, QStringLiteral("進む"));
    ASSERT_TRUE(back && forward);
    ASSERT_TRUE(back->isEnabled());
    back->trigger();
    EXPECT_EQ(window.Shown().fragment(), QStringLiteral("hid-20082"));
    EXPECT_EQ(CurrentContentsLine(window), QStringLiteral("文字指定"));
    ASSERT_TRUE(forward->isEnabled());
    forward->trigger();
    EXPECT_EQ(window.TopicHeading(), QStringLiteral("フォントの指定"));

    // A line of the contents goes to its section; 目次 to the page's top.
    QTreeWidgetItem* start = window.Contents()->topLevelItem(0);
    emit window.Contents()->itemActivated(start, 0);
    EXPECT_EQ(window.Shown().fragment(), QStringLiteral("top"));
    ASSERT_NE(ActionNamed(window, QStringLiteral("目次")), nullptr);
    window.ShowTopic(HelpUrl(manual, 0x2008b));
    ActionNamed(window, QStringLiteral("目次"))->trigger();
    EXPECT_TRUE(window.Shown().fragment().isEmpty());
    EXPECT_EQ(window.Browser()->verticalScrollBar()->value(), 0);
    EXPECT_EQ(window.windowTitle(), QStringLiteral("マニュアル - Kanvel ヘルプ"));
}

// ブラウザで開く hands the page shown, at its topic, to the desktop's browser; with
// none, the user is told so at once, with the manual's file.
TEST(HelpWindow, OpenInTheBrowserPassesTheTopicOrSaysWhereTheManualIs)
{
    const QString manual = WriteManual();
    const QString root = testenv::MakeTempDir(QStringLiteral("desktop"));
    const QString bin = root + QStringLiteral("/bin");
    ASSERT_TRUE(QDir().mkpath(bin));
    shelltest::ScopedEnvironment env{{"PATH", bin}, {"XDG_CONFIG_HOME", root}, {"XDG_CONFIG_DIRS", root},
                                     {"XDG_DATA_HOME", root}, {"XDG_DATA_DIRS", root}};
    FakeHost host;
    CHelpWindow window;
    window.ShowTopic(HelpUrl(manual, 0x2008b));
    QAction* browser = ActionNamed(window, QStringLiteral("ブラウザで開く"));
    ASSERT_NE(browser, nullptr);

    browser->trigger();
    EXPECT_EQ(host.Texts(), QStringList{QStringLiteral("ヘルプを起動できませんでした。\n原因：ヘルプを表示するプログラム"
                                                       "（ウェブブラウザ）がありません。\nマニュアルのファイル：")
                                        + manual});

    host.m_messages.clear();
    const QString script = bin + QStringLiteral("/x-www-browser");
    ASSERT_TRUE(testfiles::WriteFile(script, "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$0.part\"\n"
                                             "/bin/mv \"$0.part\" \"$0.args\"\n"));
    QFile::setPermissions(script, QFile::permissions(script) | QFileDevice::ExeOwner);
    browser->trigger();
    EXPECT_TRUE(host.Texts().isEmpty()) << host.Texts().join(u'\n').toStdString();
    QElapsedTimer clock;
    clock.start();
    while (!QFileInfo::exists(script + QStringLiteral(".args")) && clock.elapsed() < testenv::Allowing(20000))
        QTest::qWait(20);
    QFile args(script + QStringLiteral(".args"));
    ASSERT_TRUE(args.open(QIODevice::ReadOnly)) << "the browser did not start";
    EXPECT_EQ(QString::fromUtf8(args.readAll()).trimmed(), HelpUrl(manual, 0x2008b).toString());
}

// Asked from a modal dialog (every ヘルプ button is in one) the window is not blocked
// by it: the user's keys reach the help window while the dialog stays open.
TEST(HelpWindow, AskedFromAModalDialogItTakesKeysWhileTheDialogIsOpen)
{
    const QString manual = WriteManual();
    QWidget owner;
    owner.show();
    auto* window = new CHelpWindow(&owner);
    QDialog dialog(&owner);
    bool shown = false, closedByKey = false;
    QTimer::singleShot(0, &dialog, [&] {
        window->ShowTopic(HelpUrl(manual, 0x20082));
        shown = QTest::qWaitForWindowExposed(window);
        // Through the window system, as a user's key comes: a blocked window drops it.
        QTest::keyClick(window->windowHandle(), Qt::Key_Escape);
        QApplication::processEvents();
        closedByKey = !window->isVisible();
        dialog.accept();
    });
    dialog.exec();
    ASSERT_TRUE(shown);
    EXPECT_TRUE(closedByKey) << "the dialog blocked the help window";
}
