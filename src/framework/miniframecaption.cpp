/*
 * Draws a title strip that stands in for a window's frame, hiding the window from its button and
 * moving it by the mouse. A left press first offers the move to the window system. If that
 * declines, the press sets the drag state that the move handler follows until a release clears it.
 */
#include "framework/miniframecaption.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QToolButton>
#include <QWindow>

KvMiniFrameCaption::KvMiniFrameCaption(QWidget* window, const QString& title) : QWidget(window), m_title(title)
{
    setObjectName(QStringLiteral("caption"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 1, 0);
    row->addStretch(1);
    auto* close = new QToolButton(this);
    close->setObjectName(QStringLiteral("close"));
    close->setText(QStringLiteral("×"));
    close->setToolTip(QStringLiteral("閉じる"));
    close->setAutoRaise(true);
    close->setFocusPolicy(Qt::NoFocus);
    // Leaves one pixel free above and below: 14 by 14 in a strip of 16.
    close->setFixedSize(Height() - 2, Height() - 2);
    connect(close, &QToolButton::clicked, window, &QWidget::hide);
    row->addWidget(close);
    setFixedHeight(Height());
    setCursor(Qt::SizeAllCursor);
}

int KvMiniFrameCaption::Height()
{
    return 16;
}

void KvMiniFrameCaption::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), palette().color(QPalette::Mid));
    if (m_title.isEmpty())
        return;
    QFont small = font();
    small.setPixelSize(Height() - 5);
    p.setFont(small);
    p.setPen(palette().color(QPalette::BrightText));
    p.drawText(rect().adjusted(4, 0, -Height(), 0), Qt::AlignVCenter | Qt::AlignLeft, m_title);
}

void KvMiniFrameCaption::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // The window manager moves it where it can; elsewhere the drag below does.
    QWindow* handle = window()->windowHandle();
    m_dragging = !(handle && handle->startSystemMove());
    // The pointer's offset within the window, kept constant while dragging: pressed at (500, 300)
    // with the window at (480, 290) gives (20, 10), so a pointer at (520, 310) puts the window at
    // (500, 300).
    m_grab = event->globalPosition().toPoint() - window()->pos();
}

void KvMiniFrameCaption::mouseMoveEvent(QMouseEvent* event)
{
    if (m_dragging && (event->buttons() & Qt::LeftButton))
        window()->move(event->globalPosition().toPoint() - m_grab);
}

void KvMiniFrameCaption::mouseReleaseEvent(QMouseEvent*)
{
    m_dragging = false;
}
