#include "platform/settingsstore.h"

#include "platform/apppaths.h"
#include "platform/bytefile.h"
#include "platform/exceptions.h"
#include "platform/host.h"
#include "platform/stringtable.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QMutex>
#include <QSet>
#include <QSettings>
#include <QThread>
#include <QVariant>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <utility>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <time.h>
#include <unistd.h>

namespace {

// The registry path the store mirrors: company key, product, version.
const QString kStoreFolder = QStringLiteral("TornvikSystem/Kanvel");
const QString kStoreFileName = QStringLiteral("14.1.0.ini");

// The program ini keeps the executable's base name, as it does beside the program.
const QString kProgramIniFileName = QStringLiteral("kanvel.ini");

const QString kLogFileSuffix = QStringLiteral("ログファイル (内容を確認後、削除してよい）.txt");

constexpr int kIdsCompanyFolder = 104;   // "Tornvik System"
constexpr int kIdsProductFolder = 128;   // "Kanvel"
constexpr int kIdsAppTitle = 57344;      // "Kanvel"

// Type tags in front of every stored value.
const QString kDwordTag = QStringLiteral("dword:");
const QString kStringTag = QStringLiteral("sz:");

// A section as a QSettings group: '\' separates subkeys as '/' separates groups.
QString GroupOf(const QString& section)
{
    QString group = section;
    group.replace(u'\\', u'/');
    return group;
}

// A value name as a QSettings key. '/' and '\' would address a subgroup, so they are
// written as %2F and %5C, with '%' itself as %25 to keep the mapping reversible.
// Empty names have no key.
std::optional<QString> KeyOf(const QString& valueName)
{
    if (valueName.isEmpty())
        return std::nullopt;
    QString key;
    key.reserve(valueName.size());
    for (const QChar c : valueName) {
        if (c == u'%')
            key += QStringLiteral("%25");
        else if (c == u'/')
            key += QStringLiteral("%2F");
        else if (c == u'\\')
            key += QStringLiteral("%5C");
        else
            key += c;
    }
    return key;
}

QString ValueNameOf(const QString& key)
{
    QString name;
    name.reserve(key.size());
    for (qsizetype i = 0; i < key.size(); ++i) {
        const QStringView rest = QStringView(key).mid(i);
        if (rest.startsWith(u"%25")) {
            name += u'%';
            i += 2;
        } else if (rest.startsWith(u"%2F")) {
            name += u'/';
            i += 2;
        } else if (rest.startsWith(u"%5C")) {
            name += u'\\';
            i += 2;
        } else {
            name += key[i];
        }
    }
    return name;
}

QString FullKey(const QString& section, const QString& key)
{
    const QString group = GroupOf(section);
    return group.isEmpty() ? key : group + u'/' + key;
}

// Settings files far beyond what the program ever writes (a few thousand gaiji links
// take well under a megabyte) are not read: parsing one would stall the start.
constexpr qint64 kMaxStoreBytes = qint64(16) << 20;
// Change times are kept by a coarse clock: a file changed this close before it was
// read may change again with the same stamp, so such a reading is not trusted again.
constexpr int64_t kRacyStampNs = 50'000'000;

// What stands at a settings file's path, as far as reading and writing it goes.
enum class StoreKind {
    missing,      // nothing there (or it cannot be looked at): reads find nothing
    usable,       // a regular file, directly or through links, small enough to read
    notRegular,   // a device, a pipe, a folder, a socket, or a link to one or to nothing
    tooLarge,     // a regular file beyond kMaxStoreBytes
    notOwned,     // a regular file of another user: read, never replaced
};

struct StoreStamp {
    dev_t dev = 0;
    ino_t ino = 0;
    off_t size = 0;
    int64_t mtimeNs = 0;
    int64_t ctimeNs = 0;
    bool operator==(const StoreStamp&) const = default;
};

struct StoreLook {
    StoreKind kind = StoreKind::missing;
    StoreStamp stamp;
};

int64_t Nanoseconds(const timespec& t)
{
    return int64_t(t.tv_sec) * 1'000'000'000 + int64_t(t.tv_nsec);
}

StoreStamp StampOf(const struct stat& st)
{
    return StoreStamp{st.st_dev, st.st_ino, st.st_size, Nanoseconds(st.st_mtim), Nanoseconds(st.st_ctim)};
}

StoreKind KindOf(const struct stat& st)
{
    if (!S_ISREG(st.st_mode))
        return StoreKind::notRegular;
    if (st.st_size > kMaxStoreBytes)
        return StoreKind::tooLarge;
    return st.st_uid == geteuid() ? StoreKind::usable : StoreKind::notOwned;
}

// Looks at the path without opening anything: a pipe in the file's place would make
// an open wait for a writer for ever, a device would be read or replaced as text.
StoreLook LookAtStore(const QString& path)
{
    const QByteArray native = QFile::encodeName(path);
    struct stat st {};
    if (::lstat(native.constData(), &st) != 0)
        return {};
    if (S_ISLNK(st.st_mode) && ::stat(native.constData(), &st) != 0)
        return {StoreKind::notRegular, {}};   // a link to nothing: writing would create its target
    return {KindOf(st), StampOf(st)};
}

// Confirms by opening without waiting that the file looked at is still a regular one
// (a pipe put in its place meanwhile is refused instead of waited on).
StoreLook ConfirmByOpening(const QString& path, const StoreLook& look)
{
    KvFileType found = KvFileType::missing;
    const int fd = OpenRegularFile(QFile::encodeName(path), O_RDONLY, 0, &found);
    if (fd < 0) {
        // Gone or unreadable: nothing to read; anything but a file: refused.
        return found == KvFileType::missing || found == KvFileType::regularFile ? StoreLook{}
                                                                                : StoreLook{StoreKind::notRegular, {}};
    }
    struct stat st {};
    StoreLook opened{StoreKind::notRegular, {}};
    if (::fstat(fd, &st) == 0)
        opened = {KindOf(st), StampOf(st)};
    ::close(fd);
    if (opened.kind == StoreKind::usable && !(opened.stamp == look.stamp))
        opened.kind = StoreKind::missing;   // replaced meanwhile: the caller looks again next time
    return opened;
}

QString StoreMessage(const QString& path, StoreKind kind)
{
    switch (kind) {
    case StoreKind::notRegular:
        return QStringLiteral("設定ファイル %1 は通常のファイルではないため (デバイス、パイプ、フォルダ、"
                              "またはそれらへのリンク)、設定の読み書きに使用しません。\n"
                              "設定は既定値で動作し、保存されません。")
            .arg(path);
    case StoreKind::tooLarge:
        return QStringLiteral("設定ファイル %1 が大きすぎるため (上限 %2 MB)、読み込みません。\n"
                              "設定は既定値で動作し、このファイルには書き込みません。")
            .arg(path)
            .arg(kMaxStoreBytes >> 20);
    case StoreKind::notOwned:
        return QStringLiteral("設定ファイル %1 はこのユーザーのファイルではないため、書き込みません。").arg(path);
    case StoreKind::missing:
    case StoreKind::usable:
        break;
    }
    return {};
}

// Tells the user once per file and kind why the settings file is not used. Only the
// user-interface thread shows a box; another thread logs it (once), and the box still
// comes when the user-interface thread meets the file.
void TellStoreRefused(const QString& path, StoreKind kind)
{
    static QMutex mutex;
    static QSet<QString> shown;
    static QSet<QString> logged;
    const QCoreApplication* app = QCoreApplication::instance();
    const bool userInterface = !app || QThread::currentThread() == app->thread();
    {
        QMutexLocker lock(&mutex);
        QSet<QString>& told = userInterface ? shown : logged;
        const QString key = QString::number(int(kind)) + u'|' + path;
        if (told.contains(key))
            return;
        told.insert(key);
    }
    const QString text = StoreMessage(path, kind);
    if (userInterface)
        CurrentHost().MessageBox(text, KvHost::Buttons::Ok, KvHost::Icon::Warning);
    else
        qWarning("%s", qUtf8Printable(text));
}

// The whole store as last read: the text of every value (nothing for values that are
// not text), by full key. One reading serves every value read until the file changes:
// this process's own writes drop it, and another instance's write changes the stamp.
struct StoreSnapshot {
    QString path;
    StoreLook look;
    bool racy = true;
    QMap<QString, std::optional<QString>> values;
};

QMutex g_snapshotMutex;
std::optional<StoreSnapshot> g_snapshot;   // guarded by g_snapshotMutex

void ForgetSnapshot()
{
    QMutexLocker lock(&g_snapshotMutex);
    g_snapshot.reset();
}

StoreSnapshot ReadSnapshot(const QString& path, const StoreLook& look)
{
    StoreSnapshot snapshot;
    snapshot.path = path;
    snapshot.look = look;
    if (look.kind != StoreKind::usable && look.kind != StoreKind::notOwned)
        return snapshot;
    timespec now {};
    clock_gettime(CLOCK_REALTIME, &now);
    snapshot.racy = Nanoseconds(now) - look.stamp.ctimeNs < kRacyStampNs;
    const StoreLook confirmed = ConfirmByOpening(path, look);
    if (confirmed.kind != look.kind || !(confirmed.stamp == look.stamp)) {
        snapshot.look = confirmed;
        snapshot.racy = true;
        return snapshot;
    }
    QSettings store(path, QSettings::IniFormat);
    for (const QString& key : store.allKeys()) {
        const QVariant v = store.value(key);
        // QSettings turns an unquoted comma list of a hand-edited file into a list:
        // not ours, so it reads as missing (but is still a value of its section).
        snapshot.values.insert(key, v.typeId() == QMetaType::QString ? std::optional<QString>(v.toString())
                                                                     : std::nullopt);
    }
    return snapshot;
}

// Runs reader on the store's current snapshot, reading the file again only when it
// changed. False when the store cannot be read (no path, or no usable file there).
template <typename Reader>
bool WithSnapshot(Reader&& reader)
{
    const QString path = SettingsStorePath();
    if (path.isEmpty())
        return false;
    const StoreLook look = LookAtStore(path);
    if (look.kind == StoreKind::notRegular || look.kind == StoreKind::tooLarge) {
        TellStoreRefused(path, look.kind);
        return false;
    }
    QMutexLocker lock(&g_snapshotMutex);
    if (!g_snapshot || g_snapshot->racy || g_snapshot->path != path || g_snapshot->look.kind != look.kind
        || !(g_snapshot->look.stamp == look.stamp))
        g_snapshot = ReadSnapshot(path, look);
    const StoreKind kind = g_snapshot->look.kind;
    if (kind == StoreKind::notRegular || kind == StoreKind::tooLarge) {
        lock.unlock();
        TellStoreRefused(path, kind);
        return false;
    }
    reader(*g_snapshot);
    return true;
}

std::optional<QString> ReadRaw(const QString& section, const QString& valueName)
{
    const std::optional<QString> key = KeyOf(valueName);
    if (!key)
        return std::nullopt;
    std::optional<QString> raw;
    WithSnapshot([&](const StoreSnapshot& snapshot) { raw = snapshot.values.value(FullKey(section, *key)); });
    return raw;
}


// The first write of the settings that failed and was not told yet.
QMutex g_failureMutex;
std::optional<FileException> g_storeWriteFailure;

// One change of the store through QSettings, which locks and merges with what other
// instances wrote. FALSE when the file may not be written or could not be.
template <typename Change>
bool ChangeStore(const QString& path, Change&& change)
{
    if (!IniFileUsable(path, true))
        return false;
    ClearAbandonedIniLock(path);
    bool ok = false;
    {
        QSettings store(path, QSettings::IniFormat);
        change(store);
        store.sync();
        // A format error only says that part of an old file could not be parsed; the
        // write itself went through. Only a file that cannot be written fails.
        ok = store.status() != QSettings::AccessError;
    }
    ForgetSnapshot();
    if (!ok)
        NoteSettingsWriteFailure(path);
    return ok;
}

bool WriteRaw(const QString& section, const QString& valueName, const QString& raw)
{
    const QString path = SettingsStorePath();
    const std::optional<QString> key = KeyOf(valueName);
    if (path.isEmpty() || !key)
        return false;
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;
    return ChangeStore(path, [&](QSettings& store) { store.setValue(FullKey(section, *key), raw); });
}

// "dword:" with one to eight hex digits.
std::optional<uint32_t> ParseDword(const QString& raw)
{
    if (!raw.startsWith(kDwordTag))
        return std::nullopt;
    const QStringView digits = QStringView(raw).mid(kDwordTag.size());
    if (digits.isEmpty() || digits.size() > 8)
        return std::nullopt;
    bool ok = false;
    const uint32_t value = digits.toUInt(&ok, 16);
    if (!ok)
        return std::nullopt;
    return value;
}

QString AppendTexts(QString base, std::initializer_list<int> ids)
{
    for (int id : ids) {
        const QString text = KvLoadString(id);
        if (text.isEmpty())
            return QString();
        base += u'/' + text;
    }
    return base;
}

// The first section of a QSettings object whose name equals the wanted one ignoring
// case, or nothing.
std::optional<QString> FindIgnoringCase(const QStringList& names, const QString& wanted)
{
    for (const QString& name : names) {
        if (name.compare(wanted, Qt::CaseInsensitive) == 0)
            return name;
    }
    return std::nullopt;
}

// The leading number of a private-profile value: blanks, an optional sign, digits.
std::optional<int> LeadingInt(const QString& text)
{
    const QString trimmed = text.trimmed();
    qsizetype end = 0;
    if (end < trimmed.size() && (trimmed[end] == u'-' || trimmed[end] == u'+'))
        ++end;
    const qsizetype digitsStart = end;
    while (end < trimmed.size() && trimmed[end].isDigit() && trimmed[end].unicode() < 0x80)
        ++end;
    if (end == digitsStart)
        return std::nullopt;
    bool ok = false;
    const int value = trimmed.left(end).toInt(&ok);
    if (!ok)
        return std::nullopt;   // beyond 32 bits: no sound reading of it
    return value;
}

} // namespace

