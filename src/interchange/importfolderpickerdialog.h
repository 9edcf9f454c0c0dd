#pragma once
// The folder dialog of the folder import: a folder chooser with one check box below
// it that takes the files of the sub-folders too ("サブフォルダも含める", unticked).

#include "framework/optionsfiledialog.h"

class QCheckBox;

class CImportFolderPickerDialog : public KvOptionsFileDialog {
    Q_OBJECT
public:
    // The check box's id, its object name.
    static constexpr int kIdSubfolders = 1310;

    explicit CImportFolderPickerDialog(QWidget* parent = nullptr, const QString& folder = {});

    // The check box's state; read after the dialog has closed with OK.
    bool IsIncludeSubfoldersChecked() const;

private:
    QCheckBox* m_subfolders;
};
