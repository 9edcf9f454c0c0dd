#include "platform/tempfiles.h"

#include "platform/apppaths.h"
#include "platform/tracelog.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstdlib>

#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr mode_t kPrivateFolderMode = 0700;
constexpr mode_t kPrivateFileMode = 0600;

// Whether path is a folder of this user that nobody else may enter, and no link.
bool IsPrivateFolder(const QByteArray& path)
{
    struct stat st {};
    if (lstat(path.constData(), &st) != 0)
        return false;
    return S_ISDIR(st.st_mode) && st.st_uid == geteuid() && (st.st_mode & 0077) == 0;
}

// The per-process fallback folder, made once with mkdtemp.
QString ProcessTempFolder(const QString& base)
{
    static QString folder;
    if (!folder.isEmpty() && IsPrivateFolder(QFile::encodeName(folder)))
        return folder;
    QByteArray pattern = QFile::encodeName(base + QStringLiteral("/kanvel-XXXXXX"));
    if (mkdtemp(pattern.data()) == nullptr)
        return {};
    folder = QFile::decodeName(pattern);
    return folder;
}

// Creates a file exclusively with mkstemp from a pattern ending in "XXXXXX"; the path
// on success (the descriptor closed), empty otherwise.
QString MakeUniqueFile(const QString& folder, const QString& prefix)
{
    QByteArray pattern = QFile::encodeName(folder + u'/' + prefix + QStringLiteral("XXXXXX"));
    const int fd = mkstemp(pattern.data());
    if (fd < 0)
        return {};
    fchmod(fd, kPrivateFileMode);
    ::close(fd);
    return QFile::decodeName(pattern);
}

} // namespace

QString PrivateTempFolder()
{
    const QString base = QDir::tempPath();
    const QString perUser = base + QStringLiteral("/kanvel-%1").arg(geteuid());
    const QByteArray perUserBytes = QFile::encodeName(perUser);
    if (mkdir(perUserBytes.constData(), kPrivateFolderMode) == 0 || errno == EEXIST) {
        if (IsPrivateFolder(perUserBytes))
            return perUser;
    }
    // Someone else's folder, a link or a folder others may enter: never use it.
    return ProcessTempFolder(base);
}

bool GetTempFilePath(QString& path)
{
    path.clear();
    const QString folder = PrivateTempFolder();
    if (!folder.isEmpty()) {
        KV_TRACE_LOG(QStringLiteral("一時フォルダ：%1").arg(folder));
        path = MakeUniqueFile(folder, QStringLiteral("KV"));
        if (!path.isEmpty()) {
            KV_TRACE_LOG(QStringLiteral("一時ファイル作成：%1").arg(path));
            return true;
        }
        KV_TRACE_LOG(QStringLiteral("一時ファイル作成失敗：%1").arg(folder));
    }
    QString documents;
    if (GetSpecialFolderPath(kCsidlPersonal, documents) && QDir().mkpath(documents)) {
        path = MakeUniqueFile(documents, QStringLiteral("KV"));
        if (!path.isEmpty()) {
            KV_TRACE_LOG(QStringLiteral("一時ファイル作成（ドキュメント）：%1").arg(path));
            return true;
        }
    }
    KV_TRACE_LOG(QStringLiteral("一時ファイルを作成できません"));
    return false;
}
