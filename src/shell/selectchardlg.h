#pragma once
// CFntSlctDlg: the chooser of the character to edit next, typed as the character
// itself or as its Shift-JIS, JIS or Unicode code (a Unicode code may carry a
// variation selector), optionally in its vertical form; and the commands that run
// it (and the gaiji code chooser in gaiji mode) and show the character chosen.

#include <QDialog>

#include <cstdint>

class CKanvelDoc;
class KvFontDocument;
class QButtonGroup;
class QCheckBox;
class QComboBox;

class CFntSlctDlg final : public QDialog {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 130;
    // doc: the font the character must exist in.
    CFntSlctDlg(const CKanvelDoc& doc, QWidget* parent = nullptr);

    // Set before the dialog runs, read after OK.
    int m_nInputMethod = -1;   // 0 character, 1 Shift-JIS, 2 JIS, 3 Unicode
    bool m_bVertical = false;
    // The character chosen (after OK).
    uint32_t m_nCode = 0;
    uint32_t m_nSelector = 0;

    int exec() override;
    void accept() override;

    // Fills the drop-down list with the method's recent entries.
    void LoadCodeList(int method);

private:
    const CKanvelDoc& m_doc;
    QComboBox* m_pEntry;
    QCheckBox* m_pVertical;
    QButtonGroup* m_pMethods;
};

// Runs the chooser with the document's last input method and vertical choice; after
// OK keeps both (the method also in the settings) and shows the character in the
// same window or a new one.
void SelectCharToEdit(KvFontDocument& document, bool newWindow, QWidget* parent = nullptr);
// The gaiji form: the code chosen in CSelectGaijiCodeDlg, in the kind the settings
// keep (Shift-JIS or Unicode); a code without a glyph is refused with
// "選択された外字コードは無効です。".
void SelectGaijiCharToEdit(KvFontDocument& document, bool newWindow, QWidget* parent = nullptr);
