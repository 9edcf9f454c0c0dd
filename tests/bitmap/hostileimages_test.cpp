// Pictures from outside that would take the program's memory or its thread: a few
// header bytes may declare any size, so the BMP, PNG and JPEG readers (and the
// tracer) refuse a picture over the pixel budget before allocating for it, with
// their own messages, and still take one at the budget; a named pipe in a picture's
// place is refused instead of waited on. The files are made here, as small as their
// format allows.

#include "document/dib.h"
#include "document/imagereader.h"
#include "document/jpegreader.h"
#include "document/pngreader.h"
#include "geometry/contourtrace.h"
#include "platform/bytefile.h"

#include "fifoprobe.h"
#include "testenv.h"

#include <QFile>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <tuple>
#include <vector>

namespace {

// A run-length 8-bit BMP of the given size whose only record ends the picture: a
// few bytes that declare width x height pixels, all colour 0.
QByteArray EmptyRunLengthBmp(int32_t width, int32_t height)
{
    const QByteArray rle("\x00\x01", 2);
    const uint32_t offBits = 14 + 40 + 256 * 4;
    QByteArray bytes(int(offBits), '\0');
    auto put = [&](int at, auto value) { std::memcpy(bytes.data() + at, &value, sizeof value); };
    put(0, uint16_t(kBmpSignature));
    put(2, uint32_t(offBits + uint32_t(rle.size())));
    put(10, offBits);
    put(14, uint32_t(40));
    put(18, width);
    put(22, height);
    put(26, uint16_t(1));
    put(28, uint16_t(8));
    put(30, uint32_t(BI_RLE8));
    put(34, uint32_t(rle.size()));
    return bytes + rle;
}

uint32_t BudgetCrc32(const QByteArray& bytes)
{
    uint32_t crc = 0xFFFFFFFF;
    for (char c : bytes) {
        crc ^= uint8_t(c);
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
    }
    return ~crc;
}

QByteArray PngChunk(const char* type, const QByteArray& data)
{
    QByteArray chunk;
    const uint32_t length = uint32_t(data.size());
    chunk.append(char(length >> 24)).append(char(length >> 16)).append(char(length >> 8)).append(char(length));
    const QByteArray body = QByteArray(type, 4) + data;
    const uint32_t crc = BudgetCrc32(body);
    chunk.append(body);
    chunk.append(char(crc >> 24)).append(char(crc >> 16)).append(char(crc >> 8)).append(char(crc));
    return chunk;
}

// A whole, valid one-bit grey PNG of the given size, all black: zero rows compress
// to almost nothing.
QByteArray BlackGreyPng(uint32_t width, uint32_t height)
{
    QByteArray ihdr;
    for (uint32_t v : {width, height})
        ihdr.append(char(v >> 24)).append(char(v >> 16)).append(char(v >> 8)).append(char(v));
    ihdr.append(char(1)).append(char(0)).append(char(0)).append(char(0)).append(char(0));
    const QByteArray raw(qsizetype(height) * qsizetype(1 + (width + 7) / 8), '\0');
    const QByteArray zlib = qCompress(raw, 9).mid(4);   // Qt's form: a length, then the zlib stream
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + PngChunk("IHDR", ihdr) + PngChunk("IDAT", zlib) +
           PngChunk("IEND", QByteArray());
}

// The grey seed JPEG with the size its frame header declares changed: the decoder
// fills what the scan lacks, so the picture reads at any declared size.
QByteArray GreyJpegDeclaring(uint16_t width, uint16_t height)
{
    QByteArray bytes = ReadWholeFile(testenv::SourceDir() + QStringLiteral("/tests/fuzz/corpus_images/valid_grey.jpg"));
    const qsizetype frame = bytes.indexOf(QByteArray("\xFF\xC0", 2));
    if (frame < 0 || frame + 9 > bytes.size()) {
        ADD_FAILURE() << "no baseline frame header in the seed";
        return {};
    }
    bytes[frame + 5] = char(height >> 8);
    bytes[frame + 6] = char(height);
    bytes[frame + 7] = char(width >> 8);
    bytes[frame + 8] = char(width);
    return bytes;
}

// Whether the reader takes a picture of the size the bytes declare: the picture's
// coded data are those of a small one, so a large size reads as a cut-off file, which
// the reader refuses as damaged; what matters here is that it is not refused for its
// size.
bool JpegSizeTaken(const QByteArray& bytes)
{
    QByteArray copy = bytes;
    FILE* file = fmemopen(copy.data(), size_t(copy.size()), "rb");
    if (!file)
        return false;
    CJPEG jpeg;
    const bool read = jpeg.Read(file);
    std::fclose(file);
    return read || !jpeg.TooLarge();
}

} // namespace

