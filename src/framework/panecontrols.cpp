/*
 * Brings the MDI child around a button to the front before the press is handled, and makes a
 * splitter's bars deaf to dragging.
 */
#include "framework/panecontrols.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMouseEvent>

CMFCButtonForMDIPaneDialog::CMFCButtonForMDIPaneDialog(QWidget* parent) : QToolButton(parent)
{
    setAutoRaise(true);
    setFocusPolicy(Qt::NoFocus);
}

void CMFCButtonForMDIPaneDialog::mousePressEvent(QMouseEvent* event)
{
    for (QWidget* w = parentWidget(); w; w = w->parentWidget()) {
        if (auto* sub = qobject_cast<QMdiSubWindow*>(w)) {
            // Activation comes before the base class handles the press, so whatever the press sets
            // off finds this child active.
            if (QMdiArea* area = sub->mdiArea(); area && area->activeSubWindow() != sub)
                area->setActiveSubWindow(sub);
            break;
        }
    }
    QToolButton::mousePressEvent(event);
}

namespace {

// A bar that shows no sizing cursor and ignores the mouse.
class KvFixedHandle final : public QSplitterHandle {
public:
    using QSplitterHandle::QSplitterHandle;

protected:
    // The base handler, which would start a drag, is never called.
    void mousePressEvent(QMouseEvent* event) override { event->ignore(); }
    void mouseMoveEvent(QMouseEvent* event) override { event->ignore(); }
    void mouseReleaseEvent(QMouseEvent* event) override { event->ignore(); }
};

} // namespace

CFixedSplitter::CFixedSplitter(Qt::Orientation orientation, QWidget* parent) : QSplitter(orientation, parent) {}

QSplitterHandle* CFixedSplitter::createHandle()
{
    auto* handle = new KvFixedHandle(orientation(), this);
    // QSplitterHandle sets a sizing cursor when constructed, so the arrow must be set afterwards.
    handle->setCursor(Qt::ArrowCursor);
    return handle;
}
