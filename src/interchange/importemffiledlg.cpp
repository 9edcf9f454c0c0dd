// The open dialog of the metafile and SVG imports.

#include "interchange/importemffiledlg.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QSlider>
#include <QVBoxLayout>

#include <algorithm>

// Builds a captioned slider in the options area of the file dialog and keeps m_nSliderPos in step
// with it. The constructor only lays out the controls, so the value label stays empty until the
// first showEvent, which copies the caller's m_nSliderPos into the slider. From then on
// valueChanged drives OnSliderMoved, which writes both the member and the label.
CImportEmfFileDlg::CImportEmfFileDlg(const QString& filter, const QString& defaultSuffix, QWidget* parent,
                                     const QString& folder)
    : KvOptionsFileDialog(parent, folder, AcceptOpen, ExistingFile,
                          filter.split(QStringLiteral(";;"), Qt::SkipEmptyParts), defaultSuffix)
{
    QWidget* options = OptionsArea();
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
    // Connected after setRange, which lifts the slider from 0 to kMinPosition: that change would
    // otherwise overwrite the default 8 in m_nSliderPos with 4.
    connect(m_slider, &QSlider::valueChanged, this, &CImportEmfFileDlg::OnSliderMoved);
}

QString CImportEmfFileDlg::ValueText(int position)
{
    // Position 8 gives "0.8" and 20 gives "2.0".
    return QString::asprintf("%0.1f", double(position) / 10.0);
}

void CImportEmfFileDlg::showEvent(QShowEvent* event)
{
    // Only the first show loads the member; a later one keeps the slider where it stands.
    if (!m_initialised) {
        m_initialised = true;
        // A stored position outside the slider's range shows at its nearest end, and
        // the label and the member follow what the slider shows.
        const int position = int(std::min<uint32_t>(m_nSliderPos, uint32_t(kMaxPosition)));
        // The signal is held back and OnSliderMoved called directly, so the label is filled even
        // if the slider already stands at the position. A stored 25 becomes 20, and a stored 2
        // becomes 4 by the slider's own lower limit.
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
