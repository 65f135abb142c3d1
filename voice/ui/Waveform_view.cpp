/*
 * Draws a message's peak envelope and turns mouse and key input into requests to move one of its
 * two markers. XAt and MsAt convert between milliseconds and pixels, both over the Area inside the
 * border. The setters store state and ask for a repaint; the envelope picture is cached in image_,
 * dropped on a new envelope or size, and rebuilt by the next paint. Input handlers never change
 * the markers themselves: they emit a signal, and the owner answers with SetMarkers.
 */
#include "Waveform_view.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionFocusRect>

#include <algorithm>
#include <cmath>

namespace {

// A handle is caught within this many pixels of its line.
constexpr int kGrip = 5;

} // namespace

TWaveformView::TWaveformView(QWidget* parent) : QWidget(parent)
{
    // Focus by Tab and by click is what lets the arrow keys reach keyPressEvent.
    setFocusPolicy(Qt::StrongFocus);
    // With this attribute Qt does not clear the background, so paintEvent has to fill the whole
    // rectangle each time.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setToolTip(tr("Przeciągnij znaczniki myszą albo przesuwaj je strzałkami (z Shift o 1000 ms); "
                  "Home i End wybierają znacznik"));
}

void TWaveformView::SetEnvelope(std::shared_ptr<const WaveEnvelope> envelope)
{
    envelope_ = std::move(envelope);
    // A null image is the sign for paintEvent to build a new one.
    image_ = QImage();
    update();
}

void TWaveformView::SetLength(std::uint32_t ms)
{
    if (length_ == ms)
        return;
    // The image is kept: the envelope fills the full width whatever the length, and only the
    // positions of markers and cursor depend on it.
    length_ = ms;
    update();
}

void TWaveformView::SetMarkers(qint64 startMs, qint64 endMs)
{
    if (start_ == startMs && end_ == endMs)
        return;
    start_ = startMs;
    end_ = endMs;
    update();
}

void TWaveformView::SetPlayCursor(qint64 ms)
{
    if (cursor_ == ms)
        return;
    cursor_ = ms;
    update();
}

QRect TWaveformView::Area() const
{
    // One pixel on each side is left for the border that paintEvent draws.
    return rect().adjusted(1, 1, -1, -1);
}

int TWaveformView::XAt(qint64 ms) const
{
    const QRect area = Area();
    if (length_ == 0)
        return area.left();
    // Adding half the length rounds to the nearest pixel. With an area 101 wide from x = 1 and a
    // length of 5000, 1275 ms gives (127500 + 2500) / 5000 = 26, so x = 27. The clamp keeps a
    // marker outside the message at its edge, and 64 bits hold the product.
    const qint64 clamped = std::clamp<qint64>(ms, 0, length_);
    return area.left() + int((clamped * (area.width() - 1) + length_ / 2) / length_);
}

qint64 TWaveformView::MsAt(int x) const
{
    const QRect area = Area();
    // Also keeps the division below from dividing by zero.
    if (area.width() <= 1)
        return 0;
    const qint64 offset = std::clamp(x - area.left(), 0, area.width() - 1);
    // The inverse of XAt, but only to the pixel: in the same example x = 27 gives 1300 ms, not
    // 1275, since one pixel covers 50 ms. Finer positions need the keys or the boxes.
    return (offset * length_ + (area.width() - 1) / 2) / (area.width() - 1);
}

void TWaveformView::resizeEvent(QResizeEvent* event)
{
    image_ = QImage();
    QWidget::resizeEvent(event);
}

