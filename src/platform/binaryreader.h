#pragma once
// Bounds-checked big-endian reading over a byte buffer. Every byte of a font file
// is read through this: a read past the end throws FontFormatError, never reads
// outside the buffer. Checks subtract from what remains, so no offset + length can
// wrap.

#include "platform/exceptions.h"
#include "platform/largebuffer.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

class BinaryReader {
public:
    BinaryReader() = default;
    explicit BinaryReader(std::span<const uint8_t> data, QString tag = {}, size_t baseOffset = 0)
        : m_data(data), m_tag(std::move(tag)), m_base(baseOffset) {}

    size_t size() const { return m_data.size(); }
    size_t pos() const { return m_pos; }
    size_t remaining() const { return m_data.size() - m_pos; }
    bool atEnd() const { return m_pos == m_data.size(); }
    const QString& tag() const { return m_tag; }
    std::span<const uint8_t> data() const { return m_data; }

    // Throws when fewer than n bytes remain. The message is made apart, so that the
    // check itself stays small enough to be inlined into every read.
    void need(size_t n) const
    {
        if (n > m_data.size() - m_pos)
            failShort(n);
    }
    void seek(size_t pos)
    {
        if (pos > m_data.size())
            fail(QStringLiteral("offset %1 lies past the end (%2 bytes)").arg(pos).arg(m_data.size()));
        m_pos = pos;
    }
    void skip(size_t n) { need(n); m_pos += n; }

    uint8_t u8() { need(1); return m_data[m_pos++]; }
    int8_t i8() { return int8_t(u8()); }
    uint16_t u16() { need(2); const uint16_t v = uint16_t(m_data[m_pos] << 8 | m_data[m_pos + 1]); m_pos += 2; return v; }
    int16_t i16() { return int16_t(u16()); }
    uint32_t u24() { need(3); const uint32_t v = uint32_t(m_data[m_pos]) << 16 | uint32_t(m_data[m_pos + 1]) << 8 | m_data[m_pos + 2]; m_pos += 3; return v; }
    uint32_t u32() { need(4); const uint32_t v = uint32_t(m_data[m_pos]) << 24 | uint32_t(m_data[m_pos + 1]) << 16 | uint32_t(m_data[m_pos + 2]) << 8 | m_data[m_pos + 3]; m_pos += 4; return v; }
    int32_t i32() { return int32_t(u32()); }
    uint64_t u64() { const uint64_t hi = u32(); return hi << 32 | u32(); }
    int64_t i64() { return int64_t(u64()); }

    // A whole array is checked once before anything is allocated.
    std::vector<uint16_t> u16Array(size_t count)
    {
        if (count > remaining() / 2)
            fail(QStringLiteral("array of %1 words runs past the end").arg(count));
        std::vector<uint16_t> v = PresentVector<uint16_t>(count);
        for (auto& x : v) x = u16();
        return v;
    }
    // The same into v, whose memory is kept for the next array of a reading loop.
    void u16ArrayInto(std::vector<uint16_t>& v, size_t count)
    {
        if (count > remaining() / 2)
            fail(QStringLiteral("array of %1 words runs past the end").arg(count));
        v.resize(count);
        const uint8_t* from = m_data.data() + m_pos;
        for (size_t i = 0; i < count; ++i)
            v[i] = uint16_t(from[2 * i] << 8 | from[2 * i + 1]);
        m_pos += 2 * count;
    }
    std::vector<int16_t> i16Array(size_t count)
    {
        if (count > remaining() / 2)
            fail(QStringLiteral("array of %1 words runs past the end").arg(count));
        std::vector<int16_t> v = PresentVector<int16_t>(count);
        for (auto& x : v) x = i16();
        return v;
    }
    std::vector<uint32_t> u32Array(size_t count)
    {
        if (count > remaining() / 4)
            fail(QStringLiteral("array of %1 longs runs past the end").arg(count));
        std::vector<uint32_t> v = PresentVector<uint32_t>(count);
        for (auto& x : v) x = u32();
        return v;
    }
    std::span<const uint8_t> bytes(size_t n) { need(n); auto s = m_data.subspan(m_pos, n); m_pos += n; return s; }

    // A reader over [offset, offset + length) of this one's buffer, positioned at its start.
    BinaryReader slice(size_t offset, size_t length, QString tag = {}) const
    {
        if (offset > m_data.size() || length > m_data.size() - offset)
            fail(QStringLiteral("range %1+%2 lies outside %3 bytes").arg(offset).arg(length).arg(m_data.size()));
        return BinaryReader(m_data.subspan(offset, length), tag.isEmpty() ? m_tag : std::move(tag), m_base + offset);
    }
    // From offset to the end of this reader's buffer.
    BinaryReader sliceFrom(size_t offset) const
    {
        if (offset > m_data.size())
            fail(QStringLiteral("offset %1 lies past the end (%2 bytes)").arg(offset).arg(m_data.size()));
        return BinaryReader(m_data.subspan(offset), m_tag, m_base + offset);
    }

    [[noreturn]] void fail(const QString& what) const { throw FontFormatError(m_tag, m_base + m_pos, what); }

private:
    [[noreturn, gnu::noinline, gnu::cold]] void failShort(size_t n) const
    {
        fail(QStringLiteral("data ends early (%1 bytes needed, %2 left)").arg(n).arg(remaining()));
    }

    std::span<const uint8_t> m_data;
    size_t m_pos = 0;
    QString m_tag;
    size_t m_base = 0;   // offset of this buffer in the file, for messages
};
