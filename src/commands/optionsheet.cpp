/*
 * Lets the user edit the editing options and carries the changes to the document, its windows and
 * the stored settings. LoadOptionValues gathers the current state into a plain KvOptionValues,
 * COptionSheet edits its own copy, and RunOptionsCommand puts that copy into the memory's pending
 * values before calling the apply callback. ApplyOptions compares such values with the document
 * and reaches windows, toolbar state and restart through KvOptionTargets. Check boxes and lists
 * write into the sheet's copy at once, while typed numbers arrive there when their page is
 * validated.
 */
#include "commands/optionsheet.h"

#include "commands/metricsillustration.h"
#include "commands/pointdialogs.h"
#include "document/kanveldoc.h"
#include "editview/activeedit.h"
#include "editview/kanvelview.h"
#include "framework/floatspinbutton.h"
#include "framework/numericedit.h"
#include "platform/host.h"
#include "platform/settingsstore.h"
#include "platform/stringtable.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

const QString kOptionSection = QStringLiteral("Settings");
// Bounds both the data range and the bounding-box offsets, on the negative and the positive side.
constexpr int kRangeLimit = 30000;
// The tolerance is held in tenths: the slider runs from 4 to 20 and its label shows 0.4 to 2.0.
constexpr int kPasteToleranceMin = 4;
constexpr int kPasteToleranceMax = 20;

void WriteDword(const char* name, int value)
{
    RegWriteDWORD(kOptionSection, QString::fromLatin1(name), uint32_t(value));   // a failed write is ignored
}

// The default is in place before the read and stands unless the read replaces it. Any nonzero
// value comes back as 1.
int ReadStoredFlag(const char* name, int defaultValue)
{
    uint32_t v = uint32_t(defaultValue);
    RegReadDWORD(kOptionSection, QString::fromLatin1(name), v);
    return v != 0 ? 1 : 0;
}

// The order of the array is the order in the stored text: X minimum, X maximum, Y minimum, Y
// maximum for the data range, and left, right, top, bottom for the offsets.
QString FourNumbers(const std::array<int, 4>& v)
{
    return QStringLiteral("%1,%2,%3,%4").arg(v[0]).arg(v[1]).arg(v[2]).arg(v[3]);
}

// The display defaults of a newly opened edit window, in the order they are written.
struct DisplayDefault {
    // The settings key of the flag; the same row serves reading in LoadOptionValues and writing in
    // ApplyOptions.
    const char* name;
    int KvOptionValues::*member;
    int defaultValue;
};
// One row makes a flag both loaded and saved. Its check box is separate and is made in
// MakeViewPage.
constexpr DisplayDefault kDisplayDefaults[] = {
    {"bDispFill", &KvOptionValues::bDispFill, 0},
    {"bDispPointText", &KvOptionValues::bDispPointText, 0},
    {"bDispPointMark", &KvOptionValues::bDispPointMark, 1},
    {"bDispConectLine", &KvOptionValues::bDispConectLine, 0},
    {"bDispScale", &KvOptionValues::bDispScale, 1},
    {"bDispGridLine", &KvOptionValues::bDispGridLine, 0},
    {"bDispTemplateFont", &KvOptionValues::bDispTemplateFont, 0},
    {"bDrawContourStartMark", &KvOptionValues::bDrawContourStartMark, 1},
    {"bDispGlyphBoundingBox", &KvOptionValues::bDispGlyphBoundingBox, 0},
};

// Restarts only after an explicit yes; with another answer the size already written to the
// settings simply stays there.
void AskRestart(KvOptionTargets& targets)
{
    const QString text = ToolbarRestartText() + QStringLiteral("再起動しますか?");
    if (CurrentHost().MessageBox(text, KvHost::Buttons::YesNo, KvHost::Icon::Question) == KvHost::IdYes)
        targets.RestartAndExit();
}

} // namespace

// Ends with a line break because callers append their own second line, either a question or an
// instruction.
QString ToolbarRestartText()
{
    return QStringLiteral("ツールバーのボタンサイズを変更したため%1の再起動が必要です。\n").arg(KvLoadString(kIdsProgramName));
}

// Most values come from the document's preferences. The palette flag and the display defaults are
// read from the settings instead, since they describe how windows start and not the document
// itself.
KvOptionValues LoadOptionValues(const CKanvelDoc& doc, const KvToolbarSizeState& toolbar)
{
    const KvDocPreferences& p = doc.m_prefs;
    KvOptionValues v;
    // List entry 0 stands for following the screen DPI and entries 1 to 4 for the fixed kinds 0 to
    // 3, so a running kind of 2 shows as entry 3. ApplyOptions undoes this shift by subtracting
    // one.
    v.toolbarIndex = toolbar.followDpi ? 0 : toolbar.runningKind + 1;
    v.nPointDblClkMode = p.nPointDblClkMode;
    v.nContourDblClkMode = p.nContourDblClkMode;
    v.bAutoOnRetouchRotate = p.bAutoOnRetouchRotate != 0;
    v.bAddHint = p.bAddHint;
    v.bEnableDragContourLine = p.bEnableDragContourLine;
    v.bEnableClickSelectLine = p.bEnableClickSelectLine;
    v.bEnableInternalClickSelRect = p.bEnableInternalClickSelRect;
    v.bSnapToGrid = p.bSnapToGrid;
    v.nGridSize = p.nGridSize;
    v.bAdjustGrid = p.bAdjustGrid;
    v.nViewGridSizeMin = p.nViewGridSizeMin;
    v.bVertCenterIsHalfWidth = p.bVertCenterIsHalfWidth;
    // X minimum, X maximum, Y minimum, Y maximum. ApplyOptions, MakeRangePage and
    // ValidateActivePage index the array in this same order.
    v.pointLimits = {doc.m_nPointLimitXMin, doc.m_nPointLimitXMax, doc.m_nPointLimitYMin, doc.m_nPointLimitYMax};
    v.boundingBoxOffset = p.nBoundingBoxOffset;
    v.bSaveRegBoundingBoxOffset = p.bSaveRegBoundingBoxOffset != 0;
    v.PasteTolerance = p.PasteTolerance;
    v.bDrawCoordinateValue = p.bDrawCoordinateValue;
    v.bDispSelectLineBold = p.bDispSelectLineBold;
    v.bDispSelectPointBold = p.bDispSelectPointBold;
    v.bDispTmplFontWhenNoPoint = p.bDispTmplFontWhenNoPoint;
    v.bPaletteToolContinue = ReadStoredFlag("bPaletteToolContinue", 0);
    for (const DisplayDefault& d : kDisplayDefaults)
        v.*d.member = ReadStoredFlag(d.name, d.defaultValue);
    return v;
}

