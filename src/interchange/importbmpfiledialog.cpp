// The image import's open dialog.

#include "interchange/importbmpfiledialog.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>

QStringList CImportBMPFileDialog::ImageNameFilters()
{
    return {QStringLiteral("ﾋﾞｯﾄﾏｯﾌﾟ ﾌｧｲﾙ (*.bmp *.jpeg *.jpg *.jpe *.png)"), QStringLiteral("BMP (*.bmp)"),
            QStringLiteral("JPEG (*.jpeg *.jpg *.jpe)"), QStringLiteral("PNG (*.png)"),
            QStringLiteral("すべてのﾌｧｲﾙ (*)")};
}

CImportBMPFileDialog::CImportBMPFileDialog(const QStringList& filters, const QString& defaultSuffix,
                                           QWidget* parent, const QString& folder)
    : QFileDialog(parent, QString(), folder)
{
    setAcceptMode(QFileDialog::AcceptOpen);
    setFileMode(QFileDialog::ExistingFile);
    // The check box sits below the file list, which only the built-in dialog allows.
    setOption(QFileDialog::DontUseNativeDialog, true);
    if (!filters.isEmpty())
        setNameFilters(filters);
    if (!defaultSuffix.isEmpty())
        setDefaultSuffix(defaultSuffix);

    auto* options = new QWidget(this);
    options->setObjectName(QString::number(kIdPlaceholder));
    auto* row = new QHBoxLayout(options);
    row->setContentsMargins(0, 0, 0, 0);
    m_autoRun = new QCheckBox(QStringLiteral("自動で実行する(&A)"), options);
    m_autoRun->setObjectName(QString::number(kIdAutoRun));
    row->addWidget(m_autoRun);
    row->addStretch(1);
    if (auto* grid = qobject_cast<QGridLayout*>(layout()))
        grid->addWidget(options, grid->rowCount(), 0, 1, grid->columnCount());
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

void CImportBMPFileDialog::OnAutoRunClicked(bool checked)
{
    m_bAutoRun = checked ? 1 : 0;
}
