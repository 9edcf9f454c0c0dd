// New instances of the program, started with their argument whole and no shell.

#include "platform/instancelauncher.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

namespace {

// The fake launcher stands in for a real start, so each call records the program and arguments
// that would have been used.
TEST(StartNewInstance, PassesTheArgumentWholeWithoutAShell)
{
    QString program;
    QStringList arguments;
    int starts = 0;
    // The lambda refers to this test's locals, so the launcher it replaces is kept and put back
    // before they go out of scope.
    const InstanceLauncher previous = SetInstanceLauncher([&](const QString& p, const QStringList& a) {
        program = p;
        arguments = a;
        ++starts;
        return true;
    });

    // A shell would split or expand this text; it has to arrive as one list element.
    const QString file = QStringLiteral("/tmp/My Fonts/a \"quoted\" name; /WaitTerminate 1 $(x).ttf");
    EXPECT_TRUE(StartNewInstance(file));
    EXPECT_EQ(program, QCoreApplication::applicationFilePath());
    EXPECT_EQ(arguments, QStringList{file});

    EXPECT_TRUE(StartNewInstance(QStringLiteral("/NewFile")));
    EXPECT_EQ(arguments, QStringList{QStringLiteral("/NewFile")});
    EXPECT_TRUE(StartNewInstance());
    EXPECT_TRUE(arguments.isEmpty());
    EXPECT_EQ(starts, 3);
    SetInstanceLauncher(previous);
}

} // namespace
