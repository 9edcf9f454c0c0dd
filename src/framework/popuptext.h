#pragma once
// CPopupText: a small tool-tip-like window that sizes itself to its text and stays
// anchored at one of its corners while the text changes (used for live values beside
// the mouse). The owner creates, moves and deletes it.

#include <QMargins>
#include <QRect>
#include <QWidget>

// Display mode flags.
inline constexpr int kPopupAnchorRight = 1;    // the right edge stays where it is
inline constexpr int kPopupAnchorBottom = 2;   // the bottom edge stays where it is
inline constexpr int kPopupTopLeftText = 4;    // the text starts at the top-left margin

// The window rectangle for a text of that size: the text enlarged by the margins,
// anchored at the current rectangle's left or right and top or bottom edge.
QRect PopupTextGeometry(const QRect& current, const QSize& textSize, const QMargins& margins, int mode);

class CPopupText final : public QWidget {
    Q_OBJECT
public:
    explicit CPopupText(QWidget* parent = nullptr);

    // Shows the popup at the screen point (x, y), with no size until a text is set.
    bool Create(int x, int y, QWidget* parent, int displayMode, int id);
    // Sets the text, resizing and moving the popup so that its anchor stays put.
    void SetText(const QString& text);
    QString Text() const { return m_text; }
    int DisplayMode() const { return m_nMode; }
    QMargins Margins() const { return m_margins; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_text;
    int m_nMode = 0;
    QMargins m_margins{4, 4, 4, 4};
};
