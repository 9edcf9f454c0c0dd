/*
 * Answers the questions put to a command target from one table keyed by command id, which the On
 * functions fill; binding an id again replaces its earlier entry, update handler included.
 */
#include "framework/commandtarget.h"

#include <utility>

bool KvCommandMap::OnCommand(int id)
{
    const auto it = m_entries.find(id);
    if (it == m_entries.end() || !it->second.handler)
        return false;
    it->second.handler(id);
    return true;
}

bool KvCommandMap::OnUpdate(KvCmdUI& ui)
{
    const auto it = m_entries.find(ui.Id());
    if (it == m_entries.end())
        return false;
    // Without an update handler ui keeps the state it came with, and the command still counts as
    // answered.
    if (it->second.update)
        it->second.update(ui);
    return true;
}

void KvCommandMap::On(int id, Handler handler, UpdateHandler update)
{
    m_entries[id] = Entry{[h = std::move(handler)](int) { h(); }, std::move(update)};
}

void KvCommandMap::OnRange(int first, int last, std::function<void(int id)> handler, UpdateHandler update)
{
    for (int id = first; id <= last; ++id)
        m_entries[id] = Entry{handler, update};
}

void KvCommandMap::OnUpdateOnly(int id, UpdateHandler update)
{
    m_entries[id] = Entry{{}, std::move(update)};
}
