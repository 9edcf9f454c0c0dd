#include "document/fontfileimage.h"

#include "platform/bytefile.h"

#include <limits>
#include <new>

void KvFontFileImage::Open(const QString& path)
{
    Close();   // a file that cannot be opened leaves the image closed
    DiskFile file(path, DiskFile::OpenMode::read);
    Load(file);
}

bool KvFontFileImage::TryOpen(const QString& path) noexcept
{
    try {
        Open(path);
        return true;
    } catch (const KvException&) {
    } catch (const std::bad_alloc&) {
    }
    Close();
    return false;
}

void KvFontFileImage::Load(ByteFile& file)
{
    Close();
    const uint64_t length = file.GetLength();
    if (length > uint64_t(std::numeric_limits<ptrdiff_t>::max()))
        throw MemoryException();
    LargeByteBuffer bytes;
    try {
        bytes = LargeByteBuffer(size_t(length));
    } catch (const std::bad_alloc&) {
        throw MemoryException();
    }
    file.SeekToBegin();
    size_t got = 0;
    while (got < size_t(length)) {
        const size_t n = file.Read(bytes.data() + got, size_t(length) - got);
        if (n == 0)
            break;   // the file shrank under us: keep what there was
        got += n;
    }
    bytes.Truncate(got);
    Attach(std::move(bytes), file.GetFilePath());
}

void KvFontFileImage::Attach(LargeByteBuffer bytes, const QString& path)
{
    m_bytes = std::move(bytes);
    m_strPath = path;
    m_bOpen = true;
}

void KvFontFileImage::Close()
{
    m_bytes = LargeByteBuffer();
    m_bOpen = false;
}

BinaryReader KvFontFileImage::Reader() const
{
    return BinaryReader(m_bytes);
}
