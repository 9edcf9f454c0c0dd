#include "framework/floatspinbutton.h"

#include "platform/textfunctions.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QHBoxLayout>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <cstdlib>

QString FloatSpinStep(const QString& text, bool up, double lower, double upper, bool integerMode)
{
    const QByteArray ascii = FullWidthToHalfWidthDigits(text).trimmed().toLatin1();
    double value = std::strtod(ascii.constData(), nullptr);
    if (!std::isfinite(value))
        value = 0;
    const double lo = std::min(lower, upper);
    const double hi = std::max(lower, upper);
    if (integerMode) {
        value = std::trunc(up ? value + 1 : value - 1);
        value = std::clamp(value, lo, hi);
        return QString::asprintf("%d", int(value));
    }
    value = up ? value + 0.1 : value - 0.1;
    value = std::clamp(value, lo, hi);
    return QString::asprintf("%0.1lf", value);
}

CFloatSpinButtonCtrl::CFloatSpinButtonCtrl(QWidget* parent)
    : QWidget(parent), m_pUp(new QToolButton(this)), m_pDown(new QToolButton(this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_pUp->setArrowType(Qt::UpArrow);
    m_pDown->setArrowType(Qt::DownArrow);
    for (QToolButton* b : {m_pUp, m_pDown}) {
        b->setAutoRepeat(true);
        b->setFixedSize(16, 11);
        b->setFocusPolicy(Qt::NoFocus);
        layout->addWidget(b);
    }
    m_pUp->setObjectName(QStringLiteral("up"));
    m_pDown->setObjectName(QStringLiteral("down"));
    connect(m_pUp, &QToolButton::clicked, this, [this] { Step(true); });
    connect(m_pDown, &QToolButton::clicked, this, [this] { Step(false); });
}

void CFloatSpinButtonCtrl::SetBuddy(QLineEdit* buddy)
{
    if (m_pBuddy)
        m_pBuddy->removeEventFilter(this);
    m_pBuddy = buddy;
    if (m_pBuddy)
        m_pBuddy->installEventFilter(this);
}

bool CFloatSpinButtonCtrl::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_pBuddy || event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    const bool up = key->key() == Qt::Key_Up;
    const bool chord = key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    if ((!up && key->key() != Qt::Key_Down) || chord)
        return QWidget::eventFilter(watched, event);
    // A held key repeats the step, as a held button does. Buttons that are disabled (a
    // value the font does not let change) or a field that is read-only leave the keys
    // to the dialog.
    if (!isEnabled() || !m_pBuddy->isEnabled() || m_pBuddy->isReadOnly())
        return QWidget::eventFilter(watched, event);
    Step(up);
    return true;
}

void CFloatSpinButtonCtrl::SetRange(double lower, double upper)
{
    m_lower = lower;
    m_upper = upper;
}

void CFloatSpinButtonCtrl::Step(bool up)
{
    if (!m_pBuddy)
        return;
    const QString next = FloatSpinStep(m_pBuddy->text(), up, m_lower, m_upper, m_bIntegerMode);
    if (next != m_pBuddy->text())
        m_pBuddy->setText(next);
    emit stepped();
}

QWidget* PairWithIntegerSpin(QLineEdit* edit, const QString& spinName, int lower, int upper,
                             CFloatSpinButtonCtrl** spin)
{
    auto* pair = new QWidget(edit->parentWidget());
    auto* row = new QHBoxLayout(pair);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    auto* buttons = new CFloatSpinButtonCtrl(pair);
    buttons->setObjectName(spinName);
    buttons->SetBuddy(edit);
    buttons->SetRange(lower, upper);
    buttons->SetIntegerMode(true);
    edit->setParent(pair);
    row->addWidget(edit);
    row->addWidget(buttons);
    // A label's mnemonic moves the focus to its buddy only when the buddy takes focus:
    // the pair takes it as its field does and hands it on. (The tab chain passes over
    // a widget with a focus proxy, so the field is still one stop.)
    pair->setFocusPolicy(edit->focusPolicy());
    pair->setFocusProxy(edit);
    if (spin)
        *spin = buttons;
    return pair;
}
