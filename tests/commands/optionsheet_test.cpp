// The editor options: what applying writes to the document, the settings store and
// the edit windows, the restart question, and the sheet's pages and checks.

#include "commands/optionsheet.h"

#include "commandtestutil.h"
#include "fakehost.h"
#include "platform/settingsstore.h"
#include "framework/floatspinbutton.h"
#include "testenv.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <set>

namespace {

// Edit windows of a document as applying sees them: which show grid lines, which
// were repainted, and the toolbar state and restart.
class RecordingTargets final : public KvOptionTargets {
public:
    // By default three windows, of which just window 1 shows the grid. m_palette takes its size
    // from m_grid, not from the parameter, which has been moved from by then; this relies on
    // m_grid being declared before m_palette.
    explicit RecordingTargets(FakeActiveEdit* edit, std::vector<bool> gridShown = {false, true, false})
        : m_edit(edit), m_grid(std::move(gridShown)), m_palette(m_grid.size(), false)
    {
    }
    int ViewCount() const override { return int(m_grid.size()); }
    bool ViewShowsGrid(int index) const override { return m_grid[size_t(index)]; }
    void InvalidateView(int index) override { m_invalidated.insert(index); }
    void SetViewPaletteToolContinue(int index, bool on) override { m_palette[size_t(index)] = on; }
    std::unique_ptr<KvActiveEdit> ActiveEdit() override
    {
        // A null edit stands for a document without an active edit window.
        if (!m_edit)
            return nullptr;
        return m_edit->Handle();
    }
    KvToolbarSizeState ToolbarState() const override { return m_toolbar; }
    bool SheetVisible() const override { return m_sheetVisible; }
    // Just counts, so a test can see that a restart was asked for without the test program ending.
    void RestartAndExit() override { ++m_restarts; }

