/*
 * Builds the button rows of small dialogs and turns help requests into topics shown by an
 * installed viewer. SetHelpViewer stores the viewer and puts one event filter on the application;
 * the filter catches F1, Shift+F1 and context-help clicks and hands the widget concerned to
 * ShowHelpOf. That searches from the widget upwards: a topic found goes to ShowHelpTopic, which
 * shows an error message when no viewer serves, and a help button found is clicked. Object names,
 * the help role and the topic property link the button rows to this search.
 */
#include "framework/dialogbuttons.h"

#include "framework/commandids.h"
#include "platform/host.h"
#include "platform/refusalcause.h"
#include "platform/stringtable.h"

#include <QApplication>
#include <QBoxLayout>
#include <QDialog>
#include <QDialogButtonBox>
#include <QKeyEvent>
#include <QPointer>
#include <QGroupBox>
#include <QKeySequence>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QWhatsThis>

#include <set>

namespace {

constexpr int kIdsHelpFailed = 61703;   // "ヘルプを起動できませんでした。"

// owner turns null by itself when the object is destroyed, which switches the viewer off; show may
// then refer to dead objects and must not be called.
struct HelpViewer {
    QPointer<QObject> owner;
    std::function<void(uint32_t)> show;
};

HelpViewer& InstalledHelpViewer()
{
    static HelpViewer viewer;
    return viewer;
}

// Dynamic property that holds a widget's topic; a widget without it reads as 0, the value for no
// topic.
constexpr char kHelpContextProperty[] = "kvHelpContext";

// What opens a window's help: a topic, or the window's ヘルプ button.
struct HelpTarget {
    uint32_t context = 0;
    QAbstractButton* button = nullptr;
    bool Found() const { return context != 0 || button; }
};

// Three signs are tried in turn: the object name, the help role in a button box, and the text. The
// mnemonic mark is taken out first, since it may stand before the word.
bool IsHelpButton(QAbstractButton* button)
{
    if (button->objectName() == QString::number(kvcmd::kHelp))
        return true;
    auto* box = qobject_cast<QDialogButtonBox*>(button->parentWidget());
    if (box && box->buttonRole(button) == QDialogButtonBox::HelpRole)
        return true;
    return button->text().remove(QLatin1Char('&')).startsWith(QStringLiteral("ヘルプ"));
}

// The ヘルプ the user can press in window (the page shown of a sheet has its own).
QAbstractButton* HelpButtonOf(QWidget* window)
{
    for (QAbstractButton* button : window->findChildren<QAbstractButton*>()) {
        // Buttons of other windows parented to this one are left out, as are those on a tab page
        // not shown; isVisibleTo leaves aside whether the window itself is on the screen.
        if (button->window() == window && button->isEnabled() && button->isVisibleTo(window)
            && IsHelpButton(button))
            return button;
    }
    return nullptr;
}

HelpTarget HelpTargetOf(QWidget* widget)
{
    for (QWidget* w = widget; w; w = w->parentWidget()) {
        const uint32_t context = w->property(kHelpContextProperty).toUInt();
        if (context != 0)
            return {context, nullptr};
        // The search ends at the window, so a dialog without help does not open the topic of the
        // window behind it.
        if (w->isWindow())
            return {0, HelpButtonOf(w)};
    }
    return {};
}

bool InDialog(const QWidget* widget)
{
    return qobject_cast<const QDialog*>(widget->window()) != nullptr;
}

// The help keys of the dialogs and the click that ends context help, for every
// window of the program in one place.
class HelpRequests : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (!watched->isWidgetType() || !InstalledHelpViewer().owner)
            return false;
        auto* widget = static_cast<QWidget*>(watched);
        switch (event->type()) {
        case QEvent::KeyPress: {
            const auto* key = static_cast<QKeyEvent*>(event);
            // Auto-repeat is left out so that holding F1 down opens help once.
            if (key->key() != Qt::Key_F1 || !InDialog(widget) || key->isAutoRepeat())
                return false;
            const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
            if (modifiers == Qt::ShiftModifier) {
                QWhatsThis::enterWhatsThisMode();
                return true;
            }
            // When nothing is found, false lets the key go on to the widget.
            return modifiers == Qt::NoModifier && ShowHelpOf(widget);
        }
        case QEvent::QueryWhatsThis:
            // The context-help cursor over what has a topic.
            if (!HelpTargetOf(widget).Found())
                return false;
            event->accept();
            return true;
        case QEvent::WhatsThis: {
            if (!HelpTargetOf(widget).Found())
                return false;
            event->accept();
            // Context help ends, and the topic opens, once the click has been handled:
            // the mode's own handler is still running.
            QTimer::singleShot(0, this, [target = QPointer<QWidget>(widget)] {
                if (QWhatsThis::inWhatsThisMode())
                    QWhatsThis::leaveWhatsThisMode();
                if (target)
                    ShowHelpOf(target);
            });
            return true;
        }
        default:
            return false;
        }
    }
};

}   // namespace

