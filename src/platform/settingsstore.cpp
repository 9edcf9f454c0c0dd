#include "platform/settingsstore.h"

#include "platform/apppaths.h"
#include "platform/bytefile.h"
#include "platform/stringtable.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QVariant>

#include <algorithm>
#include <optional>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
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

// The stored text of a value, when the store holds it as text (QSettings turns
// an unquoted comma list of a hand-edited file into a list: not ours, so missing).
std::optional<QString> ReadRaw(const QString& section, const QString& valueName)
{
    const QString path = SettingsStorePath();
    const std::optional<QString> key = KeyOf(valueName);
    if (path.isEmpty() || !key)
        return std::nullopt;
    QSettings store(path, QSettings::IniFormat);
    const QVariant v = store.value(FullKey(section, *key));
    if (v.typeId() != QMetaType::QString)
        return std::nullopt;
    return v.toString();
}

bool WriteRaw(const QString& section, const QString& valueName, const QString& raw)
{
    const QString path = SettingsStorePath();
    const std::optional<QString> key = KeyOf(valueName);
    if (path.isEmpty() || !key)
        return false;
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;
    ClearAbandonedIniLock(path);
    QSettings store(path, QSettings::IniFormat);
    store.setValue(FullKey(section, *key), raw);
    store.sync();
    // A format error only says that part of an old file could not be parsed; the
    // write itself went through. Only a file that cannot be written fails.
    return store.status() != QSettings::AccessError;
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
    if (!QFileInfo::exists(path))
        return true;
    ClearAbandonedIniLock(path);
    QSettings store(path, QSettings::IniFormat);
    store.remove(FullKey(section, *key));
    store.sync();
    return store.status() != QSettings::AccessError;
}

bool RegEnumValueNames(const QString& section, QStringList& names)
{
    const QString path = SettingsStorePath();
    if (path.isEmpty())
        return false;
    QSettings store(path, QSettings::IniFormat);
    if (store.status() == QSettings::AccessError)
        return false;
    const QString group = GroupOf(section);
    if (!group.isEmpty())
        store.beginGroup(group);
    QStringList found;
    for (const QString& key : store.childKeys())
        found.append(ValueNameOf(key));
    found.sort();
    names = found;
    return true;
}

bool RegDeleteSection(const QString& section)
{
    const QString path = SettingsStorePath();
    if (path.isEmpty())
        return false;
    if (!QFileInfo::exists(path))
        return true;   // nothing stored: the section is already gone
    ClearAbandonedIniLock(path);
    QSettings store(path, QSettings::IniFormat);
    // An empty key removes every key of the current group, here the whole store.
    store.remove(GroupOf(section));
    store.sync();
    return store.status() != QSettings::AccessError;
}

bool DeleteRegistryTree(const QString& section)
{
    return RegDeleteSection(section);
}

bool DeleteAllSettings()
{
    return RegDeleteSection(QString());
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
    if (path.isEmpty() || key.isEmpty() || !QFileInfo::exists(path))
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
