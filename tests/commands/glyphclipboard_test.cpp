// The glyph clipboard on an edit window given by a fake: copy and paste through the
// process's clipboard, the order of the formats a paste takes, the picture and rich
// text pastes, the glyph import from installed fonts, and data that changes nothing.

#include "commands/glyphclipboard.h"

#include "commands/fontimportdlg.h"
#include "framework/windowsfaces.h"

#include "editview/outlinedrag.h"
#include "platform/installedfonts.h"
#include "platform/stringtable.h"

#include "commandtestutil.h"
#include "fakehost.h"
#include "outlinepath.h"
#include "require.h"

#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QPainter>
#include <QPainterPath>

#include <gtest/gtest.h>

#include <cmath>

namespace {

using commandtest::Glyph;
using commandtest::kOn;

// A font of 1000 units, ascent 880 and descent 120, showing one glyph.
void SetUpFont(FakeActiveEdit& edit)
{
    edit.m_doc.m_head.unitsPerEm = 1000;
    edit.m_doc.m_nAscent = 880;
    edit.m_doc.m_nDescent = 120;
    // The glyph's advance equals the em, so its cell is a square of 1000 units.
    edit.Char().m_nAdvanceWidth = 1000;
    // The ticked box of the size warning lasts for the whole process, so the tick made by the huge
    // trace test would otherwise carry over into whichever test runs after it.
    ResetPasteWarning();
}

// Two squares 200 units wide, clockwise with y up, with nothing selected. Points 0 to 3 are the
// left one and 4 to 7 the right one; the tests select by these indices and tell the squares apart
// by x 100 and x 500.
std::vector<CGlyphPoint> TwoSquares()
{
    return Glyph({{{100, 100}, {100, 300}, {300, 300}, {300, 100}}, {{500, 100}, {500, 300}, {700, 300}, {700, 100}}});
}


// The path of an installed font's outline as FreeType reads it, scaled to em units.
QPainterPath PathOf(const KvGlyphOutline& outline, double scale)
{
    QPainterPath path;
    // With the winding rule, overlapping contours of the same direction fill as one shape, where
    // Qt's default odd-even rule would punch a hole at the overlap.
    path.setFillRule(Qt::WindingFill);
    size_t first = 0;
    for (const uint16_t end : outline.contourEnds) {
        // contourEnds holds the index of a contour's last point, inclusive, hence the + 1: a
        // contour from 4 to 7 has four points.
        const size_t n = size_t(end) - first + 1;
        // Indices wrap round within the contour, so the loop below can run past its last point and
        // reach its beginning again without a special case.
        const auto p = [&](size_t k) { return outline.points[first + k % n]; };
        const auto at = [&](size_t k) { return QPointF(p(k).x * scale, p(k).y * scale); };
        // A contour may begin with a control point, while a path has to start on the curve, so the
        // walk begins at the first on-curve point.
        size_t s = 0;
        while (s < n && p(s).kind != KvOutlinePoint::OnCurve)
            ++s;
        path.moveTo(at(s));
        // k runs up to s + n, which wraps to the starting point, so the closing segment is drawn
        // too, curved if need be. With n = 4 and s = 1 the points visited are 2, 3, 0 and 1.
        for (size_t k = s + 1; k <= s + n;) {
            if (p(k).kind == KvOutlinePoint::OnCurve) {
                path.lineTo(at(k));
                ++k;
            } else if (p(k).kind == KvOutlinePoint::Cubic) {
                // A cubic segment is two control points and its end point, so three entries are
                // used at once.
                path.cubicTo(at(k), at(k + 1), at(k + 2));
                k += 3;
            } else if (p(k + 1).kind == KvOutlinePoint::OnCurve) {
                path.quadTo(at(k), at(k + 1));
                k += 2;
            } else {
                // Two quadratic control points in a row imply an on-curve point halfway between
                // them: controls (0, 100) and (100, 100) end this curve at (50, 100). k moves by
                // one because the second control point still has to shape the next curve.
                path.quadTo(at(k), (at(k) + at(k + 1)) / 2);
                ++k;
            }
        }
        path.closeSubpath();
        first = size_t(end) + 1;
    }
    return path;
}

// Draws at half a pixel per unit, with antialiasing and y turned upwards. The 600 pixels span x
// from -100 to 1100 and y from 1000 at the top down to -200, so an em from -120 to 880 fits with
// room around it. Both pictures of a comparison have to come through here, since nothing aligns
// them afterwards.
QImage Raster(const QPainterPath& path)
{
    QImage image(600, 600, QImage::Format_Grayscale8);
    image.fill(255);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(0.5, -0.5);
    // The painter applies the last transform to the points first, so this shift is in font units:
    // y 880 becomes -120 and then pixel row 60.
    painter.translate(100, -1000);
    painter.fillPath(path, Qt::black);
    return image;
}

// 1 − the ink that differs / the ink of either picture (antialiased coverage, so an
// edge a fraction of a pixel away counts as that fraction).
double Agreement(const QImage& a, const QImage& b)
{
    double differ = 0, inked = 0;
    for (int y = 0; y < a.height(); ++y) {
        const uchar* ra = a.constScanLine(y);
        const uchar* rb = b.constScanLine(y);
        for (int x = 0; x < a.width(); ++x) {
            const int ia = 255 - ra[x], ib = 255 - rb[x];
            // Ink is 255 minus the grey value. A pixel with 255 in one picture and 128 in the
            // other adds 127 to the difference and 255 to the ink.
            differ += std::abs(ia - ib);
            inked += std::max(ia, ib);
        }
    }
    // Two blank pictures give 0 and not 1, so an outline that came out empty on both sides can't
    // pass as a perfect match.
    return inked > 0 ? 1.0 - differ / inked : 0.0;
}

// The shoelace sum over the closed contours, with y up: clockwise is negative, and a hole running
// the other way takes its part off again. The left square of TwoSquares gives -80000 / 2 = -40000.
// Control points count as corners, so for curved shapes the size is approximate and the test
// relies on the sign alone.
double SignedArea(const std::vector<CGlyphPoint>& points)
{
    double area = 0;
    size_t first = 0;
    for (size_t i = 0; i < points.size(); ++i) {
        if (!points[i].IsContourEnd())
            continue;
        for (size_t k = first; k <= i; ++k) {
            const CGlyphPoint& a = points[k];
            // The last point of a contour joins back to its first one, not to the point after it,
            // which belongs to the next contour.
            const CGlyphPoint& b = points[k == i ? first : k + 1];
            area += double(a.x) * b.y - double(b.x) * a.y;
        }
        first = i + 1;
    }
    return area / 2;
}

// Encodes the picture in memory, so a paste gets the bytes another program would offer. The buffer
// writes into bytes, which is declared first and so outlives it.
QByteArray Png(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

} // namespace

// Pastes the same clipboard data twice and follows the shift: the corner (100, 100) lands on (104,
// 96) in the first round and on (108, 92) in the second, so repeated pastes don't cover one
// another. The point count goes from 8 to 12 to 16, with one snapshot a round.
TEST(GlyphClipboard, CopyAndPasteWithinAGlyphLandsAsideSelectedAsOneUndoStep)
{
    FakeActiveEdit edit;
    SetUpFont(edit);
    std::vector<CGlyphPoint> glyph = TwoSquares();
    for (size_t i = 0; i < 4; ++i)
        glyph[i].flags |= kPointSelected;
    edit.SetPoints(glyph);
    ASSERT_TRUE(CanCopy(edit));
    OnEditCopy(edit);
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    ASSERT_TRUE(data);
    EXPECT_TRUE(data->hasFormat(kOutlineMimeFormat));
    EXPECT_TRUE(data->hasFormat(kEmfMimeFormat));
    EXPECT_TRUE(data->hasFormat(kSvgMimeFormat));
    EXPECT_TRUE(OffersPasteFormat(*data));
    EXPECT_EQ(edit.m_snapshots, 0) << "copy changes nothing";

    for (int round = 1; round <= 2; ++round) {
        OnEditPaste(edit, *QGuiApplication::clipboard()->mimeData());
        const std::vector<CGlyphPoint>& after = edit.Points();
        ASSERT_EQ(after.size(), 8u + 4u * round);
        // The points before the last four include the previous round's paste, which has to lose
        // its selection when the next one arrives.
        for (size_t i = 0; i < after.size() - 4; ++i)
            EXPECT_FALSE(after[i].flags & kPointSelected) << "round " << round << " point " << i;
        // Pasted points are appended in their copied order, so the last four can be compared with
        // the first four of the source one by one.
        for (size_t k = 0; k < 4; ++k) {
            const CGlyphPoint& p = after[after.size() - 4 + k];
            EXPECT_EQ(p.x, glyph[k].x + 4 * round);
            EXPECT_EQ(p.y, glyph[k].y - 4 * round);
            EXPECT_TRUE(p.flags & kPointSelected);
        }
        EXPECT_EQ(edit.m_snapshots, round);
        EXPECT_TRUE(edit.Char().m_bModified);
    }
}

// Covers both sources of a copy: first the floating piece held in the drag points, then the
// selection in the glyph itself. The block is decoded again from the clipboard to see which of the
// two was written.
TEST(GlyphClipboard, CopyTakesTheFloatingPieceAndCutDeletesTheSelection)
{
    FakeActiveEdit edit;
    SetUpFont(edit);
    edit.SetPoints(TwoSquares());
    EXPECT_FALSE(CanCopy(edit)) << "nothing selected, nothing floating";
    edit.ViewData().m_arrDragPoints = Glyph({{{0, 0}, {0, 50}, {50, 50}, {50, 0}}});
    // The block takes selected points, so the floating piece has to be selected as well, or its
    // block would be empty.
    commandtest::SelectAll(edit.ViewData().m_arrDragPoints);
    ASSERT_TRUE(CanCopy(edit));
    OnEditCopy(edit);
    const std::optional<KvOutlineBlock> floating
        = DecodeOutlineBlock(QGuiApplication::clipboard()->mimeData()->data(kOutlineMimeFormat));
    ASSERT_TRUE(floating);
    EXPECT_EQ(floating->points.size(), 4u);
    EXPECT_EQ(floating->points[2].x, 50);

    // With the floating piece gone, the cut below has to work on the glyph's own selection, the
    // right square.
    edit.ViewData().m_arrDragPoints.clear();
    std::vector<CGlyphPoint> glyph = TwoSquares();
    for (size_t i = 4; i < 8; ++i)
        glyph[i].flags |= kPointSelected;
    edit.SetPoints(glyph);
    OnEditCut(edit);
    EXPECT_EQ(edit.Points().size(), 4u);
    const std::optional<KvOutlineBlock> cut
        = DecodeOutlineBlock(QGuiApplication::clipboard()->mimeData()->data(kOutlineMimeFormat));
    ASSERT_TRUE(cut);
    // x 500 belongs to the right square, so what was deleted is what the clipboard now holds, at
    // its own coordinates.
    EXPECT_EQ(cut->points.front().x, 500);
}

// The data offers a private outline block without points, a filled cubic block and a metafile. The
// point count tells which was used: the cubic block would bring 8 + 3 = 11 points, the metafile's
// two squares bring 8 + 8 = 16.
TEST(GlyphClipboard, AnEmptyPrivateBlockPassesThePasteToTheMetafileNotTheCubicBlock)
{
    FakeActiveEdit edit;
    SetUpFont(edit);
    edit.SetPoints(TwoSquares());   // nothing selected: the block holds no points
    QMimeData* data = CreateOutlineMimeData(edit.Doc(), edit.Points());
    data->setData(kPellaneMimeFormat, EncodeOutlineBlock(880, 120, 1000, commandtest::Glyph({{{0, 0, kOn | kPointSelected},
                                                                                              {0, 9, kOn | kPointSelected},
                                                                                              {9, 9, kOn | kPointSelected}}})));
    // The clipboard takes ownership of the data object, so the test doesn't delete it.
    QGuiApplication::clipboard()->setMimeData(data);
    OnEditPaste(edit, *QGuiApplication::clipboard()->mimeData());
    // The metafile of the whole outline: two squares, fitted to the em's height.
    ASSERT_EQ(edit.Points().size(), 16u);
    EXPECT_EQ(edit.m_snapshots, 1);
    int32_t maxY = INT32_MIN, minY = INT32_MAX;
    // The pasted points start at index 8, behind the glyph's own two squares.
    for (size_t i = 8; i < 16; ++i) {
        maxY = std::max<int32_t>(maxY, edit.Points()[i].y);
        minY = std::min<int32_t>(minY, edit.Points()[i].y);
        EXPECT_TRUE(edit.Points()[i].flags & kPointSelected);
    }
    // The squares are 200 units high in the source and are stretched to the full 1000, from minus
    // the descent to the ascent.
    EXPECT_EQ(minY, -120);
    EXPECT_EQ(maxY, 880);
}

// Three refusals that leave the glyph as it is: valid data during drawing, broken data in several
// formats, and rich text that names no glyph. The first two are silent, the last shows a message.
TEST(GlyphClipboard, NothingIsPastedWhileAContourIsBeingDrawnOrFromDataThatIsNoOutline)
{
    FakeHost host;
    FakeActiveEdit edit;
    SetUpFont(edit);
    std::vector<CGlyphPoint> square = Glyph({{{0, 0}, {0, 100}, {100, 100}, {100, 0}}});
    commandtest::SelectAll(square);
    const QByteArray block = EncodeOutlineBlock(880, 120, 1000, square);

    // The last argument leaves the contour open, which is the state of a contour still being
    // drawn.
    std::vector<CGlyphPoint> open = Glyph({{{10, 10}, {10, 40}}}, true);
    edit.SetPoints(open);
    QMimeData good;
    // The block is well formed and has four selected points, so the open contour is what stops
    // this paste; otherwise the count would be 6.
    good.setData(kOutlineMimeFormat, block);
    OnEditPaste(edit, good);
    EXPECT_EQ(edit.Points().size(), 2u) << "a contour is being drawn";

    edit.SetPoints(TwoSquares());
    // Each entry offers a single format, so no other one can step in when it fails. The literals
    // with zero bytes carry an explicit length, because a QByteArray built without one would end
    // at the first zero.
    const std::vector<std::pair<QString, QByteArray>> bad{
        {kOutlineMimeFormat, block.left(20)},
        {kPellaneMimeFormat, QByteArray("\x70\x03\x78\x00\x00\x00\x00\x00\x00\x00\x05\x00", 12)},
        {kEmfMimeFormat, QByteArray("\x01\x00\x00\x00\xff\xff\x00\x00 EMF", 12)},
        {kWmfMimeFormat, QByteArray(40, '\xd7')},
        {kPngMimeFormat, QByteArray("\x89PNG\r\n\x1a\n\x00\x00\x00\x0dIHDR\xff\xff\xff\xff", 20)},
        {kBmpMimeFormat, QByteArray("BM\xff\xff\xff\x7f\x00\x00", 8)},
    };
    for (const auto& [format, bytes] : bad) {
        QMimeData data;
        data.setData(format, bytes);
        OnEditPaste(edit, data);
        EXPECT_EQ(edit.Points().size(), 8u) << format.toStdString();
        // The snapshot count has to stay at 0 too: a refused paste must not leave an undo step
        // that undoes nothing.
        EXPECT_EQ(edit.m_snapshots, 0) << format.toStdString();
    }
    EXPECT_TRUE(host.m_messages.empty());

    // Rich text of another shape: the message, nothing changed.
    QMimeData rtf;
    rtf.setData(kRtfMimeFormat, "{\\rtf1 plain}");
    OnEditPaste(edit, rtf);
    ASSERT_EQ(host.m_messages.size(), 1u);
    EXPECT_EQ(host.m_messages[0].text, KvLoadString(10157));
    EXPECT_EQ(edit.Points().size(), 8u);
}

TEST(GlyphClipboard, APictureIsTracedTransparencyAsWhiteAndFittedToTheEmHeight)
{
    FakeActiveEdit edit;
    SetUpFont(edit);
    edit.SetPoints({});
    // 101 pixels high: 100 pixel steps span ascent + descent, 10 units a pixel. The
    // transparent surroundings count as white; a black bar 20 × 40 pixels.
    QImage picture(101, 101, QImage::Format_ARGB32);
    picture.fill(Qt::transparent);
    // The temporary painter ends with this statement, so the bar is finished before the picture is
    // encoded.
    QPainter(&picture).fillRect(QRect(30, 20, 20, 40), Qt::black);
    QMimeData data;
    data.setData(kPngMimeFormat, Png(picture));
    OnEditPaste(edit, data);
    const std::vector<CGlyphPoint>& points = edit.Points();
    ASSERT_GE(points.size(), 4u);
    EXPECT_EQ(edit.m_snapshots, 1);
    int32_t minX = INT32_MAX, maxX = INT32_MIN, minY = INT32_MAX, maxY = INT32_MIN;
    for (const CGlyphPoint& p : points) {
        minX = std::min<int32_t>(minX, p.x);
        maxX = std::max<int32_t>(maxX, p.x);
        minY = std::min<int32_t>(minY, p.y);
        maxY = std::max<int32_t>(maxY, p.y);
        EXPECT_TRUE(p.flags & kPointSelected);
    }
    // Pixel rows 20..59 from the top are 41..80 from the bottom: y 290..690 (± one
    // pixel for the tracer's edges), then moved down by the descent.
    EXPECT_NEAR(minX, 300, 12);
    // Columns 30 to 49 at 10 units a pixel give x 300 to 500, with no sideways shift. The
    // tolerance of 12 is one pixel and a little more.
    EXPECT_NEAR(maxX, 500, 12);
    EXPECT_NEAR(minY, 410 - 120, 12);
    EXPECT_NEAR(maxY, 810 - 120, 12);
}

TEST(GlyphClipboard, AHugeTraceWarnsOnceUntilTheBoxIsTicked)
{
    FakeHost host;
    // The fake host answers the warning with its box ticked, which is what the second paste
    // depends on.
    host.m_tickDontShowAgain = true;
    FakeActiveEdit edit;
    SetUpFont(edit);
    edit.SetPoints({});
    // 1600 rings, each traced into several points.
    QImage picture(1000, 1000, QImage::Format_RGB32);
    picture.fill(Qt::white);
    {
        // The painter lives in its own block so that it is finished before the picture is encoded.
        QPainter painter(&picture);
        // With radius 8 and a pen of 3 a ring reaches 9.5 pixels from its centre, less than half
        // the spacing of 25, so the rings stay apart and each keeps an outer and an inner edge.
        // The last centre is at 987, so the ring ends inside the 1000 pixels.
        painter.setPen(QPen(Qt::black, 3));
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 40; ++x)
                painter.drawEllipse(QPoint(12 + x * 25, 12 + y * 25), 8, 8);
    }
    QMimeData data;
    data.setData(kPngMimeFormat, Png(picture));
    OnEditPaste(edit, data);
    // A precondition of the rest: with fewer points there would be no warning to count.
    ASSERT_GT(edit.Points().size(), kPasteWarnPoints);
    ASSERT_EQ(host.m_notices.size(), 1);
    EXPECT_TRUE(host.m_notices[0].endsWith(QStringLiteral("|制御点の数が10,000を越えています。\nフォントとして正しく認識されない可能性があります。")));
    // The fake records a notice as title and text joined by a bar, so the part before it is the
    // title.
    EXPECT_EQ(host.m_notices[0].section('|', 0, 0), KvLoadString(128));
    OnEditPaste(edit, data);
    EXPECT_EQ(host.m_notices.size(), 1) << "the ticked box keeps it away until the program ends";
    EXPECT_EQ(edit.m_snapshots, 2) << "the paste goes on after the warning";
}

