// CDib: BMP reading (with its header checks), writing, the monochrome conversion and
// the operations on one-bit pictures.

#include "fakehost.h"

#include "document/dib.h"
#include "platform/bytefile.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <functional>

namespace {

// A one-bit picture whose colour 0 is white and colour 1 black (bit value 1 black).
CDib Mono(int width, int height)
{
    CDib dib(width, height, 1);
    dib.ColorTable()[0] = {0xFF, 0xFF, 0xFF, 0};
    dib.ColorTable()[1] = {0, 0, 0, 0};
    // Clear bits select colour 0, so the picture starts white. This must agree with the table set
    // above, since FromArt and the tests draw into it with a bit value of 1 for black.
    std::memset(dib.Bits(), 0, dib.ImageSize());
    return dib;
}

// Serialises through an in-memory file. The position check holds WriteBmp to leaving the file at
// its start, so a written file can be read back without a seek.
QByteArray BmpBytes(const CDib& dib)
{
    MemoryFile file;
    EXPECT_TRUE(dib.WriteBmp(file));
    EXPECT_EQ(file.GetPosition(), 0u);
    return QByteArray(reinterpret_cast<const char*>(file.Data().data()), qsizetype(file.Data().size()));
}

// The final false keeps a refusal from being shown to the user; its text goes only to message,
// which may be null when the caller needs just the result.
bool Read(const QByteArray& bytes, CDib& out, QString* message = nullptr)
{
    MemoryFile file(bytes);
    return out.ReadBmp(file, message, false);
}

// Overwrites one field at a byte offset. BMP fields lie at unaligned offsets such as 10 and 18,
// hence memcpy instead of a pointer cast. The explicit template argument fixes how many bytes are
// written, and at plus that size must stay inside the array.
template <typename T>
void Put(QByteArray& bytes, int at, T value)
{
    std::memcpy(bytes.data() + at, &value, sizeof value);
}

// Renders the picture as text through its colour table, so two pictures of opposite bit sense that
// look alike compare equal. Row 0 of the bit array comes last, which puts the top line of a
// bottom-up picture first.
std::vector<std::string> Pixels(const CDib& dib)
{
    std::vector<std::string> rows;
    const bool zeroDark = dib.IsZeroDark();
    for (int r = dib.AbsHeight() - 1; r >= 0; --r) {
        std::string line;
        for (int x = 0; x < dib.Width(); ++x)
            line += dib.IsBlack(x, r, zeroDark) ? '#' : '.';
        rows.push_back(line);
    }
    return rows;
}

CDib FromArt(const std::vector<std::string>& art)
{
    CDib dib = Mono(int(art[0].size()), int(art.size()));
    for (size_t line = 0; line < art.size(); ++line)
        for (size_t x = 0; x < art[line].size(); ++x)
            if (art[line][x] == '#')
                dib.SetBlack(int(x), int(art.size() - 1 - line), false);
    return dib;
}

} // namespace

// Thirteen pixels leave padding at the end of a row at 1, 4, 8 and 24 bits: at 1 bit, 13 bits take
// 2 bytes of a 4-byte row. The fill pattern covers the padding too, so the comparison shows that
// it survives as well.
TEST(Dib, WriteAndReadBackKeepsEveryByte)
{
    for (int bits : {1, 4, 8, 24, 32}) {
        SCOPED_TRACE(bits);
        CDib dib(13, -7, bits);
        ASSERT_FALSE(dib.IsEmpty());
        for (size_t i = 0; i < dib.ImageSize(); ++i)
            dib.Bits()[i] = uint8_t(i * 37 + 11);
        for (int c = 0; c < dib.ColorCount(); ++c)
            dib.ColorTable()[c] = {uint8_t(c), uint8_t(255 - c), uint8_t(c * 3), 0};
        const QByteArray bytes = BmpBytes(dib);
        // 54 is the 14-byte file header plus the 40-byte info header. At 1 bit the sum is 54 + 2 *
        // 4 + 7 rows * 4 bytes = 90.
        EXPECT_EQ(bytes.size(), 54 + dib.ColorCount() * 4 + qsizetype(dib.ImageSize()));
        CDib back;
        ASSERT_TRUE(Read(bytes, back));
        EXPECT_EQ(back.Height(), -7);   // top-down kept
        EXPECT_EQ(back.Stride(), dib.Stride());
        EXPECT_EQ(std::memcmp(back.Bits(), dib.Bits(), dib.ImageSize()), 0);
        EXPECT_EQ(std::memcmp(back.ColorTable(), dib.ColorTable(), size_t(dib.ColorCount()) * 4), 0);
    }
}

