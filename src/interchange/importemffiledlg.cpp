// The open dialog of the metafile and SVG imports.

#include "interchange/importemffiledlg.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QSlider>
#include <QVBoxLayout>

#include <algorithm>

CImportEmfFileDlg::CImportEmfFileDlg(const QString& filter, const QString& defaultSuffix, QWidget* parent,
                                     const QString& folder)
    : QFileDialog(parent, QString(), folder)
{
    setAcceptMode(QFileDialog::AcceptOpen);
    setFileMode(QFileDialog::ExistingFile);
    // The slider sits below the file list, which only the built-in dialog allows.
    setOption(QFileDialog::DontUseNativeDialog, true);
    if (!filter.isEmpty())
        setNameFilter(filter);
    if (!defaultSuffix.isEmpty())
        setDefaultSuffix(defaultSuffix);

    auto* options = new QWidget(this);
    options->setObjectName(QString::number(kIdPlaceholder));
    auto* column = new QVBoxLayout(options);
    column->setContentsMargins(0, 0, 0, 0);
    auto* caption = new QHBoxLayout;
    caption->addWidget(new QLabel(QStringLiteral("誤差"), options));
    m_value = new QLabel(options);
    m_value->setObjectName(QString::number(kIdValue));
    m_value->setAlignment(Qt::AlignCenter);
    caption->addWidget(m_value, 1);
    column->addLayout(caption);
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("小"), options));
    m_slider = new QSlider(Qt::Horizontal, options);
    m_slider->setObjectName(QString::number(kIdSlider));
    m_slider->setRange(kMinPosition, kMaxPosition);
    m_slider->setPageStep(1);
    m_slider->setTickPosition(QSlider::TicksAbove);
    m_slider->setTickInterval(1);
    row->addWidget(m_slider, 1);
    row->addWidget(new QLabel(QStringLiteral("大"), options));
    column->addLayout(row);
    if (auto* grid = qobject_cast<QGridLayout*>(layout()))
        grid->addWidget(options, grid->rowCount(), 0, 1, grid->columnCount());
    connect(m_slider, &QSlider::valueChanged, this, &CImportEmfFileDlg::OnSliderMoved);
}

QString CImportEmfFileDlg::ValueText(int position)
{
    return QString::asprintf("%0.1f", double(position) / 10.0);
}

void CImportEmfFileDlg::showEvent(QShowEvent* event)
{
    if (!m_initialised) {
        m_initialised = true;
        // A stored position outside the slider's range shows at its nearest end, and
        // the label and the member follow what the slider shows.
        const int position = int(std::min<uint32_t>(m_nSliderPos, uint32_t(kMaxPosition)));
        const QSignalBlocker quiet(m_slider);
        m_slider->setValue(position);
        OnSliderMoved(m_slider->value());
    }
    QFileDialog::showEvent(event);
}

void CImportEmfFileDlg::OnSliderMoved(int position)
{
    m_nSliderPos = uint32_t(position);
    m_value->setText(ValueText(position));
}