    FakeActiveEdit* m_edit;
    std::vector<bool> m_grid;
    std::vector<bool> m_palette;
    // A set, so a window repainted twice counts once, and the tests compare which windows were
    // touched, not how often.
    std::set<int> m_invalidated;
    KvToolbarSizeState m_toolbar{true, 1, 1};
    bool m_sheetVisible = false;
    int m_restarts = 0;
};

// Empty when the value isn't in the store, which keeps "not written" apart from a written 0.
std::optional<uint32_t> Stored(const char* name)
{
    uint32_t v = 0;
    if (!RegReadDWORD(QStringLiteral("Settings"), QString::fromLatin1(name), v))
        return std::nullopt;
    return v;
}

std::optional<QString> StoredString(const QString& name)
{
    QString v;
    if (!RegReadString(QStringLiteral("Settings"), name, v))
        return std::nullopt;
    return v;
}

TEST(ApplyOptions, OnlyWhatChangedIsStoredAndOnlyGridWindowsRepaintForTheGrid)
{
    FakeHost host;
    FakeActiveEdit edit;
    CKanvelDoc& doc = edit.Doc();
    const KvToolbarSizeState toolbar{true, 1, 1};
    struct Case {
        const char* what;
        void (*change)(KvOptionValues&);
        const char* written;          // the one document value expected in the store
        std::set<int> repainted;
    };
    // Windows 0 and 2 hide the grid, so a change of the grid's size, adjustment or minimum
    // repaints window 1 alone. The bold selection repaints all three windows, while snapping, the
    // paste tolerance and the click setting repaint none.
    const Case cases[] = {
        {"snap alone", [](KvOptionValues& v) { v.bSnapToGrid = 0; }, "bSnapToGrid", {}},
        {"grid size", [](KvOptionValues& v) { v.nGridSize = 10; }, "nGridSize", {1}},
        {"grid adjust", [](KvOptionValues& v) { v.bAdjustGrid = 0; }, "bAdjustGrid", {1}},
        {"grid minimum", [](KvOptionValues& v) { v.nViewGridSizeMin = 20; }, "nViewGridSizeMin", {1}},
        {"paste tolerance", [](KvOptionValues& v) { v.PasteTolerance = 20; }, "PasteTolerance", {}},
        {"bold selection", [](KvOptionValues& v) { v.bDispSelectLineBold = 0; }, "bDispSelectLineBold", {0, 1, 2}},
        {"click in box", [](KvOptionValues& v) { v.bEnableInternalClickSelRect = 0; }, "bEnableInternalClickSelRect",
         {}},
    };
    // Each case checks the whole list, so a value written without having changed fails the test.
    // No case changes bAddHint, which must therefore stay out of the store throughout.
    const char* documentValues[] = {"bSnapToGrid", "nGridSize", "bAdjustGrid", "nViewGridSizeMin", "PasteTolerance",
                                    "bDispSelectLineBold", "bEnableInternalClickSelRect", "bAddHint"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Store and preferences both start afresh, or a value written by the case before would be
        // taken for one written by this case.
        RegDeleteSection(QStringLiteral("Settings"));
        doc.m_prefs = KvDocPreferences();
        // The values are loaded from the document and then changed in one place, so that one
        // difference is all that ApplyOptions has to act on.
        KvOptionValues v = LoadOptionValues(doc, toolbar);
        c.change(v);
        RecordingTargets targets(&edit);
        ApplyOptions(doc, v, targets);
        for (const char* name : documentValues)
            EXPECT_EQ(Stored(name).has_value(), QLatin1String(name) == QLatin1String(c.written)) << name;
        EXPECT_EQ(targets.m_invalidated, c.repainted);
        EXPECT_EQ(LoadOptionValues(doc, toolbar).nGridSize, v.nGridSize);
        // The window defaults are written whether they changed or not.
        EXPECT_EQ(Stored("bDispPointMark"), 1u);
        EXPECT_EQ(Stored("bPaletteToolContinue"), 0u);
        // The toolbar size is the running one in these cases, so no restart question may come up.
        EXPECT_TRUE(host.m_messages.empty());
    }
}

TEST(ApplyOptions, HalfWidthCentreMovesTheActiveCharacterOnceAndOnlyWhenSwitchedOn)
{
    FakeHost host;
    FakeActiveEdit edit;
    CKanvelDoc& doc = edit.Doc();
    // Off at the start and set before the values are loaded, so that the 1 below is a real switch
    // from off to on.
    doc.m_prefs.bVertCenterIsHalfWidth = 0;
    doc.m_bMoveVertCenterWithLsb = 1;
    // An odd width shows the rounding: 1001 / 2 gives 500. The old centre of 123 is far from that,
    // so a skipped move would be noticed.
    edit.Char().m_nAdvanceWidth = 1001;
    edit.Char().m_nVertCenter = 123;
    KvOptionValues v = LoadOptionValues(doc, {});
    v.bVertCenterIsHalfWidth = 1;
    RecordingTargets targets(&edit);
    ApplyOptions(doc, v, targets);
    EXPECT_EQ(edit.Char().m_nVertCenter, 500);
    EXPECT_EQ(edit.m_snapshots, 1);
    EXPECT_EQ(edit.Char().m_bModified, 1);
    EXPECT_EQ(doc.m_bMoveVertCenterWithLsb, 0);
    EXPECT_EQ(Stored("bVertCenterIsHalfWidth"), 1u);

    // Off again: written, no glyph change.
    edit.Char().m_nVertCenter = 77;
    v.bVertCenterIsHalfWidth = 0;
    ApplyOptions(doc, v, targets);
    EXPECT_EQ(edit.Char().m_nVertCenter, 77);
    EXPECT_EQ(edit.m_snapshots, 1);
    EXPECT_EQ(Stored("bVertCenterIsHalfWidth"), 0u);
}

TEST(ApplyOptions, DataRangeAndBoundingBoxOffsetsAreWrittenAsFourNumbers)
{
    FakeHost host;
    FakeActiveEdit edit;
    CKanvelDoc& doc = edit.Doc();
    // The units per em are part of the name the range is stored under, PointLimit1000 here, so
    // they must be set before the values are loaded and applied.
    doc.m_head.unitsPerEm = 1000;
    KvOptionValues v = LoadOptionValues(doc, {});
    // The order in this array is the order of the stored text, and the second number is the one
    // that reaches m_nPointLimitXMax.
    v.pointLimits = {-500, 3000, -400, 1500};
    RecordingTargets targets(&edit);
    ApplyOptions(doc, v, targets);
    EXPECT_EQ(StoredString(QStringLiteral("PointLimit1000")), QStringLiteral("-500,3000,-400,1500"));
    EXPECT_EQ(doc.m_nPointLimitXMax, 3000);

    // Offsets without the save flag: used now, never stored.
    v.boundingBoxOffset = {1, 2, 3, 4};
    // Forgets the repaints of the first apply, so the set checked below belongs to the offsets
    // alone. They repaint all three windows, whether these show the grid or not.
    targets.m_invalidated.clear();
    ApplyOptions(doc, v, targets);
    EXPECT_EQ(doc.m_prefs.nBoundingBoxOffset, (std::array<int32_t, 4>{1, 2, 3, 4}));
    EXPECT_FALSE(StoredString(QStringLiteral("nBoundingBoxOffset")));
    EXPECT_EQ(targets.m_invalidated, (std::set<int>{0, 1, 2}));
    // The save flag alone, offsets untouched: the offsets are written too.
    v.bSaveRegBoundingBoxOffset = 1;
    // The document already has these offsets from the apply before, so a plain comparison would
    // find nothing to write. Switching the flag on is what sends them to the store.
    ApplyOptions(doc, v, targets);
    EXPECT_EQ(Stored("bSaveRegBoundingBoxOffset"), 1u);
    EXPECT_EQ(StoredString(QStringLiteral("nBoundingBoxOffset")), QStringLiteral("1,2,3,4"));
}

TEST(ApplyOptions, ToolbarSizeChangeAsksForARestartWhereItShould)
{
    const QString restartText = ToolbarRestartText();
    struct Case {
        const char* what;
        KvToolbarSizeState running;
        int index;
        bool sheetVisible;
        int answer;
        const char* message;   // nullptr: no question
        int restarts;
    };
    // Index 0 follows the DPI, and index n above 0 is the fixed kind n - 1. So running kind 2 with
    // index 3 is no change and asks nothing. With the sheet still open the user is just told to
    // restart later, with an OK button; otherwise a yes restarts and a no leaves the program
    // running.
    const Case cases[] = {
        {"follow DPI kept", {true, 1, 1}, 0, false, KvHost::IdYes, nullptr, 0},
        {"same fixed kind", {false, 2, 1}, 3, false, KvHost::IdYes, nullptr, 0},
        {"apply with the sheet open", {true, 1, 1}, 4, true, KvHost::IdOk, "オプション画面を閉じた後、再起動してください。", 0},
        {"OK, answered yes", {true, 1, 1}, 2, false, KvHost::IdYes, "再起動しますか?", 1},
        {"OK, answered no", {false, 0, 1}, 0, false, KvHost::IdNo, "再起動しますか?", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RegDeleteSection(QStringLiteral("Settings"));
        FakeHost host;
        // Queued before applying, as the question is asked inside ApplyOptions. In the cases
        // without a question the answer is simply not used.
        host.Answer(c.answer);
        FakeActiveEdit edit;
        RecordingTargets targets(&edit);
        targets.m_toolbar = c.running;
        targets.m_sheetVisible = c.sheetVisible;
        KvOptionValues v = LoadOptionValues(edit.Doc(), c.running);
        v.toolbarIndex = c.index;
        ApplyOptions(edit.Doc(), v, targets);
        if (!c.message) {
            EXPECT_TRUE(host.m_messages.empty());
            // An unchanged size isn't written to the store either.
            EXPECT_FALSE(Stored("ToolbarBtnSizeKindByOSMetrics"));
        } else {
            ASSERT_EQ(host.m_messages.size(), 1u);
            EXPECT_EQ(host.m_messages[0].text, restartText + QString::fromUtf8(c.message));
            EXPECT_EQ(host.m_messages[0].buttons, c.sheetVisible ? KvHost::Buttons::Ok : KvHost::Buttons::YesNo);
            // The choice is stored even when the restart is declined or put off. Index 4 gives 0
            // here and kind 3 below, while index 0 gives 1 and has no fixed kind to check.
            EXPECT_EQ(Stored("ToolbarBtnSizeKindByOSMetrics"), c.index == 0 ? 1u : 0u);
            if (c.index > 0) {
                EXPECT_EQ(Stored("ToolbarBtnSizeKind"), uint32_t(c.index - 1));
            }
        }
        EXPECT_EQ(targets.m_restarts, c.restarts);
    }
}

TEST(ApplyOptions, CancelAfterApplyAsksOnlyWhenTheStoredSizeDiffers)
{
    FakeActiveEdit edit;
    RecordingTargets targets(&edit);
    targets.m_toolbar = {true, 1, 1};
    {
        FakeHost host;
        // The host lives in this block alone, so the messages counted further down belong to the
        // second call.
        CheckToolbarButtonSizeKind(targets);   // nothing stored: follows the DPI, as running
        EXPECT_TRUE(host.m_messages.empty());
    }
    // The store now says fixed kind 3 while the running toolbar follows the DPI. That difference
    // brings the question, and the yes queued below leads to one restart.
    RegWriteDWORD(QStringLiteral("Settings"), QStringLiteral("ToolbarBtnSizeKindByOSMetrics"), 0);
    RegWriteDWORD(QStringLiteral("Settings"), QStringLiteral("ToolbarBtnSizeKind"), 3);
    FakeHost host;
    host.Answer(KvHost::IdYes);
    CheckToolbarButtonSizeKind(targets);
    ASSERT_EQ(host.m_messages.size(), 1u);
    EXPECT_EQ(host.m_messages[0].buttons, KvHost::Buttons::YesNo);
    EXPECT_EQ(targets.m_restarts, 1);
}

TEST(ApplyOptions, StoredValuesOutOfRangeReadAsTheirDefaults)
{
    const QString s = QStringLiteral("Settings");
    // Out-of-range values are replaced by the default and not moved to the nearest end: a paste
    // tolerance of 200 reads as 8, although the slider goes up to 20.
    RegWriteDWORD(s, QStringLiteral("nGridSize"), 0);
    RegWriteDWORD(s, QStringLiteral("nViewGridSizeMin"), 1);
    RegWriteDWORD(s, QStringLiteral("nPointDblClkMode"), 9);
    RegWriteDWORD(s, QStringLiteral("nContourDblClkMode"), 3);
    RegWriteDWORD(s, QStringLiteral("PasteTolerance"), 200);
    KvDocPreferences p;
    p.Load();
    EXPECT_EQ(p.nGridSize, 4);
    EXPECT_EQ(p.nViewGridSizeMin, 8);
    EXPECT_EQ(p.nPointDblClkMode, 1);
    EXPECT_EQ(p.nContourDblClkMode, 1);
    EXPECT_EQ(p.PasteTolerance, 8);
}

// --- The sheet -------------------------------------------------------------------

template <typename T>
T* SheetControl(QWidget& sheet, int id)
{
    // Searches the whole sheet, pages not in front included, so an id must be used once per widget
    // type across all pages.
    T* w = sheet.findChild<T*>(QString::number(id));
    EXPECT_NE(w, nullptr) << id;
    return w;
}

TEST(OptionSheet, SevenPagesOrSixAndEachControlMarksItsPageModified)
{
    KvOptionValues v;
    COptionSheet japanese(v, true);
    ASSERT_EQ(japanese.PageCount(), 7);
    EXPECT_EQ(japanese.Tabs()->tabText(2), QStringLiteral("縦書き"));
    // Without the vertical writing page the later pages move down by one: the data range is at
    // index 2 here and at index 3 in the Japanese sheet. Page numbers in the other tests are those
    // of the Japanese sheet.
    COptionSheet western(v, false);
    ASSERT_EQ(western.PageCount(), 6);
    EXPECT_EQ(western.Tabs()->tabText(2), QStringLiteral("データ範囲"));

    QPushButton* apply = japanese.Buttons()->button(QDialogButtonBox::Apply);
    EXPECT_FALSE(apply->isEnabled());
    // The box starts ticked, so one click both turns the option to 0 and enables Apply.
    SheetControl<QCheckBox>(japanese, 1361)->click();
    EXPECT_TRUE(apply->isEnabled());
    EXPECT_EQ(japanese.Values().bEnableInternalClickSelRect, 0);
}

TEST(OptionSheet, PasteSliderEndsShowTenthsAndTheGridMinimumFollowsItsCheckBox)
{
    // The tolerance is held in tenths: the default 8 shows as 0.8, and the slider's ends, 4 and
    // 20, show as 0.4 and 2.0.
    KvOptionValues v;
    COptionSheet sheet(v, true);
    QSlider* slider = SheetControl<QSlider>(sheet, 1250);
    QLabel* label = SheetControl<QLabel>(sheet, 1251);
    EXPECT_EQ(label->text(), QStringLiteral("0.8"));
    slider->setValue(slider->minimum());
    EXPECT_EQ(label->text(), QStringLiteral("0.4"));
    EXPECT_EQ(sheet.Values().PasteTolerance, 4);
    slider->setValue(slider->maximum());
    EXPECT_EQ(label->text(), QStringLiteral("2.0"));
    EXPECT_EQ(sheet.Values().PasteTolerance, 20);

    QLineEdit* minimum = SheetControl<QLineEdit>(sheet, 1000);
    EXPECT_TRUE(minimum->isEnabled());
    SheetControl<QCheckBox>(sheet, 1359)->click();
    EXPECT_FALSE(minimum->isEnabled());
}

TEST(OptionSheet, AStoredGridMinimumBeyondThePagesRangeCanBeLeftAsShown)
{
    // A grid minimum stored as -5 reads as 1000; the page takes 2 to 100.
    RegWriteDWORD(QStringLiteral("Settings"), QStringLiteral("nViewGridSizeMin"), uint32_t(-5));
    KvDocPreferences p;
    p.Load();
    ASSERT_EQ(p.nViewGridSizeMin, 1000);
    FakeHost host;
    KvOptionValues v;
    v.nViewGridSizeMin = p.nViewGridSizeMin;
    COptionSheet sheet(v, true);
    int applies = 0;
    QObject::connect(&sheet, &COptionSheet::applyRequested, [&] { ++applies; });
    sheet.show();
    sheet.SetActivePage(1);
    // The page shows the top of its range in place of 1000. Accepting then checks the 100 in the
    // field, which passes, where the loaded 1000 would be refused; so the value applied is 100.
    EXPECT_EQ(SheetControl<QLineEdit>(sheet, 1000)->text(), QStringLiteral("100"));
    sheet.accept();
    EXPECT_TRUE(host.m_messages.empty());
    EXPECT_EQ(applies, 1);
    EXPECT_EQ(sheet.Values().nViewGridSizeMin, 100);
}

// The number fields take digits and signs only, as they are typed, and their spin
// buttons step them by one within the field's range. The grid page is kept as a
// picture in test-artifacts/ (optionsheet_grid.png) to be looked at.
TEST(OptionSheet, NumberFieldsRefuseLettersAndStepWithTheirSpins)
{
    KvOptionValues v;
    COptionSheet sheet(v, true);
    sheet.show();
    sheet.SetActivePage(1);
    QLineEdit* size = SheetControl<QLineEdit>(sheet, 1072);
    size->setFocus();
    // Typing replaces the selected text, so the result holds nothing of the number that was there.
    size->selectAll();
    QTest::keyClicks(size, QStringLiteral("a1b2"));
    EXPECT_EQ(size->text(), QStringLiteral("12"));
    // The filter looks at single characters and not at the whole text: a minus sign gets in even
    // after the digits, and just the x is dropped.
    QTest::keyClicks(size, QStringLiteral("-x"));
    EXPECT_EQ(size->text(), QStringLiteral("12-"));

    const struct {
        int field;
        int spin;
        int page;
        const char* start;
        bool up;
        const char* stepped;
    } cases[] = {
        {1072, 1073, 1, "100", true, "100"},       // the grid's top end holds
        {1072, 1073, 1, "4", false, "3"},
        {1000, 1075, 1, "2", false, "2"},          // the minimum interval's bottom end
        {1206, 1207, 3, "-30000", false, "-30000"},
        {1224, 1226, 4, "0", true, "1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.field);
        sheet.SetActivePage(c.page);
        auto* spin = SheetControl<CFloatSpinButtonCtrl>(sheet, c.spin);
        // A spin button steps the number in its buddy field, so a wrong pairing would change
        // another field of the page.
        ASSERT_EQ(spin->Buddy(), SheetControl<QLineEdit>(sheet, c.field));
        spin->Buddy()->setText(QString::fromUtf8(c.start));
        spin->Step(c.up);
        EXPECT_EQ(spin->Buddy()->text(), QString::fromUtf8(c.stepped));
    }

    sheet.SetActivePage(1);
    // The steps above left 3 in this field, so a plain value goes in before the picture is taken.
    SheetControl<QLineEdit>(sheet, 1072)->setText(QStringLiteral("4"));
    const QString folder = testenv::BinaryDir() + QStringLiteral("/test-artifacts");
    QDir().mkpath(folder);
    EXPECT_TRUE(sheet.grab().save(folder + QStringLiteral("/optionsheet_grid.png")));
}

TEST(OptionSheet, PagesRefuseBadNumbersAndKeepTheFocus)
{
    struct Case {
        const char* what;
        int page;
        int field;
        const char* text;
        const char* message;
    };
    // The value -2000 is inside the -30000 to 30000 allowed for one field, so it gets past that
    // check and is refused by the comparison with the X minimum of -1024 set below.
    const Case cases[] = {
        {"grid size 0", 1, 1072, "0", "1 から 100 までの整数を入力してください。"},
        {"grid minimum 1", 1, 1000, "1", "2 から 100 までの整数を入力してください。"},
        {"range beyond 30000", 3, 1203, "30001", "-30000 から 30000 までの整数を入力してください。"},
        {"X max below X min", 3, 1203, "-2000", "最小値が最大値より大きいです。"},
        {"offset not a number", 4, 1223, "x", "-30000 から 30000 までの整数を入力してください。"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new host for each case, since exactly one message is expected from accept().
        FakeHost host;
        KvOptionValues v;
        v.pointLimits = {-1024, 4096, -1024, 2048};
        COptionSheet sheet(v, true);
        int applies = 0;
        QObject::connect(&sheet, &COptionSheet::applyRequested, [&] { ++applies; });
        sheet.show();
        sheet.SetActivePage(c.page);
        QLineEdit* edit = SheetControl<QLineEdit>(sheet, c.field);
        edit->setText(QString::fromUtf8(c.text));
        // The refusal must come before anything is applied: no applyRequested is emitted, and the
        // sheet stays open on the page with the bad field.
        sheet.accept();
        ASSERT_EQ(host.m_messages.size(), 1u);
        EXPECT_EQ(host.m_messages[0].text, QString::fromUtf8(c.message));
        EXPECT_EQ(applies, 0);
        EXPECT_TRUE(sheet.isVisible());
        EXPECT_EQ(sheet.ActivePageIndex(), c.page);
        // Another tab is refused as well.
        sheet.Tabs()->setCurrentIndex(0);
        EXPECT_EQ(sheet.ActivePageIndex(), c.page);
    }
}

} // namespace
