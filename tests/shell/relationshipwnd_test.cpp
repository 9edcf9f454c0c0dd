// The related-character window on the real main frame and child frames of IPA Gothic:
// opened by the document's command on the active character, following the active
// window, opening clicked characters, copying and saving its list, its dialog and
// its settings.

#include "chartable/bushurelationshipwnd.h"
#include "document/kanveldoc.h"
#include "document/relatedchars.h"
#include "document/toolwindows.h"
#include "editview/kanvelview.h"
#include "framework/commandids.h"
#include "framework/commandrouter.h"
#include "platform/settingsstore.h"
#include "shell/charopen.h"
#include "shell/relationshipwndhost.h"

#include "fakehost.h"
#include "ipafonts.h"
#include "require.h"
#include "shellfixture.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <tuple>

using namespace kvcmd;

namespace {

// Settings section of the window under test. The fixture deletes it before and after every test,
// so each starts from the defaults and leaves nothing behind for the next.
const QString kRelSection = QStringLiteral("BushuRelationshipWnd");

// Gives -1 for a null frame or one without an outline view, so a check against a real code point
// fails as an ordinary mismatch instead of crashing.
int32_t RelShownCode(const CChildFrame* frame)
{
    return frame && frame->GetActiveOutlineView() ? frame->GetActiveOutlineView()->GetCurrentCode() : -1;
}

// Each test gets a fresh shell with IPA Gothic open and 海 (U+6D77) in the active window, but no
// related-character window yet. A test that needs one calls Open(), and may write stored settings
// before that.
class RelationshipWnd : public testing::Test {
protected:
    void SetUp() override
    {
        KV_REQUIRE(QFileInfo::exists(ipafonts::kIpaGothic)) << "the IPA font is not installed";
        RegDeleteSection(kRelSection);
        m_shell = std::make_unique<shelltest::Shell>();
        // Saved before the real window kind is installed, because TearDown puts this value back;
        // saving it later would keep the kind installed here.
        m_previousKinds = ToolWindowKinds().Get();
        InstallRelationshipWindowKind(m_shell->app.DocManager(), m_shell->frame);
        m_font = m_shell->OpenIpag();
        // A fatal failure in SetUp makes googletest skip the test body, so no test runs with a
        // null m_font. TearDown still runs.
        ASSERT_NE(m_font, nullptr);
        Show(0x6D77, false);   // 海
    }
    void TearDown() override
    {
        // The order matters: the shell goes first, while the kind its windows were made with is
        // still installed. The section is deleted last, because a closing window stores its
        // placement there and would otherwise leave it for the next test.
        m_shell.reset();
        ToolWindowKinds().Install(m_previousKinds);
        RegDeleteSection(kRelSection);
    }
    // Shows a character in the font's editor, in another window if newWindow is set. The ASSERT
    // returns only from this helper, so a test that calls it goes on after a failed open, with the
    // failure recorded.
    void Show(uint32_t code, bool newWindow)
    {
        KvCharRequest request;
        request.code = int32_t(code);
        request.codeKind = kCodeTypeUnicode;
        ASSERT_TRUE(OpenCharInEditor(*m_font, newWindow, request));
        shelltest::Shell::Settle();
    }
    // Runs the view command, which is a toggle: calling this while the window is open would close
    // it. Returns null if the document then holds no window of the expected type, so callers
    // assert on the result. The document keeps the ownership.
    CBushuRelationshipWnd* Open()
    {
        EXPECT_TRUE(CommandRouter().Execute(kViewRelated));
        auto* host = dynamic_cast<KvRelationshipWindow*>(Doc().m_pRelationshipWnd.get());
        return host ? host->Window() : nullptr;
    }
    CKanvelDoc& Doc() { return m_font->Doc(); }

