/*
 * Puts a slider or an editable combo box on several tool bars at once and finds the copies again
 * by command id. Each button enters itself in a list of its kind when constructed and leaves it
 * when destroyed; the static functions search that list. User input on a slider goes through
 * Report to SetValue, which stores the position in the buttons of that id first and then runs the
 * command once. A combo box instead makes its own button emit chosen, and the receiver acts on the
 * text.
 */
#include "shell/toolbarbuttons.h"

#include "framework/commandrouter.h"
#include "framework/screendpi.h"

#include <QAbstractItemView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QSignalBlocker>
#include <QStyle>
#include <QStyleOptionComboBox>

#include <algorithm>

namespace {

std::vector<CSliderButton*>& SliderButtons()
{
    // Holds plain pointers and owns none of them. As a static inside a function it exists before
    // the first button registers, wherever that button is constructed.
    static std::vector<CSliderButton*> list;
    return list;
}

std::vector<CToolBarComboBoxButton*>& ComboButtons()
{
    static std::vector<CToolBarComboBoxButton*> list;
    return list;
}

std::function<void(int)>& Notifier()
{
    static std::function<void(int)> notifier = [](int id) { CommandRouter().Execute(id); };
    return notifier;
}

} // namespace

// --- CCustomSliderCtrl ---------------------------------------------------------------------

CCustomSliderCtrl::CCustomSliderCtrl(CSliderButton& button, QWidget* parent)
    : QSlider(Qt::Horizontal, parent), m_button(button)
{
    setTickPosition(QSlider::NoTicks);
    setFocusPolicy(Qt::ClickFocus);
    setObjectName(QString::number(button.CommandId()));
    // A drag, a click on the groove or a key moves the slider: the button hears of
    // every position the user gives it.
    connect(this, &QSlider::actionTriggered, this, [this](int) {
        // QAbstractSlider emits actionTriggered before it sets the new value, so value() read here
        // would still be the old position. The queued call runs once the value is in place, and Qt
        // drops it if the slider is destroyed first.
        QMetaObject::invokeMethod(this, [this] { Report(); }, Qt::QueuedConnection);
    });
    connect(this, &QSlider::sliderMoved, this, [this](int) { Report(); });
}

void CCustomSliderCtrl::Report()
{
    // Several events can tell of the same movement. SetValue stores the position in the button, so
    // a second report finds both equal and the command does not run again.
    if (value() == m_button.Pos())
        return;
    m_button.SetValue(value(), true);
}

void CCustomSliderCtrl::keyReleaseEvent(QKeyEvent* event)
{
    QSlider::keyReleaseEvent(event);
    Report();
}

void CCustomSliderCtrl::mouseReleaseEvent(QMouseEvent* event)
{
    // The end of a drag is heard even at the position last reported: the command takes
    // its one history decision then.
    const bool dragged = isSliderDown();
    // The base class ends the drag here, which is why dragged is read beforehand. The command run
    // below then finds this slider no longer held when it asks IsDragging.
    QSlider::mouseReleaseEvent(event);
    if (!isVisible())
        return;
    if (dragged)
        m_button.SetValue(value(), true);
    else
        Report();
}

// --- CSliderButton ---------------------------------------------------------------------------

CSliderButton::CSliderButton(int commandId, int width, QObject* parent)
    : QWidgetAction(parent), m_nId(commandId), m_nWidth(width > 0 ? width : kDefaultWidth)
{
    setObjectName(QString::number(commandId));
    SliderButtons().push_back(this);
}

