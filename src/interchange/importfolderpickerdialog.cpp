// The folder import's folder dialog.

#include "interchange/importfolderpickerdialog.h"

#include <QCheckBox>
#include <QHBoxLayout>

// Puts one check box below a chooser that shows directories only. IsIncludeSubfoldersChecked reads
// the box itself and no copy of its state is kept, so the dialog object must still exist when the
// caller asks.
CImportFolderPickerDialog::CImportFolderPickerDialog(QWidget* parent, const QString& folder)
    : KvOptionsFileDialog(parent, folder, AcceptOpen, Directory)
{
    setOption(QFileDialog::ShowDirsOnly, true);
    QWidget* options = OptionsArea();
    auto* row = new QHBoxLayout(options);
    row->setContentsMargins(0, 0, 0, 0);
    m_subfolders = new QCheckBox(QStringLiteral("サブフォルダも含める"), options);
    m_subfolders->setObjectName(QString::number(kIdSubfolders));
    row->addWidget(m_subfolders);
    row->addStretch(1);
}

bool CImportFolderPickerDialog::IsIncludeSubfoldersChecked() const
{
    return m_subfolders->isChecked();
}
