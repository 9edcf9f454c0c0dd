/*
 * Keeps an ordered list of file paths in memory and copies it to and from an ini file as values
 * File1 to File6 in one group. Load replaces whatever the list held, and Save rewrites the whole
 * group from it. Both do nothing to the file when StatePath gives no path or the file is not
 * usable.
 */
#include "shell/recentfilelist.h"

#include "platform/filepaths.h"
#include "platform/settingsstore.h"

#include <QDir>
#include <QSettings>
#include <QStandardPaths>

namespace {

const QString kGroup = QStringLiteral("Recent File List");

} // namespace

void KvRecentFileList::Add(const QString& path)
{
    if (path.isEmpty())
        return;
    for (qsizetype i = 0; i < m_entries.size(); ++i) {
        // One match is enough, as a path is removed here before it is put in again.
        if (m_entries[i] == path || IsSameFilePath(m_entries[i], path)) {
            m_entries.removeAt(i);
            break;
        }
    }
    m_entries.prepend(path);
    while (m_entries.size() > kSize)
        m_entries.removeLast();
}

void KvRecentFileList::Remove(int index)
{
    if (index >= 0 && index < m_entries.size())
        m_entries.removeAt(index);
}

QString KvRecentFileList::MenuText(int index) const
{
    if (index < 0 || index >= m_entries.size())
        return {};
    QString path = m_entries[index];
    path.replace(QLatin1Char('&'), QStringLiteral("&&"));   // a file name's '&' is no mnemonic
    // The path is filled in last, so a '%' in it is not taken for a placeholder. Index 0 with
    // "/a&b" gives "&1 /a&&b".
    return QStringLiteral("&%1 %2").arg(index + 1).arg(path);
}

QString KvRecentFileList::StatePath()
{
    QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
    // A relative value counts as unset, and the home folder's .config takes over.
    if (base.isEmpty() || !QDir::isAbsolutePath(base)) {
        const QString home = QDir::homePath();
        if (home.isEmpty() || !QDir::isAbsolutePath(home))
            return {};
        base = home + QStringLiteral("/.config");
    }
    return base + QStringLiteral("/TornvikSystem/Kanvel.ini");
}

void KvRecentFileList::Load()
{
    m_entries.clear();
    const QString path = StatePath();
    if (path.isEmpty() || !IniFileUsable(path, false))
        return;
    QSettings state(path, QSettings::IniFormat);
    state.beginGroup(kGroup);
    for (int i = 1; i <= kSize; ++i) {
        const QString file = state.value(QStringLiteral("File%1").arg(i)).toString();
        if (!file.isEmpty() && !m_entries.contains(file))
            m_entries << file;
    }
}

void KvRecentFileList::Save() const
{
    const QString path = StatePath();
    if (path.isEmpty() || !IniFileUsable(path, true))
        return;
    ClearAbandonedIniLock(path);
    QSettings state(path, QSettings::IniFormat);
    // Without this, a list that became shorter would leave its old higher-numbered values behind.
    state.remove(kGroup);
    state.beginGroup(kGroup);
    for (qsizetype i = 0; i < m_entries.size(); ++i)
        state.setValue(QStringLiteral("File%1").arg(i + 1), m_entries[i]);
    state.endGroup();
    state.sync();
    if (state.status() == QSettings::AccessError)
        NoteSettingsWriteFailure(path);
}
