#pragma once
// The OK, Cancel and Help row of the program's small dialogs.

class QBoxLayout;
class QDialog;
class QDialogButtonBox;

// Adds OK (the default button), Cancel and a disabled Help (there is no help viewer)
// at the end of layout, named by their command ids 1, 2 and kvcmd::kHelp, and connects OK
// and Cancel to the dialog's accept and reject.
QDialogButtonBox* AddOkCancelHelpButtons(QDialog& dialog, QBoxLayout* layout);
