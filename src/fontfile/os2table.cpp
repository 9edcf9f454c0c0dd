/*
 * Reads and writes the table through one field list whose length depends on version and
 * shortVersion0. Both must therefore be set before any size is asked for or any field is read.
 */
#include "fontfile/os2table.h"

namespace {

constexpr sfnt_OS2 Layout(uint16_t version, bool shortVersion0 = false)
{
    sfnt_OS2 t;
    t.version = version;
    t.shortVersion0 = shortVersion0;
    return t;
}

} // namespace

// The lengths the list gives each layout.
static_assert(WrittenSize(Layout(0, true)) == 68);
static_assert(WrittenSize(Layout(0)) == 78);
static_assert(WrittenSize(Layout(1)) == 86);
static_assert(WrittenSize(Layout(4)) == 96);
static_assert(WrittenSize(Layout(5)) == 100 && RequiredSize(Layout(5)) == 96);

sfnt_OS2 sfnt_OS2::Parse(BinaryReader in)
{
    sfnt_OS2 t;
    // The copy of the reader advances, so in still stands at the start for ReadFieldList.
    t.version = BinaryReader(in).u16();   // read ahead: the layout follows from it
    // A version 0 table of 70 bytes counts as short and needs 68; one of 60 then fails below.
    t.shortVersion0 = t.version == 0 && in.size() < WrittenSize(Layout(0));
    const size_t needed = RequiredSize(t);
    if (in.size() < needed)
        in.fail(QStringLiteral("OS/2 version %1 needs %2 bytes, the table has %3").arg(t.version).arg(needed).arg(in.size()));
    ReadFieldList(in, t);
    return t;
}

size_t sfnt_OS2::SerializedSize() const
{
    return WrittenSize(*this);
}

void sfnt_OS2::Serialize(BinaryWriter& out) const
{
    WriteFieldList(out, *this);
}
