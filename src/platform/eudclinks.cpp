#include "platform/eudclinks.h"

#include "platform/apppaths.h"
#include "platform/host.h"
#include "platform/installedfonts.h"
#include "platform/regularfile.h"
#include "platform/serviceslot.h"
#include "platform/settingsstore.h"
#include "platform/stringtable.h"
#include "platform/tracelog.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

#include <algorithm>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>

#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

constexpr int kIdsRegistryWriteFailed = 10154;   // "レジストリの書き込みに失敗しました。"
constexpr int kEudcCacheTimeoutMs = 60000;

const QString kFragmentFileName = QStringLiteral("65-kanvel-eudc-links.conf");
const QString kLinkFolderName = QStringLiteral("EUDCLinks");
const QString kDefaultEudcFileName = QStringLiteral("EUDC.TTE");
const QString kGaijiFamilyPrefix = QStringLiteral("Kanvel EUDC ");
const QString kJoin = QStringLiteral(" & ");

// The two names one typeface goes by: its links read as one under the Japanese name
// and are stored under the English one.
const QString kPGothicJapanese = QStringLiteral("ＭＳ Ｐゴシック");
const QString kPGothicEnglish = QStringLiteral("MS PGothic");

KvHookSlot<KvEudcCacheRefresher> g_eudcRefresher;

// An installed file with the names it is found by.
struct InstalledEntry {
    CInstalledFont font;
    QString japaneseName;   // the members' Japanese family names joined, else the stored name
};

QString NameForLanguage(const QStringList& names, const QStringList& languages, QLatin1StringView language)
{
    for (qsizetype i = 0; i < names.size() && i < languages.size(); ++i) {
        if (languages[i] == language || languages[i].startsWith(language + u'-'))
            return names[i];
    }
    return {};
}

// The linked gaiji files as the file system names them after following links.
std::set<QString> LinkedGaijiFiles()
{
    std::set<QString> files;
    std::vector<KvEudcLink> links;
    ReadEudcLinks(links);
    for (const KvEudcLink& link : links) {
        const QString canonical = QFileInfo(link.m_strFilePath).canonicalFilePath();
        if (!canonical.isEmpty())
            files.insert(canonical);
    }
    return files;
}

std::vector<InstalledEntry> ListInstalledEntries()
{
    // Members grouped by file in the configuration's order of files.
    struct FileMembers {
        QString path;
        std::map<int, KvInstalledFontFile> members;   // by member index
    };
    std::vector<FileMembers> files;
    std::map<QString, size_t> fileIndex;
    // A linked gaiji file is seen by the font configuration only so that faces fall
    // back on it (through its link, or because the user keeps it in their fonts
    // folder); it is not an installed font: it is neither offered as one nor kept
    // from being saved as one.
    const std::set<QString> gaiji = LinkedGaijiFiles();
    for (KvInstalledFontFile& f : ListInstalledFontFiles()) {
        // Named instances of a variable font are the same file and member.
        if ((f.faceIndex >> 16) != 0 || f.faceIndex < 0 || f.familyNames.isEmpty())
            continue;
        if (!gaiji.empty() && gaiji.contains(QFileInfo(f.filePath).canonicalFilePath()))
            continue;
        auto [it, inserted] = fileIndex.try_emplace(f.filePath, files.size());
        if (inserted)
            files.push_back(FileMembers{f.filePath, {}});
        files[it->second].members.try_emplace(f.faceIndex, std::move(f));
    }

    std::vector<InstalledEntry> entries;
    entries.reserve(files.size());
    for (const FileMembers& file : files) {
        // A collection is judged by its first member, as the desktop does.
        if (file.members.begin()->second.format != KvFontFormat::TrueType)
            continue;
        QStringList names;
        QStringList japaneseNames;
        for (const auto& [index, member] : file.members) {
            (void)index;
            QString english = NameForLanguage(member.familyNames, member.familyLanguages, QLatin1StringView("en"));
            if (english.isEmpty())
                english = member.familyNames.first();
            QString japanese = NameForLanguage(member.familyNames, member.familyLanguages, QLatin1StringView("ja"));
            if (japanese.isEmpty())
                japanese = english;
            if (!names.contains(english))
                names << english;
            if (!japaneseNames.contains(japanese))
                japaneseNames << japanese;
        }
        InstalledEntry e;
        e.font.m_strFaceName = names.join(kJoin);
        e.font.m_strFullPath = file.path;
        e.font.m_strFileName = file.path;
        e.japaneseName = japaneseNames.join(kJoin);
        entries.push_back(std::move(e));
    }
    return entries;
}

