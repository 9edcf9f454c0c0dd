#pragma once
// Three small dialogs about fonts: choosing one font of a TrueType collection
// (CFontNumberDlg, "フォントの指定"), choosing a typeface without a size
// (CFontNoSizeDlg), and the em size of new gaiji fonts (CGaijiOptionDlg, "オプション").
// Controls carry their ids as object names.

#include "platform/logfont.h"

#include <QDialog>
#include <QStringList>

class QComboBox;
class QListWidget;

// OK and キャンセル only: the choice needs no help.
class CFontNumberDlg final : public QDialog {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 139;
    // fullNames: the members' names in member order, as the document reads them.
    explicit CFontNumberDlg(const QStringList& fullNames, QWidget* parent = nullptr);
    // The member chosen; -1 before OK.
    int ChosenIndex() const { return m_nChosen; }
    void accept() override;

private:
    QListWidget* m_pList;
    int m_nChosen = -1;
};

// The installed typefaces without their sizes: screen fonts only, no vertical ("@")
// faces. On OK the face name is written into the caller's font description.
class CFontNoSizeDlg final : public QDialog {
    Q_OBJECT
public:
    // The number of the system's font chooser this dialog stands for (the chooser
    // whose face list is 1136), which names its help topic.
    static constexpr int kTemplateId = 1543;
    explicit CFontNoSizeDlg(KvLogFont& font, QWidget* parent = nullptr);
    void accept() override;

private:
    KvLogFont& m_font;
    QListWidget* m_pFaces;
};

class CGaijiOptionDlg final : public QDialog {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 290;
    // index: the "GaijiEMSquareIndex" setting (0 = 256 ... 4 = 4096).
    explicit CGaijiOptionDlg(int index, QWidget* parent = nullptr);
    // The index chosen; the one given until OK.
    int SelectedIndex() const { return m_nIndex; }
    void accept() override;

private:
    QComboBox* m_pCombo;
    int m_nIndex;
};
