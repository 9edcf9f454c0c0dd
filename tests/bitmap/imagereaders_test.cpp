// The BMP, PNG and JPEG readers against ImageMagick: pictures written by ImageMagick
// in every form the readers meet (bit depths, palettes, transparency, 16-bit samples,
// interlacing, top-down rows, progressive, grey and CMYK JPEG) must decode to the
// pixels ImageMagick itself reads from them (JPEG within the decoder's rounding).

#include "document/dib.h"
#include "document/imagereader.h"
#include "document/jpegreader.h"
#include "document/pngreader.h"
#include "platform/bytefile.h"
#include "testenv.h"
#include "testfiles.h"
#include "require.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>

namespace {

// Checks the picture readers against the external convert program: one source picture is converted
// into each form, decoded by the reader under test, and compared with the raw pixels convert gets
// from the same file. The fixture prepares a folder and the source before each test; MakeAll then
// writes the case files and, once they exist, a reference beside each. DibPixels and ReaderPixels
// bring both kinds of decoded picture into the reference's order, red, green, blue with the top
// row first, so that LargestDifference can compare byte by byte. Convert gives an empty string
// when the program is not found, which SetUp tests first.
QString Convert() { return QStandardPaths::findExecutable(QStringLiteral("convert")); }

// Runs several conversions side by side (each one starts a new ImageMagick).
void RunConvertAll(const std::vector<QStringList>& jobs)
{
    // Held by pointer because a QProcess can be neither copied nor moved, which a growing vector
    // would need.
    std::vector<std::unique_ptr<QProcess>> running;
    for (const QStringList& args : jobs) {
        running.push_back(std::make_unique<QProcess>());
        // One thread each: the conversions already run side by side.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("MAGICK_THREAD_LIMIT"), QStringLiteral("1"));
        running.back()->setProcessEnvironment(env);
        // start does not wait for the conversion to end, so the loop launches them all before the
        // first wait below.
        running.back()->start(Convert(), args);
    }
    // Same index in running and jobs, so a failure names its own arguments. A failed conversion is
    // recorded and the loop goes on, so the others are still waited for. The limit of 60 seconds
    // counts anew for each process.
    for (size_t i = 0; i < running.size(); ++i) {
        QProcess& p = *running[i];
        if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
            ADD_FAILURE() << "convert " << jobs[i].join(' ').toStdString() << ": " << p.readAllStandardError().toStdString();
    }
}

// Runs one conversion and waits for it. A failure is recorded without ending the test, so callers
// that drop the result still make the test fail.
bool RunConvert(const QStringList& args)
{
    QProcess p;
    p.start(Convert(), args);
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        ADD_FAILURE() << "convert " << args.join(' ').toStdString() << ": " << p.readAllStandardError().toStdString();
        return false;
    }
    return true;
}

// A picture with gradients, flat areas and sharp edges, written by ImageMagick.
QString SourcePicture(const QString& dir)
{
    const QString path = dir + QStringLiteral("/source.png");
    // Made once per folder. The width of 37 leaves every packed row uneven: 1-bit rows end inside
    // their fifth byte, 4-bit rows end on half a byte, and 24-bit rows of 111 bytes need one byte
    // of padding. The options draw in order, so the black diagonal comes last and lies on top; the
    // one-bit test at the end relies on its two corners and on the white rectangle.
    if (!QFile::exists(path))
        RunConvert({QStringLiteral("-size"), QStringLiteral("37x23"), QStringLiteral("gradient:#ff2000-#0040ff"),
                    QStringLiteral("-fill"), QStringLiteral("#20c040"), QStringLiteral("-draw"),
                    QStringLiteral("circle 18,11 18,3"), QStringLiteral("-fill"), QStringLiteral("white"),
                    QStringLiteral("-draw"), QStringLiteral("rectangle 2,2 8,6"), QStringLiteral("-fill"),
                    QStringLiteral("black"), QStringLiteral("-draw"), QStringLiteral("line 0,22 36,0"),
                    QStringLiteral("PNG24:") + path});
    return path;
}

