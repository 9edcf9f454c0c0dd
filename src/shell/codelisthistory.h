#pragma once
// The code-list history: the characters last chosen in the character selection
// dialogs, kept in the settings by those dialogs and offered again in the drop-down
// lists of the view bar's "other character" buttons (kvcmd::kViewOtherNew in a new
// window, kvcmd::kViewOtherSame in the same window).
//
// Values: section "SelectGaijiCodeDlg" in gaiji mode, else "SelectOtherChar_Unicode";
// "CodeListHistrySize" (the count, at most 10 used) and "CodeListHistry%d". A gaiji
// entry reads "%d,%x" (code kind, code); any other entry "%d,%x,%d" (code kind, code
// or "code selector" in hexadecimal, vertical flag).

#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

class QMenu;
class KvCommandRegistry;

struct KvCodeListEntry {
    int32_t codeKind = 0;   // 0 the font's own code, 1 Shift-JIS, 2 JIS, 3 Unicode
    uint32_t code = 0;
    uint32_t selector = 0;
    bool vertical = false;

    friend bool operator==(const KvCodeListEntry&, const KvCodeListEntry&) = default;
};

struct KvCodeListMenuItem {
    int commandId = 0;
    QString text;

    friend bool operator==(const KvCodeListMenuItem&, const KvCodeListMenuItem&) = default;
};

inline constexpr int kCodeListHistoryMax = 10;

// One stored value; nothing for a value that does not have the fields of its mode.
std::optional<KvCodeListEntry> ParseCodeListValue(const QString& value, bool gaijiMode);
// The text of an item: the character itself for code kind 0, else "SJIS: %X",
// "JIS: %X", "Unicode: %X" ("Unicode: %X %X" with a selector), then "  縦書き" for
// the vertical form.
QString CodeListLabel(const KvCodeListEntry& entry);

// The stored value of item k of the history, as it is (nothing when there is none).
std::optional<QString> ReadCodeListValue(bool gaijiMode, int k);
// Whether a value has the number of fields of its mode ("%d,%x" in gaiji mode, else
// three): one that has not is passed over, one that has but does not parse is invalid.
bool HasCodeListFieldCount(const QString& value, bool gaijiMode);
// Whether an entry can name a character: code kind 0..3, a code up to U+10FFFF and a
// selector that is 0 or a variation selector (U+FE00..FE0F, U+E0100..E01EF).
bool IsPlausibleCodeListEntry(const KvCodeListEntry& entry);

// The entry behind item k of the history (nothing when it cannot be read).
std::optional<KvCodeListEntry> ReadCodeListEntry(bool gaijiMode, int k);

// The items of a button's list: for k below min(count, 10), one item per readable
// value with command first + k (kvcmd::kCodeListOtherNewFirst or
// kvcmd::kCodeListOtherSameFirst); only "（なし）" (kvcmd::kCodeListNone) when the count
// is 0 or missing. buttonId is kvcmd::kViewOtherNew or kvcmd::kViewOtherSame.
std::vector<KvCodeListMenuItem> CodeListMenuItems(int buttonId, bool gaijiMode);

// Refills a drop-down menu with those items (actions of the registry).
void FillCodeListMenu(QMenu* menu, int buttonId, bool gaijiMode, KvCommandRegistry& registry);