    std::unique_ptr<shelltest::Shell> m_shell;
    // Borrowed from the shell, so it must not be used once m_shell is reset.
    KvFontDocument* m_font = nullptr;
    KvToolWindowKinds m_previousKinds;
};

// True if any group lists cp. The groups are searched from end to end, so this holds for either
// draw order.
bool RelHolds(const std::vector<CDWordArray2>& groups, uint32_t cp)
{
    return std::any_of(groups.begin(), groups.end(),
                       [cp](const CDWordArray2& g) { return std::find(g.begin(), g.end(), cp) != g.end(); });
}

TEST_F(RelationshipWnd, OpensOnTheActiveCharacterAndFollowsTheActiveWindow)
{
    CBushuRelationshipWnd* wnd = Open();
    ASSERT_NE(wnd, nullptr);
    EXPECT_TRUE(wnd->isVisible());
    EXPECT_TRUE(wnd->windowTitle().endsWith(QStringLiteral(" - 関連文字一覧")));
    EXPECT_EQ(wnd->CodePoint(), 0x6D77u);
    const auto& groups = wnd->Layout().Groups();
    ASSERT_FALSE(groups.empty());
    EXPECT_FALSE(RelHolds(groups, 0x6D77)) << "never the character itself";
    EXPECT_TRUE(RelHolds(groups, 0x6C5F)) << "江 shares the water radical";
    // The list may only offer characters this font has a glyph for, since a click on one opens it
    // in the editor.
    for (const CDWordArray2& g : groups) {
        for (uint32_t cp : g)
            ASSERT_NE(Doc().FindGlyphIndex(cp, 0, kCodeTypeUnicode, false), kNoGlyph) << std::hex << cp;
    }
    // The command shows as checked while the window is open, which matches its second use below as
    // the way to close it.
    EXPECT_TRUE(CommandRouter().Update(kViewRelated).IsChecked());

    // Another window becomes active: the list follows its character.
    Show(0x4F53, true);   // 体
    // The same window object is asked again: it changed its character without being reopened.
    EXPECT_EQ(wnd->CodePoint(), 0x4F53u);
    EXPECT_FALSE(RelHolds(wnd->Layout().Groups(), 0x4F53));

    // The command closes it again.
    ASSERT_TRUE(CommandRouter().Execute(kViewRelated));
    // The document's state is read only after the pending events have run, as the close may not be
    // finished when Execute returns.
    shelltest::Shell::Settle();
    EXPECT_FALSE(Doc().IsRelationshipWndOpen());
}

TEST_F(RelationshipWnd, TheCloseBoxEndsItForTheDocumentAndKeepsPlacementAndOrder)
{
    CBushuRelationshipWnd* wnd = Open();
    ASSERT_NE(wnd, nullptr);
    // The default order is index 1, so choosing 0 is a real change; setting the current index
    // again would emit no signal and test nothing.
    wnd->findChild<QComboBox*>(QStringLiteral("1274"))->setCurrentIndex(0);   // シフトJIS
    EXPECT_EQ(wnd->Settings().nDrawOrder, kRelatedOrderShiftJIS);
    // The order holds inside each group, not across groups, so the comparison starts again with
    // every group. Equal neighbours are allowed, but a code of 0, meaning no Shift JIS code, is
    // not.
    for (const CDWordArray2& g : wnd->Layout().Groups()) {
        for (size_t i = 0; i < g.size(); ++i) {
            const uint32_t code = Doc().CodeToShiftJIS(g[i], kCodeTypeUnicode, Doc().m_nFontKind);
            EXPECT_NE(code, 0u);
            if (i > 0) {
                EXPECT_LE(Doc().CodeToShiftJIS(g[i - 1], kCodeTypeUnicode, Doc().m_nFontKind), code);
            }
        }
    }
    wnd->move(40, 50);
    wnd->close();
    shelltest::Shell::Settle();
    EXPECT_FALSE(Doc().IsRelationshipWndOpen());
    // Starts at a value that is neither order, so a read that left it untouched could not pass for
    // the stored 0.
    uint32_t order = 9;
    ASSERT_TRUE(RegReadDWORD(kRelSection, QStringLiteral("DrawOrder"), order));
    EXPECT_EQ(order, 0u);
    QString pos;
    ASSERT_TRUE(RegReadString(kRelSection, QStringLiteral("WindowPos"), pos));
    // Ten comma-separated fields, so a placement string with a field added or dropped fails here.
    EXPECT_EQ(pos.split(u',').size(), 10);

    // The next command makes a new window with the saved order.
    CBushuRelationshipWnd* again = Open();
    // From here on only the new pointer is used; wnd belonged to the window that was closed.
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->Settings().nDrawOrder, kRelatedOrderShiftJIS);
    EXPECT_EQ(again->findChild<QComboBox*>(QStringLiteral("1274"))->currentIndex(), 0);
}

