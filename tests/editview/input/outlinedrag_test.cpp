// The blocks a dragged outline travels in: the 26-byte drag block (box, grab offset,
// source em) and the outline block, both read from bytes another process wrote.
// Damaged or hostile blocks are refused whole; good ones place and scale the outline
// as the two fonts' units per em say. The shared block file is this user's alone.

#include "editview/outlinedrag.h"
#include "platform/runtimefolder.h"

#include "fifoprobe.h"
#include "pointlists.h"
#include "shell/instanceregistry.h"

#include <QFile>
#include <QFileInfo>
#include <QMimeData>

#include <gtest/gtest.h>

#include <optional>

#include <sys/stat.h>
#include <unistd.h>

namespace {

using pointlists::Pt;

// A square contour, selected, and an unselected triangle.
std::vector<CGlyphPoint> Outline()
{
    return {Pt(100, 100, 0x0501), Pt(300, 100, 0x0401), Pt(300, 300, 0x0401), Pt(100, 300, 0x0601),
            Pt(500, 0, 0x0101), Pt(600, 0, 1), Pt(550, 80, 0x0201)};
}

QByteArray OutlineBytes(int16_t ascent, int16_t descent, uint16_t em, int16_t count, std::vector<CGlyphPoint> pts)
{
    QByteArray b;
    auto put = [&](uint16_t v) { b.append(char(v & 0xFF)).append(char(v >> 8)); };
    put(uint16_t(ascent));
    put(uint16_t(descent));
    put(em);
    put(0);
    put(0);
    put(uint16_t(count));
    for (const CGlyphPoint& p : pts) {
        put(uint16_t(p.x));
        put(uint16_t(p.y));
        put(p.flags);
    }
    return b;
}

} // namespace

TEST(DragBlock, RoundTripsAndRefusesWhatCannotBeTrusted)
{
    const KvDragBlock good{-100, -50, 900, 800, 40, 60, 1000};
    const QByteArray bytes = EncodeDragBlock(good);
    ASSERT_EQ(bytes.size(), kDragBlockBytes);
    EXPECT_EQ(bytes.toHex(), QByteArray("9cffffffceffffff8403000020030000280000003c000000e803"));
    EXPECT_EQ(DecodeDragBlock(bytes), good);

    struct Case {
        const char* what;
        KvDragBlock block;
    };
    const Case bad[] = {
        {"unitsPerEm 0 would divide by zero", {0, 0, 10, 10, 0, 0, 0}},
        {"unitsPerEm below any font's", {0, 0, 10, 10, 0, 0, 15}},
        {"unitsPerEm above any font's", {0, 0, 10, 10, 0, 0, 16385}},
        {"inverted box", {10, 0, 0, 10, 0, 0, 1000}},
        {"upside-down box", {0, 10, 10, 0, 0, 0, 1000}},
        {"box outside the coordinate space", {0, 0, 40000, 10, 0, 0, 1000}},
        {"grab point far away", {0, 0, 10, 10, 2000000000, 0, 1000}},
    };
    for (const Case& c : bad) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(IsUsableDragBlock(c.block));
        EXPECT_FALSE(DecodeDragBlock(EncodeDragBlock(c.block)));
    }
    EXPECT_FALSE(DecodeDragBlock(bytes.left(25))) << "a short block";
}

TEST(DragBlock, FeedbackAndDropOffsetScaleByTheTwoEms)
{
    // Box 100..300 x 100..300 grabbed at (150, 120) in a 2048-unit font.
    const KvDragBlock block = *MakeDragBlock(Outline(), QPoint(150, 120), 2048);
    EXPECT_EQ(block, (KvDragBlock{100, 100, 300, 300, 50, 20, 2048}));

    // Same em: the grab point follows the pointer, the box keeps its size.
    KvDragFeedback same = DragFeedbackAt(block, 2048, QPoint(1000, 500));
    EXPECT_EQ(same, (KvDragFeedback{950, 680, 1150, 480}));
    EXPECT_EQ(DropOffset(block, 2048, same), QPoint(850, 380));

    // A 1024-unit target: offsets and the box halve.
    KvDragFeedback half = DragFeedbackAt(block, 1024, QPoint(1000, 500));
    EXPECT_EQ(half, (KvDragFeedback{975, 590, 1075, 490}));
    // The pasted outline starts at the source box's corner scaled (50, 50).
    EXPECT_EQ(DropOffset(block, 1024, half), QPoint(925, 440));
}

