// The embedded-bitmap window on real fonts, offscreen: opened by the outline frame's
// command for its character, titled after it and closed with it; the strike list and
// the pixel editor driven with the mouse and keys, their edits checked on the font
// document and, after saving, in FreeType.

#include "shellfixture.h"

#include "bitmapfontbuilder.h"

#include "bitmap/bmpdialogs.h"
#include "bitmap/embeddedbitmapview.h"
#include "document/kanveldoc.h"
#include "editview/kanvelview.h"
#include "fontfile/ebdttable.h"
#include "framework/commandids.h"
#include "framework/dialogbuttons.h"
#include "framework/floatspinbutton.h"
#include "framework/commandrouter.h"
#include "fontwritechecks.h"
#include "freetypeface.h"
#include "platform/settingsstore.h"
#include "require.h"
#include "shell/childframeembbmp.h"
#include "shell/mainmenus.h"
#include "shell/outlinewindows.h"
#include "shell/toolbar.h"
#include "testenv.h"

#include <QClipboard>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QProcess>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_TRUETYPE_TABLES_H

namespace {

using shelltest::Shell;

const QString kUmingPath = QStringLiteral("/usr/share/fonts/truetype/arphic/uming.ttc");
const QString kZenHeiPath = QStringLiteral("/usr/share/fonts/truetype/wqy/wqy-zenhei.ttc");

// Template 298 and the outline frames' opener, for as long as the test runs.
struct EmbeddedBitmapKind {
    explicit EmbeddedBitmapKind(Shell& s)
    {
        tmpl = s.app.DocManager().AddTemplate(std::make_unique<KvDocTemplate>(
            kTemplateEmbeddedBitmap, QString(), [] { return std::make_unique<KvEmbeddedBitmapDocument>(); }));
        previous = CChildFrame::EmbeddedBitmapWindowKind().Get();
        InstallEmbeddedBitmapFrameFactory(*tmpl, s.frame->MdiClient());
    }
    ~EmbeddedBitmapKind() { CChildFrame::EmbeddedBitmapWindowKind().Install(previous); }
    KvDocTemplate* tmpl = nullptr;
    CChildFrame::EmbeddedBitmapOpener previous;
};

CChildFrameEmbeddedBitmap* ActiveEmbeddedFrame(Shell& s)
{
    QMdiSubWindow* sub = s.frame->MdiClient()->activeSubWindow();
    return sub ? qobject_cast<CChildFrameEmbeddedBitmap*>(sub->widget()) : nullptr;
}

// The centre of a cell of the pixel editor.
QPoint CellCentre(const CEmbeddedBitmapEditView& view, int column, int row)
{
    const KvEmbBmpGrid grid = view.Grid();
    return {grid.originX + column * grid.cell + grid.cell / 2, grid.originY + row * grid.cell + grid.cell / 2};
}

// The hori ascender of the font's EBLC strike of this ppem, read with FreeType; 0 when
// there is none.
int StrikeLineAscender(FT_Face face, int ppem)
{
    FT_ULong length = 0;
    if (FT_Load_Sfnt_Table(face, FT_MAKE_TAG('E', 'B', 'L', 'C'), 0, nullptr, &length) != 0 || length < 8)
        return 0;
    std::vector<FT_Byte> eblc(length);
    if (FT_Load_Sfnt_Table(face, FT_MAKE_TAG('E', 'B', 'L', 'C'), 0, eblc.data(), &length) != 0)
        return 0;
    const size_t count = size_t(eblc[4]) << 24 | size_t(eblc[5]) << 16 | size_t(eblc[6]) << 8 | eblc[7];
    for (size_t i = 0; i < count && 8 + 48 * (i + 1) <= eblc.size(); ++i) {
        const FT_Byte* strike = eblc.data() + 8 + 48 * i;
        if (strike[44] == ppem)
            return int8_t(strike[16]);
    }
    return 0;
}

// FreeType's monochrome image of the glyph at the strike, placed into the strike's
// square box as the editor holds it (rows of (ppem + 7) / 8 bytes).
bool FreeTypeBox(const QString& path, uint16_t glyph, int ppem, std::vector<uint8_t>& box)
{
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0)
        return false;
    FT_Face face = nullptr;
    bool ok = false;
    if (FT_New_Face(library, QFile::encodeName(path).constData(), 0, &face) == 0) {
        for (int i = 0; i < face->num_fixed_sizes; ++i) {
            if (face->available_sizes[i].y_ppem >> 6 == ppem && FT_Select_Size(face, i) == 0) {
                ok = FT_Load_Glyph(face, glyph, FT_LOAD_MONOCHROME | FT_LOAD_TARGET_MONO | FT_LOAD_SBITS_ONLY
                                                    | FT_LOAD_RENDER)
                     == 0;
                break;
            }
        }
        if (ok) {
            // The box's baseline: the strike's own ascender (EBLC line metrics).
            const int ascent = StrikeLineAscender(face, ppem);
            const FT_Bitmap& b = face->glyph->bitmap;
            const int rowBytes = (ppem + 7) / 8;
            box.assign(size_t(rowBytes) * ppem, 0);
            const int top = ascent - face->glyph->bitmap_top;
            const int left = face->glyph->bitmap_left;
            for (int r = 0; r < int(b.rows); ++r)
                for (int c = 0; c < int(b.width); ++c) {
                    const int y = top + r, x = left + c;
                    if (((b.buffer[ptrdiff_t(r) * b.pitch + c / 8] >> (7 - c % 8)) & 1) && x >= 0 && y >= 0
                        && x < ppem && y < ppem)
                        box[size_t(y) * rowBytes + x / 8] |= uint8_t(0x80 >> (x % 8));
                }
        }
        FT_Done_Face(face);
    }
    FT_Done_FreeType(library);
    return ok;
}

