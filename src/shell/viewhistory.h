#pragma once
// The back/forward history and the recently shown characters of one outline child
// frame. Plain data and rules; the frame shows them and opens what they give.

#include "framework/commandids.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <vector>

struct VIEWHISTRYDATA {
    int32_t code = 0;
    int32_t variationSelector = 0;
    int32_t codeKind = 0;   // 0 font code, 1 Shift-JIS, 2 JIS, 3 Unicode
    int32_t vertical = 0;
};

struct VIEWHISTRYMENU {
    int commandId = 0;
    QString label;
    int32_t recentIndex = 0;
};

// How many items the recent-characters popup may hold: one command each.
inline constexpr int kRecentCharMaxItems = kvcmd::kRecentCharLast - kvcmd::kRecentCharFirst + 1;

class KvViewHistory {
public:
    // Whether an entry denotes the character shown now.
    using SameAsShown = std::function<bool(const VIEWHISTRYDATA&)>;
    // The Unicode and Shift-JIS values of an entry (for the recent-list matching).
    using CodeValues = std::function<void(const VIEWHISTRYDATA&, uint32_t& unicode, uint32_t& shiftJis)>;

    // Every entry after the position is dropped and the new one becomes the current.
    void Add(const VIEWHISTRYDATA& entry, const CodeValues& values);
    // The entry to show for back / forward (skipping one that is the shown character);
    // false at the ends. The position moves.
    bool Back(const SameAsShown& same, VIEWHISTRYDATA& out);
    bool Forward(const SameAsShown& same, VIEWHISTRYDATA& out);
    bool CanGoBack() const { return m_nPos > 0; }
    bool CanGoForward() const { return m_nPos < int32_t(m_history.size()) - 1; }

    // Removes the entry for the same character (at most one) and appends this one.
    void AddRecent(const VIEWHISTRYDATA& entry, const CodeValues& values);

    const std::vector<VIEWHISTRYDATA>& History() const { return m_history; }
    int32_t Position() const { return m_nPos; }
    const std::vector<VIEWHISTRYDATA>& Recent() const { return m_recent; }

private:
    std::vector<VIEWHISTRYDATA> m_history;
    int32_t m_nPos = -1;
    std::vector<VIEWHISTRYDATA> m_recent;
};

// The label parts of one recent entry.
struct KvRecentLabelCodes {
    uint32_t unicode = 0;
    uint32_t shiftJis = 0;
    uint32_t jis = 0;
};

// The popup label of an entry: the character and a tab (not in gaiji mode), then the
// Shift-JIS, JIS and Unicode values that are not 0, then "縦書き" for a vertical one.
QString RecentCharLabel(const VIEWHISTRYDATA& entry, const KvRecentLabelCodes& codes, bool gaijiMode);

// The popup items for the recent list (newest first, the shown character left out,
// labels unique, at most 40 items); empty with fewer than two recent entries.
std::vector<VIEWHISTRYMENU> BuildRecentMenu(const std::vector<VIEWHISTRYDATA>& recent,
                                            const std::function<KvRecentLabelCodes(const VIEWHISTRYDATA&)>& codes,
                                            bool gaijiMode);
