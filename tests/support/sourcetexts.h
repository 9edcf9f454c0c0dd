#pragma once
// The program's sources as tests read them to find what no list names by hand (every
// dialog class, every file dialog): the files below src/, and a file's text without
// its comments (a comment may name a class or a call).

#include "testenv.h"

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

namespace sourcetexts {

// The folder of the program's sources.
inline QString ProgramSourceDir()
{
    return testenv::SourceDir() + QStringLiteral("/src");
}

// Every header and source file below it, by its whole path.
inline QStringList ProgramSources()
{
    QStringList files;
    QDirIterator it(ProgramSourceDir(), {QStringLiteral("*.h"), QStringLiteral("*.cpp")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        files << it.next();
    files.sort();
    return files;
}

inline QString WithoutComments(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QString text = QString::fromUtf8(file.readAll());
    static const QRegularExpression comments(QStringLiteral("//[^\n]*|/\\*.*?\\*/"),
                                             QRegularExpression::DotMatchesEverythingOption);
    return text.replace(comments, QString());
}

} // namespace sourcetexts
