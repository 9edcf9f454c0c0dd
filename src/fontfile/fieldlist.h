#pragma once
// Fixed-layout structures (head, hhea, vhea, maxp, the post header, OS/2, the offset
// table, a directory record) declare their stored fields once, in file order, in a
// static member function template that every reader, writer and size count walks:
//
//     template <class Fields, class Self>
//     static constexpr void ListFields(Fields& f, Self& t)
//     {
//         f(t.version, t.numGlyphs);
//         f.IfStored(t.version != kVersion05, t.maxPoints, t.maxContours);
//     }
//
// Self is the structure when reading and the const structure when writing or
// counting. f(...) lists fields that every table reaching that point holds.
// f.IfStored(present, ...) lists a trailing group that the versions where present
// holds have but that a table may lack: it is read when present holds and the table
// holds the whole group (the fields keep their values otherwise), and written when
// present holds. Version cut-offs are plain ifs on fields listed before them, which
// the reader has read by then.
//
// A field's width follows from its C++ type: uint8_t; uint16_t and int16_t; uint32_t
// and int32_t (Fixed values included); int64_t (LONGDATETIME); std::array of these
// for byte strings (tags, panose) and runs of reserved words. Any other type does
// not compile.

#include "platform/binaryreader.h"
#include "platform/binarywriter.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <type_traits>

namespace fieldlist_detail {

template <class T>
struct IsStdArray : std::false_type {};
template <class T, size_t N>
struct IsStdArray<std::array<T, N>> : std::true_type {};

template <class T>
inline constexpr bool kIsScalarField = std::is_same_v<T, uint8_t> || std::is_same_v<T, uint16_t>
                                       || std::is_same_v<T, int16_t> || std::is_same_v<T, uint32_t>
                                       || std::is_same_v<T, int32_t> || std::is_same_v<T, int64_t>;

// The stored bytes of one field.
template <class T>
constexpr size_t FieldWidth()
{
    if constexpr (IsStdArray<T>::value) {
        return std::tuple_size_v<T> * FieldWidth<typename T::value_type>();
    } else {
        static_assert(kIsScalarField<T>, "a listed field has no stored width: use a fixed-width integer type");
        return sizeof(T);
    }
}

template <class... T>
inline constexpr size_t kGroupWidth = (FieldWidth<std::remove_cvref_t<T>>() + ... + size_t(0));

} // namespace fieldlist_detail

// Reads the listed fields from the reader's position on, each bounds-checked.
class FieldListReader {
public:
    explicit FieldListReader(BinaryReader& in) : m_in(in) {}

    template <class... T>
    void operator()(T&... fields)
    {
        (Read(fields), ...);
    }
    template <class... T>
    void IfStored(bool present, T&... fields)
    {
        if (present && m_in.remaining() >= fieldlist_detail::kGroupWidth<T...>)
            (Read(fields), ...);
    }

private:
    template <class T>
    void Read(T& v)
    {
        using fieldlist_detail::IsStdArray;
        if constexpr (IsStdArray<T>::value) {
            for (auto& x : v)
                Read(x);
        } else {
            static_assert(fieldlist_detail::kIsScalarField<T>, "a listed field has no stored width");
            if constexpr (std::is_same_v<T, uint8_t>) v = m_in.u8();
            else if constexpr (std::is_same_v<T, uint16_t>) v = m_in.u16();
            else if constexpr (std::is_same_v<T, int16_t>) v = m_in.i16();
            else if constexpr (std::is_same_v<T, uint32_t>) v = m_in.u32();
            else if constexpr (std::is_same_v<T, int32_t>) v = m_in.i32();
            else v = m_in.i64();
        }
    }

    BinaryReader& m_in;
};

// Appends the listed fields, big-endian.
class FieldListWriter {
public:
    explicit FieldListWriter(BinaryWriter& out) : m_out(out) {}

    template <class... T>
    void operator()(const T&... fields)
    {
        (Write(fields), ...);
    }
    template <class... T>
    void IfStored(bool present, const T&... fields)
    {
        if (present)
            (Write(fields), ...);
    }

private:
    template <class T>
    void Write(const T& v)
    {
        using fieldlist_detail::IsStdArray;
        if constexpr (IsStdArray<T>::value) {
            for (const auto& x : v)
                Write(x);
        } else {
            static_assert(fieldlist_detail::kIsScalarField<T>, "a listed field has no stored width");
            if constexpr (std::is_same_v<T, uint8_t>) m_out.u8(v);
            else if constexpr (std::is_same_v<T, uint16_t>) m_out.u16(v);
            else if constexpr (std::is_same_v<T, int16_t>) m_out.i16(v);
            else if constexpr (std::is_same_v<T, uint32_t>) m_out.u32(v);
            else if constexpr (std::is_same_v<T, int32_t>) m_out.i32(v);
            else m_out.i64(v);
        }
    }

    BinaryWriter& m_out;
};

// Counts the bytes of a walk instead of moving them: with countStored, what the
// writer writes; without, what a table must hold before the reader starts (the
// groups read only when stored left out).
class FieldListSize {
public:
    constexpr explicit FieldListSize(bool countStored) : m_countStored(countStored) {}

    template <class... T>
    constexpr void operator()(const T&...)
    {
        m_size += fieldlist_detail::kGroupWidth<T...>;
    }
    template <class... T>
    constexpr void IfStored(bool present, const T&...)
    {
        if (present && m_countStored)
            m_size += fieldlist_detail::kGroupWidth<T...>;
    }
    constexpr size_t Size() const { return m_size; }

private:
    bool m_countStored;
    size_t m_size = 0;
};

// The bytes WriteFieldList writes for t.
template <class S>
constexpr size_t WrittenSize(const S& t)
{
    FieldListSize count(true);
    S::ListFields(count, t);
    return count.Size();
}

// The bytes a table must hold for the layout t's fields set so far select (for most
// layouts: its whole fixed size).
template <class S>
constexpr size_t RequiredSize(const S& t)
{
    FieldListSize count(false);
    S::ListFields(count, t);
    return count.Size();
}

// Reads t's listed fields from in's position on. The bytes the layout requires are
// checked once before anything is read: fewer throw FontFormatError ("data ends
// early") with t unchanged. Members that are not listed keep their values, so a
// caller may set up what selects the layout first.
template <class S>
void ReadFieldList(BinaryReader& in, S& t)
{
    in.need(RequiredSize(t));
    FieldListReader reader(in);
    S::ListFields(reader, t);
}

template <class S>
S ReadFieldList(BinaryReader& in)
{
    S t;
    ReadFieldList(in, t);
    return t;
}

// Appends t's listed fields (WrittenSize(t) bytes).
template <class S>
void WriteFieldList(BinaryWriter& out, const S& t)
{
    FieldListWriter writer(out);
    S::ListFields(writer, t);
}
