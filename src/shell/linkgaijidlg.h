#pragma once
// The gaiji link dialog ("外字のリンク"): which gaiji file serves all fonts and which
// serves each Japanese typeface. It writes no link and creates no file: the caller
// does, from the results.

#include "shell/linkgaijistate.h"

#include <QDialog>

#include <array>
#include <memory>

class QButtonGroup;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;

class CSelectLinkGaijiFileDlg : public QDialog {
    Q_OBJECT
public:
    // Rows from the installed Japanese typefaces and the stored links.
    CSelectLinkGaijiFileDlg(int linkKind, int emIndex, QWidget* parent = nullptr);
    // Rows given (tests).
    CSelectLinkGaijiFileDlg(const QStringList& faces, const std::vector<KvEudcLink>& links, int linkKind,
                            int emIndex, QWidget* parent);
    ~CSelectLinkGaijiFileDlg() override;

    const KvLinkGaijiState& State() const { return *m_pState; }
    int EmIndex() const { return m_nEmIndex; }
    QTreeWidget* List() const { return m_pList; }
    // How files are chosen; a save dialog unless replaced (tests).
    void SetFileChooser(KvLinkGaijiState::ChooseFile choose) { m_choose = std::move(choose); }

    // The Japanese typefaces of the installed fonts, in the enumeration's order.
    static QStringList JapaneseTypefaces();

    void accept() override;
    void done(int result) override;

private:
    void Build();
    void Refresh();
    void FillRows();

    std::unique_ptr<KvLinkGaijiState> m_pState;
    KvLinkGaijiState::ChooseFile m_choose;
    int m_nEmIndex = 2;
    QButtonGroup* m_pKind = nullptr;
    QLineEdit* m_pAllFonts = nullptr;
    QTreeWidget* m_pList = nullptr;
    QPushButton* m_pChoose = nullptr;
    QPushButton* m_pUnlink = nullptr;
    QPushButton* m_pOk = nullptr;
    QLabel* m_pTime = nullptr;
    QLabel* m_pSize = nullptr;
    std::array<bool, 2> m_sortUp = {true, false};   // face, file: ascending
};
