// Whole program on a virtual X display: the Tools menu runs an external tool of
// "tool.csv" chosen with the keyboard. The program is copied with its Filter folder
// into a folder of its own, beside a tool.csv whose tool lies in a folder with a
// blank in its name and is given arguments full of shell characters: each must reach
// the tool as one plain argument, and nothing may run through a shell.

#include "testenv.h"
#include "virtualdisplay.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <gtest/gtest.h>

namespace {

class ProgramToolsMenu : public KvVirtualDisplayTest {};

} // namespace

TEST_F(ProgramToolsMenu, RunsAToolWithBlanksAndShellCharactersWithoutAShell)
{
    const QString built = KvVirtualDisplay::BuiltProgram();

    // The installed layout: the program, its Filter folder and tool.csv side by side.
    const QString root = testenv::MakeTempDir(QStringLiteral("tools"));
    const QString program = root + QStringLiteral("/prog");
    ASSERT_TRUE(QDir().mkpath(program + QStringLiteral("/Filter")));
    ASSERT_TRUE(QFile::copy(built, program + QStringLiteral("/kanvel")));
    for (const char* filter : {"bold", "slim", "hollow"}) {
        const QString name = QLatin1String(filter) + QStringLiteral(".so");
        ASSERT_TRUE(QFile::copy(testenv::BinaryDir() + QStringLiteral("/Filter/") + name,
                                program + QStringLiteral("/Filter/") + name));
    }
    const QString toolDir = root + QStringLiteral("/my tools");
    ASSERT_TRUE(QDir().mkpath(toolDir));
    const QString script = toolDir + QStringLiteral("/args.sh");
    const QString out = root + QStringLiteral("/out.txt");
    {
        QFile f(script);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"" + out.toUtf8() + ".part\"\nmv \""
                + out.toUtf8() + ".part\" \"" + out.toUtf8() + "\"\n");
    }
    QFile::setPermissions(script, QFile::permissions(script) | QFileDevice::ExeOwner);
    {
        // One record: the menu text, the command line (quoted for CSV), "H" for the handle.
        QFile f(program + QStringLiteral("/tool.csv"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("args,\"\"\"" + script.toUtf8() + "\"\" \"\"a b\"\" ;touch " + root.toUtf8() + "/pwned $(touch "
                + root.toUtf8() + "/pwned2) |x\",H\r\n");
    }

    m_display.SetProgramVariable(QStringLiteral("BROWSER"), QStringLiteral("true"));   // a wrong item opens nothing
    ASSERT_TRUE(m_display.StartProgram({}, program + QStringLiteral("/kanvel")));
    const qint64 pid = m_display.ProgramPid();
    const QString window = m_display.WaitForWindow(QStringLiteral("^Kanvel$"));
    ASSERT_FALSE(window.isEmpty());
    QThread::msleep(500);
    m_display.Focus(window);
    // ツール(&T), then up from the first item round to the last: the tool.
    m_display.Keys({QStringLiteral("alt+t")});
    QThread::msleep(500);
    m_display.Keys({QStringLiteral("Up")});
    QThread::msleep(200);
    m_display.Keys({QStringLiteral("Return")});

    const bool ran = KvVirtualDisplay::WaitUntil([&] { return QFileInfo::exists(out); }, 15000);
    ASSERT_TRUE(ran) << "the tool did not run";
    QFile f(out);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QStringList arguments = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    EXPECT_EQ(arguments, (QStringList{"a b", ";touch", root + "/pwned", "$(touch", root + "/pwned2)", "|x",
                                      QString::number(pid)}))   // "H": the handle this instance is reached by
        << arguments.join(QLatin1Char('|')).toStdString();
    EXPECT_FALSE(QFileInfo::exists(root + QStringLiteral("/pwned")));
    EXPECT_FALSE(QFileInfo::exists(root + QStringLiteral("/pwned2)")));
}