// The conversion that gives ImageMagick's own reading of the file: 8-bit red, green,
// blue, top row first, into the file's path with ".rgb" added.
QStringList ReferenceJob(const QString& path)
{
    // Switching alpha off leaves the stored colours unblended, so a reader must drop transparency
    // to match. The output is bare samples without a header: 37 x 23 x 3 = 2553 bytes for the
    // source's size.
    return {path, QStringLiteral("-alpha"), QStringLiteral("off"), QStringLiteral("-colorspace"),
            QStringLiteral("sRGB"), QStringLiteral("-depth"), QStringLiteral("8"), QStringLiteral("rgb:") + path + QStringLiteral(".rgb")};
}

// Needs the file's ReferenceJob to have run before.
QByteArray ReferencePixels(const QString& path) { return ReadWholeFile(path + QStringLiteral(".rgb")); }

// The decoded picture as red, green, blue, top row first.
QByteArray DibPixels(const CDib& dib)
{
    QByteArray rgb;
    const int h = dib.AbsHeight();
    for (int y = 0; y < h; ++y) {
        // A positive height means the bottom row is stored first: with 23 rows, the top row y = 0
        // is stored row 22. A negative height means the rows are already stored from the top.
        const int row = dib.Height() > 0 ? h - 1 - y : y;
        const uint8_t* line = dib.Bits() + size_t(row) * dib.Stride();
        for (int x = 0; x < dib.Width(); ++x) {
            uint8_t r = 0, g = 0, b = 0;
            const int bits = dib.BitCount();
            // 24 and 32 bits differ only in the step from pixel to pixel; the fourth byte of a
            // 32-bit pixel is left out. Below 24 the depth must be 8, 4 or 1, since whatever is
            // not 8 or 4 is taken as 1.
            if (bits >= 24) {
                const uint8_t* p = line + size_t(x) * size_t(bits / 8);
                b = p[0];
                g = p[1];
                r = p[2];
            } else {
                // The leftmost pixel sits in the highest bits. At 4 bits the byte 0x3A holds index
                // 3 for an even x and 10 for the odd x after it; at 1 bit, x = 10 is bit 5 of byte
                // 1.
                const int index = bits == 8 ? line[x]
                                  : bits == 4 ? (x % 2 ? line[x / 2] & 0x0F : line[x / 2] >> 4)
                                              : (line[x / 8] >> (7 - x % 8)) & 1;
                const RGBQUAD c = dib.ColorTable()[index];
                r = c.rgbRed;
                g = c.rgbGreen;
                b = c.rgbBlue;
            }
            rgb.append(char(r)).append(char(g)).append(char(b));
        }
    }
    return rgb;
}

// Bottom-up BGR rows of the readers to red, green, blue, top row first.
QByteArray ReaderPixels(const std::vector<uint8_t>& pixels, int width, int height, size_t stride)
{
    QByteArray rgb;
    for (int y = 0; y < height; ++y) {
        // The stride, not 3 x width, leads from row to row, which skips the padding. For 23 rows
        // of 112 bytes the top row starts at 22 x 112 = 2464.
        const uint8_t* line = pixels.data() + size_t(height - 1 - y) * stride;
        for (int x = 0; x < width; ++x)
            rgb.append(char(line[x * 3 + 2])).append(char(line[x * 3 + 1])).append(char(line[x * 3]));
    }
    return rgb;
}

// Gives the largest gap between two bytes at the same place, so one stray sample is enough to
// exceed a test's tolerance.
int LargestDifference(const QByteArray& a, const QByteArray& b)
{
    // 256 is more than two bytes can differ by, so pictures of unequal size fail at any tolerance
    // used here.
    if (a.size() != b.size())
        return 256;
    int worst = 0;
    // The bytes go through uint8_t because char may be signed: 0xFF against 0x00 must count as
    // 255, not 1.
    for (qsizetype i = 0; i < a.size(); ++i)
        worst = std::max(worst, std::abs(int(uint8_t(a[i])) - int(uint8_t(b[i]))));
    return worst;
}

