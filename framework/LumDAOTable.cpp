/*
 * Binds a grid to a DAO recordset as a flat table model. SetRecordset counts the records first and
 * then resets the model, and rowCount reports that count. The data method moves the recordset to
 * the row before it reads the named column, so painting leaves the recordset on the last cell
 * drawn. The free helpers turn the grid's 0-based rows into 1-based numbers and back, and GotoRow
 * puts the recordset on a row given by number.
 */
#include "framework/LumDAOTable.h"

#include "foundation/LumCommonBase.h"

#include <QItemSelectionModel>
#include <QTableView>

#include <algorithm>

TLumDAOTable::TLumDAOTable(QTableView& grid) : QAbstractTableModel(&grid), grid_(grid) { grid.setModel(this); }

TLumDAOTable::~TLumDAOTable() = default;

void TLumDAOTable::SetRecordset(std::unique_ptr<DAORecordset> recordset, const QStringList& columns)
{
    // Counted first, so that an engine error leaves the grid as it was.
    int records = 0;
    // An empty recordset, or one already at EOF, keeps the count at 0, so the grid shows no rows
    // and MoveLast is never tried on it.
    if (recordset && !recordset->GetEOF()) {
        // A snapshot knows its size once it has been to its last record.
        recordset->MoveLast();
        records = recordset->GetRecordCount();
        recordset->MoveFirst();
    }
    beginResetModel();
    recordset_ = std::move(recordset);
    // Without a recordset the column names are dropped too, so columnCount gives 0.
    columns_ = recordset_ ? columns : QStringList();
    records_ = records;
    endResetModel();
}

int TLumDAOTable::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : records_; }

int TLumDAOTable::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(columns_.size());
}

QVariant TLumDAOTable::data(const QModelIndex& index, int role) const
{
    if (role != Qt::DisplayRole || !index.isValid() || !recordset_)
        return {};
    try {
        // Grid row 0 is absolute position 0, the first record.
        recordset_->SetAbsolutePosition(index.row());
        return VariantToText(recordset_->GetCollect(Variant(columns_.at(index.column()))));
    } catch (const std::exception&) {
        return {};  // a cell that cannot be read shows empty; painting never raises
    }
}

QVariant TLumDAOTable::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Sections outside the names, and vertical headers, fall back to the base header.
    if (role == Qt::DisplayRole && orientation == Qt::Horizontal && section >= 0 && section < columns_.size())
        return columns_.at(section);
    return QAbstractTableModel::headerData(section, orientation, role);
}

bool GridHasData(const QTableView& grid) { return grid.model() && grid.model()->rowCount() > 0; }

QList<int> GridSelectedRows(const QTableView& grid)
{
    QList<int> rows;
    if (!grid.selectionModel())
        return rows;
    for (const QModelIndex& index : grid.selectionModel()->selectedRows())
        rows << index.row() + 1;
    std::sort(rows.begin(), rows.end());
    return rows;
}

bool GotoRow(TLumDAOTable& table, int row)
{
    if (!GridHasData(table.Grid()) || !table.Recordset())
        return false;
    // Undoes the +1 of GridSelectedRows: number 3 moves to position 2.
    table.Recordset()->SetAbsolutePosition(row - 1);
    return true;
}
