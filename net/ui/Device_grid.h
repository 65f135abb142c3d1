#pragma once

#include "Lista_urzadzen.h"

#include <QAbstractTableModel>
#include <QFontMetrics>
#include <QSize>
#include <QTableView>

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
    // Rows that show a device (the blank row of an empty list not counted).
    int ListRows() const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    const ListaUrzadzen& list_;
    int shownRows_ = 0;  // list rows the views were last told about
};

// A device grid. Choosing a row with the keyboard is reported like a click,
// and the current row stays selected (and visibly so) from the first row on.
class TDeviceGrid final : public QTableView
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TDeviceGrid)

public:
    explicit TDeviceGrid(QWidget* parent = nullptr) : QTableView(parent) {}

Q_SIGNALS:
    // The current row moved by a key (arrows, page keys, Home, End).
    void rowChosenByKey(const QModelIndex& index);

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

// A device grid at `geometry` on `model`, set up as SetupDeviceGrid does.
TDeviceGrid* CreateDeviceGrid(QWidget* parent, const QRect& geometry, DeviceGridModel* model);

// Gives a grid the classic look: four columns (40, 90, 80 and the rest of the
// client width less 42), the first of them fixed (drawn like the header, never
// selected), rows the text height plus 4, whole-row selection that shows also
// while the grid has no focus, texts too long for their column elided, a
// vertical scroll bar only when needed.
void SetupDeviceGrid(QTableView* grid, DeviceGridModel* model);

// The widths of the first three columns (the fourth takes the rest): 40, 90
// and 80 as the classic grid has them, unless the font at hand needs more
// room for an address.
struct DeviceGridColumns final
{
    int number = 40;
    int name = 90;
    int ip = 80;
};
DeviceGridColumns DeviceGridColumnWidths(const QFont& font, int padding);
// Blank room a cell keeps beside its text.
int CellPadding(const QTableView* grid);

// Height of one grid row for the grid's font.
int DeviceGridRowHeight(const QTableView* grid);
