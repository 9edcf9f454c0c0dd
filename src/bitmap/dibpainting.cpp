// CDib's drawing on a canvas and its bridge to a paintable picture: the only parts of
// the picture class that need the GUI layer, so that reading, writing and transforming
// pictures stays in the core.

#include "document/dib.h"

#include "framework/canvas.h"

#include <QImage>

#include <algorithm>
#include <cstring>
#include <vector>

// Converts any stored depth to a 32-bit copy with the top line first, so the caller needs neither
// the row order nor the colour table. An empty picture or a failed allocation gives a null image.
QImage CDib::ToImage() const
{
    if (IsEmpty())
        return {};
    const int width = Width();
    const int height = AbsHeight();
    QImage image(width, height, QImage::Format_RGB32);
    if (image.isNull())
        return {};
    // Indices beyond a short colour table show black rather than reading past it.
    std::vector<QRgb> table(m_colorCount > 0 ? size_t(1) << std::min(BitCount(), 8) : 0, qRgb(0, 0, 0));
    // Colours beyond what the depth can index are dropped: a one-bit picture takes two at most.
    for (int i = 0; i < m_colorCount && size_t(i) < table.size(); ++i)
        table[size_t(i)] = qRgb(m_colors[i].rgbRed, m_colors[i].rgbGreen, m_colors[i].rgbBlue);
    const int bits = BitCount();
    for (int line = 0; line < height; ++line) {
        const int row = m_header->biHeight > 0 ? height - 1 - line : line;
        const uint8_t* src = m_bits + size_t(row) * m_stride;
        auto* dst = reinterpret_cast<QRgb*>(image.scanLine(line));
        for (int x = 0; x < width; ++x) {
            switch (bits) {
            case 1:
                // The leftmost pixel sits in the highest bit: x = 10 is bit 5 of byte 1.
                dst[x] = table[(src[x / 8] >> (7 - x % 8)) & 1];
                break;
            case 4:
                dst[x] = table[(src[x / 2] >> (x % 2 ? 0 : 4)) & 0x0F];
                break;
            case 8:
                dst[x] = table[src[x]];
                break;
            case 24:
                dst[x] = qRgb(src[x * 3 + 2], src[x * 3 + 1], src[x * 3]);
                break;
            default:   // 32 bits: blue, green, red, unused
                dst[x] = qRgb(src[x * 4 + 2], src[x * 4 + 1], src[x * 4]);
                break;
            }
        }
    }
    return image;
}

bool CDib::Draw(KvCanvas& canvas, int x, int y, int width, int height, KvRop3 rop) const
{
    if (IsEmpty())
        return false;
    canvas.StretchBlt(x, y, width, height, ToImage(), rop);
    return true;
}

// Two passes cut the picture out. MergePaint ORs the inverted mask into the canvas, turning it
// white where the mask is black and leaving it alone where the mask is white; SrcAnd then lets the
// picture through on the white part. Outside the mask's black area the picture must itself be
// white for the canvas to survive. With an empty mask just the AND is done.
bool CDib::DrawMasked(KvCanvas& canvas, const CDib& mask, int x, int y, int width, int height) const
{
    if (IsEmpty())
        return false;
    if (!mask.IsEmpty())
        mask.Draw(canvas, x, y, width, height, KvRop3::MergePaint);
    return Draw(canvas, x, y, width, height, KvRop3::SrcAnd);
}

// Gives two entries even for a short colour table, filling in black for 0 and white for 1.
// ToBitmap and SetFromBitmap both use it, so an image from the first matches the table the second
// compares with.
static QList<QRgb> MonoColorTable(const CDib& dib)
{
    QList<QRgb> table;
    for (int i = 0; i < 2; ++i) {
        if (i < dib.ColorCount()) {
            const RGBQUAD& c = dib.ColorTable()[i];
            table.append(qRgb(c.rgbRed, c.rgbGreen, c.rgbBlue));
        } else {
            table.append(i == 0 ? qRgb(0, 0, 0) : qRgb(255, 255, 255));
        }
    }
    return table;
}

// Rows are copied in stored order, not turned over as in ToImage; SetFromBitmap copies them back
// the same way. On failure the caller's image is left as it was.
bool CDib::ToBitmap(QImage& bitmap) const
{
    if (!IsMono())
        return false;
    QImage made(Width(), AbsHeight(), QImage::Format_Mono);
    if (made.isNull())
        return false;
    made.setColorTable(MonoColorTable(*this));
    // Rounded up to whole bytes, so width 10 copies 2. The row padding is left out because the two
    // strides need not agree.
    const size_t rowBytes = (size_t(Width()) + 7) / 8;
    for (int row = 0; row < made.height(); ++row)
        std::memcpy(made.scanLine(row), m_bits + size_t(row) * m_stride, rowBytes);
    bitmap = std::move(made);
    return true;
}

bool CDib::SetFromBitmap(const QImage& bitmap)
{
    if (!IsMono() || bitmap.width() != Width() || bitmap.height() != AbsHeight())
        return false;
    const int width = Width();
    // Bits can be copied unchanged only if 0 and 1 stand for the same colours on both sides;
    // otherwise the pixels are judged by brightness below.
    if (bitmap.format() == QImage::Format_Mono && bitmap.colorTable() == MonoColorTable(*this)) {
        const size_t rowBytes = (size_t(width) + 7) / 8;
        for (int row = 0; row < bitmap.height(); ++row)
            std::memcpy(m_bits + size_t(row) * m_stride, bitmap.constScanLine(row), rowBytes);
        return true;
    }
    const QImage colors = bitmap.convertToFormat(QImage::Format_RGB32);
    if (colors.isNull())
        return false;
    const bool zeroDark = IsZeroDark();
    for (int row = 0; row < colors.height(); ++row) {
        const auto* line = reinterpret_cast<const QRgb*>(colors.constScanLine(row));
        for (int x = 0; x < width; ++x) {
            // qGray weights the channels, so pure green gives 127 and turns black, while yellow
            // gives 215 and turns white.
            if (qGray(line[x]) < 128)
                SetBlack(x, row, zeroDark);
            else
                SetWhite(x, row, zeroDark);
        }
    }
    return true;
}