// GoogleTest builds a new fixture and calls SetUp for each test, so the paths are set anew every
// time.
class ImageReaders : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Stands before SourcePicture, the first step that starts the program; the source in turn
        // needs the folder to be set.
        KV_REQUIRE(!Convert().isEmpty()) << "ImageMagick's convert is not installed";
        m_dir = testenv::MakeTempDir(QStringLiteral("images"));
        m_source = SourcePicture(m_dir);
    }
    // Writes the source picture through ImageMagick with the options, as the format.
    QString Make(const QString& name, const QStringList& options, const QString& format)
    {
        const QString path = Path(name);
        // A failed conversion is recorded by RunConvert, and the path is returned all the same;
        // the caller then meets the missing or incomplete file itself.
        RunConvert(MakeJob(name, options, format));
        return path;
    }
    QString Path(const QString& name) const { return m_dir + QLatin1Char('/') + name; }
    // Input first, then the options, then the output. The format prefix chooses the encoder
    // whatever the name ends in, which is how \"BMP3\" and \"BMP\" both write files called .bmp.
    QStringList MakeJob(const QString& name, const QStringList& options, const QString& format) const
    {
        QStringList args{m_source};
        args << options << format + QLatin1Char(':') + Path(name);
        return args;
    }
    // Makes every case's file, then ImageMagick's reading of each, side by side.
    template <typename Cases>
    void MakeAll(const Cases& cases)
    {
        std::vector<QStringList> make, read;
        for (const auto& c : cases) {
            const QString name = QString::fromLatin1(c.name);
            make.push_back(MakeJob(name, c.options, QString::fromLatin1(c.format)));
            read.push_back(ReferenceJob(Path(name)));
        }
        // Two separate batches: the second reads the files the first writes, and RunConvertAll
        // returns only after waiting for its whole batch.
        RunConvertAll(make);
        RunConvertAll(read);
    }
    QString m_dir;
    QString m_source;
};

} // namespace