bool RegReadDWORD(const QString& section, const QString& valueName, uint32_t& value)
{
    const std::optional<QString> raw = ReadRaw(section, valueName);
    if (!raw)
        return false;
    const std::optional<uint32_t> parsed = ParseDword(*raw);
    if (!parsed)
        return false;
    value = *parsed;
    return true;
}

bool RegReadString(const QString& section, const QString& valueName, QString& value)
{
    const std::optional<QString> raw = ReadRaw(section, valueName);
    if (!raw || !raw->startsWith(kStringTag))
        return false;
    QString text = raw->mid(kStringTag.size());
    // Text written by another tool may carry its terminating null: it ends the string.
    const qsizetype nul = text.indexOf(QChar(u'\0'));
    if (nul >= 0)
        text.truncate(nul);
    value = text;
    return true;
}

bool RegWriteDWORD(const QString& section, const QString& valueName, uint32_t value)
{
    return WriteRaw(section, valueName, kDwordTag + QStringLiteral("%1").arg(value, 8, 16, QChar(u'0')));
}

bool RegWriteString(const QString& section, const QString& valueName, const QString& value)
{
    return WriteRaw(section, valueName, kStringTag + value);
}

bool RegDeleteValue(const QString& section, const QString& valueName)
{
    const QString path = SettingsStorePath();
    const std::optional<QString> key = KeyOf(valueName);
    if (path.isEmpty() || !key)
        return false;
    if (LookAtStore(path).kind == StoreKind::missing)
        return true;
    return ChangeStore(path, [&](QSettings& store) { store.remove(FullKey(section, *key)); });
}

