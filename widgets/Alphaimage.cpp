#include "Alphaimage.h"

#include <QEvent>
#include <QPaintEngine>
#include <QPainter>

#include <algorithm>

namespace {

QColor FromColorValue(std::uint32_t rgb)
{
    return QColor(static_cast<int>(rgb & 0xFF), static_cast<int>((rgb >> 8) & 0xFF),
                  static_cast<int>((rgb >> 16) & 0xFF));
}

// The icon as an image with its own alpha; its bytes are already blue, green,
// red, alpha, only bottom-up.
QImage IconImage(const TAlphaImageList& list, int index)
{
    const uchar* header = list.GetBmpHeader(index);
    const QPoint size = list.GetIconSize(index);
    if (header == nullptr || size.x() <= 0 || size.y() <= 0)
        return {};
    return QImage(header + 40, size.x(), size.y(), 4 * size.x(), QImage::Format_ARGB32).mirrored();
}

} // namespace

TAlphaImage::TAlphaImage(QWidget* parent) : QWidget(parent)
{
    resize(50, 50);
    FTimer.setInterval(FInterval);
    connect(&FTimer, &QTimer::timeout, this, &TAlphaImage::OnTimer);
}

void TAlphaImage::SetAlphaImageList(TAlphaImageList* list)
{
    FAlphaImageList = list;
    if (list == nullptr || FIconIndex >= list->IconsCount())
        FIconIndex = -1;
    update();
}

void TAlphaImage::SetIconIndex(int index)
{
    if (FAlphaImageList == nullptr)
        return;
    if (index < FAlphaImageList->IconsCount()) {
        FIconIndex = std::max(index, -1);
        if (FAutoSize)
            SetUpSize();
    }
    update();
}

void TAlphaImage::SetAutoSize(bool autoSize)
{
    FAutoSize = autoSize;
    FCenter = false;
    if (FIconIndex != -1 && autoSize)
        SetUpSize();
}

void TAlphaImage::SetCenter(bool center)
{
    FCenter = center;
    FAutoSize = false;
    FShells = false;
    update();
}

void TAlphaImage::SetShells(bool shells)
{
    FShells = shells;
    FCenter = false;
    update();
}

void TAlphaImage::SetTransparent(bool transparent)
{
    FTransparent = transparent;
    update();
}

void TAlphaImage::SetInterval(int ms)
{
    FInterval = std::max(ms, 0);
    FTimer.setInterval(FInterval);
    StartOrStopTimer();
}

void TAlphaImage::SetStartFrame(int index)
{
    if (index >= FEndFrame || FAlphaImageList == nullptr || index >= FAlphaImageList->IconsCount())
        return;
    FStartFrame = std::max(index, -1);
}

void TAlphaImage::SetEndFrame(int index)
{
    if (index <= FStartFrame || FAlphaImageList == nullptr || index >= FAlphaImageList->IconsCount())
        return;
    FEndFrame = std::max(index, -1);
}

void TAlphaImage::SetAnimate(bool animate)
{
    FAnimate = animate;
    StartOrStopTimer();
    if (animate) {
        if (FFrame < FStartFrame || FFrame > FEndFrame)
            FFrame = FStartFrame;
        update();
    } else {
        SetIconIndex(FIconIndex);
    }
}

void TAlphaImage::StartOrStopTimer()
{
    // Qt fires a zero interval on every pass of the event loop; here it means
    // no ticks at all. Off screen (another page, another tab, a minimised
    // window) nobody sees the frames go by, so the timer rests and the idle
    // program does not wake five times a second for each animation.
    if (FAnimate && FInterval > 0 && isVisible()) {
        if (!FTimer.isActive())
            FTimer.start();
    } else {
        FTimer.stop();
    }
}

void TAlphaImage::SetUpSize()
{
    if (FAlphaImageList == nullptr)
        return;
    const QPoint iconSize = FAlphaImageList->GetIconSize(FIconIndex);
    if (iconSize.x() >= 1 && iconSize.y() >= 1)
        resize(iconSize.x(), iconSize.y());
}

