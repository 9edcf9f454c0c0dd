/*
 * Shows the character list as a table view: a thin model passes cell texts and titles on from
 * KvCharTableList, and the control turns clicks, selection changes and a key into its own signals.
 * Refill and SortBy change the list between the model's begin and end calls, so the view learns
 * that its rows have moved. Refill leaves the rows in fill order, so SortBy has to follow it when
 * a sorted list is wanted. Header clicks go through SortBy too, which keeps the selected character
 * selected.
 */
#include "chartable/chartablelistctrl.h"

#include "framework/screendpi.h"
#include "platform/codeconvert.h"

#include <QBrush>
#include <QColor>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>

KvCharTableListModel::KvCharTableListModel(KvCharTableList& list, QObject* parent)
    : QAbstractTableModel(parent), m_list(list)
{
}

int KvCharTableListModel::rowCount(const QModelIndex& parent) const
{
    // The table is flat: a valid parent would ask for the children of a cell, and there are none.
    return parent.isValid() ? 0 : int(m_list.RowCount());
}

int KvCharTableListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_list.ColumnCount();
}

QVariant KvCharTableListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    switch (role) {
    case Qt::DisplayRole: {
        // The list's face would show a private-use character as some other font's
        // private character: the code column beside it names it.
        const QString text = m_list.CellText(size_t(index.row()), index.column());
        // The text is read as whole code points, so a surrogate pair is tested as one character; a
        // variation selector after it plays no part.
        if (index.column() == kListColumnChar && !text.isEmpty() && IsPrivateUseCode(text.toUcs4().value(0)))
            return QString();
        return text;
    }
    case Qt::TextAlignmentRole:
        return int(Qt::AlignVCenter | (index.column() == kListColumnGlyph ? Qt::AlignLeft : Qt::AlignHCenter));
    case Qt::BackgroundRole:
        // Odd rows slightly blue, even rows the window's colour.
        if (index.row() % 2 == 1)
            return QBrush(QColor(0xF9, 0xF8, 0xFF));
        return {};
    default: return {};
    }
}

QVariant KvCharTableListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal)
        return {};
    if (role == Qt::DisplayRole)
        return KvCharTableList::ColumnTitle(section, m_list.CodeKind());
    if (role == Qt::TextAlignmentRole)
        return int(Qt::AlignVCenter | (section == kListColumnGlyph ? Qt::AlignLeft : Qt::AlignHCenter));
    return {};
}

CCharTableListCtrl::CCharTableListCtrl(const CKanvelDoc& doc, QWidget* parent)
    : QTableView(parent), m_list(doc), m_model(new KvCharTableListModel(m_list, this))
{
    setObjectName(QStringLiteral("294"));
    setModel(m_model);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setShowGrid(false);
    setWordWrap(false);
    // Tab then moves the focus to the next widget instead of walking through the cells.
    setTabKeyNavigation(false);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
    horizontalHeader()->setSectionsClickable(true);
    horizontalHeader()->setSortIndicatorShown(false);
    horizontalHeader()->setHighlightSections(false);
    // Sorting is driven from the click and not by the view's built-in sorting, because the order
    // lives in the list and not in the model.
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int column) { OnHeaderClicked(column); });
    connect(this, &QAbstractItemView::clicked, this, [this](const QModelIndex& index) {
        if (index.isValid())
            emit itemClicked(index.row());
    });
    connect(this, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& index) {
        if (index.isValid())
            emit itemDoubleClicked(index.row());
    });
    // This has to come after setModel, which gives the view a new selection model; an earlier
    // connection would stay with the old one. It reports moves by keyboard and by SelectItem as
    // well as by mouse.
    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current, const QModelIndex&) {
                if (current.isValid())
                    emit itemSelected(current.row());
            });
    ResetColumnWidths();
}

void CCharTableListCtrl::ResetColumnWidths()
{
    // One width per column, seven being the most ColumnCount returns. A new column needs an entry
    // here, or the loop reads past the array.
    static const int kWidths[] = {100, 100, 100, 100, 120, 100, 120};
    for (int c = 0; c < m_model->columnCount(); ++c)
        setColumnWidth(c, CScreenDpi::ScaleX(kWidths[c]));
}

