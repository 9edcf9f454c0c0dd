/*
 * Lists the windows of an MDI area and applies the buttons to the rows selected. Fill makes one
 * row per window and stores the window in it, Selected reads the windows back, and UpdateButtons
 * sets the buttons by their number. The arranging actions call LeaveTabs before they measure or
 * move anything. The list is a snapshot, refilled only after closing windows.
 */
#include "shell/windowmanagerdlg.h"

#include "framework/commandids.h"
#include "framework/dialogbuttons.h"

#include <QGridLayout>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

std::vector<QRect> TileRects(const QRect& area, int n, bool horizontal)
{
    std::vector<QRect> rects;
    if (n <= 0 || area.isEmpty())
        return rects;
    const int extent = horizontal ? area.height() : area.width();
    for (int i = 0; i < n; ++i) {
        // Integer edges, so the windows meet without gaps and fill the area.
        const int from = int(qint64(extent) * i / n);
        // Each edge is computed from the whole extent, so rounding does not add up: 100 pixels for
        // three windows give edges 0, 33, 66 and 100. The 64-bit product cannot overflow.
        const int to = int(qint64(extent) * (i + 1) / n);
        if (horizontal)
            rects.emplace_back(area.left(), area.top() + from, area.width(), to - from);
        else
            rects.emplace_back(area.left() + from, area.top(), to - from, area.height());
    }
    return rects;
}

namespace {

QPushButton* MakeButton(QWidget* parent, int id, const QString& text)
{
    auto* b = new QPushButton(text, parent);
    // Button finds a button again by this name, so each id may be used only once in the dialog.
    b->setObjectName(QString::number(id));
    return b;
}

} // namespace

CMyWindowsManagerDialog::CMyWindowsManagerDialog(QMdiArea* area, QWidget* parent)
    : QDialog(parent), m_pArea(area), m_pList(new QListWidget(this))
{
    setObjectName(QString::number(kTemplateId));
    setWindowTitle(QStringLiteral("ウィンドウ"));
    auto* grid = new QGridLayout(this);
    m_pList->setObjectName(QStringLiteral("16923"));
    m_pList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    grid->addWidget(m_pList, 0, 0, 10, 1);
    auto* column = new QVBoxLayout;
    struct Def {
        int id;
        const char16_t* text;
    };
    const Def defs[] = {{16920, u"アクティブ化(&A)"},       {1, u"OK(&O)"},
                        {16921, u"保存(&S)"},              {16922, u"ウィンドウを閉じる(&C)"},
                        {16926, u"重ねて表示(&D)"},         {16924, u"上下に並べて表示(&Z)"},
                        {16928, u"左右に並べて表示(&V)"},   {16925, u"最小化(&M)"},
                        {kvcmd::kHelp, u"ヘルプ(&H)"}};
    for (const Def& d : defs)
        column->addWidget(MakeButton(this, d.id, QString::fromUtf16(d.text)));
    column->addStretch(1);
    grid->addLayout(column, 0, 1, 10, 1);

    // Saving is not offered here, and the list closes with the window's own button.
    Button(16921)->setEnabled(false);
    // Hidden rather than left out, so that looking the button up by its id still works.
    Button(16921)->hide();
    Button(1)->hide();

    connect(Button(16920), &QPushButton::clicked, this, [this] { Activate(); });
    connect(Button(16922), &QPushButton::clicked, this, [this] { CloseSelected(); });
    connect(Button(16926), &QPushButton::clicked, this, [this] { Cascade(); });
    connect(Button(16924), &QPushButton::clicked, this, [this] { TileHorizontal(); });
    connect(Button(16928), &QPushButton::clicked, this, [this] { TileVertical(); });
    connect(Button(16925), &QPushButton::clicked, this, [this] { MinimizeSelected(); });
    ConnectHelpButton(Button(kvcmd::kHelp), CommandHelpContext(kvcmd::kWindowList));
    connect(Button(1), &QPushButton::clicked, this, &QDialog::accept);
    // Connected before Fill runs, so the buttons also follow the selection made there.
    connect(m_pList, &QListWidget::itemSelectionChanged, this, [this] { UpdateButtons(); });
    connect(m_pList, &QListWidget::itemDoubleClicked, this, [this] { Activate(); });
    Fill();
}

QPushButton* CMyWindowsManagerDialog::Button(int id) const
{
    // Gives null for an id that has no button; callers here use only ids from the table above.
    return findChild<QPushButton*>(QString::number(id));
}

