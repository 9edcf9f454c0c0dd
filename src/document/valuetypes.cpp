/*
 * Implements the ordering and search of character codes, a growable array of byte strings, and the
 * archive encoding that array is saved in. Growth of the array goes through SetSize and GrowTo,
 * which keep m_nCapacity as the planned room beside the vector itself. Store and Load mirror each
 * other through the count and string helpers, whose short length fields escape to longer ones by
 * marker values. Reading checks counts and lengths against the bytes left in the file before
 * memory is reserved for them.
 */
#include "document/valuetypes.h"

#include "platform/checkedarray.h"
#include "platform/textfunctions.h"
#include "platform/bytefile.h"
#include "platform/exceptions.h"

#include <algorithm>
#include <limits>
#include <new>
#include <stdexcept>

// ---------------------------------------------------------------------------------
// CCharCode

void SortCharCodes(std::vector<CCharCode>& codes)
{
    // Equal codes are ordered by value, so duplicates always come out in the same order. Values
    // compare as unsigned: one with the top bit set sorts after those without it.
    std::sort(codes.begin(), codes.end(), [](const CCharCode& a, const CCharCode& b) {
        if (a.m_nCode != b.m_nCode)
            return a.m_nCode < b.m_nCode;
        return uint32_t(a.m_nValue) < uint32_t(b.m_nValue);
    });
}

// Gives the first position whose code is not below key, not proof of a match. For codes 10, 20,
// 20, 30, key 20 gives 1, key 25 gives 3 and key 40 gives 4, one past the end. An empty array
// gives -1, so callers check both ends and compare the code.
qsizetype LowerBoundCharCode(const std::vector<CCharCode>& codes, uint32_t key)
{
    if (codes.empty())
        return -1;
    // The halving is fixed (mid = (lo + hi) / 2) so that an array that is not quite
    // sorted gives the same answer everywhere it is searched.
    size_t lo = 0;
    size_t hi = codes.size();
    while (lo < hi) {
        const size_t mid = lo + (hi - lo) / 2;
        if (codes[mid].m_nCode < key)
            lo = mid + 1;
        else
            hi = mid;
    }
    return qsizetype(lo);
}

// ---------------------------------------------------------------------------------
// CStringAArray

namespace {

// Runs an allocation and reports failure as the program's memory exception (a huge
// count or index asks for more than can be had).
template <class F>
void Allocating(F&& f)
{
    // The vector throws length_error for a size beyond its maximum and bad_alloc when memory runs
    // out; both reach callers as one type. Other exceptions pass through unchanged.
    try {
        f();
    } catch (const std::bad_alloc&) {
        throw MemoryException();
    } catch (const std::length_error&) {
        throw MemoryException();
    }
}

// Called before the array is changed, so a refused argument leaves the contents as they were.
void CheckCount(bool ok)
{
    if (!ok)
        throw InvalidArgumentException(QStringLiteral("index or count outside the string array"));
}

} // namespace

void CStringAArray::GrowTo(qsizetype newSize)
{
    if (newSize <= m_nCapacity)
        return;
    qsizetype step = m_nGrowBy;
    // With no step set, growth is an eighth of the size, held between 4 and 1024. A full array of
    // 100 asked for 101 gets max(101, 100 + 12) = 112 places.
    if (step == 0)
        step = std::clamp<qsizetype>(GetSize() / 8, 4, 1024);
    // If capacity plus step would overflow, only the size asked for is reserved.
    const qsizetype room = m_nCapacity > std::numeric_limits<qsizetype>::max() - step
                               ? newSize
                               : std::max(newSize, m_nCapacity + step);
    Allocating([&] { m_arrStrings.reserve(size_t(room)); });
    // Recorded after the reserve succeeds, so a failed allocation leaves the old figure standing.
    m_nCapacity = room;
}

void CStringAArray::SetSize(qsizetype newSize, qsizetype growBy)
{
    CheckCount(newSize >= 0);
    // A negative growBy keeps the step already set; 0 selects the automatic one.
    if (growBy >= 0)
        m_nGrowBy = growBy;
    if (newSize == 0) {
        // Swapping with an empty vector releases the buffer, which clear() would keep.
        std::vector<QByteArray>().swap(m_arrStrings);
        m_nCapacity = 0;
        return;
    }
    GrowTo(newSize);
    // New places hold empty strings. Shrinking to a size above zero drops the tail but keeps the
    // capacity.
    Allocating([&] { m_arrStrings.resize(size_t(newSize)); });
}

void CStringAArray::FreeExtra()
{
    m_arrStrings.shrink_to_fit();
    // shrink_to_fit is only a request, so this is the figure GrowTo plans from, not necessarily
    // the vector's real capacity.
    m_nCapacity = GetSize();
}

const QByteArray& CStringAArray::GetAt(qsizetype index) const
{
    return At(m_arrStrings, index);
}