CSliderButton::~CSliderButton()
{
    auto& list = SliderButtons();
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

std::vector<CSliderButton*> CSliderButton::Buttons(int commandId)
{
    std::vector<CSliderButton*> out;
    for (CSliderButton* b : SliderButtons()) {
        if (b->m_nId == commandId)
            out.push_back(b);
    }
    return out;
}

int CSliderButton::GetPos(int commandId)
{
    for (CSliderButton* b : Buttons(commandId)) {
        for (QWidget* w : b->createdWidgets()) {
            if (auto* slider = qobject_cast<CCustomSliderCtrl*>(w))
                return slider->value();
        }
    }
    return -1;
}

void CSliderButton::SetPos(int commandId, int position)
{
    for (CSliderButton* b : Buttons(commandId)) {
        // A button with no control yet is passed over; SetValue on the first that has one already
        // reaches the others. With no control anywhere, nothing is stored.
        if (!b->createdWidgets().isEmpty()) {
            b->SetValue(position, false);
            return;
        }
    }
}

bool CSliderButton::IsDragging(int commandId)
{
    for (CSliderButton* b : Buttons(commandId)) {
        for (QWidget* w : b->createdWidgets()) {
            if (auto* slider = qobject_cast<QSlider*>(w); slider && slider->isSliderDown())
                return true;
        }
    }
    return false;
}

void CSliderButton::SetNotifier(std::function<void(int)> notifier)
{
    Notifier() = notifier ? std::move(notifier) : [](int id) { CommandRouter().Execute(id); };
}

void CSliderButton::SetRange(int minimum, int maximum)
{
    for (CSliderButton* b : Buttons(m_nId)) {
        // Buttons without a control keep the range for createWidget. A button constructed after
        // this call starts at 0 to 0 and needs a further SetRange.
        b->m_nMin = minimum;
        b->m_nMax = maximum;
        for (QWidget* w : b->createdWidgets()) {
            if (auto* slider = qobject_cast<QSlider*>(w)) {
                const QSignalBlocker block(slider);
                slider->setRange(minimum, maximum);
            }
        }
    }
}

void CSliderButton::Show(int position)
{
    m_nPos = position;
    for (QWidget* w : createdWidgets()) {
        if (auto* slider = qobject_cast<QSlider*>(w); slider && slider->value() != position) {
            const QSignalBlocker block(slider);
            slider->setValue(position);
        }
    }
}

void CSliderButton::SetValue(int position, bool notify)
{
    for (CSliderButton* b : Buttons(m_nId))
        b->Show(position);
    // Runs after the copies are updated, so a command that calls GetPos reads the new position. A
    // button with no control of its own does not notify.
    if (notify && !createdWidgets().isEmpty())
        Notifier()(m_nId);
}

QWidget* CSliderButton::createWidget(QWidget* parent)
{
    auto* slider = new CCustomSliderCtrl(*this, parent);
    // The range goes first: a new QSlider spans 0 to 99, so a stored position of 150 set before a
    // range of 0 to 200 would be cut to 99 and stay there.
    slider->setRange(m_nMin, m_nMax);
    slider->setValue(m_nPos);
    slider->setFixedSize(m_nWidth, kHeight);
    return slider;
}

void CSliderButton::deleteWidget(QWidget* widget)
{
    QWidgetAction::deleteWidget(widget);
}

// --- CToolBarComboBoxButton --------------------------------------------------------------------

CToolBarComboBoxButton::CToolBarComboBoxButton(int commandId, QObject* parent) : QWidgetAction(parent), m_nId(commandId)
{
    setObjectName(QString::number(commandId));
    ComboButtons().push_back(this);
}

CToolBarComboBoxButton::~CToolBarComboBoxButton()
{
    auto& list = ComboButtons();
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

std::vector<CToolBarComboBoxButton*> CToolBarComboBoxButton::Buttons(int commandId)
{
    std::vector<CToolBarComboBoxButton*> out;
    for (CToolBarComboBoxButton* b : ComboButtons()) {
        if (b->m_nId == commandId)
            out.push_back(b);
    }
    return out;
}

QString CToolBarComboBoxButton::GetText(int commandId)
{
    for (CToolBarComboBoxButton* b : Buttons(commandId)) {
        for (QComboBox* combo : b->Combos())
            return combo->currentText();
    }
    return {};
}

std::vector<QComboBox*> CToolBarComboBoxButton::Combos() const
{
    std::vector<QComboBox*> out;
    for (QWidget* w : createdWidgets()) {
        if (auto* combo = qobject_cast<QComboBox*>(w))
            out.push_back(combo);
    }
    return out;
}

void CToolBarComboBoxButton::SetItems(const QStringList& items)
{
    m_items = items;
    for (QComboBox* combo : Combos()) {
        const QSignalBlocker block(combo);
        // Clearing an editable combo box and filling it again changes the edit text to the first
        // item, so the text is kept and put back.
        const QString text = combo->currentText();
        combo->clear();
        combo->addItems(items);
        combo->setMaxVisibleItems(std::max<int>(1, int(items.size())));
        combo->setEditText(text);
    }
}

void CToolBarComboBoxButton::SetText(const QString& text)
{
    m_text = text;
    for (QComboBox* combo : Combos()) {
        // Setting an equal text would still move the cursor to the end of the field.
        if (combo->currentText() != text) {
            const QSignalBlocker block(combo);
            combo->setEditText(text);
        }
    }
}

bool CToolBarComboBoxButton::IsBusy() const
{
    for (QComboBox* combo : Combos()) {
        if (combo->hasFocus() || (combo->lineEdit() && combo->lineEdit()->hasFocus()) || combo->view()->isVisible())
            return true;
    }
    return false;
}

QWidget* CToolBarComboBoxButton::createWidget(QWidget* parent)
{
    auto* combo = new QComboBox(parent);
    combo->setObjectName(QString::number(m_nId));
    combo->setEditable(true);
    combo->setInsertPolicy(QComboBox::NoInsert);
    // At least the given width, and wide enough for the longest zoom ("2000%") with the
    // frame and the arrow: a narrower field scrolls its text and shows "000%".
    QStyleOptionComboBox option;
    option.initFrom(combo);
    option.editable = true;
    const QSize needed = combo->style()->sizeFromContents(
        QStyle::CT_ComboBox, &option, QSize(combo->fontMetrics().horizontalAdvance(QStringLiteral("20000%")), 1), combo);
    combo->setFixedWidth(std::max(CScreenDpi::ScaleX(kWidth), needed.width()));
    combo->addItems(m_items);
    // Set after the items, because the first item added to an empty combo box becomes its current
    // text.
    combo->setEditText(m_text);
    connect(combo, &QComboBox::textActivated, this, [this](const QString& text) {
        m_text = text;
        emit chosen(text);
    });
    // Enter on a typed value applies it as a choice from the list does (the combo box
    // itself reports only values its list holds).
    connect(combo->lineEdit(), &QLineEdit::returnPressed, this, [this, combo] {
        // With "100%" in the list, typing it returns here and textActivated reports it; "137%" is
        // not found and is emitted below. Without this test a listed value would be emitted twice.
        const QString text = combo->currentText();
        if (combo->findText(text) >= 0)
            return;   // reported as activated
        m_text = text;
        emit chosen(text);
    });
    return combo;
}
