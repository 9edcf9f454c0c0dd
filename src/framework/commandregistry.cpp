/*
 * Keeps one action per command id and brings its state in line with what the router answers. A
 * triggered action executes its command and then requests an update pass; requests are gathered by
 * a zero-interval timer whose timeout applies the router's state to every item. Separately,
 * PutKeysFirst shares out shortcuts so that the commands of one table win over the rest.
 */
#include "framework/commandregistry.h"

#include "platform/stringtable.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QKeySequence>
#include <QTimer>

#include <algorithm>
#include <utility>

namespace {

// Not an owning pointer: the registry's destructor clears it if it still points there, so it does
// not dangle.
KvCommandRegistry* g_registry = nullptr;

// The prompt of a string table entry: the text before its line break (after it, the
// tool bar's tip).
QString PromptOf(int stringId)
{
    return KvLoadString(stringId).section(QLatin1Char('\n'), 0, 0);
}

} // namespace

void SplitMenuText(const QString& text, QString& shown, QString& accelerator)
{
    // "&Open\tCtrl+O" has its tab at 5, giving "&Open" and "Ctrl+O". The text is read again after
    // shown is written, so the two must not be the same string.
    const qsizetype tab = text.indexOf(QLatin1Char('\t'));
    shown = tab < 0 ? text : text.left(tab);
    accelerator = tab < 0 ? QString() : text.mid(tab + 1);
}

KvCommandRegistry::KvCommandRegistry(KvCommandRouter& router, QObject* parent)
    : QObject(parent), m_router(router), m_idleTimer(new QTimer(this))
{
    m_idleTimer->setSingleShot(true);
    m_idleTimer->setInterval(0);
    connect(m_idleTimer, &QTimer::timeout, this, &KvCommandRegistry::UpdateActions);
}

KvCommandRegistry::~KvCommandRegistry()
{
    if (g_registry == this)
        g_registry = nullptr;
}

QAction* KvCommandRegistry::Register(int id, const QString& text)
{
    // Action must run before the lookup in m_items: operator[] would otherwise insert an item with
    // a null action, which Action would then find and return.
    QAction* action = Action(id);
    Item& item = m_items[id];
    QString accelerator;
    SplitMenuText(text, item.text, accelerator);
    action->setText(item.text);
    // A text without an accelerator leaves any shortcut set earlier in place.
    if (!accelerator.isEmpty())
        action->setShortcut(QKeySequence::fromString(accelerator, QKeySequence::PortableText));
    return action;
}

QAction* KvCommandRegistry::Action(int id)
{
    auto it = m_items.find(id);
    if (it != m_items.end())
        return it->action;
    auto* action = new QAction(this);
    action->setObjectName(QString::number(id));   // tests find a command by its id
    action->setData(id);                          // what a menu's exec() chose
    action->setEnabled(false);                    // until the first update pass says otherwise
    // The string table keeps a command's prompt under its id, before a line break the
    // tool bar's tip; the status bar shows the prompt while a menu item or button is
    // under the pointer, so menu-only commands have one too.
    const QString prompt = PromptOf(id);
    if (!prompt.isEmpty())
        action->setStatusTip(prompt);
    connect(action, &QAction::triggered, this, [this, id] {
        m_router.Execute(id);
        RequestUpdate();
    });
    Item item;
    item.action = action;
    m_items.insert(id, item);
    return action;
}