TEST_F(RelationshipWnd, ClicksOpenCharactersAsTheSettingsSay)
{
    CBushuRelationshipWnd* wnd = Open();
    ASSERT_NE(wnd, nullptr);
    QWidget* grid = wnd->Grid();
    // Copied, not referenced: opening the character makes the window follow it and build another
    // list, after which index 0 names something else.
    const auto first = wnd->Layout().GetCharAt(0);
    ASSERT_TRUE(first.has_value());
    // Five pixels in from the cell's corner, so that the click does not land on a border.
    const QPoint cell0 = wnd->Layout().CellOrigin(0) + QPoint(5, 5);
    const int frames = m_shell->FrameCount();

    // A single click only takes the focus while double clicks open.
    QTest::mouseClick(grid, Qt::LeftButton, {}, cell0);
    EXPECT_EQ(RelShownCode(m_shell->Active()), 0x6D77);
    // Right of the last column and past the last character: nothing.
    wnd->OpenCharAt(QPoint(wnd->Layout().Columns() * wnd->Layout().CellWidth() + 3, 5), true);
    // Valid indices run from 0 to count - 1, so the cell at count is the first empty one.
    const int count = wnd->Layout().CharCount();
    wnd->OpenCharAt(wnd->Layout().CellOrigin(count) + QPoint(3, 3), true);
    // A negative x needs a check of its own: integer division rounds toward zero, so -1 divided by
    // the cell width gives column 0, a real column.
    wnd->OpenCharAt(QPoint(-1, 5), true);
    EXPECT_EQ(RelShownCode(m_shell->Active()), 0x6D77);

    QTest::mouseDClick(grid, Qt::LeftButton, {}, cell0);
    shelltest::Shell::Settle();
    EXPECT_EQ(RelShownCode(m_shell->Active()), int32_t(first->first)) << m_shell->host.Texts().join(u'|').toStdString();
    EXPECT_EQ(m_shell->FrameCount(), frames) << "same window unless 別ウィンドウ";
    EXPECT_EQ(wnd->CodePoint(), first->first) << "the window follows what it opened";

    // 別ウィンドウ: a new window, and the choice is kept.
    wnd->findChild<QCheckBox*>(QStringLiteral("1254"))->setChecked(true);
    uint32_t stored = 0;
    // Stored as soon as the box is ticked; the window is still open here.
    ASSERT_TRUE(RegReadDWORD(kRelSection, QStringLiteral("NewWindow"), stored));
    EXPECT_EQ(stored, 1u);
    // Read again, because the list now belongs to the character opened by the double click.
    const auto next = wnd->Layout().GetCharAt(0);
    ASSERT_TRUE(next.has_value());
    wnd->OpenCharAt(wnd->Layout().CellOrigin(0) + QPoint(5, 5), true);
    shelltest::Shell::Settle();
    EXPECT_EQ(m_shell->FrameCount(), frames + 1);
    EXPECT_EQ(RelShownCode(m_shell->Active()), int32_t(next->first));
}