TEST(GlyphClipboard, GlyphImportAgreesWithTheFontInTrueTypeDirection)
{
    // IPAex Mincho (TrueType outlines) and Noto Serif CJK JP (PostScript outlines).
    struct Case {
        QString family;
        bool postScript;
    };
    const std::vector<Case> cases{{QStringLiteral("IPAexMincho"), false},
                                  {QStringLiteral("Noto Serif CJK JP"), true}};
    for (const Case& c : cases) {
        // The family name is compared as well, so that a substituted face can't stand in for the
        // one asked for and make the comparison meaningless.
        const std::unique_ptr<KvFontFace> face = KvFontFace::OpenFamily(c.family);
        KV_REQUIRE(face && face->FamilyName() == c.family) << c.family.toStdString() << " is not installed";
        EXPECT_EQ(IsPostScriptFamily(c.family), c.postScript) << c.family.toStdString();
        for (const char32_t ch : {U'永', U'国', U'あ'}) {
            std::vector<CGlyphPoint> points;
            ASSERT_TRUE(LoadEmOutlineFromFont(c.family, ch, 0, 1000, 0.8, points));
            ASSERT_FALSE(points.empty());
            // The reference is read straight from the face and drawn by PathOf, without the
            // import's own conversion, so an error in that conversion shows as a difference in
            // ink.
            const std::optional<KvGlyphOutline> source = face->Outline(face->GlyphOfChar(ch));
            ASSERT_TRUE(source);
            // The font's units are brought to the 1000 of the imported outline; a font of 2048
            // units is scaled by about 0.488.
            const double agreement
                = Agreement(Raster(OutlinePainterPath(points)), Raster(PathOf(*source, 1000.0 / face->UnitsPerEm())));
            EXPECT_GE(agreement, 0.99) << c.family.toStdString() << " U+" << std::hex << uint32_t(ch);
            // TrueType direction: outer contours clockwise, so the whole is negative.
            EXPECT_LT(SignedArea(points), 0) << c.family.toStdString() << " U+" << std::hex << uint32_t(ch);
        }
    }
}

