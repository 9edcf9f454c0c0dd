// The whole program on a virtual display: 表示 > ビットマップフォントを表示 opened by its
// keys on a copy of AR PL UMing's first member that the program takes for its own (it
// carries the program's hinting tables), the 16-pixel strike chosen in the strike list,
// pixels drawn with the pen by mouse clicks, Ctrl+S; FreeType reads the drawn pixels
// back from the saved file. The pixel editor is found in the screenshots by its grid:
// equally long runs of the grid's grey, one per grid line. The screens are kept in
// test-artifacts/ (embeddedbitmap_*.png) to be looked at. A font another program made
// is saved from the bitmap window too, and each kind of window on it closes as the
// font's last window (asking first) or not, reached through the Window menu and the
// keys that step through the windows.

#include "bitmapfontbuilder.h"
#include "fontwritechecks.h"
#include "ipafonts.h"
#include "randomgestures.h"
#include "require.h"
#include "testenv.h"
#include "virtualdisplay.h"

#include "platform/settingsstore.h"
#include "waitallowance.h"

#include <QFile>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>

#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <functional>
#include <iostream>
#include <map>
#include <optional>
#include <set>
#include <vector>

namespace {

const QString kUmingCollection = QStringLiteral("/usr/share/fonts/truetype/arphic/uming.ttc");
const QString kZenHeiCollection = QStringLiteral("/usr/share/fonts/truetype/wqy/wqy-zenhei.ttc");
constexpr QRgb kGridGrey = 0xFF808080;
// How far right of the grid the random gestures reach (over the tool bar).
constexpr int kToolBarReach = 120;

// The pixel editor's grid on the screen: its outer lines and its cell size.
struct KvScreenGrid {
    QRect bounds;   // from the first grid line to the last, both included
    int cells = 0;
    int cell = 0;
    QPoint CellCentre(int column, int row) const
    {
        return bounds.topLeft() + QPoint(column * cell + cell / 2, row * cell + cell / 2);
    }
};

// The horizontal grid lines: runs of the grid's grey at least 100 pixels long that
// start at one x with one length. The grid has `cells` + 1 of them (the baseline's
// line is blue and dotted), evenly spaced.
std::optional<KvScreenGrid> FindScreenGrid(const QImage& image, int cells)
{
    std::map<std::pair<int, int>, std::vector<int>> runs;   // (x, length) -> rows
    for (int y = 0; y < image.height(); ++y) {
        int x = 0;
        while (x < image.width()) {
            if (image.pixel(x, y) != kGridGrey) {
                ++x;
                continue;
            }
            const int start = x;
            while (x < image.width() && image.pixel(x, y) == kGridGrey)
                ++x;
            if (x - start >= 100)
                runs[{start, x - start}].push_back(y);
        }
    }
    for (const auto& [key, rows] : runs) {
        const int length = key.second - 1;
        if (int(rows.size()) < cells || length % cells != 0)
            continue;
        const int cell = length / cells;
        if (rows.back() - rows.front() != length)
            continue;
        KvScreenGrid grid;
        grid.bounds = QRect(key.first, rows.front(), length + 1, length + 1);
        grid.cells = cells;
        grid.cell = cell;
        return grid;
    }
    return std::nullopt;
}

// A grid of `columns` x `rows` cells: runs of the grid's grey as wide as the grid
// (the red width line may cross them), rows + 1 of them (one may be the baseline's
// blue), evenly spaced.
std::optional<KvScreenGrid> FindScreenGrid(const QImage& image, int columns, int rows)
{
    const auto onLine = [&](int x, int y) {
        const QRgb p = image.pixel(x, y);
        return p == kGridGrey || (p == 0xFFFF0000 && x > 0 && image.pixel(x - 1, y) == kGridGrey);
    };
    std::map<std::pair<int, int>, std::vector<int>> runs;   // (x, length) -> rows
    for (int y = 0; y < image.height(); ++y) {
        int x = 0;
        while (x < image.width()) {
            if (image.pixel(x, y) != kGridGrey) {
                ++x;
                continue;
            }
            const int start = x;
            while (x < image.width() && onLine(x, y))
                ++x;
            if (x - start >= 100)
                runs[{start, x - start}].push_back(y);
        }
    }
    for (const auto& [key, lines] : runs) {
        const int length = key.second - 1;
        if (int(lines.size()) < rows || length % columns != 0)
            continue;
        const int cell = length / columns;
        if (lines.back() - lines.front() != rows * cell)
            continue;
        KvScreenGrid grid;
        grid.bounds = QRect(key.first, lines.front(), length + 1, rows * cell + 1);
        grid.cells = columns;
        grid.cell = cell;
        return grid;
    }
    return std::nullopt;
}

// FreeType's monochrome image of the glyph in the strike, placed into the strike's
// square box below the row the editor draws the baseline under (14 of 16 pixels):
// one flag per pixel.
std::vector<bool> FreeTypeStrikeBox(const QString& path, uint32_t code, int ppem, int ascent)
{
    std::vector<bool> box;
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0)
        return box;
    FT_Face face = nullptr;
    if (FT_New_Face(library, QFile::encodeName(path).constData(), 0, &face) == 0) {
        for (int i = 0; i < face->num_fixed_sizes; ++i) {
            if (face->available_sizes[i].y_ppem >> 6 != ppem || FT_Select_Size(face, i) != 0)
                continue;
            const FT_UInt glyph = FT_Get_Char_Index(face, code);
            if (glyph != 0
                && FT_Load_Glyph(face, glyph, FT_LOAD_MONOCHROME | FT_LOAD_TARGET_MONO | FT_LOAD_SBITS_ONLY | FT_LOAD_RENDER)
                       == 0) {
                const FT_Bitmap& b = face->glyph->bitmap;
                box.assign(size_t(ppem) * ppem, false);
                for (int r = 0; r < int(b.rows); ++r)
                    for (int c = 0; c < int(b.width); ++c) {
                        const int y = ascent - face->glyph->bitmap_top + r, x = face->glyph->bitmap_left + c;
                        if (((b.buffer[ptrdiff_t(r) * b.pitch + c / 8] >> (7 - c % 8)) & 1) && x >= 0 && y >= 0
                            && x < ppem && y < ppem)
                            box[size_t(y) * ppem + x] = true;
                    }
            }
            break;
        }
        FT_Done_Face(face);
    }
    FT_Done_FreeType(library);
    return box;
}