void CStringAArray::SetAt(qsizetype index, const QByteArray& value)
{
    At(m_arrStrings, index) = value;
}

QByteArray& CStringAArray::ElementAt(qsizetype index)
{
    // The reference points into the vector; growing, inserting or removing can invalidate it.
    return At(m_arrStrings, index);
}

void CStringAArray::SetAtGrow(qsizetype index, const QByteArray& value)
{
    // The largest index is refused because index + 1 would overflow. Setting index 5 in an array
    // of 2 makes the size 6, with empty strings at 2 to 4.
    CheckCount(index >= 0 && index < std::numeric_limits<qsizetype>::max());
    if (index >= GetSize())
        SetSize(index + 1);
    m_arrStrings[size_t(index)] = value;
}

qsizetype CStringAArray::Add(const QByteArray& value)
{
    const qsizetype index = GetSize();
    SetAtGrow(index, value);
    return index;
}

qsizetype CStringAArray::Append(const CStringAArray& source)
{
    // An array cannot be appended to itself: the resize would move the elements being copied.
    CheckCount(&source != this);
    const qsizetype oldSize = GetSize();
    SetSize(oldSize + source.GetSize());
    std::copy(source.m_arrStrings.begin(), source.m_arrStrings.end(), m_arrStrings.begin() + oldSize);
    // The old size is the index of the first appended string: 2 strings added to 3 return 3.
    return oldSize;
}

void CStringAArray::Copy(const CStringAArray& source)
{
    if (&source == this)
        return;
    SetSize(source.GetSize());
    std::copy(source.m_arrStrings.begin(), source.m_arrStrings.end(), m_arrStrings.begin());
}

void CStringAArray::InsertAt(qsizetype index, const QByteArray& value, qsizetype count)
{
    // The index is tested first, so the subtraction cannot overflow and index + count is known to
    // fit.
    CheckCount(index >= 0 && count > 0 && count <= std::numeric_limits<qsizetype>::max() - index);
    // value may be an element of this array, which the growth below moves: copy it.
    const QByteArray copy = value;
    if (index >= GetSize()) {
        // Past the end, the gap is filled with empty strings: inserting one at 4 into an array of
        // 2 gives size 5.
        SetSize(index + count);
    } else {
        CheckCount(count <= std::numeric_limits<qsizetype>::max() - GetSize());
        SetSize(GetSize() + count);
        // Source and destination may overlap, so the tail moves from its last element backwards.
        // Inserting 2 at index 1 of a, b, c moves c to 4 and b to 3, leaving 1 and 2 for the fill.
        std::move_backward(m_arrStrings.begin() + index, m_arrStrings.end() - count, m_arrStrings.end());
    }
    std::fill(m_arrStrings.begin() + index, m_arrStrings.begin() + index + count, copy);
}

void CStringAArray::InsertAt(qsizetype startIndex, const CStringAArray& source)
{
    CheckCount(startIndex >= 0);
    if (source.IsEmpty())
        return;
    // Inserting an array into itself inserts its elements as they were before.
    const std::vector<QByteArray> items = source.m_arrStrings;
    // This only opens the gap, filling it with the first item; the copy below puts the real items
    // there.
    InsertAt(startIndex, items.front(), qsizetype(items.size()));
    std::copy(items.begin(), items.end(), m_arrStrings.begin() + startIndex);
}

void CStringAArray::RemoveAt(qsizetype index, qsizetype count)
{
    // Comparing count with what remains avoids overflow in index + count. An index equal to the
    // size is accepted with a count of 0.
    CheckCount(index >= 0 && count >= 0 && index <= GetSize() && count <= GetSize() - index);
    m_arrStrings.erase(m_arrStrings.begin() + index, m_arrStrings.begin() + index + count);
}

void CStringAArray::Store(ByteFile& file) const
{
    WriteArchiveCount(file, uint64_t(m_arrStrings.size()));
    for (const QByteArray& s : m_arrStrings)
        WriteArchiveStringA(file, s);
}

// ---------------------------------------------------------------------------------
// Archive encodings

namespace {

// Bytes between the file's position and its end (0 when the position lies past it).
uint64_t BytesLeft(const ByteFile& file)
{
    const uint64_t length = file.GetLength();
    const uint64_t pos = file.GetPosition();
    // The values are unsigned, so a plain subtraction past the end would wrap to a huge number.
    return pos < length ? length - pos : 0;
}

[[noreturn]] void Refuse(const ByteFile& file, const QString& what)
{
    // The reported offset is the position when refusal happens, after any bytes already read, not
    // the start of the bad field.
    throw FontFormatError(QString(), size_t(file.GetPosition()), what);
}

// Writes the lowest byte first, so 0x1234 in two bytes becomes 34 12. The buffer limits bytes to
// 8.
void PutLE(ByteFile& file, uint64_t value, int bytes)
{
    uint8_t buffer[8];
    for (int i = 0; i < bytes; ++i)
        buffer[i] = uint8_t(value >> (8 * i));
    file.Write(buffer, size_t(bytes));
}

uint64_t GetLE(ByteFile& file, int bytes)
{
    uint8_t buffer[8] = {};
    if (file.Read(buffer, size_t(bytes)) != size_t(bytes))
        Refuse(file, QStringLiteral("archive ends inside a %1-byte number").arg(bytes));
    uint64_t value = 0;
    for (int i = bytes - 1; i >= 0; --i)
        value = value << 8 | buffer[i];
    return value;
}

} // namespace

