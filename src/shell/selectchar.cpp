/*
 * Turns what the user typed into a code and an optional variation selector, asks the document
 * whether the font has that character, and keeps the chosen ones in the settings. An entry passes
 * through PrepareCharInput, IsValidCharInput, ParseCharInput and CharExistsInFont in that order,
 * since the parser does not report bad input. SaveCharHistory then reloads both stored lists,
 * moves the choice to the front and writes them back. Codes are stored as hexadecimal text, which
 * the same field readers take in again.
 */
#include "shell/selectchar.h"

#include "document/kanveldoc.h"
#include "platform/settingsstore.h"

#include <QRegularExpression>

namespace {

const QString kSection = QStringLiteral("SelectOtherChar_Unicode");
constexpr size_t kRecentMax = 6;
constexpr size_t kHistoryMax = 10;
constexpr uint32_t kMaxCodePoint = 0x10FFFF;

// A method outside the first three falls to the Unicode list, so the name is never empty.
QString RecentValueName(int method)
{
    switch (method) {
    case kInputChar:
        return QStringLiteral("CodeList_STR");
    case kInputShiftJis:
        return QStringLiteral("CodeList_SJIS");
    case kInputJis:
        return QStringLiteral("CodeList_JIS");
    default:
        return QStringLiteral("CodeList_UNI");
    }
}

// Stricter than toULongLong, which would also take a "0x" prefix or blanks around the number.
// Empty text is refused.
bool IsHexDigits(const QString& text)
{
    if (text.isEmpty())
        return false;
    for (QChar c : text) {
        if (!((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F')))
            return false;
    }
    return true;
}

// A hexadecimal field read whole; false when it is no number, lies beyond Unicode or
// has more digits than a code point needs (six).
bool ReadHex(const QString& text, uint32_t& value)
{
    if (!IsHexDigits(text) || text.size() > 6)
        return false;
    bool ok = false;
    const qulonglong v = text.toULongLong(&ok, 16);
    // Six digits can still be too large: "10FFFF" passes and "110000" is refused. On failure value
    // keeps what the caller put there.
    if (!ok || v > kMaxCodePoint)
        return false;
    value = uint32_t(v);
    return true;
}

bool IsPair(QChar high, QChar low)
{
    return high.isHighSurrogate() && low.isLowSurrogate();
}

uint32_t Joined(QChar high, QChar low)
{
    return QChar::surrogateToUcs4(high, low);
}

bool IsIdeographicSelector(uint32_t c)
{
    return c >= 0xE0100 && c <= 0xE01EF;
}

QString CodePointText(uint32_t code)
{
    // Codes above U+FFFF need two UTF-16 units, which a single QChar cannot hold.
    if (code > 0xFFFF) {
        const char32_t c = char32_t(code);
        return QString::fromUcs4(&c, 1);
    }
    return QString(QChar(char16_t(code)));
}

// "%x" or "%x %x" (code and selector); false for anything else.
bool ReadCodeField(QString field, uint32_t& code, uint32_t& selector)
{
    field = field.trimmed();
    // Zero stands for no selector, so a field holding a lone code succeeds with this value. For
    // "845b e0100" the blank is at 4, and the two halves are read as 0x845b and 0xe0100.
    selector = 0;
    const int blank = field.indexOf(u' ');
    if (blank < 0)
        return ReadHex(field, code);
    return ReadHex(field.left(blank), code) && ReadHex(field.mid(blank + 1).trimmed(), selector);
}

QString CodeField(uint32_t code, uint32_t selector)
{
    return selector ? QStringLiteral("%1 %2").arg(code, 0, 16).arg(selector, 0, 16) : QString::number(code, 16);
}

}   // namespace

QString PrepareCharInput(const QString& entry, int method)
{
    if (method == kInputChar && entry.size() == 1)
        return entry;
    return entry.trimmed();
}

// For a typed character the cases count UTF-16 units, not characters. One unit is a plain
// character; two are a character with a selector U+FE00 to U+FE0F, or one surrogate pair; three
// are a plain character and an ideographic selector pair; four are two pairs, the second a
// selector.
bool IsValidCharInput(const QString& entry, int method)
{
    switch (method) {
    case kInputChar:
        switch (entry.size()) {
        case 1:
            return true;
        case 2:
            return (entry[1].unicode() >= 0xFE00 && entry[1].unicode() <= 0xFE0F) || IsPair(entry[0], entry[1]);
        case 3:
            return IsPair(entry[1], entry[2]) && IsIdeographicSelector(Joined(entry[1], entry[2]));
        case 4:
            return IsPair(entry[0], entry[1]) && IsPair(entry[2], entry[3])
                   && IsIdeographicSelector(Joined(entry[2], entry[3]));
        default:
            return false;
        }
    case kInputShiftJis:
    case kInputJis:
        // Four digits are enough for a two-byte code; an empty entry fails in IsHexDigits.
        return entry.size() <= 4 && IsHexDigits(entry);
    case kInputUnicode: {
        static const QRegularExpression form(QStringLiteral("^([0-9A-Fa-f]+)(?: +([0-9A-Fa-f]+))?$"));
        const QRegularExpressionMatch m = form.match(entry);
        uint32_t value = 0;
        // The value is thrown away, as ReadHex is called for its range check alone. The second
        // capture is empty when no selector was typed.
        return m.hasMatch() && ReadHex(m.captured(1), value)
               && (m.captured(2).isEmpty() || ReadHex(m.captured(2), value));
    }
    default:
        return false;
    }
}

// Expects an entry that IsValidCharInput accepted. The results of ReadHex are ignored here, so a
// field it refuses would simply stay 0.
void ParseCharInput(const QString& entry, int method, uint32_t& code, uint32_t& selector)
{
    code = 0;
    selector = 0;
    if (method != kInputChar) {
        const int blank = entry.indexOf(u' ');
        if (method == kInputUnicode && blank >= 0) {
            ReadHex(entry.left(blank), code);
            ReadHex(entry.mid(blank + 1).trimmed(), selector);
        } else {
            ReadHex(entry, code);
        }
        return;
    }
    switch (entry.size()) {
    case 1:
        code = entry[0].unicode();
        break;
    case 2:
        // Two units are ambiguous, and this test must agree with the one in IsValidCharInput: a
        // selector in second place means code plus selector, otherwise the units are joined as a
        // pair.
        if (entry[1].unicode() >= 0xFE00 && entry[1].unicode() <= 0xFE0F) {
            code = entry[0].unicode();
            selector = entry[1].unicode();
        } else {
            code = Joined(entry[0], entry[1]);
        }
        break;
    case 3:
        code = entry[0].unicode();
        // Example: U+845B followed by the units DB40 DD00 gives code 0x845B and selector 0x10000 +
        // 0x340 * 0x400 + 0x100 = 0xE0100.
        selector = Joined(entry[1], entry[2]);
        break;
    case 4:
        code = Joined(entry[0], entry[1]);
        selector = Joined(entry[2], entry[3]);
        break;
    default:
        break;
    }
}

bool CharExistsInFont(const CKanvelDoc& doc, uint32_t code, uint32_t selector, int method, bool vertical,
                      bool allModifiersHeld)
{
    // Shift JIS and JIS codes carry no selector, so one passed with them is ignored.
    if (selector == 0 || method == kInputShiftJis || method == kInputJis) {
        if (!doc.HasGlyphForCode(code, 0, method))
            return false;
        if (!vertical)
            return true;
        const uint16_t glyph = doc.FindGlyphIndex(code, 0, method, false);
        if (!doc.HasVerticalGlyph(glyph))
            return false;
        // The glyph has a vertical substitute by now. The preference or the held keys make that
        // sufficient; otherwise the character must also have a vertical form by its code.
        if (doc.m_prefs.EditVert || allModifiersHeld)
            return true;
        return doc.HasVerticalForm(code, method, doc.m_nFontKind);
    }
    if (!doc.HasIVSGlyph(code, selector))
        return false;
    // With a selector a vertical substitute glyph is enough; neither the preference nor the held
    // keys count.
    return !vertical || doc.HasVerticalGlyph(doc.FindIVSGlyphIndex(code, selector));
}

std::vector<KvRecentCode> LoadRecentCodes(int method)
{
    std::vector<KvRecentCode> codes;
    QString value;
    if (!RegReadString(kSection, RecentValueName(method), value))
        return codes;
    // An empty stored string still yields one empty piece, which ReadHex refuses, so the result is
    // an empty list.
    for (const QString& piece : value.split(u',')) {
        if (codes.size() >= kRecentMax)
            break;
        KvRecentCode c;
        const bool read = method == kInputUnicode ? ReadCodeField(piece, c.code, c.selector)
                                                  : ReadHex(piece.trimmed(), c.code);
        if (!read)
            break;   // the list ends at the first piece that is no code
        codes.push_back(c);
    }
    return codes;
}

QStringList RecentCodeLabels(const std::vector<KvRecentCode>& codes, int method)
{
    QStringList labels;
    for (const KvRecentCode& c : codes) {
        // The labels are put back into the entry field when picked, so they must be in a form the
        // method accepts. A Unicode code with its selector becomes "845B E0100", which
        // IsValidCharInput takes.
        if (method == kInputChar)
            labels << CodePointText(c.code);
        else if (method == kInputUnicode && c.selector)
            labels << QStringLiteral("%1 %2").arg(c.code, 0, 16).arg(c.selector, 0, 16).toUpper();
        else
            labels << QString::number(c.code, 16).toUpper();
    }
    return labels;
}

std::vector<KvCharHistoryEntry> LoadCharHistory()
{
    std::vector<KvCharHistoryEntry> entries;
    uint32_t size = 0;
    if (!RegReadDWORD(kSection, QStringLiteral("CodeListHistrySize"), size))
        return entries;
    // The stored count is capped before the loop, so a wrong large number in the settings cannot
    // make it run long.
    size = std::min<uint32_t>(size, kHistoryMax);
    for (uint32_t k = 0; k < size; ++k) {
        QString value;
        if (!RegReadString(kSection, QStringLiteral("CodeListHistry%1").arg(k), value))
            continue;
        const QStringList fields = value.split(u',');
        // A value has the form method,code,vertical, such as "3,845b e0100,0". The blank between
        // code and selector keeps them one field.
        if (fields.size() != 3)
            continue;
        KvCharHistoryEntry e;
        bool okMethod = false, okVertical = false;
        e.method = fields[0].trimmed().toInt(&okMethod);
        e.vertical = fields[2].trimmed().toInt(&okVertical);
        if (!okMethod || !okVertical || e.method < 0 || e.method > 3 || !ReadCodeField(fields[1], e.code, e.selector))
            continue;
        entries.push_back(e);
    }
    return entries;
}

void SaveCharHistory(int method, uint32_t code, uint32_t selector, bool vertical)
{
    // The method's recent entries; only the code for a character typed.
    std::vector<KvRecentCode> recent = LoadRecentCodes(method);
    // The other methods' lists store codes alone, so a selector typed with a character is dropped
    // here but kept in the combined history below.
    const KvRecentCode chosen{code, method == kInputUnicode ? selector : 0};
    const auto same = std::find_if(recent.begin(), recent.end(), [&](const KvRecentCode& c) {
        return c.code == chosen.code && (method != kInputUnicode || c.selector == chosen.selector);
    });
    if (same != recent.end())
        recent.erase(same);
    recent.insert(recent.begin(), chosen);
    // A full list of six has grown to seven when the choice was new, and the last one goes.
    if (recent.size() > kRecentMax)
        recent.resize(kRecentMax);
    QStringList pieces;
    for (const KvRecentCode& c : recent)
        pieces << (method == kInputUnicode ? CodeField(c.code, c.selector) : QString::number(c.code, 16));
    RegWriteString(kSection, RecentValueName(method), pieces.join(u','));

    // The combined history.
    std::vector<KvCharHistoryEntry> history = LoadCharHistory();
    const KvCharHistoryEntry entry{method, code, selector, vertical ? 1 : 0};
    const auto found = std::find_if(history.begin(), history.end(), [&](const KvCharHistoryEntry& e) {
        // The method and the direction are part of the identity, so the same code chosen by
        // another method or as vertical gets its own entry. Vertical is compared as yes or no,
        // because a stored value may be any integer.
        return e.method == entry.method && e.code == entry.code && e.selector == entry.selector
               && (e.vertical != 0) == (entry.vertical != 0);
    });
    if (found != history.end())
        history.erase(found);
    history.insert(history.begin(), entry);
    if (history.size() > kHistoryMax)
        history.resize(kHistoryMax);
    for (size_t k = 0; k < history.size(); ++k) {
        const KvCharHistoryEntry& e = history[k];
        RegWriteString(kSection, QStringLiteral("CodeListHistry%1").arg(k),
                       QStringLiteral("%1,%2,%3").arg(e.method).arg(CodeField(e.code, e.selector)).arg(e.vertical));
    }
    // Loading stops at this count, so higher-numbered values left from a longer list are not read.
    RegWriteDWORD(kSection, QStringLiteral("CodeListHistrySize"), uint32_t(history.size()));
}
