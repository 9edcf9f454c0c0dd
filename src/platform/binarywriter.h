#pragma once
// Big-endian writing into a growable byte buffer: the counterpart of BinaryReader.
// Table writers build their bytes here; offsets come from where things land:
// reserve a slot, write what follows, patch the slot.

#include <QByteArray>

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

class BinaryWriter {
public:
    // Reservations from this size on are a font's glyph data or a whole font.
    static constexpr size_t kLargeReservation = size_t(1) << 20;

    // A reserved field, filled in later with patch(); it remembers only where it is.
    struct Slot8 { size_t offset; };
    struct Slot16 { size_t offset; };
    struct Slot32 { size_t offset; };

    BinaryWriter() = default;
    // Room for reserveBytes, which are to be written: the memory is made present at
    // once, and a font-sized reservation asks for large pages.
    explicit BinaryWriter(size_t reserveBytes);

    size_t size() const { return m_data.size(); }
    std::span<const uint8_t> data() const { return m_data; }
    // Hands the bytes over; the writer is empty afterwards.
    std::vector<uint8_t> release() { std::vector<uint8_t> out = std::move(m_data); m_data.clear(); return out; }
    // Empties the writer and keeps its room, for a writer used again and again.
    void clear() { m_data.clear(); }
    QByteArray toByteArray() const { return QByteArray(reinterpret_cast<const char*>(m_data.data()), qsizetype(m_data.size())); }

    void u8(uint8_t v) { m_data.push_back(v); }
    void i8(int8_t v) { u8(uint8_t(v)); }
    void u16(uint16_t v) { const uint8_t b[2] = {uint8_t(v >> 8), uint8_t(v)}; append(b, 2); }
    void i16(int16_t v) { u16(uint16_t(v)); }
    // The low 24 bits; a larger value throws InvalidArgumentException rather than
    // lose its high byte unseen.
    void u24(uint32_t v);
    void u32(uint32_t v) { const uint8_t b[4] = {uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)}; append(b, 4); }
    void i32(int32_t v) { u32(uint32_t(v)); }
    void u64(uint64_t v) { u32(uint32_t(v >> 32)); u32(uint32_t(v)); }
    void i64(int64_t v) { u64(uint64_t(v)); }
    void bytes(std::span<const uint8_t> b) { append(b.data(), b.size()); }
    void bytes(const QByteArray& b) { append(reinterpret_cast<const uint8_t*>(b.constData()), size_t(b.size())); }
    void zeros(size_t n) { m_data.resize(m_data.size() + n, 0); }
    // Zero bytes up to the next multiple of 4 (tables start on 4-byte boundaries).
    void padTo4() { zeros((4 - m_data.size() % 4) % 4); }

    // Reserves a zero field at the current end.
    Slot8 reserveU8() { const Slot8 s{m_data.size()}; u8(0); return s; }
    Slot16 reserveU16() { const Slot16 s{m_data.size()}; u16(0); return s; }
    Slot32 reserveU32() { const Slot32 s{m_data.size()}; u32(0); return s; }
    // Fills a reserved field. A slot that does not lie inside the bytes written
    // throws InvalidArgumentException.
    void patch(Slot8 slot, uint8_t v);
    void patch(Slot16 slot, uint16_t v);
    void patch(Slot32 slot, uint32_t v);

private:
    void append(const uint8_t* p, size_t n) { m_data.insert(m_data.end(), p, p + n); }
    void checkSlot(size_t offset, size_t width) const;

    std::vector<uint8_t> m_data;
};