// Qt triggers neither of two active actions that share a shortcut, so each key is left with the
// favoured ids. Say command 1 has Ctrl+C and command 2 has Ctrl+C and Ctrl+Ins: with ids {1},
// command 2 keeps Ctrl+Ins and remembers both; a later call with {2} gives it both back and takes
// Ctrl+C from command 1. An empty list takes nothing, so keys given up return.
void KvCommandRegistry::PutKeysFirst(const std::vector<int>& ids)
{
    QList<QKeySequence> taken;
    for (int id : ids) {
        auto it = m_items.find(id);
        if (it == m_items.end())
            continue;
        // It takes back what it gave up, with any key given to it since.
        if (it->keysGivenUp) {
            QList<QKeySequence> keys = it->ownKeys;
            for (const QKeySequence& key : it->action->shortcuts()) {
                if (!keys.contains(key))
                    keys.push_back(key);
            }
            it->action->setShortcuts(keys);
        }
        it->keysGivenUp = false;
        it->ownKeys = it->action->shortcuts();
        taken += it->ownKeys;
    }
    for (auto it = m_items.begin(); it != m_items.end(); ++it) {
        if (std::find(ids.begin(), ids.end(), it.key()) != ids.end())
            continue;
        // While keys are given up, the action shows only a shortened list; saving that as ownKeys
        // would lose the others for good.
        if (!it->keysGivenUp)
            it->ownKeys = it->action->shortcuts();
        QList<QKeySequence> kept;
        for (const QKeySequence& key : std::as_const(it->ownKeys)) {
            if (!taken.contains(key))
                kept.push_back(key);
        }
        // kept is ownKeys with entries left out, so a difference in size is enough to tell that
        // something was given up.
        it->keysGivenUp = kept.size() != it->ownKeys.size();
        if (kept != it->action->shortcuts())
            it->action->setShortcuts(kept);
    }
}

void KvCommandRegistry::SetPrompt(int id, int promptId)
{
    QAction* action = Action(id);
    Item& item = m_items[id];
    if (item.promptId == promptId)
        return;
    item.promptId = promptId;
    // Unlike in Action, an empty prompt is set too, so the tip of the previous entry does not
    // linger.
    action->setStatusTip(PromptOf(promptId != 0 ? promptId : id));
}

QAction* KvCommandRegistry::FindAction(int id) const
{
    const auto it = m_items.constFind(id);
    return it == m_items.constEnd() ? nullptr : it->action;
}

void KvCommandRegistry::Apply(int id, Item& item)
{
    const KvCmdUI ui = m_router.Update(id);
    QAction* action = item.action;
    action->setEnabled(ui.IsEnabled());
    action->setVisible(ui.IsVisible());
    // An action becomes checkable the first time its command is answered as checked and stays so;
    // a later unchecked answer then clears the mark through setChecked. That call emits toggled,
    // not triggered, so it does not execute the command.
    if (ui.IsChecked() && !action->isCheckable())
        action->setCheckable(true);
    if (action->isCheckable())
        action->setChecked(ui.IsChecked());
    if (ui.Text()) {
        QString shown, accelerator;
        // A text from the router replaces only what is shown: its accelerator part is dropped and
        // the shortcut stays. Once the router gives no text, the registered one returns.
        SplitMenuText(*ui.Text(), shown, accelerator);
        action->setText(shown);
    } else if (!item.text.isEmpty()) {
        action->setText(item.text);
    }
}

void KvCommandRegistry::UpdateActions()
{
    // A direct call also serves a request still waiting, so no second pass follows. Update
    // handlers must not add commands here during the loop, since an insertion can invalidate the
    // hash iterator.
    m_idleTimer->stop();
    for (auto it = m_items.begin(); it != m_items.end(); ++it)
        Apply(it.key(), it.value());
    emit updated();
}

void KvCommandRegistry::RequestUpdate()
{
    // A running timer is not restarted, so a stream of requests cannot keep pushing the pass back.
    if (!m_idleTimer->isActive())
        m_idleTimer->start();
}

void KvCommandRegistry::WatchApplicationEvents()
{
    qApp->installEventFilter(this);
}

bool KvCommandRegistry::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::KeyRelease:
    case QEvent::MouseButtonRelease:
    case QEvent::FocusIn:
    case QEvent::WindowActivate:
    case QEvent::ApplicationStateChange:
        RequestUpdate();
        break;
    default:
        break;
    }
    // The base class returns false, so the watched events go on to their receivers unchanged.
    return QObject::eventFilter(watched, event);
}

KvCommandRegistry* CurrentCommandRegistry()
{
    return g_registry;
}

KvCommandRegistry* SetCurrentCommandRegistry(KvCommandRegistry* registry)
{
    // The previous registry is returned, so a caller can put it back later.
    return std::exchange(g_registry, registry);
}