class EmbeddedBitmapFrameTest : public ::testing::Test {
protected:
    void OpenFont(const QString& source, int member, int32_t code = 0x6F22)
    {
        KV_REQUIRE(QFileInfo::exists(source)) << source.toStdString() << " is not installed";
        copy = dir + QStringLiteral("/font.ttc");
        ASSERT_TRUE(QFile::copy(source, copy));
        s.host.m_memberAnswers.push_back(member);
        font = dynamic_cast<KvFontDocument*>(s.tmpl->OpenDocumentFile(copy));
        ASSERT_NE(font, nullptr) << s.host.Texts().join(QLatin1Char('\n')).toStdString();
        ASSERT_TRUE(OpenCharInEditor(*font, false, {code, 0, kCodeTypeUnicode, false}));
        outline = s.Active();
        ASSERT_NE(outline, nullptr);
    }
    // A font built here, its character A open in the outline editor.
    void OpenBuiltFont(const testfont::Bytes& bytes)
    {
        copy = dir + QStringLiteral("/built.ttf");
        QFile file(copy);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(testfont::ToQByteArray(bytes)), qint64(bytes.size()));
        file.close();
        font = dynamic_cast<KvFontDocument*>(s.tmpl->OpenDocumentFile(copy));
        ASSERT_NE(font, nullptr) << s.host.Texts().join(QLatin1Char('\n')).toStdString();
        ASSERT_TRUE(OpenCharInEditor(*font, false, {0x41, 0, kCodeTypeUnicode, false}));
        outline = s.Active();
        ASSERT_NE(outline, nullptr);
    }
    CChildFrameEmbeddedBitmap* OpenWindow()
    {
        EXPECT_TRUE(CommandRouter().Update(kvcmd::kViewBitmapFontWindow).IsEnabled());
        CommandRouter().Execute(kvcmd::kViewBitmapFontWindow);
        Shell::Settle();
        return ActiveEmbeddedFrame(s);
    }
    int History(const KvEmbeddedBitmapEditor& e) const
    {
        return font->Doc().GetEmbeddedBitmapHistoryCount(e.Glyph(), e.Strike());
    }
    void TearDown() override
    {
        s.app.DocManager().CloseAllDocuments();
        Shell::Settle();
    }

    Shell s;
    EmbeddedBitmapKind kind{s};
    const QString dir = testenv::MakeTempDir();
    QString copy;
    KvFontDocument* font = nullptr;
    CChildFrame* outline = nullptr;
};

} // namespace

TEST_F(EmbeddedBitmapFrameTest, OpensForTheOutlineCharacterTitledAfterItAndClosesWithIt)
{
    OpenFont(kUmingPath, 0);
    CChildFrameEmbeddedBitmap* frame = OpenWindow();
    ASSERT_NE(frame, nullptr);
    QMdiSubWindow* sub = s.frame->MdiClient()->activeSubWindow();
    EXPECT_EQ(sub->windowTitle(), outline->SubWindow()->windowTitle() + QStringLiteral(" - ビットマップフォント"));
    EXPECT_EQ(frame->Editor().Glyph(), outline->GetActiveOutlineView()->CurrentChar().m_nGlyphIndex);
    EXPECT_NE(shelltest::MenuNamed(s.frame->menuBar(), QStringLiteral("ツール(&T)")), nullptr);
    EXPECT_NE(shelltest::MenuNamed(s.frame->menuBar(), QStringLiteral("変形(&I)")), nullptr);
    // The outline frame's command is checked while its window is open.
    EXPECT_TRUE(outline->EmbeddedBitmapFrame() != nullptr);

    // The size is kept for the next window.
    sub->resize(520, 430);
    QCoreApplication::processEvents();
    EXPECT_EQ(CChildFrameEmbeddedBitmap::SharedSize(), QSize(520, 430));
    EXPECT_EQ(CChildFrameEmbeddedBitmap::ParsePlacement(QStringLiteral("150,50")), QSize(200, 100));

    const int before = s.FrameCount();
    outline->SubWindow()->close();
    Shell::Settle();
    EXPECT_EQ(s.FrameCount(), before - 2);
    EXPECT_TRUE(kind.tmpl->Documents().empty());
}

// While the windows are tabs, the bitmap window fills the area: that is no size of
// its own, and the size kept for the next window stays the one it had restored.
TEST_F(EmbeddedBitmapFrameTest, ShownAsATabItKeepsItsRestoredSizeStored)
{
    OpenFont(kUmingPath, 0);
    ASSERT_NE(OpenWindow(), nullptr);
    QMdiSubWindow* sub = s.frame->MdiClient()->activeSubWindow();
    sub->resize(520, 430);
    Shell::Settle();
    outline->SubWindow()->showMaximized();
    Shell::Settle();
    ASSERT_TRUE(s.frame->m_bTabbedMDI);
    s.frame->MdiClient()->setActiveSubWindow(sub);
    Shell::Settle();
    sub->close();
    Shell::Settle();
    EXPECT_EQ(CChildFrameEmbeddedBitmap::SharedSize(), QSize(520, 430));
    CChildFrameEmbeddedBitmap::SavePlacement();
    QString stored;
    EXPECT_TRUE(RegReadString(QStringLiteral("ChildFrameEmbBmp"), QStringLiteral("WindowPos"), stored));
    EXPECT_EQ(stored, QStringLiteral("520,430"));
}

