#include "shell/copycharlist.h"

#include "platform/codepage932.h"
#include "platform/fileerrors.h"
#include "platform/host.h"
#include "platform/textfunctions.h"

#include "platform/bytefile.h"
#include "platform/exceptions.h"

#include <algorithm>
#include <new>

namespace {

bool IsSelectorCodePoint(uint32_t cp)
{
    return (cp >= 0xFE00 && cp <= 0xFE0F) || (cp >= 0xE0100 && cp <= 0xE01EF);
}

QString Utf16Text(const QByteArray& bytes, bool bigEndian)
{
    // After the two bytes of the mark; an odd last byte is no code unit.
    const qsizetype units = (bytes.size() - 2) / 2;
    QString text(units, Qt::Uninitialized);
    const auto* p = reinterpret_cast<const uint8_t*>(bytes.constData()) + 2;
    for (qsizetype i = 0; i < units; ++i) {
        const uint8_t a = p[2 * i];
        const uint8_t b = p[2 * i + 1];
        text[i] = QChar(bigEndian ? char16_t(a << 8 | b) : char16_t(b << 8 | a));
    }
    return text;
}

} // namespace

std::vector<CCharCode> CopyCharListFromText(const QString& text)
{
    std::vector<CCharCode> list;
    bool hasPending = false;
    uint32_t pending = 0;
    auto takeBase = [&](uint32_t cp) {
        if (hasPending)
            list.emplace_back(pending, 0);
        pending = cp;
        hasPending = true;
    };
    auto takeSelector = [&](uint32_t selector) {
        // A selector with nothing before it names nothing and is dropped.
        if (hasPending)
            list.emplace_back(pending, int32_t(selector));
        hasPending = false;
    };

    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t unit = text[i].unicode();
        uint32_t cp = unit;
        if (unit == u'&' && i + 1 < n && text[i + 1] == QLatin1Char('#')) {
            qsizetype pos = i;
            uint32_t value = 0;
            if (ParseNumericCharRef(text, pos, value) && pos < n && text[pos] == QLatin1Char(';')) {
                i = pos;
                if (IsSelectorCodePoint(value))
                    takeSelector(value);
                else
                    takeBase(value);
                continue;
            }
        }
        if (QChar::isHighSurrogate(unit)) {
            // A high surrogate counts only with the low surrogate after it; alone it is
            // dropped and the unit after it is read on its own, so the character that
            // follows a stray half is never lost.
            if (i + 1 < n && QChar::isLowSurrogate(text[i + 1].unicode())) {
                cp = QChar::surrogateToUcs4(unit, text[i + 1].unicode());
                ++i;
            } else {
                continue;
            }
        }
        if (IsSelectorCodePoint(cp))
            takeSelector(cp);
        else
            takeBase(cp);
    }
    if (hasPending)
        list.emplace_back(pending, 0);
    SortCharCodes(list);
    list.erase(std::unique(list.begin(), list.end()), list.end());
    return list;
}

bool ParseCopyCharList(const QByteArray& bytes, std::vector<CCharCode>& list, QString& error)
{
    list.clear();
    try {
        QString text;
        const bool le = bytes.size() >= 2 && uint8_t(bytes[0]) == 0xFF && uint8_t(bytes[1]) == 0xFE;
        const bool be = bytes.size() >= 2 && uint8_t(bytes[0]) == 0xFE && uint8_t(bytes[1]) == 0xFF;
        if (le || be) {
            text = Utf16Text(bytes, be);
        } else {
            std::optional<QString> decoded = Cp932ToUnicode(QByteArrayView(bytes));
            if (!decoded) {
                error = kCopyListParseFailed;
                return false;
            }
            text = std::move(*decoded);
        }
        list = CopyCharListFromText(text);
        return true;
    } catch (const std::bad_alloc&) {
        list.clear();
        error = kCopyListNoMemory;
        return false;
    }
}

bool ParseCopyCharListFile(const QString& path, std::vector<CCharCode>& list)
{
    list.clear();
    QByteArray bytes;
    try {
        // Refused from its length before anything is read, with the message the
        // code-pair list of the same command gives.
        bytes = ReadWholeFile(path, kMaxCopyCharListBytes);
    } catch (const FileException& e) {
        ReportFileReadError(e);
        return false;
    } catch (const MemoryException&) {
        CurrentHost().MessageBox(kCopyListNoMemory, KvHost::Buttons::Ok, KvHost::Icon::Error);
        return false;
    }
    QString error;
    if (!ParseCopyCharList(bytes, list, error)) {
        CurrentHost().MessageBox(error, KvHost::Buttons::Ok,
                                 error == kCopyListNoMemory ? KvHost::Icon::Error : KvHost::Icon::Warning);
        return false;
    }
    return true;
}
