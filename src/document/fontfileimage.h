#pragma once
// The font file a document reads from. The whole file is held in memory from the
// moment it is opened: the table readers parse it through a bounds-checked reader,
// and the glyph store decodes glyphs from it one at a time, long after the font was
// opened, without going back to the disk.

#include "platform/binaryreader.h"
#include "platform/largebuffer.h"

#include <QString>

#include <cstdint>

class ByteFile;

class KvFontFileImage {
public:
    KvFontFileImage() = default;
    KvFontFileImage(const KvFontFileImage&) = delete;
    KvFontFileImage& operator=(const KvFontFileImage&) = delete;

    // Reads the whole file at path. A file whose first bytes are no font's is held no
    // further than them (for the load routine to refuse), whatever its size; a font
    // file beyond kMaxWholeFileBytes is refused from its length. Throws FileException
    // (cause and path) when it cannot be read or is too large, MemoryException when it
    // cannot be held; the image is closed then.
    void Open(const QString& path);
    // The same, reporting failure as false instead of an exception.
    bool TryOpen(const QString& path) noexcept;
    // Reads the whole content of an open file from position 0 (the path is the file's).
    void Load(ByteFile& file);
    // Holds bytes that are already in memory under the given path.
    void Attach(LargeByteBuffer bytes, const QString& path);
    // Releases the bytes; the image is not open afterwards.
    void Close();

    bool IsOpen() const { return m_bOpen; }
    const QString& GetFilePath() const { return m_strPath; }
    uint64_t GetLength() const { return uint64_t(m_bytes.size()); }

    // A reader over the whole file (over no bytes when the image is not open). It is
    // valid until the next Open, Load, Attach or Close.
    BinaryReader Reader() const;

private:
    LargeByteBuffer m_bytes;
    QString m_strPath;
    bool m_bOpen = false;
};
