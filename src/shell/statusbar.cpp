#include "shell/statusbar.h"

#include "framework/commandids.h"
#include "shell/zoomtable.h"

#include <QAbstractSlider>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QProgressBar>
#include <QSlider>
#include <QStyleOption>
#include <QToolButton>

#include <cmath>

namespace {

int ScaleX(QWidget* w, int value)
{
    const double dpi = w->logicalDpiX() > 0 ? w->logicalDpiX() : 96;
    return int(std::lround(value * dpi / 96.0));
}

// The pane of the zoom slider: it lays out its slider and label itself.
class KvSliderPane final : public QWidget {
public:
    KvSliderPane(CMeterStatusBar& bar, QWidget* parent) : QWidget(parent), m_bar(bar) {}

protected:
    void resizeEvent(QResizeEvent*) override { m_bar.LayoutZoomControls(1); }

private:
    CMeterStatusBar& m_bar;
};

} // namespace

// --- KvZoomSliderLogic -------------------------------------------------------------------------

std::optional<KvZoomSliderLogic::Apply> KvZoomSliderLogic::OnScroll(int position, Code code, int unitsPerEm)
{
    if (unitsPerEm <= 0)
        return std::nullopt;
    const int z = KvZoomTable::SliderToZoom(position, unitsPerEm);
    if (m_dDragStart == 0)
        m_dDragStart = code == Code::Page ? m_nLastZoom / 100.0 : z / 100.0;
    Apply apply{z, code == Code::EndTrack, m_dDragStart};
    if (code == Code::EndTrack)
        m_dDragStart = 0;
    m_nLastZoom = z;
    return apply;
}

std::optional<int> KvZoomSliderLogic::OnZoomShown(int percent, int unitsPerEm)
{
    if (unitsPerEm <= 0 || percent == m_nLastZoom)
        return std::nullopt;
    m_nLastZoom = percent;
    return KvZoomTable::ZoomToSlider(percent, unitsPerEm);
}

std::optional<KvStatusPaneLayout> StatusProgressLayout(int mode, const KvStatusPaneLayout& current)
{
    KvStatusPaneLayout out = current;
    switch (mode) {
    case 0: {
        const int total = current.widths[0] + current.widths[1] + current.widths[2];
        out.stretch[0] = false;
        out.widths[0] = 150;
        out.widths[1] = 0;
        out.widths[2] = 0;
        out.stretch[3] = true;
        out.widths[3] = std::max(0, total - 150);
        return out;
    }
    case -1:
        out.stretch[0] = true;
        out.widths[1] = 300;
        out.widths[2] = 50;
        out.stretch[3] = false;
        out.widths[3] = 50;
        return out;
    default:
        return std::nullopt;
    }
}

// --- CMeterStatusBar ---------------------------------------------------------------------------

