#pragma once
// Watching a dialog for one notification of one of its controls: HookCommandNotify
// stores the notification code wanted from a control (found by its control id, its
// object name) and hooks the window once; when the control then reports that
// notification, the window is posted a KvCommandNotifyEvent (message 0x4C9, both
// parameters 0), which it handles as it handles any posted message.
//
// UnhookCommandNotify takes the hook off the window and forgets that control's code;
// the codes of other controls stay stored and are watched again once the window is
// hooked again.
//
// Controls report their notifications by their signals: buttons BN_CLICKED, line
// edits, spin boxes and text edits EN_CHANGE, combo boxes CBN_SELCHANGE (a choice the
// user made) and CBN_EDITCHANGE, lists and item views LBN_SELCHANGE. A control of the
// program's own that reports otherwise calls SendCommandNotify.

#include <QEvent>

#include <cstdint>

class QWidget;

namespace kvnotify {
inline constexpr int kBnClicked = 0;
inline constexpr int kCbnSelChange = 1;
inline constexpr int kLbnSelChange = 1;
inline constexpr int kCbnEditChange = 5;
inline constexpr int kEnChange = 0x300;
} // namespace kvnotify

class KvCommandNotifyEvent final : public QEvent {
public:
    static constexpr int kMessage = 0x4C9;   // WM_USER + 201
    KvCommandNotifyEvent() : QEvent(EventType()) {}
    static QEvent::Type EventType();
    // As the message's parameters: both 0.
    uintptr_t WParam() const { return 0; }
    intptr_t LParam() const { return 0; }
};

// Stores the code wanted from the control and hooks the window (once, however many
// controls are watched). A control the window does not have yet is watched as soon
// as it reports through SendCommandNotify.
void HookCommandNotify(QWidget* window, int controlId, int code);
// Takes the hook off the window and forgets the control's code.
void UnhookCommandNotify(QWidget* window, int controlId);
// Whether the window is hooked now.
bool IsCommandNotifyHooked(const QWidget* window);
// A control of the window reports a notification (what its signal does for the
// controls listed above).
void SendCommandNotify(QWidget* window, int controlId, int code);
