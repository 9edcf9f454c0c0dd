#pragma once
// KvToolBox: the mouse tools of one editor, made once from the editor's table, with the
// tool in use and the capture rule every editor follows: the tool whose press took the
// capture keeps the gesture (its moves and its release) until it gives it back, even
// when another tool is chosen meanwhile.
//
// A table row names its tool (`tool`, the editor's id of it) and makes it (`make`, a
// factory from the editor's tool context); the bitmap editor and the embedded-bitmap
// editor keep their tools in one of these. ToolRowOf and ToolRowOfCommand find a row
// by tool or by command (`commandId`).

#include <memory>
#include <span>
#include <utility>
#include <vector>

template <class Row, class Id>
const Row* ToolRowOf(std::span<const Row> table, Id tool)
{
    for (const Row& row : table)
        if (row.tool == tool)
            return &row;
    return nullptr;
}

template <class Row>
const Row* ToolRowOfCommand(std::span<const Row> table, int commandId)
{
    for (const Row& row : table)
        if (row.commandId == commandId)
            return &row;
    return nullptr;
}

template <class Tool, class Id>
class KvToolBox {
public:
    // One tool per row, in the table's order; the first row's tool is in use.
    template <class Row, class Context>
    KvToolBox(std::span<const Row> table, Context& context)
    {
        m_tools.reserve(table.size());
        for (const Row& row : table)
            m_tools.push_back({row.tool, row.make(context)});
        m_current = m_tools.empty() ? nullptr : &m_tools.front();
    }

    Id CurrentId() const { return m_current->first; }
    Tool& Current() const { return *m_current->second; }
    // Makes a tool current; false (nothing changed) for an id no row has.
    bool Choose(Id tool)
    {
        for (Entry& entry : m_tools)
            if (entry.first == tool) {
                m_current = &entry;
                return true;
            }
        return false;
    }
    // The tool of an id; nullptr when no row has it.
    Tool* Find(Id tool) const
    {
        for (const Entry& entry : m_tools)
            if (entry.first == tool)
                return entry.second.get();
        return nullptr;
    }
    // Every tool, in the table's order.
    template <class Visit>
    void ForEach(Visit visit) const
    {
        for (const Entry& entry : m_tools)
            visit(*entry.second);
    }

    // --- The capture: the current tool takes it, the tool that took it gives it back ---
    void TakeCapture() { m_capture = &Current(); }
    void ReleaseCapture() { m_capture = nullptr; }
    bool HasCapture() const { return m_capture != nullptr; }
    // The tool holding the capture; nullptr when none does.
    Tool* CaptureTool() const { return m_capture; }

private:
    using Entry = std::pair<Id, std::unique_ptr<Tool>>;
    std::vector<Entry> m_tools;
    Entry* m_current = nullptr;
    Tool* m_capture = nullptr;
};