TEST_F(RelationshipWnd, CopiesAndSavesTheList)
{
    CBushuRelationshipWnd* wnd = Open();
    ASSERT_NE(wnd, nullptr);
    wnd->CopyList();
    const QString copied = QApplication::clipboard()->text();
    // The expected text comes from the same formatter and the groups on screen, so this checks
    // that the window hands over its current list. The next line checks the ending on its own.
    EXPECT_EQ(copied, RelatedCharsCopyText(wnd->Layout().Groups()));
    EXPECT_TRUE(copied.endsWith(QStringLiteral("\r\n\r\n")));

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("list.txt"));
    wnd->SaveListTo(path);
    QFile saved(path);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    const QByteArray bytes = saved.readAll();
    EXPECT_EQ(bytes, RelatedCharsFileBytes(wnd->Layout().Groups()));
    // The byte order mark U+FEFF with its low byte first, which marks the file as little-endian
    // UTF-16.
    EXPECT_TRUE(bytes.startsWith("\xFF\xFE"));

    // A folder that does not exist: the file-open error, nothing written.
    m_shell->host.m_messages.clear();
    wnd->SaveListTo(dir.filePath(QStringLiteral("missing/list.txt")));
    ASSERT_EQ(m_shell->host.m_messages.size(), 1u);
    EXPECT_TRUE(m_shell->host.m_messages.front().text.contains(QStringLiteral("missing")));
}

TEST_F(RelationshipWnd, TheSettingsDialogAndTheMenuChangeTheGridAndAreKept)
{
    CBushuRelationshipWnd* wnd = Open();
    ASSERT_NE(wnd, nullptr);
    const int rowBefore = wnd->Layout().RowHeight();
    const int cellBefore = wnd->Layout().CellWidth();
    // The callback plays the user: it fills in the dialog, and its return value stands for OK
    // (true) or Cancel (false).
    wnd->RunSettingsDialog([](CBushuRelationshipSetupDlg& d) {
        d.findChild<QSpinBox*>(QStringLiteral("1074"))->setValue(48);
        d.findChild<QCheckBox*>(QStringLiteral("1330"))->setChecked(true);   // codes
        d.findChild<QCheckBox*>(QStringLiteral("1080"))->setChecked(true);   // single click
        return true;
    });
    EXPECT_GT(wnd->Layout().CellWidth(), cellBefore);
    // A larger font makes cells and rows grow together, so only the surplus shows the code row.
    // With made-up sizes, a cell of 40 and row of 44 becoming 52 and 68 raises the surplus from 4
    // to 16.
    EXPECT_GT(wnd->Layout().RowHeight() - wnd->Layout().CellWidth(), rowBefore - cellBefore) << "a code row";
    uint32_t v = 0;
    ASSERT_TRUE(RegReadDWORD(kRelSection, QStringLiteral("FontSize"), v));
    EXPECT_EQ(v, 48u);
    ASSERT_TRUE(RegReadDWORD(kRelSection, QStringLiteral("DispCode"), v));
    EXPECT_EQ(v, 1u);

    // With single clicks, one click opens.
    const auto first = wnd->Layout().GetCharAt(0);
    ASSERT_TRUE(first.has_value());
    QTest::mouseClick(wnd->Grid(), Qt::LeftButton, {}, wnd->Layout().CellOrigin(0) + QPoint(5, 5));
    shelltest::Shell::Settle();
    EXPECT_EQ(RelShownCode(m_shell->Active()), int32_t(first->first));

    // With single clicks and 別ウィンドウ, a double click opens one window, not two.
    wnd->findChild<QCheckBox*>(QStringLiteral("1254"))->setChecked(true);
    const int frames = m_shell->FrameCount();
    const auto second = wnd->Layout().GetCharAt(1);
    ASSERT_TRUE(second.has_value());
    // The press of a double click opens; its second click, which arrives as a
    // double-click event, opens nothing more.
    const QPointF at = wnd->Layout().CellOrigin(1) + QPoint(5, 5);
    // The two halves of the double click are sent by hand, so that the windows can be counted
    // after the press alone.
    QMouseEvent press(QEvent::MouseButtonPress, at, wnd->Grid()->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, {});
    QApplication::sendEvent(wnd->Grid(), &press);
    shelltest::Shell::Settle();
    EXPECT_EQ(m_shell->FrameCount(), frames + 1);
    EXPECT_EQ(RelShownCode(m_shell->Active()), int32_t(second->first));
    // Computed anew, because the window now lists the relatives of the character just opened and
    // cell 1 may have moved.
    const QPointF again = wnd->Layout().CellOrigin(1) + QPoint(5, 5);
    QMouseEvent doubleClick(QEvent::MouseButtonDblClick, again, wnd->Grid()->mapToGlobal(again), Qt::LeftButton,
                            Qt::LeftButton, {});
    QApplication::sendEvent(wnd->Grid(), &doubleClick);
    shelltest::Shell::Settle();
    EXPECT_EQ(m_shell->FrameCount(), frames + 1);

    // Cancel changes nothing.
    wnd->RunSettingsDialog([](CBushuRelationshipSetupDlg& d) {
        // 100 lies within 12..512, so it is the cancel and not the range check that keeps the size
        // at 48.
        d.findChild<QSpinBox*>(QStringLiteral("1074"))->setValue(100);
        return false;
    });
    EXPECT_EQ(wnd->Settings().nFontSize, 48);

    // The window menu's items, their check marks following the flags.
    auto* menu = wnd->findChild<QMenu*>(QStringLiteral("409"));
    ASSERT_NE(menu, nullptr);
    QAction* dispCode = menu->findChild<QAction*>(QString::number(kRelatedDispCode));
    QAction* onlyCreated = menu->findChild<QAction*>(QString::number(kRelatedOnlyCreated));
    ASSERT_NE(dispCode, nullptr);
    ASSERT_NE(onlyCreated, nullptr);
    EXPECT_NE(menu->findChild<QAction*>(QString::number(kRelatedSaveList)), nullptr);
    // The check marks are brought up to date when the menu is about to show. Emitting the signal
    // does this without opening a popup, and it is needed again after the triggers below.
    emit menu->aboutToShow();
    EXPECT_TRUE(dispCode->isChecked());
    EXPECT_FALSE(onlyCreated->isChecked());
    // The dialog above turned the codes on, so this trigger turns them off.
    dispCode->trigger();
    EXPECT_FALSE(wnd->Settings().bDispCode);
    onlyCreated->trigger();
    ASSERT_TRUE(RegReadDWORD(kRelSection, QStringLiteral("DispOnlyCreatedChar"), v));
    EXPECT_EQ(v, 1u);
    emit menu->aboutToShow();
    EXPECT_FALSE(dispCode->isChecked());
    EXPECT_TRUE(onlyCreated->isChecked());
}

