#pragma once
// Controls of panes inside child frames: CMFCButtonForMDIPaneDialog activates the MDI
// child that holds it before it is pressed, so a button of an inactive frame's pane
// acts on that frame; CFixedSplitter is a splitter whose bars cannot be dragged.

#include <QSplitter>
#include <QToolButton>

class CMFCButtonForMDIPaneDialog final : public QToolButton {
    Q_OBJECT
public:
    explicit CMFCButtonForMDIPaneDialog(QWidget* parent = nullptr);

protected:
    void mousePressEvent(QMouseEvent* event) override;
};

class CFixedSplitter final : public QSplitter {
    Q_OBJECT
public:
    explicit CFixedSplitter(Qt::Orientation orientation, QWidget* parent = nullptr);

protected:
    QSplitterHandle* createHandle() override;
};
