#include "Device_grid.h"

#include "Discovery_reply.h"

#include <QBrush>
#include <QColor>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QDateTime>
#include <QGuiApplication>
#include <QHostAddress>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPainter>
#include <QPalette>
#include <QPolygon>
#include <QProxyStyle>
#include <QStyleOptionHeader>
#include <QTableView>
#include <QStyle>
#include <QtMath>
#include <QStyledItemDelegate>
#include <QTextDocument>

#include <algorithm>

namespace {

// The column titles, translated when shown.
const char* const kHeaders[] = {QT_TRANSLATE_NOOP("DeviceGridModel", "L.p."),
                                 QT_TRANSLATE_NOOP("DeviceGridModel", "Nazwa centrali"),
                                 QT_TRANSLATE_NOOP("DeviceGridModel", "IP centrali"),
                                 QT_TRANSLATE_NOOP("DeviceGridModel", "adres MAC")};

// Draws a cell's text without the blanks that pad a name to its full length:
// they are invisible anyway, and would only make a short name look too long
// for its column and end in an ellipsis.
class DeviceGridDelegate final : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QString displayText(const QVariant& value, const QLocale& locale) const override
    {
        QString text = QStyledItemDelegate::displayText(value, locale);
        while (text.endsWith(QLatin1Char(' ')))
            text.chop(1);
        return text;
    }
};

class CornerArrowStyle final : public QProxyStyle
{
public:
    using QProxyStyle::QProxyStyle;

    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override
    {
        const auto* header = qstyleoption_cast<const QStyleOptionHeader*>(option);
        if (element != CE_Header || header == nullptr || header->sortIndicator == QStyleOptionHeader::None) {
            QProxyStyle::drawControl(element, option, painter, widget);
            return;
        }
        QStyleOptionHeader plain = *header;
        plain.sortIndicator = QStyleOptionHeader::None;
        QProxyStyle::drawControl(CE_Header, &plain, painter, widget);
        // Up for ascending (the header calls that SortDown), down for descending.
        const bool ascending = header->sortIndicator == QStyleOptionHeader::SortDown;
        const int x = header->rect.right() - 5;
        const int y = header->rect.bottom() - 5;
        QPolygon arrow;
        if (ascending)
            arrow << QPoint(x - 3, y + 3) << QPoint(x + 3, y + 3) << QPoint(x, y);
        else
            arrow << QPoint(x - 3, y) << QPoint(x + 3, y) << QPoint(x, y + 3);
        painter->save();
        // The header's own drawing may leave an empty clip behind.
        painter->setClipRect(header->rect);
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(Qt::NoPen);
        painter->setBrush(header->palette.color(QPalette::WindowText));
        painter->drawPolygon(arrow);
        painter->restore();
    }
};

} // namespace

void ShowSortArrowInCorner(QHeaderView* header)
{
    auto* style = new CornerArrowStyle;
    style->setParent(header);  // a widget does not own the style it is given
    header->setStyle(style);
}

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

int DeviceGridModel::ListRows() const
{
    return std::min(shownRows_, list_.Count());
}

int DeviceGridModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : std::max(shownRows_, 1);
}

int DeviceGridModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : 4;
}

namespace {

// A row whose name another device answers to is marked in the number column
// (never selected, so the mark shows on the chosen row too) and tinted.
QString RowNumberText(int number, bool conflict)
{
    return conflict ? QString::number(number) + QLatin1Char('!') : QString::number(number);
}

const QColor kConflictTint(0xFF, 0xE0, 0xE0);
const QColor kConflictMark(0xB0, 0x00, 0x00);

} // namespace

QString ConflictText(const ListaUrzadzen& list, int row)
{
    QStringList others;
    for (int i = row - 1; i >= 0 && list.Name(i) == list.Name(row); --i)
        others.prepend(DecodeDeviceText(list.Mac(i)));
    for (int i = row + 1; i < list.Count() && list.Name(i) == list.Name(row); ++i)
        others << DecodeDeviceText(list.Mac(i));
    if (others.isEmpty())
        return {};
    return QCoreApplication::translate("DeviceGridModel", "Drugie urządzenie odpowiada pod tą nazwą (MAC %1)")
        .arg(others.join(QStringLiteral(", ")));
}

