// Drawing images on the canvas with raster operations, the paintable picture bridge
// and serialisation through a byte file.

#include "fakehost.h"

#include "document/dib.h"
#include "framework/canvas.h"
#include "platform/bytefile.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr QRgb kBlack = 0xFF000000;
constexpr QRgb kWhite = 0xFFFFFFFF;
constexpr QRgb kRed = 0xFFFF0000;

// A 1-bit image drawn as text, top line first ('#' black); zeroDark swaps the table.
CDib Art(const std::vector<std::string>& art, bool zeroDark = false)
{
    const int width = int(art[0].size());
    const int height = int(art.size());
    CDib dib(width, height, 1);
    dib.ColorTable()[zeroDark ? 1 : 0] = {0xFF, 0xFF, 0xFF, 0};
    dib.ColorTable()[zeroDark ? 0 : 1] = {0, 0, 0, 0};
    dib.Clear();
    for (int line = 0; line < height; ++line)
        for (int x = 0; x < width; ++x)
            if (art[size_t(line)][size_t(x)] == '#')
                dib.SetBlack(x, height - 1 - line, zeroDark);
    return dib;
}

// The picture as text: '#' black, '.' white, 'r' red, '?' anything else.
std::vector<std::string> Picture(const QImage& image)
{
    std::vector<std::string> out;
    for (int y = 0; y < image.height(); ++y) {
        std::string line;
        for (int x = 0; x < image.width(); ++x) {
            const QRgb c = image.pixel(x, y) | 0xFF000000;
            line += c == kBlack ? '#' : c == kWhite ? '.' : c == kRed ? 'r' : '?';
        }
        out.push_back(line);
    }
    return out;
}

QImage RedBuffer(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(kRed);
    return image;
}

} // namespace

TEST(DibDraw, CopyScaledAndFlipped)
{
    const CDib dib = Art({"#.", ".#"});
    {
        // Twice the size, y down: the top line lands at y.
        QImage buffer = RedBuffer(6, 6);
        KvCanvas canvas(buffer);
        canvas.SetYUp(false);
        EXPECT_TRUE(dib.Draw(canvas, 1, 1, 4, 4, KvRop3::SrcCopy));
        const std::vector<std::string> want = {"rrrrrr", "r##..r", "r##..r", "r..##r", "r..##r", "rrrrrr"};
        EXPECT_EQ(Picture(buffer), want);
    }
    {
        // A negative height on a y-down canvas turns it upside down.
        QImage buffer = RedBuffer(6, 6);
        KvCanvas canvas(buffer);
        canvas.SetYUp(false);
        EXPECT_TRUE(dib.Draw(canvas, 1, 5, 4, -4, KvRop3::SrcCopy));
        const std::vector<std::string> want = {"rrrrrr", "r..##r", "r..##r", "r##..r", "r##..r", "rrrrrr"};
        EXPECT_EQ(Picture(buffer), want);
    }
    {
        // The editor's call on its y-up canvas, (0, H, W, -H): upright.
        QImage buffer = RedBuffer(4, 4);
        KvCanvas canvas(buffer);
        canvas.SetViewportOrigin({0, 4});
        EXPECT_TRUE(dib.Draw(canvas, 0, 4, 4, -4, KvRop3::SrcCopy));
        const std::vector<std::string> want = {"##..", "##..", "..##", "..##"};
        EXPECT_EQ(Picture(buffer), want);
    }
    {
        // A top-down image and a zero-dark one draw the same picture.
        CDib topDown = Art({"#.", ".#"}, true);
        ASSERT_TRUE(topDown.FlipVertical());
        topDown.Header()->biHeight = -2;
        QImage buffer = RedBuffer(2, 2);
        KvCanvas canvas(buffer);
        canvas.SetYUp(false);
        EXPECT_TRUE(topDown.Draw(canvas, 0, 0, 2, 2, KvRop3::SrcCopy));
        const std::vector<std::string> want = {"#.", ".#"};
        EXPECT_EQ(Picture(buffer), want);
    }
    QImage buffer = RedBuffer(2, 2);
    KvCanvas canvas(buffer);
    EXPECT_FALSE(CDib().Draw(canvas, 0, 0, 2, 2, KvRop3::SrcCopy));
}

TEST(DibDraw, AndKeepsTheDestinationUnderWhite)
{
    const CDib dib = Art({"#..#"});
    QImage buffer = RedBuffer(8, 2);
    KvCanvas canvas(buffer);
    canvas.SetYUp(false);
    EXPECT_TRUE(dib.Draw(canvas, 0, 0, 8, 1, KvRop3::SrcAnd));
    const std::vector<std::string> want = {"##rrrr##", "rrrrrrrr"};
    EXPECT_EQ(Picture(buffer), want);
}

