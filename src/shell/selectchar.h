#pragma once
// The rules of the character chooser, without its window: the forms an entry may
// take for each input method, reading the code and variation selector out of it,
// whether the open font has the character, and the two histories kept in the
// settings (recent entries per input method, and the last ten characters chosen).

#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

class CKanvelDoc;

// Input methods: the character typed, or its code in hexadecimal.
inline constexpr int kInputChar = 0;
inline constexpr int kInputShiftJis = 1;
inline constexpr int kInputJis = 2;
inline constexpr int kInputUnicode = 3;

// The entry as it is checked: blanks around it removed, except for one unit typed
// as a character (a blank is a character too).
QString PrepareCharInput(const QString& entry, int method);
// Whether a prepared entry has the form the method asks for. Codes and selectors
// beyond U+10FFFF are refused rather than cut short.
bool IsValidCharInput(const QString& entry, int method);
// The code and selector (0 for none) of a valid entry.
void ParseCharInput(const QString& entry, int method, uint32_t& code, uint32_t& selector);
// Whether the font has the character (the vertical form of it when asked); with
// every modifier held, a character without a vertical form of its own is accepted
// when its glyph has a vertical substitute.
bool CharExistsInFont(const CKanvelDoc& doc, uint32_t code, uint32_t selector, int method, bool vertical,
                      bool allModifiersHeld);

struct KvRecentCode {
    uint32_t code = 0;
    uint32_t selector = 0;
};
// The recent entries of the method (at most six) as the settings keep them.
std::vector<KvRecentCode> LoadRecentCodes(int method);
// The drop-down texts of the entries: the character itself for method 0, else the
// code in hexadecimal ("%X %X" with a selector).
QStringList RecentCodeLabels(const std::vector<KvRecentCode>& codes, int method);

// One entry of the combined history.
struct KvCharHistoryEntry {
    int method = 0;
    uint32_t code = 0;
    uint32_t selector = 0;
    int vertical = 0;
};
// The combined history (newest first, at most ten); entries that cannot be read are
// left out.
std::vector<KvCharHistoryEntry> LoadCharHistory();
// Puts the chosen character at the front of both histories (an entry for the same
// character moves there; the oldest falls off a full list) and writes them back.
void SaveCharHistory(int method, uint32_t code, uint32_t selector, bool vertical);
