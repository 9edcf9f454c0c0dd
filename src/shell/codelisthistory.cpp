/*
 * Turns stored history strings into entries, labels and menu actions. A menu fill reads the count,
 * then reads, parses and labels one value after another, and registers a command for each that
 * parses. No state is held between calls: the settings are read afresh each time. Parsing checks
 * only the form of a value; whether its numbers can name a character is a separate test, which the
 * menu path does not apply.
 */
#include "shell/codelisthistory.h"

#include "framework/commandids.h"
#include "framework/commandregistry.h"
#include "platform/settingsstore.h"

#include <QMenu>
#include <QStringList>

namespace {

QString Section(bool gaijiMode)
{
    return gaijiMode ? QStringLiteral("SelectGaijiCodeDlg") : QStringLiteral("SelectOtherChar_Unicode");
}

std::optional<uint32_t> Hex(const QString& text)
{
    bool ok = false;
    const uint32_t v = text.trimmed().toUInt(&ok, 16);
    return ok ? std::optional<uint32_t>(v) : std::nullopt;
}

std::optional<int32_t> Dec(const QString& text)
{
    bool ok = false;
    const int32_t v = text.trimmed().toInt(&ok, 10);
    return ok ? std::optional<int32_t>(v) : std::nullopt;
}

} // namespace

std::optional<KvCodeListEntry> ParseCodeListValue(const QString& value, bool gaijiMode)
{
    // Empty fields are kept by the split, so "3,3042," still has three fields and fails only when
    // the empty flag is read as a number.
    const QStringList fields = value.split(QLatin1Char(','));
    KvCodeListEntry e;
    if (gaijiMode) {
        if (fields.size() != 2)
            return std::nullopt;
        const auto kind = Dec(fields[0]);
        const auto code = Hex(fields[1]);
        if (!kind || !code)
            return std::nullopt;
        e.codeKind = *kind;
        e.code = *code;
        return e;
    }
    if (fields.size() != 3)
        return std::nullopt;
    const auto kind = Dec(fields[0]);
    const auto vertical = Dec(fields[2]);
    // The middle field may hold a code and a selector: "3,845B E0100,1" gives kind 3, code 0x845B,
    // selector 0xE0100 and vertical true. Runs of spaces count as one; a third part rejects the
    // value.
    const QStringList codeParts = fields[1].trimmed().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (!kind || !vertical || codeParts.isEmpty() || codeParts.size() > 2)
        return std::nullopt;
    const auto code = Hex(codeParts[0]);
    if (!code)
        return std::nullopt;
    e.codeKind = *kind;
    e.code = *code;
    if (codeParts.size() == 2) {
        const auto selector = Hex(codeParts[1]);
        if (!selector)
            return std::nullopt;
        e.selector = *selector;
    }
    e.vertical = *vertical != 0;
    return e;
}

QString CodeListLabel(const KvCodeListEntry& e)
{
    QString text;
    switch (e.codeKind) {
    case 0:
        // A surrogate or a number past U+10FFFF is no character, so nothing is added for it and
        // the label has at most the vertical suffix.
        if (e.code <= 0x10FFFF && !QChar::isSurrogate(e.code)) {
            const char32_t cp = e.code;
            text = QString::fromUcs4(&cp, 1);
        }
        break;
    case 1:
        text = QStringLiteral("SJIS: ") + QString::number(e.code, 16).toUpper();
        break;
    case 2:
        text = QStringLiteral("JIS: ") + QString::number(e.code, 16).toUpper();
        break;
    default:
        // Kind 3 and any number outside 0 to 2 end here, since the parser does not limit the kind.
        // Only this form shows the selector.
        text = QStringLiteral("Unicode: ") + QString::number(e.code, 16).toUpper();
        if (e.selector != 0)
            text += QLatin1Char(' ') + QString::number(e.selector, 16).toUpper();
        break;
    }
    if (e.vertical)
        text += QStringLiteral("  縦書き");
    return text;
}

std::optional<QString> ReadCodeListValue(bool gaijiMode, int k)
{
    QString value;
    if (!RegReadString(Section(gaijiMode), QStringLiteral("CodeListHistry%1").arg(k), value))
        return std::nullopt;
    return value;
}

bool HasCodeListFieldCount(const QString& value, bool gaijiMode)
{
    // Must agree with the counts ParseCodeListValue demands, or callers could not tell a value of
    // the other mode from a damaged one.
    return value.split(QLatin1Char(',')).size() == (gaijiMode ? 2 : 3);
}

bool IsPlausibleCodeListEntry(const KvCodeListEntry& e)
{
    const bool selectorOk = e.selector == 0 || (e.selector >= 0xFE00 && e.selector <= 0xFE0F)
                            || (e.selector >= 0xE0100 && e.selector <= 0xE01EF);
    return e.codeKind >= 0 && e.codeKind <= 3 && e.code <= 0x10FFFF && selectorOk;
}

std::optional<KvCodeListEntry> ReadCodeListEntry(bool gaijiMode, int k)
{
    QString value;
    if (!RegReadString(Section(gaijiMode), QStringLiteral("CodeListHistry%1").arg(k), value))
        return std::nullopt;
    return ParseCodeListValue(value, gaijiMode);
}

std::vector<KvCodeListMenuItem> CodeListMenuItems(int buttonId, bool gaijiMode)
{
    const int first = buttonId == kvcmd::kViewOtherNew ? kvcmd::kCodeListOtherNewFirst : kvcmd::kCodeListOtherSameFirst;
    // Starting at 0 makes a missing count give the same placeholder item as an empty history.
    uint32_t count = 0;
    RegReadDWORD(Section(gaijiMode), QStringLiteral("CodeListHistrySize"), count);
    std::vector<KvCodeListMenuItem> items;
    if (count == 0) {
        items.push_back({kvcmd::kCodeListNone, QStringLiteral("（なし）")});
        return items;
    }
    // Limited while still unsigned, so a huge stored count becomes 10 and not a negative int.
    const int n = int(std::min<uint32_t>(count, kCodeListHistoryMax));
    for (int k = 0; k < n; ++k) {
        // An unreadable value leaves a gap in the commands: if item 1 fails, the menu holds first
        // and first + 2. The offset thus stays the history index that ReadCodeListEntry takes.
        if (const auto entry = ReadCodeListEntry(gaijiMode, k))
            items.push_back({first + k, CodeListLabel(*entry)});
    }
    return items;
}

void FillCodeListMenu(QMenu* menu, int buttonId, bool gaijiMode, KvCommandRegistry& registry)
{
    // Emptied first, so a repeated fill does not add to the items of the last one.
    menu->clear();
    for (const KvCodeListMenuItem& item : CodeListMenuItems(buttonId, gaijiMode)) {
        // The character itself may be "&": shown as it is, never as a mnemonic.
        QString text = item.text;
        text.replace(QLatin1Char('&'), QLatin1String("&&"));
        menu->addAction(registry.Register(item.commandId, text));
    }
}