TEST(DibDraw, MaskedShowsThreeRegions)
{
    // Inside the mask's black area the image shows on white; outside, its black
    // pixels show and its white ones leave the destination.
    const CDib image = Art({"#.#.", "#.#."});
    const CDib mask = Art({"##..", "##.."});
    QImage buffer = RedBuffer(4, 2);
    KvCanvas canvas(buffer);
    canvas.SetYUp(false);
    EXPECT_TRUE(image.DrawMasked(canvas, mask, 0, 0, 4, 2));
    const std::vector<std::string> want = {"#.#r", "#.#r"};
    EXPECT_EQ(Picture(buffer), want);

    // Without a mask only the image's black shows.
    QImage plain = RedBuffer(4, 2);
    KvCanvas plainCanvas(plain);
    plainCanvas.SetYUp(false);
    EXPECT_TRUE(image.DrawMasked(plainCanvas, CDib(), 0, 0, 4, 2));
    const std::vector<std::string> bare = {"#r#r", "#r#r"};
    EXPECT_EQ(Picture(plain), bare);
    EXPECT_FALSE(CDib().DrawMasked(plainCanvas, mask, 0, 0, 4, 2));
}

TEST(DibBitmap, PaintedPictureComesBack)
{
    for (const bool zeroDark : {false, true}) {
        SCOPED_TRACE(zeroDark);
        CDib dib = Art({"#.........", "..........", ".........#"}, zeroDark);
        QImage bitmap;
        ASSERT_TRUE(dib.ToBitmap(bitmap));
        EXPECT_EQ(bitmap.format(), QImage::Format_Mono);
        ASSERT_EQ(bitmap.size(), QSize(10, 3));
        // Row i of the picture is row i of the bit array (bottom-up here).
        EXPECT_EQ(bitmap.pixel(0, 2) | 0xFF000000, kBlack);
        EXPECT_EQ(bitmap.pixel(9, 0) | 0xFF000000, kBlack);
        EXPECT_EQ(bitmap.pixel(0, 0) | 0xFF000000, kWhite);
        {
            QPainter painter(&bitmap);
            painter.fillRect(QRect(4, 1, 2, 1), Qt::black);
            painter.fillRect(QRect(0, 2, 1, 1), Qt::white);
        }
        ASSERT_TRUE(dib.SetFromBitmap(bitmap));
        const std::vector<std::string> want = {"..........", "....##....", ".........#"};
        EXPECT_EQ(Picture(dib.ToImage()), want);
        // The colour table is the image's own.
        EXPECT_EQ(dib.IsZeroDark(), zeroDark);
    }
}

TEST(DibBitmap, OtherPicturesReadByColourAndMismatchesRefused)
{
    CDib dib = Art({"....", "...."});
    QImage colour(4, 2, QImage::Format_RGB32);
    colour.fill(kWhite);
    colour.setPixel(1, 0, qRgb(40, 40, 40));
    colour.setPixel(3, 1, qRgb(200, 200, 200));
    ASSERT_TRUE(dib.SetFromBitmap(colour));
    // Picture row 0 is bit-array row 0, the bottom line of this image.
    const std::vector<std::string> want = {"....", ".#.."};
    EXPECT_EQ(Picture(dib.ToImage()), want);

    QImage wrongSize(5, 2, QImage::Format_Mono);
    EXPECT_FALSE(dib.SetFromBitmap(wrongSize));
    CDib colourDib(4, 2, 24);
    QImage out;
    EXPECT_FALSE(colourDib.ToBitmap(out));
    EXPECT_FALSE(colourDib.SetFromBitmap(colour));
    EXPECT_FALSE(CDib().ToBitmap(out));
}

TEST(DibSerialize, RoundTripAndDamagedImageRefused)
{
    FakeHost host;
    CDib source = Art({"#..#.", ".##..", "....#"});
    MemoryFile file;
    ASSERT_TRUE(source.Serialize(file, true));
    const std::vector<uint8_t> stored(file.Data().begin(), file.Data().end());
    ASSERT_GT(stored.size(), 62u);

    file.SeekToBegin();
    CDib loaded;
    ASSERT_TRUE(loaded.Serialize(file, false));
    EXPECT_EQ(Picture(loaded.ToImage()), Picture(source.ToImage()));
    EXPECT_EQ(std::memcmp(loaded.Header(), source.Header(), sizeof(BITMAPINFOHEADER)), 0);
    EXPECT_TRUE(host.m_messages.empty());

    // Cut short: refused with the message shown, nothing half-loaded.
    QByteArray damaged(reinterpret_cast<const char*>(stored.data()), qsizetype(stored.size()) - 3);
    MemoryFile cut(damaged);
    QString message;
    EXPECT_FALSE(loaded.Serialize(cut, false, &message));
    EXPECT_TRUE(loaded.IsEmpty());
    EXPECT_EQ(message, QStringLiteral("このビットマップ ファイルは無効です。"));
    EXPECT_EQ(host.Texts(), QStringList{QStringLiteral("このビットマップ ファイルは無効です。")});
}