namespace {

void ShowChosenRows(QLabel* label, const QTableView* grid, const ListaUrzadzen& list)
{
    QList<int> rows;
    if (const QItemSelectionModel* selection = grid->selectionModel(); selection != nullptr) {
        for (const QModelIndex& index : selection->selectedRows())
            if (const int row = ListRowOf(index); row >= 0)
                rows << row;
        if (rows.size() < 2) {
            rows.clear();
            const QModelIndex current = grid->currentIndex();
            // With no current row yet the first one is the one meant.
            const int row = ListRowOf(current.isValid() ? current : grid->model()->index(0, 1));
            if (row >= 0)
                rows << row;
        }
    }
    std::sort(rows.begin(), rows.end());
    if (rows.isEmpty() || rows.last() >= list.Count()) {
        label->clear();
        label->setToolTip(QString());
        return;
    }
    const auto shown = [&](int row) {
        // The blanks that pad a name to its field are not part of it.
        QString name = DecodeDeviceText(list.Name(row));
        while (name.endsWith(QLatin1Char(' ')))
            name.chop(1);
        return QStringLiteral("\"%1\" (%2)").arg(name, list.Ip(row));
    };
    QString text;
    if (rows.size() == 1) {
        text = QCoreApplication::translate("DeviceGridModel", "Wybrana centrala: %1").arg(shown(rows.first()));
    } else {
        QStringList all;
        for (const int row : rows)
            all << shown(row);
        text = QCoreApplication::translate("DeviceGridModel", "Wybrane centrale: %1").arg(all.join(QStringLiteral(", ")));
    }
    const QFontMetrics metrics(label->font());
    const QRect room = label->contentsRect();
    const int flags = int(label->alignment()) | (label->wordWrap() ? Qt::TextWordWrap : 0);
    if (room.contains(metrics.boundingRect(room, flags, text))) {
        label->setText(text);
        label->setToolTip(QString());
    } else {
        label->setText(metrics.elidedText(text, Qt::ElideRight, room.width()));
        // A tooltip reads markup: the name stays plain text there too.
        label->setToolTip(Qt::convertFromPlainText(text, Qt::WhiteSpaceNoWrap));
    }
}

} // namespace

void FollowChosenRows(QLabel* label, QTableView* grid, const ListaUrzadzen& list)
{
    label->setTextFormat(Qt::PlainText);
    const auto show = [label, grid, &list] { ShowChosenRows(label, grid, list); };
    QAbstractItemModel* model = grid->model();
    QObject::connect(grid->selectionModel(), &QItemSelectionModel::selectionChanged, label, show);
    QObject::connect(grid->selectionModel(), &QItemSelectionModel::currentChanged, label, show);
    QObject::connect(model, &QAbstractItemModel::dataChanged, label, show);
    QObject::connect(model, &QAbstractItemModel::layoutChanged, label, show);
    QObject::connect(model, &QAbstractItemModel::modelReset, label, show);
    QObject::connect(model, &QAbstractItemModel::rowsInserted, label, show);
    QObject::connect(model, &QAbstractItemModel::rowsRemoved, label, show);
    show();
}

QVariant DeviceGridModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    const int row = index.row();
    const int column = index.column();
    const bool listRow = row < list_.Count() && row < shownRows_;
    const bool conflict = listRow && list_.Conflict(row);
    if (role == Qt::TextAlignmentRole) {
        return column == 0 ? QVariant(Qt::AlignHCenter | Qt::AlignTop)
                           : QVariant(Qt::AlignLeft | Qt::AlignTop);
    }
    // The number column is a fixed column: it looks like the header.
    if (column == 0 && role == Qt::BackgroundRole)
        return QGuiApplication::palette().brush(QPalette::Button);
    if (column == 0 && role == Qt::ForegroundRole)
        return conflict ? QBrush(kConflictMark) : QGuiApplication::palette().brush(QPalette::ButtonText);
    if (conflict && role == Qt::BackgroundRole)
        return QBrush(kConflictTint);
    if (conflict && role == Qt::ForegroundRole)
        return QBrush(kConflictMark);
    if (role != Qt::DisplayRole && role != Qt::ToolTipRole)
        return {};
    if (!listRow)
        return {};  // the blank row of an empty list
    // Every cell's tooltip tells when the exchange last answered, and whether
    // another device answers under the same name.
    QString seen;
    if (role == Qt::ToolTipRole) {
        seen = LastSeenText(list_.AgeMs(row));
        if (conflict)
            seen.prepend(ConflictText(list_, row) + QLatin1Char('\n'));
    }
    QString text;
    switch (column) {
    case 0:
        return role == Qt::DisplayRole ? RowNumberText(row + 1, conflict)
                                       : Qt::convertFromPlainText(seen, Qt::WhiteSpaceNoWrap);
    case 1:
        text = DecodeDeviceText(list_.Name(row));
        break;
    case 2:
        text = list_.Ip(row);
        break;
    case 3:
        text = DecodeDeviceText(list_.Mac(row));
        break;
    default:
        return {};
    }
    // Names come from the network: a tooltip would take markup in them for
    // rich text, so it gets the text already converted. Its first line holds
    // the whole text of a cell too narrow for it.
    if (role != Qt::ToolTipRole)
        return text;
    while (text.endsWith(QLatin1Char(' ')))
        text.chop(1);
    return Qt::convertFromPlainText(text + QLatin1Char('\n') + seen, Qt::WhiteSpaceNoWrap);
}

