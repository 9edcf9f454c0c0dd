// glyphtool bitmap-from-outline on WenQuanYi Zen Hei Sharp (the collection's member
// with bitmap strikes) cut down to Å and /: the 12-pixel images it saves stand where
// FreeType draws the outline at 12 pixels, unhinted, inked where it covers 30 % of a
// pixel. Å's image reaches two rows above the strike's square; / is tried as it is
// and with its outline moved 3 pixels left of the origin (its left bearing negative).

#include "fontwritechecks.h"
#include "freetypeface.h"
#include "programrun.h"
#include "require.h"
#include "testenv.h"

#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <cmath>
#include <set>

namespace {

const QString kZenHei = QStringLiteral("/usr/share/fonts/truetype/wqy/wqy-zenhei.ttc");

using Pixels = std::set<std::pair<int, int>>;   // (x, y of the pixel's top edge) from the origin

// The font cut down to Å and / with its strikes, / moved `shift` units left.
QString MakeFont(const QString& path, int shift)
{
    int exit = -1;
    const QString output = fontwrite::RunForOutput(
        fontwrite::kPython,
        {QStringLiteral("-c"),
         QStringLiteral("import sys\n"
                        "from fontTools.ttLib import TTFont\n"
                        "from fontTools import subset\n"
                        "font = TTFont(sys.argv[1], fontNumber=2)\n"
                        "options = subset.Options()\n"
                        "options.drop_tables = [t for t in options.drop_tables if t not in ('EBLC', 'EBDT')]"
                        " + ['BDF ', 'FFTM']\n"
                        "options.notdef_outline = True\n"
                        "options.hinting = False\n"
                        "s = subset.Subsetter(options)\n"
                        "s.populate(unicodes=[0xC5, 0x2F])\n"
                        "s.subset(font)\n"
                        "shift = int(sys.argv[3])\n"
                        "if shift:\n"
                        "    name = font.getBestCmap()[0x2F]\n"
                        "    glyph = font['glyf'][name]\n"
                        "    glyph.coordinates.translate((-shift, 0))\n"
                        "    glyph.recalcBounds(font['glyf'])\n"
                        "    font['hmtx'][name] = (font['hmtx'][name][0], glyph.xMin)\n"
                        "font.save(sys.argv[2])\n"),
         kZenHei, path, QString::number(shift)},
        &exit);
    EXPECT_EQ(exit, 0) << output.toStdString();
    return exit == 0 && QFile::exists(path) ? path : QString();
}

// FreeType's unhinted drawing of the glyph's outline at ppem: the pixels covered at
// least 30 %.
Pixels OutlinePixels(const QString& path, uint16_t glyph, int ppem)
{
    Pixels out;
    FreeTypeFace ft(path, 0);
    if (!ft.face() || FT_Set_Pixel_Sizes(ft.face(), FT_UInt(ppem), FT_UInt(ppem)) != 0
        || FT_Load_Glyph(ft.face(), glyph, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0)
        return out;
    // A canvas of 4 ems, the origin in its middle.
    const int side = 4 * ppem, origin = 2 * ppem;
    FT_Outline_Translate(&ft.face()->glyph->outline, FT_Pos(origin) * 64, FT_Pos(origin) * 64);
    std::vector<uint8_t> alpha(size_t(side) * side, 0);
    if (!ft.Render(&ft.face()->glyph->outline, QSize(side, side), alpha))
        return out;
    for (int row = 0; row < side; ++row)
        for (int column = 0; column < side; ++column)
            if (int(alpha[size_t(row) * side + column]) * 100 >= 30 * 255)
                out.insert({column - origin, side - origin - row});
    return out;
}

// FreeType's reading of the glyph's embedded bitmap at ppem.
Pixels BitmapPixels(const QString& path, uint16_t glyph, int ppem)
{
    Pixels out;
    FreeTypeFace ft(path, 0);
    FreeTypeSbit sbit;
    if (!ft.SelectStrike(ppem) || !ft.LoadSbit(glyph, sbit))
        return out;
    for (int r = 0; r < sbit.height; ++r)
        for (int c = 0; c < sbit.width; ++c)
            if (sbit.bits[size_t(r) * sbit.width + c])
                out.insert({sbit.left + c, sbit.top - r});
    return out;
}

// The mean place of the pixels.
std::pair<double, double> Centre(const Pixels& pixels)
{
    double x = 0, y = 0;
    for (const auto& [px, py] : pixels) {
        x += px;
        y += py;
    }
    return pixels.empty() ? std::pair{0.0, 0.0} : std::pair{x / pixels.size(), y / pixels.size()};
}

TEST(GlyphtoolBitmapFromOutline, ImagesStandWhereFreeTypeDrawsTheOutline)
{
    KV_REQUIRE(QFileInfo::exists(kZenHei)) << "WenQuanYi Zen Hei is not installed";
    KV_REQUIRE(fontwrite::CheckersInstalled()) << "fontTools or ots-sanitize is missing";
    const QString dir = testenv::MakeTempDir(QStringLiteral("fromoutline"));
    struct Case {
        const char* what;
        uint32_t code;
        int shift;   // units / moves left (1024 to the em: 256 are 3 pixels at 12)
    };
    const Case cases[] = {{"Å", 0xC5, 0}, {"/", 0x2F, 0}, {"/ 3 pixels left of the origin", 0x2F, 256}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString font = MakeFont(dir + QStringLiteral("/font%1.ttf").arg(c.shift), c.shift);
        ASSERT_FALSE(font.isEmpty());
        uint16_t glyph = 0;
        {
            FreeTypeFace ft(font, 0);
            ASSERT_NE(ft.face(), nullptr);
            glyph = uint16_t(FT_Get_Char_Index(ft.face(), c.code));
        }
        ASSERT_NE(glyph, 0);
        const Pixels outline = OutlinePixels(font, glyph, 12);
        ASSERT_GT(outline.size(), 5u);
        if (c.shift != 0)
            EXPECT_LT(outline.begin()->first, 0) << "the outline does not reach left of the origin";

        const QString out = dir + QStringLiteral("/made%1-%2.ttf").arg(c.shift).arg(c.code);
        const programrun::ProgramRun run = programrun::Run(
            programrun::GlyphTool(),
            {QStringLiteral("bitmap-from-outline"), font, QStringLiteral("U+%1").arg(c.code, 4, 16, QLatin1Char('0')), out});
        ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
        const Pixels made = BitmapPixels(out, glyph, 12);

        // The same pixels, but for a few whose coverage lies near the threshold
        // (another rasteriser may round them the other way); in the same place.
        Pixels differing;
        std::set_symmetric_difference(made.begin(), made.end(), outline.begin(), outline.end(),
                                      std::inserter(differing, differing.end()));
        EXPECT_LE(differing.size() * 20, outline.size()) << differing.size() << " of " << outline.size() << " differ";
        const auto [mx, my] = Centre(made);
        const auto [ox, oy] = Centre(outline);
        EXPECT_NEAR(mx, ox, 0.25);
        EXPECT_NEAR(my, oy, 0.25);

        const fontwrite::OtsResult ots = fontwrite::RunOts(out);
        EXPECT_EQ(ots.exitCode, 0) << ots.output;
    }
}

} // namespace