TEST(OutlineBlock, EncodesTheFullySelectedContoursAndReadsThemBack)
{
    const QByteArray bytes = EncodeOutlineBlock(880, 120, 1000, Outline());
    ASSERT_EQ(bytes.size(), kOutlineHeaderBytes + 4 * kOutlineRecordBytes);
    const std::optional<KvOutlineBlock> block = DecodeOutlineBlock(bytes);
    ASSERT_TRUE(block);
    EXPECT_EQ(block->ascent, 880);
    EXPECT_EQ(block->descent, 120);
    EXPECT_EQ(block->unitsPerEm, 1000);
    ASSERT_EQ(block->points.size(), 4u);
    EXPECT_EQ(block->points[2], Pt(300, 300, 0x0401));
}

TEST(OutlineBlock, DamagedBlocksAreNoOutline)
{
    const std::vector<CGlyphPoint> tri = {Pt(0, 0, 0x0101), Pt(10, 0, 1), Pt(5, 9, 0x0201)};
    struct Case {
        const char* what;
        QByteArray bytes;
    };
    const Case cases[] = {
        {"shorter than the header", OutlineBytes(800, 200, 1000, 3, tri).left(11)},
        {"no points", OutlineBytes(800, 200, 1000, 0, {})},
        {"a negative count", OutlineBytes(800, 200, 1000, -3, tri)},
        {"a count past the end", OutlineBytes(800, 200, 1000, 4, tri)},
        {"a count far past the end", OutlineBytes(800, 200, 1000, 32767, tri)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(DecodeOutlineBlock(c.bytes));
    }
}

TEST(OutlineBlock, PasteFormScalesRoundsAndRebuildsContours)
{
    // 2048 → 1024 halves, half away from zero; the selected flag goes.
    KvOutlineBlock block{1800, 248, 2048, {Pt(3, -3, 0x0501), Pt(101, 0, 0x0401), Pt(51, 99, 0x0601)}};
    auto out = OutlineForPaste(block, 1024);
    ASSERT_TRUE(out);
    EXPECT_EQ(*out, (std::vector<CGlyphPoint>{Pt(2, -2, 0x0101), Pt(51, 0, 1), Pt(26, 50, 0x0201)}));

    // No em in the block: ascent + descent stands for it.
    block.unitsPerEm = 0;
    out = OutlineForPaste(block, 1024);
    ASSERT_TRUE(out);
    EXPECT_EQ((*out)[1], Pt(51, 0, 1));
    // Nor a usable height: refused rather than divided by zero.
    block.ascent = 0;
    block.descent = 0;
    EXPECT_FALSE(OutlineForPaste(block, 1024));

    // An off-curve first point becomes an on-curve start; a two-point "contour" merges
    // into the next one; two points or fewer are no outline.
    KvOutlineBlock odd{800, 200, 1000,
                       {Pt(0, 0, 0x0100), Pt(5, 5, 0x0201), Pt(10, 0, 0x0101), Pt(20, 0, 1), Pt(15, 9, 0x0201)}};
    out = OutlineForPaste(odd, 1000);
    ASSERT_TRUE(out);
    EXPECT_EQ(*out, (std::vector<CGlyphPoint>{Pt(0, 0, 0x0101), Pt(5, 5, 1), Pt(10, 0, 1), Pt(20, 0, 1),
                                              Pt(15, 9, 0x0201)}));
    odd.points.resize(2);
    EXPECT_FALSE(OutlineForPaste(odd, 1000));
}

TEST(OutlineBlock, ASecondPasteLandsOneGridStepAside)
{
    CViewData view;
    view.m_charData.m_arrPoints = Outline();
    const std::vector<CGlyphPoint> all = Outline();
    std::vector<CGlyphPoint> square(all.begin(), all.begin() + 4);
    for (CGlyphPoint& p : square)
        p.flags &= uint16_t(~kPointSelected);
    AppendPastedOutline(view, square, 4);
    const auto& pts = view.m_charData.m_arrPoints;
    ASSERT_EQ(pts.size(), 11u);
    EXPECT_EQ(pts[7], Pt(104, 96, 0x0501));
    for (size_t i = 0; i < 7; ++i)
        EXPECT_FALSE(pts[i].flags & kPointSelected) << i;
    EXPECT_TRUE(view.m_bSelBoxValid);
    EXPECT_EQ(view.m_nSelLeft, 104);
    // Again: past both copies.
    AppendPastedOutline(view, square, 4);
    EXPECT_EQ(view.m_charData.m_arrPoints[11], Pt(108, 92, 0x0501));
}

TEST(SharedDragBlock, LivesInThePrivateRuntimeFolderAndIsCheckedWhenRead)
{
    const QString path = SharedDragBlockPath();
    ASSERT_FALSE(path.isEmpty());
    EXPECT_TRUE(path.startsWith(PrivateRuntimeFolder()));
    QFile::remove(path);
    const KvDragBlock block{1, 2, 30, 40, 5, 6, 2048};
    ASSERT_TRUE(WriteSharedDragBlock(block));
    struct stat st {};
    ASSERT_EQ(stat(QFile::encodeName(path).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(ReadSharedDragBlock(), block);

    // Another program's junk in the block: refused.
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        f.seek(24);
        f.write(QByteArray(2, '\0'));
    }
    EXPECT_FALSE(ReadSharedDragBlock());

    // A link in its place is not followed.
    QFile::remove(path);
    const QString elsewhere = PrivateRuntimeFolder() + QStringLiteral("/elsewhere");
    {
        QFile f(elsewhere);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(EncodeDragBlock(block));
    }
    ASSERT_EQ(symlink(QFile::encodeName(elsewhere).constData(), QFile::encodeName(path).constData()), 0);
    EXPECT_FALSE(ReadSharedDragBlock());
    EXPECT_FALSE(WriteSharedDragBlock(block));
    QFile::remove(path);
    QFile::remove(elsewhere);
}

TEST(SharedDragBlock, TheDragDataOwnCopyWins)
{
    QFile::remove(SharedDragBlockPath());
    ASSERT_TRUE(WriteSharedDragBlock({0, 0, 10, 10, 0, 0, 1000}));
    const KvDragBlock own{0, 0, 20, 20, 1, 1, 2048};
    std::unique_ptr<QMimeData> data(MakeOutlineMimeData(QByteArray(), own));
    EXPECT_EQ(DragBlockOf(*data), own);
    // A damaged own copy is not replaced by the shared one: the drop is refused.
    data->setData(kDragBlockMimeFormat, EncodeDragBlock({0, 0, 20, 20, 1, 1, 0}));
    EXPECT_FALSE(DragBlockOf(*data));
    // Data from a peer that carries no copy: the shared block.
    data->removeFormat(kDragBlockMimeFormat);
    EXPECT_EQ(DragBlockOf(*data), (KvDragBlock{0, 0, 10, 10, 0, 0, 1000}));
    QFile::remove(SharedDragBlockPath());
}

TEST(SharedDragBlock, APipeInItsPlaceIsRefusedWithoutWaiting)
{
    // Outline data dragged over the window reads the block: a named pipe there would
    // stop the window until some program wrote to it.
    const QString path = SharedDragBlockPath();
    ASSERT_TRUE(fifoprobe::MakeFifo(path));
    std::optional<KvDragBlock> read = KvDragBlock{};
    EXPECT_TRUE(fifoprobe::ReturnsWithoutWaiting(path, [&] { read = ReadSharedDragBlock(); }));
    EXPECT_FALSE(read);
    QFile::remove(path);
}
