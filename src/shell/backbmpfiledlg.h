#pragma once
// CBackBMPFileDlg: the open-file dialog of the wallpaper command, with a check box
// below the standard controls to make the character as wide as the picture.

#include "framework/filedialog.h"

class QCheckBox;

class CBackBMPFileDlg final : public KvFileDialog {
    Q_OBJECT
public:
    static constexpr int kFitWidthId = 1123;

    // filter: "text|patterns|text|patterns|" as the program's other file dialogs take it.
    CBackBMPFileDlg(bool open, const QString& defaultExtension, const QString& fileName, const QString& filter,
                    QWidget* parent = nullptr);

    // Whether the check box was ticked when the dialog closed (read after it closes).
    bool FitWidth() const { return m_bFitWidth; }
    QCheckBox* FitWidthBox() const { return m_pFitWidth; }

private:
    QCheckBox* m_pFitWidth;
    bool m_bFitWidth = false;
};