// Every header field is checked before it is used; a damaged or hostile file is
// refused with the invalid-bitmap message, never read past its bytes.
TEST(Dib, DamagedHeadersAreRefused)
{
    CDib good = Mono(20, 10);
    const QByteArray valid = BmpBytes(good);   // offsets: file header 0, info 14, table 54, bits 62
    // Each case changes one thing in a fresh copy of the valid file, so a refusal can only come
    // from that change. For example, an offset of 58 leaves room for one 4-byte colour after byte
    // 54 where a 1-bit image needs two, and a 200-byte header would end at 214, past the bits at
    // 62.
    const std::vector<std::pair<const char*, std::function<void(QByteArray&)>>> cases = {
        {"shorter than the file header", [](QByteArray& b) { b.truncate(13); }},
        {"wrong signature", [](QByteArray& b) { b[0] = 'X'; }},
        {"bits offset inside the header", [](QByteArray& b) { Put<uint32_t>(b, 10, 20); }},
        {"bits offset past the end", [](QByteArray& b) { Put<uint32_t>(b, 10, 0x7FFFFFF0); }},
        {"core header", [](QByteArray& b) { Put<uint32_t>(b, 14, 12); }},
        {"header longer than the offset", [](QByteArray& b) { Put<uint32_t>(b, 14, 200); }},
        {"zero width", [](QByteArray& b) { Put<int32_t>(b, 18, 0); }},
        {"negative width", [](QByteArray& b) { Put<int32_t>(b, 18, -20); }},
        {"zero height", [](QByteArray& b) { Put<int32_t>(b, 22, 0); }},
        {"most negative height", [](QByteArray& b) { Put<int32_t>(b, 22, INT32_MIN); }},
        {"bit count 7", [](QByteArray& b) { Put<uint16_t>(b, 28, 7); }},
        {"run-length compression of a 1-bit image", [](QByteArray& b) { Put<uint32_t>(b, 30, 1); }},
        {"embedded PNG", [](QByteArray& b) { Put<uint32_t>(b, 30, 5); }},
        {"bit fields on a 1-bit image", [](QByteArray& b) { Put<uint32_t>(b, 30, 3); }},
        {"more colours than the depth allows", [](QByteArray& b) { Put<uint32_t>(b, 46, 3); }},
        {"colour table beyond the offset", [](QByteArray& b) { Put<uint32_t>(b, 10, 58); }},
        {"huge width", [](QByteArray& b) { Put<int32_t>(b, 18, 0x7FFFFFFF); }},
        {"huge height", [](QByteArray& b) { Put<int32_t>(b, 22, 0x10000000); }},
        {"bits cut short", [](QByteArray& b) { b.chop(1); }},
    };
    // Receives messages meant for the user. The last check of the test expects exactly one text
    // here, which also proves that the quiet reads in the loop showed nothing.
    FakeHost host;
    for (const auto& [name, damage] : cases) {
        SCOPED_TRACE(name);
        QByteArray bytes = valid;
        damage(bytes);
        // Starts with a picture in place, so the IsEmpty check below shows that a failed read
        // discards the old contents instead of keeping them.
        CDib dib = Mono(3, 3);
        QString message;
        EXPECT_FALSE(Read(bytes, dib, &message));
        EXPECT_TRUE(dib.IsEmpty());
        // A picture refused for its size says so on a line of its own.
        const bool huge = std::string(name).starts_with("huge");
        // The limit named in the text is 8192 * 8192 pixels. The huge height of 0x10000000 rows is
        // four times that even before it is multiplied by the width of 20.
        EXPECT_EQ(message, QStringLiteral("このビットマップ ファイルは無効です。")
                               + (huge ? QStringLiteral("\n原因：画像が大きすぎます（67108864画素まで）。") : QString()));
    }
    // With the show flag the message is shown.
    MemoryFile shortFile(QByteArray("BM"));
    CDib dib;
    // Two bytes are fewer than the 14 of a file header. With the show flag set, the caller may
    // pass no message string.
    EXPECT_FALSE(dib.ReadBmp(shortFile, nullptr, true));
    EXPECT_EQ(host.Texts(), QStringList{QStringLiteral("このビットマップ ファイルは無効です。")});
}

