#pragma once
// The folder dialog of the folder import: a folder chooser with one check box below
// it that takes the files of the sub-folders too ("サブフォルダも含める", unticked).

#include <QFileDialog>

class QCheckBox;

class CImportFolderPickerDialog : public QFileDialog {
    Q_OBJECT
public:
    // Control ids, the controls' object names: the area that holds the extra
    // control and the check box.
    static constexpr int kIdPlaceholder = 1119;
    static constexpr int kIdSubfolders = 1310;

    explicit CImportFolderPickerDialog(QWidget* parent = nullptr, const QString& folder = {});

    // The check box's state; read after the dialog has closed with OK.
    bool IsIncludeSubfoldersChecked() const;

private:
    QCheckBox* m_subfolders;
};
