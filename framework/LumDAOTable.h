// The binding of a grid to a DAO recordset: the grid shows the recordset's
// records, one row each, and a row of the grid is a position of the
// recordset. The binding belongs to its grid.
#pragma once

#include "foundation/OpDAO3x.h"

#include <QAbstractTableModel>
#include <QList>
#include <QStringList>

#include <memory>

class QTableView;

class TLumDAOTable : public QAbstractTableModel {
public:
    // Becomes the grid's model; the grid owns it.
    explicit TLumDAOTable(QTableView& grid);
    ~TLumDAOTable() override;

    QTableView& Grid() const { return grid_; }
    DAORecordset* Recordset() const { return recordset_.get(); }
    // Shows the recordset's columns of these names; nullptr shows nothing.
    void SetRecordset(std::unique_ptr<DAORecordset> recordset, const QStringList& columns);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    QTableView& grid_;
    std::unique_ptr<DAORecordset> recordset_;
    QStringList columns_;
    int records_ = 0;
};

// The grid shows at least one row.
bool GridHasData(const QTableView& grid);
// The 1-based numbers of the grid's selected rows, in ascending order.
QList<int> GridSelectedRows(const QTableView& grid);

// Moves the binding's recordset to the 1-based row; False when the grid shows no rows.
bool GotoRow(TLumDAOTable& table, int row);