TEST(Dib, LongerHeadersShortTablesAndBitFieldsBecomeThePlainForm)
{
    // An 8-bit image with a 124-byte header and a 3-entry colour table: the table
    // lies 124 bytes after the header's start, not 40.
    QByteArray bytes(14 + 124 + 12 + 4 * 2, '\0');
    // Stored low byte first, 0x4D42 gives the letters B and M.
    Put<uint16_t>(bytes, 0, 0x4D42);
    Put<uint32_t>(bytes, 2, uint32_t(bytes.size()));
    Put<uint32_t>(bytes, 10, 14 + 124 + 12);
    Put<uint32_t>(bytes, 14, 124);
    Put<int32_t>(bytes, 18, 3);
    Put<int32_t>(bytes, 22, 2);
    Put<uint16_t>(bytes, 26, 1);
    Put<uint16_t>(bytes, 28, 8);
    Put<uint32_t>(bytes, 46, 3);
    const uint8_t table[12] = {1, 2, 3, 0, 4, 5, 6, 0, 7, 8, 9, 0};
    std::memcpy(bytes.data() + 138, table, 12);
    const uint8_t bits[8] = {0, 1, 2, 0, 2, 2, 1, 0};
    std::memcpy(bytes.data() + 150, bits, 8);
    CDib dib;
    ASSERT_TRUE(Read(bytes, dib));
    // The long header is reduced to 40 bytes in memory, so code that looks for the colour table
    // right behind the header finds it there.
    EXPECT_EQ(dib.Header()->biSize, 40u);
    EXPECT_EQ(dib.ColorCount(), 256);   // a full table: every index is inside it
    // Table entries are stored blue, green, red, so entry 2 holds 7, 8, 9 and its red is 9.
    // Entries the file does not supply, such as 200, are filled with zero.
    EXPECT_EQ(dib.ColorTable()[2].rgbRed, 9);
    EXPECT_EQ(dib.ColorTable()[200].rgbRed, 0);

    // A 16-bit 5-6-5 image with its masks after a 40-byte header becomes 24-bit.
    QByteArray b16(14 + 40 + 12 + 4, '\0');
    Put<uint16_t>(b16, 0, 0x4D42);
    // The three masks sit between the header and the bits, so the bits begin at 66. The file size
    // and the planes field stay zero in this file, and the read must still succeed.
    Put<uint32_t>(b16, 10, 14 + 40 + 12);
    Put<uint32_t>(b16, 14, 40);
    Put<int32_t>(b16, 18, 1);
    Put<int32_t>(b16, 22, 1);
    Put<uint16_t>(b16, 28, 16);
    Put<uint32_t>(b16, 30, 3);
    Put<uint32_t>(b16, 54, 0xF800);
    Put<uint32_t>(b16, 58, 0x07E0);
    Put<uint32_t>(b16, 62, 0x001F);
    Put<uint16_t>(b16, 66, 0xF81F);   // red and blue full, no green
    ASSERT_TRUE(Read(b16, dib));
    EXPECT_EQ(dib.BitCount(), 24);
    // Bytes are in blue, green, red order. A full 5-bit channel has to be scaled up to 255;
    // shifting 31 left by three would give just 248.
    EXPECT_EQ(dib.Bits()[0], 255);
    EXPECT_EQ(dib.Bits()[1], 0);
    EXPECT_EQ(dib.Bits()[2], 255);
}

