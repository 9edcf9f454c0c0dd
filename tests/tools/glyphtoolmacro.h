#pragma once
// Runs `glyphtool macro` as the developer tool it is: the macro text written to a file
// with the extension given, the font a copy of one of the program's template fonts
// (or a font given), what it printed and its exit status.

#include "testenv.h"

#include <QFile>
#include <QProcess>
#include <QStringList>

#include <gtest/gtest.h>

namespace macrotool {

struct MacroToolRun {
    int exitCode = -1;
    QString out;   // standard output: a line per message box, the error dialog's text
    QString err;
};

// A writable copy of the program's own small template font, in a fresh folder.
inline QString CopyOwnFont(const QString& name = QStringLiteral("own font.ttf"))
{
    const QString path = testenv::MakeTempDir(QStringLiteral("macrofont")) + QLatin1Char('/') + name;
    EXPECT_TRUE(QFile::copy(testenv::BinaryDir() + QStringLiteral("/System/Kanvel2P_4.bin"), path));
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    return path;
}

inline MacroToolRun RunGlyphtoolMacro(const QString& font, const QString& macroText,
                                      const QString& fileName = QStringLiteral("macro.vbs"))
{
    MacroToolRun run;
    const QString tool = testenv::BinaryDir() + QStringLiteral("/tools/glyphtool/glyphtool");
    if (!QFile::exists(tool)) {
        ADD_FAILURE() << "glyphtool is not built";
        return run;
    }
    const QString macro = testenv::MakeTempDir(QStringLiteral("macro")) + QLatin1Char('/') + fileName;
    QFile file(macro);
    if (!file.open(QIODevice::WriteOnly)) {
        ADD_FAILURE() << "cannot write " << macro.toStdString();
        return run;
    }
    file.write(macroText.toUtf8());
    file.close();
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LSAN_OPTIONS"), QStringLiteral("print_suppressions=0"));
    p.setProcessEnvironment(env);
    p.start(tool, {QStringLiteral("macro"), font, macro});
    if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit) {
        p.kill();
        p.waitForFinished();
        ADD_FAILURE() << "glyphtool macro did not finish: " << macroText.toStdString();
        return run;
    }
    run.exitCode = p.exitCode();
    run.out = QString::fromUtf8(p.readAllStandardOutput());
    run.err = QString::fromUtf8(p.readAllStandardError());
    return run;
}

} // namespace macrotool