// A size typed outside 12..512 is refused on OK with the range message, and the
// dialog stays open with the size as typed; the arrows step only within the range.
TEST(RelationshipSetupDlg, SizesOutsideTheirRangeGetTheRangeMessage)
{
    FakeHost host;
    for (const char* id : {"1074", "1075"}) {
        // One value below the range, one above it, and zero.
        for (const QString& typed : {QStringLiteral("5"), QStringLiteral("600"), QStringLiteral("0")}) {
            SCOPED_TRACE(QStringLiteral("%1: %2").arg(QLatin1String(id), typed).toStdString());
            host.m_messages.clear();
            CBushuRelationshipSetupDlg d{KvRelationshipSettings{}};
            d.show();
            auto* size = d.findChild<QSpinBox*>(QLatin1String(id));
            ASSERT_NE(size, nullptr);
            // Selected first so that the typed digits replace the default instead of being added
            // to it.
            size->selectAll();
            QTest::keyClicks(size, typed);
            QTest::keyClick(size, Qt::Key_Return);   // OK is the default button
            ASSERT_EQ(host.m_messages.size(), 1u);
            EXPECT_EQ(host.m_messages.front().text, QStringLiteral("12 から 512 までの整数を入力してください。"));
            EXPECT_TRUE(d.isVisible());
            // The text must still be what was typed; a spin box that corrected it to the nearest
            // limit would fail here.
            EXPECT_EQ(size->cleanText(), typed);
        }
    }
    CBushuRelationshipSetupDlg d{KvRelationshipSettings{}};
    d.show();
    auto* size = d.findChild<QSpinBox*>(QStringLiteral("1074"));
    // The arrows stop at both limits (512 up stays 512, 12 down stays 12) and step by one in
    // between (47 up gives 48). The last row leaves 48 in the box, which the OK below accepts.
    for (const auto& [typed, key, shown] : {std::tuple{"512", Qt::Key_Up, "512"}, std::tuple{"12", Qt::Key_Down, "12"},
                                            std::tuple{"47", Qt::Key_Up, "48"}}) {
        size->selectAll();
        QTest::keyClicks(size, QLatin1String(typed));
        QTest::keyClick(size, key);
        EXPECT_EQ(size->cleanText(), QLatin1String(shown));
    }
    host.m_messages.clear();
    QTest::keyClick(size, Qt::Key_Return);
    EXPECT_TRUE(host.m_messages.empty());
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_EQ(d.Values().nFontSize, 48);
}

