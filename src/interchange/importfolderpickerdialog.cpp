// The folder import's folder dialog.

#include "interchange/importfolderpickerdialog.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>

CImportFolderPickerDialog::CImportFolderPickerDialog(QWidget* parent, const QString& folder)
    : QFileDialog(parent, QString(), folder)
{
    setAcceptMode(QFileDialog::AcceptOpen);
    setFileMode(QFileDialog::Directory);
    setOption(QFileDialog::ShowDirsOnly, true);
    // The check box sits below the folder list, which only the built-in dialog allows.
    setOption(QFileDialog::DontUseNativeDialog, true);

    auto* options = new QWidget(this);
    options->setObjectName(QString::number(kIdPlaceholder));
    auto* row = new QHBoxLayout(options);
    row->setContentsMargins(0, 0, 0, 0);
    m_subfolders = new QCheckBox(QStringLiteral("サブフォルダも含める"), options);
    m_subfolders->setObjectName(QString::number(kIdSubfolders));
    row->addWidget(m_subfolders);
    row->addStretch(1);
    if (auto* grid = qobject_cast<QGridLayout*>(layout()))
        grid->addWidget(options, grid->rowCount(), 0, 1, grid->columnCount());
}

bool CImportFolderPickerDialog::IsIncludeSubfoldersChecked() const
{
    return m_subfolders->isChecked();
}