void CCharTableListCtrl::Refill(const KvCharListSource& source, bool codeSortFirst)
{
    m_model->BeginReset();
    m_list.Fill(source, codeSortFirst);
    m_model->EndReset();
    // The number of columns may have changed with the font's vertical metrics, so the widths are
    // set afresh; widths the user has dragged are lost.
    ResetColumnWidths();
}

void CCharTableListCtrl::SortBy(int column, bool ascending)
{
    // A column outside the list, such as -1, only ends the sorted state: the rows stay where they
    // are, and the next header click sorts ascending.
    if (column < 0 || column >= m_list.ColumnCount()) {
        m_nSortColumn = -1;
        horizontalHeader()->setSortIndicatorShown(false);
        return;
    }
    // The selected row stays selected where the sort takes it.
    const int selected = SelectedItem();
    // A copy, since Sort replaces the row vector and a reference into it would dangle.
    const KvCharListRow kept = selected >= 0 ? m_list.Row(size_t(selected)) : KvCharListRow{};
    m_model->BeginReorder();
    m_list.Sort(column, ascending);
    m_model->EndReorder();
    m_nSortColumn = column;
    m_bSortAscending = ascending;
    horizontalHeader()->setSortIndicatorShown(true);
    // This does not emit sectionClicked, so it does not lead back into OnHeaderClicked.
    horizontalHeader()->setSortIndicator(column, ascending ? Qt::AscendingOrder : Qt::DescendingOrder);
    if (selected >= 0) {
        // The rows' own code kind is passed so that no conversion takes place. If a text file
        // holds the character more than once, its first row is taken.
        const int at = m_list.FindRow(kept.code, kept.selector, m_list.RowCodeKind());
        if (at >= 0) {
            // The character is the same as before the sort, so itemSelected must not announce it
            // again.
            const QSignalBlocker block(selectionModel());
            selectionModel()->setCurrentIndex(m_model->index(at, 0),
                                              QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        }
    }
}

void CCharTableListCtrl::OnHeaderClicked(int column)
{
    // The same column again turns the order round; another one sorts ascending.
    SortBy(column, column == m_nSortColumn ? !m_bSortAscending : true);
}

int CCharTableListCtrl::SelectedItem() const
{
    // The order of selectedRows is not fixed, so the smallest row number is picked; -1 means no
    // selection.
    const QModelIndexList rows = selectionModel()->selectedRows();
    int first = -1;
    for (const QModelIndex& index : rows)
        if (first < 0 || index.row() < first)
            first = index.row();
    return first;
}

void CCharTableListCtrl::SelectItem(int item)
{
    if (item < 0 || item >= m_model->rowCount())
        return;
    // Unlike the reselection in SortBy, this lets the signals through: a change of the current row
    // emits itemSelected.
    selectionModel()->setCurrentIndex(m_model->index(item, 0),
                                      QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

void CCharTableListCtrl::ScrollItemToTop(int item)
{
    if (item < 0 || item >= m_model->rowCount())
        return;
    scrollTo(m_model->index(m_model->rowCount() - 1, 0));
    // The second call decides the final position. Close to the end of the list the view cannot
    // scroll far enough, and the item stays below the top.
    scrollTo(m_model->index(item, 0), QAbstractItemView::PositionAtTop);
}

void CCharTableListCtrl::keyPressEvent(QKeyEvent* event)
{
    try {
        // M alone or with modifiers other than Ctrl is used up here and does not reach the view's
        // search by typing. Ctrl+M and auto-repeats go to the base class, as does the key when a
        // directly connected slot throws.
        if (event->key() == Qt::Key_M && !event->isAutoRepeat() && !event->modifiers().testFlag(Qt::ControlModifier)) {
            emit activeViewCharRequested();
            event->accept();
            return;
        }
    } catch (const std::exception&) {
    }
    QTableView::keyPressEvent(event);
}
