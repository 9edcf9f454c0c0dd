/*
 * Remembers the sub-window the MDI area last reported as active and answers all queries from it.
 * Child frame, view and document are looked up anew on each call, so none of them can go stale
 * here.
 */
#include "framework/activechildtracker.h"

#include "framework/mdichild.h"

#include <QMdiArea>
#include <QMdiSubWindow>

KvActiveChildTracker::KvActiveChildTracker(QMdiArea* area, QObject* parent) : QObject(parent), m_area(area)
{
    connect(area, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow* window) {
        // Stored before the signal goes out, so that a slot asking for the active view already
        // gets the new one.
        m_active = window;
        emit activeChildChanged();
    });
}

QMdiSubWindow* KvActiveChildTracker::ActiveSubWindow() const
{
    return m_area ? m_active.data() : nullptr;
}

KvMdiChild* KvActiveChildTracker::ChildFrameOf(QMdiSubWindow* window)
{
    if (!window)
        return nullptr;
    if (auto* frame = dynamic_cast<KvMdiChild*>(window))
        return frame;
    // The cast also gives nullptr for a sub-window without a widget.
    return dynamic_cast<KvMdiChild*>(window->widget());
}

KvMdiChild* KvActiveChildTracker::ActiveChild() const
{
    return ChildFrameOf(ActiveSubWindow());
}

KvCommandTarget* KvActiveChildTracker::ActiveView() const
{
    const KvMdiChild* child = ActiveChild();
    return child ? child->ActiveView() : nullptr;
}

KvDocument* KvActiveChildTracker::ActiveDocument() const
{
    const KvMdiChild* child = ActiveChild();
    return child ? child->Document() : nullptr;
}