// Works through the options in numbered steps, mostly touching only what differs from the
// document, so applying unchanged values causes few writes and repaints. The document is updated
// before windows are told to redraw, and the toolbar comes last because it may end in a restart.
void ApplyOptions(CKanvelDoc& doc, const KvOptionValues& v, KvOptionTargets& targets)
{
    KvDocPreferences& p = doc.m_prefs;
    // Stores a changed value into the document and the settings; true when it changed.
    const auto take = [](int32_t& held, int value, const char* name) {
        // An equal value returns early with nothing written, and callers use the result to decide
        // whether a repaint is needed.
        if (held == value)
            return false;
        held = value;
        WriteDword(name, value);
        return true;
    };
    const auto updateAllViews = [&] {
        for (int i = 0; i < targets.ViewCount(); ++i)
            targets.InvalidateView(i);
    };

    // 1. The grid; only the windows that draw grid lines show its size.
    take(p.bSnapToGrid, v.bSnapToGrid, "bSnapToGrid");
    bool gridChanged = take(p.nGridSize, v.nGridSize, "nGridSize");
    // The |= form runs each take() even when an earlier one reported a change. A short-circuiting
    // || would leave the later values unsaved.
    gridChanged |= take(p.bAdjustGrid, v.bAdjustGrid, "bAdjustGrid");
    gridChanged |= take(p.nViewGridSizeMin, v.nViewGridSizeMin, "nViewGridSizeMin");
    if (gridChanged) {
        for (int i = 0; i < targets.ViewCount(); ++i) {
            if (targets.ViewShowsGrid(i))
                targets.InvalidateView(i);
        }
    }

    // 2. The vertical centre line at half the advance width.
    if (p.bVertCenterIsHalfWidth != v.bVertCenterIsHalfWidth) {
        p.bVertCenterIsHalfWidth = v.bVertCenterIsHalfWidth;
        // Switching the option on also stops the vertical centre from moving with the left side
        // bearing and recentres the glyph in the active edit window, if there is one. Switching it
        // off stores the flag and leaves the glyph alone.
        if (v.bVertCenterIsHalfWidth) {
            doc.m_bMoveVertCenterWithLsb = 0;
            if (std::unique_ptr<KvActiveEdit> edit = targets.ActiveEdit()) {
                CCharData& c = edit->Char();
                // The width is taken as unsigned before halving, so a large one does not turn
                // negative: 40000 gives 20000, and the greatest result, 32767, still fits int16_t.
                // A width of 1000 gives 500.
                c.m_nVertCenter = int16_t(uint16_t(c.m_nAdvanceWidth) / 2);
                c.m_bModified = 1;
                edit->PushUndoSnapshot();
                edit->Repaint();
            }
        }
        WriteDword("bVertCenterIsHalfWidth", v.bVertCenterIsHalfWidth);
    }

    // 3. The data range, kept per em size.
    const std::array<int, 4> limits = {doc.m_nPointLimitXMin, doc.m_nPointLimitXMax, doc.m_nPointLimitYMin,
                                       doc.m_nPointLimitYMax};
    if (limits != v.pointLimits) {
        doc.m_nPointLimitXMin = v.pointLimits[0];
        doc.m_nPointLimitXMax = v.pointLimits[1];
        doc.m_nPointLimitYMin = v.pointLimits[2];
        doc.m_nPointLimitYMax = v.pointLimits[3];
        // The em size is part of the key, for example PointLimit1000, so fonts of different em
        // sizes keep separate ranges.
        RegWriteString(kOptionSection, QStringLiteral("PointLimit%1").arg(doc.m_head.unitsPerEm),
                       FourNumbers(v.pointLimits));
    }

    // 4. The bounding-box offsets: kept in the settings only when asked to.
    const bool saveSwitchedOn = !p.bSaveRegBoundingBoxOffset && v.bSaveRegBoundingBoxOffset;
    // Both sides are reduced to yes or no first, so two different nonzero values do not count as a
    // change. saveSwitchedOn has to be worked out before this block overwrites the old flag.
    if ((p.bSaveRegBoundingBoxOffset != 0) != (v.bSaveRegBoundingBoxOffset != 0)) {
        p.bSaveRegBoundingBoxOffset = v.bSaveRegBoundingBoxOffset;
        WriteDword("bSaveRegBoundingBoxOffset", v.bSaveRegBoundingBoxOffset);
    }
    // Turning saving on writes the offsets even when they did not change, as they may not be in
    // the settings yet. Turning it off leaves the text stored earlier where it is.
    if (p.nBoundingBoxOffset != v.boundingBoxOffset || saveSwitchedOn) {
        p.nBoundingBoxOffset = v.boundingBoxOffset;
        if (p.bSaveRegBoundingBoxOffset)
            RegWriteString(kOptionSection, QStringLiteral("nBoundingBoxOffset"), FourNumbers(v.boundingBoxOffset));
        updateAllViews();
    }

    // 5. Editing behaviour.
    take(p.bEnableInternalClickSelRect, v.bEnableInternalClickSelRect, "bEnableInternalClickSelRect");
    take(p.bAutoOnRetouchRotate, v.bAutoOnRetouchRotate, "bAutoOnRetouchRotate");
    take(p.bAddHint, v.bAddHint, "bAddHint");
    take(p.bEnableDragContourLine, v.bEnableDragContourLine, "bEnableDragContourLine");
    take(p.bEnableClickSelectLine, v.bEnableClickSelectLine, "bEnableClickSelectLine");
    take(p.nPointDblClkMode, v.nPointDblClkMode, "nPointDblClkMode");
    take(p.nContourDblClkMode, v.nContourDblClkMode, "nContourDblClkMode");
    take(p.PasteTolerance, v.PasteTolerance, "PasteTolerance");

    // 6. and 7. What every window of the document and every new one starts with.
    for (int i = 0; i < targets.ViewCount(); ++i)
        targets.SetViewPaletteToolContinue(i, v.bPaletteToolContinue != 0);
    // These flags have no copy in the document to compare with, so they are written on each apply.
    WriteDword("bPaletteToolContinue", v.bPaletteToolContinue);
    // Open windows are not touched: the display defaults go to the settings only.
    for (const DisplayDefault& d : kDisplayDefaults)
        WriteDword(d.name, v.*d.member);

    // 8. Drawing switches held by the document.
    if (take(p.bDrawCoordinateValue, v.bDrawCoordinateValue, "bDrawCoordinateValue"))
        updateAllViews();
    if (take(p.bDispSelectLineBold, v.bDispSelectLineBold, "bDispSelectLineBold"))
        updateAllViews();
    if (take(p.bDispSelectPointBold, v.bDispSelectPointBold, "bDispSelectPointBold"))
        updateAllViews();
    if (take(p.bDispTmplFontWhenNoPoint, v.bDispTmplFontWhenNoPoint, "bDispTmplFontWhenNoPoint"))
        updateAllViews();

    // 9. The toolbar button size: it takes effect when the main frame is made again.
    const KvToolbarSizeState toolbar = targets.ToolbarState();
    const int i = v.toolbarIndex;
    // Compares the choice with the frame that is running: entry 0 matches a frame that follows the
    // DPI, and entry 3 matches a fixed frame of kind 2. A match needs no write and no restart.
    if ((i == 0 && toolbar.followDpi) || (i > 0 && !toolbar.followDpi && i == toolbar.runningKind + 1))
        return;
    // Following the DPI writes just this flag; the fixed kind stored earlier is left as it is.
    WriteDword("ToolbarBtnSizeKindByOSMetrics", i == 0 ? 1 : 0);
    if (i > 0)
        WriteDword("ToolbarBtnSizeKind", i - 1);
    // While the sheet is open the user is only told to restart after closing it, because a restart
    // now would cut off the open dialog. Without a visible sheet the question is asked directly.
    if (targets.SheetVisible()) {
        CurrentHost().MessageBox(ToolbarRestartText() + QStringLiteral("オプション画面を閉じた後、再起動してください。"),
                                 KvHost::Buttons::Ok, KvHost::Icon::Information);
        return;
    }
    AskRestart(targets);
}

