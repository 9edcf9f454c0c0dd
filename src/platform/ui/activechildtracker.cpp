/*
 * Keeps the subwindow that the QMdiArea last reported as active and works out the child frame,
 * view and document from it at each request. Each getter builds on the one before, so having no
 * active window yields null all the way down.
 */
#include "platform/ui/activechildtracker.h"

#include "platform/ui/childframe.h"

#include <QMdiArea>
#include <QMdiSubWindow>

KvActiveChildTracker::KvActiveChildTracker(QMdiArea* area, QObject* parent) : QObject(parent), m_area(area)
{
    connect(area, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow* window) {
        // Stored before the signal, so that slots asking for the active child already get the new
        // one.
        m_active = window;
        emit activeChildChanged();
    });
}

QMdiSubWindow* KvActiveChildTracker::ActiveSubWindow() const
{
    return m_area ? m_active.data() : nullptr;
}

KvChildFrame* KvActiveChildTracker::ChildFrameOf(QMdiSubWindow* window)
{
    if (!window)
        return nullptr;
    if (auto* frame = dynamic_cast<KvChildFrame*>(window))
        return frame;
    // The frame may also be the widget inside a plain subwindow.
    return dynamic_cast<KvChildFrame*>(window->widget());
}

KvChildFrame* KvActiveChildTracker::ActiveChild() const
{
    return ChildFrameOf(ActiveSubWindow());
}

KvCommandTarget* KvActiveChildTracker::ActiveView() const
{
    const KvChildFrame* child = ActiveChild();
    return child ? child->ActiveView() : nullptr;
}

KvDocument* KvActiveChildTracker::ActiveDocument() const
{
    const KvChildFrame* child = ActiveChild();
    return child ? child->Document() : nullptr;
}
