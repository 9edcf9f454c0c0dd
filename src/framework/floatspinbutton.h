#pragma once
// CFloatSpinButtonCtrl: up and down buttons beside a text field (the buddy) that step
// the number in the field by 0.1, or by 1 in integer mode, within a range. The field's
// text is what is stepped, so a value typed with full-width digits steps as well. The
// Up and Down keys in the field step it as the buttons do, while the buttons are
// enabled and the field can be edited.

#include <QWidget>

class QLineEdit;
class QToolButton;

// One step of the buddy's text: full-width digits, ".", "+" and "-" read as ASCII, the
// number read as far as it goes (0 when it does not start with one); integer mode: ±1,
// truncated, clamped, "%d"; decimal mode: ±0.1, clamped, "%0.1lf".
QString FloatSpinStep(const QString& text, bool up, double lower, double upper, bool integerMode);

class CFloatSpinButtonCtrl;

// The edit with integer spin buttons (named spinName, stepping within lower..upper)
// beside it, as one widget for a form row, whose focus goes to the edit. The edit is
// moved into it; the spin is returned through spin when that is given.
QWidget* PairWithIntegerSpin(QLineEdit* edit, const QString& spinName, int lower, int upper,
                             CFloatSpinButtonCtrl** spin = nullptr);

class CFloatSpinButtonCtrl final : public QWidget {
    Q_OBJECT
public:
    explicit CFloatSpinButtonCtrl(QWidget* parent = nullptr);

    // The field the buttons step; its Up and Down keys step it too from then on.
    void SetBuddy(QLineEdit* buddy);
    QLineEdit* Buddy() const { return m_pBuddy; }
    void SetRange(double lower, double upper);
    double Lower() const { return m_lower; }
    double Upper() const { return m_upper; }
    void SetIntegerMode(bool on) { m_bIntegerMode = on; }
    bool IntegerMode() const { return m_bIntegerMode; }
    // Steps the buddy once (what a press of the up or down button does).
    void Step(bool up);

signals:
    void stepped();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLineEdit* m_pBuddy = nullptr;
    QToolButton* m_pUp;
    QToolButton* m_pDown;
    double m_lower = 0;
    double m_upper = 100;
    bool m_bIntegerMode = false;
};
