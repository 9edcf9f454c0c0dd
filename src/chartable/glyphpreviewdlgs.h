#pragma once
// The glyph preview's three dialogs: the format of a kind-1 frame (sizes, face, a
// fixed character), of a kind-2 frame (direction, size, face, the characters) and
// the window's own settings. The view fills the members, runs the dialog and takes
// the members back on OK; the dialogs never touch a frame.

#include "chartable/glyphpreviewwaku.h"

#include <QDialog>
#include <QString>

#include <cstdint>
#include <functional>
#include <vector>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QRadioButton;
class QSpinBox;

// One installed face for the face lists.
struct INSTALLEDFONTINFO {
    QString faceName;
    uint8_t charset = 0;
    int fontType = 0;
};
// The installed faces: the Japanese ones in name order, then every other face once in
// name order (names compared by UTF-16 unit).
std::vector<INSTALLEDFONTINFO> BuildInstalledFontList();
// Orders a face list as above (faces with charset 128 are the Japanese ones).
std::vector<INSTALLEDFONTINFO> SortInstalledFonts(const std::vector<INSTALLEDFONTINFO>& enumerated);

// The character typed for a fixed kind-1 frame: one character and at most one
// selector. False for anything else ("文字は1文字にしてください。").
bool ParseFixedChar(const QString& text, uint32_t& code, uint32_t& selector);
// The characters typed for a kind-2 frame, each with the selector that follows it.
std::vector<tagGLYPHPREVIEWCHAR> ParseCharList(const QString& text);
// The text a character list is shown as.
QString CharListText(const std::vector<tagGLYPHPREVIEWCHAR>& chars);

inline const QString kPreviewSizeRangeText = QStringLiteral("文字サイズは5～999の値を設定してください。");
inline const QString kPreviewNoSizeText = QStringLiteral("文字サイズは1つ以上設定してください。");
inline const QString kPreviewNoFaceText = QStringLiteral("フォントを選択してください。");
inline const QString kPreviewNoCharText = QStringLiteral("文字を設定してください。");
inline const QString kPreviewOneCharText = QStringLiteral("文字は1文字にしてください。");
inline const QString kPreviewTooManyCharsText = QStringLiteral("文字は65535文字以下にしてください。");

// A dialog of the preview window: its ヘルプ opens the dialog's help topic
// (0x20000 + its resource number).
class KvPreviewDialog : public QDialog {
    Q_OBJECT
public:
    using QDialog::QDialog;

protected:
    // OK, Cancel and ヘルプ at the end of layout; OK runs ok.
    void AddButtons(QLayout* layout, uint32_t helpContext, const std::function<void()>& ok);
};

class KvPreviewFaceDialog : public KvPreviewDialog {
    Q_OBJECT
public:
    using KvPreviewDialog::KvPreviewDialog;
    QString m_faceName;
    int m_charset = 0;
    bool m_bOtherFont = false;
    int m_nDirection = 0;   // 0 horizontal, 1 vertical

protected:
    void BuildFaceControls(class QGridLayout* grid, int row);
    // False (with the message shown) when other font is set and no face is chosen.
    bool TakeFace();
    QComboBox* m_faceCombo = nullptr;
    QCheckBox* m_otherFontCheck = nullptr;
    QRadioButton* m_horizontal = nullptr;
    QRadioButton* m_vertical = nullptr;
};

class CGlyphPreview1CodeMultiSizeWakuPropertyDlg : public KvPreviewFaceDialog {
    Q_OBJECT
public:
    static constexpr uint32_t kHelpContext = 0x20000 + 406;

    explicit CGlyphPreview1CodeMultiSizeWakuPropertyDlg(QWidget* parent = nullptr);

    void AddSize();      // 1364
    void DeleteSize();   // 1365
    void OnClickedOK();

    QString m_shownText;
    std::vector<uint16_t> m_sizes;
    bool m_bFixed = false;
    uint32_t m_code = 0;
    uint32_t m_selector = 0;
    int32_t m_reserved = 0;

    // Fills the controls from the members (before the dialog is shown).
    void InitControls();

private:
    QLineEdit* m_sizeEdit = nullptr;
    QListWidget* m_sizeList = nullptr;
    QCheckBox* m_fixedCheck = nullptr;
    QLineEdit* m_charEdit = nullptr;
};

class CGlyphPreview1SizeMultiCodeWakuPropertyDlg : public KvPreviewFaceDialog {
    Q_OBJECT
public:
    static constexpr uint32_t kHelpContext = 0x20000 + 407;

    explicit CGlyphPreview1SizeMultiCodeWakuPropertyDlg(QWidget* parent = nullptr);
    void OnClickedOK();

    QString m_shownText;
    int m_nInsertPos = 0;   // 0 append, 1 at the head
    int m_nPointSize = 72;
    bool m_bFixed = false;
    std::vector<tagGLYPHPREVIEWCHAR> m_chars;

    // Fills the controls from the members (before the dialog is shown).
    void InitControls();

private:
    QSpinBox* m_sizeSpin = nullptr;
    QCheckBox* m_fixedCheck = nullptr;
    QRadioButton* m_last = nullptr;
    QRadioButton* m_head = nullptr;
    QPlainTextEdit* m_charEdit = nullptr;
};

class CPreviewSetupDlg : public KvPreviewDialog {
    Q_OBJECT
public:
    static constexpr uint32_t kHelpContext = 0x20000 + 544;

    explicit CPreviewSetupDlg(QWidget* parent = nullptr);
    void InitControls();
    void accept() override;
    bool m_bTopMost = false;
    bool m_bHidesOnDeactivate = false;

private:
    QCheckBox* m_topMost = nullptr;
    QCheckBox* m_hides = nullptr;
};