TEST(PixelBudget, EachReaderTakesThePictureAtTheBudgetAndRefusesOneRowMore)
{
    static_assert(kMaxImagePixels == 8192u * 8192u);
    struct Case {
        const char* name;
        std::function<bool(uint32_t width, uint32_t height)> read;
    };
    const std::vector<Case> cases = {
        {"BMP", [](uint32_t w, uint32_t h) {
             MemoryFile file(EmptyRunLengthBmp(int32_t(w), int32_t(h)));
             CDib dib;
             return dib.ReadBmp(file, nullptr, false) && dib.Width() == int(w) && dib.AbsHeight() == int(h);
         }},
        {"PNG", [](uint32_t w, uint32_t h) {
             MemoryFile file(BlackGreyPng(w, h));
             CPNG png;
             return png.Read(file) && png.Width() == w && png.Height() == h;
         }},
        {"JPEG", [](uint32_t w, uint32_t h) { return JpegSizeTaken(GreyJpegDeclaring(uint16_t(w), uint16_t(h))); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(c.read(64, 48));
        EXPECT_TRUE(c.read(8192, 8192));
        EXPECT_FALSE(c.read(8192, 8193));
        EXPECT_FALSE(c.read(8193, 8192));
    }
    // Sides the decoder's row buffers follow are bounded on their own.
    EXPECT_FALSE(cases[1].read(40000, 1));
}

TEST(PixelBudget, FilesOverTheBudgetAreRefusedWithTheReadersMessagesAndTheCause)
{
    const QString dir = testenv::MakeTempDir(QStringLiteral("budget"));
    struct Case {
        const char* name;
        QByteArray bytes;
        QString message;
    };
    // The reader's message, then the cause on a line of its own.
    const QString cause = QStringLiteral("\n原因：画像が大きすぎます（67108864画素まで）。");
    const std::vector<Case> cases = {
        {"huge.bmp", EmptyRunLengthBmp(32767, 32767), QStringLiteral("このビットマップ ファイルは無効です。") + cause},
        {"wide.bmp", EmptyRunLengthBmp(0x7FFFFFF0, 1), QStringLiteral("このビットマップ ファイルは無効です。") + cause},
        {"huge.png", BlackGreyPng(9000, 8000), QStringLiteral("PNGファイルの読み込みに失敗しました。") + cause},
        {"long.png", BlackGreyPng(40000, 1), QStringLiteral("PNGファイルの読み込みに失敗しました。") + cause},
        {"huge.jpg", GreyJpegDeclaring(26000, 26000), QStringLiteral("JPEGファイルの読み込みに失敗しました。") + cause},
        // Damage is no size: the message alone.
        {"cut.png", BlackGreyPng(64, 64).left(60), QStringLiteral("PNGファイルの読み込みに失敗しました。")},
        {"cut.jpg", GreyJpegDeclaring(64, 64).left(20), QStringLiteral("JPEGファイルの読み込みに失敗しました。")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir + QLatin1Char('/') + QLatin1String(c.name);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(c.bytes);
        file.close();
        CDib picture;
        QString message;
        EXPECT_FALSE(ReadImageFileAsMonochrome(path, picture, &message));
        EXPECT_EQ(message, c.message);
        EXPECT_TRUE(picture.IsEmpty());
    }
}

TEST(PixelBudget, TheTracerRefusesAPictureOverTheBudget)
{
    // White pictures: at the budget the trace runs and finds nothing; over it the
    // tracer refuses before building its two bytes a pixel.
    for (const auto& [width, height, traced] : {std::tuple{8192, 8192, true}, std::tuple{9000, 8000, false}}) {
        SCOPED_TRACE(width);
        const size_t stride = size_t(width + 31) / 32 * 4;
        std::vector<uint8_t> bits(stride * size_t(height), 0);
        MonoBitmapView view{bits.data(), width, height, stride, 1};
        CFontBmpInfo tracer;
        EXPECT_EQ(tracer.TraceContours(view, false), traced);
        EXPECT_TRUE(tracer.KeptContours().empty());
    }
}

TEST(ImageFiles, APipeNamedLikeAPictureIsRefusedWithoutWaiting)
{
    const QString dir = testenv::MakeTempDir(QStringLiteral("pipes"));
    for (const char* name : {"picture.jpg", "picture.png", "picture.bmp"}) {
        SCOPED_TRACE(name);
        const QString path = dir + QLatin1Char('/') + QLatin1String(name);
        ASSERT_TRUE(fifoprobe::MakeFifo(path));
        CDib picture;
        QString message;
        bool read = true;
        EXPECT_TRUE(fifoprobe::ReturnsWithoutWaiting(path, [&] { read = ReadImageFileAsMonochrome(path, picture, &message); }));
        EXPECT_FALSE(read);
        EXPECT_FALSE(message.isEmpty());
        if (QLatin1String(name).endsWith(QLatin1String(".jpg"))) {
            EXPECT_EQ(message, QStringLiteral("JPEGファイルのオープンに失敗しました。"));
        }
    }
}
