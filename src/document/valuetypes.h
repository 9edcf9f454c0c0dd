#pragma once
// Small value types shared across the program: a sortable (code, value) pair, arrays
// that copy and assign by value, an archivable array of narrow strings, a string
// splitter, the installed-family record and the records of the document's list of
// ideographic variation sequences.
//
// These are plain value types in std containers: the containers destroy and copy
// their elements themselves, so none of the types needs a virtual destructor. Index
// the arrays with At() (platform/checkedarray.h) where an index may be out of range.

#include <QByteArray>
#include <QChar>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

class ByteFile;

// ---------------------------------------------------------------------------------
// (code, value) pair: a character code with a second number, for example a variation
// selector or a count.
struct CCharCode {
    CCharCode() = default;
    CCharCode(uint32_t code, int32_t value) : m_nCode(code), m_nValue(value) {}

    friend bool operator==(const CCharCode&, const CCharCode&) = default;

    uint32_t m_nCode = 0;
    int32_t m_nValue = 0;
};

// Sorts ascending by code, ties by value, both compared as unsigned 32-bit numbers
// (so codes of 0x80000000 and above come after smaller ones). Not stable, which makes
// no difference: equal elements are equal in both fields.
void SortCharCodes(std::vector<CCharCode>& codes);

// The index of the first element whose code is not smaller than key (unsigned
// comparison), or the count when every code is smaller; -1 when the array is empty.
// The array must be sorted by code.
qsizetype LowerBoundCharCode(const std::vector<CCharCode>& codes, uint32_t key);

// ---------------------------------------------------------------------------------
// Arrays that copy and assign by value (a copy never changes with its source). The
// standard containers and QStringList do exactly that; CStringArray2 is the same
// type as the program's other string arrays (CStringArray).
using CByteArray2 = std::vector<uint8_t>;    // bitmap bytes of one bitmap history entry
using CDWordArray2 = std::vector<uint32_t>;  // one group of related characters
using CStringArray2 = QStringList;           // one CSV record, one tool-menu row

// ---------------------------------------------------------------------------------
// An array of narrow (8-bit) strings with the string-array operations of the
// application framework, including its growth rule, and its archive form.
//
// Every operation that takes an index raises InvalidArgumentException for an index or
// count the operation cannot honour; an allocation that fails raises MemoryException.
class CStringAArray {
public:
    CStringAArray() = default;

    qsizetype GetSize() const { return qsizetype(m_arrStrings.size()); }
    qsizetype GetCount() const { return GetSize(); }
    bool IsEmpty() const { return m_arrStrings.empty(); }
    qsizetype GetUpperBound() const { return GetSize() - 1; }
    // Elements the array holds room for before it must grow again.
    qsizetype GetCapacity() const { return m_nCapacity; }

    // Sets the number of elements: new elements are empty strings, elements beyond the
    // new size are removed; 0 also frees the room. growBy >= 0 sets the growth step (0
    // chooses it by the rule below); a negative growBy keeps the step set before. When
    // the array must grow, it makes room for at least one step more than it had: the
    // step set, or, when none is set, the current count / 8 clamped to 4..1024.
    void SetSize(qsizetype newSize, qsizetype growBy = -1);
    // Gives back the room beyond the current count.
    void FreeExtra();
    void RemoveAll() { SetSize(0); }

    const QByteArray& GetAt(qsizetype index) const;
    void SetAt(qsizetype index, const QByteArray& value);
    QByteArray& ElementAt(qsizetype index);
    QByteArray& operator[](qsizetype index) { return ElementAt(index); }
    const QByteArray& operator[](qsizetype index) const { return GetAt(index); }

    // Sets the element at index, first growing the array to index + 1 when it is shorter.
    void SetAtGrow(qsizetype index, const QByteArray& value);
    // Appends one element; returns its index.
    qsizetype Add(const QByteArray& value);
    // Appends every element of source; returns the index of the first one. The array
    // cannot be appended to itself (InvalidArgumentException).
    qsizetype Append(const CStringAArray& source);
    // Makes this array a copy of source (nothing happens when source is this array).
    void Copy(const CStringAArray& source);

    // Inserts count copies of value before index; an index at or beyond the end first
    // grows the array to index elements, so the copies land at index. count must be at
    // least 1.
    void InsertAt(qsizetype index, const QByteArray& value, qsizetype count = 1);
    // Inserts every element of source before startIndex (growing as above). source may
    // be this array: its elements as they were before the insertion are inserted.
    void InsertAt(qsizetype startIndex, const CStringAArray& source);
    // Removes count elements from index on.
    void RemoveAt(qsizetype index, qsizetype count = 1);