class EmbeddedBitmapProgram : public KvVirtualDisplayTest {
protected:
    std::string Windows() const { return "windows:\n" + m_display.ProgramWindowTitles().toStdString(); }

    // A copy of AR PL UMing's first member cut down to 漢 with its six strikes (11 to
    // 16 pixels), carrying the hinting programs of a font the program made; empty when
    // it could not be made.
    static QString MakeOwnUmingFont()
    {
        const QString dir = testenv::MakeTempDir(QStringLiteral("embprogram"));
        const QString own = dir + QStringLiteral("/own.ttf");
        int exit = -1;
        const QString made = fontwrite::RunForOutput(
            testenv::BinaryDir() + QStringLiteral("/tools/glyphtool/glyphtool"),
            {QStringLiteral("copy"), QStringLiteral("--range"), QStringLiteral("41-41"), ipafonts::kIpaexGothic, own},
            &exit);
        EXPECT_EQ(exit, 0) << made.toStdString();
        const QString font = dir + QStringLiteral("/uming.ttf");
        fontwrite::RunForOutput(fontwrite::kPython,
                                {testenv::SourceDir() + QStringLiteral("/tests/document/batchcopy_bitmaps.py"),
                                 QStringLiteral("make"), kUmingCollection, QStringLiteral("0"), own, font,
                                 QStringLiteral("6F22")});
        return exit == 0 && QFile::exists(font) ? font : QString();
    }

    // A member of a collection cut down by fontTools to the characters given (Unicode
    // values in hexadecimal, separated by commas) with its strikes: a font the program did not make
    // (none of its hinting tables); empty when it could not be made.
    static QString MakeForeignFont(const QString& collection, int member, const QString& unicodes,
                                   const QString& path)
    {
        int exit = -1;
        const QString output = fontwrite::RunForOutput(
            fontwrite::kPython,
            {QStringLiteral("-c"),
             QStringLiteral("import sys\n"
                            "from fontTools.ttLib import TTFont\n"
                            "from fontTools import subset\n"
                            "font = TTFont(sys.argv[1], fontNumber=int(sys.argv[2]))\n"
                            "options = subset.Options()\n"
                            "options.drop_tables = [t for t in options.drop_tables if t not in ('EBLC', 'EBDT')]"
                            " + ['BDF ', 'FFTM']\n"
                            "options.name_IDs = ['*']\n"
                            "options.name_languages = ['*']\n"
                            "options.notdef_outline = True\n"
                            "s = subset.Subsetter(options)\n"
                            "s.populate(unicodes=[int(u, 16) for u in sys.argv[3].split(',')])\n"
                            "s.subset(font)\n"
                            "assert 'EBLC' in font and 'fpgm' not in font\n"
                            "font.save(sys.argv[4])\n"),
             collection, QString::number(member), unicodes, path},
            &exit);
        EXPECT_EQ(exit, 0) << output.toStdString();
        return exit == 0 && QFile::exists(path) ? path : QString();
    }

    // AR PL UMing's first member cut down to あ, 字 and 漢 with its six strikes.
    static QString MakeForeignUmingFont(const QString& path)
    {
        return MakeForeignFont(kUmingCollection, 0, QStringLiteral("3042,5B57,6F22"), path);
    }

    // WenQuanYi Zen Hei's bitmap member cut down to あ with its five strikes (12 to 16
    // pixels).
    static QString MakeForeignZenHeiFont(const QString& path)
    {
        return MakeForeignFont(kZenHeiCollection, 2, QStringLiteral("3042"), path);
    }

    static QByteArray Bytes(const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // Whether a screenshot shows a pixel editor's grid (of any strike).
    bool GridShown(const QString& name) const
    {
        const QImage image(m_display.Screenshot(name));
        for (int cells = 11; cells <= 16; ++cells) {
            if (FindScreenGrid(image, cells))
                return true;
        }
        return false;
    }

    // The question a closing window asks is the one window titled just "Kanvel" while
    // the main window names the font.
    QString WaitForQuestion(int timeoutMs = 10000) const
    {
        return m_display.WaitForWindow(QStringLiteral("^Kanvel$"), timeoutMs);
    }

    // Screenshots until the editor's grid of `cells` shows.
    std::optional<KvScreenGrid> WaitForGrid(int cells, const QString& name, QImage* shot = nullptr)
    {
        std::optional<KvScreenGrid> grid;
        KvVirtualDisplay::WaitUntil(
            [&] {
                QImage image(m_display.Screenshot(name));
                if (image.isNull())
                    return false;
                grid = FindScreenGrid(image, cells);
                if (shot)
                    *shot = image;
                return grid.has_value();
            },
            20000, 300);
        return grid;
    }
};

} // namespace

