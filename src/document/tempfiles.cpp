/*
 * Creates temporary files that only the user can read, and makes a font file available for a while
 * without a real installation. For a font, the caller takes an open descriptor in the user's font
 * folder, fills the file and registers its path; registration goes to fontconfig and, through
 * replaceable hooks, to the program's own font database. A process-wide map of registered paths
 * ties adding to removing: a path that is not in it is not removed. Hooks have to be set before
 * fonts are added, since an id is obtained only at that moment. Two helpers stand apart, one
 * reading a font's signature and one appending text to a file.
 */
#include "document/tempfiles.h"

#include "document/kvfilesystem.h"
#include "platform/codepage932.h"
#include "platform/exceptions.h"
#include "platform/host.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>

#include <fontconfig/fontconfig.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <map>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The process umask can only take bits away from these modes, so group and others get no access
// whatever it is.
constexpr mode_t kPrivateFolderMode = 0700;
constexpr mode_t kPrivateFileMode = 0600;
// Fresh names tried before giving up; a clash of 64 random bits means something else
// is wrong.
constexpr int kNameAttempts = 16;
constexpr int kFontCacheTimeoutMs = 60000;

const QString kRemoveFontResourceFault = QStringLiteral("API RemoveFontResourceでエラーが発生しました");

// Whether path is a folder of this user that nobody else may enter, and no link.
bool IsPrivateFolder(const QByteArray& path)
{
    // lstat looks at the link itself where stat would follow it, so a link to a directory fails
    // S_ISDIR.
    struct stat st {};
    if (lstat(path.constData(), &st) != 0)
        return false;
    return S_ISDIR(st.st_mode) && st.st_uid == geteuid() && (st.st_mode & 0077) == 0;
}

// The per-process fallback folder, made once with mkdtemp.
QString ProcessTempFolder(const QString& base)
{
    static QString folder;
    // The remembered folder is checked again on each call: if it was deleted or its mode changed
    // meanwhile, a new one is made.
    if (!folder.isEmpty() && IsPrivateFolder(QFile::encodeName(folder)))
        return folder;
    // mkdtemp writes the chosen name over the X characters, so the pattern must be a modifiable
    // buffer; afterwards it holds the real path.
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
    // Set through the descriptor while it is still open, so the mode applies to the very file just
    // created. The empty file stays on disk and reserves its name for the caller.
    fchmod(fd, kPrivateFileMode);
    ::close(fd);
    return QFile::decodeName(pattern);
}

// ---- Temporary installation: what this process has installed ----

KvApplicationFontHooks g_appFontHooks;
KvFontCacheRefresher g_refresher;

// Path → id in the program's font database (-1 when it has none).
std::map<QString, int>& InstalledFonts()
{
    // The key is the path string as given, so a font must be removed with the same spelling it was
    // added with.
    static std::map<QString, int> fonts;
    return fonts;
}

// Blocks the caller until fc-cache ends or the time limit passes. Failure is not reported, as the
// font is already registered or removed for this process.
void RunFcCache(const QString& folder)
{
    QProcess process;
    process.setProgram(QStringLiteral("fc-cache"));
    process.setArguments({folder});
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    process.start();
    if (!process.waitForStarted())
        return;   // no fc-cache: other programs see the change at their next scan
    if (!process.waitForFinished(kFontCacheTimeoutMs)) {
        process.kill();
        // Waits for the killed process to end, since a QProcess should not be destroyed while its
        // program is still running.
        process.waitForFinished();
    }
}

// write may take fewer bytes than asked: if 4 of 10 go out, the next round sends the remaining 6
// from data + 4. A call interrupted by a signal is repeated; after any other error errno still
// tells the caller the cause.
bool WriteAll(int fd, const char* data, qint64 size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size_t(size));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += n;
        size -= n;
    }
    return true;
}

} // namespace

// ---------------------------------------------------------------------------
// Temporary files

QString PrivateTempFolder()
{
    const QString base = QDir::tempPath();
    const QString perUser = base + QStringLiteral("/kanvel-%1").arg(geteuid());
    const QByteArray perUserBytes = QFile::encodeName(perUser);
    // Creating first and looking afterwards leaves no gap between a test and the mkdir. A folder
    // from an earlier run gives EEXIST and is reused, but only if it passes the same check as a
    // new one.
    if (mkdir(perUserBytes.constData(), kPrivateFolderMode) == 0 || errno == EEXIST) {
        if (IsPrivateFolder(perUserBytes))
            return perUser;
    }
    // Someone else's folder, a link or a folder others may enter: never use it.
    return ProcessTempFolder(base);
}

// Tries the private folder first and the user's documents folder second. On success the file
// already exists, empty; on failure path is empty.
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

// ---------------------------------------------------------------------------
// Temporary installation

QString TemporaryFontFolder()
{
    QString folder;
    return GetSpecialFolderPath(kCsidlFonts, folder) ? folder : QString();
}

