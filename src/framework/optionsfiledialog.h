#pragma once
// A file dialog with the program's own controls below its list (a check box, a
// slider, a code field), laid out in the grid of Qt's own dialog, which every file
// dialog of the program is.

#include "framework/filedialog.h"

#include <QString>
#include <QStringList>

class KvOptionsFileDialog : public KvFileDialog {
public:
    // The id (object name) of the area below the list that holds the controls.
    static constexpr int kIdPlaceholder = 1119;

protected:
    // A dialog in folder (the current folder when empty) with the name filters (none:
    // every file) and the extension a name typed without one gets (none: nothing added).
    KvOptionsFileDialog(QWidget* parent, const QString& folder, AcceptMode acceptMode, FileMode fileMode,
                        const QStringList& filters = {}, const QString& defaultSuffix = {});

    // The area below the list, across the dialog's width: made on first use, its
    // controls laid out by the caller.
    QWidget* OptionsArea();

private:
    QWidget* m_options = nullptr;
};
