#pragma once
// The character table's list form: a report list of the table's characters
// (KvCharTableList holds the rows), sorted by a click on a column header, odd rows
// tinted; its M key asks the table for the active edit window's character.

#include "chartable/chartablelist.h"

#include <QAbstractTableModel>
#include <QTableView>

class CKanvelDoc;

// The rows as a Qt model; texts are made when the view asks for them.
class KvCharTableListModel final : public QAbstractTableModel {
public:
    explicit KvCharTableListModel(KvCharTableList& list, QObject* parent = nullptr);
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // Around a change of the rows or the columns.
    void BeginReset() { beginResetModel(); }
    void EndReset() { endResetModel(); }
    void BeginReorder() { emit layoutAboutToBeChanged(); }
    void EndReorder() { emit layoutChanged(); }

private:
    KvCharTableList& m_list;
};

class CCharTableListCtrl final : public QTableView {
    Q_OBJECT
public:
    explicit CCharTableListCtrl(const CKanvelDoc& doc, QWidget* parent = nullptr);

    KvCharTableList& List() { return m_list; }
    const KvCharTableList& List() const { return m_list; }

    // Refills the rows (see KvCharTableList::Fill); the selection is dropped.
    void Refill(const KvCharListSource& source, bool codeSortFirst);
    // Sorts by a column and shows the mark on its header; -1 clears the mark.
    void SortBy(int column, bool ascending);
    int SortColumn() const { return m_nSortColumn; }
    bool SortAscending() const { return m_bSortAscending; }
    // The first selected item, -1 for none.
    int SelectedItem() const;
    // Selects an item and makes it current (the list scrolls to it).
    void SelectItem(int item);
    // Scrolls so that the item is the top row when the list allows it.
    void ScrollItemToTop(int item);
    // The column widths of a fresh list (at 96 dpi: 100, 100, 100, 100, 120, 100, 120).
    void ResetColumnWidths();

signals:
    void itemClicked(int item);
    void itemDoubleClicked(int item);
    void itemSelected(int item);
    void activeViewCharRequested();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void OnHeaderClicked(int column);

    KvCharTableList m_list;
    KvCharTableListModel* m_model;
    int m_nSortColumn = -1;
    bool m_bSortAscending = true;
};