void TAlphaImage::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    StartOrStopTimer();
}

void TAlphaImage::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    StartOrStopTimer();
}

void TAlphaImage::OnTimer()
{
    // Hidden by the program, not merely on a page that is not shown.
    const bool visible = parentWidget() != nullptr ? isVisibleTo(parentWidget()) : isVisible();
    if (!visible)
        return;
    ++FFrame;
    if (FFrame > FEndFrame)
        FFrame = FStartFrame;
    update();
}

QPoint TAlphaImage::IconOrigin() const
{
    if (!FCenter || FAlphaImageList == nullptr)
        return {};
    const QPoint iconSize = FAlphaImageList->GetIconSize(FAnimate ? FFrame : FIconIndex);
    return {(width() - iconSize.x()) / 2, (height() - iconSize.y()) / 2};
}

bool TAlphaImage::CaptureBackground(const QPainter& canvas)
{
    // Qt has painted everything beneath this control into the painter's
    // target already (the window's backing store, or the image of a grab).
    const QPaintEngine* engine = canvas.paintEngine();
    const QPaintDevice* target = engine != nullptr ? engine->paintDevice() : nullptr;
    const QTransform toTarget = canvas.deviceTransform();
    if (target == nullptr || target->devType() != QInternal::Image || toTarget.type() > QTransform::TxTranslate)
        return false;
    const QPoint origin(qRound(toTarget.dx()), qRound(toTarget.dy()));
    BackgroundBitmap = static_cast<const QImage*>(target)->copy(QRect(origin, size()));
    return !BackgroundBitmap.isNull();
}

void TAlphaImage::paintEvent(QPaintEvent*)
{
    const bool shows = FAnimate ? FFrame != -1 : FIconIndex != -1;
    if (!shows || FAlphaImageList == nullptr)
        return;
    if (FAutoSize && !FCenter) {
        const QSize before = size();
        SetUpSize();
        if (size() != before)
            return;  // the resize paints again
    }
    QPainter canvas(this);
    DrawImage(canvas);
}

void TAlphaImage::DrawImage(QPainter& canvas)
{
    const int index = FAnimate ? FFrame : FIconIndex;
    const QPoint at = IconOrigin();
    if (FTransparent) {
        if (CaptureBackground(canvas)) {
            // The list composes over the background off-screen and copies once.
            if (FShells)
                FAlphaImageList->DrawShells(&BackgroundBitmap, canvas, at.x(), at.y(), index, width(), height());
            else
                FAlphaImageList->Draw(&BackgroundBitmap, canvas, at.x(), at.y(), index);
            return;
        }
        // A scaled or foreign target: let Qt blend the icon's own alpha.
        const QImage icon = IconImage(*FAlphaImageList, index);
        if (icon.isNull())
            return;
        if (FShells)
            canvas.fillRect(rect(), QBrush(icon));
        else
            canvas.drawImage(at, icon);
        return;
    }
    const QColor colour = FromColorValue(ResolveColor(FAlphaImageList->Color()));
    QImage composed(size(), QImage::Format_RGB32);
    composed.fill(colour);
    {
        QPainter work(&composed);
        work.setBrush(colour);
        if (FShells)
            FAlphaImageList->DrawShells(nullptr, work, at.x(), at.y(), index, width(), height());
        else
            FAlphaImageList->Draw(nullptr, work, at.x(), at.y(), index);
    }
    canvas.drawImage(0, 0, composed);
}

void TAlphaImage::enterEvent(QEnterEvent* event)
{
    QWidget::enterEvent(event);
    if (OnMouseEnter)
        OnMouseEnter(this);
}

void TAlphaImage::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    if (OnMouseLeave)
        OnMouseLeave(this);
}

void TAlphaImage::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::EnabledChange)
        update();
}