// Compares the stored toolbar size with the running one and asks for a restart when they differ,
// for example when kind 2 is stored and the frame runs with fixed kind 1. It picks up a size that
// was applied while the sheet was open and could not be asked about then.
void CheckToolbarButtonSizeKind(KvOptionTargets& targets)
{
    const KvToolbarSizeState toolbar = targets.ToolbarState();
    // Starting from 1 makes following the DPI the default.
    uint32_t byMetrics = 1;
    RegReadDWORD(kOptionSection, QStringLiteral("ToolbarBtnSizeKindByOSMetrics"), byMetrics);
    const bool followDpi = byMetrics != 0;
    int kind = toolbar.dpiKind;
    if (!followDpi) {
        uint32_t stored = 0;
        RegReadDWORD(kOptionSection, QStringLiteral("ToolbarBtnSizeKind"), stored);
        kind = stored <= 3 ? int(stored) : 0;   // as start-up reads it
    }
    // When the DPI is followed, kind is the size for the current DPI, so a frame running with
    // another size also leads to the question.
    if (followDpi == toolbar.followDpi && kind == toolbar.runningKind)
        return;
    AskRestart(targets);
}

// ---------------------------------------------------------------------------
// The sheet

namespace {

// The layout is installed on the page, which then owns it. PageLayout relies on each page being
// made here.
QWidget* NewPage()
{
    auto* page = new QWidget;
    new QVBoxLayout(page);
    return page;
}

// The unchecked cast is valid only for widgets made by NewPage, whose layout is a QVBoxLayout.
QVBoxLayout* PageLayout(QWidget* page)
{
    return static_cast<QVBoxLayout*>(page->layout());
}

// The control id in decimal serves as the object name, and validation finds the fields by it.
// Changing an id where a field is made means changing it in ValidateActivePage too.
QString OptionControlName(int id)
{
    return QString::number(id);
}

} // namespace

