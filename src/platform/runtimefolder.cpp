/*
 * Picks a base path, makes one folder under it, then checks what really stands there, since mkdir
 * may have found it already made.
 */
#include "platform/runtimefolder.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <cerrno>

#include <sys/stat.h>
#include <unistd.h>

QString PrivateRuntimeFolder()
{
    QString base = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (base.isEmpty() || !QDir::isAbsolutePath(base))
        base = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);   // made 0700 by Qt
    if (base.isEmpty())
        return {};
    const QString folder = base + QStringLiteral("/kanvel");
    const QByteArray native = QFile::encodeName(folder);
    if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST)
        return {};
    struct stat st {};
    // lstat does not follow a symbolic link, so a link fails S_ISDIR even when it leads to a
    // folder.
    if (lstat(native.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != getuid())
        return {};
    // A folder found as 0755 gives 0755 & 077 = 055, so it is narrowed.
    if ((st.st_mode & 077) != 0 && ::chmod(native.constData(), 0700) != 0)
        return {};
    return folder;
}
