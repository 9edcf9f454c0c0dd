#pragma once
// The save dialog of the one-character web-font export: the file dialog with five
// check boxes for the outputs and a box for the character's Unicode value
// (hexadecimal), and the command that shows it and runs the export.

#include "interchange/webfontexport.h"
#include "interchange/webfontfilerules.h"

#include "framework/optionsfiledialog.h"

class QCheckBox;
class QLineEdit;
class CKanvelDoc;

class CWebFontFileDialog : public KvOptionsFileDialog {
    Q_OBJECT
public:
    // Control ids, the controls' object names.
    static constexpr int kIdWoff = 1351;
    static constexpr int kIdEot = 1352;
    static constexpr int kIdTrueType = 1353;
    static constexpr int kIdSvg = 1354;
    static constexpr int kIdSampleHtml = 1355;
    static constexpr int kIdCode = 1000;

    // A save dialog proposing fileName in folder (the current folder when empty),
    // every file shown. The flags and the code start cleared.
    explicit CWebFontFileDialog(const QString& fileName, QWidget* parent = nullptr, const QString& folder = {});

    // The caller sets these before the dialog is shown and reads the user's final
    // choices from them after it closed (OK or Cancel).
    bool m_bWoff = false;
    bool m_bEot = false;
    bool m_bSvg = false;
    bool m_bTrueType = false;
    bool m_bSampleHtml = false;
    uint32_t m_nCode = 0;

    // The path the user chose, once accepted.
    QString ChosenPath() const;

    void accept() override;
    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    WebFontDialogFlags BoxStates() const;

    QCheckBox* m_woff;
    QCheckBox* m_eot;
    QCheckBox* m_svg;
    QCheckBox* m_trueType;
    QCheckBox* m_sampleHtml;
    QLineEdit* m_code;
    bool m_initialised = false;
    QString m_chosen;
};

// The web-font command for the character being edited: proposes a file name, shows
// the dialog with the check boxes the settings keep and the character's Unicode
// value, keeps the boxes after OK, and exports to the base path of the chosen name
// (never as .svgz). Returns whether the export ran and wrote every chosen file;
// Cancel writes nothing, not even the settings.
bool RunWebFontCommand(const CKanvelDoc& doc, const WebFontGlyph& glyph, bool eudcMode, QWidget* parent = nullptr);
