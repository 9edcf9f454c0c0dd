#pragma once
// The related-character window: the characters related to the active character that
// the open font has, group after group in coloured cells, with an optional sample row
// (the character in a Mincho face) and code row above each glyph. A click (or double
// click) opens a character in an edit window; the list can be copied as text or saved
// as a UTF-16 file. A top-level window of its own, with the dialog bar along its top.

#include "chartable/glyphraster.h"
#include "chartable/relationshiplayout.h"

#include <QDialog>
#include <QImage>
#include <QWidget>

#include <cstdint>
#include <functional>

class CKanvelDoc;
class QCheckBox;
class QComboBox;
class QPushButton;
class QScrollBar;
class QSpinBox;
class QToolButton;
class QMenu;

// The settings dialog (template 409). Sizes are limited to 12 to 512 points.
class CBushuRelationshipSetupDlg : public QDialog {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 409;
    CBushuRelationshipSetupDlg(const KvRelationshipSettings& values, QWidget* parent = nullptr);
    // The values as the controls hold them.
    KvRelationshipSettings Values() const;
    // Refuses a size outside 12..512 with the range message and keeps the dialog open.
    void accept() override;

private:
    KvRelationshipSettings m_values;
    QSpinBox* m_fontSize = nullptr;
    QSpinBox* m_sampleSize = nullptr;
    QCheckBox* m_onlyCreated = nullptr;
    QCheckBox* m_dispCode = nullptr;
    QCheckBox* m_sgClick = nullptr;
    QCheckBox* m_topMost = nullptr;
    QCheckBox* m_hides = nullptr;
};

class CBushuRelationshipWnd : public QWidget {
    Q_OBJECT
public:
    // Reads the settings and shows nothing yet: ShowWithSavedPlacement shows it.
    CBushuRelationshipWnd(CKanvelDoc& doc, uint32_t codePoint, QWidget* parent = nullptr);
    ~CBushuRelationshipWnd() override;

    // Shows the relatives of another character; order -1 keeps the order, 0 Shift-JIS,
    // 1 Unicode.
    void Refresh(uint32_t codePoint, int order = -1);
    // Applies the saved "WindowPos" (a size never larger than the screen) and shows.
    void ShowWithSavedPlacement();

    // The click action at a point of the window: a single or double click.
    void OpenCharAt(QPoint point, bool doubleClick);
    // 33370: the list to the clipboard as text.
    void CopyList();
    // 33447: the list as a file; a failure is reported as the file-open error.
    void SaveListTo(const QString& path);
    void SaveList();
    // The settings dialog (1253); run decides (tests answer it themselves).
    void RunSettingsDialog(const std::function<bool(CBushuRelationshipSetupDlg&)>& run);
    void ToggleOnlyCreated();   // 33371
    void ToggleDispCode();      // 33373
    // The program became active or inactive: with bHidesOnDeactivate the window hides
    // while it is inactive, and comes back only when it was shown before.
    void OnApplicationActive(bool active);

    uint32_t CodePoint() const { return m_nCodePoint; }
    const KvRelationshipSettings& Settings() const { return m_settings; }
    const KvRelationshipLayout& Layout() const { return m_layout; }
    CKanvelDoc& Document() const { return m_doc; }
    // The grid's widget: clicks and paint happen there.
    QWidget* Grid() const { return m_grid; }

    // Opens a character in an edit window (code point, new window); set by the shell.
    std::function<void(uint32_t, bool)> openChar;
    // Asks for help on a context.
    std::function<void(uint32_t)> help;

    // Draws the grid into an image of the grid's size (what paint shows).
    void DrawAll(QImage& image, const QRect& clip);

signals:
    // The window was closed (its close box, or Close of its owner).
    void closed();

public:
    static constexpr uint32_t kHelpContext = 0x18230;   // 0x10000 + the command that opens the window

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildBar();
    void MeasureCells();
    void RebuildGroups();
    void UpdateScrollBars();
    void Relayout();
    void ApplyTopMost();
    void ShowMenu();
    void OnScroll();
    void DrawGlyph(QImage& image, uint32_t codePoint, QRect area, const QRect& clip);

    CKanvelDoc& m_doc;
    uint32_t m_nCodePoint = 0;
    KvRelationshipSettings m_settings;
    KvRelationshipLayout m_layout;
    int m_nTextHeight = 0;       // the glyph font's pixel height, for the baseline
    int m_nBaseline = 0;
    QWidget* m_bar = nullptr;
    QComboBox* m_orderCombo = nullptr;
    QPushButton* m_setupButton = nullptr;
    QToolButton* m_menuButton = nullptr;
    QMenu* m_menu = nullptr;
    QCheckBox* m_newWindowCheck = nullptr;
    QCheckBox* m_sampleCheck = nullptr;
    QWidget* m_grid = nullptr;
    QScrollBar* m_vbar = nullptr;
    QScrollBar* m_hbar = nullptr;
    bool m_bSilenceSample = false;
    bool m_bScrolling = false;
    bool m_bHiddenWhileInactive = false;
    int m_nWheelRemainder = 0;
    QImage m_backBuffer;
    KvGlyphRasterizer m_rasterizer;
    KvGlyphMask m_mask;
};