TEST(Dib, RunLengthImagesAreExpanded)
{
    // 8 bits, 5 x 3: a run, a literal run (padded), end of line, a move, end of data.
    const uint8_t rle8[] = {3, 7, 0, 3, 1, 2, 3, 0, 0, 0, 0, 2, 2, 1, 1, 9, 200, 5, 0, 1};
    // 4 bits, 5 x 1: a run of alternating nibbles, then a literal run of one.
    const uint8_t rle4[] = {4, 0x12, 0, 3, 0x34, 0x50, 0, 1};
    // The sizes are taken with sizeof while the arrays still have their array type; inside the
    // tuples they decay to pointers, which also gives both tuples the one type the list needs.
    for (const auto& [bits, data, size] : {std::tuple{8, rle8, sizeof rle8}, std::tuple{4, rle4, sizeof rle4}}) {
        const int height = bits == 8 ? 3 : 1;
        QByteArray bytes(54 + (1 << bits) * 4, '\0');
        Put<uint16_t>(bytes, 0, 0x4D42);
        // The offset is the length of the headers and the zeroed colour table, 54 + 256 * 4 = 1078
        // for 8 bits and 54 + 16 * 4 = 118 for 4 bits. It must be stored before the run-length
        // data is appended.
        Put<uint32_t>(bytes, 10, uint32_t(bytes.size()));
        Put<uint32_t>(bytes, 14, 40);
        Put<int32_t>(bytes, 18, 5);
        Put<int32_t>(bytes, 22, height);
        Put<uint16_t>(bytes, 28, uint16_t(bits));
        Put<uint32_t>(bytes, 30, bits == 8 ? 1 : 2);
        bytes.append(reinterpret_cast<const char*>(data), qsizetype(size));
        CDib dib;
        ASSERT_TRUE(Read(bytes, dib));
        // Once expanded, the picture must call itself uncompressed, or its plain rows would be
        // taken for run-length codes.
        EXPECT_EQ(dib.Header()->biCompression, 0u);
        if (bits == 8) {
            const uint8_t row0[5] = {7, 7, 7, 1, 2};   // the literal's third byte runs past the width
            EXPECT_EQ(std::memcmp(dib.Bits(), row0, 5), 0);
            // Row 1 is ended at once; the move goes from (0, 1) to (2, 2), where a run of
            // one 9 and a run of 200 fives (cut at the width) follow.
            EXPECT_EQ(dib.Bits()[1 * dib.Stride()], 0);
            EXPECT_EQ(dib.Bits()[2 * dib.Stride() + 4], 5);
            EXPECT_EQ(dib.Bits()[2 * dib.Stride() + 2], 9);
            // The move skipped this column, and skipped pixels are left at colour 0.
            EXPECT_EQ(dib.Bits()[2 * dib.Stride() + 1], 0);
        } else {
            // The first run gives the nibbles 1, 2, 1, 2. The literal then supplies 3, 4 and 5, of
            // which only the 3 fits into column 4; the low nibble of the third byte lies beyond
            // the width and stays 0.
            const uint8_t row[3] = {0x12, 0x12, 0x30};
            EXPECT_EQ(std::memcmp(dib.Bits(), row, 3), 0);
        }
    }
}