// Builds the pages from the sheet's own copy of the values, so nothing outside changes before
// applyRequested is handled. The vertical page is optional and shifts the indexes after it, which
// is why validation recognises a page by its object name and not by its index.
COptionSheet::COptionSheet(const KvOptionValues& values, bool withVerticalPage, QWidget* parent)
    : CCBPropertySheet(QStringLiteral("編集オプション"), parent), m_values(values)
{
    AddPage(MakeGeneralPage(), QStringLiteral("全般"));
    AddPage(MakeGridPage(), QStringLiteral("グリッド"));
    if (withVerticalPage)
        AddPage(MakeVertPage(), QStringLiteral("縦書き"));
    AddPage(MakeRangePage(), QStringLiteral("データ範囲"));
    AddPage(MakeBoundingBoxPage(), QStringLiteral("実ボディ"));
    AddPage(MakePastePage(), QStringLiteral("貼り付け"));
    AddPage(MakeViewPage(), QStringLiteral("表示"));

    QPushButton* apply = Buttons()->button(QDialogButtonBox::Apply);
    apply->setObjectName(QStringLiteral("12321"));
    Buttons()->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("1"));
    Buttons()->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("2"));
    apply->setEnabled(false);
    connect(this, &CCBPropertySheet::applied, this, &COptionSheet::OnApply);
    // A page is left only when its values are sound.
    connect(Tabs(), &QTabWidget::currentChanged, this, [this](int index) {
        // The tab widget reports a change after it has happened. The handler therefore goes back
        // to the page being left, validates it as the active page, and moves on only if that
        // succeeds.
        if (index == m_lastPage)
            return;
        const int wanted = index;
        // Without blocking, the two setCurrentIndex calls below would enter this handler again.
        Tabs()->blockSignals(true);
        Tabs()->setCurrentIndex(m_lastPage);
        const bool ok = ValidateActivePage();
        if (ok) {
            Tabs()->setCurrentIndex(wanted);
            // Must follow each accepted change, since it names the page that the next change will
            // validate.
            m_lastPage = wanted;
        }
        Tabs()->blockSignals(false);
    });
}

// Called on user changes. OnApply disables the button again once the values have been handed over.
void COptionSheet::MarkModified()
{
    Buttons()->button(QDialogButtonBox::Apply)->setEnabled(true);
}

// The box writes straight through the value pointer when toggled, so the pointer must stay valid
// as long as the box; callers pass members of m_values. The initial state is set before the
// connection, so filling the page does not count as a change.
QCheckBox* COptionSheet::Check(QWidget* page, int id, const char* text, int* value, bool marksModified)
{
    auto* box = new QCheckBox(QString::fromUtf8(text), page);
    box->setObjectName(OptionControlName(id));
    box->setChecked(*value != 0);
    connect(box, &QCheckBox::toggled, this, [this, value, marksModified](bool on) {
        *value = on ? 1 : 0;
        if (marksModified)
            MarkModified();
    });
    PageLayout(page)->addWidget(box);
    return box;
}

// The field does not write to m_values; its text is read by ValidateActivePage. textEdited fires
// for typing but not for setText, so filling the field leaves the apply button alone.
QLineEdit* COptionSheet::Number(QWidget* page, int id, int value)
{
    auto* edit = new CNumericEdit(page);
    edit->setText(QString::number(value));
    edit->setObjectName(OptionControlName(id));
    connect(edit, &QLineEdit::textEdited, this, [this] { MarkModified(); });
    return edit;
}

// Pairs a number field with spin buttons over the same range. A stored grid minimum of 500 shows
// as 100, but m_values keeps 500 until the page is validated. Limits must satisfy lower <= upper
// for the clamp.
QWidget* COptionSheet::SpinNumber(QWidget* page, int id, int value, int spinId, int lower, int upper)
{
    CFloatSpinButtonCtrl* spin = nullptr;
    // A stored value may lie outside what the page takes (the grid minimum reads up
    // to 1000 where the page takes 100): the field shows the nearest value it accepts,
    // so that the page can be left without retyping it.
    QWidget* pair = PairWithIntegerSpin(Number(page, id, std::clamp(value, lower, upper)), OptionControlName(spinId),
                                        lower, upper, &spin);
    // Text set by program does not raise textEdited, so a step has to mark the change itself.
    connect(spin, &CFloatSpinButtonCtrl::stepped, this, [this] { MarkModified(); });
    return pair;
}