bool NameListHas(const QString& stored, const QString& face)
{
    if (!stored.contains(kJoin))
        return stored == face;
    return stored.split(kJoin).contains(face);
}

// XML 1.0 cannot carry most control characters, the non-characters U+FFFE and
// U+FFFF, nor a surrogate without its partner: a name holding one is left out.
bool XmlCanCarry(const QString& text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c < 0x20 && c != u'\t' && c != u'\n' && c != u'\r')
            return false;
        if (c == 0xFFFE || c == 0xFFFF)
            return false;
        if (QChar::isHighSurrogate(c)) {
            if (i + 1 >= text.size() || !text[i + 1].isLowSurrogate())
                return false;
            ++i;
        } else if (QChar::isLowSurrogate(c)) {
            return false;
        }
    }
    return !text.isEmpty();
}

QString XmlEscaped(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        switch (c.unicode()) {
        case u'&': out += QStringLiteral("&amp;"); break;
        case u'<': out += QStringLiteral("&lt;"); break;
        case u'>': out += QStringLiteral("&gt;"); break;
        case u'"': out += QStringLiteral("&quot;"); break;
        case u'\'': out += QStringLiteral("&apos;"); break;
        default: out += c; break;
        }
    }
    return out;
}

QString StringElement(const QString& text)
{
    return QStringLiteral("<string>") + XmlEscaped(text) + QStringLiteral("</string>");
}

QString LinkNameForFile(const QString& path)
{
    const QByteArray hash = QCryptographicHash::hash(path.toUtf8(), QCryptographicHash::Sha256).toHex();
    return QString::fromLatin1(hash.left(16));
}