// A packed DIB is a BMP without its 14-byte file header. This one takes 40 + 8 + 8 = 56 bytes, so
// a stated size of 55 has to be refused. The height moves from file offset 22 to 8, and 1000 rows
// of 4 bytes exceed the block by far.
TEST(Dib, AttachPackedDibChecksTheBlock)
{
    CDib source = FromArt({"#..", ".#."});
    const QByteArray file = BmpBytes(source);
    QByteArray packed = file.mid(14);
    CDib dib;
    ASSERT_TRUE(dib.AttachPackedDib(reinterpret_cast<uint8_t*>(packed.data()), size_t(packed.size()), false));
    EXPECT_EQ(Pixels(dib), Pixels(source));
    dib.Release();
    EXPECT_FALSE(dib.AttachPackedDib(reinterpret_cast<uint8_t*>(packed.data()), size_t(packed.size()) - 1, false));
    Put<int32_t>(packed, 8, 1000);   // height beyond the block
    EXPECT_FALSE(dib.AttachPackedDib(reinterpret_cast<uint8_t*>(packed.data()), size_t(packed.size()), false));
}

TEST(Dib, MonochromeConversionByBrightness)
{
    CDib colour(4, -1, 24);
    const uint8_t px[12] = {128, 128, 128, 127, 127, 127, 0, 0, 255, 255, 0, 0};   // blue, green, red
    // Four pixels of 3 bytes make 12, already a multiple of four, so the single row has no padding
    // and can be copied in one piece.
    std::memcpy(colour.Bits(), px, 12);
    MemoryFile file;
    ASSERT_TRUE(colour.WriteMonochromeBmp(file));
    CDib mono;
    // Reads from the file just written without a seek, so WriteMonochromeBmp too must leave the
    // position at the start.
    ASSERT_TRUE(mono.ReadBmp(file));
    EXPECT_EQ(mono.BitCount(), 1);
    EXPECT_EQ(mono.Height(), 1);   // written bottom-up
    EXPECT_FALSE(mono.IsZeroDark());
    // 128 grey stays white (0.502), 127 turns black; red (0.30) and blue (0.11) black.
    EXPECT_EQ(Pixels(mono), std::vector<std::string>{".###"});

    // Only entry 3 is set; the test counts on a new picture's other colours being black.
    // Brightness must come from the table: the left pixel is the high nibble, 3, and turns white
    // because its entry is bright.
    CDib palette(2, 1, 4);
    palette.ColorTable()[3] = {250, 250, 250, 0};
    palette.Bits()[0] = 0x30;   // colour 3, then colour 0 (black)
    MemoryFile file4;
    ASSERT_TRUE(palette.WriteMonochromeBmp(file4));
    ASSERT_TRUE(mono.ReadBmp(file4));
    EXPECT_EQ(Pixels(mono), std::vector<std::string>{".#"});
}

TEST(Dib, SenseFollowsTheColourTable)
{
    CDib dib = FromArt({"#.", ".."});
    EXPECT_FALSE(dib.IsZeroDark());
    EXPECT_EQ(dib.WhiteFillByte(), 0x00);
    // Exchanges the roles of the two bit values while the picture looks the same, so the colours
    // and the bits have to change together.
    dib.SwapMonochromeSense();
    EXPECT_TRUE(dib.IsZeroDark());
    EXPECT_EQ(Pixels(dib), (std::vector<std::string>{"#.", ".."}));
    EXPECT_EQ(dib.MonoView().blackBit, 0);
    // Black is now bit 0, so Clear has to set bits to 1 to get white. Filling with zeros
    // regardless of the sense would turn the picture black here.
    dib.Clear();
    EXPECT_EQ(Pixels(dib), (std::vector<std::string>{"..", ".."}));
}

