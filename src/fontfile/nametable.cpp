#include "fontfile/nametable.h"

#include "fontfile/readbudget.h"

#include <map>
#include <utility>

sfnt_name sfnt_name::Parse(BinaryReader in)
{
    sfnt_name n;
    n.format = in.u16();
    n.count = in.u16();
    n.stringOffset = in.u16();
    if (size_t(n.count) > in.remaining() / 12)
        in.fail(QStringLiteral("%1 name records run past the end").arg(n.count));
    n.nameRecords.resize(n.count);
    for (sfnt_NameRecord& r : n.nameRecords) {
        r.platformID = in.u16();
        r.encodingID = in.u16();
        r.languageID = in.u16();
        r.nameID = in.u16();
        r.length = in.u16();
        r.offset = in.u16();
    }
    n.strings.reserve(n.count);
    // Records with the same string share one copy; other overlaps count against
    // the budget.
    std::map<std::pair<size_t, uint16_t>, QByteArray> seen;
    ReadBudget budget(in.size(), 1);
    for (const sfnt_NameRecord& r : n.nameRecords) {
        // stringOffset + offset is at most 2 × 65535: no wrap in size_t.
        const size_t at = size_t(n.stringOffset) + r.offset;
        BinaryReader string = in.slice(at, r.length);
        auto [it, added] = seen.try_emplace({at, r.length});
        if (added) {
            budget.Spend(string, r.length);
            const std::span<const uint8_t> bytes = string.bytes(r.length);
            it->second = QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()));
        }
        n.strings.push_back(it->second);
    }
    return n;
}
