#pragma once
// The open dialog of the image import: the file dialog with one check box below it
// that makes the import trace the picture at once instead of opening it in the
// tracing window ("自動で実行する(&A)").

#include "framework/optionsfiledialog.h"

class QCheckBox;

class CImportBMPFileDialog : public KvOptionsFileDialog {
    Q_OBJECT
public:
    // The check box's id, its object name.
    static constexpr int kIdAutoRun = 1312;

    // The name filters of the image files the import reads, in Qt's form.
    static QStringList ImageNameFilters();

    // An open dialog for an existing file with the name filters; a name typed without
    // an extension gets defaultSuffix.
    CImportBMPFileDialog(const QStringList& filters, const QString& defaultSuffix, QWidget* parent = nullptr,
                         const QString& folder = {});

    // The caller sets this before the dialog is shown (the box starts from it) and
    // reads the user's choice from it after it closed.
    int m_bAutoRun = 0;

protected:
    void showEvent(QShowEvent* event) override;

private:
    // Keeps the box's state in the flag as soon as it changes.
    void OnAutoRunClicked(bool checked);

    QCheckBox* m_autoRun;
    bool m_initialised = false;
};