TEST(Dib, GeometricOperations)
{
    const std::vector<std::string> art = {"##..#", "#....", "..#.."};
    // The flips and the inversion accumulate on this one picture, so each expected art starts from
    // the result of the step before it.
    CDib dib = FromArt(art);
    ASSERT_TRUE(dib.FlipHorizontal());
    EXPECT_EQ(Pixels(dib), (std::vector<std::string>{"#..##", "....#", "..#.."}));
    ASSERT_TRUE(dib.FlipVertical());
    EXPECT_EQ(Pixels(dib), (std::vector<std::string>{"..#..", "....#", "#..##"}));
    ASSERT_TRUE(dib.Invert());
    EXPECT_EQ(Pixels(dib), (std::vector<std::string>{"##.##", "####.", ".##.."}));

    CDib turned = FromArt(art);
    // Four quarter turns must give the original back. On the way the picture alternates between 5
    // x 3 and 3 x 5, so a mistake in exchanging the sides would show. The fifth turn checks the
    // swapped size.
    for (int i = 0; i < 4; ++i)
        ASSERT_TRUE(turned.Rotate90());
    EXPECT_EQ(Pixels(turned), art);
    ASSERT_TRUE(turned.Rotate90());
    EXPECT_EQ(turned.Width(), 3);
    EXPECT_EQ(turned.Height(), 5);

    CDib three = FromArt({"#.#"});
    ASSERT_TRUE(three.ScaleWidth(50));   // 1.5 rounds to 2: columns 0 and 2
    EXPECT_EQ(Pixels(three), std::vector<std::string>{"##"});
    CDib tall = FromArt({"#", "."});
    ASSERT_TRUE(tall.ScaleHeight(200));
    EXPECT_EQ(Pixels(tall), (std::vector<std::string>{"#", "#", ".", "."}));

    CDib square = Mono(10, 10);
    for (int r = 0; r < 10; ++r)
        square.SetBlack(0, r, false);
    // Copied before the first shear, so both directions start from the same black left column.
    CDib other = square;
    // At 45 degrees the shift grows by one pixel per row, so ten rows need ten extra columns. With
    // the negative angle, row 0 moves by 10 and row 9 by 1, as the two pixels below confirm.
    ASSERT_TRUE(square.ShearHorizontal(45));
    EXPECT_EQ(square.Width(), 20);
    ASSERT_TRUE(other.ShearHorizontal(-45));
    EXPECT_EQ(other.Width(), 20);
    // Negative angles shift the bottom row of the bit array furthest.
    EXPECT_TRUE(other.IsBlack(10, 0, false));
    EXPECT_TRUE(other.IsBlack(1, 9, false));
    // The tangent of 90 degrees has no finite value, so no size could hold the result.
    EXPECT_FALSE(other.ShearVertical(90));

    CDib canvas = FromArt({"#.", ".#"});
    // The old picture keeps its place at the bottom left; the added row at the top and the added
    // columns at the right are white.
    ASSERT_TRUE(canvas.ResizeCanvas(12, 3));
    EXPECT_EQ(Pixels(canvas), (std::vector<std::string>{"............", "#...........", ".#.........."}));

    // These operations work on one-bit pictures and must report failure for a 24-bit one.
    CDib colour(4, 4, 24);
    EXPECT_FALSE(colour.Rotate90());
    EXPECT_FALSE(colour.ResizeCanvas(5, 5));
    EXPECT_FALSE(colour.MedianFilter(3));
}

TEST(Dib, MedianFilterKeepsTheBorder)
{
    CDib dib = FromArt({"#....", ".....", "..#..", ".....", "....."});
    dib.SetBlack(0, 4, false);
    // A 3 x 3 window needs five black pixels of nine to give black. The lone centre pixel has one
    // and vanishes, while the corner survives because border pixels, whose window would leave the
    // picture, are kept as they are.
    ASSERT_TRUE(dib.MedianFilter(3));
    EXPECT_EQ(Pixels(dib), (std::vector<std::string>{"#....", ".....", ".....", ".....", "....."}));
    CDib hole = FromArt({"#####", "#####", "##.##", "#####", "#####"});
    // The opposite case: eight of the nine pixels around the hole are black, so it closes.
    ASSERT_TRUE(hole.MedianFilter(3));
    EXPECT_EQ(Pixels(hole), std::vector<std::string>(5, "#####"));
    // An even aperture has no centre pixel and is refused.
    EXPECT_FALSE(hole.MedianFilter(4));
}

