// The glyph clipboard in the real main frame and child frames: Ctrl+C and Ctrl+V on
// the edit view, paste enabled as the clipboard changes, the edit menu's
// グリフ取り込み, and a paste that the undo takes back in one step.

#include "commands/fontimportdlg.h"
#include "commands/glyphclipboard.h"
#include "document/kanveldoc.h"
#include "editview/kanvelview.h"
#include "editview/outlinedrag.h"
#include "framework/commandids.h"
#include "framework/commandregistry.h"
#include "framework/commandrouter.h"
#include "shell/charopen.h"

#include "require.h"
#include "shellfixture.h"

#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QGuiApplication>
#include <QMimeData>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using namespace kvcmd;

// 口 of IPA Gothic in the active outline window of the real frames.
struct ClipShell : shelltest::Shell {
    // Stays null until OpenGlyph has opened the font; the tests reach the glyph through the view,
    // not through this pointer.
    KvFontDocument* font = nullptr;

    // Opens the font, then the character at code 0x53E3 in it, and lets the frames settle before
    // looking for the outline view. False at any of these steps means View() must not be used, so
    // the tests assert the result first.
    bool OpenGlyph()
    {
        font = OpenIpag();
        if (!font || !OpenCharInEditor(*font, false, {0x53E3, 0, 3, false}))
            return false;
        Settle();
        return frame->ActiveOutlineView() != nullptr;
    }
    // Dereferences the active outline view without a check, so it is valid only after OpenGlyph
    // returned true. It looks the view up on each call rather than keeping it.
    CKanvelView& View() const { return *frame->ActiveOutlineView(); }
    // Asks the router for the command's state at the moment of the call.
    static bool Enabled(int id) { return CommandRouter().Update(id).IsEnabled(); }
};

} // namespace

// One session in which every step builds on the last: select all, copy, paste twice, undo once,
// then lose the clipboard to plain text.
TEST(GlyphClipboardShell, CtrlCAndCtrlVCopyTheSelectionAndPasteItAsideTwice)
{
    KV_REQUIRE(QFileInfo::exists(ipafonts::kIpaGothic)) << "IPA Gothic is not installed";
    ClipShell s;
    ASSERT_TRUE(s.OpenGlyph());
    s.frame->activateWindow();
    // Qt matches a window's shortcuts only while that window is active, so this has to succeed
    // before any key is sent.
    ASSERT_TRUE(QTest::qWaitForWindowActive(s.frame));
    CKanvelView& view = s.View();
    view.setFocus();
    // A copy, not a reference: the pastes below grow the live array, and they are compared with
    // the points as they were before.
    const std::vector<CGlyphPoint> glyph = view.CurrentChar().m_arrPoints;
    ASSERT_FALSE(glyph.empty());
    // Whatever the clipboard held before the test could enable paste and spoil the check for the
    // empty state.
    QGuiApplication::clipboard()->clear();
    QCoreApplication::processEvents();

    EXPECT_FALSE(s.Enabled(kEditCopy)) << "nothing selected";
    ASSERT_TRUE(CommandRouter().Execute(kEditSelectAll));
    s.app.Commands().UpdateActions();
    EXPECT_TRUE(s.Enabled(kEditCopy));
    EXPECT_TRUE(s.Enabled(kEditCut));
    EXPECT_FALSE(s.Enabled(kEditPaste)) << "the clipboard is empty";

    QTest::keyClick(&view, Qt::Key_C, Qt::ControlModifier);
    QCoreApplication::processEvents();
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    ASSERT_TRUE(data && data->hasFormat(kOutlineMimeFormat));
    const std::optional<KvOutlineBlock> block = DecodeOutlineBlock(data->data(kOutlineMimeFormat));
    ASSERT_TRUE(block);
    EXPECT_EQ(block->points.size(), glyph.size());
    EXPECT_EQ(block->unitsPerEm, 2048) << "IPA Gothic's em";
    s.app.Commands().UpdateActions();
    EXPECT_TRUE(s.Enabled(kEditPaste)) << "paste follows the clipboard's change";

    const int32_t undoBefore = view.ViewData().m_nUndoPos;
    // Each paste appends a full copy of the glyph, moved 4 further right and 4 further down than
    // the one before. With n points the array holds 2n after round 1 and 3n after round 2.
    for (int round = 1; round <= 2; ++round) {
        s.app.Commands().UpdateActions();
        QTest::keyClick(&view, Qt::Key_V, Qt::ControlModifier);
        const std::vector<CGlyphPoint>& after = view.CurrentChar().m_arrPoints;
        ASSERT_EQ(after.size(), glyph.size() * size_t(round + 1));
        for (size_t i = 0; i < glyph.size(); ++i) {
            // Skips the original and earlier copies: round 1 reads from index n with offset (4,
            // -4), round 2 from 2n with (8, -8).
            const CGlyphPoint& p = after[glyph.size() * size_t(round) + i];
            EXPECT_EQ(p.x, glyph[i].x + 4 * round);
            EXPECT_EQ(p.y, glyph[i].y - 4 * round);
        }
        // One undo position per paste, however many points it added.
        EXPECT_EQ(view.ViewData().m_nUndoPos, undoBefore + round);
    }
    // Takes back the second paste only, so 3n points become 2n.
    ASSERT_TRUE(CommandRouter().Execute(kEditUndo));
    EXPECT_EQ(view.CurrentChar().m_arrPoints.size(), glyph.size() * 2);

    // Another program takes the clipboard: paste follows.
    QGuiApplication::clipboard()->setText(QStringLiteral("plain text"));
    QCoreApplication::processEvents();
    s.app.Commands().UpdateActions();
    // Plain text does not carry kOutlineMimeFormat, so there is no outline to paste.
    EXPECT_FALSE(s.Enabled(kEditPaste));
}

