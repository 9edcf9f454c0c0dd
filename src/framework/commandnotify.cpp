/*
 * Turns the Qt signals of a window's controls into a posted KvCommandNotifyEvent when a control
 * reports the code wanted from it. The wanted codes live in dynamic properties of the window,
 * while the signal connections belong to a hook object that is the window's child, so the codes
 * outlast the hook. Signals and SendCommandNotify both end in Notify, which compares the reported
 * code with the stored one before it posts.
 */
#include "framework/commandnotify.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextEdit>
#include <QVariant>
#include <QWidget>

#include <map>
#include <vector>

namespace {

// The hook class has no Q_OBJECT macro, so findChild cannot tell it by type from other QObject
// children; this object name is what identifies it.
constexpr char kHookName[] = "kvCommandNotifyHook";

QByteArray PropertyName(int controlId)
{
    return QByteArrayLiteral("kvCommandNotify/") + QByteArray::number(controlId);
}

// The stored code of a control, or -1.
int StoredCode(const QWidget* window, int controlId)
{
    // Codes are stored plus one: kBnClicked (0) is kept as 1 and read back as 0. A value that is
    // no number converts to 0 and so reads as -1, like a missing property.
    const QVariant v = window->property(PropertyName(controlId).constData());
    return v.isValid() ? v.toInt() - 1 : -1;
}

// The hook of one window: it listens to the signals of the watched controls and posts
// the window its message when a control reports the code stored for it.
class KvNotifyHook final : public QObject {
public:
    explicit KvNotifyHook(QWidget* window) : QObject(window), m_window(window) { setObjectName(kHookName); }

    void Watch(int controlId)
    {
        // Connecting twice would post two events for one signal. An id whose control is not found
        // gets no entry, so a later call looks for it again.
        if (m_connections.count(controlId))
            return;
        QWidget* control = m_window->findChild<QWidget*>(QString::number(controlId));
        if (!control)
            return;
        std::vector<QMetaObject::Connection>& c = m_connections[controlId];
        // The inner lambda takes no arguments, which lets the same form connect to signals with
        // different parameters.
        auto report = [this, controlId](int code) { return [this, controlId, code] { Notify(controlId, code); }; };
        if (auto* button = qobject_cast<QAbstractButton*>(control))
            c.push_back(connect(button, &QAbstractButton::clicked, this, report(kvnotify::kBnClicked)));
        if (auto* edit = qobject_cast<QLineEdit*>(control))
            c.push_back(connect(edit, &QLineEdit::textChanged, this, report(kvnotify::kEnChange)));
        if (auto* spin = qobject_cast<QAbstractSpinBox*>(control)) {
            // The text signal comes from the line edit inside the spin box, so arrow steps that
            // change the text are reported as well as typing.
            if (QLineEdit* edit = spin->findChild<QLineEdit*>())
                c.push_back(connect(edit, &QLineEdit::textChanged, this, report(kvnotify::kEnChange)));
        }
        if (auto* text = qobject_cast<QTextEdit*>(control))
            c.push_back(connect(text, &QTextEdit::textChanged, this, report(kvnotify::kEnChange)));
        if (auto* text = qobject_cast<QPlainTextEdit*>(control))
            c.push_back(connect(text, &QPlainTextEdit::textChanged, this, report(kvnotify::kEnChange)));
        if (auto* combo = qobject_cast<QComboBox*>(control)) {
            c.push_back(connect(combo, &QComboBox::activated, this, report(kvnotify::kCbnSelChange)));
            c.push_back(connect(combo, &QComboBox::editTextChanged, this, report(kvnotify::kCbnEditChange)));
        }
        if (auto* view = qobject_cast<QAbstractItemView*>(control); view && view->selectionModel()) {
            c.push_back(connect(view->selectionModel(), &QItemSelectionModel::currentChanged, this,
                                report(kvnotify::kLbnSelChange)));
        }
    }

    void Notify(int controlId, int code)
    {
        // The stored code is read at each report, so a newly stored code takes effect without
        // reconnecting. Qt's event queue owns the posted event and deletes it after delivery.
        if (m_window && StoredCode(m_window, controlId) == code)
            QCoreApplication::postEvent(m_window, new KvCommandNotifyEvent);
    }

private:
    QPointer<QWidget> m_window;
    std::map<int, std::vector<QMetaObject::Connection>> m_connections;
};

KvNotifyHook* HookOf(const QWidget* window)
{
    return window ? window->findChild<KvNotifyHook*>(QLatin1String(kHookName), Qt::FindDirectChildrenOnly) : nullptr;
}

} // namespace

QEvent::Type KvCommandNotifyEvent::EventType()
{
    static const auto type = QEvent::Type(QEvent::registerEventType());
    return type;
}

void HookCommandNotify(QWidget* window, int controlId, int code)
{
    if (!window)
        return;
    window->setProperty(PropertyName(controlId).constData(), code + 1);
    KvNotifyHook* hook = HookOf(window);
    if (!hook) {
        hook = new KvNotifyHook(window);
        // Controls whose codes stayed stored from before are watched again.
        for (const QByteArray& name : window->dynamicPropertyNames()) {
            // The prefix is 16 characters long, so "kvCommandNotify/1001" yields id 1001. The new
            // id is among these names because its property was set first.
            if (name.startsWith("kvCommandNotify/"))
                hook->Watch(name.mid(16).toInt());
        }
    }
    hook->Watch(controlId);
}

void UnhookCommandNotify(QWidget* window, int controlId)
{
    if (!window)
        return;
    // The hook is the receiver of its connections, so deleting it ends them for every watched
    // control. Setting an invalid QVariant then removes this control's property.
    delete HookOf(window);
    window->setProperty(PropertyName(controlId).constData(), QVariant());
}

bool IsCommandNotifyHooked(const QWidget* window)
{
    return HookOf(window) != nullptr;
}

void SendCommandNotify(QWidget* window, int controlId, int code)
{
    if (KvNotifyHook* hook = HookOf(window))
        hook->Notify(controlId, code);
}
