/*
 * Moves arrays of fixed-size items between a byte file and memory, and copies one file over
 * another. Reading and writing divide the sizes alike into raw blocks and single items reversed
 * through a small scratch buffer. The reversal does not look at the host's byte order, so the
 * items come out right on a little-endian host.
 */
#include "fontfile/bigendianfile.h"

#include "fontfile/fontmessages.h"
#include "platform/host.h"

#include <QByteArray>

#include <algorithm>
#include <limits>

namespace {

bool IsReversedSize(int itemSize)
{
    return itemSize == 2 || itemSize == 3 || itemSize == 4 || itemSize == 8;
}

void ReportShortRead()
{
    CurrentHost().MessageBox(fontmsg::ReadError());
}

} // namespace

int32_t ReadBigEndianItems(ByteFile& file, void* destination, int itemSize, int count)
{
    if (itemSize <= 0 || count <= 0)
        return 0;
    auto* out = static_cast<uint8_t*>(destination);

    if (itemSize == 1 || itemSize > 8) {
        // One read of the whole block; the block counts as one item for the short-read rule.
        const uint64_t total = uint64_t(itemSize) * uint64_t(count);
        // The result is an int32_t, so a block of more than 2147483647 bytes is refused before
        // anything is read.
        if (total > uint64_t(std::numeric_limits<int32_t>::max()))
            throw InvalidArgumentException(QStringLiteral("read of %1 bytes is too large").arg(total));
        const size_t got = file.Read(out, size_t(total));
        if (got > 0 && got < total)
            ReportShortRead();
        return int32_t(got);   // the bytes that arrived are in place
    }

    // Eight bytes are enough: sizes 1 and above 8 have already returned.
    uint8_t scratch[8];
    int32_t read = 0;
    for (int i = 0; i < count; ++i) {
        const size_t got = file.Read(scratch, size_t(itemSize));
        if (got == 0)
            break;
        if (got < size_t(itemSize)) {
            ReportShortRead();
            return read;   // the part of an item counts for nothing
        }
        if (IsReversedSize(itemSize)) {
            uint8_t* item = out + size_t(i) * size_t(itemSize);
            // With itemSize 4 the file bytes 12 34 56 78 are stored as 78 56 34 12, which a
            // little-endian host reads as 0x12345678.
            for (int b = 0; b < itemSize; ++b)
                item[b] = scratch[itemSize - 1 - b];
        }
        read += itemSize;
    }
    return read;
}

void WriteBigEndianItems(ByteFile& file, const void* source, int itemSize, int count)
{
    if (itemSize <= 0 || count <= 0)
        return;
    const auto* in = static_cast<const uint8_t*>(source);

    if (itemSize == 1 || itemSize > 8) {
        file.Write(in, size_t(itemSize) * size_t(count));
        return;
    }
    // A 3-byte item is written high byte first like the others, so a 24-bit value can
    // never reach a file the wrong way round.
    if (!IsReversedSize(itemSize))
        throw InvalidArgumentException(QStringLiteral("%1 バイトの項目は書き込めません。").arg(itemSize));
    // Reversing in a scratch buffer leaves the caller's source data unchanged.
    uint8_t scratch[8];
    for (int i = 0; i < count; ++i) {
        const uint8_t* item = in + size_t(i) * size_t(itemSize);
        for (int b = 0; b < itemSize; ++b)
            scratch[b] = item[itemSize - 1 - b];
        file.Write(scratch, size_t(itemSize));
    }
}

// Holds the whole source in memory before touching target, so a failed read leaves target as it
// was.
void CopyFileContents(ByteFile& source, ByteFile& target)
{
    const uint64_t length = source.GetLength();
    if (length > uint64_t(std::numeric_limits<qsizetype>::max()))
        throw MemoryException();
    QByteArray buffer;
    try {
        buffer.resize(qsizetype(length));
    } catch (const std::bad_alloc&) {
        throw MemoryException();
    }
    source.SeekToBegin();
    size_t done = 0;
    // A read may deliver less than asked, so the loop goes on until all has arrived. A read of
    // nothing before that raises an exception, as the rest of the buffer was never filled.
    while (done < length) {
        const size_t got = source.Read(buffer.data() + done, size_t(length) - done);
        if (got == 0)
            throw FileException(FileException::endOfFile, source.GetFilePath());
        done += got;
    }
    target.SeekToBegin();
    target.Write(buffer.constData(), size_t(length));
    // Cuts off the old tail: a 100-byte target that received 60 bytes ends at 60.
    target.SetLength(length);
}