TEST(GlyphClipboardShell, TheEditMenuOffersGlyphImportWhileNoContourIsBeingDrawn)
{
    KV_REQUIRE(QFileInfo::exists(ipafonts::kIpaGothic)) << "IPA Gothic is not installed";
    ClipShell s;
    ASSERT_TRUE(s.OpenGlyph());
    QMenu* edit = shelltest::MenuNamed(s.frame->menuBar(), QStringLiteral("編集(&E)"));
    ASSERT_TRUE(edit);
    QAction* import = nullptr;
    for (QAction* a : edit->actions()) {
        // Matching only the start accepts text after the label; the ampersand is part of what
        // text() returns.
        if (a->text().startsWith(QStringLiteral("グリフ取り込み(&I)...")))
            import = a;
    }
    ASSERT_TRUE(import);
    EXPECT_TRUE(s.Enabled(kEditImportGlyph));
    // A contour being drawn: its last point has no end flag.
    CCharData& c = s.View().CurrentChar();
    // Edits the live character directly; the mask clears this one flag and keeps the others.
    c.m_arrPoints.back().flags &= uint16_t(~kPointContourEnd);
    EXPECT_FALSE(s.Enabled(kEditImportGlyph));
    EXPECT_FALSE(s.Enabled(kEditPaste));
    // Closes the contour again, since the import below needs the command enabled.
    c.m_arrPoints.back().flags |= kPointContourEnd;

    // The dialog chooses IPAex Mincho's 永; it opens on the character shown (口).
    const size_t before = c.m_arrPoints.size();
    // Shared by both dialogs below, hence 1 after the first and 2 after the second.
    int seen = 0;
    // Set up before Execute, which returns only once the dialog has been closed.
    shelltest::WhenModal<CFontImportDlg>(
        [](CFontImportDlg* dlg) {
            auto* text = dlg->findChild<QLineEdit*>(QStringLiteral("1143"));
            ASSERT_TRUE(text);
            EXPECT_EQ(text->text(), QStringLiteral("口"));
            auto* family = dlg->findChild<QComboBox*>(QStringLiteral("1136"));
            // -1 covers both a missing combo box and a family that is not listed; the selection is
            // then left alone.
            const int at = family ? family->findText(QStringLiteral("IPAexMincho")) : -1;
            if (at >= 0)
                family->setCurrentIndex(at);
            text->setText(QStringLiteral("永"));
            dlg->accept();
        },
        &seen);
    ASSERT_TRUE(CommandRouter().Execute(kEditImportGlyph));
    EXPECT_EQ(seen, 1);
    // Kept as the baseline for the cancelled import at the end.
    const size_t imported = s.View().CurrentChar().m_arrPoints.size();
    EXPECT_GT(imported, before);
    EXPECT_TRUE(s.View().CurrentChar().m_arrPoints.back().flags & kPointSelected);

    // The next import opens on the font chosen last; cancelling changes nothing.
    shelltest::WhenModal<CFontImportDlg>(
        [](CFontImportDlg* dlg) {
            auto* family = dlg->findChild<QComboBox*>(QStringLiteral("1136"));
            ASSERT_TRUE(family);
            EXPECT_EQ(family->currentText(), QStringLiteral("IPAexMincho"));
            dlg->reject();
        },
        &seen);
    // Execute succeeds even though the dialog is rejected, so only the point count shows that
    // nothing was imported.
    ASSERT_TRUE(CommandRouter().Execute(kEditImportGlyph));
    EXPECT_EQ(seen, 2);
    EXPECT_EQ(s.View().CurrentChar().m_arrPoints.size(), imported);
}