TEST_F(EmbeddedBitmapFrameTest, TheStrikeListFollowsClicksKeysAndTheWheel)
{
    OpenFont(kUmingPath, 0);
    CChildFrameEmbeddedBitmap* frame = OpenWindow();
    ASSERT_NE(frame, nullptr);
    CEmbeddedBitmapTableView* list = frame->GetTableView();
    list->resize(90, 150);   // two rows of 60 on show
    KvStrikeListModel& model = list->Model();
    ASSERT_FALSE(model.IsPaired());   // not made by this program: one row per strike
    ASSERT_EQ(model.Rows(), 6);
    EXPECT_EQ(model.VisibleRows(), 2);
    EXPECT_EQ(frame->CurrentStrike(), 0);

    QTest::mouseClick(list, Qt::LeftButton, {}, QPoint(20, 70));
    EXPECT_EQ(frame->CurrentStrike(), 1);
    QTest::keyClick(list, Qt::Key_Down);
    EXPECT_EQ(frame->CurrentStrike(), 2);
    EXPECT_EQ(model.FirstRow(), 1);
    EXPECT_EQ(list->ScrollBar()->value(), 1);
    QTest::keyClick(list, Qt::Key_End);
    EXPECT_EQ(frame->CurrentStrike(), 5);
    QTest::keyClick(list, Qt::Key_Down);
    EXPECT_EQ(frame->CurrentStrike(), 5);
    QTest::keyClick(list, Qt::Key_Home);
    EXPECT_EQ(frame->CurrentStrike(), 0);
    EXPECT_EQ(model.FirstRow(), 0);
    QWheelEvent wheel(QPointF(20, 20), list->mapToGlobal(QPointF(20, 20)), QPoint(), QPoint(0, -120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(list, &wheel);
    EXPECT_EQ(model.FirstRow(), 1);
    list->ScrollBar()->setValue(4);
    EXPECT_EQ(model.FirstRow(), 4);
    EXPECT_EQ(frame->CurrentStrike(), 0);   // scrolling chooses nothing
    // The edit view draws the chosen strike.
    QTest::keyClick(list, Qt::Key_End);
    EXPECT_EQ(frame->GetEditView()->Editor().StrikeSize(), 16);
}

TEST_F(EmbeddedBitmapFrameTest, ZenHeiSharpListsItsStrikesTwelveToSixteen)
{
    OpenFont(kZenHeiPath, 2);
    ASSERT_EQ(font->Doc().m_eblc.strikes.size(), 5u);
    CChildFrameEmbeddedBitmap* frame = OpenWindow();
    ASSERT_NE(frame, nullptr);
    KvStrikeListModel& model = frame->GetTableView()->Model();
    const bool paired = font->Doc().IsMadeByProgram() && font->Doc().m_prefs.EmbeddedBitmapSeparately != 1;
    EXPECT_EQ(model.IsPaired(), paired);
    EXPECT_EQ(model.Rows(), paired ? 2 : 5);
    EXPECT_EQ(font->Doc().m_eblc.strikes[0].ppemX, 12);
    EXPECT_EQ(font->Doc().m_eblc.strikes[4].ppemX, 16);
    // A paired list labels a row with both sizes.
    EXPECT_EQ(KvStrikeListModel::Label(12, true), QStringLiteral("12,13ﾄﾞｯﾄ"));
    frame->GetTableView()->resize(90, 600);
    QTest::mouseClick(frame->GetTableView(), Qt::LeftButton, {}, QPoint(20, 70));
    EXPECT_EQ(frame->CurrentStrike(), paired ? 2 : 1);
}

TEST_F(EmbeddedBitmapFrameTest, PenEraserPasteInvertUndoAndSaveEditTheDocumentAndFreeTypeReadsThem)
{
    OpenFont(kUmingPath, 0);
    CChildFrameEmbeddedBitmap* frame = OpenWindow();
    ASSERT_NE(frame, nullptr);
    CEmbeddedBitmapEditView* view = frame->GetEditView();
    KvEmbeddedBitmapEditor& editor = frame->Editor();
    CKanvelDoc& doc = font->Doc();
    QTest::keyClick(frame->GetTableView(), Qt::Key_End);   // 16 pixels
    ASSERT_EQ(editor.StrikeSize(), 16);
    ASSERT_NE(editor.Bitmap(), nullptr);
    // 漢's image lies in the strike's square: the box is that square.
    ASSERT_EQ(editor.Box().width, 16);
    ASSERT_EQ(editor.Box().height, 16);
    view->resize(400, 300);
    ASSERT_EQ(view->Grid().cell, 17);

    // Edits stay inside the glyph's image rectangle: saving writes that rectangle.
    std::array<uint8_t, 8> metrics{};
    ASSERT_NE(editor.Bitmap(&metrics), nullptr);
    const int left = int8_t(metrics[kMetricHoriBearingX]);
    const int top = 14 - int8_t(metrics[kMetricHoriBearingY]);
    const int right = left + metrics[kMetricWidth] - 1;
    const int bottom = top + metrics[kMetricHeight] - 1;
    ASSERT_GE(right - left, 5);
    ASSERT_GE(bottom - top, 5);
    ASSERT_GE(left, 0);
    ASSERT_GE(top, 0);

    // Pen: a white cell becomes black, one history entry; the right button erases.
    int wx = -1, wy = -1;
    for (int y = top; y <= bottom && wx < 0; ++y)
        for (int x = left; x <= right && wx < 0; ++x)
            if (!editor.IsInk(x, y)) {
                wx = x;
                wy = y;
            }
    ASSERT_GE(wx, 0);
    const int start = History(editor);
    CommandRouter().Execute(kvembcmd::kPen);
    EXPECT_TRUE(CommandRouter().Update(kvembcmd::kPen).IsChecked());
    QTest::mouseClick(view, Qt::LeftButton, {}, CellCentre(*view, wx, wy));
    EXPECT_TRUE(editor.IsInk(wx, wy));
    EXPECT_EQ(History(editor), start + 1);
    QTest::mouseClick(view, Qt::RightButton, {}, CellCentre(*view, wx, wy));
    EXPECT_FALSE(editor.IsInk(wx, wy));
    EXPECT_EQ(History(editor), start + 2);

    // Eraser: the left button clears a black cell; a drag is one entry.
    const int row = bottom - 1;
    CommandRouter().Execute(kvembcmd::kEraser);
    QTest::mousePress(view, Qt::LeftButton, {}, CellCentre(*view, left, row));
    QTest::mouseMove(view, CellCentre(*view, left + 3, row));
    QTest::mouseRelease(view, Qt::LeftButton, {}, CellCentre(*view, left + 3, row));
    EXPECT_FALSE(editor.IsInk(left, row));
    EXPECT_FALSE(editor.IsInk(left + 3, row));

    // A lost capture ends the gesture as a release: its entry is pushed.
    CommandRouter().Execute(kvembcmd::kPen);
    const int beforeLost = History(editor);
    QTest::mousePress(view, Qt::LeftButton, {}, CellCentre(*view, left + 3, row));
    QFocusEvent lost(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
    QCoreApplication::sendEvent(view, &lost);
    EXPECT_EQ(History(editor), beforeLost + 1);
    EXPECT_TRUE(editor.IsInk(left + 3, row));
    QTest::mouseRelease(view, Qt::LeftButton, {}, CellCentre(*view, left + 3, row));
    EXPECT_EQ(History(editor), beforeLost + 1);

    // Undo and redo walk this strike's history only.
    const int otherStrike = doc.GetEmbeddedBitmapHistoryCount(editor.Glyph(), 1);
    CommandRouter().Execute(kvcmd::kEditUndo);
    EXPECT_FALSE(editor.IsInk(left + 3, row));
    CommandRouter().Execute(kvcmd::kEditRedo);
    EXPECT_TRUE(editor.IsInk(left + 3, row));
    EXPECT_EQ(doc.GetEmbeddedBitmapHistoryCount(editor.Glyph(), 1), otherStrike);

    // Select tool: drag a selection and move it by two cells.
    CommandRouter().Execute(kvembcmd::kSelect);
    QTest::mousePress(view, Qt::LeftButton, {}, CellCentre(*view, left, top));
    QTest::mouseMove(view, CellCentre(*view, left + 2, top + 2));
    QTest::mouseRelease(view, Qt::LeftButton, {}, CellCentre(*view, left + 2, top + 2));
    EXPECT_EQ(editor.Selection(), (KvEmbBmpRect{left, top, left + 2, top + 2}));
    const bool inkMoved = editor.IsInk(left + 1, top + 1);
    QTest::mousePress(view, Qt::LeftButton, {}, CellCentre(*view, left + 1, top + 1));
    QTest::mouseMove(view, CellCentre(*view, left + 3, top + 2));
    QTest::mouseRelease(view, Qt::LeftButton, {}, CellCentre(*view, left + 3, top + 2));
    EXPECT_TRUE(editor.HasFloating());
    EXPECT_EQ(editor.Selection(), (KvEmbBmpRect{left + 2, top + 1, left + 4, top + 3}));
    CommandRouter().Execute(kvcmd::kEditSelectNone);
    if (inkMoved) {
        EXPECT_TRUE(editor.IsInk(left + 3, top + 2));
    }

    // Invert with no selection inverts the whole bitmap, one entry.
    std::vector<uint8_t> before(editor.Bitmap(), editor.Bitmap() + 32);
    CommandRouter().Execute(kvembcmd::kInvert);
    for (size_t i = 0; i < before.size(); ++i)
        EXPECT_EQ(editor.Bitmap()[i], uint8_t(~before[i])) << i;
    CommandRouter().Execute(kvcmd::kEditUndo);
    EXPECT_EQ(std::vector<uint8_t>(editor.Bitmap(), editor.Bitmap() + 32), before);

    // Paste a picture: it floats at the top-left corner until the save commits it.
    QImage picture(3, 3, QImage::Format_RGB32);
    picture.fill(Qt::black);
    QApplication::clipboard()->setImage(picture);
    ASSERT_TRUE(CommandRouter().Update(kvcmd::kEditPaste).IsEnabled());
    CommandRouter().Execute(kvcmd::kEditPaste);
    ASSERT_TRUE(editor.HasFloating());
    EXPECT_EQ(editor.Selection(), (KvEmbBmpRect{0, 0, 2, 2}));
    QTest::mousePress(view, Qt::LeftButton, {}, CellCentre(*view, 1, 1));
    QTest::mouseMove(view, CellCentre(*view, left + 1, top + 1));
    QTest::mouseRelease(view, Qt::LeftButton, {}, CellCentre(*view, left + 1, top + 1));
    EXPECT_EQ(editor.Selection(), (KvEmbBmpRect{left, top, left + 2, top + 2}));
    CommandRouter().Execute(kvcmd::kFileSave);
    EXPECT_FALSE(editor.HasFloating());
    EXPECT_TRUE(editor.IsSelectionEmpty());
    EXPECT_TRUE(editor.IsInk(left + 2, top + 2));

    // A second strike of the same glyph and the pen in it.
    QTest::mouseClick(frame->GetTableView(), Qt::LeftButton, {}, QPoint(20, 70));
    ASSERT_EQ(editor.Strike(), 1);
    ASSERT_NE(editor.Bitmap(&metrics), nullptr);
    const QPoint inside(editor.ImageColumn() + 1, editor.BaselineRow() - int8_t(metrics[kMetricHoriBearingY]) + 1);
    const bool wasInk = editor.IsInk(inside.x(), inside.y());
    CommandRouter().Execute(wasInk ? kvembcmd::kEraser : kvembcmd::kPen);
    QTest::mouseClick(view, Qt::LeftButton, {}, CellCentre(*view, inside.x(), inside.y()));
    EXPECT_NE(editor.IsInk(inside.x(), inside.y()), wasInk);

    const uint16_t glyph = editor.Glyph();
    std::vector<std::vector<uint8_t>> edited;
    for (int strike : {1, 5}) {
        const int ppem = doc.m_eblc.strikes[size_t(strike)].ppemX;
        const uint8_t* bits = doc.GetEmbeddedBitmapBits(glyph, strike);
        edited.emplace_back(bits, bits + ppem * ((ppem + 7) / 8));
    }
    // An unedited glyph: its bitmap must come back as it was.
    const uint16_t other = uint16_t(glyph + 1);
    std::vector<uint8_t> untouched;
    ASSERT_TRUE(FreeTypeBox(copy, other, 16, untouched));

    const QString saved = dir + QStringLiteral("/saved.ttf");
    ASSERT_TRUE(doc.DoSave(saved, true)) << s.host.Texts().join(QLatin1Char('\n')).toStdString();
    std::vector<uint8_t> box;
    ASSERT_TRUE(FreeTypeBox(saved, glyph, 12, box));
    EXPECT_EQ(box, edited[0]);
    ASSERT_TRUE(FreeTypeBox(saved, glyph, 16, box));
    EXPECT_EQ(box, edited[1]);
    ASSERT_TRUE(FreeTypeBox(saved, other, 16, box));
    EXPECT_EQ(box, untouched);
}

TEST_F(EmbeddedBitmapFrameTest, NothingIsDrawnWhileTheGridHasNoCells)
{
    OpenFont(kUmingPath, 0);
    CChildFrameEmbeddedBitmap* frame = OpenWindow();
    ASSERT_NE(frame, nullptr);
    CEmbeddedBitmapEditView* view = frame->GetEditView();
    KvEmbeddedBitmapEditor& editor = frame->Editor();
    view->resize(20, 20);
    ASSERT_EQ(view->Grid().cell, 0);
    const std::vector<uint8_t> before(editor.Bitmap(), editor.Bitmap() + 22);
    const int history = History(editor);
    for (int tool : {kvembcmd::kPen, kvembcmd::kEraser, kvembcmd::kSelect}) {
        CommandRouter().Execute(tool);
        QTest::mouseClick(view, Qt::LeftButton, {}, QPoint(10, 10));
        QTest::mouseClick(view, Qt::LeftButton, {}, QPoint(11, 5));
    }
    EXPECT_EQ(std::vector<uint8_t>(editor.Bitmap(), editor.Bitmap() + 22), before);
    EXPECT_EQ(History(editor), history);
}

// The width is typed into field 1000 or stepped by the spin buttons 1270 beside it,
// which stay within 1 and the strike size; OK refuses any other number with the range
// message and keeps the dialog open with the width it was given. ヘルプ opens the
// dialog's topic.
TEST(EmbBmpWidthDialog, TakesOneToTheStrikeSizeTypedOrStepped)
{
    {
        CEmbBmpWidth dialog(16, 9);
        EXPECT_EQ(dialog.Width(), 9u);
        auto* help = dialog.findChild<QPushButton*>(QString::number(kvcmd::kHelp));
        ASSERT_NE(help, nullptr);
        EXPECT_EQ(help->text(), QStringLiteral("ヘルプ(&H)"));
        QObject viewerOwner;
        std::vector<uint32_t> asked;
        SetHelpViewer(&viewerOwner, [&asked](uint32_t topic) { asked.push_back(topic); });
        help->click();
        SetHelpViewer(nullptr, {});
        EXPECT_EQ(asked, std::vector<uint32_t>{0x20000u + 301});
        QLineEdit* edit = dialog.Edit();
        EXPECT_EQ(edit->objectName(), QStringLiteral("1000"));
        EXPECT_EQ(edit->text(), QStringLiteral("9"));
        auto* spin = dialog.findChild<CFloatSpinButtonCtrl*>(QStringLiteral("1270"));
        ASSERT_NE(spin, nullptr);
        EXPECT_EQ(spin->Buddy(), edit);
        EXPECT_TRUE(spin->IntegerMode());
        spin->Step(true);
        EXPECT_EQ(edit->text(), QStringLiteral("10"));
        edit->setText(QStringLiteral("16"));
        spin->Step(true);
        EXPECT_EQ(edit->text(), QStringLiteral("16"));
        edit->setText(QStringLiteral("1"));
        spin->Step(false);
        EXPECT_EQ(edit->text(), QStringLiteral("1"));
    }
    const struct {
        const char* typed;
        unsigned width;   // 0: refused
        const char* message;
    } cases[] = {
        {"0", 0, "1 から 16 までの整数を入力してください。"},
        {"17", 0, "1 から 16 までの整数を入力してください。"},
        {"", 0, "整数を入力してください。"},
        {"1", 1, nullptr},
        {"16", 16, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        FakeHost host;
        CEmbBmpWidth dialog(16, 9);
        dialog.show();
        dialog.Edit()->setText(QString::fromUtf8(c.typed));
        dialog.accept();
        if (c.width == 0) {
            EXPECT_TRUE(dialog.isVisible());
            EXPECT_EQ(dialog.Width(), 9u);
            EXPECT_EQ(host.Texts(), QStringList{QString::fromUtf8(c.message)});
        } else {
            EXPECT_EQ(dialog.result(), QDialog::Accepted);
            EXPECT_EQ(dialog.Width(), c.width);
            EXPECT_TRUE(host.Texts().isEmpty());
        }
    }
}

namespace {

// FreeType's anti-aliased coverage of the glyph's outline drawn unhinted at ppem
// pixels, its origin on the box's: alpha box.width x box.height, rows top first.
bool FreeTypeCoverage(const QString& path, uint16_t glyph, int ppem, const BitmapBox& box, std::vector<uint8_t>& alpha)
{
    FreeTypeFace ft(path, 0);
    if (!ft.face() || FT_Set_Pixel_Sizes(ft.face(), FT_UInt(ppem), FT_UInt(ppem)) != 0
        || FT_Load_Glyph(ft.face(), glyph, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0
        || ft.face()->glyph->format != FT_GLYPH_FORMAT_OUTLINE)
        return false;
    // FreeType draws from the bitmap's bottom-left corner: the origin lies -left
    // pixels right of it and height - top pixels above it.
    FT_Outline_Translate(&ft.face()->glyph->outline, FT_Pos(-box.left) * 64, FT_Pos(box.height - box.top) * 64);
    alpha.assign(size_t(box.width) * size_t(box.height), 0);
    return ft.Render(&ft.face()->glyph->outline, QSize(box.width, box.height), alpha);
}

} // namespace

TEST_F(EmbeddedBitmapFrameTest, BitmapsFromTheOutlineAgreeWithFreeTypeCoverageAtEachThreshold)
{
    OpenFont(kUmingPath, 0);
    CChildFrameEmbeddedBitmap* frame = OpenWindow();
    ASSERT_NE(frame, nullptr);
    KvEmbeddedBitmapEditor& editor = frame->Editor();
    CKanvelDoc& doc = font->Doc();
    const uint16_t glyph = editor.Glyph();
    const int unitsPerEm = doc.m_head.unitsPerEm;

    // Through the window: every strike at 30 %, the dialog's box ticked.
    int seen = 0;
    shelltest::WhenModal<CBmpFromOutlineDlg>([](CBmpFromOutlineDlg* dialog) {
        dialog->m_pSlider->setValue(3);
        dialog->m_pAllSizes->setChecked(true);
        dialog->accept();
    }, &seen);
    CommandRouter().Execute(kvembcmd::kFromOutline);
    ASSERT_EQ(seen, 1);

    auto agreement = [&](int strike, int percent) {
        const int n = doc.m_eblc.strikes[size_t(strike)].ppemX;
        const BitmapBox box = doc.FindEmbeddedBitmapRecord(glyph)->m_arrStrikes[size_t(strike)].m_box;
        std::vector<uint8_t> coverage;
        EXPECT_TRUE(FreeTypeCoverage(copy, glyph, n, box, coverage));
        const uint8_t* bits = doc.GetEmbeddedBitmapBits(glyph, strike);
        int same = 0, ink = 0;
        for (int y = 0; y < box.height; ++y)
            for (int x = 0; x < box.width; ++x) {
                const bool mine = bits[size_t(y) * box.RowBytes() + x / 8] & (0x80 >> (x % 8));
                const bool theirs = int(coverage[size_t(y) * box.width + x]) * 100 >= percent * 10 * 255;
                same += mine == theirs;
                ink += mine;
            }
        // At 10 and 30 % 漢 inks a good part of its box, never all of it (its thin
        // strokes leave few pixels 90 % covered).
        if (percent <= 3) {
            EXPECT_GT(ink, n * n / 5) << "strike " << strike;
            EXPECT_LT(ink, n * n * 4 / 5) << "strike " << strike;
        } else {
            EXPECT_GT(ink, 0) << "strike " << strike;
        }
        return double(same) / (box.width * box.height);
    };
    for (int strike = 0; strike < int(doc.m_eblc.strikes.size()); ++strike) {
        EXPECT_GE(agreement(strike, 3), 0.97) << "strike " << strike;
        EXPECT_EQ(doc.GetEmbeddedBitmapHistoryCount(glyph, strike), 2) << strike;
    }

    // Thresholds 1 and 9 on the 16-pixel strike.
    editor.SetStrike(5);
    const std::vector<CGlyphPoint> points = frame->OutlinePoints();
    for (int percent : {1, 9}) {
        ASSERT_TRUE(editor.MakeFromOutline(points, unitsPerEm, percent, false));
        EXPECT_GE(agreement(5, percent), 0.97) << percent;
    }
}

TEST_F(EmbeddedBitmapFrameTest, TheToolMakesTheSameBitmapsAsTheWindow)
{
    OpenFont(kUmingPath, 0);
    CChildFrameEmbeddedBitmap* frame = OpenWindow();
    ASSERT_NE(frame, nullptr);
    CKanvelDoc& doc = font->Doc();
    const uint16_t glyph = frame->Editor().Glyph();
    ASSERT_TRUE(frame->Editor().MakeFromOutline(frame->OutlinePoints(), doc.m_head.unitsPerEm, 5, true));

    const QString tool = testenv::BinaryDir() + QStringLiteral("/tools/glyphtool/glyphtool");
    ASSERT_TRUE(QFile::exists(tool)) << "glyphtool is not built";
    const QString out = dir + QStringLiteral("/tool.ttf");
    QProcess p;
    p.start(tool, {QStringLiteral("bitmap-from-outline"), copy, QStringLiteral("U+6F22"), out,
                   QStringLiteral("--percent"), QStringLiteral("5"), QStringLiteral("--all-strikes")});
    ASSERT_TRUE(p.waitForFinished(120000));
    ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();

    // Both fonts as written read the same in FreeType, strike by strike.
    const QString fromWindow = dir + QStringLiteral("/window.ttf");
    ASSERT_TRUE(doc.DoSave(fromWindow, true)) << s.host.Texts().join(QLatin1Char('\n')).toStdString();
    for (int strike = 0; strike < int(doc.m_eblc.strikes.size()); ++strike) {
        const int n = doc.m_eblc.strikes[size_t(strike)].ppemX;
        std::vector<uint8_t> mine, theirs;
        ASSERT_TRUE(FreeTypeBox(fromWindow, glyph, n, mine)) << strike;
        ASSERT_TRUE(FreeTypeBox(out, glyph, n, theirs)) << strike;
        EXPECT_EQ(theirs, mine) << "strike " << strike;
        EXPECT_NE(std::count(mine.begin(), mine.end(), 0), ptrdiff_t(mine.size())) << "strike " << strike;
    }
    // Both pass the sanitiser browsers use.
    KV_REQUIRE(fontwrite::CheckersInstalled()) << "ots-sanitize (opentype-sanitizer) is not installed";
    for (const QString& written : {fromWindow, out}) {
        const fontwrite::OtsResult ots = fontwrite::RunOts(written);
        EXPECT_EQ(ots.exitCode, 0) << ots.output;
    }

    // A wrong command line is refused as such.
    p.start(tool, {QStringLiteral("bitmap-from-outline"), copy, QStringLiteral("U+6F22"), out,
                   QStringLiteral("--percent"), QStringLiteral("12")});
    ASSERT_TRUE(p.waitForFinished(120000));
    EXPECT_EQ(p.exitCode(), 2);
}

namespace {

// The cells the pixel editor shows black, as the screen shows them: one flag per
// cell, row after row.
std::vector<bool> ShownInk(CEmbeddedBitmapEditView& view)
{
    const QImage shot = view.grab().toImage();
    const KvEmbBmpGrid grid = view.Grid();
    std::vector<bool> ink;
    for (int row = 0; row < grid.Rows(); ++row)
        for (int column = 0; column < grid.size; ++column)
            ink.push_back(qGray(shot.pixel(CellCentre(view, column, row))) < 64);
    return ink;
}

// FreeType's image of the glyph in the strike, each pixel at its place from the
// origin in the box: the baseline under box row box.top, the origin -box.left
// columns in. Pixels outside the box are counted in `outside`.
std::vector<bool> FreeTypeCells(FreeTypeFace& ft, uint16_t glyph, int ppem, const BitmapBox& box,
                                int* outside = nullptr)
{
    std::vector<bool> cells(size_t(box.width) * size_t(box.height), false);
    FreeTypeSbit sbit;
    if (!ft.SelectStrike(ppem) || !ft.LoadSbit(glyph, sbit))
        return {};
    for (int r = 0; r < sbit.height; ++r)
        for (int c = 0; c < sbit.width; ++c) {
            if (!sbit.bits[size_t(r) * sbit.width + c])
                continue;
            const int x = sbit.left - box.left + c, y = box.top - sbit.top + r;
            if (x >= 0 && y >= 0 && x < box.width && y < box.height)
                cells[size_t(y) * box.width + x] = true;
            else if (outside)
                ++*outside;
        }
    return cells;
}

} // namespace

// WenQuanYi Zen Hei's bitmap member, which the program did not make: あ at 12 pixels is
// an image 9 pixels wide from column 1 of the box. The bitmap made from the outline
// inks column 10, and a pixel drawn with the pen goes to column 11: after a save
// FreeType draws every cell the editor showed black, and no other, with the advance
// as it was; the saved font passes the sanitiser.
TEST_F(EmbeddedBitmapFrameTest, InkBesideTheImageOfAForeignStrikeIsSavedAsTheEditorShowsIt)
{
    OpenFont(kZenHeiPath, 2, 0x3042);
    CChildFrameEmbeddedBitmap* frame = OpenWindow();
    ASSERT_NE(frame, nullptr);
    CEmbeddedBitmapEditView* view = frame->GetEditView();
    KvEmbeddedBitmapEditor& editor = frame->Editor();
    CKanvelDoc& doc = font->Doc();
    ASSERT_FALSE(doc.IsMadeByProgram());
    ASSERT_EQ(editor.StrikeSize(), 12);
    std::array<uint8_t, 8> metrics{};
    ASSERT_NE(editor.Bitmap(&metrics), nullptr);
    ASSERT_EQ(metrics[kMetricWidth], 9);
    ASSERT_EQ(int8_t(metrics[kMetricHoriBearingX]), 1);
    view->resize(400, 300);
    const uint16_t glyph = editor.Glyph();
    const BitmapBox square = editor.Box();
    ASSERT_EQ(square.width, 12);
    ASSERT_EQ(square.height, 12);

    // The editor shows あ as FreeType draws it from the strike.
    FreeTypeFace before(copy, 2);
    ASSERT_NE(before.face(), nullptr);
    const std::vector<bool> read = FreeTypeCells(before, glyph, 12, square);
    ASSERT_EQ(read.size(), 144u);
    const FT_Pos advance = before.face()->glyph->advance.x;
    ASSERT_EQ(ShownInk(*view), read);
    ASSERT_EQ(view->Grid().size, 12);
    auto inkInColumn = [](const std::vector<bool>& cells, const BitmapBox& box, int column) {
        for (int row = 0; row < box.height; ++row)
            if (cells[size_t(row) * box.width + column])
                return true;
        return false;
    };
    ASSERT_FALSE(inkInColumn(read, square, 10));
    ASSERT_FALSE(inkInColumn(read, square, 11));

    // アウトラインから作成 at the threshold offered (the box grows where the outline
    // reaches past it), then the pen in column 11.
    int seen = 0;
    shelltest::WhenModal<CBmpFromOutlineDlg>([](CBmpFromOutlineDlg* dialog) { dialog->accept(); }, &seen);
    CommandRouter().Execute(kvembcmd::kFromOutline);
    ASSERT_EQ(seen, 1);
    const BitmapBox box = editor.Box();
    ASSERT_GE(box.width, 12);
    CommandRouter().Execute(kvembcmd::kPen);
    int penRow = 0;
    while (penRow < box.height && editor.IsInk(11, penRow))
        ++penRow;
    ASSERT_LT(penRow, box.height);
    QTest::mouseClick(view, Qt::LeftButton, {}, CellCentre(*view, 11, penRow));
    const std::vector<bool> shown = ShownInk(*view);
    EXPECT_TRUE(inkInColumn(shown, box, 10));
    EXPECT_TRUE(shown[size_t(penRow) * box.width + 11]);

    const QString saved = dir + QStringLiteral("/saved.ttf");
    ASSERT_TRUE(doc.DoSave(saved, true)) << s.host.Texts().join(QLatin1Char('\n')).toStdString();
    // The editor still shows what it showed.
    EXPECT_EQ(ShownInk(*view), shown);

    FreeTypeFace after(saved, 0);
    ASSERT_NE(after.face(), nullptr);
    int outside = 0;
    EXPECT_EQ(FreeTypeCells(after, glyph, 12, box, &outside), shown);
    EXPECT_EQ(outside, 0);
    EXPECT_EQ(after.face()->glyph->advance.x, advance);

    KV_REQUIRE(fontwrite::CheckersInstalled()) << "ots-sanitize or fontTools is not installed";
    const fontwrite::OtsResult ots = fontwrite::RunOts(saved);
    EXPECT_EQ(ots.exitCode, 0) << ots.output;
}

// Maximising the bitmap window shows the windows as tabs, as maximising an outline
// window does.
TEST_F(EmbeddedBitmapFrameTest, MaximisedItShowsTheWindowsAsTabs)
{
    OpenFont(kUmingPath, 0);
    ASSERT_NE(OpenWindow(), nullptr);
    QMdiSubWindow* sub = s.frame->MdiClient()->activeSubWindow();
    ASSERT_FALSE(s.frame->m_bTabbedMDI);
    sub->showMaximized();
    Shell::Settle();
    EXPECT_TRUE(s.frame->m_bTabbedMDI);
    EXPECT_EQ(s.frame->MdiClient()->viewMode(), QMdiArea::TabbedView);
    sub->close();
    Shell::Settle();
    EXPECT_FALSE(s.frame->m_bTabbedMDI);
}

// The tool bar's button reads the short text, while the menu keeps the long one.
TEST_F(EmbeddedBitmapFrameTest, TheWidthButtonReadsItsShortText)
{
    OpenFont(kUmingPath, 0);
    CChildFrameEmbeddedBitmap* frame = OpenWindow();
    ASSERT_NE(frame, nullptr);
    Shell::Settle();
    const QToolButton* button = frame->ToolBar()->ButtonOf(kvembcmd::kSetWidth);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->text(), QStringLiteral("文字幅"));
    QMenu* tools = shelltest::MenuNamed(s.frame->menuBar(), QStringLiteral("ツール(&T)"));
    ASSERT_NE(tools, nullptr);
    QStringList items;
    for (const QAction* a : tools->actions())
        items << a->text();
    EXPECT_TRUE(items.contains(QStringLiteral("文字幅を設定する"))) << items.join(QLatin1Char('|')).toStdString();
    // The button runs the menu's command: enabled as it is.
    EXPECT_EQ(button->isEnabled(), CommandRouter().Update(kvembcmd::kSetWidth).IsEnabled());
}

// A picture beyond the paste limit is refused with a word, not silently; one at the
// limit is pasted.
TEST_F(EmbeddedBitmapFrameTest, APictureBeyondThePasteLimitIsRefusedWithAMessage)
{
    OpenFont(kUmingPath, 0);
    CChildFrameEmbeddedBitmap* frame = OpenWindow();
    ASSERT_NE(frame, nullptr);
    CEmbeddedBitmapEditView* view = frame->GetEditView();
    ASSERT_NE(frame->Editor().Bitmap(), nullptr);
    const int limit = KvMonoRows::kMaxPastedSide;
    struct Case {
        QSize size;
        bool pasted;
    };
    for (const Case& c : {Case{{limit + 1, 8}, false}, Case{{8, limit + 1}, false}, Case{{limit, 8}, true}}) {
        SCOPED_TRACE(testing::Message() << c.size.width() << "x" << c.size.height());
        QImage picture(c.size, QImage::Format_Mono);
        picture.fill(0);
        const qsizetype before = s.host.Texts().size();
        EXPECT_EQ(view->PasteImage(picture), c.pasted);
        const QStringList said = s.host.Texts().mid(before);
        if (c.pasted) {
            EXPECT_TRUE(said.isEmpty()) << said.join(QLatin1Char('\n')).toStdString();
            EXPECT_EQ(frame->Editor().Floating().width, limit);
        } else {
            ASSERT_EQ(said.size(), 1);
            EXPECT_TRUE(said[0].contains(QStringLiteral("大きすぎます"))) << said[0].toStdString();
            EXPECT_TRUE(said[0].contains(QString::number(limit))) << said[0].toStdString();
        }
        frame->Editor().CommitSelection();
    }
}

namespace {

// Pixels of the pixel editor as painted that are not white.
int DarkPixels(QWidget& view)
{
    const QImage shot = view.grab().toImage().convertToFormat(QImage::Format_RGB32);
    int dark = 0;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x)
            if (qGray(shot.pixel(x, y)) < 128)
                ++dark;
    return dark;
}

} // namespace

// A strike of grey levels, and a font whose EBLC cannot be read: the pixel editor says
// what it cannot show and why instead of an empty grid, and no edit is offered; the
// one-bit strike beside the grey one is edited as ever.
TEST_F(EmbeddedBitmapFrameTest, WhatCannotBeShownIsSaidAndOffersNoEdit)
{
    const std::vector<bitmapfont::Strike> strikes = bitmapfont::GreyThenMonoStrikes();

    // EBLC's only index subtable (of the one-bit strike) points its images far beyond EBDT.
    std::vector<testfont::Table> tables = testfont::MinimalFont(4);
    auto [eblc, ebdt] = bitmapfont::Build({strikes[1]});
    const size_t imageDataOffset = 8 + 48 + 8 + 4;
    ASSERT_GT(eblc.size(), imageDataOffset + 4);
    for (size_t i = 0; i < 4; ++i)
        eblc[imageDataOffset + i] = 0x7F;
    testfont::SetTable(tables, testfont::Tag("EBDT"), std::move(ebdt));
    testfont::SetTable(tables, testfont::Tag("EBLC"), std::move(eblc));

    struct Case {
        const char* name;
        testfont::Bytes font;
        const char* reason;
        bool monoStrikeBeside;
    };
    const Case cases[] = {
        {"grey strike", bitmapfont::Font(strikes, 4), "2ビットの階調", true},
        {"damaged EBLC", testfont::BuildSfnt(tables), "(EBLC)が壊れている", false},
    };
    const int commands[] = {kvembcmd::kSetWidth, kvembcmd::kFromOutline, kvembcmd::kInvert, kvembcmd::kPen,
                            kvembcmd::kEraser,   kvembcmd::kSelect,      kvcmd::kEditSelectAll};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OpenBuiltFont(c.font);
        CChildFrameEmbeddedBitmap* frame = OpenWindow();
        ASSERT_NE(frame, nullptr);
        CEmbeddedBitmapEditView* view = frame->GetEditView();
        view->resize(400, 300);
        EXPECT_TRUE(frame->Editor().Unavailable().contains(QString::fromUtf8(c.reason)))
            << frame->Editor().Unavailable().toStdString();
        // The reason is painted where the grid would be.
        EXPECT_GT(DarkPixels(*view), 50);
        EXPECT_EQ(view->Grid().cell > 0 && frame->Editor().Bitmap(), false);
        for (const int id : commands)
            EXPECT_FALSE(CommandRouter().Update(id).IsEnabled()) << id;
        EXPECT_FALSE(frame->ToolBar()->ButtonOf(kvembcmd::kSetWidth)->isEnabled());

        if (c.monoStrikeBeside) {
            frame->GetTableView()->ChooseStrike(1);
            EXPECT_TRUE(frame->Editor().Unavailable().isEmpty());
            ASSERT_NE(frame->Editor().Bitmap(), nullptr);
            for (const int id : commands)
                EXPECT_TRUE(CommandRouter().Update(id).IsEnabled() || id == kvembcmd::kSetWidth) << id;
            EXPECT_EQ(CommandRouter().Update(kvembcmd::kSetWidth).IsEnabled(), frame->IsWidthEditable());
        }
        s.app.DocManager().CloseAllDocuments();
        Shell::Settle();
    }
}