TEST_F(EmbeddedBitmapProgram, PixelsDrawnWithThePenAreSavedByCtrlSAndReadBackByFreeType)
{
    KV_REQUIRE(QFile::exists(kUmingCollection)) << "AR PL UMing is not installed (fonts-arphic-uming)";
    KV_REQUIRE(QFile::exists(ipafonts::kIpaexGothic)) << "IPAex Gothic is not installed";
    KV_REQUIRE(fontwrite::CheckersInstalled()) << "fontTools or ots-sanitize is missing";

    const QString font = MakeOwnUmingFont();
    ASSERT_FALSE(font.isEmpty());
    const std::vector<bool> before = FreeTypeStrikeBox(font, 0x6F22, 16, 14);
    ASSERT_EQ(before.size(), 256u);

    // One row per strike, each saved as drawn.
    m_display.InProgramHome(
        [] { RegWriteDWORD(QStringLiteral("Debug"), QStringLiteral("EmbeddedBitmapSeparately"), 1); });
    ASSERT_TRUE(m_display.StartProgram({font}));
    const QString main = m_display.WaitForMainWindow();
    ASSERT_FALSE(main.isEmpty()) << Windows();
    QThread::msleep(1000);

    // 表示(&V) > ビットマップフォントを表示(&B): the window opens on the 11-pixel strike.
    ASSERT_TRUE(m_display.Keys({QStringLiteral("alt+v"), QStringLiteral("b")}));
    std::optional<KvScreenGrid> grid = WaitForGrid(11, QStringLiteral("embeddedbitmap_opened"));
    ASSERT_TRUE(grid.has_value()) << "no pixel editor of 11 cells; " << Windows();

    // The strike list lies left of the editor: a click on its first row gives it the
    // keys, End chooses the 16-pixel strike.
    ASSERT_TRUE(m_display.Click(grid->bounds.topLeft() + QPoint(-50, 20)));
    QThread::msleep(300);
    ASSERT_TRUE(m_display.Keys({QStringLiteral("End")}));
    QImage shot;
    grid = WaitForGrid(16, QStringLiteral("embeddedbitmap_strike16"), &shot);
    ASSERT_TRUE(grid.has_value()) << "no pixel editor of 16 cells; " << Windows();

    // The grid on the screen shows the strike's bitmap as FreeType reads it.
    for (int row = 0; row < 16; ++row)
        for (int column = 0; column < 16; ++column)
            EXPECT_EQ(qGray(shot.pixel(grid->CellCentre(column, row))) < 64, bool(before[size_t(row) * 16 + column]))
                << column << "," << row;

    // ツール(&T) > ペン, then a click on three white cells inside the glyph.
    ASSERT_TRUE(m_display.Keys({QStringLiteral("alt+t"), QStringLiteral("Down"), QStringLiteral("Return")}));
    QThread::msleep(500);
    std::vector<QPoint> drawn;
    for (int row = 2; row < 13 && drawn.size() < 3; row += 3)
        for (int column = 2; column < 13 && drawn.size() < 3; column += 4)
            if (!before[size_t(row) * 16 + column])
                drawn.push_back({column, row});
    ASSERT_EQ(drawn.size(), 3u);
    for (const QPoint& cell : drawn) {
        ASSERT_TRUE(m_display.Click(grid->CellCentre(cell.x(), cell.y())));
        QThread::msleep(200);
    }
    const QImage edited = m_display.SettledRegion(grid->bounds, QStringLiteral("embeddedbitmap_drawn"), [&](const QImage& part) {
        for (const QPoint& cell : drawn)
            if (qGray(part.pixel(grid->CellCentre(cell.x(), cell.y()) - grid->bounds.topLeft())) >= 64)
                return false;
        return true;
    });
    for (const QPoint& cell : drawn)
        EXPECT_LT(qGray(edited.pixel(grid->CellCentre(cell.x(), cell.y()) - grid->bounds.topLeft())), 64)
            << cell.x() << "," << cell.y();

    // Ctrl+S writes the font; FreeType reads the three pixels and the rest as before.
    const QByteArray unsaved = [&] {
        QFile f(font);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    ASSERT_TRUE(m_display.Keys({QStringLiteral("ctrl+s")}));
    const bool written = KvVirtualDisplay::WaitUntil(
        [&] {
            QFile f(font);
            return f.open(QIODevice::ReadOnly) && f.readAll() != unsaved;
        },
        20000);
    ASSERT_TRUE(written) << "the font was not saved; " << Windows();
    QThread::msleep(500);
    std::vector<bool> expected = before;
    for (const QPoint& cell : drawn)
        expected[size_t(cell.y()) * 16 + cell.x()] = true;
    EXPECT_EQ(FreeTypeStrikeBox(font, 0x6F22, 16, 14), expected);
    const fontwrite::OtsResult ots = fontwrite::RunOts(font);
    EXPECT_EQ(ots.exitCode, 0) << ots.output;
    EXPECT_FALSE(m_display.Screenshot(QStringLiteral("embeddedbitmap_saved")).isEmpty());
}

// Random clicks, drags, double clicks and keys over the strike list, the pixel grid and
// the tool bar beside it: the program keeps running. A short run here; a long one by
// hand with KANVEL_RANDOM_RUN_SECONDS.
TEST_F(EmbeddedBitmapProgram, RandomGesturesOverThePixelEditorKeepTheProgramRunning)
{
    KV_REQUIRE(QFile::exists(kUmingCollection)) << "AR PL UMing is not installed (fonts-arphic-uming)";
    KV_REQUIRE(QFile::exists(ipafonts::kIpaexGothic)) << "IPAex Gothic is not installed";
    KV_REQUIRE(fontwrite::CheckersInstalled()) << "fontTools or ots-sanitize is missing";
    const QString font = MakeOwnUmingFont();
    ASSERT_FALSE(font.isEmpty());
    ASSERT_TRUE(m_display.StartProgram({font}));
    const QString main = m_display.WaitForMainWindow();
    ASSERT_FALSE(main.isEmpty()) << Windows();
    QThread::msleep(1000);
    ASSERT_TRUE(m_display.Keys({QStringLiteral("alt+v"), QStringLiteral("b")}));
    const std::optional<KvScreenGrid> grid = WaitForGrid(11, QStringLiteral("embeddedbitmap_random_before"));
    ASSERT_TRUE(grid.has_value()) << "no pixel editor of 11 cells; " << Windows();
    // From the strike list left of the grid to the tool bar right of it.
    const QRect region = grid->bounds.adjusted(-60, -8, kToolBarReach, 8);
    KvRandomGestures gestures(m_display, region,
                              {QStringLiteral("Escape"), QStringLiteral("Delete"), QStringLiteral("ctrl+z"),
                               QStringLiteral("ctrl+y"), QStringLiteral("ctrl+a"), QStringLiteral("ctrl+c"),
                               QStringLiteral("ctrl+v"), QStringLiteral("ctrl+x"), QStringLiteral("Up"),
                               QStringLiteral("Down"), QStringLiteral("Home"), QStringLiteral("End")});
    EXPECT_TRUE(gestures.Run(KvRandomGestures::Seconds(20))) << gestures.Log();
    std::cout << gestures.Log() << std::endl;
    EXPECT_FALSE(m_display.Screenshot(QStringLiteral("embeddedbitmap_random_after")).isEmpty());
}

// A font another program made, in one run: pixels drawn in the bitmap window and saved
// there with Ctrl+S (FreeType reads them back); the Window menu names the windows and
// leads back to the outline window, Ctrl+F6 to the bitmap window, whose Ctrl+F4 closes
// it without a question (the font keeps its outline window); Ctrl+Tab and Ctrl+F4 close
// the outline window, the font's last, which asks: キャンセル keeps every window, はい
// saves and the font goes with its windows and its character table. Reopened from the
// recent list, edited, another font opened (in another instance): 全終了 there ends
// that instance, and this one asks once more before it ends; いいえ leaves the file as
// saved. The main window carries
// the program's icon (embeddedbitmap_foreign_*.png: the child windows carry it too).
TEST_F(EmbeddedBitmapProgram, AForeignFontIsSavedFromTheBitmapWindowAndItsLastWindowAsksBeforeItGoes)
{
    KV_REQUIRE(QFile::exists(kUmingCollection)) << "AR PL UMing is not installed (fonts-arphic-uming)";
    KV_REQUIRE(fontwrite::CheckersInstalled()) << "fontTools or ots-sanitize is missing";
    const QString xprop = QStandardPaths::findExecutable(QStringLiteral("xprop"));
    KV_REQUIRE(!xprop.isEmpty()) << "xprop is missing (x11-utils)";
    const QString dir = testenv::MakeTempDir(QStringLiteral("foreignemb"));
    const QString font = MakeForeignUmingFont(dir + QStringLiteral("/uming.ttf"));
    ASSERT_FALSE(font.isEmpty());
    const QString other = dir + QStringLiteral("/other.ttf");
    ASSERT_TRUE(QFile::copy(font, other));
    const std::vector<bool> original = FreeTypeStrikeBox(font, 0x3042, 16, 14);
    ASSERT_EQ(original.size(), 256u);

    // A window manager: the character table, the questions and the other instance are
    // windows of their own, brought forward as a desktop does.
    ASSERT_TRUE(m_display.StartWindowManager());
    ASSERT_TRUE(m_display.StartProgram({font}));
    const QString main = m_display.WaitForMainWindow();
    ASSERT_FALSE(main.isEmpty()) << Windows();
    QThread::msleep(1000);
    {
        // The icon the desktop shows for it (the first size: width, height, then ARGB
        // rows): the program's blue tile at the left middle, not the toolkit's logo,
        // which the child windows show too when the program has none.
        QProcess icon;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), m_display.Display());
        icon.setProcessEnvironment(env);
        icon.start(xprop, {QStringLiteral("-notype"), QStringLiteral("-id"), main, QStringLiteral("32c"),
                           QStringLiteral("_NET_WM_ICON")});
        ASSERT_TRUE(icon.waitForFinished(testenv::Allowing(10000)));
        const QString text = QString::fromLatin1(icon.readAllStandardOutput());
        const QStringList values = text.section(QLatin1Char('='), 1).split(QLatin1Char(','));
        ASSERT_GT(values.size(), 2) << text.toStdString();
        const int width = values[0].trimmed().toInt(), height = values[1].trimmed().toInt();
        const qsizetype at = 2 + qsizetype(height / 2) * width + width * 12 / 100;
        ASSERT_LT(at, values.size()) << text.left(200).toStdString();
        EXPECT_EQ(values[at].trimmed().toUInt() & 0xFFFFFFu, 0x1F4E9Au) << "not the program's icon";
    }

    // 表示 > ビットマップフォントを表示, the 16-pixel strike, the pen.
    ASSERT_TRUE(m_display.Keys({QStringLiteral("alt+v"), QStringLiteral("b")}));
    std::optional<KvScreenGrid> grid = WaitForGrid(11, QStringLiteral("embeddedbitmap_foreign_opened"));
    ASSERT_TRUE(grid.has_value()) << "no pixel editor of 11 cells; " << Windows();
    ASSERT_TRUE(m_display.Click(grid->bounds.topLeft() + QPoint(-50, 20)));
    QThread::msleep(300);
    ASSERT_TRUE(m_display.Keys({QStringLiteral("End")}));
    QImage shot;
    grid = WaitForGrid(16, QStringLiteral("embeddedbitmap_foreign_strike16"), &shot);
    ASSERT_TRUE(grid.has_value()) << "no pixel editor of 16 cells; " << Windows();
    for (int row = 0; row < 16; ++row)
        for (int column = 0; column < 16; ++column)
            ASSERT_EQ(qGray(shot.pixel(grid->CellCentre(column, row))) < 64, bool(original[size_t(row) * 16 + column]))
                << "the editor does not show あ as FreeType reads it: " << column << "," << row;
    ASSERT_TRUE(m_display.Keys({QStringLiteral("alt+t"), QStringLiteral("Down"), QStringLiteral("Return")}));
    QThread::msleep(500);
    std::vector<QPoint> white;
    for (int row = 3; row < 13 && white.size() < 2; row += 2)
        for (int column = 3; column < 13 && white.size() < 2; column += 3)
            if (!original[size_t(row) * 16 + column])
                white.push_back({column, row});
    ASSERT_EQ(white.size(), 2u);
    const auto draw = [&](const QPoint& cell, const QString& name) {
        ASSERT_TRUE(m_display.Click(grid->CellCentre(cell.x(), cell.y())));
        m_display.SettledRegion(grid->bounds, name, [&](const QImage& part) {
            return qGray(part.pixel(grid->CellCentre(cell.x(), cell.y()) - grid->bounds.topLeft())) < 64;
        });
    };
    std::vector<bool> expected = original;
    const auto inked = [&](const QPoint& cell) { expected[size_t(cell.y()) * 16 + cell.x()] = true; };

    // Ctrl+S in the bitmap window saves the font, as the outline window's does.
    draw(white[0], QStringLiteral("embeddedbitmap_foreign_drawn"));
    const QByteArray unsaved = Bytes(font);
    ASSERT_TRUE(m_display.Keys({QStringLiteral("ctrl+s")}));
    ASSERT_TRUE(KvVirtualDisplay::WaitUntil([&] { return Bytes(font) != unsaved; }, 20000))
        << "Ctrl+S in the bitmap window did not save; " << Windows();
    QThread::msleep(500);
    inked(white[0]);
    EXPECT_EQ(FreeTypeStrikeBox(font, 0x3042, 16, 14), expected);
    const QByteArray saved = Bytes(font);

    // One more pixel, not saved. ウィンドウ > 1 is the outline window, Ctrl+F6 leads to
    // the bitmap window again, and Ctrl+F4 closes that one without a question.
    draw(white[1], QStringLiteral("embeddedbitmap_foreign_drawn2"));
    ASSERT_TRUE(m_display.Keys({QStringLiteral("alt+w")}));
    QThread::msleep(500);
    EXPECT_FALSE(m_display.Screenshot(QStringLiteral("embeddedbitmap_foreign_window_menu")).isEmpty());
    ASSERT_TRUE(m_display.Keys({QStringLiteral("1")}));
    QThread::msleep(300);
    ASSERT_TRUE(m_display.Keys({QStringLiteral("ctrl+F6")}));
    QThread::msleep(300);
    ASSERT_TRUE(m_display.Keys({QStringLiteral("ctrl+F4")}));
    EXPECT_TRUE(KvVirtualDisplay::WaitUntil([&] { return !GridShown(QStringLiteral("embeddedbitmap_foreign_bitmap_closed")); },
                                            10000, 300))
        << "the bitmap window did not close; " << Windows();
    EXPECT_TRUE(m_display.ProgramWindows(QStringLiteral("^Kanvel$")).isEmpty()) << "a question; " << Windows();
    EXPECT_EQ(Bytes(font), saved);

    // The bitmap window and the character table again; Ctrl+Tab goes to the outline
    // window, whose Ctrl+F4 asks: the font would have no window left.
    ASSERT_TRUE(m_display.Keys({QStringLiteral("alt+v"), QStringLiteral("b")}));
    ASSERT_TRUE(WaitForGrid(11, QStringLiteral("embeddedbitmap_foreign_reopened")).has_value()) << Windows();
    ASSERT_TRUE(m_display.Keys({QStringLiteral("ctrl+Tab")}));
    QThread::msleep(300);
    ASSERT_TRUE(m_display.Keys({QStringLiteral("alt+v"), QStringLiteral("h")}));
    ASSERT_FALSE(m_display.WaitForWindow(QStringLiteral(" - 文字一覧")).isEmpty()) << Windows();
    QThread::msleep(500);
    m_display.Focus(main);
    ASSERT_TRUE(m_display.Keys({QStringLiteral("ctrl+F4")}));
    ASSERT_FALSE(WaitForQuestion().isEmpty()) << "closing the font's last window asked nothing; " << Windows();
    EXPECT_FALSE(m_display.Screenshot(QStringLiteral("embeddedbitmap_foreign_question")).isEmpty());
    // キャンセル: every window stays.
    ASSERT_TRUE(m_display.Keys({QStringLiteral("Escape")}));
    ASSERT_TRUE(m_display.WaitForWindowGone(QStringLiteral("^Kanvel$"))) << Windows();
    QThread::msleep(500);
    EXPECT_TRUE(GridShown(QStringLiteral("embeddedbitmap_foreign_kept"))) << Windows();
    EXPECT_FALSE(m_display.ProgramWindows(QStringLiteral(" - 文字一覧")).isEmpty()) << Windows();
    // はい: saved, and nothing of the font is left.
    m_display.Focus(main);
    ASSERT_TRUE(m_display.Keys({QStringLiteral("ctrl+F4")}));
    ASSERT_FALSE(WaitForQuestion().isEmpty()) << Windows();
    ASSERT_TRUE(m_display.Keys({QStringLiteral("alt+y")}));
    EXPECT_TRUE(KvVirtualDisplay::WaitUntil([&] { return m_display.WindowTitle(main) == QStringLiteral("Kanvel"); }, 20000))
        << Windows();
    EXPECT_TRUE(m_display.WaitForWindowGone(QStringLiteral(" - 文字一覧"))) << Windows();
    EXPECT_FALSE(GridShown(QStringLiteral("embeddedbitmap_foreign_closed")));
    inked(white[1]);
    EXPECT_EQ(FreeTypeStrikeBox(font, 0x3042, 16, 14), expected);
    const fontwrite::OtsResult ots = fontwrite::RunOts(font);
    EXPECT_EQ(ots.exitCode, 0) << ots.output;
    const QByteArray closed = Bytes(font);

    // ファイル > 1 (the recent list) opens it again, in a window.
    m_display.Focus(main);
    ASSERT_TRUE(m_display.Keys({QStringLiteral("alt+f"), QStringLiteral("1")}));
    ASSERT_TRUE(KvVirtualDisplay::WaitUntil(
        [&] { return m_display.WindowTitle(main).contains(QStringLiteral("uming.ttf")); }, 20000))
        << "the font did not open again; " << Windows();
    // The character table comes back with it, as it was open when the font went.
    ASSERT_FALSE(m_display.WaitForWindow(QStringLiteral(" - 文字一覧")).isEmpty()) << Windows();
    QThread::msleep(500);
    m_display.Focus(main);
    // Its outline edited; another font opened goes to another instance, which is quit.
    ASSERT_TRUE(m_display.Keys({QStringLiteral("ctrl+a"), QStringLiteral("Delete")}));
    QThread::msleep(500);
    ASSERT_TRUE(m_display.Keys({QStringLiteral("ctrl+o")}));
    QThread::msleep(1500);
    ASSERT_TRUE(m_display.Type(other));
    ASSERT_TRUE(m_display.Keys({QStringLiteral("Return")}));
    const auto otherWindows = [&] {
        return m_display
            .Xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
                      QStringLiteral("other\\.ttf\\] - Kanvel$")})
            .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    };
    ASSERT_TRUE(KvVirtualDisplay::WaitUntil([&] { return !otherWindows().isEmpty(); }, 30000))
        << "no other instance; " << Windows();
    QThread::msleep(1000);

    // ファイル > 全終了 there: that instance ends, and this one asks about its edit
    // before it does; いいえ leaves the file as it was saved.
    m_display.Focus(otherWindows().front());
    ASSERT_TRUE(m_display.Keys({QStringLiteral("alt+f"), QStringLiteral("q")}));
    ASSERT_TRUE(KvVirtualDisplay::WaitUntil([&] { return otherWindows().isEmpty(); }, 20000));
    const QString question = WaitForQuestion();
    ASSERT_FALSE(question.isEmpty()) << "quitting asked nothing; " << Windows();
    EXPECT_TRUE(m_display.ProgramRunning());
    m_display.Focus(question);
    ASSERT_TRUE(m_display.Keys({QStringLiteral("alt+n")}));
    ASSERT_TRUE(m_display.WaitForProgramEnd(20000)) << Windows();
    EXPECT_EQ(Bytes(font), closed);
}