QWidget* COptionSheet::MakeGeneralPage()
{
    QWidget* page = NewPage();
    page->setObjectName(QStringLiteral("394"));
    auto* form = new QFormLayout;
    PageLayout(page)->addLayout(form);

    m_pToolbarCombo = new QComboBox(page);
    m_pToolbarCombo->setObjectName(QStringLiteral("1381"));
    m_pToolbarCombo->addItems({QStringLiteral("画面のDPI値に応じる"), QStringLiteral("小"), QStringLiteral("中"),
                               QStringLiteral("大"), QStringLiteral("特大")});
    // Set before the connection below, so showing the current choice does not mark the sheet as
    // changed. The other lists on this page follow the same order.
    m_pToolbarCombo->setCurrentIndex(std::clamp(m_values.toolbarIndex, 0, 4));
    m_pDpiKindLabel = new QLabel(page);
    m_pDpiKindLabel->setObjectName(QStringLiteral("1382"));
    auto* row = new QHBoxLayout;
    row->addWidget(m_pToolbarCombo);
    row->addWidget(m_pDpiKindLabel);
    // The row holds the list and its size note: the label names the list.
    auto* toolbarLabel = new QLabel(QStringLiteral("ツールバーのボタンサイズ（変更後再起動が必要）(&T)："), page);
    toolbarLabel->setBuddy(m_pToolbarCombo);
    form->addRow(toolbarLabel, row);
    connect(m_pToolbarCombo, &QComboBox::currentIndexChanged, this, [this](int index) {
        m_values.toolbarIndex = index;
        UpdateDpiKindLabel();
        MarkModified();
    });

    auto* pointMode = new QComboBox(page);
    pointMode->setObjectName(QStringLiteral("1383"));
    pointMode->addItems({QStringLiteral("何もしない"), QStringLiteral("オンカーブ点 ⇔ オフカーブ点"),
                         QStringLiteral("輪郭全体を選択"), QStringLiteral("内側の輪郭も含め全体を選択"),
                         QStringLiteral("数値入力")});
    // The position in the list is the stored mode number. Inserting or reordering entries would
    // change the meaning of modes already saved, and the upper clamp limit has to follow the
    // number of entries.
    pointMode->setCurrentIndex(std::clamp(m_values.nPointDblClkMode, 0, 4));
    form->addRow(QStringLiteral("制御点ダブルクリック時の動作(&P)："), pointMode);
    connect(pointMode, &QComboBox::currentIndexChanged, this, [this](int index) {
        m_values.nPointDblClkMode = index;
        MarkModified();
    });
    auto* contourMode = new QComboBox(page);
    contourMode->setObjectName(QStringLiteral("1384"));
    contourMode->addItems(
        {QStringLiteral("何もしない"), QStringLiteral("輪郭全体を選択"), QStringLiteral("内側の輪郭も含め全体を選択")});
    contourMode->setCurrentIndex(std::clamp(m_values.nContourDblClkMode, 0, 2));
    form->addRow(QStringLiteral("輪郭線ダブルクリック時の動作(&O)："), contourMode);
    connect(contourMode, &QComboBox::currentIndexChanged, this, [this](int index) {
        m_values.nContourDblClkMode = index;
        MarkModified();
    });

    Check(page, 1274, "制御点の複数選択で回転・斜体変形ボタンをONにする(&R)", &m_values.bAutoOnRetouchRotate);
    Check(page, 1273, "ヒントを付加する(&H)", &m_values.bAddHint);
    Check(page, 1347, "ツールバーのボタン選択状態を維持する(&B)", &m_values.bPaletteToolContinue);
    Check(page, 1360, "輪郭線をドラッグして編集できるようにする(&D)", &m_values.bEnableDragContourLine);
    Check(page, 1362, "クリックで輪郭線を選択する(&K)", &m_values.bEnableClickSelectLine);
    // Every other control of the sheet enables 適用 when changed; this one does too,
    // so that a change of it alone can be applied before OK.
    Check(page, 1361, "選択矩形内のクリックでドラッグできるようにする(&C)", &m_values.bEnableInternalClickSelRect);
    PageLayout(page)->addStretch();
    UpdateDpiKindLabel();
    return page;
}

// Shows which size the DPI leads to, and only while entry 0 is chosen; a fixed size needs no note.
// A kind of 1 shows the second text, and values outside 0..3 are clamped to stay inside the table.
void COptionSheet::UpdateDpiKindLabel()
{
    static const char* const kKinds[] = {"（小）", "（中）", "（大）", "（特大）"};
    if (m_pToolbarCombo->currentIndex() == 0)
        m_pDpiKindLabel->setText(QString::fromUtf8(kKinds[std::clamp(m_dpiKind, 0, 3)]));
    else
        m_pDpiKindLabel->clear();
}

QWidget* COptionSheet::MakeGridPage()
{
    QWidget* page = NewPage();
    page->setObjectName(QStringLiteral("194"));
    Check(page, 1071, "グリッドへスナップ(&G)", &m_values.bSnapToGrid);
    auto* form = new QFormLayout;
    PageLayout(page)->addLayout(form);
    form->addRow(QStringLiteral("グリッドサイズ(&S)："), SpinNumber(page, 1072, m_values.nGridSize, 1073, 1, 100));
    QCheckBox* adjust = Check(page, 1359, "画面の表示倍率に応じてグリッドの表示間隔を調整する(&A)", &m_values.bAdjustGrid);
    auto* form2 = new QFormLayout;
    PageLayout(page)->addLayout(form2);
    QWidget* min = SpinNumber(page, 1000, m_values.nViewGridSizeMin, 1075, 2, 100);
    auto* row = new QHBoxLayout;
    row->addWidget(min);
    row->addWidget(new QLabel(QStringLiteral("[ドット]"), page));
    auto* minLabel = new QLabel(QStringLiteral("最小表示間隔(&D)："), page);
    minLabel->setBuddy(min);
    form2->addRow(minLabel, row);
    // The toggled signal does not fire for the starting state, so that state is set by hand here
    // and the connection covers later changes. A disabled field keeps its text and is still
    // validated.
    min->setEnabled(m_values.bAdjustGrid != 0);
    connect(adjust, &QCheckBox::toggled, min, &QWidget::setEnabled);
    PageLayout(page)->addStretch();
    return page;
}