bool RegEnumValueNames(const QString& section, QStringList& names)
{
    const QString group = GroupOf(section);
    const QString prefix = group.isEmpty() ? QString() : group + u'/';
    QStringList found;
    const bool read = WithSnapshot([&](const StoreSnapshot& snapshot) {
        for (auto it = snapshot.values.lowerBound(prefix); it != snapshot.values.end(); ++it) {
            if (!it.key().startsWith(prefix))
                break;
            const QStringView rest = QStringView(it.key()).mid(prefix.size());
            if (!rest.contains(u'/'))
                found.append(ValueNameOf(rest.toString()));
        }
    });
    if (!read)
        return false;
    found.sort();
    names = found;
    return true;
}

bool RegDeleteSection(const QString& section)
{
    const QString path = SettingsStorePath();
    if (path.isEmpty())
        return false;
    if (LookAtStore(path).kind == StoreKind::missing)
        return true;   // nothing stored: the section is already gone
    // An empty key removes every key of the current group, here the whole store.
    return ChangeStore(path, [&](QSettings& store) { store.remove(GroupOf(section)); });
}

bool DeleteRegistryTree(const QString& section)
{
    return RegDeleteSection(section);
}

bool DeleteAllSettings()
{
    return RegDeleteSection(QString());
}

bool IniFileUsable(const QString& path, bool forWriting)
{
    const StoreKind kind = LookAtStore(path).kind;
    // Writing replaces the file: a device or a pipe would be destroyed by the
    // settings' text, and another user's file is not ours to replace.
    const bool usable = kind == StoreKind::usable || kind == StoreKind::missing
                        || (!forWriting && kind == StoreKind::notOwned);
    if (!usable)
        TellStoreRefused(path, kind);
    return usable;
}