// あ of WenQuanYi Zen Hei's bitmap member at 12 pixels is an image 9 pixels wide from
// column 1 of the box. ツール > アウトラインから作成 inks column 10, the pen a pixel in
// column 11; Ctrl+S saves every cell the editor shows black, as FreeType reads the file,
// and the saved font passes the sanitiser.
TEST_F(EmbeddedBitmapProgram, InkBesideTheImageOfAForeignStrikeIsSavedAsShown)
{
    KV_REQUIRE(QFile::exists(kZenHeiCollection)) << "WenQuanYi Zen Hei is not installed (fonts-wqy-zenhei)";
    KV_REQUIRE(fontwrite::CheckersInstalled()) << "fontTools or ots-sanitize is missing";
    const QString font = MakeForeignZenHeiFont(testenv::MakeTempDir(QStringLiteral("zenheiemb")) + QStringLiteral("/zenhei.ttf"));
    ASSERT_FALSE(font.isEmpty());
    // The box's baseline at 12 pixels lies under row 10.
    const std::vector<bool> original = FreeTypeStrikeBox(font, 0x3042, 12, 10);
    ASSERT_EQ(original.size(), 144u);
    const auto inkInColumn = [](const std::vector<bool>& cells, int column) {
        for (int row = 0; row < 12; ++row)
            if (cells[size_t(row) * 12 + column])
                return true;
        return false;
    };
    ASSERT_FALSE(inkInColumn(original, 0));
    ASSERT_FALSE(inkInColumn(original, 10));
    ASSERT_FALSE(inkInColumn(original, 11));

    ASSERT_TRUE(m_display.StartWindowManager());
    ASSERT_TRUE(m_display.StartProgram({font}));
    const QString main = m_display.WaitForMainWindow();
    ASSERT_FALSE(main.isEmpty()) << Windows();
    QThread::msleep(1000);
    // 表示 > ビットマップフォントを表示: the 12-pixel strike shows あ as FreeType reads it.
    ASSERT_TRUE(m_display.Keys({QStringLiteral("alt+v"), QStringLiteral("b")}));
    QImage shot;
    const std::optional<KvScreenGrid> grid = WaitForGrid(12, QStringLiteral("embeddedbitmap_zenhei_opened"), &shot);
    ASSERT_TRUE(grid.has_value()) << "no pixel editor of 12 cells; " << Windows();
    const auto shown = [&](const QImage& image) {
        std::vector<bool> cells;
        for (int row = 0; row < 12; ++row)
            for (int column = 0; column < 12; ++column)
                cells.push_back(qGray(image.pixel(grid->CellCentre(column, row))) < 64);
        return cells;
    };
    ASSERT_EQ(shown(shot), original) << "the editor does not show あ as FreeType reads it";

    // ツール > アウトラインから作成 (the last item but one), its dialog accepted as offered.
    ASSERT_TRUE(m_display.Keys({QStringLiteral("alt+t"), QStringLiteral("Up"), QStringLiteral("Up"),
                                QStringLiteral("Return")}));
    const QString dialog = m_display.WaitForWindow(QStringLiteral("^アウトラインから作成$"), 10000);
    ASSERT_FALSE(dialog.isEmpty()) << Windows();
    m_display.Focus(dialog);
    ASSERT_TRUE(m_display.Keys({QStringLiteral("Return")}));
    ASSERT_TRUE(m_display.WaitForWindowGone(QStringLiteral("^アウトラインから作成$"))) << Windows();
    QThread::msleep(500);
    const QImage made = m_display.SettledRegion(grid->bounds, QStringLiteral("embeddedbitmap_zenhei_made"));
    std::vector<bool> fromOutline;
    for (int row = 0; row < 12; ++row)
        for (int column = 0; column < 12; ++column)
            fromOutline.push_back(qGray(made.pixel(grid->CellCentre(column, row) - grid->bounds.topLeft())) < 64);
    ASSERT_TRUE(inkInColumn(fromOutline, 10)) << "the outline inks nothing in column 10";

    // ツール > ペン, a click on a white cell of column 11.
    ASSERT_TRUE(m_display.Keys({QStringLiteral("alt+t"), QStringLiteral("Down"), QStringLiteral("Return")}));
    QThread::msleep(500);
    int penRow = 0;
    while (penRow < 12 && fromOutline[size_t(penRow) * 12 + 11])
        ++penRow;
    ASSERT_LT(penRow, 12);
    ASSERT_TRUE(m_display.Click(grid->CellCentre(11, penRow)));
    m_display.SettledRegion(grid->bounds, QStringLiteral("embeddedbitmap_zenhei_drawn"), [&](const QImage& part) {
        return qGray(part.pixel(grid->CellCentre(11, penRow) - grid->bounds.topLeft())) < 64;
    });
    const std::vector<bool> drawn = shown(QImage(m_display.Screenshot(QStringLiteral("embeddedbitmap_zenhei_before_save"))));
    ASSERT_TRUE(drawn[size_t(penRow) * 12 + 11]);
    ASSERT_TRUE(inkInColumn(drawn, 10));

    // Ctrl+S: FreeType draws from the saved strike every cell the editor showed black.
    const QByteArray unsaved = Bytes(font);
    ASSERT_TRUE(m_display.Keys({QStringLiteral("ctrl+s")}));
    ASSERT_TRUE(KvVirtualDisplay::WaitUntil([&] { return Bytes(font) != unsaved; }, 20000))
        << "Ctrl+S did not save; " << Windows();
    QThread::msleep(500);
    EXPECT_EQ(FreeTypeStrikeBox(font, 0x3042, 12, 10), drawn);
    // The editor shows the same cells after the save.
    EXPECT_EQ(shown(QImage(m_display.Screenshot(QStringLiteral("embeddedbitmap_zenhei_saved")))), drawn);
    const fontwrite::OtsResult ots = fontwrite::RunOts(font);
    EXPECT_EQ(ots.exitCode, 0) << ots.output;
}