// Each file is checked for the intended depth, decoded and compared, then rewritten top-down in
// memory and compared with the same reference.
TEST_F(ImageReaders, BmpInEveryDepthAndRowOrder)
{
    const QString s = QStringLiteral("-type"), colors = QStringLiteral("-colors");
    struct Case {
        const char* name;
        QStringList options;
        const char* format;
        // Bits per pixel the file header must show; without this check convert could write another
        // depth and the case would test the wrong form unnoticed.
        int fileBits;
    };
    const Case cases[] = {
        {"mono.bmp", {QStringLiteral("-monochrome")}, "BMP3", 1},
        {"pal4.bmp", {colors, QStringLiteral("12"), s, QStringLiteral("palette")}, "BMP3", 4},
        {"pal8.bmp", {colors, QStringLiteral("200"), s, QStringLiteral("palette")}, "BMP3", 8},
        {"pal8v5.bmp", {colors, QStringLiteral("200"), s, QStringLiteral("palette")}, "BMP", 8},
        {"rgb565.bmp", {QStringLiteral("-define"), QStringLiteral("bmp:subtype=RGB565")}, "BMP", 16},
        {"rgb24.bmp", {s, QStringLiteral("truecolor")}, "BMP3", 24},
        {"argb32.bmp",
         {QStringLiteral("-alpha"), QStringLiteral("set"), QStringLiteral("-channel"), QStringLiteral("A"),
          QStringLiteral("-evaluate"), QStringLiteral("set"), QStringLiteral("50%"), QStringLiteral("+channel")},
         "BMP", 32},
    };
    MakeAll(cases);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = Path(QString::fromLatin1(c.name));
        QByteArray bytes = ReadWholeFile(path);
        // 54 bytes are the 14-byte file header and a 40-byte picture header, so the fields copied
        // from fixed offsets below, the last ending at 34, lie inside the data.
        ASSERT_GT(bytes.size(), 54);
        uint16_t fileBits = 0;
        // Offset 28 holds the bits per pixel. The fields are little-endian and copied as they
        // stand, so this expects a little-endian machine.
        std::memcpy(&fileBits, bytes.constData() + 28, 2);
        EXPECT_EQ(fileBits, c.fileBits);
        const QByteArray reference = ReferencePixels(path);
        CDib dib;
        MemoryFile file(bytes);
        ASSERT_TRUE(dib.ReadBmp(file));
        // 5- and 6-bit samples are scaled to 8 bits with another rounding than
        // ImageMagick's: one step apart at most.
        EXPECT_LE(LargestDifference(DibPixels(dib), reference), c.fileBits == 16 ? 1 : 0);

        // The same picture stored top-down: negative height, rows in the other order.
        uint32_t compression = 0;
        std::memcpy(&compression, bytes.constData() + 30, 4);
        // 0 is plain rows and 3 is plain rows with colour masks. 16-bit files stay out as well:
        // they may be one step off the reference, while the comparison below allows no difference.
        if (c.fileBits == 16 || (compression != 0 && compression != 3))
            continue;   // run-length data has no rows to swap
        uint32_t offset = 0;
        int32_t height = 0;
        // Offset 10 says where the rows begin, behind the headers and any palette or masks.
        std::memcpy(&offset, bytes.constData() + 10, 4);
        std::memcpy(&height, bytes.constData() + 22, 4);
        const int32_t negative = -height;
        std::memcpy(bytes.data() + 22, &negative, 4);
        int32_t width = 0;
        std::memcpy(&width, bytes.constData() + 18, 4);
        // Rows are padded to a multiple of 4 bytes. For width 37: 8 bytes at 1 bit, 20 at 4 bits,
        // 40 at 8 bits, 112 at 24 bits and 148 at 32 bits.
        const qsizetype stride = ((qsizetype(width) * c.fileBits + 31) / 32) * 4;
        // Taken after the height was overwritten, so the copied header already carries the
        // negative height (-23), along with the palette or masks.
        QByteArray flipped = bytes.left(offset);
        // Starts from the last stored row, which is the top of the picture, so the rows end up in
        // the order the negative height declares.
        for (int r = height - 1; r >= 0; --r)
            flipped.append(bytes.mid(offset + r * stride, stride));
        MemoryFile topDown(flipped);
        CDib td;
        ASSERT_TRUE(td.ReadBmp(topDown));
        // The reader must keep the sign, since DibPixels goes by it to find the top row.
        EXPECT_LT(td.Height(), 0);
        EXPECT_EQ(LargestDifference(DibPixels(td), reference), 0);
    }
}