QString SettingsStorePath()
{
    QString config;
    if (!GetSpecialFolderPath(kCsidlCommonAppData, config))
        return QString();
    return config + u'/' + kStoreFolder + u'/' + kStoreFileName;
}

void ClearAbandonedIniLock(const QString& iniPath)
{
    // A live writer holds its lock from a moment after making it until it removes it:
    // one that nobody holds for a whole second has no writer left.
    constexpr int64_t kAbandonedAfterMs = 1000;
    constexpr int64_t kStepMs = 50;
    const QByteArray lock = QFile::encodeName(iniPath + QStringLiteral(".lock"));
    for (;;) {
        struct stat named {};
        if (lstat(lock.constData(), &named) != 0 || !S_ISREG(named.st_mode) || named.st_uid != getuid())
            return;
        const int fd = OpenRegularFile(lock, O_RDONLY | O_NOFOLLOW);
        if (fd < 0)
            return;
        struct stat opened {};
        const bool same = fstat(fd, &opened) == 0 && opened.st_dev == named.st_dev && opened.st_ino == named.st_ino;
        if (!same || flock(fd, LOCK_EX | LOCK_NB) != 0) {
            ::close(fd);
            return;   // replaced meanwhile, or held: its writer is alive and QSettings waits for it
        }
        timespec now {};
        clock_gettime(CLOCK_REALTIME, &now);
        const int64_t ageMs = (int64_t(now.tv_sec) - int64_t(opened.st_mtim.tv_sec)) * 1000
                              + (int64_t(now.tv_nsec) - int64_t(opened.st_mtim.tv_nsec)) / 1000000;
        if (ageMs >= kAbandonedAfterMs || ageMs < -kAbandonedAfterMs) {
            // Unlinked while held: another instance clearing it at once finds it held.
            ::unlink(lock.constData());
            ::close(fd);
            return;
        }
        ::close(fd);
        usleep(useconds_t(std::min(kStepMs, kAbandonedAfterMs - ageMs) * 1000));
    }
}