// WenQuanYi Zen Hei Sharp cut down to Å: at 12 pixels its image is 7 x 12 from 12
// pixels above the baseline down to it, two rows above the strike's square (10 above,
// 2 below). The editor shows it in a box grown by those rows, 12 x 14 cells, with the
// dotted baseline under row 12 and Å's feet on it. The pen draws a cell in the box's
// bottom row (two rows under the baseline) and one in its top row; after Ctrl+S
// fontTools reads both where they were drawn from the origin, and the rest of Å as it
// was.
TEST_F(EmbeddedBitmapProgram, PixelsDrawnAboveTheStrikesSquareAndBelowTheBaselineAreSavedWhereDrawn)
{
    KV_REQUIRE(QFile::exists(kZenHeiCollection)) << "WenQuanYi Zen Hei is not installed (fonts-wqy-zenhei)";
    KV_REQUIRE(fontwrite::CheckersInstalled()) << "fontTools or ots-sanitize is missing";
    const QString font =
        MakeForeignFont(kZenHeiCollection, 2, QStringLiteral("C5"), testenv::MakeTempDir(QStringLiteral("zenheiaring")) + QStringLiteral("/aring.ttf"));
    ASSERT_FALSE(font.isEmpty());

    // Å's pixels at 12 as fontTools reads them: (x, y of the pixel's top edge) from the
    // origin.
    const auto stored = [](const QString& path) {
        int exit = -1;
        const QString text = fontwrite::RunForOutput(
            fontwrite::kPython,
            {QStringLiteral("-c"),
             QStringLiteral("import sys\n"
                            "from fontTools.ttLib import TTFont\n"
                            "f = TTFont(sys.argv[1])\n"
                            "name = f.getBestCmap()[0xC5]\n"
                            "s = [i for i, st in enumerate(f['EBLC'].strikes) if st.bitmapSizeTable.ppemX == 12][0]\n"
                            "g = f['EBDT'].strikeData[s][name]\n"
                            "g.ensureDecompiled()\n"
                            "m = getattr(g, 'metrics', None)\n"
                            "if m is None:\n"
                            "    m = [t for t in f['EBLC'].strikes[s].indexSubTables if name in t.names][0].metrics\n"
                            "x0 = getattr(m, 'horiBearingX', getattr(m, 'BearingX', 0))\n"
                            "y0 = getattr(m, 'horiBearingY', getattr(m, 'BearingY', 0))\n"
                            "bitAligned = type(g).__name__[-1] in '257'\n"
                            "data = g.imageData\n"
                            "for r in range(m.height):\n"
                            "    for c in range(m.width):\n"
                            "        at = r * m.width + c if bitAligned else r * ((m.width + 7) // 8) * 8 + c\n"
                            "        if data[at // 8] & (0x80 >> (at % 8)):\n"
                            "            print(x0 + c, y0 - r)\n"),
             path},
            &exit);
        EXPECT_EQ(exit, 0) << text.toStdString();
        std::set<std::pair<int, int>> pixels;
        for (const QString& line : text.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            const QStringList xy = line.split(QLatin1Char(' '));
            if (xy.size() == 2)
                pixels.insert({xy[0].toInt(), xy[1].toInt()});
        }
        return pixels;
    };
    const std::set<std::pair<int, int>> original = stored(font);
    ASSERT_FALSE(original.empty());
    int top = -100, bottom = 100;
    for (const auto& [x, y] : original) {
        top = std::max(top, y);
        bottom = std::min(bottom, y - 1);
    }
    ASSERT_EQ(top, 12);
    ASSERT_EQ(bottom, 0);   // the feet on the baseline

    ASSERT_TRUE(m_display.StartWindowManager());
    ASSERT_TRUE(m_display.StartProgram({font}));
    const QString main = m_display.WaitForMainWindow();
    ASSERT_FALSE(main.isEmpty()) << Windows();
    QThread::msleep(1000);
    // 表示 > ビットマップフォントを表示: the 12-pixel strike, Å's box of 12 x 14 cells
    // from 12 above the baseline to 2 below it.
    ASSERT_TRUE(m_display.Keys({QStringLiteral("alt+v"), QStringLiteral("b")}));
    std::optional<KvScreenGrid> grid;
    QImage shot;
    KvVirtualDisplay::WaitUntil(
        [&] {
            shot = QImage(m_display.Screenshot(QStringLiteral("embeddedbitmap_aring_opened")));
            grid = shot.isNull() ? std::nullopt : FindScreenGrid(shot, 12, 14);
            return grid.has_value();
        },
        20000, 300);
    ASSERT_TRUE(grid.has_value()) << "no pixel editor of 12 x 14 cells; " << Windows();
    constexpr int kBoxTop = 12;   // the box's top edge above the baseline
    const auto cellOf = [](int x, int y) { return QPoint(x, kBoxTop - y); };
    for (int row = 0; row < 14; ++row)
        for (int column = 0; column < 12; ++column)
            EXPECT_EQ(qGray(shot.pixel(grid->CellCentre(column, row))) < 64,
                      original.count({column, kBoxTop - row}) != 0)
                << "the editor does not show Å where it lies from the origin: cell " << column << "," << row;
    // The dotted blue baseline under row 12, where Å's feet end.
    int blue = 0;
    for (int x = grid->bounds.left(); x < grid->bounds.right(); ++x) {
        const QRgb p = shot.pixel(x, grid->bounds.top() + kBoxTop * grid->cell);
        blue += qBlue(p) > 200 && qRed(p) < 100 && qGreen(p) < 100;
    }
    EXPECT_GT(blue, 0) << "no baseline under row 12";

    // ツール > ペン: a cell of the bottom row (the pixel from 2 to 1 below the
    // baseline) and one of the top row (12 to 11 above it), both white.
    ASSERT_TRUE(m_display.Keys({QStringLiteral("alt+t"), QStringLiteral("Down"), QStringLiteral("Return")}));
    QThread::msleep(500);
    const std::pair<int, int> low{3, -1}, high{10, 12};
    ASSERT_EQ(original.count(low), 0u);
    ASSERT_EQ(original.count(high), 0u);
    for (const auto& [x, y] : {low, high}) {
        const QPoint cell = cellOf(x, y);
        ASSERT_TRUE(m_display.Click(grid->CellCentre(cell.x(), cell.y())));
        m_display.SettledRegion(grid->bounds, QStringLiteral("embeddedbitmap_aring_drawn"), [&](const QImage& part) {
            return qGray(part.pixel(grid->CellCentre(cell.x(), cell.y()) - grid->bounds.topLeft())) < 64;
        });
    }

    // Ctrl+S: both pixels where they were drawn, and Å as it was.
    const QByteArray unsaved = Bytes(font);
    ASSERT_TRUE(m_display.Keys({QStringLiteral("ctrl+s")}));
    ASSERT_TRUE(KvVirtualDisplay::WaitUntil([&] { return Bytes(font) != unsaved; }, 20000))
        << "Ctrl+S did not save; " << Windows();
    QThread::msleep(500);
    std::set<std::pair<int, int>> expected = original;
    expected.insert(low);
    expected.insert(high);
    EXPECT_EQ(stored(font), expected);
    const fontwrite::OtsResult ots = fontwrite::RunOts(font);
    EXPECT_EQ(ots.exitCode, 0) << ots.output;
}

