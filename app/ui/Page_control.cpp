/*
 * Lays out, paints and drives a strip of tabs above a stack of pages. Relayout is the one place
 * that computes the tab rectangles, the number of rows and the page area; painting and mouse
 * handling only read them, so whatever changes the captions, the font, the size or the current tab
 * has to run it. Mouse and keyboard go through RequestIndex, which may be refused by onChanging,
 * and then through setCurrentIndex, which code calls directly. An index in tabs_ and in the stack
 * means the same page, as addTab appends to both.
 */
#include "Page_control.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QStackedWidget>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFocusRect>
#include <qdrawutil.h>

#include <algorithm>

namespace {

constexpr int kTabPadding = 8;   // blank on each side of a caption
constexpr int kPageMargin = 2;   // between the frame and the page

} // namespace

TPageControl::TPageControl(QWidget* parent) : QWidget(parent), stack_(new QStackedWidget(this))
{
    // The strip takes the focus from the Tab key but not from a click.
    setFocusPolicy(Qt::TabFocus);
    // Without tracking, move events would come only while a button is held, and the pointing hand
    // would not show.
    setMouseTracking(true);
}

int TPageControl::addTab(QWidget* page, const QString& caption)
{
    tabs_.push_back(Tab{caption, {}, 0});
    stack_->addWidget(page);
    // The first page becomes the current one without currentChanged being emitted.
    if (current_ < 0) {
        current_ = 0;
        stack_->setCurrentIndex(0);
    }
    Relayout();
    return count() - 1;
}

QString TPageControl::tabText(int index) const
{
    return index >= 0 && index < count() ? tabs_[static_cast<size_t>(index)].caption : QString();
}

QWidget* TPageControl::widget(int index) const
{
    return stack_->widget(index);
}

int TPageControl::indexOf(const QWidget* page) const
{
    return stack_->indexOf(const_cast<QWidget*>(page));
}

void TPageControl::setCurrentIndex(int index)
{
    // An index of -1, which indexOf gives for a page that is not in the stack, ends here, so
    // setCurrentWidget ignores such a page.
    if (index < 0 || index >= count() || index == current_)
        return;
    current_ = index;
    stack_->setCurrentIndex(index);
    // The rows may change order, since the row of the new current tab moves next to the page.
    Relayout();
    Q_EMIT currentChanged(index);
}

void TPageControl::RequestIndex(int index)
{
    // The same test as in setCurrentIndex, made first so that onChanging is not asked when nothing
    // would change.
    if (index < 0 || index >= count() || index == current_)
        return;
    if (onChanging && !onChanging())
        return;
    setCurrentIndex(index);
}

QRect TPageControl::tabRect(int index) const
{
    return index >= 0 && index < count() ? tabs_[static_cast<size_t>(index)].rect : QRect();
}

int TPageControl::TabHeight() const
{
    return fontMetrics().height() + 7;
}

void TPageControl::Relayout()
{
    // Fill rows greedily, then stretch each row's tabs over the full width.
    const int width = std::max(1, this->width() - 4);
    std::vector<std::vector<int>> rows(1);
    int used = 0;
    for (int i = 0; i < count(); ++i) {
        const int w = fontMetrics().horizontalAdvance(tabs_[static_cast<size_t>(i)].caption) + 2 * kTabPadding;
        // In a width of 300, captions needing 120, 110 and 100 break before the third: 230 + 100
        // is more than 300. The check for an empty row lets a caption wider than the strip have a
        // row to itself instead of leaving a blank one before it.
        if (!rows.back().empty() && used + w > width) {
            rows.emplace_back();
            used = 0;
        }
        rows.back().push_back(i);
        used += w;
    }
    rows_ = static_cast<int>(rows.size());
    // The row holding the current page goes next to the page.
    const auto currentRow = std::find_if(rows.begin(), rows.end(), [&](const std::vector<int>& row) {
        return std::find(row.begin(), row.end(), current_) != row.end();
    });
    // The rotation keeps the rows' cyclic order: with the current tab in row 1 of 0, 1, 2 they
    // become 2, 0, 1. With no tabs yet no row matches and nothing moves.
    if (currentRow != rows.end())
        std::rotate(rows.begin(), currentRow + 1, rows.end());

    const int height = TabHeight();
    for (int r = 0; r < rows_; ++r) {
        const std::vector<int>& row = rows[static_cast<size_t>(r)];
        int natural = 0;
        for (int i : row)
            natural += fontMetrics().horizontalAdvance(tabs_[static_cast<size_t>(i)].caption) + 2 * kTabPadding;
        const bool stretch = rows_ > 1;
        int x = 2;
        for (size_t k = 0; k < row.size(); ++k) {
            Tab& tab = tabs_[static_cast<size_t>(row[k])];
            int w = fontMetrics().horizontalAdvance(tab.caption) + 2 * kTabPadding;
            // Each tab gets a share in proportion to its natural width, and the last one takes
            // what is left, so integer division leaves no gap. For a width of 300 and natural
            // widths 100 and 150, the first gets 100 * 300 / 250 = 120 and the last 300 + 2 - 122
            // = 180.
            if (stretch)
                w = k + 1 == row.size() ? width + 2 - x : w * width / std::max(1, natural);
            // Rows advance by two pixels less than a tab's height, so neighbouring rows overlap
            // slightly.
            tab.rect = QRect(x, 2 + r * (height - 2), w, height);
            tab.row = r;
            x += w;
        }
    }
    const int top = 2 + rows_ * (height - 2);
    stack_->setGeometry(kPageMargin + 1, top + kPageMargin, this->width() - 2 * (kPageMargin + 1),
                        this->height() - top - 2 * kPageMargin - 1);
    update();
}