QVariant DeviceGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= 4)
        return {};
    if (role == Qt::DisplayRole)
        return tr(kHeaders[section]);
    if (role == Qt::TextAlignmentRole)
        return QVariant(Qt::AlignHCenter | Qt::AlignTop);
    return {};
}

Qt::ItemFlags DeviceGridModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    // Neither the fixed column nor the blank row of an empty list is selected.
    if (index.column() == 0 || index.row() >= list_.Count())
        return Qt::ItemIsEnabled;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

QString LastSeenText(std::uint32_t ageMs)
{
    const QDateTime at = QDateTime::currentDateTime().addMSecs(-static_cast<qint64>(ageMs));
    return QCoreApplication::translate("DeviceGridModel", "Ostatnio widziana: %1 (%2 s temu)")
        .arg(at.toString(QStringLiteral("HH:mm:ss")))
        .arg(ageMs / 1000);
}

DeviceSortModel::DeviceSortModel(DeviceGridModel* source, QObject* parent)
    : QSortFilterProxyModel(parent), source_(source)
{
    setSourceModel(source);
}

QVariant DeviceSortModel::data(const QModelIndex& index, int role) const
{
    if (index.isValid() && index.column() == 0 && role == Qt::DisplayRole) {
        const int row = ListRowOf(index);
        return row < 0 ? QVariant() : QVariant(RowNumberText(index.row() + 1, source_->List().Conflict(row)));
    }
    return QSortFilterProxyModel::data(index, role);
}

bool DeviceSortModel::lessThan(const QModelIndex& left, const QModelIndex& right) const
{
    const ListaUrzadzen& list = source_->List();
    const int a = left.row();
    const int b = right.row();
    if (a >= source_->ListRows() || b >= source_->ListRows())
        return a < b;
    int order = 0;
    switch (left.column()) {
    case 1:
        order = ListaUrzadzen::CompareNames(list.Name(a), list.Name(b));
        break;
    case 2: {
        const quint32 x = QHostAddress(list.Ip(a)).toIPv4Address();
        const quint32 y = QHostAddress(list.Ip(b)).toIPv4Address();
        order = x == y ? 0 : (x < y ? -1 : 1);
        break;
    }
    case 3:
        order = ListaUrzadzen::CompareNames(list.Mac(a), list.Mac(b));
        break;
    default:
        break;
    }
    // Equal keys keep the list's order.
    return order != 0 ? order < 0 : a < b;
}

int ListRowOf(const QModelIndex& index)
{
    QModelIndex at = index;
    while (const auto* proxy = qobject_cast<const QAbstractProxyModel*>(at.model()))
        at = proxy->mapToSource(at);
    const auto* model = qobject_cast<const DeviceGridModel*>(at.model());
    if (model == nullptr || !at.isValid() || at.row() >= model->ListRows())
        return -1;
    return at.row();
}

void TDeviceGrid::contextMenuEvent(QContextMenuEvent* event)
{
    QModelIndex index;
    QPoint at = event->globalPos();
    if (event->reason() == QContextMenuEvent::Mouse) {
        index = indexAt(event->pos());  // the viewport's events come in its coordinates
    } else {
        index = currentIndex();
        at = viewport()->mapToGlobal(visualRect(index).center());
    }
    event->accept();
    if (index.isValid())
        Q_EMIT contextMenuWanted(index, at);
}

