// Help where the user asks for it, shown in the program's help window at the topic of
// the place asked from: 外字のリンク's ヘルプ(&H), F1 in a dialog, Shift+F1 in a
// dialog and 状況依存のヘルプ followed by a click on a window.

#include "framework/commandids.h"
#include "framework/commandrouter.h"
#include "framework/dialogbuttons.h"
#include "framework/smallfontdialogs.h"
#include "shell/helpwindow.h"
#include "shell/linkgaijidlg.h"
#include "shell/mainframe.h"

#include "builtmanual.h"
#include "shellfixture.h"

#include <QApplication>
#include <QComboBox>
#include <QMdiArea>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>
#include <QWhatsThis>

#include <gtest/gtest.h>

#include <functional>

namespace {

// The program's help window on the built manual, installed as the help viewer.
class ShownHelp {
public:
    ShownHelp()
    {
        SetHelpViewer(&m_owner, [this](uint32_t context) {
            ++m_nAsked;
            m_window.ShowTopic(HelpUrl(builtmanual::ManualPath(), context));
        });
    }
    ~ShownHelp() { SetHelpViewer(nullptr, {}); }

    // The anchor and heading shown, once what was asked has been handled; empty
    // when nothing was asked for.
    QString Topic()
    {
        for (int i = 0; i < 5; ++i)
            QApplication::processEvents();
        if (m_nAsked == 0)
            return {};
        return m_window.Shown().fragment() + u' ' + m_window.TopicHeading();
    }
    int Asked() const { return m_nAsked; }

private:
    QObject m_owner;
    CHelpWindow m_window;
    int m_nAsked = 0;
};

CSelectLinkGaijiFileDlg* LinkDialog()
{
    return new CSelectLinkGaijiFileDlg(QStringList{QStringLiteral("Face")}, {}, 1, 2, nullptr);
}

TEST(ContextHelp, EachWayOfAskingInADialogOpensItsTopic)
{
    ASSERT_TRUE(QFileInfo::exists(builtmanual::ManualPath())) << "the manual was not built";
    const QString linkTopic = QStringLiteral("hid-200fd 外字のリンク");
    const QString optionTopic = QStringLiteral("hid-20122 オプション（外字ファイルの作成）");
    struct Case {
        const char* what;
        std::function<QDialog*()> make;
        std::function<void(QDialog&)> ask;
        QString topic;
    };
    const auto inList = [](QDialog& d) { return d.findChild<QTreeWidget*>(QStringLiteral("1044"))->viewport(); };
    const Case cases[] = {
        {"ヘルプ(&H) of 外字のリンク", LinkDialog,
         [](QDialog& d) {
             auto* help = d.findChild<QPushButton*>(QString::number(kvcmd::kHelp));
             ASSERT_NE(help, nullptr) << "外字のリンク has no ヘルプ";
             EXPECT_EQ(help->text(), QStringLiteral("ヘルプ(&H)"));
             QTest::mouseClick(help, Qt::LeftButton);
         },
         linkTopic},
        {"F1 in 外字のリンク's list", LinkDialog,
         [](QDialog& d) { QTest::keyClick(d.findChild<QTreeWidget*>(QStringLiteral("1044")), Qt::Key_F1); }, linkTopic},
        {"F1 in オプション's list box", [] { return new CGaijiOptionDlg(2, nullptr); },
         [](QDialog& d) { QTest::keyClick(d.findChild<QComboBox*>(QStringLiteral("1252")), Qt::Key_F1); }, optionTopic},
        {"Shift+F1 in 外字のリンク, then a click on its list", LinkDialog,
         [&](QDialog& d) {
             QTest::keyClick(d.findChild<QTreeWidget*>(QStringLiteral("1044")), Qt::Key_F1, Qt::ShiftModifier);
             EXPECT_TRUE(QWhatsThis::inWhatsThisMode());
             QTest::mouseClick(inList(d), Qt::LeftButton, {}, QPoint(40, 40));
         },
         linkTopic},
        {"状況依存のヘルプ, then a click on オプション", [] { return new CGaijiOptionDlg(2, nullptr); },
         [](QDialog& d) {
             QWhatsThis::enterWhatsThisMode();
             QTest::mouseClick(d.findChild<QComboBox*>(QStringLiteral("1252")), Qt::LeftButton);
         },
         optionTopic},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ShownHelp help;
        std::unique_ptr<QDialog> dialog(c.make());
        dialog->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
        c.ask(*dialog);
        EXPECT_EQ(help.Topic().toStdString(), c.topic.toStdString());
        EXPECT_EQ(help.Asked(), 1);
        EXPECT_FALSE(QWhatsThis::inWhatsThisMode()) << "context help did not end with the click";
        EXPECT_TRUE(dialog->isVisible());
    }
}

// 状況依存のヘルプ of the main window: the next click opens the topic of the window
// clicked; a click on a window without a topic ends context help and shows nothing.
TEST(ContextHelp, TheClickAfterContextHelpOpensTheTopicOfTheWindowClicked)
{
    ASSERT_TRUE(QFileInfo::exists(builtmanual::ManualPath())) << "the manual was not built";
    shelltest::Shell shell;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(shell.frame));
    {
        ShownHelp help;
        CommandRouter().Execute(kvcmd::kContextHelp);
        ASSERT_TRUE(QWhatsThis::inWhatsThisMode());
        QTest::mouseClick(shell.frame->MdiClient()->viewport(), Qt::LeftButton, {}, QPoint(50, 50));
        EXPECT_EQ(help.Topic().toStdString(), "hid-20080 画面の構成");
        EXPECT_FALSE(QWhatsThis::inWhatsThisMode());
    }
    {
        ShownHelp help;
        QWidget plain;
        plain.resize(200, 100);
        plain.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&plain));
        CommandRouter().Execute(kvcmd::kContextHelp);
        QTest::mouseClick(&plain, Qt::LeftButton, {}, QPoint(50, 50));
        EXPECT_EQ(help.Topic().toStdString(), "");
        EXPECT_FALSE(QWhatsThis::inWhatsThisMode());
    }
}

} // namespace