CMeterStatusBar::CMeterStatusBar(QWidget* parent)
    : QStatusBar(parent), m_pMeter(new QProgressBar(this)), m_pSlider(new QSlider(Qt::Horizontal)),
      m_pLabel(new QToolButton)
{
    setObjectName(QString::number(kvcmd::kIdwStatusBar));
    setSizeGripEnabled(false);
    auto* row = new QWidget(this);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    const int ids[kPaneCount] = {0, kSliderId, kvcmd::kIndicatorX, kvcmd::kIndicatorY};
    for (int i = 0; i < kPaneCount; ++i) {
        QWidget* pane = i == 1 ? static_cast<QWidget*>(new KvSliderPane(*this, row)) : new QWidget(row);
        pane->setObjectName(QStringLiteral("pane%1").arg(ids[i]));
        auto* label = new QLabel(pane);
        if (i != 1)
            label->setObjectName(QString::number(ids[i]));
        if (i != 1) {
            auto* paneLayout = new QHBoxLayout(pane);
            paneLayout->setContentsMargins(3, 0, 3, 0);
            paneLayout->addWidget(label);
        } else {
            label->hide();   // the slider pane has no text of its own
        }
        m_pPanes[i] = pane;
        m_pLabels[i] = label;
        layout->addWidget(pane);
    }
    // The slider pane: slider and percentage label.
    m_pSlider->setParent(m_pPanes[1]);
    m_pSlider->setObjectName(QString::number(kSliderId));
    m_pSlider->setTickPosition(QSlider::NoTicks);
    m_pSlider->setRange(0, KvZoomTable::kSliderMax);
    m_pSlider->setFocusPolicy(Qt::NoFocus);
    m_pSlider->setEnabled(false);
    m_pSlider->installEventFilter(this);
    m_pLabel->setParent(m_pPanes[1]);
    m_pLabel->setObjectName(QString::number(kLabelId));
    m_pLabel->setText(QString());   // no zoom until an edit window shows one
    m_pLabel->setAutoRaise(true);
    m_pLabel->setFocusPolicy(Qt::NoFocus);
    QFont labelFont = font();
    labelFont.setPointSize(9);
    m_pLabel->setFont(labelFont);
    connect(m_pLabel, &QToolButton::clicked, this, &CMeterStatusBar::zoomLabelClicked);
    connect(m_pSlider, &QSlider::actionTriggered, this, [this](int action) {
        const auto code = action == QAbstractSlider::SliderPageStepAdd || action == QAbstractSlider::SliderPageStepSub
                              ? KvZoomSliderLogic::Code::Page
                              : KvZoomSliderLogic::Code::Line;
        // The slider takes its new position after this signal.
        QMetaObject::invokeMethod(this, [this, code] { OnSlider(code); }, Qt::QueuedConnection);
    });
    connect(m_pSlider, &QSlider::sliderMoved, this, [this] { OnSlider(KvZoomSliderLogic::Code::Track); });
    connect(m_pSlider, &QSlider::sliderReleased, this, [this] { OnSlider(KvZoomSliderLogic::Code::EndTrack); });

    // The meter stands over the last pane while it is shown.
    m_pMeter->setObjectName(QString::number(kMeterId));
    m_pMeter->setRange(0, 100);
    m_pMeter->setTextVisible(false);
    m_pMeter->hide();
    static_cast<QHBoxLayout*>(m_pPanes[3]->layout())->addWidget(m_pMeter);

    addPermanentWidget(row, 1);
    for (int i = 0; i < kPaneCount; ++i)
        SetPaneInfo(i, m_bStretch[i], m_nWidth[i]);

    // A status tip (a hovered command's prompt) shows in the message pane and leaves
    // the other panes in place.
    connect(this, &QStatusBar::messageChanged, this, [this](const QString& message) {
        if (!message.isEmpty()) {
            if (!m_bShowingTip)
                m_savedMessage = m_pLabels[0]->text();
            m_bShowingTip = true;
            m_pLabels[0]->setText(message);
        } else if (m_bShowingTip) {
            m_bShowingTip = false;
            m_pLabels[0]->setText(m_savedMessage);
        }
    });
}

QLabel* CMeterStatusBar::PaneLabel(int index) const
{
    return index >= 0 && index < kPaneCount ? m_pLabels[index] : nullptr;
}

QWidget* CMeterStatusBar::Pane(int index) const
{
    return index >= 0 && index < kPaneCount ? m_pPanes[index] : nullptr;
}

void CMeterStatusBar::SetPaneText(int index, const QString& text)
{
    if (index < 0 || index >= kPaneCount || index == 1)
        return;
    if (index == 0 && m_bShowingTip) {
        m_savedMessage = text;
        return;
    }
    m_pLabels[index]->setText(text);
    if ((index == 2 || index == 3) && !m_bStretch[index] && m_nWidth[index] > 0) {
        // A text wider than the pane widens it rather than being cut.
        const int needed = TextPaneWidth(m_pLabels[index]->fontMetrics().horizontalAdvance(text));
        if (needed > m_pPanes[index]->width() && needed > m_pPanes[index]->minimumWidth())
            m_pPanes[index]->setFixedWidth(needed);
    }
}

int CMeterStatusBar::TextPaneWidth(int textWidth) const
{
    // The pane's side margins and a little air.
    return textWidth + 6 + ScaleX(const_cast<CMeterStatusBar*>(this), 4);
}

int CMeterStatusBar::CoordinatePaneWidth(int index) const
{
    const QString widest = index == 2 ? QStringLiteral("X=-32768") : QStringLiteral("Y=-32768");
    return TextPaneWidth(m_pLabels[index]->fontMetrics().horizontalAdvance(widest));
}

void CMeterStatusBar::SetPaneInfo(int index, bool stretch, int width)
{
    if (index < 0 || index >= kPaneCount)
        return;
    m_bStretch[index] = stretch;
    m_nWidth[index] = width;
    QWidget* pane = m_pPanes[index];
    auto* row = static_cast<QHBoxLayout*>(pane->parentWidget()->layout());
    row->setStretch(index, stretch ? 1 : 0);
    const int w = ScaleX(this, width);
    if (stretch) {
        pane->setMinimumWidth(std::min(w, ScaleX(this, 150)));
        pane->setMaximumWidth(QWIDGETSIZE_MAX);
    } else if (width > 0 && (index == 2 || index == 3)) {
        // The coordinate panes are never narrower than their longest text.
        pane->setFixedWidth(std::max(w, CoordinatePaneWidth(index)));
    } else {
        pane->setFixedWidth(w);
    }
    pane->setVisible(stretch || width > 0);
}

