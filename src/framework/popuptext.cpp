/*
 * Shows a line of text in a framed window that grows away from its anchored edges. Create places
 * an empty window and stores the mode; each SetText measures the text and derives the new
 * rectangle from the current one, so Create has to come first.
 */
#include "framework/popuptext.h"

#include <QFontMetrics>
#include <QPainter>

QRect PopupTextGeometry(const QRect& current, const QSize& textSize, const QMargins& margins, int mode)
{
    const int width = textSize.width() + margins.left() + margins.right();
    const int height = textSize.height() + margins.top() + margins.bottom();
    int left = current.left();
    int top = current.top();
    // With left 100, width 60 and a new width of 80, left becomes 80 and the right edge stays at
    // 160.
    if (mode & kPopupAnchorRight)
        left = current.left() + current.width() - width;
    if (mode & kPopupAnchorBottom)
        top = current.top() + current.height() - height;
    return QRect(left, top, width, height);
}

CPopupText::CPopupText(QWidget* parent)
    : QWidget(parent, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus)
{
    setAttribute(Qt::WA_ShowWithoutActivating);
    QFont f(QStringLiteral("ＭＳ ゴシック"));
    f.setStyleHint(QFont::Monospace);
    f.setPointSize(12);
    setFont(f);
}

bool CPopupText::Create(int x, int y, QWidget* parent, int displayMode, int id)
{
    // Passing the window flags again keeps the popup a separate window; setParent also hides it,
    // hence the show below.
    if (parent && parentWidget() != parent)
        setParent(parent, windowFlags());
    m_nMode = displayMode;
    setObjectName(QString::number(id));
    setGeometry(x, y, 0, 0);
    show();
    return true;
}

void CPopupText::SetText(const QString& text)
{
    const QFontMetrics fm(font());
    const QSize size = fm.size(Qt::TextSingleLine, text);
    // The frame line on each side belongs to the window as well.
    setGeometry(PopupTextGeometry(geometry(), size + QSize(2, 2), m_margins, m_nMode));
    m_text = text;
    update();
}

void CPopupText::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QPalette& pal = palette();
    p.fillRect(rect(), pal.color(QPalette::ToolTipBase));
    p.setPen(pal.color(QPalette::ToolTipText));
    // The outline is drawn one pixel beyond the rectangle's size, so it is shrunk to stay visible.
    p.drawRect(rect().adjusted(0, 0, -1, -1));
    if (m_nMode & kPopupTopLeftText)
        p.drawText(rect().adjusted(m_margins.left() + 1, m_margins.top() + 1, 0, 0), Qt::AlignLeft | Qt::AlignTop, m_text);
    else
        p.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine, m_text);
}
