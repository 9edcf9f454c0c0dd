#pragma once
// Static controls that paint themselves: a picture (CBitmapStatic), one colour
// (CColorStatic), and a one-pixel raised or sunken frame (CSimpleFrameStatic).

#include <QColor>
#include <QImage>
#include <QWidget>

class CBitmapStatic final : public QWidget {
    Q_OBJECT
public:
    explicit CBitmapStatic(QWidget* parent = nullptr);

    // Loads the picture of that resource id (":/kanvel/bitmaps/<id>.png"); the frame
    // flag is taken in every case. False when there is no such picture.
    bool SetBitmap(int resourceId, bool frame);
    // The same with a picture at hand (a null picture loads nothing).
    bool SetBitmap(const QImage& image, bool frame);
    void SetBkColor(const QColor& colour) { m_bkColour = colour; update(); }
    // 0 centred on the background colour, 1 stretched over the whole control.
    void SetDisplayMode(int mode) { m_nMode = mode; update(); }

    bool IsLoaded() const { return m_bLoaded; }
    bool HasFrame() const { return m_bFrame; }
    int DisplayMode() const { return m_nMode; }
    QColor BkColor() const { return m_bkColour; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage m_image;
    bool m_bLoaded = false;
    QColor m_bkColour{0x00, 0x80, 0x80};   // COLORREF 0x808000
    int m_nMode = 0;
    bool m_bFrame = true;
};

class CColorStatic final : public QWidget {
    Q_OBJECT
public:
    explicit CColorStatic(QWidget* parent = nullptr) : QWidget(parent) {}
    void SetColor(const QColor& colour) { m_colour = colour; update(); }
    QColor Color() const { return m_colour; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_colour{Qt::white};
};

class CSimpleFrameStatic final : public QWidget {
    Q_OBJECT
public:
    enum Style { Raised = 0, Sunken = 1, None = 2 };
    explicit CSimpleFrameStatic(QWidget* parent = nullptr) : QWidget(parent) {}
    void SetStyle(int style) { m_nStyle = style; update(); }
    int FrameStyle() const { return m_nStyle; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_nStyle = Raised;
};
