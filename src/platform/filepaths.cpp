/*
 * Answers questions about paths by asking the file system, and creates missing parent folders.
 * Comparisons go through CanonicalFilePath, so two spellings or a symbolic link to the same file
 * count as equal; an empty path is refused by the other public functions before Qt sees it, except
 * in IsInProtectedFolder.
 */
#include "platform/filepaths.h"

#include "platform/apppaths.h"

#include <QDir>
#include <QFileInfo>

namespace {

QString CanonicalFilePath(const QString& path)
{
    const QFileInfo info(path);
    const QString canonical = info.canonicalFilePath();
    // Qt gives an empty canonical path when nothing exists there, so a file not yet created is
    // compared by its cleaned absolute path, with links left unresolved.
    return canonical.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : canonical;
}

} // namespace

bool IsSameFilePath(const QString& a, const QString& b)
{
    return !a.isEmpty() && !b.isEmpty() && CanonicalFilePath(a) == CanonicalFilePath(b);
}

bool IsInProtectedFolder(const QString& path)
{
    const QString file = CanonicalFilePath(path);
    for (const int folderId : {kCsidlWindows, kCsidlProgramFiles}) {
        QString folder;
        // The added slash keeps the match on a folder boundary: with folder /opt/app, /opt/app/x
        // matches but /opt/apple/x does not, nor does /opt/app itself.
        if (GetSpecialFolderPath(folderId, folder) && !folder.isEmpty()
            && file.startsWith(CanonicalFilePath(folder) + QLatin1Char('/')))
            return true;
    }
    return false;
}

bool FileExists(const QString& path)
{
    if (path.isEmpty())
        return false;
    const QFileInfo info(path);
    // Anything but a folder counts, pipes and devices included; a link whose target is gone does
    // not.
    return info.exists() && !info.isDir();
}

bool DirectoryExists(const QString& path)
{
    if (path.isEmpty())
        return false;
    if (QDir::cleanPath(path) == QStringLiteral("/"))
        return true;
    return QFileInfo(path).isDir();
}

bool CreateFolderOfPath(const QString& filePath)
{
    if (filePath.isEmpty())
        return false;
    const QString folder = QFileInfo(filePath).absolutePath();
    // Only the parent folders are made, not the file; mkpath also succeeds when they already
    // exist.
    return QDir().mkpath(folder);
}

qint64 GetFileSizeOfPath(const QString& path)
{
    if (path.isEmpty())
        return -1;
    const QFileInfo info(path);
    if (!info.exists())
        return -1;
    // A folder reports 0, like an empty file, so only -1 means nothing was found.
    return info.isDir() ? 0 : info.size();
}