TEST(Dib, MedianApertureFromSettingsIsClampedToOddThreeToNine)
{
    // Even values go down to the next odd one, 4 to 3 and 8 to 7. The largest int is included
    // because adding to it before clamping would overflow.
    const std::pair<int, int> cases[] = {{-5, 3}, {0, 3}, {3, 3}, {4, 3}, {5, 5}, {8, 7}, {9, 9}, {100, 9}, {INT32_MAX, 9}};
    for (auto [stored, used] : cases)
        EXPECT_EQ(ClampMedianAperture(stored), used) << stored;
}

TEST(Dib, FloodFillOnLargePictures)
{
    // Wider than 16-bit seeds can hold: every pixel is reached and nothing written
    // outside the picture.
    CDib wide = Mono(40000, 3);
    // A wall over the full height splits the picture. Column 39000 is above 32767, the most a
    // signed 16-bit coordinate holds, and the fill from there must stop at the wall.
    for (int r = 0; r < 3; ++r)
        wide.SetBlack(35000, r, false);
    wide.FloodFillBlack(39000, 1);
    EXPECT_TRUE(wide.IsBlack(39999, 2, false));
    EXPECT_TRUE(wide.IsBlack(35001, 0, false));
    EXPECT_FALSE(wide.IsBlack(34999, 0, false));
    // The wall and the area filled before are now one black region, so this fill removes both;
    // that is why (35000, 2) is expected white.
    wide.FloodFillWhite(35500, 1);
    EXPECT_FALSE(wide.IsBlack(39999, 2, false));
    EXPECT_FALSE(wide.IsBlack(35000, 2, false));

    CDib ring = FromArt({"#####", "#...#", "#.#.#", "#...#", "#####"});
    // The white ring around the centre dot can be followed only by turning corners in both
    // directions, so a fill that swept one way would leave some of it white.
    ring.FloodFillBlack(1, 1);
    EXPECT_EQ(Pixels(ring), std::vector<std::string>(5, "#####"));
    ring.FloodFillBlack(-1, 70000);   // outside: nothing
}

TEST(Dib, CopyRectanglesStayInsideBothPictures)
{
    const CDib source = FromArt({"#..", ".#.", "..#"});
    CDib part = Mono(1, 1);
    // The target takes the requested size, 4 x 2, whatever it was before. Source columns 3 and 4
    // do not exist and come out white.
    ASSERT_TRUE(part.CopyRectFrom(source, 1, 0, 4, 2));   // partly outside the source
    EXPECT_EQ(Pixels(part), (std::vector<std::string>{"#...", ".#.."}));
    CDib target = Mono(2, 2);
    // Source (x, row) goes to target (x - 1, row + 1). Black (2, 0) therefore lands on (1, 1),
    // while (1, 1) would go to (0, 2), above the target's two rows.
    CopyDibPixels(source, target, -1, 1, 0, 0, 3, 3, false);
    EXPECT_EQ(Pixels(target), (std::vector<std::string>{".#", ".."}));   // only source (2, 0) lands inside
}

TEST(Dib, RegionCopyTakesOnlyTheRegionsBlackPixels)
{
    const CDib source = FromArt({"####", "####", "####"});
    CDib target = Mono(1, 1);
    // A triangle of cells, partly outside the picture.
    const KvRegion region = KvRegion::FromPolygon({{1, 0}, {6, 0}, {1, 5}}, KvFillRule::Alternate);
    ASSERT_TRUE(CopyDibRegion(source, target, region));
    // The region's box starts at column 1 and is cut to the source's columns 1 to 3 and rows 0 to
    // 2. Target column x is thus source column x + 1, and rows keep their numbers.
    ASSERT_EQ(target.Width(), 3);
    ASSERT_EQ(target.AbsHeight(), 3);
    for (int row = 0; row < 3; ++row)
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(target.IsBlack(x, row, target.IsZeroDark()), region.Contains(x + 1, row)) << x << "," << row;
    // An empty region leaves nothing to copy, which counts as failure.
    EXPECT_FALSE(CopyDibRegion(source, target, KvRegion()));
}

