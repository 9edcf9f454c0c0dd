/*
 * Turns the bytes of a text file into a list of characters with their variation selectors, and
 * each error into the text to show for it. ReadTextFileChars checks the path, opens the file,
 * tests its size and reads it, then hands the bytes to DecodeTextFileChars, which picks UTF-16 or
 * code page 932 by the first two bytes. Both clear the list first, so a caller that gets an error
 * finds it empty.
 */
#include "chartable/textfilechars.h"

#include "platform/bytefile.h"
#include "platform/codepage932.h"
#include "platform/stringtable.h"
#include "platform/surrogates.h"

#include <QFile>
#include <QFileInfo>

namespace {

// Overwrites a selector already set, so of two selectors in a row the last one stays.
void AttachSelector(std::vector<CTextCharInfo>& out, uint32_t selector)
{
    if (!out.empty())
        out.back().m_nIVS = selector;
}

} // namespace

KvTextFileError DecodeTextFileChars(const QByteArray& bytes, std::vector<CTextCharInfo>& out)
{
    out.clear();
    const auto* b = reinterpret_cast<const uint8_t*>(bytes.constData());
    const qsizetype n = bytes.size();
    const bool le = n >= 2 && b[0] == 0xFF && b[1] == 0xFE;
    const bool be = n >= 2 && b[0] == 0xFE && b[1] == 0xFF;
    // A file with nothing after the mark gives an empty list and still returns None; only the code
    // page 932 path reports empty text.
    if (le || be) {
        // The content after the mark; one unit needs two bytes, a last odd byte is left.
        const qsizetype units = (n - 2) / 2;
        auto unit = [&](qsizetype i) -> uint32_t {
            const uint8_t lo = b[2 + 2 * i], hi = b[3 + 2 * i];
            // The bytes 42 30 give 0x3042 in little-endian order and 0x4230 in big-endian order.
            return le ? uint32_t(lo | (hi << 8)) : uint32_t((lo << 8) | hi);
        };
        for (qsizetype i = 0; i < units; ++i) {
            const uint32_t u = unit(i);
            // Low surrogates also take this branch: one without a high surrogate before it is
            // stored as a character.
            if (u < 0xD800 || u > 0xDBFF) {
                if (u >= 0xFE00 && u <= 0xFE0F)
                    AttachSelector(out, u);
                else
                    out.push_back({u, 0});
                continue;
            }
            if (i + 1 >= units)
                break;   // a high surrogate as the last unit
            // The pair DB40 DD00 gives U+E0100, which the range test below takes as a selector.
            const uint32_t cp = SurrogatesToCodePoint(u, unit(i + 1));
            ++i;
            if (cp >= 0xE0100 && cp <= 0xE01EF)
                AttachSelector(out, cp);
            else
                out.push_back({cp, 0});
        }
        return KvTextFileError::None;
    }
    const QString text = Cp932ToUnicodeLossy(QByteArrayView(bytes));
    if (text.isEmpty())
        return KvTextFileError::ParseFailed;
    out.reserve(size_t(text.size()));
    for (QChar c : text)
        out.push_back({c.unicode(), 0});
    return KvTextFileError::None;
}

KvTextFileError ReadTextFileChars(const QString& path, std::vector<CTextCharInfo>& out)
{
    out.clear();
    const QFileInfo info(path);
    if (path.isEmpty() || !info.exists())
        return KvTextFileError::Missing;
    QFile file(path);
    if (!OpenRegularFileForReading(file))
        return KvTextFileError::CannotOpen;
    const qint64 size = file.size();
    if (size > kMaxTextFileBytes)
        return KvTextFileError::TooLarge;
    const QByteArray bytes = file.read(size);
    // A short read is refused, so a cut-off text is never decoded as if it were whole.
    if (bytes.size() != size)
        return KvTextFileError::ReadFailed;
    return DecodeTextFileChars(bytes, out);
}

QString TextFileErrorMessage(KvTextFileError error, const QString& path)
{
    switch (error) {
    case KvTextFileError::Missing:
        return QStringLiteral("テキストファイル %1 は存在しません。").arg(path);
    case KvTextFileError::TooLarge:
        return KvLoadString(10028);
    case KvTextFileError::ReadFailed:
        return QStringLiteral("テキストファイル %1 の読み込みに失敗しました。").arg(path);
    case KvTextFileError::ParseFailed:
        return QStringLiteral("テキストの解析に失敗しました。");
    default:
        return {};
    }
}
