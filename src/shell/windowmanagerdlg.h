#pragma once
// CMyWindowsManagerDialog: the window list ("ウィンドウ"): the MDI children, with
// buttons to activate, close, cascade, tile one above the other or side by side, and
// minimise the chosen ones. Each arrangement first leaves the tabbed display. Its help
// is the topic of the command that opens the list.

#include <QDialog>
#include <QRect>

#include <functional>
#include <vector>

class QListWidget;
class QMdiArea;
class QMdiSubWindow;
class QPushButton;

// The rectangles of n windows tiled in an area: one above the other (horizontal
// tiling) or side by side (vertical tiling).
std::vector<QRect> TileRects(const QRect& area, int n, bool horizontal);

class CMyWindowsManagerDialog final : public QDialog {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 16927;

    explicit CMyWindowsManagerDialog(QMdiArea* area, QWidget* parent = nullptr);

    // Asked before each arrangement (the main frame leaves its tabbed display).
    void SetLeaveTabs(std::function<void()> leave) { m_leaveTabs = std::move(leave); }

    QListWidget* List() const { return m_pList; }
    QPushButton* Button(int id) const;
    // The windows chosen in the list, in list order.
    std::vector<QMdiSubWindow*> Selected() const;

    void Activate();
    void CloseSelected();
    void Cascade();
    void TileHorizontal();
    void TileVertical();
    void MinimizeSelected();

private:
    void Fill();
    void UpdateButtons();
    void LeaveTabs();

    QMdiArea* m_pArea;
    QListWidget* m_pList;
    std::function<void()> m_leaveTabs;
};