TEST_F(RelationshipWnd, HidesWhileTheProgramIsInactiveOnlyWhenAsked)
{
    CBushuRelationshipWnd* wnd = Open();
    ASSERT_NE(wnd, nullptr);
    // The signal is emitted by hand, so the test does not depend on the desktop really taking the
    // focus away.
    emit qApp->applicationStateChanged(Qt::ApplicationInactive);
    EXPECT_TRUE(wnd->isVisible()) << "not asked to";
    emit qApp->applicationStateChanged(Qt::ApplicationActive);
    wnd->RunSettingsDialog([](CBushuRelationshipSetupDlg& d) {
        d.findChild<QCheckBox*>(QStringLiteral("1259"))->setChecked(true);
        return true;
    });
    emit qApp->applicationStateChanged(Qt::ApplicationInactive);
    EXPECT_FALSE(wnd->isVisible());
    emit qApp->applicationStateChanged(Qt::ApplicationActive);
    EXPECT_TRUE(wnd->isVisible());
    // A window the user closed stays closed.
    wnd->close();
    // Returning to the program may only bring back a window that it hid itself; without that
    // distinction this pair of signals would reopen the closed one.
    emit qApp->applicationStateChanged(Qt::ApplicationInactive);
    emit qApp->applicationStateChanged(Qt::ApplicationActive);
    EXPECT_FALSE(wnd->isVisible());
}

TEST_F(RelationshipWnd, StoredSizesAndOrderOutsideTheirRangesFallBackToTheDefaults)
{
    // Written after SetUp cleared the section and before Open, since the window reads its settings
    // when it is made. 5 is below the smallest size, 100000 above the largest, and 7 is no order.
    RegWriteDWORD(kRelSection, QStringLiteral("FontSize"), 5);
    RegWriteDWORD(kRelSection, QStringLiteral("SampleSize"), 100000);
    RegWriteDWORD(kRelSection, QStringLiteral("DrawOrder"), 7);
    CBushuRelationshipWnd* wnd = Open();
    ASSERT_NE(wnd, nullptr);
    // Bad values are replaced by the defaults, not moved to the nearest limit: 5 becomes 36, not
    // 12.
    EXPECT_EQ(wnd->Settings().nFontSize, 36);
    EXPECT_EQ(wnd->Settings().nSampleSize, 16);
    EXPECT_EQ(wnd->Settings().nDrawOrder, 1);
    EXPECT_EQ(wnd->findChild<QComboBox*>(QStringLiteral("1274"))->currentIndex(), 1);
}

TEST_F(RelationshipWnd, OnlyCreatedKeepsAGlyphAnEditWindowHoldsModified)
{
    // The ideographic space has a glyph without an outline.
    const RelatedCharFont font = RelatedCharFontOf(Doc());
    // Having a glyph and counting as created are separate: this one has the first without the
    // second, while 江 has an outline and counts at once.
    ASSERT_TRUE(font.hasGlyph(0x3000));
    EXPECT_FALSE(font.isCreated(0x3000));
    EXPECT_TRUE(font.isCreated(0x6C5F));
    Show(0x3000, true);
    CKanvelView* view = m_shell->Active()->GetActiveOutlineView();
    ASSERT_NE(view, nullptr);
    EXPECT_FALSE(font.isCreated(0x3000)) << "open but unchanged";
    // Only the flag is set and no outline is drawn, so the changed answer can come from nothing
    // but the open window. The font object was made before that window, so it looks at the edit
    // windows on each call.
    view->CurrentChar().m_bModified = 1;
    EXPECT_TRUE(font.isCreated(0x3000)) << "an edit window holds it modified";
}

} // namespace