// Holds a check box and a picture but no typed numbers, so ValidateActivePage lets it be left
// freely.
QWidget* COptionSheet::MakeVertPage()
{
    QWidget* page = NewPage();
    page->setObjectName(QStringLiteral("229"));
    Check(page, 1120, "縦書きセンターラインの位置は、横書き時の文字幅中央とする(&V)", &m_values.bVertCenterIsHalfWidth);
    PageLayout(page)->addWidget(new CMetricsIllustration(KvIllustration::HalfWidthCentre, OptionControlName(1375), page),
                                0, Qt::AlignHCenter);
    PageLayout(page)->addStretch();
    return page;
}

// Each spin pair allows the full range on its own. That a maximum is not below its minimum is
// checked when the page is validated, so the user may pass through such a state while typing.
QWidget* COptionSheet::MakeRangePage()
{
    QWidget* page = NewPage();
    page->setObjectName(QStringLiteral("258"));
    auto* form = new QFormLayout;
    PageLayout(page)->addLayout(form);
    form->addRow(QStringLiteral("X最小値(&L)："), SpinNumber(page, 1206, m_values.pointLimits[0], 1207, -kRangeLimit, kRangeLimit));
    form->addRow(QStringLiteral("X最大値(&R)："), SpinNumber(page, 1203, m_values.pointLimits[1], 1208, -kRangeLimit, kRangeLimit));
    form->addRow(QStringLiteral("Y最小値(&B)："), SpinNumber(page, 1205, m_values.pointLimits[2], 1210, -kRangeLimit, kRangeLimit));
    form->addRow(QStringLiteral("Y最大値(&T)："), SpinNumber(page, 1204, m_values.pointLimits[3], 1209, -kRangeLimit, kRangeLimit));
    PageLayout(page)->addStretch();
    return page;
}

// Offsets 0 to 3 are left, right, top and bottom. The field ids do not rise in that order, so the
// id list in ValidateActivePage has to name them in the order used here.
QWidget* COptionSheet::MakeBoundingBoxPage()
{
    QWidget* page = NewPage();
    page->setObjectName(QStringLiteral("260"));
    PageLayout(page)->addWidget(new QLabel(QStringLiteral("仮想ボディから実ボディまでの距離"), page));
    auto* form = new QFormLayout;
    PageLayout(page)->addLayout(form);
    form->addRow(QStringLiteral("左(&L)："), SpinNumber(page, 1224, m_values.boundingBoxOffset[0], 1226, -kRangeLimit, kRangeLimit));
    form->addRow(QStringLiteral("右(&R)："), SpinNumber(page, 1225, m_values.boundingBoxOffset[1], 1227, -kRangeLimit, kRangeLimit));
    form->addRow(QStringLiteral("上(&T)："), SpinNumber(page, 1222, m_values.boundingBoxOffset[2], 1228, -kRangeLimit, kRangeLimit));
    form->addRow(QStringLiteral("下(&B)："), SpinNumber(page, 1223, m_values.boundingBoxOffset[3], 1229, -kRangeLimit, kRangeLimit));
    Check(page, 1230, "レジストリに保存する(&G)", &m_values.bSaveRegBoundingBoxOffset);
    PageLayout(page)->addWidget(new CMetricsIllustration(KvIllustration::BodyOffsets, OptionControlName(1375), page), 0,
                                Qt::AlignHCenter);
    PageLayout(page)->addStretch();
    return page;
}

QWidget* COptionSheet::MakePastePage()
{
    QWidget* page = NewPage();
    page->setObjectName(QStringLiteral("295"));
    auto* group = new QGroupBox(QStringLiteral("Kanvel以外からの貼り付け"), page);
    auto* row = new QHBoxLayout(group);
    row->addWidget(new QLabel(QStringLiteral("誤差"), group));
    row->addWidget(new QLabel(QStringLiteral("小"), group));
    m_pPasteSlider = new QSlider(Qt::Horizontal, group);
    m_pPasteSlider->setObjectName(QStringLiteral("1250"));
    m_pPasteSlider->setRange(kPasteToleranceMin, kPasteToleranceMax);
    m_pPasteSlider->setTickInterval(1);
    m_pPasteSlider->setTickPosition(QSlider::TicksBelow);
    // An out-of-range tolerance shows at the nearest end of the slider, while m_values keeps the
    // stored number until the slider is moved.
    m_pPasteSlider->setValue(std::clamp(m_values.PasteTolerance, kPasteToleranceMin, kPasteToleranceMax));
    row->addWidget(m_pPasteSlider, 1);
    row->addWidget(new QLabel(QStringLiteral("大"), group));
    m_pPasteLabel = new QLabel(group);
    m_pPasteLabel->setObjectName(QStringLiteral("1251"));
    row->addWidget(m_pPasteLabel);
    PageLayout(page)->addWidget(group);
    PageLayout(page)->addStretch();
    const auto show = [this](int position) {
        m_pPasteLabel->setText(QString::asprintf("%0.1f", position / 10.0));
    };
    // The slider was positioned before its signal was connected, so the label needs this first
    // call: position 15 reads 1.5.
    show(m_pPasteSlider->value());
    connect(m_pPasteSlider, &QSlider::valueChanged, this, [this, show](int position) {
        m_values.PasteTolerance = position;
        show(position);
        MarkModified();
    });
    return page;
}