// A font whose first strike has grey levels beside a one-bit strike: the bitmap window
// opens on the grey strike and says in the pixel editor, where the grid would be, that
// it cannot be shown or edited and why, instead of an empty white pane. The one-bit
// strike chosen in the list shows its grid there.
TEST_F(EmbeddedBitmapProgram, AGreyStrikeIsExplainedWhereItsGridWouldBe)
{
    const testfont::Bytes bytes = bitmapfont::Font(bitmapfont::GreyThenMonoStrikes(), 4);
    const QString font = testenv::MakeTempDir(QStringLiteral("embgrey")) + QStringLiteral("/grey.ttf");
    {
        QFile file(font);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(testfont::ToQByteArray(bytes)), qint64(bytes.size()));
    }
    ASSERT_TRUE(m_display.StartProgram({font}));
    const QString main = m_display.WaitForMainWindow();
    ASSERT_FALSE(main.isEmpty()) << Windows();
    QThread::msleep(1000);
    // 表示(&V) > ビットマップフォントを表示(&B) on the character the program opened.
    ASSERT_TRUE(m_display.Keys({QStringLiteral("alt+v"), QStringLiteral("b")}));
    // The strike list's header bands are the one grey of the screen; the first band's
    // top-left corner is the list's.
    std::optional<QPoint> band;
    QImage opened;
    KvVirtualDisplay::WaitUntil(
        [&] {
            opened = QImage(m_display.Screenshot(QStringLiteral("embeddedbitmap_grey_opened")));
            for (int y = 0; y < opened.height() && !band; ++y)
                for (int x = 0; x + 20 < opened.width() && !band; ++x)
                    if (opened.pixel(x, y) == qRgb(198, 198, 198) && opened.pixel(x + 20, y) == qRgb(198, 198, 198))
                        band = QPoint(x, y);
            return band.has_value();
        },
        20000, 300);
    ASSERT_TRUE(band.has_value()) << "no strike list; " << Windows();
    QThread::msleep(500);
    opened = QImage(m_display.Screenshot(QStringLiteral("embeddedbitmap_grey_opened")));
    EXPECT_FALSE(GridShown(QStringLiteral("embeddedbitmap_grey_nogrid"))) << "a grid of the grey strike";

    // The pixel editor lies right of the list (the band's end): its top rows show the
    // reason's text, dark on white.
    int bandEnd = band->x();
    while (bandEnd + 1 < opened.width() && opened.pixel(bandEnd + 1, band->y()) == qRgb(198, 198, 198))
        ++bandEnd;
    const QRect textArea(bandEnd + 20, band->y(), 200, 40);
    auto count = [&textArea](const QImage& shot, const std::function<bool(QRgb)>& counted) {
        int n = 0;
        for (int y = textArea.top(); y <= textArea.bottom(); ++y)
            for (int x = textArea.left(); x <= textArea.right(); ++x)
                if (shot.rect().contains(x, y) && counted(shot.pixel(x, y)))
                    ++n;
        return n;
    };
    const int dark = count(opened, [](QRgb p) { return qGray(p) < 100; });

    // The second row: the one-bit strike, whose grid then shows there.
    ASSERT_TRUE(m_display.Click(*band + QPoint(10, 60 + 30)));
    QImage chosen;
    const bool gridShown = KvVirtualDisplay::WaitUntil(
        [&] {
            chosen = QImage(m_display.Screenshot(QStringLiteral("embeddedbitmap_grey_mono")));
            return count(chosen, [](QRgb p) { return p == kGridGrey; }) > 50;
        },
        20000, 300);
    EXPECT_TRUE(gridShown) << "the one-bit strike's grid is not shown; " << Windows();
    EXPECT_GT(dark, 100) << "the grey strike's pane showed no text";
}
