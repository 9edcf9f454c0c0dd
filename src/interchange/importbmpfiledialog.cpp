// The image import's open dialog.

#include "interchange/importbmpfiledialog.h"

#include <QCheckBox>
#include <QHBoxLayout>

// The first entry joins the patterns of the three formats listed after it, so a new format has to
// be added there as well as on its own line.
QStringList CImportBMPFileDialog::ImageNameFilters()
{
    return {QStringLiteral("ﾋﾞｯﾄﾏｯﾌﾟ ﾌｧｲﾙ (*.bmp *.jpeg *.jpg *.jpe *.png)"), QStringLiteral("BMP (*.bmp)"),
            QStringLiteral("JPEG (*.jpeg *.jpg *.jpe)"), QStringLiteral("PNG (*.png)"),
            QStringLiteral("すべてのﾌｧｲﾙ (*)")};
}

// The box stays unchecked here, since the caller sets m_bAutoRun on the finished object; showEvent
// copies it over.
CImportBMPFileDialog::CImportBMPFileDialog(const QStringList& filters, const QString& defaultSuffix,
                                           QWidget* parent, const QString& folder)
    : KvOptionsFileDialog(parent, folder, AcceptOpen, ExistingFile, filters, defaultSuffix)
{
    QWidget* options = OptionsArea();
    auto* row = new QHBoxLayout(options);
    row->setContentsMargins(0, 0, 0, 0);
    m_autoRun = new QCheckBox(QStringLiteral("自動で実行する(&A)"), options);
    m_autoRun->setObjectName(QString::number(kIdAutoRun));
    row->addWidget(m_autoRun);
    row->addStretch(1);
    connect(m_autoRun, &QCheckBox::toggled, this, &CImportBMPFileDialog::OnAutoRunClicked);
}

void CImportBMPFileDialog::showEvent(QShowEvent* event)
{
    if (!m_initialised) {
        m_initialised = true;
        m_autoRun->setChecked(m_bAutoRun != 0);
    }
    QFileDialog::showEvent(event);
}

// Also runs when showEvent checks the box, which turns a nonzero m_bAutoRun into exactly 1.
void CImportBMPFileDialog::OnAutoRunClicked(bool checked)
{
    m_bAutoRun = checked ? 1 : 0;
}