QWidget* COptionSheet::MakeViewPage()
{
    QWidget* page = NewPage();
    page->setObjectName(QStringLiteral("396"));
    Check(page, 1373, "[物差し]ツール時に制御点座標値を表示(&M)", &m_values.bDrawCoordinateValue);
    Check(page, 1404, "選択されている輪郭線を太く表示する(&B)", &m_values.bDispSelectLineBold);
    Check(page, 1405, "選択されている制御点を大きく表示する(&O)", &m_values.bDispSelectPointBold);
    Check(page, 1406, "制御点がない場合、テンプレートフォントで灰色文字を表示する(&T)", &m_values.bDispTmplFontWhenNoPoint);
    auto* group = new QGroupBox(QStringLiteral("ウィンドウオープン時の初期値"), page);
    group->setLayout(new QVBoxLayout);
    PageLayout(page)->addWidget(group);
    // Does the work of Check() for boxes inside the group, because Check() adds its box to the
    // page's own layout. These boxes set how newly opened windows start.
    const auto groupCheck = [&](int id, const char* text, int* value) {
        auto* box = new QCheckBox(QString::fromUtf8(text), group);
        box->setObjectName(OptionControlName(id));
        box->setChecked(*value != 0);
        connect(box, &QCheckBox::toggled, this, [this, value](bool on) {
            *value = on ? 1 : 0;
            MarkModified();
        });
        group->layout()->addWidget(box);
    };
    groupCheck(1342, "塗りつぶしで表示(&F)", &m_values.bDispFill);
    groupCheck(1339, "制御点番号を表示(&N)", &m_values.bDispPointText);
    groupCheck(1340, "制御点を表示(&P)", &m_values.bDispPointMark);
    groupCheck(1341, "制御点連結線を表示(&E)", &m_values.bDispConectLine);
    groupCheck(1343, "巻き方向矢印を表示(&R)", &m_values.bDrawContourStartMark);
    // The id the general page's 1347 also has: each lives on its own page.
    groupCheck(1347, "外接四角形を表示(&J)", &m_values.bDispGlyphBoundingBox);
    groupCheck(1344, "スケールを表示(&C)", &m_values.bDispScale);
    groupCheck(1345, "グリッド線を表示(&G)", &m_values.bDispGridLine);
    groupCheck(1346, "テンプレートフォントを表示(&W)", &m_values.bDispTemplateFont);
    PageLayout(page)->addStretch();
    return page;
}

// Reads four fields in the order of ids. The first bad one brings a message, gets the focus with
// its text selected, and ends the read. The numbers are collected aside, so out keeps its old
// values unless the four of them pass. The ids must exist on the given page.
bool COptionSheet::ReadRange(QWidget* page, const std::array<int, 4>& ids, std::array<int, 4>& out)
{
    std::array<int, 4> read{};
    for (size_t k = 0; k < ids.size(); ++k) {
        auto* edit = page->findChild<QLineEdit*>(OptionControlName(ids[k]));
        const std::optional<int> v = ParseIntInRange(edit->text(), -kRangeLimit, kRangeLimit);
        if (!v) {
            CurrentHost().MessageBox(IntegerRangeMessage(-kRangeLimit, kRangeLimit), KvHost::Buttons::Ok,
                                     KvHost::Icon::Warning);
            edit->setFocus();
            edit->selectAll();
            return false;
        }
        read[k] = *v;
    }
    out = read;
    return true;
}

// Checks the visible page and moves its typed numbers into m_values. Looking at one page is enough
// for apply and OK because the tab handler has already checked each page the user left. Pages
// without number fields pass.
bool COptionSheet::ValidateActivePage()
{
    QWidget* page = Page(ActivePageIndex());
    if (!page)
        return true;
    const QString which = page->objectName();
    if (which == QLatin1String("194")) {
        const auto field = [&](int id, int lower, int upper, int& value) {
            auto* edit = page->findChild<QLineEdit*>(OptionControlName(id));
            const std::optional<int> v = ParseIntInRange(edit->text(), lower, upper);
            if (!v) {
                CurrentHost().MessageBox(IntegerRangeMessage(lower, upper), KvHost::Buttons::Ok, KvHost::Icon::Warning);
                edit->setFocus();
                edit->selectAll();
                return false;
            }
            value = *v;
            return true;
        };
        // The size is checked and stored first, and the minimum is looked at only if the size
        // passed. One message at most appears, even when both fields are wrong.
        return field(1072, 1, 100, m_values.nGridSize) && field(1000, 2, 100, m_values.nViewGridSizeMin);
    }
    if (which == QLatin1String("258")) {
        std::array<int, 4> v{};
        // The ids follow the order of pointLimits: X minimum, X maximum, Y minimum, Y maximum.
        if (!ReadRange(page, {1206, 1203, 1205, 1204}, v))
            return false;
        // Equal limits are accepted; only a maximum below its minimum is refused. The values stay
        // in the local array until this test passes, so a reversed range does not reach m_values.
        if (v[1] < v[0] || v[3] < v[2]) {
            CurrentHost().MessageBox(QStringLiteral("最小値が最大値より大きいです。"), KvHost::Buttons::Ok,
                                     KvHost::Icon::Warning);
            return false;
        }
        m_values.pointLimits = v;
        return true;
    }
    if (which == QLatin1String("260"))
        return ReadRange(page, {1224, 1225, 1222, 1223}, m_values.boundingBoxOffset);
    return true;
}

