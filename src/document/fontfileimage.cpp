#include "document/fontfileimage.h"

#include "fontfile/sfntcontainer.h"
#include "platform/bytefile.h"
#include "platform/fileerrors.h"

#include <array>
#include <cerrno>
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

namespace {

// The bytes that tell a font file's kind (a collection's tag, or a font's version),
// and what the not-a-font messages look at.
constexpr size_t kFontSignatureBytes = 12;

} // namespace

void KvFontFileImage::Load(ByteFile& file)
{
    Close();
    const uint64_t length = file.GetLength();
    file.SeekToBegin();
    // The first bytes tell a font from any other file: a file that is none is held no
    // further than them (the load routine refuses it by them), whatever its size.
    std::array<uint8_t, kFontSignatureBytes> signature{};
    const size_t head = file.Read(signature.data(), signature.size());
    if (DetectFontFileKind(BinaryReader(std::span(signature.data(), head))) == FontFileKind::NotFont) {
        Attach(LargeByteBuffer::CopyOf(std::span<const uint8_t>(signature.data(), head)), file.GetFilePath());
        return;
    }
    if (length > kMaxWholeFileBytes)
        throw FileException::WithCauseText(FileException::genericException, file.GetFilePath(),
                                           FileTooLargeCauseText(kMaxWholeFileBytes), EFBIG);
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
