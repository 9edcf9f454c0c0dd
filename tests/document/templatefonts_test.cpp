// Choosing a template font by kind, pitch, variation sequences and em, and the square
// first glyph written into a font's glyf table. (The generated templates themselves
// are checked in tests/fontfile/maketemplates_test.cpp.)

#include "document/templatefonts.h"

#include <gtest/gtest.h>

namespace {

// Checks the choice of a template font path and the bytes of the square glyph written into a glyf
// table. The path test runs in a fixture because the program folder is a setting that outlives one
// call: it is set before the test and handed an empty string afterwards, so that the folder test,
// which uses no fixture, does not see /opt/kanvel. The glyph tests write into memory files and
// read the big-endian words back.
class TemplateFontPath : public ::testing::Test {
protected:
    void SetUp() override { SetProgramFolderForTemplates(QStringLiteral("/opt/kanvel")); }
    void TearDown() override { SetProgramFolderForTemplates(QString()); }
};

TEST_F(TemplateFontPath, ChosenByKindPitchSequencesAndEm)
{
    struct Case {
        int32_t kind;
        bool fixed;
        bool ivs;
        bool gaiji;
        uint16_t em;
        const char* file;   // nullptr: the program folder alone
    };
    // The order of the rows shows the precedence: the gaiji flag overrides kind, pitch and
    // sequences and selects by em alone, so em 1000 finds nothing there, while without the flag
    // the em is ignored.
    const Case cases[] = {
        {0, false, false, true, 256, "System/GJ2_256_1.bin"},
        {0, false, false, true, 512, "System/GJ2_512_1.bin"},
        {2, true, true, true, 1024, "System/GJ2_1024_1.bin"},   // gaiji: kind and pitch do not matter
        {0, false, false, true, 2048, "System/GJ2_2048_1.bin"},
        {0, false, false, true, 4096, "System/GJ2_4096_1.bin"},
        {0, false, false, true, 1000, nullptr},
        {0, true, true, false, 1024, "System/KanvelIVS2F_2.bin"},
        {0, true, false, false, 1024, "System/Kanvel2F_4.bin"},
        {0, false, true, false, 2048, "System/KanvelIVS2P_2.bin"},   // the em matters only for gaiji
        {0, false, false, false, 1024, "System/Kanvel2P_4.bin"},
        {1, true, true, false, 1024, "System/Kanvel1F_2.bin"},      // no sequences outside kind 0
        {1, false, false, false, 1024, "System/Kanvel1P_2.bin"},
        {2, true, false, false, 1024, "System/KanvelSF_2.bin"},
        {2, false, false, false, 1024, "System/KanvelSP_2.bin"},
        {3, false, false, false, 1024, nullptr},
        {-1, false, false, false, 1024, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file ? c.file : "none");
        QString path;
        const bool found = GetTemplateFontPath(c.kind, c.fixed, c.ivs, path, c.gaiji, c.em);
        EXPECT_EQ(found, c.file != nullptr);
        // A refused choice still sets the path, to the folder alone. The folder was set without a
        // final slash, so the slash expected here has to be added on the way.
        EXPECT_EQ(path, QStringLiteral("/opt/kanvel/") + QString::fromLatin1(c.file ? c.file : ""));
    }
}

TEST(TemplateProgramFolder, IsTheExecutablesFolderWithASlash)
{
    const QString folder = TemplateProgramFolder();
    EXPECT_TRUE(folder.endsWith(u'/'));
    EXPECT_TRUE(folder.startsWith(u'/'));
}

// Reads a big-endian word, as font tables store them: 0x01, 0x39 gives 313. The caller must keep
// at + 1 inside the span, since nothing is checked here.
uint16_t WordAt(std::span<const uint8_t> b, size_t at)
{
    return uint16_t(b[at] << 8 | b[at + 1]);
}

TEST(NotdefGlyph, SmallSquareOf1024IsWrittenAtTheStartOfGlyf)
{
    // The filler 0x55 makes a stray write visible on either side of bytes 100 to 127.
    MemoryFile file(QByteArray(200, '\x55'));
    ASSERT_TRUE(WriteNotdefGlyphSmall(file, 100, 1024));
    const auto b = file.Data();
    EXPECT_EQ(b[99], 0x55);
    EXPECT_EQ(b[128], 0x55);   // exactly 28 bytes
    // Coordinates are stored as differences, and the flags leave out those that are zero. The
    // points run (201, 313), (201, 423), (311, 423), (311, 313), so x needs two words and y three.
    const std::vector<uint8_t> expected = {
        0x00, 0x01,                                  // one contour
        0x00, 0xC9, 0x01, 0x39, 0x01, 0x37, 0x01, 0xA7,   // box 201, 313, 311, 423
        0x00, 0x03, 0x00, 0x00,                      // end point 3, no instructions
        0x01, 0x11, 0x21, 0x11,                      // flags
        0x00, 0xC9, 0x00, 0x6E,                      // x: 201, +110
        0x01, 0x39, 0x00, 0x6E, 0xFF, 0x92,          // y: 313, +110, -110
    };
    EXPECT_EQ(std::vector<uint8_t>(b.begin() + 100, b.begin() + 128), expected);
}

TEST(NotdefGlyph, EveryEmHasBothSquaresAndOtherEmsNone)
{
    struct Case {
        uint16_t em;
        bool large;
        int16_t x0, y0, side;
    };
    // The small square of 1024 is left out because the test above compares it byte for byte. Sizes
    // are not exact multiples of each other: for 256 the sides are 27 and 55.
    const Case cases[] = {{256, false, 50, 78, 27},     {256, true, 100, 64, 55},     {512, false, 100, 156, 55},
                          {512, true, 201, 129, 110},   {1024, true, 402, 258, 220},  {2048, false, 402, 626, 220},
                          {2048, true, 804, 516, 440},  {4096, false, 804, 1252, 440}, {4096, true, 1608, 1032, 880}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.em * 10 + c.large);
        const auto g = NotdefSquareGlyph(c.em, c.large);
        ASSERT_TRUE(g.has_value());
        EXPECT_EQ(int16_t(WordAt(*g, 2)), c.x0);
        EXPECT_EQ(int16_t(WordAt(*g, 4)), c.y0);
        EXPECT_EQ(int16_t(WordAt(*g, 6)), c.x0 + c.side);
        EXPECT_EQ(int16_t(WordAt(*g, 8)), c.y0 + c.side);
        // Offset 26 is the last y difference, the step back down from the top edge, hence
        // negative.
        EXPECT_EQ(int16_t(WordAt(*g, 26)), -c.side);
    }
    // 64 bytes would hold the 28-byte glyph, so the refusal can only come from the em, and the
    // zeros show that nothing was written.
    MemoryFile file(QByteArray(64, '\0'));
    EXPECT_FALSE(WriteNotdefGlyphLarge(file, 0, 1000));
    EXPECT_FALSE(WriteNotdefGlyphSmall(file, 0, 0));
    for (uint8_t byte : file.Data())
        EXPECT_EQ(byte, 0);
    EXPECT_FALSE(NotdefSquareGlyph(1000, true).has_value());
}

} // namespace