QString GetAppDataFolder()
{
    QString data;
    if (!GetSpecialFolderPath(kCsidlAppData, data) || data == QStringLiteral("/"))
        return QString();
    return AppendTexts(data, {kIdsCompanyFolder, kIdsProductFolder});
}

QString ProgramIniPath()
{
    QString config;
    if (!GetSpecialFolderPath(kCsidlCommonAppData, config))
        return QString();
    const QString folder = AppendTexts(config, {kIdsCompanyFolder, kIdsAppTitle});
    return folder.isEmpty() ? QString() : folder + u'/' + kProgramIniFileName;
}

int GetIniInt(const QString& section, const QString& key, int defaultValue)
{
    QString path = KvAppPaths::IniPath();
    if (path.isEmpty())
        path = ProgramIniPath();
    if (path.isEmpty() || key.isEmpty())
        return defaultValue;
    // A pipe in the file's place would stall the start; a device or a huge file is no
    // ini file of ours either.
    const StoreKind kind = LookAtStore(path).kind;
    if (kind != StoreKind::usable && kind != StoreKind::notOwned)
        return defaultValue;
    QSettings ini(path, QSettings::IniFormat);
    // Top-level keys of an INI file sit in QSettings' root; a named section is a group.
    if (!section.isEmpty()) {
        const std::optional<QString> group = FindIgnoringCase(ini.childGroups(), section);
        if (!group)
            return defaultValue;
        ini.beginGroup(*group);
    }
    const std::optional<QString> foundKey = FindIgnoringCase(ini.childKeys(), key);
    if (!foundKey)
        return defaultValue;
    const QVariant v = ini.value(*foundKey);
    if (v.typeId() != QMetaType::QString)
        return defaultValue;
    return LeadingInt(v.toString()).value_or(defaultValue);
}

