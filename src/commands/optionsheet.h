#pragma once
// The editor options (編集 > オプション): the values the sheet edits, where each one
// lives (the document's preferences, the settings store, the main frame's toolbar
// size), and applying them in a fixed order to the document, the settings and the
// open edit windows. The sheet itself (COptionSheet) only edits a copy; applying is a
// plain function over KvOptionTargets, so it is tested without the sheet.

#include "framework/dialogbase.h"

#include <QPointer>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>

class CKanvelDoc;
class KvActiveEdit;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QSlider;

// Every value of the sheet. Flags are 0 or 1; list indexes are zero-based.
struct KvOptionValues {
    // 全般
    int toolbarIndex = 0;   // 0 follow the screen's DPI, n > 0 size kind n - 1
    int nPointDblClkMode = 1;
    int nContourDblClkMode = 1;
    int bAutoOnRetouchRotate = 0;
    int bAddHint = 1;
    int bPaletteToolContinue = 0;
    int bEnableDragContourLine = 1;
    int bEnableClickSelectLine = 1;
    int bEnableInternalClickSelRect = 1;
    // グリッド
    int bSnapToGrid = 1;
    int nGridSize = 4;
    int bAdjustGrid = 1;
    int nViewGridSizeMin = 8;
    // 縦書き
    int bVertCenterIsHalfWidth = 1;
    // データ範囲: X min, X max, Y min, Y max
    std::array<int, 4> pointLimits{};
    // 実ボディ: left, right, top, bottom
    std::array<int, 4> boundingBoxOffset{};
    int bSaveRegBoundingBoxOffset = 0;
    // 貼り付け, tenths of a font unit
    int PasteTolerance = 8;
    // 表示: held by the document
    int bDrawCoordinateValue = 0;
    int bDispSelectLineBold = 1;
    int bDispSelectPointBold = 1;
    int bDispTmplFontWhenNoPoint = 0;
    // 表示: what a newly opened edit window starts with (settings store only)
    int bDispFill = 0;
    int bDispPointText = 0;
    int bDispPointMark = 1;
    int bDispConectLine = 0;
    int bDrawContourStartMark = 1;
    int bDispGlyphBoundingBox = 0;
    int bDispScale = 1;
    int bDispGridLine = 0;
    int bDispTemplateFont = 0;
};

// The main frame's toolbar button size as it runs: whether it follows the screen's
// DPI, its size kind (0..3), and the kind the screen's DPI gives.
struct KvToolbarSizeState {
    bool followDpi = true;
    int runningKind = 0;
    int dpiKind = 0;
};

// What applying touches besides the document and the settings store: the edit
// windows of the document, its active one, the toolbar state and the restart.
class KvOptionTargets {
public:
    virtual ~KvOptionTargets() = default;
    virtual int ViewCount() const = 0;
    virtual bool ViewShowsGrid(int index) const = 0;
    virtual void InvalidateView(int index) = 0;
    virtual void SetViewPaletteToolContinue(int index, bool on) = 0;
    // The document's active edit window; null when none.
    virtual std::unique_ptr<KvActiveEdit> ActiveEdit() = 0;
    virtual KvToolbarSizeState ToolbarState() const = 0;
    // Whether the options sheet is on show (適用 was pressed, not OK).
    virtual bool SheetVisible() const = 0;
    // Starts the program again, then ends this instance.
    virtual void RestartAndExit() = 0;
};

// The values as the sheet opens: the document's, the toolbar's and the stored
// display defaults (each with its default when missing).
KvOptionValues LoadOptionValues(const CKanvelDoc& doc, const KvToolbarSizeState& toolbar);

// Applies the values in the fixed order: what changed is stored into the document
// and written to the settings store, the views that depend on it are repainted, and
// a toolbar size change asks for a restart (an OK-only note while the sheet is shown,
// a Yes/No question once it has closed).
void ApplyOptions(CKanvelDoc& doc, const KvOptionValues& values, KvOptionTargets& targets);

// After the sheet was cancelled: the stored toolbar size against the running one; a
// difference asks the Yes/No restart question.
void CheckToolbarButtonSizeKind(KvOptionTargets& targets);

// The restart text: "ツールバーのボタンサイズを変更したため%sの再起動が必要です。\n".
QString ToolbarRestartText();

// The options sheet "編集オプション": seven pages (six without 縦書き), each control named
// by its id. Apply and OK validate the page on show, then call applied (the caller
// posts the apply); the pages mark themselves modified as the Part's controls do.
class COptionSheet final : public CCBPropertySheet {
    Q_OBJECT
public:
    COptionSheet(const KvOptionValues& values, bool withVerticalPage, QWidget* parent = nullptr);

    // The values the controls hold now (valid once Validate passed).
    KvOptionValues Values() const { return m_values; }
    // The size kind the screen's DPI gives, shown beside "画面のDPI値に応じる".
    void SetDpiKind(int kind)
    {
        m_dpiKind = kind;
        UpdateDpiKindLabel();
    }
    // Reads the page on show back; false after the message, the page stays.
    bool ValidateActivePage();

    void accept() override;

signals:
    void applyRequested();

private:
    QWidget* MakeGeneralPage();
    QWidget* MakeGridPage();
    QWidget* MakeVertPage();
    QWidget* MakeRangePage();
    QWidget* MakeBoundingBoxPage();
    QWidget* MakePastePage();
    QWidget* MakeViewPage();
    QCheckBox* Check(QWidget* page, int id, const char* text, int* value, bool marksModified = true);
    // A number field: digits and signs only, as they are typed.
    QLineEdit* Number(QWidget* page, int id, int value);
    // The number field with its spin buttons (spinId) beside it, stepping by 1 within
    // lower..upper; the pair as one widget, whose focus goes to the field.
    QWidget* SpinNumber(QWidget* page, int id, int value, int spinId, int lower, int upper);
    void MarkModified();
    bool ReadRange(QWidget* page, const std::array<int, 4>& ids, std::array<int, 4>& out);
    void UpdateDpiKindLabel();
    void OnApply();

    KvOptionValues m_values;
    int m_dpiKind = 0;
    int m_lastPage = 0;
    QComboBox* m_pToolbarCombo = nullptr;
    QLabel* m_pDpiKindLabel = nullptr;
    QSlider* m_pPasteSlider = nullptr;
    QLabel* m_pPasteLabel = nullptr;
};

// The document's options as the command of that name keeps them: the sheet's last
// page and whether its vertical page is gone for good.
struct KvOptionSheetMemory {
    int lastPage = 0;
    bool verticalPageRemoved = false;
    KvOptionValues pending;   // what the last 適用 or OK handed over
    QPointer<COptionSheet> sheet;
};

// The edit options command: fills and shows the sheet; 適用 and OK call apply (the
// caller posts it to the main frame), a cancelled sheet calls checkToolbar.
void RunOptionsCommand(CKanvelDoc& doc, KvOptionSheetMemory& memory, const KvToolbarSizeState& toolbar,
                       bool eudcMode, const std::function<void()>& apply, const std::function<void()>& checkToolbar,
                       QWidget* parent);

// The edit windows of doc as targets, with the frame's toolbar state and restart.
std::unique_ptr<KvOptionTargets> MakeDocumentOptionTargets(CKanvelDoc& doc, const KvToolbarSizeState& toolbar,
                                                           std::function<bool()> sheetVisible,
                                                           std::function<void()> restartAndExit);
