// Clipboard pictures traced: the toolkit's reader decodes any format it knows, then
// the picture takes the image import's own path.

#include "bitmap/picturetrace.h"

#include "document/dib.h"
#include "platform/bytefile.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QPainter>

bool TracePictureBytes(const QByteArray& bytes, const KvImageTraceOptions& options, const KvImageTraceTarget& target,
                       std::vector<CGlyphPoint>& points)
{
    points.clear();
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    QImage image;
    if (!reader.read(&image) || image.isNull())
        return false;
    // Transparency on white, then the picture as a BMP file image that the program's
    // own reader checks and makes black and white as an imported file is.
    QImage opaque(image.size(), QImage::Format_RGB32);
    opaque.fill(Qt::white);
    {
        QPainter painter(&opaque);
        painter.drawImage(0, 0, image);
    }
    QBuffer bmp;
    bmp.open(QIODevice::WriteOnly);
    if (!opaque.save(&bmp, "BMP"))
        return false;
    try {
        MemoryFile colour(bmp.data());
        CDib read;
        if (!read.ReadBmp(colour, nullptr, false))
            return false;
        MemoryFile mono;
        if (!read.WriteMonochromeBmp(mono))
            return false;
        CDib picture;
        if (!picture.ReadBmp(mono, nullptr, false))
            return false;
        if (picture.Height() < 0) {
            picture.FlipVertical();
            picture.Header()->biHeight = picture.AbsHeight();
        }
        int32_t advanceWidth = -1;
        return TraceMonochromePicture(picture, options, target, points, advanceWidth);
    } catch (const std::exception&) {
        points.clear();
        return false;
    }
}