// Hands over the values and keeps the sheet open. Validation comes first because it brings the
// typed numbers of the visible page into m_values.
void COptionSheet::OnApply()
{
    if (!ValidateActivePage())
        return;
    emit applyRequested();
    Buttons()->button(QDialogButtonBox::Apply)->setEnabled(false);
}

// OK applies in the same way as the apply button and then closes. Bad values return before the
// base call, so the sheet stays open. The request is sent even when nothing changed; ApplyOptions
// sorts out what differs.
void COptionSheet::accept()
{
    if (!ValidateActivePage())
        return;
    emit applyRequested();
    CCBPropertySheet::accept();
}

// ---------------------------------------------------------------------------
// The command

void RunOptionsCommand(CKanvelDoc& doc, KvOptionSheetMemory& memory, const KvToolbarSizeState& toolbar,
                       bool eudcMode, const std::function<void()>& apply, const std::function<void()>& checkToolbar,
                       QWidget* parent)
{
    const KvOptionValues values = LoadOptionValues(doc, toolbar);
    // The vertical page goes for Western and symbol fonts and for gaiji fonts, for the
    // rest of the document's life.
    if (doc.m_nFontKind != 0 || eudcMode)
        memory.verticalPageRemoved = true;
    COptionSheet sheet(values, !memory.verticalPageRemoved, parent);
    sheet.SetDpiKind(toolbar.dpiKind);
    memory.sheet = &sheet;
    // The page and the values are stored before apply() runs, so the callback can read them from
    // memory. The references captured here are valid because the sheet is a local that is gone
    // before this function returns. Closing without applying leaves the remembered page unchanged.
    QObject::connect(&sheet, &COptionSheet::applyRequested, &sheet, [&] {
        memory.lastPage = sheet.ActivePageIndex();
        memory.pending = sheet.Values();
        apply();
    });
    // The sheet has seven pages, or six without the vertical one, so a remembered index of 6 can
    // be one too high and becomes 5.
    sheet.SetActivePage(std::clamp(memory.lastPage, 0, sheet.PageCount() - 1));
    const int result = sheet.DoModalWithFont(QStringLiteral("MS UI Gothic"), 9);
    // The sheet is destroyed when this function returns, so the shared pointer to it must be
    // cleared before anyone could use it again.
    memory.sheet = nullptr;
    // After cancel, an earlier apply may already have stored a new toolbar size, so the caller
    // gets the chance to check it.
    if (result != QDialog::Accepted)
        checkToolbar();
}

namespace {

// Links ApplyOptions to the real windows of one document. The window list and the toolbar state
// are taken at construction and not refreshed, and the views are plain pointers it does not own.
// An object should therefore be used while those windows exist, and a window opened later is
// missing from it.
class DocumentOptionTargets final : public KvOptionTargets {
public:
    DocumentOptionTargets(CKanvelDoc& doc, const KvToolbarSizeState& toolbar, std::function<bool()> sheetVisible,
                          std::function<void()> restartAndExit)
        : m_doc(doc), m_toolbar(toolbar), m_sheetVisible(std::move(sheetVisible)),
          m_restart(std::move(restartAndExit))
    {
        // Searches the widgets of the whole application and keeps the views whose document is this
        // very object, so windows of other documents are left out.
        for (QWidget* w : QApplication::allWidgets()) {
            auto* view = qobject_cast<CKanvelView*>(w);
            if (view && &view->Document() == &doc)
                m_views.push_back(view);
        }
    }
    int ViewCount() const override { return int(m_views.size()); }
    // Indexes run from 0 to ViewCount() - 1 and are not checked, here and in the other per-view
    // methods.
    bool ViewShowsGrid(int index) const override { return m_views[size_t(index)]->bDispGridLine != 0; }
    // update() schedules a repaint instead of drawing at once, so several changed options in one
    // apply do not each force a separate drawing.
    void InvalidateView(int index) override { m_views[size_t(index)]->viewport()->update(); }
    void SetViewPaletteToolContinue(int index, bool on) override
    {
        m_views[size_t(index)]->bPaletteToolContinue = on ? 1 : 0;
    }
    std::unique_ptr<KvActiveEdit> ActiveEdit() override { return ActiveEditOf(m_doc); }
    KvToolbarSizeState ToolbarState() const override { return m_toolbar; }
    // An empty callback counts as no visible sheet, which makes ApplyOptions ask about the restart
    // directly.
    bool SheetVisible() const override { return m_sheetVisible && m_sheetVisible(); }
    void RestartAndExit() override
    {
        if (m_restart)
            m_restart();
    }

private:
    // Held by reference, so the document must outlive this object.
    CKanvelDoc& m_doc;
    KvToolbarSizeState m_toolbar;
    std::function<bool()> m_sheetVisible;
    std::function<void()> m_restart;
    std::vector<CKanvelView*> m_views;
};

} // namespace

// The caller owns the result. Both callbacks may be empty: the sheet then counts as hidden, and a
// restart request does nothing.
std::unique_ptr<KvOptionTargets> MakeDocumentOptionTargets(CKanvelDoc& doc, const KvToolbarSizeState& toolbar,
                                                           std::function<bool()> sheetVisible,
                                                           std::function<void()> restartAndExit)
{
    return std::make_unique<DocumentOptionTargets>(doc, toolbar, std::move(sheetVisible), std::move(restartAndExit));
}