// Runs `fc-cache [-f] FOLDER` with the environment given and waits for it (a missing
// program is ignored: other programs see the change at their next scan). Plain system
// calls: it runs on the refresh thread, which may outlive the program's objects.
void RunFcCache(const std::string& folder, bool force, const std::vector<std::string>& environment)
{
    std::vector<char*> env;
    for (const std::string& entry : environment)
        env.push_back(const_cast<char*>(entry.c_str()));
    env.push_back(nullptr);
    char program[] = "fc-cache";
    char forceOption[] = "-f";
    std::vector<char*> argv{program};
    if (force)
        argv.push_back(forceOption);
    argv.push_back(const_cast<char*>(folder.c_str()));
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    if (posix_spawn_file_actions_init(&actions) != 0)
        return;
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    const int spawned = posix_spawnp(&pid, program, &actions, nullptr, argv.data(), env.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kEudcCacheTimeoutMs);
    int status = 0;
    while (::waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() >= deadline) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

// Cache refreshes run one after another on a thread of their own: a rescan takes
// time (seconds when a whole folder of many links is rescanned), which a save must not
// keep the window waiting for. A folder asked for again while its refresh runs is
// refreshed once more after it (the earlier scan may have read a file from before the
// change); asks that pile up meanwhile are run once, forced when any of them was.
// Refreshes asked for still run before the program ends.
class KvCacheRefreshQueue {
public:
    static KvCacheRefreshQueue& Instance()
    {
        // Never destroyed: the thread may still be finishing when statics go.
        static KvCacheRefreshQueue* queue = new KvCacheRefreshQueue;
        return *queue;
    }

    void Ask(const QString& folder, bool force, KvEudcCacheRefresher refresher)
    {
        Request request;
        request.refresher = std::move(refresher);
        request.force = force;
        // The environment as it is now (a test's font configuration among it).
        for (char** entry = environ; entry && *entry; ++entry)
            request.environment.emplace_back(*entry);
        request.qtFolder = folder;
        std::lock_guard lock(m_mutex);
        Request& pending = m_pending[QFile::encodeName(folder).toStdString()];
        request.force = request.force || (pending.asked && pending.force);
        request.asked = true;
        pending = std::move(request);
        if (!m_started) {
            m_started = true;
            std::thread([this] { Run(); }).detach();
            std::atexit([] { Instance().WaitUntilIdle(); });
        }
        m_wake.notify_all();
    }

    void WaitUntilIdle()
    {
        std::unique_lock lock(m_mutex);
        m_idle.wait(lock, [this] { return m_pending.empty() && !m_running; });
    }

private:
    struct Request {
        KvEudcCacheRefresher refresher;
        QString qtFolder;
        std::vector<std::string> environment;
        bool force = false;
        bool asked = false;
    };

    void Run()
    {
        std::unique_lock lock(m_mutex);
        for (;;) {
            m_wake.wait(lock, [this] { return !m_pending.empty(); });
            auto first = m_pending.begin();
            const std::string folder = first->first;
            Request request = std::move(first->second);
            m_pending.erase(first);
            m_running = true;
            lock.unlock();
            if (request.refresher)
                request.refresher(request.qtFolder, request.force);
            else
                RunFcCache(folder, request.force, request.environment);
            request = Request();   // the refresher's captures go before anyone is told
            lock.lock();
            m_running = false;
            if (m_pending.empty())
                m_idle.notify_all();
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_idle;
    std::map<std::string, Request> m_pending;
    bool m_running = false;
    bool m_started = false;
};

void RefreshCache(const QString& folder, bool force)
{
    KvCacheRefreshQueue::Instance().Ask(folder, force, g_eudcRefresher.Get());
}

// Whether a linked file may be shown to the font configuration: a regular file (links
// followed) that begins as a TrueType font does. The folder of links is scanned by
// every program of the user that uses the font configuration; a pipe there makes each
// of them wait for ever, a device is read as a font. Looked at without waiting.
bool IsRegularTrueTypeFile(const QString& path)
{
    const int fd = OpenRegularFile(QFile::encodeName(path), O_RDONLY);
    if (fd < 0)
        return false;
    unsigned char tag[4] = {};
    const bool read = ::pread(fd, tag, sizeof tag, 0) == ssize_t(sizeof tag);
    ::close(fd);
    return read && (std::memcmp(tag, "\x00\x01\x00\x00", 4) == 0 || std::memcmp(tag, "true", 4) == 0);
}

// The link folder holds one folder per linked file, named by the file's path, with
// the link in it. The font cache is kept per folder: a new link, or a saved file,
// then costs a scan of its own folder (and of the list of folders), never a rescan of
// every linked file.
QString LinkPathIn(const QString& folder, const QString& name)
{
    return folder + u'/' + name + u'/' + name + QStringLiteral(".ttf");
}

// The links the fragment is made of, by the name of their folder: a linked file that
// is no regular TrueType file (or not yet there) is left out until a later write or
// start finds it usable.
std::map<QString, QString> UsableLinks(const std::vector<KvEudcLink>& links)
{
    std::map<QString, QString> wanted;   // folder name → file
    for (const KvEudcLink& link : links) {
        if (!link.m_strFilePath.isEmpty() && IsRegularTrueTypeFile(link.m_strFilePath))
            wanted[LinkNameForFile(link.m_strFilePath)] = link.m_strFilePath;
    }
    return wanted;
}

// The links the folder holds now, by the name of their folder; anything else there
// (a file of the earlier flat layout, a folder without its link) maps to an empty
// target: it does not belong there. Read by names and links alone: a save looks at
// every link, thousands of them.
std::map<QString, QString> LinksInFolder(const QString& folder)
{
    std::map<QString, QString> found;
    const QStringList names =
        QDir(folder).entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const QString& name : names) {
        const QByteArray link = QFile::encodeName(LinkPathIn(folder, name));
        char target[PATH_MAX];
        const ssize_t length = ::readlink(link.constData(), target, sizeof target);
        found[name] = length > 0 && size_t(length) < sizeof target
                          ? QFile::decodeName(QByteArray(target, qsizetype(length)))
                          : QString();
    }
    return found;
}

// The link carries, as its own modification time, its file's change time when the
// link folder's cache was last asked to take the file in. The change time moves with
// every write and every replacing rename (a save writes aside and renames), and no
// program can set it back, as a restored modification time can be.
bool SameStamp(const struct stat& target, const struct stat& link)
{
    return target.st_ctim.tv_sec == link.st_mtim.tv_sec && target.st_ctim.tv_nsec == link.st_mtim.tv_nsec;
}

// Stamps the link with its file's change time. True when the file was changed since
// the link was last stamped (or the link is new): its folder's cache is out of date.
bool StampLink(const QString& linkPath)
{
    const QByteArray link = QFile::encodeName(linkPath);
    struct stat target = {}, own = {};
    if (::stat(link.constData(), &target) != 0 || ::lstat(link.constData(), &own) != 0)
        return false;
    if (SameStamp(target, own))
        return false;
    const struct timespec times[2] = {target.st_ctim, target.st_ctim};
    ::utimensat(AT_FDCWD, link.constData(), times, AT_SYMLINK_NOFOLLOW);
    return true;
}

// Makes the folder hold exactly one link folder per wanted name, each link pointing
// at its file; whatever else is there goes. Each link made carries its file's time.
// FALSE when a link could not be made; changed tells whether the folder's list of
// entries changed.
bool SyncLinkFolder(const QString& folder, const std::map<QString, QString>& wanted, bool& changed)
{
    changed = false;
    if (!QDir().mkpath(folder))
        return false;
    for (const auto& [name, target] : LinksInFolder(folder)) {
        const auto it = wanted.find(name);
        if (it != wanted.end() && !target.isEmpty() && target == it->second)
            continue;
        const QString path = folder + u'/' + name;
        const QFileInfo info(path);
        if (info.isDir() && !info.isSymLink())
            QDir(path).removeRecursively();
        else
            QFile::remove(path);
        changed = true;
    }
    bool ok = true;
    for (const auto& [name, target] : wanted) {
        const QString linkPath = LinkPathIn(folder, name);
        if (QFileInfo(linkPath).isSymLink())
            continue;
        changed = true;
        const QByteArray link = QFile::encodeName(linkPath);
        const QByteArray to = QFile::encodeName(target);
        if (!QDir().mkpath(folder + u'/' + name) || ::symlink(to.constData(), link.constData()) != 0) {
            ok = false;
            continue;
        }
        StampLink(linkPath);
    }
    return ok;
}

// Asks a rescan of each link folder whose file was changed since its link took its
// time (a save writes the file behind an unchanged folder, so its cache still looks
// valid: the rescan is forced). The number asked.
int RefreshChangedLinks(const QString& folder, const std::map<QString, QString>& links)
{
    int asked = 0;
    for (const auto& [name, target] : links) {
        if (!target.isEmpty() && StampLink(LinkPathIn(folder, name))) {
            RefreshCache(folder + u'/' + name, true);
            ++asked;
        }
    }
    return asked;
}

} // namespace

// ---------------------------------------------------------------------------
// Installed fonts

std::vector<CInstalledFont> ListInstalledTrueTypeFonts()
{
    std::vector<CInstalledFont> fonts;
    for (InstalledEntry& e : ListInstalledEntries())
        fonts.push_back(std::move(e.font));
    return fonts;
}

QString GetFontFilePath(const QString& face)
{
    const bool logging = KvAppPaths::LoggingOn();
    if (logging)
        WriteLogFormat("----- GetFontFilePath() -----\n");
    const std::vector<InstalledEntry> entries = ListInstalledEntries();
    QString result;
    for (const InstalledEntry& e : entries) {
        if (logging)
            WriteLogFormat("書体名=%s ファイルパス=%s\n", qUtf8Printable(e.font.m_strFaceName),
                           qUtf8Printable(e.font.m_strFullPath));
        if (NameListHas(e.font.m_strFaceName, face) || NameListHas(e.japaneseName, face)) {
            result = e.font.m_strFullPath;
            break;
        }
    }
    if (logging)
        WriteLogFormat("GetFontFilePath() 書体名=%s ファイルパス=%s\n", qUtf8Printable(face), qUtf8Printable(result));
    return result;
}

// ---------------------------------------------------------------------------
// Links

QString EudcFontsFolder()
{
    QString folder;
    if (!GetSpecialFolderPath(kCsidlFonts, folder) || folder.isEmpty())
        return {};
    while (folder.size() > 1 && folder.endsWith(u'/'))
        folder.chop(1);
    return folder;
}

QString DefaultEudcFilePath()
{
    const QString data = GetAppDataFolder();
    return data.isEmpty() ? QString() : data + u'/' + kDefaultEudcFileName;
}

QString ResolveStoredEudcPath(const QString& stored)
{
    if (stored.startsWith(u'/'))
        return stored;
    const QString fonts = EudcFontsFolder();
    if (fonts.isEmpty())
        return stored;
    return fonts + u'/' + stored;
}

bool ReadEudcLinks(std::vector<KvEudcLink>& links)
{
    links.clear();
    QStringList names;
    if (!RegEnumValueNames(kEudcLinkSection, names))
        return false;
    for (const QString& name : names) {
        QString stored;
        if (!RegReadString(kEudcLinkSection, name, stored))
            continue;   // not a string: not a link
        links.push_back(KvEudcLink{name, ResolveStoredEudcPath(stored)});
    }
    // Both names of one typeface read as one link under its Japanese name.
    auto lastOf = [&links](const QString& face) {
        for (auto i = qsizetype(links.size()) - 1; i >= 0; --i) {
            if (links[size_t(i)].m_strTypeface == face)
                return i;
        }
        return qsizetype(-1);
    };
    const qsizetype japanese = lastOf(kPGothicJapanese);
    const qsizetype english = lastOf(kPGothicEnglish);
    if (english >= 0) {
        if (japanese < 0)
            links[size_t(english)].m_strTypeface = kPGothicJapanese;
        else
            links.erase(links.begin() + english);
    }
    return true;
}

KvEudcWriteResult WriteEudcLinks(const std::vector<KvEudcLink>& links)
{
    KvEudcWriteResult result;
    auto fail = [&result]() {
        result.failed = true;
        CurrentHost().MessageBox(KvLoadString(kIdsRegistryWriteFailed), KvHost::Buttons::Ok, KvHost::Icon::Error);
    };
    if (SettingsStorePath().isEmpty()) {
        fail();
        return result;
    }
    for (const KvEudcLink& link : links) {
        QString valueName = link.m_strTypeface;
        if (valueName.isEmpty())
            continue;   // a value without a name would address the section itself
        if (valueName == kPGothicJapanese) {
            valueName = kPGothicEnglish;
            RegDeleteValue(kEudcLinkSection, kPGothicJapanese);
        }
        QString stored;
        const bool exists = RegReadString(kEudcLinkSection, valueName, stored);
        if (exists && ResolveStoredEudcPath(stored) == link.m_strFilePath)
            continue;
        if (!exists && link.m_strFilePath.isEmpty())
            continue;
        bool ok = false;
        if (link.m_strFilePath.isEmpty()) {
            if (KvAppPaths::LoggingOn())
                WriteLogFormat("外字のレジストリをクリア 書体名=%s\n", qUtf8Printable(link.m_strTypeface));
            ok = RegDeleteValue(kEudcLinkSection, valueName);
        } else {
            ok = RegWriteString(kEudcLinkSection, valueName, link.m_strFilePath);
        }
        if (!ok) {
            fail();
            break;
        }
        result.changed = true;
    }
    if (result.changed)
        ApplyEudcLinksToFontConfiguration();
    return result;
}

QString GetEudcFilePath(const QString& face)
{
    std::vector<KvEudcLink> links;
    ReadEudcLinks(links);
    QString path;
    for (const KvEudcLink& link : links) {
        if (link.m_strTypeface == face) {
            path = link.m_strFilePath;
            break;
        }
    }
    if (KvAppPaths::LoggingOn())
        WriteLogFormat("GetEudcFilePath() 書体名=%s リンクファイルパス=%s\n", qUtf8Printable(face), qUtf8Printable(path));
    return path;
}

// ---------------------------------------------------------------------------
// The font-configuration fragment

QString EudcFragmentPath()
{
    const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    if (config.isEmpty())
        return {};
    return config + QStringLiteral("/fontconfig/conf.d/") + kFragmentFileName;
}

QString EudcLinkFolder()
{
    const QString data = GetAppDataFolder();
    return data.isEmpty() ? QString() : data + u'/' + kLinkFolderName;
}

QString EudcLinkPathForFile(const QString& path)
{
    const QString folder = EudcLinkFolder();
    return folder.isEmpty() ? QString() : LinkPathIn(folder, LinkNameForFile(path));
}

QString EudcFamilyForFile(const QString& path)
{
    return kGaijiFamilyPrefix + LinkNameForFile(path);
}

QStringList FamilyNamesOfFace(const QString& face)
{
    return FamilyNamesOfFace(face, ListInstalledFontFiles());
}

QStringList FamilyNamesOfFace(const QString& face, const std::vector<KvInstalledFontFile>& installed)
{
    QStringList names{face};
    for (const KvInstalledFontFile& f : installed) {
        if (!f.familyNames.contains(face))
            continue;
        for (const QString& name : f.familyNames) {
            if (!names.contains(name))
                names << name;
        }
    }
    return names;
}

QByteArray BuildEudcFragment(const QString& linkFolder, const std::vector<KvEudcFragmentLink>& links)
{
    QString xml = QStringLiteral(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<!DOCTYPE fontconfig SYSTEM \"urn:fontconfig:fonts.dtd\">\n"
        "<!-- Written by Kanvel for its end-user-defined-character links; replaced whole at every change. -->\n"
        "<fontconfig>\n");
    if (!XmlCanCarry(linkFolder) || links.empty())
        return (xml + QStringLiteral("</fontconfig>\n")).toUtf8();

    xml += QStringLiteral("  <dir>") + XmlEscaped(linkFolder) + QStringLiteral("</dir>\n");
    std::vector<const KvEudcFragmentLink*> usable;
    QStringList renamed;
    for (const KvEudcFragmentLink& link : links) {
        if (!XmlCanCarry(link.linkPath) || !XmlCanCarry(link.gaijiFamily))
            continue;
        usable.push_back(&link);
        // Each file once under its own family, whatever family it names itself.
        if (renamed.contains(link.linkPath))
            continue;
        renamed << link.linkPath;
        xml += QStringLiteral("  <match target=\"scan\">\n    <test name=\"file\">") + StringElement(link.linkPath)
               + QStringLiteral("</test>\n    <edit name=\"family\" mode=\"assign_replace\">")
               + StringElement(link.gaijiFamily) + QStringLiteral("</edit>\n  </match>\n");
    }
    // The gaiji families are bound weakly. Fontconfig ranks a strong family above the
    // language asked for and above the weak families that the aliases of the generic
    // names add ("sans-serif" → DejaVu Sans): a strong gaiji family would become the
    // best match of every request that names no installed family, and every program
    // would draw its text from fallback fonts. Weak, a gaiji font never wins the
    // match over a font that covers the language asked for; in the fallback list,
    // where the language lifts only the first such font, it follows the family asked
    // for, before the fonts the request does not name. (The user's configuration is
    // read before the desktop's aliases of the generic names, so the faces those
    // add for a generic name come before it.)
    // The file for all typefaces goes right after the first family asked for; a
    // typeface's own file, inserted after that typeface below, then comes before it.
    for (const KvEudcFragmentLink* link : usable) {
        if (!link->faceNames.isEmpty())
            continue;
        xml += QStringLiteral("  <match target=\"pattern\">\n    <test qual=\"first\" name=\"family\" compare=\"not_eq\">")
               + StringElement(link->gaijiFamily)
               + QStringLiteral("</test>\n    <edit name=\"family\" mode=\"append\" binding=\"weak\">")
               + StringElement(link->gaijiFamily) + QStringLiteral("</edit>\n  </match>\n");
    }
    for (const KvEudcFragmentLink* link : usable) {
        for (const QString& face : link->faceNames) {
            if (!XmlCanCarry(face))
                continue;
            xml += QStringLiteral("  <match target=\"pattern\">\n    <test qual=\"any\" name=\"family\">")
                   + StringElement(face)
                   + QStringLiteral("</test>\n    <edit name=\"family\" mode=\"append\" binding=\"weak\">")
                   + StringElement(link->gaijiFamily) + QStringLiteral("</edit>\n  </match>\n");
        }
    }
    xml += QStringLiteral("</fontconfig>\n");
    return xml.toUtf8();
}

namespace {

// Where the links and the fragment go and what the stored links ask for; false when
// there is no place for them.
struct KvLinkPlan {
    QString folder;
    QString fragmentPath;
    std::vector<KvEudcLink> links;
    std::map<QString, QString> wanted;
};

bool PlanLinks(KvLinkPlan& plan)
{
    plan.folder = EudcLinkFolder();
    plan.fragmentPath = EudcFragmentPath();
    if (plan.folder.isEmpty() || plan.fragmentPath.isEmpty())
        return false;
    ReadEudcLinks(plan.links);
    plan.wanted = UsableLinks(plan.links);
    return true;
}

bool ApplyLinkPlan(const KvLinkPlan& plan)
{
    std::vector<KvEudcFragmentLink> parts;
    const std::vector<KvInstalledFontFile> installed = plan.wanted.empty() ? std::vector<KvInstalledFontFile>()
                                                                           : ListInstalledFontFiles();
    for (const KvEudcLink& link : plan.links) {
        const QString name = LinkNameForFile(link.m_strFilePath);
        if (link.m_strFilePath.isEmpty() || plan.wanted.count(name) == 0)
            continue;
        KvEudcFragmentLink part;
        if (link.m_strTypeface != kSystemDefaultEudcFace)
            part.faceNames = FamilyNamesOfFace(link.m_strTypeface, installed);
        part.linkPath = LinkPathIn(plan.folder, name);
        part.gaijiFamily = EudcFamilyForFile(link.m_strFilePath);
        parts.push_back(std::move(part));
    }
    bool listChanged = false;
    const bool linksMade = SyncLinkFolder(plan.folder, plan.wanted, listChanged);

    if (!QDir().mkpath(QFileInfo(plan.fragmentPath).absolutePath()))
        return false;
    QSaveFile out(plan.fragmentPath);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    const QByteArray text = BuildEudcFragment(plan.folder, parts);
    if (out.write(text) != text.size() || !out.commit())
        return false;
    // Links added or taken away: the list of folders is read again, and the new ones
    // scanned (the others' caches are still valid). A linked file saved meanwhile is
    // rescanned in its own folder.
    if (listChanged)
        RefreshCache(plan.folder, false);
    RefreshChangedLinks(plan.folder, plan.wanted);
    return linksMade;
}

} // namespace

bool ApplyEudcLinksToFontConfiguration()
{
    KvLinkPlan plan;
    return PlanLinks(plan) && ApplyLinkPlan(plan);
}

bool UpdateEudcLinksIfStale()
{
    KvLinkPlan plan;
    if (!PlanLinks(plan))
        return false;
    // Nothing linked and nothing written before: the start makes no fragment.
    if (plan.wanted.empty() && !QFileInfo::exists(plan.fragmentPath) && !QFileInfo::exists(plan.folder))
        return false;
    if (LinksInFolder(plan.folder) == plan.wanted && QFileInfo(plan.fragmentPath).isFile())
        return false;
    ApplyLinkPlan(plan);
    return true;
}

void RefreshEudcLinkCache()
{
    // A linked file may have become a pipe since the links were made: the cache run
    // would wait on it. The folder is then rewritten first, which refreshes it too.
    if (UpdateEudcLinksIfStale())
        return;
    const QString folder = EudcLinkFolder();
    if (!folder.isEmpty() && QFileInfo(folder).isDir())
        RefreshChangedLinks(folder, LinksInFolder(folder));
}

void WaitForEudcCacheRefresh()
{
    KvCacheRefreshQueue::Instance().WaitUntilIdle();
}

KvEudcCacheRefresher SetEudcCacheRefresher(KvEudcCacheRefresher refresher)
{
    return g_eudcRefresher.Install(std::move(refresher));
}

// ---------------------------------------------------------------------------
// The services

std::vector<CInstalledFont> KvSystemFontResources::InstalledFonts()
{
    return ListInstalledTrueTypeFonts();
}

bool KvSystemFontResources::MayBeInstalledFontFile(const QString& path)
{
    return IsInFontFolder(path);
}

std::vector<KvEudcLink> KvSystemFontResources::EudcLinks()
{
    std::vector<KvEudcLink> links;
    ReadEudcLinks(links);
    return links;
}

void KvSystemFontResources::EnableEudc(bool enable)
{
    if (enable)
        RefreshEudcLinkCache();
}

void KvSystemFontResources::BroadcastFontChange()
{
    RefreshEudcLinkCache();
}
