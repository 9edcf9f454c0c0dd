/*
 * Reads name records together with their raw string bytes, writes them back at the offsets the
 * records hold, and converts text to and from Macintosh Roman. Record i always belongs to string
 * i, so the two vectors must be changed together. Nothing here lays out the string storage:
 * whoever edits strings must set length, offset and stringOffset before Serialize.
 */
#include "fontfile/nametable.h"

#include "fontfile/readbudget.h"

#include <algorithm>
#include <map>
#include <utility>

sfnt_name sfnt_name::Parse(BinaryReader in)
{
    sfnt_name n;
    n.format = in.u16();
    n.count = in.u16();
    n.stringOffset = in.u16();
    // Each record takes 12 bytes; dividing what remains bounds the count before anything is
    // allocated.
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
        // The key is start and length together: two records at one offset with lengths 4 and 6 get
        // separate copies, and both count against the budget.
        auto [it, added] = seen.try_emplace({at, r.length});
        if (added) {
            budget.Spend(string, r.length);
            const std::span<const uint8_t> bytes = string.bytes(r.length);
            it->second = QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()));
        }
        // QByteArray shares its data implicitly, so a repeated string costs a reference rather
        // than another copy of the bytes.
        n.strings.push_back(it->second);
    }
    return n;
}

size_t sfnt_name::SerializedSize() const
{
    size_t size = 6 + 12 * nameRecords.size();
    for (const sfnt_NameRecord& r : nameRecords) {
        // Empty strings are passed over, so an odd offset on one cannot enlarge the table. With
        // one record, stringOffset 18, offset 4 and length 10, the size is max(18, 32) = 32.
        if (r.length != 0)
            size = std::max(size, size_t(stringOffset) + r.offset + r.length);
    }
    return size;
}

void sfnt_name::Serialize(BinaryWriter& out) const
{
    // The count is stored in 16 bits, and the loops below index strings by record number.
    if (nameRecords.size() > 0xFFFF || strings.size() != nameRecords.size())
        throw InvalidArgumentException(
            QStringLiteral("name テーブルのレコード %1 個に文字列が %2 個あり、書き込めません。").arg(nameRecords.size()).arg(strings.size()));
    const size_t recordsEnd = 6 + 12 * nameRecords.size();
    // The table is built in buffers of its own, so an exception raised on a bad record leaves out
    // untouched.
    BinaryWriter head(recordsEnd);
    head.u16(format);
    // The count comes from the vector, not from the count field, which may be stale after records
    // were added or removed.
    head.u16(uint16_t(nameRecords.size()));
    head.u16(stringOffset);
    for (size_t i = 0; i < nameRecords.size(); ++i) {
        const sfnt_NameRecord& r = nameRecords[i];
        if (r.length != 0 && stringOffset < recordsEnd)
            throw InvalidArgumentException(
                QStringLiteral("name テーブルの文字列の位置 %1 が %2 バイトのレコードと重なります。").arg(stringOffset).arg(recordsEnd));
        // A longer string is accepted, but only its first r.length bytes are written.
        if (strings[i].size() < r.length)
            throw InvalidArgumentException(
                QStringLiteral("name テーブルのレコード %1 の文字列が %2 バイトで、%3 バイトではありません。").arg(i).arg(strings[i].size()).arg(r.length));
        head.u16(r.platformID);
        head.u16(r.encodingID);
        head.u16(r.languageID);
        head.u16(r.nameID);
        head.u16(r.length);
        head.u16(r.offset);
    }
    std::vector<uint8_t> table = head.release();
    // The zero fill makes the gaps between strings, and between the records and stringOffset, well
    // defined.
    table.resize(SerializedSize(), 0);
    for (size_t i = 0; i < nameRecords.size(); ++i) {
        const sfnt_NameRecord& r = nameRecords[i];
        const auto* bytes = reinterpret_cast<const uint8_t*>(strings[i].constData());
        // Strings go in record order, so where two ranges overlap with different bytes the later
        // record wins.
        std::copy(bytes, bytes + r.length, table.begin() + ptrdiff_t(stringOffset + size_t(r.offset)));
    }
    out.bytes(table);
}

