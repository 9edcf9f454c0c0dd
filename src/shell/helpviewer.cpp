#include "shell/helpviewer.h"

#include "platform/regularfile.h"

#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QProcess>
#include <QStandardPaths>

namespace {

// The installed applications' cache of a large desktop takes some hundred kilobytes.
constexpr qint64 kMaxDesktopListBytes = qint64(16) << 20;

// The entries of a section of an ini-like freedesktop.org file (mimeapps.list,
// mimeinfo.cache, a .desktop file): key to value, as written.
QHash<QString, QString> ReadSection(const QString& path, QStringView section)
{
    QHash<QString, QString> entries;
    // Only a regular file is read, never a pipe that would hold Help up, and none
    // larger than a desktop's lists ever are.
    QByteArray bytes;
    if (!ReadRegularFileWithin(path, kMaxDesktopListBytes, bytes))
        return entries;
    bool inSection = false;
    for (const QByteArray& raw : bytes.split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        if (line.startsWith(u'[')) {
            inSection = line == u'[' + section.toString() + u']';
            continue;
        }
        const qsizetype eq = line.indexOf(u'=');
        if (inSection && eq > 0 && !entries.contains(line.left(eq).trimmed()))
            entries.insert(line.left(eq).trimmed(), line.mid(eq + 1).trimmed());
    }
    return entries;
}

// The desktop files that open the type, the user's choice first: mimeapps.list in the
// configuration folders and in the data folders' applications, then the caches of
// the installed applications.
QStringList ApplicationsFor(const QString& type)
{
    QStringList lists;
    for (const QString& dir : QStandardPaths::standardLocations(QStandardPaths::GenericConfigLocation))
        lists << dir + QStringLiteral("/mimeapps.list");
    const QStringList dataDirs = QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation);
    for (const QString& dir : dataDirs)
        lists << dir + QStringLiteral("/applications/mimeapps.list");
    QStringList ids;
    for (const QString& list : lists)
        ids << ReadSection(list, u"Default Applications").value(type).split(u';', Qt::SkipEmptyParts);
    for (const QString& dir : dataDirs)
        ids << ReadSection(dir + QStringLiteral("/applications/mimeinfo.cache"), u"MIME Cache").value(type).split(u';', Qt::SkipEmptyParts);
    return ids;
}

// The program and arguments of a desktop file for the manual, when it can show it.
KvHelpViewer FromDesktopFile(const QString& id, const QString& manual, const QString& url)
{
    for (const QString& dir : QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation)) {
        const QString path = dir + QStringLiteral("/applications/") + id;
        if (!QFileInfo::exists(path))
            continue;
        const QHash<QString, QString> entry = ReadSection(path, u"Desktop Entry");
        if (entry.value(QStringLiteral("Terminal")) == u"true" || entry.value(QStringLiteral("Hidden")) == u"true")
            return {};
        QStringList words = QProcess::splitCommand(entry.value(QStringLiteral("Exec")));
        if (words.isEmpty())
            return {};
        const QString program = QStandardPaths::findExecutable(words.takeFirst());
        if (program.isEmpty())
            return {};
        // Field codes: the file or its address where asked for, nothing for the icon,
        // name and location codes.
        QStringList arguments;
        bool given = false;
        for (const QString& word : words) {
            if (word == u"%f" || word == u"%F") {
                arguments << manual;
                given = true;
            } else if (word == u"%u" || word == u"%U") {
                arguments << url;
                given = true;
            } else if (word != u"%i" && word != u"%c" && word != u"%k") {
                arguments << QString(word).replace(QStringLiteral("%%"), QStringLiteral("%"));
            }
        }
        if (!given)
            arguments << manual;
        return {program, arguments};
    }
    return {};
}

// The manual's kinds of file, the most particular first.
QStringList TypesOf(const QString& manual)
{
    const QMimeType type = QMimeDatabase().mimeTypeForFile(manual, QMimeDatabase::MatchExtension);
    if (type.isValid() && !type.isDefault())
        return QStringList{type.name()} + type.allAncestors();
    // Without the system's database of kinds: the manual's by its suffix.
    const QString suffix = QFileInfo(manual).suffix().toLower();
    if (suffix == u"html" || suffix == u"htm")
        return {QStringLiteral("text/html"), QStringLiteral("text/plain")};
    if (suffix == u"md")
        return {QStringLiteral("text/markdown"), QStringLiteral("text/plain")};
    return {QStringLiteral("text/plain")};
}

} // namespace

KvHelpViewer FindHelpViewer(const QString& manual, const QString& url)
{
    QStringList types = TypesOf(manual);
    types << QStringLiteral("text/html");
    for (const QString& t : types) {
        for (const QString& id : ApplicationsFor(t)) {
            KvHelpViewer viewer = FromDesktopFile(id, manual, url);
            if (!viewer.program.isEmpty())
                return viewer;
        }
    }
    const QString browser = QStandardPaths::findExecutable(QStringLiteral("x-www-browser"));
    if (!browser.isEmpty())
        return {browser, {url}};
    return {};
}
