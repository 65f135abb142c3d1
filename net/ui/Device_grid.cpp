#include "Device_grid.h"

#include "Discovery_reply.h"

#include <QHeaderView>
#include <QTableView>

namespace {

const char* const kHeaders[] = {"L.p.", "Nazwa centrali", "IP centrali", "MAC adres"};

} // namespace

DeviceGridModel::DeviceGridModel(const ListaUrzadzen& list, QObject* parent)
    : QAbstractTableModel(parent), list_(list), shownRows_(list.Count())
{
}

void DeviceGridModel::Refresh()
{
    const int before = std::max(shownRows_, 1);
    const int after = std::max(list_.Count(), 1);
    // Rows keep their identity only by name, so the contents are re-read
    // whole; the row count is adjusted first so selections survive a refresh
    // that does not change it.
    if (after > before) {
        beginInsertRows({}, before, after - 1);
        shownRows_ = list_.Count();
        endInsertRows();
    } else if (after < before) {
        beginRemoveRows({}, after, before - 1);
        shownRows_ = list_.Count();
        endRemoveRows();
    }
    shownRows_ = list_.Count();
    Q_EMIT dataChanged(index(0, 0), index(after - 1, columnCount() - 1));
}

int DeviceGridModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : std::max(shownRows_, 1);
}

int DeviceGridModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : 4;
}

QVariant DeviceGridModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    const int row = index.row();
    const int column = index.column();
    if (role == Qt::TextAlignmentRole) {
        return column == 0 ? QVariant(Qt::AlignHCenter | Qt::AlignTop)
                           : QVariant(Qt::AlignLeft | Qt::AlignTop);
    }
    if (role != Qt::DisplayRole && role != Qt::ToolTipRole)
        return {};
    if (row >= list_.Count() || row >= shownRows_)
        return {};  // the blank row of an empty list
    switch (column) {
    case 0:
        return role == Qt::DisplayRole ? QVariant(QString::number(row + 1)) : QVariant();
    case 1:
        return DecodeDeviceText(list_.Name(row));
    case 2:
        return list_.Ip(row);
    case 3:
        return DecodeDeviceText(list_.Mac(row));
    default:
        return {};
    }
}

QVariant DeviceGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= 4)
        return {};
    if (role == Qt::DisplayRole)
        return QString::fromUtf8(kHeaders[section]);
    if (role == Qt::TextAlignmentRole)
        return QVariant(Qt::AlignHCenter | Qt::AlignTop);
    return {};
}

Qt::ItemFlags DeviceGridModel::flags(const QModelIndex& index) const
{
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

int DeviceGridRowHeight(const QTableView* grid)
{
    return grid->fontMetrics().height() + 4;
}

void SetupDeviceGrid(QTableView* grid, DeviceGridModel* model)
{
    grid->setModel(model);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setWordWrap(false);
    grid->setTextElideMode(Qt::ElideNone);  // clipped to the cell, like the classic grid
    grid->setShowGrid(true);
    grid->setCornerButtonEnabled(false);
    grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    grid->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    grid->verticalHeader()->hide();

    const int rowHeight = DeviceGridRowHeight(grid);
    QHeaderView* rows = grid->verticalHeader();
    rows->setSectionResizeMode(QHeaderView::Fixed);
    rows->setMinimumSectionSize(rowHeight);
    rows->setDefaultSectionSize(rowHeight);

    QHeaderView* columns = grid->horizontalHeader();
    columns->setFixedHeight(rowHeight + 2);
    columns->setHighlightSections(false);
    columns->setSectionsClickable(false);
    columns->setSectionResizeMode(QHeaderView::Fixed);
    columns->setMinimumSectionSize(10);
    const int clientWidth = grid->width() - 2 * grid->frameWidth();
    grid->setColumnWidth(0, 40);
    grid->setColumnWidth(1, 90);
    grid->setColumnWidth(2, 80);
    grid->setColumnWidth(3, std::max(10, clientWidth - 90 - 80 - 42));
}