// ---------------------------------------------------------------------------
// Macintosh Roman

namespace {

// The characters of bytes 0x80 to 0xFF (Apple's mapping, 0xDB being the euro sign).
constexpr char16_t kMacRomanHigh[128] = {
    0x00C4, 0x00C5, 0x00C7, 0x00C9, 0x00D1, 0x00D6, 0x00DC, 0x00E1,
    0x00E0, 0x00E2, 0x00E4, 0x00E3, 0x00E5, 0x00E7, 0x00E9, 0x00E8,
    0x00EA, 0x00EB, 0x00ED, 0x00EC, 0x00EE, 0x00EF, 0x00F1, 0x00F3,
    0x00F2, 0x00F4, 0x00F6, 0x00F5, 0x00FA, 0x00F9, 0x00FB, 0x00FC,
    0x2020, 0x00B0, 0x00A2, 0x00A3, 0x00A7, 0x2022, 0x00B6, 0x00DF,
    0x00AE, 0x00A9, 0x2122, 0x00B4, 0x00A8, 0x2260, 0x00C6, 0x00D8,
    0x221E, 0x00B1, 0x2264, 0x2265, 0x00A5, 0x00B5, 0x2202, 0x2211,
    0x220F, 0x03C0, 0x222B, 0x00AA, 0x00BA, 0x03A9, 0x00E6, 0x00F8,
    0x00BF, 0x00A1, 0x00AC, 0x221A, 0x0192, 0x2248, 0x2206, 0x00AB,
    0x00BB, 0x2026, 0x00A0, 0x00C0, 0x00C3, 0x00D5, 0x0152, 0x0153,
    0x2013, 0x2014, 0x201C, 0x201D, 0x2018, 0x2019, 0x00F7, 0x25CA,
    0x00FF, 0x0178, 0x2044, 0x20AC, 0x2039, 0x203A, 0xFB01, 0xFB02,
    0x2021, 0x00B7, 0x201A, 0x201E, 0x2030, 0x00C2, 0x00CA, 0x00C1,
    0x00CB, 0x00C8, 0x00CD, 0x00CE, 0x00CF, 0x00CC, 0x00D3, 0x00D4,
    0xF8FF, 0x00D2, 0x00DA, 0x00DB, 0x00D9, 0x0131, 0x02C6, 0x02DC,
    0x00AF, 0x02D8, 0x02D9, 0x02DA, 0x00B8, 0x02DD, 0x02DB, 0x02C7,
};

} // namespace

QString MacRomanToUnicode(QByteArrayView bytes)
{
    QString text;
    text.reserve(bytes.size());
    for (const char c : bytes) {
        // char may be signed; without the cast, bytes from 0x80 up could turn negative and pass
        // for ASCII.
        const uint8_t b = uint8_t(c);
        // Byte 0x8A takes entry 10 of the table, U+00E4.
        text.append(b < 0x80 ? QChar(b) : QChar(kMacRomanHigh[b - 0x80]));
    }
    return text;
}

QByteArray UnicodeToMacRoman(QStringView text)
{
    QByteArray bytes;
    bytes.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t u = text[i].unicode();
        if (u < 0x80) {
            bytes.append(char(u));
            continue;
        }
        // The table is in byte order, not sorted by character, hence the linear search. U+00E4 is
        // found at index 10 and gives back 0x8A. Characters are matched singly without composing:
        // "a" followed by U+0308 becomes "a?".
        const char16_t* hit = std::find(std::begin(kMacRomanHigh), std::end(kMacRomanHigh), u);
        if (hit != std::end(kMacRomanHigh)) {
            bytes.append(char(0x80 + (hit - kMacRomanHigh)));
            continue;
        }
        // A surrogate without its partner also becomes one '?', but does not swallow the unit
        // after it.
        if (QChar::isHighSurrogate(u) && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            ++i;   // one character, one replacement
        bytes.append('?');
    }
    return bytes;
}
