/*
 * Sets up a file dialog with one extra check box and mirrors the box's state in a flag that the
 * caller can read afterwards. Mode, suffix, first file and filters come from the constructor's
 * arguments; empty ones leave the base dialog's settings alone.
 */
#include "shell/backbmpfiledlg.h"

#include <QCheckBox>
#include <QGridLayout>

namespace {

// "text|patterns|text|patterns|" → the name filters of a Qt file dialog.
QStringList NameFilters(const QString& filter)
{
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList out;
    // Parts are taken in pairs, and the empty part after a closing bar has no partner and is
    // dropped: "BMP|*.bmp;*.dib|" gives the single filter "BMP (*.bmp *.dib)".
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        if (parts[i].isEmpty())
            continue;
        QString patterns = parts[i + 1];
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        out << QStringLiteral("%1 (%2)").arg(parts[i], patterns);
    }
    return out;
}

} // namespace

CBackBMPFileDlg::CBackBMPFileDlg(bool open, const QString& defaultExtension, const QString& fileName,
                                 const QString& filter, QWidget* parent)
    : KvFileDialog(parent), m_pFitWidth(new QCheckBox(QStringLiteral("ﾋﾞｯﾄﾏｯﾌﾟの幅に文字幅を合わせる(&W)"), this))
{
    setAcceptMode(open ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
    setFileMode(open ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    if (!defaultExtension.isEmpty())
        setDefaultSuffix(defaultExtension);
    if (!fileName.isEmpty())
        selectFile(fileName);
    if (const QStringList filters = NameFilters(filter); !filters.isEmpty())
        setNameFilters(filters);
    m_pFitWidth->setObjectName(QString::number(kFitWidthId));
    if (auto* grid = qobject_cast<QGridLayout*>(layout()))
        grid->addWidget(m_pFitWidth, grid->rowCount(), 0, 1, grid->columnCount());
    connect(m_pFitWidth, &QCheckBox::toggled, this, [this](bool on) { m_bFitWidth = on; });
}
