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
// help could not be started.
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

// Adds OK (the default button) and Cancel at the end of layout, named by their command
// ids 1 and 2, and connects them to the dialog's accept and reject.
QDialogButtonBox* AddOkCancelButtons(QDialog& dialog, QBoxLayout* layout);
// The same with Help after them, named by kvcmd::kHelp. Help opens the topic
// helpContext; without one (0) it stays disabled.
QDialogButtonBox* AddOkCancelHelpButtons(QDialog& dialog, QBoxLayout* layout, uint32_t helpContext = 0);
