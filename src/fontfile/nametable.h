#pragma once
// name: the name records with their string bytes exactly as stored. Turning them
// into the document's name strings, and back, is the name-table code's work.

#include "platform/binaryreader.h"
#include "platform/binarywriter.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <cstdint>
#include <vector>

struct sfnt_NameRecord {
    uint16_t platformID = 0;
    uint16_t encodingID = 0;
    uint16_t languageID = 0;
    uint16_t nameID = 0;
    uint16_t length = 0;               // string bytes
    uint16_t offset = 0;               // from the start of the string storage
};

struct sfnt_name {
    uint16_t format = 0;
    uint16_t count = 0;
    uint16_t stringOffset = 0;         // start of the string storage, from the start of the table
    std::vector<sfnt_NameRecord> nameRecords;
    std::vector<QByteArray> strings;   // one per record: its bytes as stored (UTF-16BE, Shift-JIS, ...)

    // Throws FontFormatError when the records or a record's string do not lie inside
    // the table.
    static sfnt_name Parse(BinaryReader table);

    // The table's size as Serialize writes it: the records, and the string storage
    // up to the end of the string that ends last.
    size_t SerializedSize() const;
    // Appends format, the number of records held, stringOffset and the records as
    // held, then each record's bytes at stringOffset + its offset (records sharing an
    // offset write the same bytes twice; gaps are zero). Raises
    // InvalidArgumentException when a record has no string of its length, or when
    // the string storage would begin inside the records.
    void Serialize(BinaryWriter& out) const;
};

// The Macintosh Roman encoding of name records of platform 1, encoding 0: bytes
// below 0x80 are ASCII, the others the Macintosh Roman characters.
[[nodiscard]] QString MacRomanToUnicode(QByteArrayView bytes);
// Characters Macintosh Roman lacks (and surrogate pairs) become '?'.
[[nodiscard]] QByteArray UnicodeToMacRoman(QStringView text);
