#include "platform/temporaryfonts.h"

#include "platform/apppaths.h"
#include "platform/host.h"
#include "platform/serviceslot.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>

#include <fontconfig/fontconfig.h>

// Weak: a program that links no font configuration (the command-line round trip, which
// would otherwise load it and its own libraries at every start for nothing) has none
// to tell of the fonts it installs. The editor and the tools link it.
#pragma weak FcConfigAppFontAddFile
#pragma weak FcConfigAppFontClear
#pragma weak FcConfigGetFonts
#pragma weak FcPatternGetString
#pragma weak FcInitReinitialize

#include <cerrno>
#include <cstring>
#include <map>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>

namespace {

// The installed copies are the user's own: no other user may read them.
constexpr mode_t kInstalledCopyMode = 0600;
// Fresh names tried before giving up; a clash of 64 random bits means something else
// is wrong.
constexpr int kNameAttempts = 16;
constexpr int kFontCacheTimeoutMs = 60000;

const QString kRemoveFontResourceFault = QStringLiteral("API RemoveFontResourceでエラーが発生しました");

KvHookSlot<KvApplicationFontHooks> g_appFontHooks;
KvHookSlot<KvFontCacheRefresher> g_refresher;

// What this process has installed: path → id in the program's font database (-1
// when it has none).
std::map<QString, int>& InstalledFonts()
{
    static std::map<QString, int> fonts;
    return fonts;
}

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
        process.waitForFinished();
    }
}

} // namespace

QString TemporaryFontFolder()
{
    QString folder;
    return GetSpecialFolderPath(kCsidlFonts, folder) ? folder : QString();
}

int CreateTemporaryFontFile(QString& path)
{
    path.clear();
    const QString folder = TemporaryFontFolder();
    if (folder.isEmpty()) {
        errno = ENOENT;
        return -1;
    }
    if (!QDir().mkpath(folder)) {
        errno = EACCES;
        return -1;
    }
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        const quint64 number = QRandomGenerator::system()->generate64();
        const QString candidate = folder + QStringLiteral("/Temp%1.ttf").arg(number, 0, 16);
        const int fd = ::open(QFile::encodeName(candidate).constData(),
                              O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, kInstalledCopyMode);
        if (fd >= 0) {
            path = candidate;
            return fd;
        }
        if (errno != EEXIST)
            return -1;
    }
    errno = EEXIST;
    return -1;
}

KvApplicationFontHooks SetApplicationFontHooks(KvApplicationFontHooks hooks)
{
    return g_appFontHooks.Install(std::move(hooks));
}

KvFontCacheRefresher SetFontCacheRefresher(KvFontCacheRefresher refresher)
{
    return g_refresher.Install(std::move(refresher));
}

void RefreshFontCache(const QString& folder)
{
    if (folder.isEmpty())
        return;
    if (const KvFontCacheRefresher& refresher = g_refresher.Get())
        refresher(folder);
    else
        RunFcCache(folder);
}

bool AddTemporaryFontResource(const QString& path)
{
    const QByteArray file = QFile::encodeName(path);
    if (!&FcConfigAppFontAddFile || !FcConfigAppFontAddFile(nullptr, reinterpret_cast<const FcChar8*>(file.constData())))
        return false;
    int id = -1;
    if (const auto& add = g_appFontHooks.Get().add)
        id = add(path);
    InstalledFonts()[path] = id;
    return true;
}

bool ForgetDeletedTemporaryFonts()
{
    if (!&FcConfigGetFonts || !&FcPatternGetString || !&FcInitReinitialize || !&FcConfigAppFontAddFile)
        return false;
    const QString folder = TemporaryFontFolder();
    if (folder.isEmpty())
        return false;
    const QByteArray prefix = QFile::encodeName(QDir::cleanPath(folder) + u'/');
    bool stale = false;
    const FcFontSet* fonts = FcConfigGetFonts(nullptr, FcSetSystem);
    for (int i = 0; fonts && !stale && i < fonts->nfont; ++i) {
        FcChar8* file = nullptr;
        if (FcPatternGetString(fonts->fonts[i], FC_FILE, 0, &file) != FcResultMatch || !file)
            continue;
        const char* path = reinterpret_cast<const char*>(file);
        struct stat st {};
        stale = std::strncmp(path, prefix.constData(), size_t(prefix.size())) == 0 && ::stat(path, &st) != 0
                && errno == ENOENT;
    }
    if (!stale || !FcInitReinitialize())
        return false;
    // A configuration made again has no added files.
    for (const auto& [path, id] : InstalledFonts()) {
        (void)id;
        const QByteArray file = QFile::encodeName(path);
        FcConfigAppFontAddFile(nullptr, reinterpret_cast<const FcChar8*>(file.constData()));
    }
    return true;
}

int RemoveFontResourceGuarded(const QString& path)
{
    try {
        auto& fonts = InstalledFonts();
        const auto it = fonts.find(path);
        if (it == fonts.end())
            return 0;
        const int id = it->second;
        fonts.erase(it);
        if (const auto& remove = g_appFontHooks.Get().remove; id >= 0 && remove)
            remove(id);
        // The font configuration forgets added files only all at once: clear them and
        // add back those still installed.
        if (!&FcConfigAppFontClear || !&FcConfigAppFontAddFile)
            return 1;   // nothing was told to a font configuration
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
