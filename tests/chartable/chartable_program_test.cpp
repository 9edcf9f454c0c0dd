// The whole program on a virtual X display: the character table opens with the font,
// a double click on a cell opens that character's edit window. Driven from outside
// with xdotool; the screen is kept as a test artifact (test-artifacts/ in the build
// tree). Skipped when Xvfb or xdotool is missing.

#include "chartable/chartablewnd.h"
#include "document/kanveldoc.h"
#include "fakehost.h"
#include "ipafonts.h"
#include "platform/settingsstore.h"
#include "testenv.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

#include <gtest/gtest.h>

#include <QScopeGuard>

#include <functional>
#include <optional>

#include <unistd.h>

namespace {

using ipafonts::kIpaGothic;

QString RunTool(const QString& program, const QStringList& args, const QString& display)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), display);
    p.setProcessEnvironment(env);
    p.start(program, args);
    if (!p.waitForFinished(10000))
        p.kill();
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

bool WaitFor(const std::function<bool()>& condition, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        if (clock.elapsed() > timeoutMs)
            return false;
        usleep(100 * 1000);
    }
    return true;
}

struct Geometry {
    int x = 0, y = 0;
};

std::optional<Geometry> WindowPosition(const QString& id, const QString& display)
{
    const QString out = RunTool(QStringLiteral("xdotool"), {QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), id},
                            display);
    Geometry g;
    bool hasX = false, hasY = false;
    for (const QString& line : out.split(QLatin1Char('\n'))) {
        if (line.startsWith(QStringLiteral("X="))) {
            g.x = line.mid(2).toInt(&hasX);
        } else if (line.startsWith(QStringLiteral("Y="))) {
            g.y = line.mid(2).toInt(&hasY);
        }
    }
    if (!hasX || !hasY)
        return std::nullopt;
    return g;
}

TEST(CharTableProgram, ClickOnACellOpensItsEditWindow)
{
    const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    const QString xdotool = QStandardPaths::findExecutable(QStringLiteral("xdotool"));
    const QString exe = testenv::BinaryDir() + QStringLiteral("/kanvel");
    if (xvfb.isEmpty() || xdotool.isEmpty())
        GTEST_SKIP() << "Xvfb or xdotool is not installed";
    if (!QFile::exists(exe) || !QFile::exists(kIpaGothic))
        GTEST_SKIP() << "the program or IPA Gothic is missing";

    // The table opens with the font, at a known place; edit windows open maximised so
    // that the main window's title names the character shown.
    RegWriteDWORD(QStringLiteral("Settings"), QStringLiteral("CharTableWndOpen"), 1);
    RegWriteString(QStringLiteral("ChildFrame"), QStringLiteral("WindowPos"), QStringLiteral("3,480,400"));
    RegWriteString(QStringLiteral("ChrTblWindow"), QStringLiteral("WindowPos"),
                   QStringLiteral("0,1,-1,-1,-1,-1,640,40,1240,760"));
    RegWriteDWORD(QStringLiteral("CharTableWnd"), QStringLiteral("CHRTBLWND_nCodeKind"), 1);
    RegWriteDWORD(QStringLiteral("CharTableWnd"), QStringLiteral("CHRTBLWND_nYScrollPosJAPAN"), 0);

    // Where the cell of "A" (Shift-JIS 0x41: row 0x40, column 1) lies in the table.
    QPoint cellInWindow;
    {
        FakeHost host;
        CKanvelDoc doc;
        ASSERT_TRUE(doc.OnOpenDocument(kIpaGothic));
        CCharTableWnd probe(doc);
        probe.resize(600, 720);
        probe.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&probe));
        QWidget* grid = probe.findChild<QWidget*>(QStringLiteral("grid"));
        ASSERT_NE(grid, nullptr);
        const QPoint origin = grid->mapTo(&probe, QPoint(0, 0));
        cellInWindow = origin + QPoint(probe.RowHeaderWidth() + probe.CellWidth() + probe.CellWidth() / 2,
                                       probe.ColumnHeaderHeight() + 2 * probe.GetRowHeight() + probe.GetRowHeight() / 2);
        probe.hide();
    }
    // The settings the probe wrote on its way must not change the program's table.
    RegWriteDWORD(QStringLiteral("CharTableWnd"), QStringLiteral("CHRTBLWND_nYScrollPosJAPAN"), 0);
    RegWriteString(QStringLiteral("ChrTblWindow"), QStringLiteral("WindowPos"),
                   QStringLiteral("0,1,-1,-1,-1,-1,640,40,1240,760"));

    const QString display = QStringLiteral(":%1").arg(100 + getpid() % 400);
    QProcess server;
    server.start(xvfb, {display, QStringLiteral("-screen"), QStringLiteral("0"), QStringLiteral("1280x800x24"),
                        QStringLiteral("-nolisten"), QStringLiteral("tcp")});
    ASSERT_TRUE(server.waitForStarted(5000));
    const auto stopServer = qScopeGuard([&] {
        server.terminate();
        server.waitForFinished(5000);
    });
    ASSERT_TRUE(WaitFor([&] { return !RunTool(xdotool, {QStringLiteral("getdisplaygeometry")}, display).isEmpty(); }, 10000));

    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), display);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    program.setProcessEnvironment(env);
    program.start(exe, {kIpaGothic});
    ASSERT_TRUE(program.waitForStarted(5000));
    const auto stopProgram = qScopeGuard([&] {
        program.terminate();
        if (!program.waitForFinished(5000))
            program.kill();
    });

    QString tableId;
    ASSERT_TRUE(WaitFor(
        [&] {
            tableId = RunTool(xdotool, {QStringLiteral("search"), QStringLiteral("--name"), QStringLiteral(" - 文字一覧")}, display)
                          .section(QLatin1Char('\n'), 0, 0);
            return !tableId.isEmpty();
        },
        30000))
        << "the character table did not open";
    usleep(1500 * 1000);   // let the windows settle
    const auto table = WindowPosition(tableId, display);
    ASSERT_TRUE(table.has_value());
    const QPoint click = QPoint(table->x, table->y) + cellInWindow;
    RunTool(xdotool,
        {QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(click.x()), QString::number(click.y()),
         QStringLiteral("click"), QStringLiteral("--repeat"), QStringLiteral("2"), QStringLiteral("--delay"),
         QStringLiteral("60"), QStringLiteral("1")},
        display);

    // The edit window of "A" becomes the main window's active child.
    QString titles;
    const bool shown = WaitFor(
        [&] {
            titles.clear();
            const QString ids = RunTool(xdotool, {QStringLiteral("search"), QStringLiteral("--pid"),
                                               QString::number(program.processId())},
                                    display);
            for (const QString& id : ids.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
                titles += RunTool(xdotool, {QStringLiteral("getwindowname"), id}, display) + QLatin1Char('\n');
            return titles.contains(QStringLiteral("A (U+0041)"));
        },
        15000);
    const QString artifacts = testenv::BinaryDir() + QStringLiteral("/test-artifacts");
    QDir().mkpath(artifacts);
    QProcess shot;
    QProcessEnvironment shotEnv = QProcessEnvironment::systemEnvironment();
    shotEnv.insert(QStringLiteral("DISPLAY"), display);
    shot.setProcessEnvironment(shotEnv);
    shot.start(QStringLiteral("import"), {QStringLiteral("-window"), QStringLiteral("root"),
                                          artifacts + QStringLiteral("/chartable_click.png")});
    shot.waitForFinished(15000);
    EXPECT_TRUE(shown) << "window titles:\n" << titles.toStdString();
}

} // namespace
