#pragma once
// KvMiniFrameCaption: the caption of a floating tool window's own mini frame, as
// floating tool bars and palettes draw it: a strip with the window's title that moves
// the window when dragged, and a close button that hides it. The window asks the
// window manager for no frame at all: a window manager may give a tool window a
// minimise button whatever the window asks for (openbox does), and it minimises a
// tool window together with the window it belongs to, which takes the whole program
// away with the tool window.

#include <QPoint>
#include <QWidget>

class KvMiniFrameCaption final : public QWidget {
public:
    // A caption at the top of window (a top-level window made with
    // Qt::FramelessWindowHint); the title is drawn left of the close button.
    explicit KvMiniFrameCaption(QWidget* window, const QString& title = QString());

    // The strip's height.
    static int Height();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QString m_title;
    bool m_dragging = false;
    QPoint m_grab;
};