void CMyWindowsManagerDialog::Fill()
{
    m_pList->clear();
    if (!m_pArea)
        return;
    QMdiSubWindow* active = m_pArea->activeSubWindow();
    for (QMdiSubWindow* sub : m_pArea->subWindowList()) {
        auto* item = new QListWidgetItem(sub->windowTitle(), m_pList);
        // Stored as QObject*, a type QVariant handles itself, and cast back in Selected. The
        // pointer does not clear itself, so a row is valid only while its window exists.
        item->setData(Qt::UserRole, QVariant::fromValue(static_cast<QObject*>(sub)));
        if (sub == active)
            item->setSelected(true);
    }
    // Called directly too, since with no active window no selection signal need arrive.
    UpdateButtons();
}

void CMyWindowsManagerDialog::UpdateButtons()
{
    const size_t n = Selected().size();
    Button(16920)->setEnabled(n == 1);
    for (const int id : {16922, 16926, 16924, 16928, 16925})
        Button(id)->setEnabled(n >= 1);
}

std::vector<QMdiSubWindow*> CMyWindowsManagerDialog::Selected() const
{
    std::vector<QMdiSubWindow*> out;
    // Walks the rows instead of asking for the selected items, whose order is not promised; this
    // order decides the places when tiling and cascading.
    for (int i = 0; i < m_pList->count(); ++i) {
        QListWidgetItem* item = m_pList->item(i);
        if (!item->isSelected())
            continue;
        if (auto* sub = qobject_cast<QMdiSubWindow*>(item->data(Qt::UserRole).value<QObject*>()))
            out.push_back(sub);
    }
    return out;
}

void CMyWindowsManagerDialog::LeaveTabs()
{
    if (m_leaveTabs)
        m_leaveTabs();
}

void CMyWindowsManagerDialog::Activate()
{
    const auto chosen = Selected();
    if (chosen.size() != 1 || !m_pArea)
        return;
    // Only a minimised window is restored; a maximised one keeps its state.
    if (chosen.front()->isMinimized())
        chosen.front()->showNormal();
    m_pArea->setActiveSubWindow(chosen.front());
    accept();
}

void CMyWindowsManagerDialog::CloseSelected()
{
    // Closing one window may delete others in the selection. The guarded pointers then turn null
    // and are skipped.
    std::vector<QPointer<QMdiSubWindow>> chosen;
    for (QMdiSubWindow* sub : Selected())
        chosen.emplace_back(sub);
    for (const QPointer<QMdiSubWindow>& sub : chosen) {
        if (sub)
            sub->close();   // a window may ask to keep its document and stay
    }
    // Windows that refused to close appear again, and the active one is selected anew.
    Fill();
}

void CMyWindowsManagerDialog::Cascade()
{
    LeaveTabs();
    const auto chosen = Selected();
    if (!m_pArea || chosen.empty())
        return;
    int offset = 0;
    // Measured after LeaveTabs, so that the sizes suit the display as it is then.
    const QRect area = m_pArea->viewport()->rect();
    // In an area of 800 by 600 each window gets 600 by 450; the third starts at (48, 48).
    const QSize size(area.width() * 3 / 4, area.height() * 3 / 4);
    for (QMdiSubWindow* sub : chosen) {
        // Restored first, because the geometry is meant for the normal state, not a minimised or
        // maximised one.
        sub->showNormal();
        sub->setGeometry(QRect(QPoint(offset, offset), size));
        // Raised in list order, so each window lies above the one before and leaves its top and
        // left edges visible.
        sub->raise();
        offset += 24;
    }
}

void CMyWindowsManagerDialog::TileHorizontal()
{
    LeaveTabs();
    const auto chosen = Selected();
    if (!m_pArea || chosen.empty())
        return;
    // One rectangle per chosen window, matched by index. Two windows in 800 by 600 each get the
    // full width and a height of 300, the second starting at 300.
    const auto rects = TileRects(m_pArea->viewport()->rect(), int(chosen.size()), true);
    for (size_t i = 0; i < chosen.size(); ++i) {
        chosen[i]->showNormal();
        chosen[i]->setGeometry(rects[i]);
    }
}

void CMyWindowsManagerDialog::TileVertical()
{
    LeaveTabs();
    const auto chosen = Selected();
    if (!m_pArea || chosen.empty())
        return;
    // The same split along the width: two windows in 800 by 600 stand at 0 and 400, each 400 wide.
    const auto rects = TileRects(m_pArea->viewport()->rect(), int(chosen.size()), false);
    for (size_t i = 0; i < chosen.size(); ++i) {
        chosen[i]->showNormal();
        chosen[i]->setGeometry(rects[i]);
    }
}

void CMyWindowsManagerDialog::MinimizeSelected()
{
    LeaveTabs();
    // An empty selection needs no check, as the loop then does nothing. The dialog stays open.
    for (QMdiSubWindow* sub : Selected())
        sub->showMinimized();
}