QString TraceLogPath()
{
    QString documents;
    const QString title = KvLoadString(kIdsAppTitle);
    if (!GetSpecialFolderPath(kCsidlPersonal, documents) || title.isEmpty())
        return QString();
    return documents + u'/' + title + kLogFileSuffix;
}

uint32_t ReadSettingOrDefault(const KvDwordSetting& setting)
{
    uint32_t value = setting.defaultValue;
    RegReadDWORD(setting.section, setting.name, value);
    return value;
}

// QSettings says only that the file could not be written; the folder tells the
// likely cause: a full disk, or one that takes no writing.
void NoteSettingsWriteFailure(const QString& path)
{
    const QByteArray folder = QFile::encodeName(QFileInfo(path).absolutePath());
    int err = EIO;
    struct statvfs fs {};
    if (::faccessat(AT_FDCWD, folder.constData(), W_OK, AT_EACCESS) != 0)
        err = errno == EROFS ? EROFS : EACCES;
    else if (::statvfs(folder.constData(), &fs) == 0 && fs.f_bavail == 0)
        err = ENOSPC;
    QMutexLocker lock(&g_failureMutex);
    if (!g_storeWriteFailure)
        g_storeWriteFailure = FileException(FileException::CauseFromErrno(err), path, err);
}

std::optional<FileException> TakeStoreWriteFailure()
{
    QMutexLocker lock(&g_failureMutex);
    return std::exchange(g_storeWriteFailure, std::nullopt);
}

namespace kvsettings {

int GaijiEmSizeFromIndex(uint32_t index)
{
    switch (index) {
    case 0: return 256;
    case 1: return 512;
    case 3: return 2048;
    case 4: return 4096;
    default: return 1024;
    }
}

} // namespace kvsettings
