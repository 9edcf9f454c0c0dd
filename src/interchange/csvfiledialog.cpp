// The glyph-point CSV export's save dialog.

#include "interchange/csvfiledialog.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>

CCSVFileDialog::CCSVFileDialog(const QString& fileName, const QString& filter, const QString& defaultSuffix,
                               QWidget* parent, const QString& folder)
    : QFileDialog(parent, QString(), folder)
{
    setAcceptMode(QFileDialog::AcceptSave);
    setFileMode(QFileDialog::AnyFile);
    // The check box sits below the file list, which only the built-in dialog allows.
    setOption(QFileDialog::DontUseNativeDialog, true);
    if (!filter.isEmpty())
        setNameFilter(filter);
    if (!defaultSuffix.isEmpty())
        setDefaultSuffix(defaultSuffix);

    auto* options = new QWidget(this);
    options->setObjectName(QString::number(kIdPlaceholder));
    auto* row = new QHBoxLayout(options);
    row->setContentsMargins(0, 0, 0, 0);
    m_saveWidths = new QCheckBox(QStringLiteral("文字幅を保存(&W)"), options);
    m_saveWidths->setObjectName(QString::number(kIdSaveWidths));
    row->addWidget(m_saveWidths);
    row->addStretch(1);
    if (auto* grid = qobject_cast<QGridLayout*>(layout()))
        grid->addWidget(options, grid->rowCount(), 0, 1, grid->columnCount());
    connect(m_saveWidths, &QCheckBox::toggled, this, &CCSVFileDialog::OnSaveWidthsClicked);

    if (!fileName.isEmpty())
        selectFile(fileName);
}

void CCSVFileDialog::showEvent(QShowEvent* event)
{
    if (!m_initialised) {
        m_initialised = true;
        m_saveWidths->setChecked(m_bSaveWidths != 0);
    }
    QFileDialog::showEvent(event);
}

void CCSVFileDialog::OnSaveWidthsClicked(bool checked)
{
    m_bSaveWidths = checked ? 1 : 0;
}