TEST_F(ImageReaders, PngInEveryForm)
{
    const QString def = QStringLiteral("-define");
    const QStringList grey{QStringLiteral("-colorspace"), QStringLiteral("gray")};
    // Fixes both colour type and bit depth, the two header fields checked for each case below.
    auto greyDepth = [&](int depth) {
        return grey + QStringList{QStringLiteral("-depth"), QString::number(depth), def,
                                  QStringLiteral("png:color-type=0"), def,
                                  QStringLiteral("png:bit-depth=%1").arg(depth)};
    };
    // The same partial alpha on every pixel. As the reference is read with alpha off, a reader
    // that blended the colours with a background would fail.
    const QStringList alpha{QStringLiteral("-alpha"), QStringLiteral("set"), QStringLiteral("-channel"),
                            QStringLiteral("A"), QStringLiteral("-evaluate"), QStringLiteral("set"),
                            QStringLiteral("60%"), QStringLiteral("+channel")};
    // Makes the 6 x 5 pixels at the top left fully transparent, so that the palette file has to
    // carry a tRNS chunk.
    const QStringList hole{QStringLiteral("-alpha"), QStringLiteral("set"), QStringLiteral("-region"),
                           QStringLiteral("6x5+0+0"), QStringLiteral("-alpha"), QStringLiteral("transparent"),
                           QStringLiteral("+region")};
    const QStringList interlace{QStringLiteral("-interlace"), QStringLiteral("PNG")};
    // Depth, colour type, interlacing and tRNS are what the written file must show, checked before
    // decoding so that each case really tests its form.
    struct Case {
        const char* name;
        QStringList options;
        const char* format;
        int depth;       // IHDR bit depth
        int colorType;   // IHDR colour type
        bool interlaced;
        bool trns;       // a tRNS chunk
    };
    const Case cases[] = {
        {"rgb8.png", {}, "PNG24", 8, 2, false, false},
        {"rgb16.png", {QStringLiteral("-depth"), QStringLiteral("16")}, "PNG48", 16, 2, false, false},
        {"rgba8.png", alpha, "PNG32", 8, 6, false, false},
        {"rgba16.png", alpha + QStringList{QStringLiteral("-depth"), QStringLiteral("16")}, "PNG64", 16, 6, false, false},
        {"palette.png", {QStringLiteral("-colors"), QStringLiteral("50")}, "PNG8", 8, 3, false, false},
        {"palette_trns.png", hole + QStringList{QStringLiteral("-colors"), QStringLiteral("50")}, "PNG8", 8, 3, false, true},
        {"grey1.png", greyDepth(1), "PNG", 1, 0, false, false},
        {"grey2.png", greyDepth(2), "PNG", 2, 0, false, false},
        {"grey4.png", greyDepth(4), "PNG", 4, 0, false, false},
        {"grey8.png", greyDepth(8), "PNG", 8, 0, false, false},
        {"grey16.png", greyDepth(16), "PNG", 16, 0, false, false},
        {"greyalpha.png", grey + alpha + QStringList{def, QStringLiteral("png:color-type=4")}, "PNG", 8, 4, false, false},
        {"rgb8_interlaced.png", interlace, "PNG24", 8, 2, true, false},
        {"palette_interlaced.png", interlace + QStringList{QStringLiteral("-colors"), QStringLiteral("30")}, "PNG8", 8, 3, true, false},
    };
    MakeAll(cases);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = Path(QString::fromLatin1(c.name));
        const QByteArray bytes = ReadWholeFile(path);
        // The 8-byte signature and the 25-byte IHDR chunk make 33 bytes. Inside them, width and
        // height end at 24, where the depth stands, followed by colour type at 25 and the
        // interlace method at 28.
        ASSERT_GT(bytes.size(), 33);
        EXPECT_EQ(int(uint8_t(bytes[24])), c.depth);
        EXPECT_EQ(int(uint8_t(bytes[25])), c.colorType);
        EXPECT_EQ(bytes[28] != 0, c.interlaced);
        EXPECT_EQ(bytes.contains("tRNS"), c.trns);
        const QByteArray reference = ReferencePixels(path);

        MemoryFile file(bytes);
        // Read follows on the same MemoryFile with no rewinding in between, so IsPng has to leave
        // the file ready for it.
        ASSERT_TRUE(CPNG::IsPng(file));
        CPNG png;
        ASSERT_TRUE(png.Read(file));
        ASSERT_EQ(png.Width(), 37u);
        ASSERT_EQ(png.Height(), 23u);
        EXPECT_EQ(png.RowBytes(), 112u);   // 3 x 37 rounded up to even
        // Byte 111 is the padding behind the 111 colour bytes of the first stored row. This reader
        // fills it with 0xFF, whereas the JPEG reader leaves 0.
        EXPECT_EQ(png.Pixels()[111], 0xFF);
        // 16-bit samples are cut to their high byte; ImageMagick rounds.
        EXPECT_LE(LargestDifference(ReaderPixels(png.Pixels(), 37, 23, png.RowBytes()), reference), c.depth == 16 ? 1 : 0);

        // Handed on as a BMP image of the same pixels.
        MemoryFile bmp;
        // The BMP is read back from the same MemoryFile without a rewind here, so WriteBmp must
        // leave it ready for reading.
        ASSERT_TRUE(png.WriteBmp(bmp));
        CDib dib;
        ASSERT_TRUE(dib.ReadBmp(bmp));
        EXPECT_EQ(dib.Stride(), 112u);
        // Exact even for 16-bit files, because both sides come from the samples the reader has
        // already cut to 8 bits.
        EXPECT_EQ(DibPixels(dib), ReaderPixels(png.Pixels(), 37, 23, png.RowBytes()));
    }
}