    std::vector<QByteArray>::const_iterator begin() const { return m_arrStrings.begin(); }
    std::vector<QByteArray>::const_iterator end() const { return m_arrStrings.end(); }

    // Archive form, in the application framework's byte layout (all numbers little
    // endian): the element count as a compact count, then each string as an archived
    // narrow string (see WriteArchiveCount and WriteArchiveStringA). Written at the
    // file's position; write failures throw FileException.
    void Store(ByteFile& file) const;
    // Reads the archive form at the file's position. A count or a string length that
    // runs past the end of the file is refused with FontFormatError before anything is
    // allocated; on any error the array is left as it was.
    void Load(ByteFile& file);

private:
    void GrowTo(qsizetype newSize);

    std::vector<QByteArray> m_arrStrings;
    qsizetype m_nCapacity = 0;   // the room made so far (std::vector's own may be larger)
    qsizetype m_nGrowBy = 0;     // 0: chosen by the count
};

// The application framework's archive encodings, little endian:
// - compact count: a 16-bit count below 0xFFFF; otherwise 0xFFFF, then a 32-bit count
//   (and, for 0xFFFFFFFF and above, 0xFFFFFFFF followed by a 64-bit count);
// - narrow string: its length as one byte below 0xFF; else 0xFF and a 16-bit length
//   below 0xFFFE; else 0xFF, 0xFFFF and a 32-bit length (below 0xFFFFFFFF, else that
//   value and a 64-bit length); then the bytes. The 16-bit value 0xFFFE after the
//   first 0xFF marks a UTF-16 string, which a narrow-string array never holds.
void WriteArchiveCount(ByteFile& file, uint64_t count);
void WriteArchiveStringA(ByteFile& file, const QByteArray& text);
// The readers raise FontFormatError for a file that ends early; ReadArchiveStringA
// also for a UTF-16 marker and for a length beyond the bytes left.
uint64_t ReadArchiveCount(ByteFile& file);
QByteArray ReadArchiveStringA(ByteFile& file);

// ---------------------------------------------------------------------------------
// Cuts a line of separated values into its pieces.
class CStringSplit {
public:
    // Empties the pieces and fills them with the runs of text between separators, in
    // order; a trailing separator adds no empty piece. Like SplitString, which it uses,
    // it never yields an empty piece (two separators in a row, or a leading one, add
    // nothing); its callers' lines have no empty fields. Returns the pieces.
    const CStringArray2& Split(const QString& text, QChar separator);
    const CStringArray2& GetPieces() const { return m_arrPieces; }

private:
    CStringArray2 m_arrPieces;
};

// ---------------------------------------------------------------------------------
// One installed font family, as the family enumeration lists it.
struct FontNamePair {
    QString m_strFaceName;
    QString m_strFullName;
    int32_t m_nCharSet = 0;
};

// ---------------------------------------------------------------------------------
// Ideographic variation sequences of the open font, from cmap format 14.

// One variation selector of a base character.
struct CIVSVariationSelectorInfo {
    CIVSVariationSelectorInfo() = default;
    CIVSVariationSelectorInfo(uint32_t selector, uint32_t glyphIndex, int32_t isDefault)
        : m_nVariationSelector(selector), m_nGlyphIndex(glyphIndex), m_bDefault(isDefault) {}

    friend bool operator==(const CIVSVariationSelectorInfo&, const CIVSVariationSelectorInfo&) = default;

    uint32_t m_nVariationSelector = 0;   // for example 0xE0100
    uint32_t m_nGlyphIndex = 0;          // 16 significant bits
    // 1: the pair comes from a default-UVS range (the base character's own glyph);
    // 0: from a UVS mapping.
    int32_t m_bDefault = 0;
};

// One base character with its variation selectors.
struct CUnicodeIVS {
    CUnicodeIVS() = default;
    explicit CUnicodeIVS(uint32_t codePoint) : m_nCodePoint(codePoint) {}

    friend bool operator==(const CUnicodeIVS&, const CUnicodeIVS&) = default;

    uint32_t m_nCodePoint = 0;   // base character
    std::vector<CIVSVariationSelectorInfo> m_arrSelectors;
};
