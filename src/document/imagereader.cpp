/*
 * Brings a picture file into one common form, a BMP image in memory, and from there into a one-bit
 * CDib. The extension picks the decoder in ReadImageFileAsBmp; ReadImageFileAsMonochrome then
 * loads that image and reduces it if needed. Refusals travel as false plus a text, while file
 * errors may travel as FileException until ReadImageFileAsMonochrome turns them into the same
 * form.
 */
#include "document/imagereader.h"

#include "document/dib.h"
#include "document/imagerefusal.h"
#include "document/jpegreader.h"
#include "document/pngreader.h"
#include "platform/bytefile.h"
#include "platform/exceptions.h"
#include "platform/fileerrors.h"
#include "platform/refusalcause.h"

#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace {

// Returns false every time, so a caller can set the text and fail in one statement; a null message
// is allowed.
bool RefuseImageFile(QString* message, const QString& text)
{
    if (message)
        *message = text;
    return false;
}

} // namespace

bool IsReadAsBmpPicture(const QString& path)
{
    // These suffixes must match the ones tested in ReadImageFileAsBmp. Lower-casing makes "A.JPG"
    // a JPEG file too.
    const QString suffix = QFileInfo(path).suffix().toLower();
    return suffix != QLatin1String("jpg") && suffix != QLatin1String("jpeg") && suffix != QLatin1String("jpe")
           && suffix != QLatin1String("png");
}

bool ReadImageFileAsBmp(const QString& path, MemoryFile& bmp, QString* message)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("jpg") || suffix == QLatin1String("jpeg") || suffix == QLatin1String("jpe")) {
        const int fd = OpenRegularFile(QFile::encodeName(path), O_RDONLY);
        FILE* file = fd >= 0 ? fdopen(fd, "rb") : nullptr;
        if (!file) {
            // Once fdopen succeeds the stream owns the descriptor and fclose releases it; only
            // when it fails must the descriptor be closed by hand.
            if (fd >= 0)
                ::close(fd);
            return RefuseImageFile(message, QStringLiteral("JPEGファイルのオープンに失敗しました。"));
        }
        CJPEG jpeg;
        const bool read = jpeg.Read(file);
        std::fclose(file);
        const QString failed = QStringLiteral("JPEGファイルの読み込みに失敗しました。");
        if (!read && jpeg.TooLarge())
            return RefuseImageFile(message, MessageWithCause(failed, ImageTooLargeCause()));
        if (!read || !jpeg.WriteBmp(bmp))
            return RefuseImageFile(message, failed);
        return true;
    }
    // PNG and BMP pictures are decoded from the file as it is read, never read whole
    // first: their headers refuse a file that is no picture, or one too large, from
    // its first bytes, whatever the file's size.
    DiskFile source(path, DiskFile::OpenMode::read);
    if (suffix == QLatin1String("png")) {
        if (!CPNG::IsPng(source))
            return RefuseImageFile(message, QStringLiteral("無効なPNGファイルです。"));
        CPNG png;
        const QString failed = QStringLiteral("PNGファイルの読み込みに失敗しました。");
        const bool read = png.Read(source);
        if (!read && png.TooLarge())
            return RefuseImageFile(message, MessageWithCause(failed, ImageTooLargeCause()));
        if (!read || !png.WriteBmp(bmp))
            return RefuseImageFile(message, failed);
        return true;
    }
    CDib picture;
    QString refusal;
    if (!picture.ReadBmp(source, &refusal, false))
        return RefuseImageFile(message, refusal);
    if (!picture.WriteBmp(bmp))
        return RefuseImageFile(message, InvalidBitmapMessage());
    return true;
}

bool ReadImageFileAsMonochrome(const QString& path, CDib& target, QString* message)
{
    MemoryFile bmp;
    try {
        if (!ReadImageFileAsBmp(path, bmp, message))
            return false;
        CDib read;
        if (!read.ReadBmp(bmp, message, false))
            return false;
        // A one-bit picture is taken over as it is; any other depth goes through a second BMP
        // image in memory, which target then loads.
        if (read.BitCount() != 1) {
            MemoryFile mono;
            if (!read.WriteMonochromeBmp(mono))
                return RefuseImageFile(message, InvalidBitmapMessage());
            if (!target.ReadBmp(mono, message, false))
                return false;
        } else {
            target = std::move(read);
        }
        // A negative height marks rows stored from the top down. The rows are flipped and the sign
        // dropped together, as either step alone would leave the picture upside down.
        if (target.Height() < 0) {
            target.FlipVertical();
            target.Header()->biHeight = target.AbsHeight();
        }
        return true;
    } catch (const FileException& e) {
        return RefuseImageFile(message, FormatFileReadErrorText(e));
    }
}
