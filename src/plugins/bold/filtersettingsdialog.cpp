/*
 * Builds the window that edits two amounts and two flags and hands them back as plain values. The
 * constructor creates the widgets, fills them from the initial values and only then connects the
 * signals; from that point the widgets themselves hold the edited state. Moving a slider refreshes
 * the numbers through ShowPositions, and RunFilterSettingsDialog reads everything back with Values
 * after OK. Nothing is stored on disk here, so keeping the result is up to the caller.
 */
#include "plugins/bold/filtersettingsdialog.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

namespace boldslim {
namespace {

QString IdName(int id)
{
    return QString::number(id);
}

// One amount: "小", the slider, "大" and the value label, in a titled group.
QGroupBox* MakeAmountGroup(QWidget* parent, const char* title, int maxRate, int sliderId,
                           int labelId, QSlider** slider, QLabel** label)
{
    auto* group = new QGroupBox(QString::fromUtf8(title), parent);
    auto* row = new QHBoxLayout(group);
    row->addWidget(new QLabel(QStringLiteral("小"), group));
    *slider = new QSlider(Qt::Horizontal, group);
    (*slider)->setObjectName(IdName(sliderId));
    (*slider)->setRange(0, maxRate);
    (*slider)->setPageStep(1);
    (*slider)->setSingleStep(1);
    (*slider)->setTickInterval(1);
    (*slider)->setTickPosition(QSlider::TicksBelow);
    // The stretch of 1 gives the slider all the spare width of the row.
    row->addWidget(*slider, 1);
    row->addWidget(new QLabel(QStringLiteral("大"), group));
    *label = new QLabel(group);
    (*label)->setObjectName(IdName(labelId));
    (*label)->setMinimumWidth((*label)->fontMetrics().horizontalAdvance(QStringLiteral("0000")));
    (*label)->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The four-digit minimum width covers even the top rate of the largest 16-bit em, 65535 * 6 /
    // 256 = 1535, so the slider does not change length as the digits grow.
    row->addWidget(*label);
    // Focus given to the group lands on its slider, ready for the arrow keys.
    group->setFocusProxy(*slider);
    return group;
}

} // namespace

FilterSettingsDialog::FilterSettingsDialog(QWidget* parent, const FilterDialogLayout& layout,
                                           int maxRate, const FilterDialogValues& initial,
                                           bool shortCaption)
    : QDialog(parent)
{
    setWindowTitle(QString::fromUtf8(shortCaption ? layout.shortCaption : layout.caption));
    auto* column = new QVBoxLayout(this);
    // Each call also fills the slider and label members, which the code below uses without a null
    // check.
    column->addWidget(MakeAmountGroup(this, layout.groupX, maxRate, layout.sliderXId,
                                      layout.labelXId, &m_sliderX, &m_labelX));
    column->addWidget(MakeAmountGroup(this, layout.groupY, maxRate, layout.sliderYId,
                                      layout.labelYId, &m_sliderY, &m_labelY));

    m_keepSize = new QCheckBox(QString::fromUtf8(layout.keepSize), this);
    m_keepSize->setObjectName(IdName(layout.keepSizeId));
    column->addWidget(m_keepSize);
    m_showBeforeRun = new QCheckBox(QStringLiteral("実行時にこの画面を表示する(&S)"), this);
    m_showBeforeRun->setObjectName(IdName(layout.showBeforeRunId));
    column->addWidget(m_showBeforeRun);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(IdName(kOkId));
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("ｷｬﾝｾﾙ"), this);
    cancel->setObjectName(IdName(kCancelId));
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    column->addLayout(buttons);

    // The range is already set by now; a fresh slider stops at 99 and would cut a larger rate.
    m_sliderX->setValue(initial.rateX);
    m_sliderY->setValue(initial.rateY);
    m_keepSize->setChecked(initial.keepSize);
    m_showBeforeRun->setChecked(initial.showBeforeRun);
    // Needed even though the sliders have been set: the signals are not connected yet, and a
    // slider left at 0 would not emit valueChanged anyway.
    ShowPositions();

    connect(m_sliderX, &QSlider::valueChanged, this, [this] { ShowPositions(); });
    connect(m_sliderY, &QSlider::valueChanged, this, [this] { ShowPositions(); });
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void FilterSettingsDialog::ShowPositions()
{
    m_labelX->setText(QString::number(m_sliderX->value()));
    m_labelY->setText(QString::number(m_sliderY->value()));
}

FilterDialogValues FilterSettingsDialog::Values() const
{
    FilterDialogValues v;
    v.rateX = m_sliderX->value();
    v.rateY = m_sliderY->value();
    v.keepSize = m_keepSize->isChecked();
    v.showBeforeRun = m_showBeforeRun->isChecked();
    return v;
}

std::optional<FilterDialogValues> RunFilterSettingsDialog(QWidget* parent,
                                                          const FilterDialogLayout& layout,
                                                          int maxRate,
                                                          const FilterDialogValues& initial,
                                                          bool shortCaption)
{
    FilterSettingsDialog dialog(parent, layout, maxRate, initial, shortCaption);
    // Escape and the window's close button count as a cancel too.
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    // Reading after exec is fine because closing only hides the dialog; its widgets live until it
    // goes out of scope.
    return dialog.Values();
}

} // namespace boldslim