void TWaveformView::BuildImage()
{
    const QRect area = Area();
    // At least one pixel, because an empty image would be null and paintEvent would build it again
    // on each repaint.
    image_ = QImage(area.size().expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
    image_.fill(Qt::transparent);
    ++imageBuilds_;
    // Without an envelope the transparent image stays cached until SetEnvelope drops it.
    if (!envelope_ || envelope_->Columns() == 0)
        return;
    QPainter painter(&image_);
    painter.setPen(palette().color(QPalette::Text));
    const int width = image_.width();
    const int height = image_.height();
    const double middle = (height - 1) / 2.0;
    const int columns = envelope_->Columns();
    for (int x = 0; x < width; ++x) {
        // Each pixel covers columns first up to, not including, last. With 1000 columns on 300
        // pixels, x = 1 takes columns 3 to 5; with 100 columns, the max() makes it take column 0
        // instead of none.
        const int first = int(qint64(x) * columns / width);
        const int last = std::max(first + 1, int(qint64(x + 1) * columns / width));
        // The limits start reversed so that the first column replaces both.
        int low = 32767, high = -32767;
        for (int c = first; c < last && c < columns; ++c) {
            low = std::min(low, int(envelope_->low[static_cast<std::size_t>(c)]));
            high = std::max(high, int(envelope_->high[static_cast<std::size_t>(c)]));
        }
        // With 48 rows the middle is 23.5: a peak of 32767 lands on row 0 and one of -32767 on row
        // 47.
        const int top = int(std::lround(middle - high * middle / 32767.0));
        const int bottom = int(std::lround(middle - low * middle / 32767.0));
        painter.drawLine(x, top, x, std::max(top, bottom));
    }
}

void TWaveformView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QRect area = Area();
    painter.fillRect(rect(), palette().color(QPalette::Base));
    // The kept range, shaded.
    if (length_ > 0 && end_ > start_) {
        QColor kept = palette().color(QPalette::Highlight);
        kept.setAlpha(60);
        painter.fillRect(QRect(QPoint(XAt(start_), area.top()), QPoint(XAt(end_), area.bottom())), kept);
    }
    painter.setPen(palette().color(QPalette::Mid));
    painter.drawLine(area.left(), area.center().y(), area.right(), area.center().y());
    // Drawn after the shading and the centre line, which show through its transparent parts, and
    // before the handles, which must stay on top.
    if (image_.isNull())
        BuildImage();
    painter.drawImage(area.topLeft(), image_);

    if (length_ > 0) {
        // End is painted second, so it covers Start where both share a pixel.
        for (const Handle handle : {Handle::Start, Handle::End}) {
            const int x = XAt(handle == Handle::Start ? start_ : end_);
            const bool active = handle == active_ && hasFocus();
            QColor colour = handle == Handle::Start ? QColor(0, 128, 0) : QColor(192, 0, 0);
            painter.setPen(QPen(colour, active ? 2 : 1));
            painter.drawLine(x, area.top(), x, area.bottom());
            // A grip at the top, pointing into the kept range.
            const int d = handle == Handle::Start ? 1 : -1;
            const QPoint grip[] = {{x, area.top()}, {x + 6 * d, area.top()}, {x, area.top() + 6}};
            painter.setBrush(colour);
            painter.drawPolygon(grip, 3);
        }
        if (cursor_ >= 0) {
            painter.setPen(QPen(palette().color(QPalette::Highlight), 1));
            const int x = XAt(cursor_);
            painter.drawLine(x, area.top(), x, area.bottom());
        }
    }
    painter.setPen(palette().color(QPalette::Mid));
    // The grips leave a coloured brush behind; without this reset drawRect would fill the whole
    // view with it.
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
    if (hasFocus()) {
        QStyleOptionFocusRect option;
        option.initFrom(this);
        option.rect = rect().adjusted(2, 2, -2, -2);
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, this);
    }
}

void TWaveformView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || length_ == 0) {
        QWidget::mousePressEvent(event);
        return;
    }
    // Beside both handles the nearer one is taken, and a tie goes to End: with handles at 100 and
    // 200, a click at 120 picks Start and one at 150 picks End.
    const int x = event->position().toPoint().x();
    const int startX = XAt(start_);
    const int endX = XAt(end_);
    // The handle under the pointer; otherwise the nearer one jumps there.
    // When both sit together, the side of the click decides.
    if (std::abs(x - startX) <= kGrip && std::abs(x - endX) <= kGrip)
        active_ = x < startX ? Handle::Start : (x > endX ? Handle::End : active_);
    else if (std::abs(x - startX) <= kGrip)
        active_ = Handle::Start;
    else if (std::abs(x - endX) <= kGrip)
        active_ = Handle::End;
    else
        active_ = std::abs(x - startX) < std::abs(x - endX) ? Handle::Start : Handle::End;
    dragging_ = true;
    update();
    // The press itself already reports a position, so a click without a drag moves the handle to
    // the pointer.
    Q_EMIT handleDragged(active_, MsAt(x));
}

void TWaveformView::mouseMoveEvent(QMouseEvent* event)
{
    if (!dragging_) {
        const int x = event->position().toPoint().x();
        const bool onHandle = length_ > 0
                              && (std::abs(x - XAt(start_)) <= kGrip || std::abs(x - XAt(end_)) <= kGrip);
        setCursor(onHandle ? Qt::SizeHorCursor : Qt::ArrowCursor);
        return;
    }
    // Qt keeps sending moves here while the button is held, even outside the view; MsAt clamps
    // them to the ends of the message.
    Q_EMIT handleDragged(active_, MsAt(event->position().toPoint().x()));
}

void TWaveformView::mouseReleaseEvent(QMouseEvent* event)
{
    // Releasing another button does not end the drag.
    if (event->button() == Qt::LeftButton)
        dragging_ = false;
    QWidget::mouseReleaseEvent(event);
}

void TWaveformView::keyPressEvent(QKeyEvent* event)
{
    const bool large = event->modifiers() & Qt::ShiftModifier;
    int step = 0;
    switch (event->key()) {
    case Qt::Key_Left: step = large ? -kLargeStepMs : -kSmallStepMs; break;
    case Qt::Key_Right: step = large ? kLargeStepMs : kSmallStepMs; break;
    case Qt::Key_PageDown: step = -kLargeStepMs; break;
    case Qt::Key_PageUp: step = kLargeStepMs; break;
    // Home and End only choose the handle for the next step; they return before the signal, so no
    // marker moves.
    case Qt::Key_Home:
        active_ = Handle::Start;
        update();
        return;
    case Qt::Key_End:
        active_ = Handle::End;
        update();
        return;
    default: QWidget::keyPressEvent(event); return;
    }
    Q_EMIT handleStepped(active_, step);
}