namespace floodfillcheck {

// The 4-connected region of the seed's colour, pixel by pixel: what a fill must change.
std::vector<bool> ReferenceRegion(const CDib& dib, int x, int row)
{
    const int w = dib.Width(), h = dib.AbsHeight();
    const bool zeroDark = dib.IsZeroDark();
    const bool colour = dib.IsBlack(x, row, zeroDark);
    std::vector<bool> in(size_t(w) * size_t(h), false);
    // An explicit stack, so a large region cannot exhaust the call stack as recursion might.
    std::vector<std::pair<int, int>> todo{{x, row}};
    // Pixels are marked when pushed, not when popped, so each enters the stack at most once.
    in[size_t(row) * size_t(w) + size_t(x)] = true;
    while (!todo.empty()) {
        // Taken by value: a reference into the vector would dangle after pop_back.
        const auto [px, py] = todo.back();
        todo.pop_back();
        for (const auto& [nx, ny] : {std::pair{px + 1, py}, std::pair{px - 1, py}, std::pair{px, py + 1},
                                     std::pair{px, py - 1}}) {
            if (nx < 0 || ny < 0 || nx >= w || ny >= h)
                continue;
            const size_t at = size_t(ny) * size_t(w) + size_t(nx);
            if (!in[at] && dib.IsBlack(nx, ny, zeroDark) == colour) {
                in[at] = true;
                todo.push_back({nx, ny});
            }
        }
    }
    return in;
}

}   // namespace floodfillcheck

TEST(Dib, FloodFillChangesExactlyTheConnectedRegion)
{
    // Random pictures of widths that end inside a byte and across whole bytes, in
    // both bit senses: the fill skips whole bytes, so every edge case of a byte's
    // bits is met here.
    uint32_t seed = 12345;
    auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return seed >> 16;
    };
    // 37 and 130 end 5 and 2 bits into a byte, 64 ends exactly on one, and 9 leaves a single bit
    // in its second byte.
    for (const auto& [w, h] : {std::pair{37, 29}, std::pair{64, 20}, std::pair{9, 50}, std::pair{130, 17}}) {
        for (const bool zeroDark : {false, true}) {
            for (int density : {20, 45}) {
                CDib dib(w, h, 1);
                dib.ColorTable()[zeroDark ? 0 : 1] = {0, 0, 0, 0};
                dib.ColorTable()[zeroDark ? 1 : 0] = {0xFF, 0xFF, 0xFF, 0};
                // Clear depends on the sense, so the colour table has to be set first.
                dib.Clear();
                for (int y = 0; y < h; ++y)
                    for (int x = 0; x < w; ++x)
                        if (int(next() % 100) < density)
                            dib.SetBlack(x, y, zeroDark);
                const int sx = int(next() % uint32_t(w)), sy = int(next() % uint32_t(h));
                const bool wasBlack = dib.IsBlack(sx, sy, zeroDark);
                const std::vector<bool> region = floodfillcheck::ReferenceRegion(dib, sx, sy);
                // The fill runs on a copy; the untouched picture supplies the expected colour of
                // every pixel outside the region.
                CDib filled = dib;
                if (wasBlack)
                    filled.FloodFillWhite(sx, sy);
                else
                    filled.FloodFillBlack(sx, sy);
                for (int y = 0; y < h; ++y)
                    for (int x = 0; x < w; ++x) {
                        // Inside the region the seed's colour must have flipped; elsewhere nothing
                        // may differ, which also catches a whole-byte write that spills over the
                        // region's edge.
                        const bool expected = region[size_t(y) * size_t(w) + size_t(x)] ? !wasBlack
                                                                                         : dib.IsBlack(x, y, zeroDark);
                        ASSERT_EQ(filled.IsBlack(x, y, zeroDark), expected)
                            << w << "x" << h << " sense " << zeroDark << " at " << x << "," << y;
                    }
            }
        }
    }
}
