#pragma once
// Two edit fields with one extra behaviour each: CTransparentEdit has its parent
// repaint the background behind it whenever its text changes (for fields drawn over a
// picture), CDropFileEdit takes the path of a file dropped on it.

#include <QLineEdit>

class CTransparentEdit final : public QLineEdit {
    Q_OBJECT
public:
    explicit CTransparentEdit(QWidget* parent = nullptr);
};

class CDropFileEdit final : public QLineEdit {
    Q_OBJECT
public:
    explicit CDropFileEdit(QWidget* parent = nullptr);

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
};