void TDeviceGrid::keyPressEvent(QKeyEvent* event)
{
    const QModelIndex before = currentIndex();
    const bool choose = event->key() == Qt::Key_Space || event->key() == Qt::Key_Return
                        || event->key() == Qt::Key_Enter;
    if (choose)
        event->accept();
    else
        QTableView::keyPressEvent(event);
    const QModelIndex after = currentIndex();
    if (after.isValid() && after.row() < model()->rowCount() && (choose || after.row() != before.row()))
        Q_EMIT rowChosenByKey(after);
}

TDeviceGrid* CreateDeviceGrid(QWidget* parent, const QRect& geometry, DeviceGridModel* model)
{
    return CreateDeviceGrid(parent, geometry, model, model);
}

TDeviceGrid* CreateDeviceGrid(QWidget* parent, const QRect& geometry, QAbstractItemModel* shown,
                              DeviceGridModel* model)
{
    auto* grid = new TDeviceGrid(parent);
    grid->setGeometry(geometry);
    SetupDeviceGrid(grid, shown, model);
    return grid;
}

int CellPadding(const QTableView* grid)
{
    // The style's text margin on both sides, and the grid line.
    return 2 * (grid->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, grid) + 1) + (grid->showGrid() ? 1 : 0);
}

DeviceGridColumns DeviceGridColumnWidths(const QFont& font, int padding)
{
    DeviceGridColumns widths;
    // An address is never cut short: in a font wider than the classic one
    // the address column takes what the widest address needs, from the
    // number column's spare room (it holds a header of four characters and
    // small numbers).
    const QFontMetricsF metrics(font);  // glyph advances are fractional
    const int ipNeeds = qCeil(metrics.horizontalAdvance(QStringLiteral("255.255.255.255"))) + padding;
    if (ipNeeds > widths.ip) {
        const int numberNeeds = qCeil(metrics.horizontalAdvance(QStringLiteral("L.p."))) + padding;
        widths.number = std::max(numberNeeds, widths.number - (ipNeeds - widths.ip));
        widths.ip = ipNeeds;
    }
    return widths;
}

int DeviceGridRowHeight(const QTableView* grid)
{
    return grid->fontMetrics().height() + 4;
}

void SetupDeviceGrid(QTableView* grid, DeviceGridModel* model)
{
    SetupDeviceGrid(grid, model, model);
}

void SetupDeviceGrid(QTableView* grid, QAbstractItemModel* shown, DeviceGridModel* model)
{
    grid->setModel(shown);
    grid->setItemDelegate(new DeviceGridDelegate(grid));
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setWordWrap(false);
    // A name longer than its column ends in an ellipsis; the tooltip holds it whole.
    grid->setTextElideMode(Qt::ElideRight);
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
    const DeviceGridColumns widths = DeviceGridColumnWidths(grid->font(), CellPadding(grid));
    grid->setColumnWidth(0, widths.number);
    grid->setColumnWidth(1, widths.name);
    grid->setColumnWidth(2, widths.ip);
    grid->setColumnWidth(3, std::max(10, clientWidth - widths.name - widths.ip - widths.number - 2));

    // The grid acts on its current row, so that row shows as selected also
    // while another control has the focus.
    QPalette palette = grid->palette();
    for (const QPalette::ColorRole role : {QPalette::Highlight, QPalette::HighlightedText})
        palette.setBrush(QPalette::Inactive, role, palette.brush(QPalette::Active, role));
    grid->setPalette(palette);

    // From the first row on there is a current row, and it is selected; when
    // rows go, the row that takes its place is.
    const auto keepCurrentRow = [grid, shown, model] {
        const int rows = model->ListRows();
        if (rows == 0)
            return;
        const QModelIndex current = grid->currentIndex();
        const int row = current.isValid() ? std::min(current.row(), rows - 1) : 0;
        if (!current.isValid() || current.row() != row || !grid->selectionModel()->isRowSelected(row, {}))
            grid->setCurrentIndex(shown->index(row, 1));
    };
    QObject::connect(shown, &QAbstractItemModel::rowsInserted, grid, keepCurrentRow);
    QObject::connect(shown, &QAbstractItemModel::rowsRemoved, grid, keepCurrentRow);
    QObject::connect(shown, &QAbstractItemModel::dataChanged, grid, keepCurrentRow);
    QObject::connect(shown, &QAbstractItemModel::modelReset, grid, keepCurrentRow);
    QObject::connect(shown, &QAbstractItemModel::layoutChanged, grid, keepCurrentRow);
    keepCurrentRow();
}
