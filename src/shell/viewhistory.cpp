/*
 * Keeps two lists of shown characters: a history with a current position, and a recent list
 * running from oldest to newest. Add feeds both, while Back and Forward move only the position.
 * BuildRecentMenu turns the recent list into popup items that refer to entries by index, so a menu
 * fits only the list it was built from.
 */
#include "shell/viewhistory.h"

void KvViewHistory::Add(const VIEWHISTRYDATA& entry, const CodeValues& values)
{
    ++m_nPos;
    // One resize both grows and cuts: at position 1 of five entries, the position becomes 2, the
    // size 3, and the old entry 2 is overwritten.
    m_history.resize(size_t(m_nPos) + 1);
    m_history[size_t(m_nPos)] = entry;
    AddRecent(entry, values);
}

bool KvViewHistory::Back(const SameAsShown& same, VIEWHISTRYDATA& out)
{
    if (m_nPos < 1 || m_nPos >= int32_t(m_history.size()) + 1)
        return false;
    --m_nPos;
    // Skips a single entry and never goes below 0, so the first entry is given even if it is the
    // one shown.
    if (same && same(m_history[size_t(m_nPos)]) && m_nPos > 0)
        --m_nPos;
    out = m_history[size_t(m_nPos)];
    return true;
}

bool KvViewHistory::Forward(const SameAsShown& same, VIEWHISTRYDATA& out)
{
    const int32_t last = int32_t(m_history.size()) - 1;
    // An empty history has last = -1, equal to the starting position, and stops here.
    if (m_nPos >= last)
        return false;
    ++m_nPos;
    if (same && same(m_history[size_t(m_nPos)]) && m_nPos < last)
        ++m_nPos;
    out = m_history[size_t(m_nPos)];
    return true;
}

void KvViewHistory::AddRecent(const VIEWHISTRYDATA& entry, const CodeValues& values)
{
    // A Unicode entry with a selector is matched by its own fields. Others are matched by their
    // character values, so one character entered under two code kinds counts once.
    const bool withSelector = entry.codeKind == 3 && entry.variationSelector != 0;
    uint32_t newUnicode = 0, newSjis = 0;
    if (!withSelector && values)
        values(entry, newUnicode, newSjis);
    for (auto it = m_recent.begin(); it != m_recent.end(); ++it) {
        bool match;
        if (withSelector) {
            match = it->codeKind == 3 && it->code == entry.code && it->variationSelector == entry.variationSelector
                    && it->vertical == entry.vertical;
        } else {
            uint32_t unicode = 0, sjis = 0;
            if (values)
                values(*it, unicode, sjis);
            match = values ? unicode == newUnicode && sjis == newSjis && it->vertical == entry.vertical
                           : it->code == entry.code && it->codeKind == entry.codeKind && it->vertical == entry.vertical;
        }
        if (match) {
            m_recent.erase(it);
            // Erasing invalidates the iterator, so the loop must end here.
            break;
        }
    }
    m_recent.push_back(entry);
}

QString RecentCharLabel(const VIEWHISTRYDATA& entry, const KvRecentLabelCodes& codes, bool gaijiMode)
{
    QString label;
    if (!gaijiMode) {
        const char32_t c = codes.unicode;
        label += QString::fromUcs4(&c, 1);
        label += QLatin1Char('\t');
    }
    bool wrote = false;
    if (codes.shiftJis != 0) {
        label += QStringLiteral("SJIS:%1").arg(codes.shiftJis, 0, 16).toUpper();
        wrote = true;
    }
    if (codes.jis != 0) {
        if (wrote)
            label += QStringLiteral("  ");
        label += QStringLiteral("JIS:") + QString::number(codes.jis, 16).toUpper();
        wrote = true;
    }
    if (codes.unicode != 0) {
        if (wrote)
            label += QStringLiteral("  ");
        // Padded to four digits, so 0x41 reads "Unicode:0041"; only the number is put in capitals.
        label += QStringLiteral("Unicode:") + QStringLiteral("%1").arg(codes.unicode, 4, 16, QLatin1Char('0')).toUpper();
        if (entry.variationSelector != 0)
            label += QLatin1Char(' ') + QString::number(uint32_t(entry.variationSelector), 16).toUpper();
    }
    if (entry.vertical)
        label += QStringLiteral("  縦書き");
    return label;
}

std::vector<VIEWHISTRYMENU> BuildRecentMenu(const std::vector<VIEWHISTRYDATA>& recent,
                                            const std::function<KvRecentLabelCodes(const VIEWHISTRYDATA&)>& codes,
                                            bool gaijiMode)
{
    std::vector<VIEWHISTRYMENU> items;
    if (recent.size() < 2)
        return items;
    // The last entry is the shown character, so three entries are visited as 1, then 0.
    for (int32_t i = int32_t(recent.size()) - 2; i >= 0; --i) {
        if (int(items.size()) >= kRecentCharMaxItems)
            break;
        const QString label = RecentCharLabel(recent[size_t(i)], codes(recent[size_t(i)]), gaijiMode);
        bool seen = false;
        for (const auto& item : items)
            seen = seen || item.label == label;
        if (seen)
            continue;
        // Ids count accepted items, so they stay consecutive when a repeated label is skipped; i
        // leads back to the entry.
        items.push_back({kvcmd::kRecentCharFirst + int(items.size()), label, i});
    }
    return items;
}
