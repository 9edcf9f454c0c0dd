#pragma once
// CCBPropertySheet: the base of the program's property sheets: pages on tabs with OK,
// Cancel and Apply. A sheet can be shown with every page in one dialog font
// (DoModalWithFont); shown plainly, the pages keep the fonts they were made with.

#include <QDialog>
#include <QString>

class QDialogButtonBox;
class QTabWidget;

class CCBPropertySheet : public QDialog {
    Q_OBJECT
public:
    explicit CCBPropertySheet(const QString& caption, QWidget* parent = nullptr);

    // Adds a page; the sheet takes it over.
    void AddPage(QWidget* page, const QString& title);
    int PageCount() const;
    QWidget* Page(int index) const;
    void SetActivePage(int index);
    int ActivePageIndex() const;
    QTabWidget* Tabs() const { return m_pTabs; }
    QDialogButtonBox* Buttons() const { return m_pButtons; }

    // Shows the sheet modally with the sheet and all its pages in that face and size
    // (the face the desktop matches best when it is not installed).
    int DoModalWithFont(const QString& faceName, int pointSize);
    // Shows it modelessly in that face and size.
    void CreateWithFont(const QString& faceName, int pointSize);
    // Shows the sheet modally without re-fonting.
    int DoModal();

    // The font the sheet was last re-fonted with; empty face when none.
    QString RefontFace() const { return m_refontFace; }
    int RefontPointSize() const { return m_nRefontSize; }

signals:
    // Apply was pressed.
    void applied();

private:
    void ApplyFont(const QString& faceName, int pointSize);

    QTabWidget* m_pTabs;
    QDialogButtonBox* m_pButtons;
    QString m_refontFace;
    int m_nRefontSize = 0;
};
