/*
 * Holds the writer's checked parts: 24-bit values, and patching of reserved slots, which
 * overwrites bytes in place and never grows the buffer.
 */
#include "platform/binarywriter.h"

#include "platform/largebuffer.h"

#include "platform/exceptions.h"

void BinaryWriter::u24(uint32_t v)
{
    // Checked before the append, so a refused value leaves the buffer unchanged.
    if (v > 0xFFFFFFu)
        throw InvalidArgumentException(QStringLiteral("値 %1 は 24 ビットに収まりません。").arg(v));
    const uint8_t b[3] = {uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)};
    append(b, 3);
}

void BinaryWriter::checkSlot(size_t offset, size_t width) const
{
    // Testing offset first keeps the subtraction from wrapping: with 10 bytes written, a 4-byte
    // slot at 7 fails because 4 > 3.
    if (offset > m_data.size() || width > m_data.size() - offset)
        throw InvalidArgumentException(
            QStringLiteral("位置 %1 は書き込んだ %2 バイトの外にあります。").arg(offset).arg(m_data.size()));
}

BinaryWriter::BinaryWriter(size_t reserveBytes)
{
    // Must come first, as the calls below take the block's address; size() stays 0.
    m_data.reserve(reserveBytes);
    if (reserveBytes >= kLargeReservation)
        AdviseLargePages(m_data.data(), m_data.capacity());
    // The room reserved is about to be written.
    PopulatePages(m_data.data(), reserveBytes);
}

void BinaryWriter::patch(Slot8 slot, uint8_t v)
{
    checkSlot(slot.offset, 1);
    m_data[slot.offset] = v;
}

void BinaryWriter::patch(Slot16 slot, uint16_t v)
{
    checkSlot(slot.offset, 2);
    m_data[slot.offset] = uint8_t(v >> 8);
    m_data[slot.offset + 1] = uint8_t(v);
}

void BinaryWriter::patch(Slot32 slot, uint32_t v)
{
    // Checks all four bytes before the first is stored, so a throw leaves no half-patched field.
    checkSlot(slot.offset, 4);
    m_data[slot.offset] = uint8_t(v >> 24);
    m_data[slot.offset + 1] = uint8_t(v >> 16);
    m_data[slot.offset + 2] = uint8_t(v >> 8);
    m_data[slot.offset + 3] = uint8_t(v);
}