KvStatusPaneLayout CMeterStatusBar::PaneLayout() const
{
    KvStatusPaneLayout l{};
    for (int i = 0; i < kPaneCount; ++i) {
        l.widths[i] = m_nWidth[i];
        l.stretch[i] = m_bStretch[i];
    }
    return l;
}

void CMeterStatusBar::ShowMeter(bool show)
{
    if (!show) {
        m_pMeter->hide();
        m_pLabels[3]->show();
        m_bMeterShown = false;
        return;
    }
    if (m_bMeterShown)
        return;
    m_bMeterShown = true;
    m_pLabels[3]->hide();
    m_pMeter->show();
}

void CMeterStatusBar::SetStatusProgress(int mode, int percent, const QString& text)
{
    if (const auto layout = StatusProgressLayout(mode, PaneLayout())) {
        for (int i = 0; i < kPaneCount; ++i)
            SetPaneInfo(i, layout->stretch[i], layout->widths[i]);
    }
    if (mode == 0) {
        m_pMeter->setValue(0);
        ShowMeter(true);
    } else if (mode == 1) {
        m_pMeter->setValue(std::clamp(percent, 0, 100));
    } else if (mode == -1) {
        ShowMeter(false);
        if (text.isNull())
            SetPaneText(0, QString());   // the message pane goes back to idle
    }
    if (!text.isNull()) {
        SetPaneText(0, text);
        m_pLabels[0]->repaint();
    }
}

void CMeterStatusBar::EnableZoomSlider(bool enable)
{
    m_pSlider->setEnabled(enable);
    m_pLabel->setEnabled(enable);
    // Without an edit window there is no zoom to name: a lone "%" would read as one.
    if (!enable) {
        m_pLabel->setText(QString());
        m_logic.Forget();
    }
}

void CMeterStatusBar::SetZoomPercent(int percent)
{
    const auto position = m_logic.OnZoomShown(percent, UnitsPerEm());
    if (!position)
        return;
    m_pLabel->setText(QStringLiteral("%1%").arg(percent));
    const QSignalBlocker block(m_pSlider);
    m_pSlider->setValue(*position);
}

void CMeterStatusBar::OnSlider(KvZoomSliderLogic::Code code)
{
    try {
        const auto apply = m_logic.OnScroll(m_pSlider->value(), code, UnitsPerEm());
        if (!apply)
            return;
        m_pLabel->setText(QStringLiteral("%1%").arg(apply->zoom));
        if (m_apply)
            m_apply(apply->zoom, apply->endTrack, apply->dragStart);
    } catch (...) {
        // A zoom that fails leaves the view as it was; nothing passes the event loop.
    }
}

bool CMeterStatusBar::eventFilter(QObject* watched, QEvent* event)
{
    // A click on the groove or a key ends its step as soon as it is let go.
    if (watched == m_pSlider && !m_pSlider->isSliderDown()
        && (event->type() == QEvent::KeyRelease || event->type() == QEvent::MouseButtonRelease)) {
        QMetaObject::invokeMethod(this, [this] { OnSlider(KvZoomSliderLogic::Code::EndTrack); }, Qt::QueuedConnection);
    }
    return QStatusBar::eventFilter(watched, event);
}

void CMeterStatusBar::LayoutZoomControls(int paneIndex)
{
    QWidget* pane = Pane(paneIndex);
    if (!pane)
        return;
    const QRect r = pane->rect();
    const int h = r.height();
    m_pLabel->setGeometry(r.right() + 1 - 3 * h, r.top(), 3 * h, h);
    // The slider takes the rest of the pane's width and its whole height (a pane
    // cannot show a child beyond its edges).
    m_pSlider->setGeometry(r.left(), r.top(), std::max(0, r.width() - 3 * h), h);
    update();
}

QPoint CMeterStatusBar::GetZoomLabelBottomLeft() const
{
    return m_pLabel->mapToGlobal(QPoint(0, m_pLabel->height()));
}

void CMeterStatusBar::paintEvent(QPaintEvent*)
{
    // The bar's background only: messages show in the message pane.
    QPainter p(this);
    QStyleOption opt;
    opt.initFrom(this);
    style()->drawPrimitive(QStyle::PE_PanelStatusBar, &opt, &p, this);
}
