#pragma once
// The save dialog of the glyph-point CSV export: the file dialog with one check box
// that asks whether the character widths are saved too.

#include "framework/optionsfiledialog.h"

class QCheckBox;

class CCSVFileDialog : public KvOptionsFileDialog {
    Q_OBJECT
public:
    // The check box's id, its object name.
    static constexpr int kIdSaveWidths = 1122;

    // A save dialog proposing fileName in folder (the current folder when empty),
    // with the name filter (several separated by ";;"); a name typed without an
    // extension gets defaultSuffix.
    CCSVFileDialog(const QString& fileName, const QString& filter, const QString& defaultSuffix,
                   QWidget* parent = nullptr, const QString& folder = {});

    // The caller sets this before the dialog is shown (the box starts from it) and
    // reads the user's choice from it after it closed.
    int m_bSaveWidths = 0;

protected:
    void showEvent(QShowEvent* event) override;

private:
    // Keeps the box's state in the flag as soon as it changes.
    void OnSaveWidthsClicked(bool checked);

    QCheckBox* m_saveWidths;
    bool m_initialised = false;
};
