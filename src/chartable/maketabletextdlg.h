#pragma once
// The save dialog of the character-list text file (kvcmd::kFileCharListText): a file
// dialog with the code order ("シフトJIS" or "Unicode") and two options below its
// fields, and the command that runs it and writes the file.

#include "document/charlisttext.h"
#include "framework/filedialog.h"

#include <functional>

class CKanvelDoc;
class QCheckBox;
class QComboBox;

class CMakeTableTextFileDlg final : public KvFileDialog {
    Q_OBJECT
public:
    CMakeTableTextFileDlg(const QString& defaultName, const KvCharListOptions& options, QWidget* parent = nullptr);

    // The values as the user left them.
    KvCharListOptions Options() const { return m_options; }
    // The file chosen. With the text files' filter, a name that does not end in
    // ".txt" gets it, also one with a dot of its own ("Ver.2"), to which the default
    // suffix is not added; with all files', the name as typed.
    QString ChosenPath() const;
    // The extension is added before the dialog asks about replacing a file, so that
    // it asks about the file that will be written.
    void accept() override;
    QComboBox* CodeOrder() const { return m_pOrder; }
    QCheckBox* ExistGlyphOnly() const { return m_pExistGlyphOnly; }
    QCheckBox* WithIVS() const { return m_pWithIVS; }

private:
    KvCharListOptions m_options;
    QComboBox* m_pOrder;
    QCheckBox* m_pExistGlyphOnly;
    QCheckBox* m_pWithIVS;
};

// The default file name: "文字一覧_" and the font's full name, characters a file
// name cannot hold replaced by "_".
QString CharListDefaultFileName(const CKanvelDoc& doc);

// kvcmd::kFileCharListText: asks for the file with the options of section "MakeTableText",
// stores them back, and writes the list. run shows the dialog (tests answer it) and
// returns false when it was cancelled.
void RunCharListTextCommand(const CKanvelDoc& doc, QWidget* parent);
void RunCharListTextCommand(const CKanvelDoc& doc, QWidget* parent,
                            const std::function<bool(CMakeTableTextFileDlg&)>& run);