void TPageControl::paintEvent(QPaintEvent*)
{
    // Drawn by hand in the classic raised look: the platform styles have no
    // multi-row tab strip and draw a lone tab shape in odd ways.
    QPainter painter(this);
    const QPalette& pal = palette();
    // Must stay the same formula as `top` in Relayout, or the frame and the page inside it drift
    // apart.
    const int top = 2 + rows_ * (TabHeight() - 2);
    const QRect pane(0, top, width(), height() - top);
    qDrawWinPanel(&painter, pane, pal, false, &pal.window());

    auto drawTab = [&](int i) {
        const Tab& tab = tabs_[static_cast<size_t>(i)];
        const bool selected = i == current_;
        // The current tab stands out: wider, taller and merged with the page.
        const QRect r = selected ? tab.rect.adjusted(-2, -2, 2, 1) : tab.rect.adjusted(0, 0, 0, -1);
        painter.fillRect(r.adjusted(1, 1, -1, 0), selected ? pal.window() : pal.button());
        painter.setPen(pal.color(QPalette::Light));
        painter.drawLine(r.left(), r.bottom(), r.left(), r.top() + 2);
        painter.drawLine(r.left() + 2, r.top(), r.right() - 2, r.top());
        painter.drawPoint(r.left() + 1, r.top() + 1);
        painter.setPen(pal.color(QPalette::Dark));
        painter.drawLine(r.right() - 1, r.top() + 2, r.right() - 1, r.bottom());
        painter.setPen(pal.color(QPalette::Shadow));
        painter.drawLine(r.right(), r.top() + 2, r.right(), r.bottom());
        painter.drawPoint(r.right() - 1, r.top() + 1);
        painter.setPen(pal.color(isEnabled() ? QPalette::WindowText : QPalette::Mid));
        painter.drawText(tab.rect, Qt::AlignCenter | Qt::TextSingleLine, tab.caption);
        if (selected && hasFocus()) {
            QStyleOptionFocusRect focus;
            focus.initFrom(this);
            focus.rect = painter.boundingRect(tab.rect, Qt::AlignCenter, tab.caption).adjusted(-2, 0, 2, 0);
            style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &painter, this);
        }
    };
    // The current tab goes last: its enlarged rectangle reaches over its neighbours and over the
    // top edge of the pane.
    for (int i = 0; i < count(); ++i) {
        if (i != current_)
            drawTab(i);
    }
    if (current_ >= 0)
        drawTab(current_);
}

void TPageControl::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    for (int i = 0; i < count(); ++i) {
        // Where two rows overlap, the tab with the lower index wins.
        if (tabs_[static_cast<size_t>(i)].rect.contains(event->position().toPoint())) {
            RequestIndex(i);
            return;
        }
    }
}

void TPageControl::mouseMoveEvent(QMouseEvent* event)
{
    bool overTab = false;
    for (const Tab& tab : tabs_)
        overTab = overTab || tab.rect.contains(event->position().toPoint());
    setCursor(overTab ? Qt::PointingHandCursor : Qt::ArrowCursor);
    update();
}

void TPageControl::keyPressEvent(QKeyEvent* event)
{
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    // Both directions wrap round: with 4 tabs, left from 0 gives (0 + 4 - 1) % 4 = 3. The lower
    // limit of 1 avoids a division by zero without tabs, and RequestIndex then drops the result.
    if (event->key() == Qt::Key_Right || (ctrl && event->key() == Qt::Key_PageDown))
        RequestIndex((current_ + 1) % std::max(1, count()));
    else if (event->key() == Qt::Key_Left || (ctrl && event->key() == Qt::Key_PageUp))
        RequestIndex((current_ + count() - 1) % std::max(1, count()));
    else
        QWidget::keyPressEvent(event);
}

void TPageControl::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    Relayout();
}

void TPageControl::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // Caption widths and the tab height come from the font metrics, so the stored rectangles are
    // out of date after either change.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        Relayout();
}
