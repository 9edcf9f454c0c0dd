#pragma once
// A bound on the entries read from tables whose lists may share storage. Layout
// lists, format-14 selector records and name records reach their data through
// offsets, and several may lawfully point at the same bytes; a crafted table can
// make thousands of records point at one long list, so that reading each of them
// in turn costs far more time and memory than the table's size suggests. The budget
// allows every byte to be shared a few times over, which real fonts never exceed,
// and refuses the table beyond that.

#include "platform/binaryreader.h"

#include <cstddef>

// A table refused for sharing its data beyond reason: its bytes are all there, so
// this is a damaged table rather than one cut short.
class SharedDataBeyondReason : public FontFormatError {
public:
    using FontFormatError::FontFormatError;
};

class ReadBudget {
public:
    // Up to sharing × the table's bytes, counted in units of unitBytes.
    ReadBudget(size_t tableBytes, size_t unitBytes, size_t sharing = 4)
        : m_left(sharing * (tableBytes / unitBytes + 1))
    {
    }

    // Takes count units; throws SharedDataBeyondReason (at in's position) when they
    // exceed what is left.
    void Spend(const BinaryReader& in, size_t count)
    {
        if (count > m_left)
            throw SharedDataBeyondReason(in.tag(), in.pos(),
                                         QStringLiteral("lists share their data beyond reason (%1 more entries)").arg(count));
        m_left -= count;
    }

private:
    size_t m_left;
};
