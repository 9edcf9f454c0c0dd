// The glyph-point CSV export's save dialog.

#include "interchange/csvfiledialog.h"

#include <QCheckBox>
#include <QHBoxLayout>

// The box is not set here, because the caller fills in m_bSaveWidths only after construction. The
// options area is the box's parent and deletes it.
CCSVFileDialog::CCSVFileDialog(const QString& fileName, const QString& filter, const QString& defaultSuffix,
                               QWidget* parent, const QString& folder)
    : KvOptionsFileDialog(parent, folder, AcceptSave, AnyFile, filter.split(QStringLiteral(";;"), Qt::SkipEmptyParts),
                          defaultSuffix)
{
    QWidget* options = OptionsArea();
    auto* row = new QHBoxLayout(options);
    row->setContentsMargins(0, 0, 0, 0);
    m_saveWidths = new QCheckBox(QStringLiteral("文字幅を保存(&W)"), options);
    m_saveWidths->setObjectName(QString::number(kIdSaveWidths));
    row->addWidget(m_saveWidths);
    row->addStretch(1);
    connect(m_saveWidths, &QCheckBox::toggled, this, &CCSVFileDialog::OnSaveWidthsClicked);

    if (!fileName.isEmpty())
        selectFile(fileName);
}

// Only the first showing copies the flag into the box, so showing the dialog again keeps the
// user's choice. It happens before the base class call, so the box is right when the dialog
// appears.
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
