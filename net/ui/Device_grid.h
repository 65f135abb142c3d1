#pragma once

#include "Lista_urzadzen.h"

#include <QAbstractTableModel>
#include <QFontMetrics>
#include <QLabel>
#include <QSize>
#include <QSortFilterProxyModel>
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
    const ListaUrzadzen& List() const { return list_; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    const ListaUrzadzen& list_;
    int shownRows_ = 0;  // list rows the views were last told about
};

// The discoverer grid's view of the list: sorted by the column whose header
// was clicked (names as the list compares them, addresses by their numbers),
// the number column still counting 1, 2, 3 down the rows as they are shown.
// Sorting by that column gives the list's own order.
class DeviceSortModel final : public QSortFilterProxyModel
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DeviceSortModel)

public:
    explicit DeviceSortModel(DeviceGridModel* source, QObject* parent = nullptr);
    QVariant data(const QModelIndex& index, int role) const override;

protected:
    bool lessThan(const QModelIndex& left, const QModelIndex& right) const override;

private:
    const DeviceGridModel* source_;
};

// Lets a grid's header show which column it is sorted by without taking
// room from the column's name: the sort arrow goes small into the section's
// bottom right corner, and the name stays where it is without one.
void ShowSortArrowInCorner(QHeaderView* header);

// The list row a grid's index shows (through a sorted view too), or -1 for
// the blank row of an empty list.
int ListRowOf(const QModelIndex& index);

// "Drugie urządzenie odpowiada pod tą nazwą (MAC ...)" with the MAC texts of
// the other rows under row `row`'s name; empty when no other row has it.
QString ConflictText(const ListaUrzadzen& list, int row);

// Shows under or beside `grid` the exchange(s) chosen in it, whole: its
// current row as "Wybrana centrala: "NAME" (IP)", or every selected row when
// several are. A text too long for the label is cut short with an ellipsis
// and the tooltip holds it whole; with no exchange it is empty. Follows the
// grid's selection and the list from then on.
void FollowChosenRows(QLabel* label, QTableView* grid, const ListaUrzadzen& list);

// "Ostatnio widziana: 12:04:05 (3 s temu)" for an answer `ageMs` ago.
QString LastSeenText(std::uint32_t ageMs);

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
    // A context menu is asked for on `index` (the row under the mouse, or the
    // current row from the keyboard), to show at `globalPos`.
    void contextMenuWanted(const QModelIndex& index, const QPoint& globalPos);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
};

// A device grid at `geometry` on `model`, set up as SetupDeviceGrid does.
TDeviceGrid* CreateDeviceGrid(QWidget* parent, const QRect& geometry, DeviceGridModel* model);
// The same on a view of the model (`shown`, e.g. a DeviceSortModel over it).
TDeviceGrid* CreateDeviceGrid(QWidget* parent, const QRect& geometry, QAbstractItemModel* shown,
                              DeviceGridModel* model);

// Gives a grid the classic look: four columns (40, 90, 80 and the rest of the
// client width less 42), the first of them fixed (drawn like the header, never
// selected), rows the text height plus 4, whole-row selection that shows also
// while the grid has no focus, texts too long for their column elided, a
// vertical scroll bar only when needed.
void SetupDeviceGrid(QTableView* grid, DeviceGridModel* model);
void SetupDeviceGrid(QTableView* grid, QAbstractItemModel* shown, DeviceGridModel* model);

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
