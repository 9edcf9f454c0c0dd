#pragma once
// The small diagrams on the metrics pages of the option, font information and
// character information sheets: a sample glyph with the distances the page's fields
// stand for, so that the user sees which edge each number measures. Drawn with
// QPainter at any size; nothing is read from files.

#include <QWidget>

enum class KvIllustration {
    SideBearings,      // advance width, left and right side bearings
    VerticalMetrics,   // top and bottom lines, top and bottom side bearings, advance height
    CentreLine,        // the vertical-writing centre line across the glyph
    HalfWidthCentre,   // the centre line at half the advance width
    AscentDescent,     // ascent above and descent below the baseline, their sum the em
    BodyOffsets,       // the distances from the em box to the glyph's drawn box
};

class CMetricsIllustration : public QWidget {
    Q_OBJECT
public:
    // objectName is the picture control's id on its page.
    CMetricsIllustration(KvIllustration kind, const QString& objectName, QWidget* parent = nullptr);

    KvIllustration Kind() const { return m_kind; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    KvIllustration m_kind;
};
