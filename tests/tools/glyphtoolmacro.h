#pragma once
// Runs `glyphtool macro` as the developer tool it is: the macro text written to a file
// with the extension given, the font a copy of one of the program's template fonts
// (or a font given), what it printed and its exit status.

#include "programrun.h"
#include "testenv.h"

#include <QFile>
#include <QStringList>

#include <gtest/gtest.h>

namespace macrotool {

// Standard output: a line per message box, the error dialog's text.
using MacroToolRun = programrun::ProgramRun;

// A writable copy of the program's own small template font, in a fresh folder.
inline QString CopyOwnFont(const QString& name = QStringLiteral("own font.ttf"))
{
    const QString path = testenv::MakeTempDir(QStringLiteral("macrofont")) + QLatin1Char('/') + name;
    EXPECT_TRUE(QFile::copy(testenv::BinaryDir() + QStringLiteral("/System/Kanvel2P_4.bin"), path));
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    return path;
}

inline MacroToolRun RunGlyphtoolMacro(const QString& font, const QString& macroText,
                                      const QString& fileName = QStringLiteral("macro.vbs"),
                                      const programrun::RunOptions& options = {})
{
    const QString macro = testenv::MakeTempDir(QStringLiteral("macro")) + QLatin1Char('/') + fileName;
    QFile file(macro);
    if (!file.open(QIODevice::WriteOnly)) {
        ADD_FAILURE() << "cannot write " << macro.toStdString();
        return {};
    }
    file.write(macroText.toUtf8());
    file.close();
    SCOPED_TRACE("the macro: " + macroText.toStdString());
    return programrun::Run(programrun::GlyphTool(), {QStringLiteral("macro"), font, macro}, options);
}

} // namespace macrotool
