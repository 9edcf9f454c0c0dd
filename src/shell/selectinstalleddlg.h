#pragma once
// The installed-font chooser: the installed TrueType fonts with file, size and date,
// optionally a sample of each, and the file of the chosen one. Its options (view,
// samples, tall rows) apply in place and are stored at once.

#include "shell/installedfontrows.h"

#include <QDialog>
#include <QString>

#include <array>
#include <vector>

class QCheckBox;
class QLabel;
class QPushButton;
class QStatusBar;
class QTreeWidget;

class CSelectInstalledDlg : public QDialog {
    Q_OBJECT
public:
    // Rows from the installed fonts of the font services.
    explicit CSelectInstalledDlg(QWidget* parent = nullptr);
    // Rows given (tests and benchmarks).
    CSelectInstalledDlg(std::vector<KvFontRow> rows, QWidget* parent);
    ~CSelectInstalledDlg() override;

    // The row to select when the dialog opens: by face, else by path.
    void SetFaceToSelect(const QString& face) { m_strFaceToSelect = face; }
    void SetPathToSelect(const QString& path) { m_strChosenPath = path; }
    // The chosen file after OK.
    QString ChosenPath() const { return m_strChosenPath; }

    // The rows in the order shown.
    const std::vector<KvFontRow>& Rows() const { return m_rows; }
    QTreeWidget* List() const { return m_pList; }
    // Sorts as a click on the column's header does (0..3).
    void ClickColumn(int column);

    void accept() override;
    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void Build();
    void Fill();
    int IconEdge() const;   // the rows' pictures, by the view and the row height
    void ApplyView();
    // The name column's texts for the view on show: the list view, which shows the names
    // alone, tells rows of one face apart by their file names.
    void ShowFaceTexts();
    void ApplySort();
    void OnSelectionChanged();
    void SaveSettings();
    void SelectInitialRow();
    void ApplyDefaultWidths();

    std::vector<KvFontRow> m_rows;
    QTreeWidget* m_pList = nullptr;
    QPushButton* m_pOk = nullptr;
    QPushButton* m_pListView = nullptr;
    QPushButton* m_pReportView = nullptr;
    QCheckBox* m_pDrawSample = nullptr;
    QCheckBox* m_pTallRows = nullptr;
    QLabel* m_pSample = nullptr;
    QStatusBar* m_pStatus = nullptr;
    int m_nViewKind = 1;               // 1 details, 3 list
    int m_nSortColumn = 0;
    std::array<bool, 4> m_sortUp{};
    // The columns' widths as last shown: a column the list view hides keeps its width.
    std::array<int, 5> m_columnWidths{};
    bool m_bDefaultWidths = false;     // none stored: shares of the list's width at showing
    QString m_strFaceToSelect;
    QString m_strChosenPath;
    bool m_bSettingsSaved = false;
    bool m_bShown = false;
};

// The command "インストール済みを開く": the chooser, then the chosen file opened.
// Returns the chosen path (empty when cancelled).
QString RunSelectInstalledDialog(QWidget* parent);