TEST(GlyphClipboard, ImportingAppendsSelectedAsOneStepAndASpaceChangesNothing)
{
    KV_REQUIRE(KvFontFace::OpenFamily(QStringLiteral("IPAexMincho"))) << "IPAex Mincho is not installed";
    FakeActiveEdit edit;
    SetUpFont(edit);
    edit.SetPoints(TwoSquares());
    // A space exists in the font but has no outline. The import reports success, yet it must
    // neither drop the selection nor record an empty undo step.
    ASSERT_TRUE(ImportGlyphFromFont(edit, QStringLiteral("IPAexMincho"), U' ', true, 0));
    EXPECT_EQ(edit.Points().size(), 8u);
    EXPECT_EQ(edit.m_snapshots, 0);

    // The false marks the code as Shift-JIS and not Unicode; the point count below is checked
    // against U'亜' loaded directly.
    ASSERT_TRUE(ImportGlyphFromFont(edit, QStringLiteral("IPAexMincho"), 0x889F, false, 0)) << "亜 in Shift-JIS";
    const size_t once = edit.Points().size();
    ASSERT_GT(once, 8u);
    EXPECT_EQ(edit.m_snapshots, 1);
    EXPECT_FALSE(edit.Points()[0].flags & kPointSelected);
    EXPECT_TRUE(edit.Points().back().flags & kPointSelected);
    std::vector<CGlyphPoint> direct;
    ASSERT_TRUE(LoadEmOutlineFromFont(QStringLiteral("IPAexMincho"), U'亜', 0, 1000, 0.8, direct));
    EXPECT_EQ(once - 8, direct.size());

    // Twice: the same outline at the same place (no moving aside).
    ASSERT_TRUE(ImportGlyphFromFont(edit, QStringLiteral("IPAexMincho"), U'亜', true, 0));
    ASSERT_EQ(edit.Points().size(), 8 + 2 * direct.size());
    // The first import starts at index 8 and the second at once, so equal x at equal offsets shows
    // that, unlike a paste, an import doesn't shift the outline.
    for (size_t i = 0; i < direct.size(); ++i)
        EXPECT_EQ(edit.Points()[once + i].x, edit.Points()[8 + i].x);

    EXPECT_FALSE(ImportGlyphFromFont(edit, QStringLiteral("IPAexMincho"), 0x10FFFD, true, 0)) << "no such glyph";
    EXPECT_FALSE(ImportGlyphFromFont(edit, QString(), U'亜', true, 0));
}