TEST_F(ImageReaders, JpegBaselineProgressiveGreyAndCmyk)
{
    struct Case {
        const char* name;
        QStringList options;
        // Sets the tolerance and turns on the grey check below; it is not compared with the file's
        // own header.
        int components;
        // The cases leave this out and get the default; the field is there because MakeAll takes a
        // format from every case.
        const char* format = "JPG";
    };
    const Case cases[] = {
        {"baseline.jpg", {QStringLiteral("-quality"), QStringLiteral("92")}, 3},
        {"progressive.jpg", {QStringLiteral("-interlace"), QStringLiteral("JPEG")}, 3},
        {"grey.jpg", {QStringLiteral("-colorspace"), QStringLiteral("gray")}, 1},
        {"cmyk.jpg", {QStringLiteral("-colorspace"), QStringLiteral("CMYK")}, 4},
    };
    MakeAll(cases);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = Path(QString::fromLatin1(c.name));
        const QByteArray reference = ReferencePixels(path);
        FILE* f = std::fopen(QFile::encodeName(path).constData(), "rb");
        ASSERT_NE(f, nullptr);
        CJPEG jpeg;
        const bool read = jpeg.Read(f);
        // Closed before the result is asserted, because a failing ASSERT_TRUE leaves the test at
        // once and would skip the close.
        std::fclose(f);
        ASSERT_TRUE(read);
        ASSERT_EQ(jpeg.Width(), 37);
        EXPECT_EQ(jpeg.Stride(), 112u);
        EXPECT_EQ(jpeg.Pixels()[111], 0);   // row padding
        const QByteArray mine = ReaderPixels(jpeg.Pixels(), 37, 23, jpeg.Stride());
        // Four components need a further conversion to reach red, green and blue, so they are
        // allowed one more step of rounding.
        EXPECT_LE(LargestDifference(mine, reference), c.components == 4 ? 2 : 1);
        if (c.components == 1) {
            // The three samples of a grey pixel must be equal. The tolerance alone would let 99,
            // 100, 101 pass against a reference of 100.
            for (qsizetype i = 0; i < mine.size(); i += 3) {
                ASSERT_TRUE(mine[i] == mine[i + 1] && mine[i] == mine[i + 2]);
            }
        }
    }
}

