#pragma once
// The whole program on a virtual display with a macro folder of its own (set as the
// macro folder in its settings) and a copy of one of the program's template fonts,
// for the tests that run macros from ツール > マクロ.

#include "testenv.h"
#include "virtualdisplay.h"

#include "platform/settingsstore.h"
#include "waitallowance.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>

#include <gtest/gtest.h>

class MacroProgram : public KvVirtualDisplayTest {
protected:
    void SetUp() override
    {
        KvVirtualDisplayTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        m_folder = m_display.ProgramHome() + QStringLiteral("/my macros");
        m_font = m_display.ProgramHome() + QStringLiteral("/fonts in here/own font.ttf");
        QDir().mkpath(m_folder);
        QDir().mkpath(QFileInfo(m_font).absolutePath());
        ASSERT_TRUE(QFile::copy(testenv::BinaryDir() + QStringLiteral("/System/Kanvel2P_4.bin"), m_font));
        QFile::setPermissions(m_font, QFile::ReadOwner | QFile::WriteOwner);
        const QString folder = m_folder;
        m_display.InProgramHome([folder] { RegWriteString(QStringLiteral("Settings"), QStringLiteral("strMacroFolder"), folder); });
    }

    void WriteMacro(const QString& name, const QString& text)
    {
        QFile file(m_folder + QLatin1Char('/') + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text.toUtf8());
    }

    // Starts the program on a font and waits for its main window.
    void StartProgramOn(const QString& font)
    {
        ASSERT_TRUE(m_display.StartProgram({font}));
        m_main = m_display.WaitForMainWindow();
        ASSERT_FALSE(m_main.isEmpty()) << m_display.ProgramWindowTitles().toStdString();
    }

    // ツール(&T) > マクロ(&M)..., the name typed, 実行.
    void RunFromDialog(const QString& name, const QString& screenshot = QString())
    {
        m_display.Focus(m_main);
        ASSERT_TRUE(m_display.Keys({QStringLiteral("alt+t"), QStringLiteral("m")}));
        const QString dialog = m_display.WaitForWindow(QStringLiteral("^マクロ$"), 15000);
        ASSERT_FALSE(dialog.isEmpty()) << m_display.ProgramWindowTitles().toStdString();
        m_display.Focus(dialog);
        QThread::msleep(300);
        ASSERT_TRUE(m_display.Keys({QStringLiteral("ctrl+a")}));
        ASSERT_TRUE(m_display.Type(name));
        QThread::msleep(300);
        if (!screenshot.isEmpty()) {
            EXPECT_FALSE(m_display.Screenshot(screenshot).isEmpty());
        }
        ASSERT_TRUE(m_display.Keys({QStringLiteral("Return")}));
    }

    // Closes a dialog or message box with its default button.
    void CloseWithReturn(const QString& window, const QString& titlePattern)
    {
        m_display.Focus(window);
        ASSERT_TRUE(m_display.Keys({QStringLiteral("Return")}));
        ASSERT_TRUE(m_display.WaitForWindowGone(titlePattern));
    }

    // The error dialog's text as Ctrl+A and Ctrl+C copy it from its text field (which
    // has the focus), read back with xclip once the program has taken the clipboard
    // (the text differs from what it held before; a loaded machine takes the keys late).
    QString CopiedText(const QString& window)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), m_display.Display());
        const auto clipboard = [&] {
            QProcess xclip;
            xclip.setProcessEnvironment(env);
            xclip.start(QStringLiteral("xclip"),
                        {QStringLiteral("-o"), QStringLiteral("-selection"), QStringLiteral("clipboard")});
            if (!xclip.waitForFinished(testenv::Allowing(10000)))
                return QString();
            return QString::fromUtf8(xclip.readAllStandardOutput());
        };
        const QString before = clipboard();
        m_display.Focus(window);
        QThread::msleep(300);
        if (!m_display.Keys({QStringLiteral("ctrl+a"), QStringLiteral("ctrl+c")}))
            return {};
        QString copied;
        KvVirtualDisplay::WaitUntil(
            [&] {
                copied = clipboard();
                return !copied.isEmpty() && copied != before;
            },
            5000, 200);
        return copied;
    }

    QString m_folder;
    QString m_font;
    QString m_main;
};
