#pragma once
// The File menu's list of recently opened files: six entries, the newest first, one
// entry per file. It is kept outside the program's settings tree, under the
// application key; deleting all settings empties it too, as the user asked for the
// program's first state.

#include <QString>
#include <QStringList>

class KvRecentFileList {
public:
    static constexpr int kSize = 6;

    // Puts the path at the top (a path naming a file already listed moves it there).
    void Add(const QString& path);
    void Remove(int index);
    void Clear() { m_entries.clear(); }
    const QStringList& Entries() const { return m_entries; }
    // The menu text of an entry: "&1 path" (numbers 1 to 6).
    QString MenuText(int index) const;

    // The list in the framework's own state file; an empty list when it has none.
    void Load();
    void Save() const;
    // $XDG_CONFIG_HOME/TornvikSystem/Kanvel.ini; empty without a configuration folder.
    static QString StatePath();

private:
    QStringList m_entries;
};
