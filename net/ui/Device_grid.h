#pragma once

#include "Lista_urzadzen.h"

#include <QAbstractTableModel>
#include <QSize>

class QTableView;

// One model behind the three device grids. Like the classic draw grid it
// always has at least one (blank) row under its header, and column 0 holds
// the row number.
class DeviceGridModel final : public QAbstractTableModel
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DeviceGridModel)

public:
    explicit DeviceGridModel(const ListaUrzadzen& list, QObject* parent = nullptr);

    // Re-reads the list; every grid on this model follows.
    void Refresh();

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    const ListaUrzadzen& list_;
    int shownRows_ = 0;  // list rows the views were last told about
};

// Gives a grid the classic look: four columns (40, 90, 80 and the rest of the
// client width less 42), rows the text height plus 4, whole-row selection,
// a vertical scroll bar only when needed.
void SetupDeviceGrid(QTableView* grid, DeviceGridModel* model);

// Height of one grid row for the grid's font.
int DeviceGridRowHeight(const QTableView* grid);