TEST_F(ImageReaders, DamagedFilesAreRefusedWithTheirMessages)
{
    const QString jpg = Make(QStringLiteral("cut.jpg"), {}, QStringLiteral("JPG"));
    const QString png = Make(QStringLiteral("cut.png"), {}, QStringLiteral("PNG24"));
    // Coded data overwritten near the end (behind every header): libjpeg only warns of
    // corrupt data.
    const QString noisy = Make(QStringLiteral("noisy.jpg"), {}, QStringLiteral("JPG"));
    {
        QByteArray bytes = ReadWholeFile(noisy);
        // Makes sure that the stretch starting 200 bytes before the end lies in the second half of
        // the file.
        ASSERT_GT(bytes.size(), 400);
        // Overwrites bytes size - 200 to size - 101 and leaves the end of the file as it was. The
        // pattern runs 11, 48, 85 and so on, modulo 256, and does not reach 0xFF, the byte that
        // opens a JPEG marker, within these 100 steps (it would at i = 228).
        for (qsizetype i = 0; i < 100; ++i)
            bytes[bytes.size() - 200 + i] = char(i * 37 + 11);
        ASSERT_TRUE(testfiles::WriteFile(noisy, bytes));
    }
    for (const QString& path : {jpg, png}) {
        // Read before the open below, which empties the file.
        QByteArray bytes = ReadWholeFile(path);
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes.left(bytes.size() / 2));
        // Closing writes out what is buffered; the readers open the file by its path afterwards.
        f.close();
    }
    // A JPEG cut in half or with its coded data damaged is refused, as the PNG is:
    // libjpeg would make up the rest and hand on a fragment or noise.
    for (const QString& damaged : {jpg, noisy}) {
        SCOPED_TRACE(damaged.toStdString());
        FILE* file = std::fopen(QFile::encodeName(damaged).constData(), "rb");
        ASSERT_NE(file, nullptr);
        CJPEG jpeg;
        EXPECT_FALSE(jpeg.Read(file));
        std::fclose(file);
        // A refused picture must leave no partly decoded rows behind for a caller to use.
        EXPECT_TRUE(jpeg.Pixels().empty());
        CDib dib;
        QString message;
        EXPECT_FALSE(ReadImageFileAsMonochrome(damaged, dib, &message));
        EXPECT_EQ(message, QStringLiteral("JPEGファイルの読み込みに失敗しました。"));
    }
    // The first half still has its signature, so the refusal has to come from decoding.
    MemoryFile cutPng(ReadWholeFile(png));
    CPNG reader;
    EXPECT_FALSE(reader.Read(cutPng));
    // Only the eighth byte of the signature is wrong, 0x0B in place of 0x0A, so IsPng must compare
    // all eight.
    MemoryFile notPng(QByteArray("\x89PNG\r\n\x1a\x0b and then nothing"));
    EXPECT_FALSE(CPNG::IsPng(notPng));

    const QString garbage = m_dir + QStringLiteral("/garbage.jpg");
    QFile g(garbage);
    ASSERT_TRUE(g.open(QIODevice::WriteOnly));
    g.write(QByteArray("\xFF\xD8\xFF\xC0\x00\x05garbage garbage garbage"));
    g.close();
    // Shared by the four calls that follow. Each expects another message than the one before it,
    // so text left over from an earlier call would be noticed.
    CDib dib;
    QString message;
    EXPECT_FALSE(ReadImageFileAsMonochrome(garbage, dib, &message));
    EXPECT_EQ(message, QStringLiteral("JPEGファイルの読み込みに失敗しました。"));
    // Cut in half but with its signature whole, this file gets the message for a failed read;
    // fake.png below, which lacks the signature, gets the one for an invalid PNG.
    EXPECT_FALSE(ReadImageFileAsMonochrome(png, dib, &message));
    EXPECT_EQ(message, QStringLiteral("PNGファイルの読み込みに失敗しました。"));
    const QString fake = m_dir + QStringLiteral("/fake.png");
    QFile(garbage).copy(fake);
    EXPECT_FALSE(ReadImageFileAsMonochrome(fake, dib, &message));
    EXPECT_EQ(message, QStringLiteral("無効なPNGファイルです。"));
    EXPECT_FALSE(ReadImageFileAsMonochrome(m_dir + QStringLiteral("/missing.jpg"), dib, &message));
    EXPECT_EQ(message, QStringLiteral("JPEGファイルのオープンに失敗しました。"));
}

TEST_F(ImageReaders, EveryFormBecomesABottomUpOneBitPicture)
{
    const QString bmp = Make(QStringLiteral("c.bmp"), {}, QStringLiteral("BMP3"));
    const QString png = Make(QStringLiteral("c.png"), {}, QStringLiteral("PNG24"));
    // JPEG loses detail, so the highest quality keeps the thin line and the rectangle close to the
    // source before the picture is reduced to one bit.
    const QString jpg = Make(QStringLiteral("c.jpg"), {QStringLiteral("-quality"), QStringLiteral("100")}, QStringLiteral("JPG"));
    std::vector<std::string> first;
    for (const QString& path : {bmp, png, jpg}) {
        SCOPED_TRACE(path.toStdString());
        CDib dib;
        QString message;
        ASSERT_TRUE(ReadImageFileAsMonochrome(path, dib, &message)) << message.toStdString();
        EXPECT_EQ(dib.BitCount(), 1);
        // Positive, so the rows are stored from the bottom whichever reader supplied them.
        EXPECT_EQ(dib.Height(), 23);
        // The black line from the bottom-left corner to the top-right one.
        EXPECT_TRUE(dib.IsBlack(0, 0, dib.IsZeroDark()));
        // y counts from the bottom here: 22 is the top row, and y = 18 in the next check is row 4
        // from the top, inside the rectangle drawn over rows 2 to 6.
        EXPECT_TRUE(dib.IsBlack(36, 22, dib.IsZeroDark()));
        EXPECT_FALSE(dib.IsBlack(4, 18, dib.IsZeroDark()));   // the white rectangle
    }
}