// Returns an open descriptor that the caller must close, with path naming the file; on failure it
// returns -1, path stays empty and errno holds the reason.
int CreateTemporaryFontFile(QString& path)
{
    path.clear();
    const QString folder = TemporaryFontFolder();
    if (folder.isEmpty()) {
        // No system call has failed at this point, so errno is set by hand to give the caller a
        // meaningful cause.
        errno = ENOENT;
        return -1;
    }
    if (!QDir().mkpath(folder)) {
        errno = EACCES;
        return -1;
    }
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        const quint64 number = QRandomGenerator::system()->generate64();
        // The number is written in hexadecimal without padding, so 255 would give Tempff.ttf.
        const QString candidate = folder + QStringLiteral("/Temp%1.ttf").arg(number, 0, 16);
        // O_EXCL makes the call fail if the name exists, even as a link, so no font already in the
        // folder is overwritten.
        const int fd = ::open(QFile::encodeName(candidate).constData(),
                              O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, kPrivateFileMode);
        if (fd >= 0) {
            path = candidate;
            return fd;
        }
        // Only a name clash is worth another attempt; a full disk or a missing permission would
        // fail again under any name.
        if (errno != EEXIST)
            return -1;
    }
    errno = EEXIST;
    return -1;
}

// Hands back the previous hooks, so a caller can restore them later.
KvApplicationFontHooks SetApplicationFontHooks(KvApplicationFontHooks hooks)
{
    std::swap(g_appFontHooks, hooks);
    return hooks;
}

KvFontCacheRefresher SetFontCacheRefresher(KvFontCacheRefresher refresher)
{
    std::swap(g_refresher, refresher);
    return refresher;
}

void RefreshFontCache(const QString& folder)
{
    if (folder.isEmpty())
        return;
    if (g_refresher)
        g_refresher(folder);
    else
        RunFcCache(folder);
}

bool AddTemporaryFontResource(const QString& path)
{
    const QByteArray file = QFile::encodeName(path);
    // A null configuration means fontconfig's current one. If it refuses the file, nothing is
    // recorded and the hook is not called, so there is nothing to undo.
    if (!FcConfigAppFontAddFile(nullptr, reinterpret_cast<const FcChar8*>(file.constData())))
        return false;
    int id = -1;
    if (g_appFontHooks.add)
        id = g_appFontHooks.add(path);
    InstalledFonts()[path] = id;
    return true;
}

// Returns 1 when the font was registered and has been removed, 0 for an unknown path or after an
// exception. The file itself stays on disk.
int RemoveFontResourceGuarded(const QString& path)
{
    try {
        auto& fonts = InstalledFonts();
        const auto it = fonts.find(path);
        if (it == fonts.end())
            return 0;
        const int id = it->second;
        // The id is copied first because erasing invalidates the iterator. The entry must be gone
        // before the loop below: with A, B and C installed, removing B clears all three and adds
        // back A and C.
        fonts.erase(it);
        if (id >= 0 && g_appFontHooks.remove)
            g_appFontHooks.remove(id);
        // The font configuration forgets added files only all at once: clear them and
        // add back those still installed.
        FcConfigAppFontClear(nullptr);
        for (const auto& [other, otherId] : fonts) {
            (void)otherId;
            const QByteArray file = QFile::encodeName(other);
            FcConfigAppFontAddFile(nullptr, reinterpret_cast<const FcChar8*>(file.constData()));
        }
        return 1;
    } catch (...) {
        CurrentHost().MessageBox(kRemoveFontResourceFault, KvHost::Buttons::Ok, KvHost::Icon::Error);
        return 0;
    }
}

// ---------------------------------------------------------------------------
// Font checks

bool IsCFFOpenTypeFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const auto readU32 = [&file](uint32_t& value) {
        uchar b[4];
        if (file.read(reinterpret_cast<char*>(b), 4) != 4)
            return false;
        // Font files store numbers with the highest byte first; the shifts give the same value on
        // any processor, so 4F 54 54 4F reads as kOtto.
        value = uint32_t(b[0]) << 24 | uint32_t(b[1]) << 16 | uint32_t(b[2]) << 8 | b[3];
        return true;
    };
    uint32_t signature = 0;
    if (!readU32(signature))
        return false;
    constexpr uint32_t kTtcf = 0x74746366;   // 'ttcf'
    constexpr uint32_t kOtto = 0x4F54544F;   // 'OTTO'
    // A collection starts with its own header, so the signature is read again at the offset of its
    // first font, and that font alone decides the answer. A collection without the .ttc ending is
    // not followed and gives false.
    if (signature == kTtcf && path.endsWith(QLatin1String(".ttc"), Qt::CaseInsensitive)) {
        uint32_t version = 0, numFonts = 0, firstOffset = 0;
        if (!readU32(version) || !readU32(numFonts) || numFonts == 0 || !readU32(firstOffset))
            return false;
        if (!file.seek(qint64(firstOffset)) || !readU32(signature))
            return false;
    }
    return signature == kOtto;
}

bool AppendTextToFile(const QString& path, const QString& text)
{
    const QByteArray name = QFile::encodeName(path);
    // Without O_CREAT a missing file is an error and throws; O_APPEND puts each write at the
    // current end of the file.
    const int fd = ::open(name.constData(), O_RDWR | O_APPEND | O_CLOEXEC);
    if (fd < 0)
        throw FileException::FromErrno(errno, path);
    QString crlf = text;
    // Existing CRLF pairs are reduced to LF first; otherwise the second replacement would turn
    // them into CR CR LF. Mixed line ends thus all come out as CRLF.
    crlf.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    crlf.replace(u'\n', QStringLiteral("\r\n"));
    const QByteArray bytes = UnicodeToCp932(crlf).bytes;
    const bool written = WriteAll(fd, bytes.constData(), bytes.size());
    // Saved before close, which may change errno.
    const int writeError = errno;
    ::close(fd);
    if (!written)
        throw FileException::FromErrno(writeError, path);
    return true;
}
