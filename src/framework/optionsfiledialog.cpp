/*
 * Builds a file dialog from the caller's settings and adds an area for extra controls on first
 * request.
 */
#include "framework/optionsfiledialog.h"

#include <QGridLayout>

KvOptionsFileDialog::KvOptionsFileDialog(QWidget* parent, const QString& folder, AcceptMode acceptMode,
                                         FileMode fileMode, const QStringList& filters,
                                         const QString& defaultSuffix)
    : KvFileDialog(parent, QString(), folder)
{
    setAcceptMode(acceptMode);
    setFileMode(fileMode);
    // An empty filter list or suffix is skipped, leaving what the dialog already has in place.
    if (!filters.isEmpty())
        setNameFilters(filters);
    if (!defaultSuffix.isEmpty())
        setDefaultSuffix(defaultSuffix);
}

QWidget* KvOptionsFileDialog::OptionsArea()
{
    // Later calls return the same widget, so the grid gains only one row.
    if (!m_options) {
        m_options = new QWidget(this);
        m_options->setObjectName(QString::number(kIdPlaceholder));
        // The built-in dialog lays itself out in a grid: a row of its own below the rest.
        if (auto* grid = qobject_cast<QGridLayout*>(layout()))
            grid->addWidget(m_options, grid->rowCount(), 0, 1, grid->columnCount());
    }
    return m_options;
}
