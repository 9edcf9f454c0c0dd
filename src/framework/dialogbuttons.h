#pragma once
// The OK, Cancel and Help row of the program's small dialogs, and the program's help.

#include <QString>

#include <cstdint>
#include <functional>

class QAbstractButton;
class QBoxLayout;
class QDialog;
class QDialogButtonBox;
class QObject;
class QWidget;

// The help topic of a dialog: the framework's dialog topics are numbered 0x20000 plus
// the dialog's resource number.
constexpr uint32_t DialogHelpContext(int dialogId)
{
    return 0x20000u + uint32_t(dialogId);
}

// The help topic of a command of the program's windows: 0x10000 plus the command id.
constexpr uint32_t CommandHelpContext(int commandId)
{
    return 0x10000u + uint32_t(commandId);
}

// Where the program's help is shown: the main window installs its viewer, which serves
// while owner lives. ShowHelpTopic opens a topic there; without a viewer it says that
// help could not be started. While a viewer is installed, F1 in a dialog opens the
// dialog's topic, Shift+F1 in a dialog starts context help there, and the click that
// ends context help opens the topic of the window clicked (ShowHelpOf).
void SetHelpViewer(QObject* owner, std::function<void(uint32_t context)> viewer);
void ShowHelpTopic(uint32_t context);
// The message that help could not be started, with its cause on a line of its own
// when one is known.
void ReportHelpNotStarted(const QString& cause = QString());

// Makes a dialog's help button open the topic helpContext, and enables it.
void ConnectHelpButton(QAbstractButton* button, uint32_t helpContext);

// The text of a dialog's ヘルプ button: "ヘルプ(&H)", or, where a control already made
// in the dialog answers to Alt+H, the first letter of "ELP" none answers to (plain
// "ヘルプ" when all are taken): one letter serves one control.
QString HelpButtonText(const QWidget& dialog);
// The topic of a window without a ヘルプ button of its own (the main window, the tool
// windows), or of a part of a window with a topic of its own.
void SetHelpContext(QWidget* widget, uint32_t helpContext);
// Opens the topic of the window that holds widget, as context help and F1 do: the
// topic set on the widget or the nearest widget above it in its window, else what the
// window's enabled ヘルプ does. False when the window has neither.
bool ShowHelpOf(QWidget* widget);

// Adds OK (the default button) and Cancel at the end of layout, named by their command
// ids 1 and 2, and connects them to the dialog's accept and reject.
QDialogButtonBox* AddOkCancelButtons(QDialog& dialog, QBoxLayout* layout);
// The same with Help after them, named by kvcmd::kHelp. Help opens the topic
// helpContext; without one (0) it stays disabled.
QDialogButtonBox* AddOkCancelHelpButtons(QDialog& dialog, QBoxLayout* layout, uint32_t helpContext = 0);