void CStringAArray::Load(ByteFile& file)
{
    const uint64_t count = ReadArchiveCount(file);
    // Every archived string takes at least its length byte: a count above the bytes
    // left cannot be true, and is refused before anything is allocated.
    if (count > BytesLeft(file))
        Refuse(file, QStringLiteral("string array count %1 exceeds the %2 bytes left").arg(count).arg(BytesLeft(file)));
    // Strings are read into a local vector, so an archive that fails halfway leaves this array
    // unchanged.
    std::vector<QByteArray> strings;
    strings.reserve(size_t(count));
    for (uint64_t i = 0; i < count; ++i)
        strings.push_back(ReadArchiveStringA(file));
    m_arrStrings = std::move(strings);
    m_nCapacity = GetSize();
}

void WriteArchiveCount(ByteFile& file, uint64_t count)
{
    // 0xFFFF itself takes the longer form, since those two bytes are the escape marker. 70000 is
    // written as FF FF, then 70 11 01 00.
    if (count < 0xFFFF) {
        PutLE(file, count, 2);
        return;
    }
    PutLE(file, 0xFFFF, 2);
    if (count < 0xFFFFFFFFu) {
        PutLE(file, count, 4);
        return;
    }
    PutLE(file, 0xFFFFFFFFu, 4);
    PutLE(file, count, 8);
}

// Lengths up to 254 take one byte; 300 is written as FF, then 2C 01. An empty string is a single
// zero byte.
void WriteArchiveStringA(ByteFile& file, const QByteArray& text)
{
    const uint64_t length = uint64_t(text.size());
    if (length < 0xFF) {
        PutLE(file, length, 1);
    } else {
        PutLE(file, 0xFF, 1);
        // The limit is 0xFFFE, not 0xFFFF, because ReadArchiveStringA takes 0xFFFE as the mark of
        // a UTF-16 string. A length of 65534 therefore uses the four-byte form.
        if (length < 0xFFFE) {
            PutLE(file, length, 2);
        } else {
            PutLE(file, 0xFFFF, 2);
            if (length < 0xFFFFFFFFu) {
                PutLE(file, length, 4);
            } else {
                PutLE(file, 0xFFFFFFFFu, 4);
                PutLE(file, length, 8);
            }
        }
    }
    file.Write(text.constData(), size_t(text.size()));
}

// Follows the escapes of WriteArchiveCount. The result is not limited here, so the caller compares
// it with the bytes left, as Load does.
uint64_t ReadArchiveCount(ByteFile& file)
{
    const uint64_t count16 = GetLE(file, 2);
    if (count16 != 0xFFFF)
        return count16;
    const uint64_t count32 = GetLE(file, 4);
    if (count32 != 0xFFFFFFFFu)
        return count32;
    return GetLE(file, 8);
}

QByteArray ReadArchiveStringA(ByteFile& file)
{
    uint64_t length = GetLE(file, 1);
    if (length == 0xFF) {
        length = GetLE(file, 2);
        if (length == 0xFFFE)
            Refuse(file, QStringLiteral("UTF-16 string where a narrow string is expected"));
        if (length == 0xFFFF) {
            length = GetLE(file, 4);
            if (length == 0xFFFFFFFFu)
                length = GetLE(file, 8);
        }
    }
    // Tested before the resize, so a false length cannot cause a huge allocation.
    if (length > BytesLeft(file))
        Refuse(file, QStringLiteral("string of %1 bytes runs past the end (%2 bytes left)").arg(length).arg(BytesLeft(file)));
    QByteArray text;
    Allocating([&] { text.resize(qsizetype(length)); });
    if (file.Read(text.data(), size_t(length)) != size_t(length))
        Refuse(file, QStringLiteral("archive ends inside a string"));
    return text;
}

// ---------------------------------------------------------------------------------
// CStringSplit

const CStringArray2& CStringSplit::Split(const QString& text, QChar separator)
{
    // The result is a reference to this member, so a later Split on the same object changes what
    // an earlier caller sees; copy the pieces to keep them.
    SplitString(text, separator, m_arrPieces);
    return m_arrPieces;
}
