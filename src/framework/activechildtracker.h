#pragma once
// The one place that knows which child frame of the MDI area is active, and so
// which view and document the commands apply to. Every question about "the active
// view" goes here, and gets nullptr (never a dangling pointer) when no child frame is
// active or the active one has gone.

#include <QObject>
#include <QPointer>

class KvMdiChild;
class KvCommandTarget;
class KvDocument;
class QMdiArea;
class QMdiSubWindow;

class KvActiveChildTracker : public QObject {
    Q_OBJECT
public:
    explicit KvActiveChildTracker(QMdiArea* area, QObject* parent = nullptr);

    // The active sub-window's child frame (its widget, or the sub-window itself, when
    // it is a KvMdiChild); nullptr when none.
    KvMdiChild* ActiveChild() const;
    QMdiSubWindow* ActiveSubWindow() const;
    KvCommandTarget* ActiveView() const;
    KvDocument* ActiveDocument() const;

    // The child frame of a sub-window, nullptr when it has none.
    static KvMdiChild* ChildFrameOf(QMdiSubWindow* window);

signals:
    // The active child frame changed (also to none).
    void activeChildChanged();

private:
    QPointer<QMdiArea> m_area;
    QPointer<QMdiSubWindow> m_active;
};
