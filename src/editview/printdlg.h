#pragma once
// CPrintDlg: the print settings dialog (印刷): layout, character size, packing,
// order, which characters, which pages, margins, face name and page number, and the
// buttons that print, preview or set the printer up. It edits the record it is given
// (the main frame keeps one for the whole run), checks the ranges before it closes
// with OK, and writes the record to the settings store whenever it closes, with OK or
// with Cancel. Cancel takes nothing from the controls over.

#include "editview/printsettings.h"

#include <QDialog>

#include <functional>
#include <optional>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPrinter;
class QPushButton;
class QRadioButton;
class QSpinBox;

class CPrintDlg final : public QDialog {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 314;
    // settings is kept by the caller; printer is the one the setup button chooses for
    // (none: the button is disabled).
    CPrintDlg(KvPrintSettings& settings, bool eudcMode, QPrinter* printer, QWidget* parent = nullptr);

    // Shows the record (a vertical-only choice becomes all characters for a font that
    // is not Japanese) and runs the dialog: QDialog::Accepted for 印刷 and the
    // preview button (settings.bPreview tells them apart), else Rejected.
    int DoModal();

    // The controls to the record and the range check: the 印刷 and preview buttons.
    void OnPrint(bool preview);

    // A last check of the job the settings make, run by 印刷 and the preview button
    // once the ranges pass (settings.bPreview tells which): a refusal keeps the dialog
    // open, its message shown (none when empty: already reported) and its control
    // focused.
    void SetJobCheck(std::function<std::optional<KvPrintRangeRefusal>()> check) { m_jobCheck = std::move(check); }

protected:
    void done(int result) override;

private:
    void ToControls();
    void FromControls();
    void UpdateRangeEdits();
    void OnSelchangeLayout();
    void OnPrinterSetup();

    KvPrintSettings& m_settings;
    bool m_bEudcMode;
    QPrinter* m_pPrinter;
    QComboBox* m_pLayout;
    QComboBox* m_pOrder;
    QLabel* m_pSizeLabel;
    QRadioButton* m_pSizeSmall;
    QRadioButton* m_pSizeLarge;
    QCheckBox* m_pFill;
    QRadioButton* m_pCharAll;
    QRadioButton* m_pCharRange;
    QRadioButton* m_pCharVertical;
    QLineEdit* m_pStaCode;
    QLineEdit* m_pEndCode;
    QRadioButton* m_pPageAll;
    QRadioButton* m_pPageRange;
    QLineEdit* m_pStaPage;
    QLineEdit* m_pEndPage;
    QSpinBox* m_pMarginLeft;
    QSpinBox* m_pMarginRight;
    QSpinBox* m_pMarginTop;
    QSpinBox* m_pMarginBottom;
    QCheckBox* m_pFontName;
    QCheckBox* m_pPageNumber;
    std::function<std::optional<KvPrintRangeRefusal>()> m_jobCheck;
};
