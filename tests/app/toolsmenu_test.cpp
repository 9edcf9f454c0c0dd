// Whole program on a real X server (Xvfb): the Tools menu runs an external tool of
// "tool.csv" chosen with the keyboard. The program is copied with its Filter folder
// into a folder of its own, beside a tool.csv whose tool lies in a folder with a
// blank in its name and is given arguments full of shell characters: each must reach
// the tool as one plain argument, and nothing may run through a shell.

#include "testenv.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>

#include <gtest/gtest.h>

namespace {

QString Tool(const char* name)
{
    return QStandardPaths::findExecutable(QLatin1String(name));
}

bool WaitFor(const std::function<bool()>& condition, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        if (clock.elapsed() > timeoutMs)
            return false;
        QThread::msleep(50);
    }
    return true;
}

// Runs a command on the display; its standard output.
QString RunOn(const QProcessEnvironment& env, const QString& program, const QStringList& arguments)
{
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(program, arguments);
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

// An X server of its own, on the first free display.
class XServer {
public:
    bool Start()
    {
        m_process.start(Tool("Xvfb"), {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                                       QStringLiteral("0"), QStringLiteral("1280x1024x24"), QStringLiteral("-nolisten"),
                                       QStringLiteral("tcp")});
        if (!m_process.waitForStarted(10000))
            return false;
        QByteArray out;
        WaitFor([&] {
            m_process.waitForReadyRead(100);
            out += m_process.readAllStandardOutput();
            return out.contains('\n') || m_process.state() == QProcess::NotRunning;
        }, 15000);
        bool ok = false;
        m_display = out.trimmed().toInt(&ok);
        return ok;
    }
    ~XServer()
    {
        m_process.terminate();
        if (!m_process.waitForFinished(5000))
            m_process.kill();
        m_process.waitForFinished();
    }
    QString Display() const { return QStringLiteral(":%1").arg(m_display); }

private:
    QProcess m_process;
    int m_display = -1;
};

} // namespace

TEST(ProgramToolsMenu, RunsAToolWithBlanksAndShellCharactersWithoutAShell)
{
    const QString built = testenv::BinaryDir() + QStringLiteral("/kanvel");
    if (!QFileInfo(built).isExecutable())
        GTEST_SKIP() << "the program is not built";
    if (Tool("Xvfb").isEmpty() || Tool("xdotool").isEmpty())
        GTEST_SKIP() << "Xvfb or xdotool is not installed";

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

    XServer x;
    ASSERT_TRUE(x.Start());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), x.Display());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("BROWSER"), QStringLiteral("true"));   // a wrong item opens nothing

    QProcess kanvel;
    kanvel.setProcessEnvironment(env);
    kanvel.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    kanvel.start(program + QStringLiteral("/kanvel"), {});
    ASSERT_TRUE(kanvel.waitForStarted(10000));
    const qint64 pid = kanvel.processId();
    const QString xdotool = Tool("xdotool");
    const QString window = RunOn(env, xdotool,
                               {QStringLiteral("search"), QStringLiteral("--sync"), QStringLiteral("--onlyvisible"),
                                QStringLiteral("--name"), QStringLiteral("^Kanvel$")})
                               .section(QLatin1Char('\n'), 0, 0);
    ASSERT_FALSE(window.isEmpty());
    QThread::msleep(500);
    RunOn(env, xdotool, {QStringLiteral("windowfocus"), QStringLiteral("--sync"), window});
    QThread::msleep(300);
    // ツール(&T), then up from the first item round to the last: the tool.
    RunOn(env, xdotool, {QStringLiteral("key"), QStringLiteral("alt+t")});
    QThread::msleep(500);
    RunOn(env, xdotool, {QStringLiteral("key"), QStringLiteral("Up")});
    QThread::msleep(200);
    RunOn(env, xdotool, {QStringLiteral("key"), QStringLiteral("Return")});

    const bool ran = WaitFor([&] { return QFileInfo::exists(out); }, 15000);
    kanvel.terminate();
    if (!kanvel.waitForFinished(10000))
        kanvel.kill();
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