// The first import of a document starts on the document's own typeface when it is
// installed (IPAex Mincho, known by its family or full name), also again after a
// cancelled one; else on a face the program draws its Japanese with.
TEST(GlyphClipboard, TheFirstImportStartsOnTheDocumentsTypeface)
{
    KV_REQUIRE(ImportableFamilies().contains(QStringLiteral("IPAexMincho"))) << "IPAex Mincho is not installed";
    FakeHost host;
    struct Case {
        const char* what;
        int nameIndex;
        QString name;
    };
    const Case cases[] = {
        {"English family name", kNameFamilyEn, QStringLiteral("IPAexMincho")},
        {"Japanese family name", kNameFamilyJa, QStringLiteral("IPAex明朝")},
        {"Japanese full name", kNameFullNameJa, QStringLiteral("IPAex明朝")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FakeActiveEdit edit;
        SetUpFont(edit);
        // A single name is set in each case, so it alone has to lead to the installed family. The
        // chooser is still offered the English family name, even from a Japanese one.
        edit.m_doc.m_strNames[c.nameIndex] = c.name;
        // The callback refers to edit, so edit is declared first and outlives the commands.
        KvClipboardCommands commands([&edit] { return edit.Handle(); });
        QStringList offered;
        // Takes the dialog's place: family arrives filled with the suggestion. Overwriting it
        // before returning false checks that a cancelled choice isn't kept, since the second call
        // must again be offered IPAexMincho.
        commands.SetImportChooser([&](QString& family, uint32_t&, uint32_t&, const QString&) {
            offered << family;
            family = QStringLiteral("IPAexGothic");
            return false;   // cancelled: nothing is remembered
        });
        commands.OnEditImportGlyph(edit);
        commands.OnEditImportGlyph(edit);
        EXPECT_EQ(offered, (QStringList{QStringLiteral("IPAexMincho"), QStringLiteral("IPAexMincho")}));
    }

    // A typeface that is not installed: one of the faces the program writes Japanese
    // with, not the first family installed.
    FakeActiveEdit edit;
    SetUpFont(edit);
    edit.m_doc.m_strNames[kNameFamilyEn] = QStringLiteral("Kanvel Test Not Installed");
    KvClipboardCommands commands([&edit] { return edit.Handle(); });
    QString offered;
    // This chooser accepts the suggested family unchanged and just supplies a character, so the
    // import runs on the fallback face and that face is then remembered.
    commands.SetImportChooser([&](QString& family, uint32_t& codePoint, uint32_t&, const QString&) {
        offered = family;
        codePoint = U'亜';
        return true;
    });
    commands.OnEditImportGlyph(edit);
    const QStringList japaneseFaces = WindowsFaceFont(QStringLiteral("ＭＳ ゴシック")).families();
    EXPECT_TRUE(japaneseFaces.contains(offered, Qt::CaseInsensitive))
        << offered.toStdString() << " is not among " << japaneseFaces.join(u',').toStdString();
    EXPECT_EQ(commands.ImportFamily(), offered);
    EXPECT_GT(edit.Points().size(), 0u);
}

TEST(GlyphClipboard, RichTextNamingAnInstalledFontGivesThatGlyph)
{
    KV_REQUIRE(KvFontFace::OpenFamily(QStringLiteral("IPAexMincho"))) << "IPAex Mincho is not installed";
    FakeHost host;
    FakeActiveEdit edit;
    SetUpFont(edit);
    edit.SetPoints({});
    QMimeData data;
    data.setData(kRtfWindowsMimeFormat, "{\\rtf1\\ansi{\\fonttbl{\\f0\\fnil\\fcharset128 IPAexMincho;}}\\f0\\fs20 \\u27704?}");
    OnEditPaste(edit, data);
    std::vector<CGlyphPoint> direct;
    ASSERT_TRUE(LoadEmOutlineFromFont(QStringLiteral("IPAexMincho"), U'永', 0, 1000, 0.8, direct));
    ASSERT_EQ(edit.Points().size(), direct.size());
    EXPECT_TRUE(host.m_messages.empty());

    // A character the font lacks: 10158.
    data.setData(kRtfWindowsMimeFormat, "{\\rtf1\\ansi{\\fonttbl{\\f0\\fnil\\fcharset128 IPAexMincho;}}\\f0\\fs20 \\u-2?}");
    // RTF writes characters as signed 16-bit numbers, so -2 stands for 65536 - 2 = 0xFFFE, a code
    // that is no character.
    OnEditPaste(edit, data);
    ASSERT_EQ(host.m_messages.size(), 1u);
    EXPECT_EQ(host.m_messages[0].text, KvLoadString(10158));
    EXPECT_EQ(edit.Points().size(), direct.size());
}
