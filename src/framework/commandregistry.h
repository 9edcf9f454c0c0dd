#pragma once
// One QAction per command id, made by one registry. Menus, tool bars and
// accelerators all show the same action, so a command looks the same everywhere;
// triggering it runs the command through the router, and the idle update pass gives
// every action the state the router's update answers (enabled, checked, text).
//
// Texts are given as the menus write them: "&" before the mnemonic, and after a
// tab the accelerator ("開く(&O)...\tCtrl+O"), which becomes the action's shortcut.

#include "framework/commandrouter.h"

#include <QHash>
#include <QKeySequence>
#include <QList>
#include <QObject>
#include <QString>

#include <vector>

class QAction;
class QTimer;

class KvCommandRegistry : public QObject {
    Q_OBJECT
public:
    explicit KvCommandRegistry(KvCommandRouter& router, QObject* parent = nullptr);
    ~KvCommandRegistry() override;

    // Gives the command its text (and the accelerator after a tab); makes the action
    // when it does not exist yet.
    QAction* Register(int id, const QString& text);
    // The command's action, made (without text) when it does not exist yet. Its object
    // name and data are the id.
    QAction* Action(int id);
    // The action, or nullptr when the id has none.
    QAction* FindAction(int id) const;
    // The command's status-bar prompt becomes the string table's entry promptId (up to
    // its line break): a menu that shows a shared command in a sense of its own (the
    // image window's すべて選択 selects the picture, not control points) gives its
    // own entry; 0 gives the command's own entry back.
    void SetPrompt(int id, int promptId);

    // The keys of the active frame's table come first: an action outside the given ids
    // gives up, for as long as they are first, each key one of them uses, and keeps
    // its others (the main frame's table serves what the active one leaves). An action
    // of the ids whose keys were given up before takes them back.
    void PutKeysFirst(const std::vector<int>& ids);

    // The update pass: every action takes the state the router answers now.
    void UpdateActions();
    // Asks for an update pass once the events waiting now are handled; several
    // requests before then make one pass.
    void RequestUpdate();
    // Requests an update pass after every input event that can change what the
    // commands apply to (keys, mouse buttons, focus and window activation).
    void WatchApplicationEvents();

    KvCommandRouter& Router() { return m_router; }

signals:
    // An update pass has given every action its state (controls that show more than
    // an action can, such as the zoom box, follow it here).
    void updated();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Item {
        QAction* action = nullptr;
        QString text;   // the text before the tab, as registered
        QList<QKeySequence> ownKeys;   // its keys before another table's took them
        bool keysGivenUp = false;
        int promptId = 0;   // the string table entry of its prompt when not its own
    };
    void Apply(int id, Item& item);

    KvCommandRouter& m_router;
    QHash<int, Item> m_items;
    QTimer* m_idleTimer;
};

// The program's registry; nullptr until the application makes one.
KvCommandRegistry* CurrentCommandRegistry();
KvCommandRegistry* SetCurrentCommandRegistry(KvCommandRegistry* registry);

// Splits a menu text at its tab: the text shown and the accelerator text.
void SplitMenuText(const QString& text, QString& shown, QString& accelerator);