void SetHelpViewer(QObject* owner, std::function<void(uint32_t context)> viewer)
{
    InstalledHelpViewer() = {owner, std::move(viewer)};
    static QPointer<HelpRequests> requests;
    // The filter is made once and stays when a later call changes the viewer or passes a null
    // owner; without an owner it lets events through.
    if (owner && !requests && qApp) {
        requests = new HelpRequests(qApp);
        qApp->installEventFilter(requests);
    }
}

void SetHelpContext(QWidget* widget, uint32_t helpContext)
{
    widget->setProperty(kHelpContextProperty, helpContext);
}

bool ShowHelpOf(QWidget* widget)
{
    const HelpTarget target = HelpTargetOf(widget);
    if (target.context != 0)
        ShowHelpTopic(target.context);
    else if (target.button)
        target.button->click();
    // Found only tests the stored pointer against null, so the answer holds even when the click
    // closed and destroyed the dialog.
    return target.Found();
}

void ShowHelpTopic(uint32_t context)
{
    const HelpViewer& viewer = InstalledHelpViewer();
    if (viewer.owner && viewer.show) {
        viewer.show(context);
        return;
    }
    ReportHelpNotStarted();
}

void ReportHelpNotStarted(const QString& cause)
{
    const QString message = KvLoadString(kIdsHelpFailed);
    CurrentHost().MessageBox(cause.isEmpty() ? message : MessageWithCause(message, cause), KvHost::Buttons::Ok,
                             KvHost::Icon::Error);
}

void ConnectHelpButton(QAbstractButton* button, uint32_t helpContext)
{
    button->setEnabled(true);
    // Each call adds a connection, so a button is to be connected once.
    QObject::connect(button, &QAbstractButton::clicked, button, [helpContext] { ShowHelpTopic(helpContext); });
}

QDialogButtonBox* AddOkCancelButtons(QDialog& dialog, QBoxLayout* layout)
{
    auto* buttons = new QDialogButtonBox(&dialog);
    QPushButton* ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("1"));
    ok->setDefault(true);
    buttons->addButton(QStringLiteral("キャンセル"), QDialogButtonBox::RejectRole)->setObjectName(QStringLiteral("2"));
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(buttons);
    return buttons;
}

// Collects the letters that buttons, labels and group boxes answer to, so the other controls must
// exist before the call. With H and E taken, for example, the loop passes both and returns
// "ヘルプ(&L)".
QString HelpButtonText(const QWidget& dialog)
{
    std::set<int> taken;
    const auto take = [&taken](const QString& text) {
        const QKeySequence keys = QKeySequence::mnemonic(text);
        if (!keys.isEmpty())
            taken.insert(keys[0].key());
    };
    for (const QAbstractButton* button : dialog.findChildren<QAbstractButton*>())
        take(button->text());
    for (const QLabel* label : dialog.findChildren<QLabel*>())
        take(label->text());
    for (const QGroupBox* box : dialog.findChildren<QGroupBox*>())
        take(box->title());
    for (const char letter : {'H', 'E', 'L', 'P'}) {
        if (!taken.count(Qt::Key_A + (letter - 'A')))
            return QStringLiteral("ヘルプ(&%1)").arg(QLatin1Char(letter));
    }
    return QStringLiteral("ヘルプ");
}

QDialogButtonBox* AddOkCancelHelpButtons(QDialog& dialog, QBoxLayout* layout, uint32_t helpContext)
{
    QDialogButtonBox* buttons = AddOkCancelButtons(dialog, layout);
    QPushButton* help = buttons->addButton(HelpButtonText(dialog), QDialogButtonBox::HelpRole);
    help->setObjectName(QString::number(kvcmd::kHelp));
    // While disabled, the button is also passed over by HelpButtonOf, so F1 does not click it in a
    // dialog without a topic.
    help->setEnabled(false);
    if (helpContext != 0)
        ConnectHelpButton(help, helpContext);
    return buttons;
}
