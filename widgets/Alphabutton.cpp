/*
 * Paints a push button by hand while QPushButton keeps handling its clicks and keys. Setters store
 * a look and ask for a repaint; paintEvent turns the button's present state into flags and hands
 * them to DrawItem, which layers default frame, bevel, icon, caption and focus rectangle in
 * WorkBitmap and copies the result to the widget. That order matters, because the icon is blended
 * with the face already in the bitmap and the focus rectangle inverts finished pixels. Painting
 * reads the resolved RGB fields, so colours must go through their setters. The free functions work
 * on plain colours, images and painters and keep no state of the button.
 */
#include "Alphabutton.h"

#include <QApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QPainter>

#include <algorithm>
#include <functional>
#include <cmath>

namespace {

// One-pixel runs of the bevel, both ends included; an empty run draws
// nothing (a bevel wider than half the face).
void Column(QPainter& canvas, int x, int fromY, int toY, const QColor& colour)
{
    if (toY >= fromY)
        canvas.fillRect(QRect(x, fromY, 1, toY - fromY + 1), colour);
}

void Row(QPainter& canvas, int y, int fromX, int toX, const QColor& colour)
{
    if (toX >= fromX)
        canvas.fillRect(QRect(fromX, y, toX - fromX + 1, 1), colour);
}

} // namespace

// Each byte is blended towards 255 or scaled towards 0, and the fraction is cut off, not rounded.
// A byte of 192 at 80 percent gives 192 * 0.2 + 255 * 0.8 = 242.4, stored as 242; at -80 it gives
// 38.4, stored as 38.
std::uint32_t ShadeColor(std::uint32_t color, float percent)
{
    // NaN fails every comparison, so the negated test catches it and both inner tests then fail
    // too, leaving 0 and an unchanged colour.
    if (!(percent >= -100.0f))  // NaN included
        percent = percent > 0 ? 100.0f : (percent < 0 ? -100.0f : 0.0f);
    percent = std::min(percent, 100.0f);
    const float f = percent / 100.0f;
    std::uint32_t result = color & 0xFF000000u;
    for (int shift = 0; shift < 24; shift += 8) {
        const float c = static_cast<float>((color >> shift) & 0xFF);
        const float v = f > 0 ? c * (1.0f - f) + 255.0f * f : c * (1.0f - std::fabs(f));
        result |= (static_cast<std::uint32_t>(static_cast<int>(v)) & 0xFF) << shift;
    }
    return result;
}

// The top byte is dropped, so a system colour number has to go through ResolveColor first.
QColor ToQColor(std::uint32_t rgb)
{
    return QColor(static_cast<int>(rgb & 0xFF), static_cast<int>((rgb >> 8) & 0xFF),
                  static_cast<int>((rgb >> 16) & 0xFF));
}

// Works in the image's own pixels, not logical ones. Inverting is its own undo, so the loops and
// their guards visit each outline pixel once: the side runs skip the corners, and a rectangle one
// pixel high or wide has its single line drawn once.
void DrawFocusRect(QImage& image, int left, int top, int right, int bottom)
{
    if (right <= left || bottom <= top)
        return;
    const auto invert = [&image](int x, int y) {
        // The dots follow the image's coordinates, so the pattern runs on evenly around corners.
        // Pixels outside the image are skipped, and the top byte is left alone.
        if ((x + y) % 2 == 0 && image.valid(x, y))
            image.setPixel(x, y, image.pixel(x, y) ^ 0x00FFFFFFu);
    };
    for (int x = left; x < right; ++x) {
        invert(x, top);
        if (bottom - 1 > top)
            invert(x, bottom - 1);
    }
    for (int y = top + 1; y < bottom - 1; ++y) {
        invert(left, y);
        if (right - 1 > left)
            invert(right - 1, y);
    }
}

qreal DeviceRatio(const QPainter& painter)
{
    const QPaintDevice* device = painter.device();
    return device != nullptr ? std::max<qreal>(1.0, device->devicePixelRatioF()) : 1.0;
}

int Physical(int logical, qreal dpr)
{
    // Halves round away from zero: 3 at a ratio of 1.5 is 4.5 and becomes 5.
    return qRound(logical * dpr);
}

void DrawIconOnFace(QImage& face, QPainter& canvas, const QRect& where,
                    const std::function<void(const QImage*, QPainter&, int, int)>& draw)
{
    const qreal dpr = face.devicePixelRatio();
    if (dpr == 1.0) {
        draw(&face, canvas, where.x(), where.y());
        return;
    }
    // The icons exist at one size only: blend one over the face brought to
    // that size, then show it enlarged; caption and bevel stay sharp.
    const QRect under(Physical(where.x(), dpr), Physical(where.y(), dpr), Physical(where.width(), dpr),
                      Physical(where.height(), dpr));
    // At a ratio of 1.5, a 16 by 16 icon at (10, 4) takes the 24 by 24 pixels at (15, 6), shrinks
    // them to 16 by 16, blends, and is drawn back over the same area.
    QImage small = face.copy(under).scaled(where.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // The copy inherits the face's ratio; without the reset, the painter below would scale the
    // icon a second time.
    small.setDevicePixelRatio(1.0);
    {
        QPainter on(&small);
        draw(&small, on, 0, 0);
    }
    canvas.drawImage(where, small);
}

TAlphaButton::TAlphaButton(QWidget* parent) : TAlphaButton(QString(), parent) {}

TAlphaButton::TAlphaButton(const QString& caption, QWidget* parent) : QPushButton(caption, parent)
{
    // Every paint covers the whole button; nothing needs erasing first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // The setters are called, although the fields have the same defaults, because they also fill
    // the resolved colours, which start at 0.
    SetColor(clBtnFace);
    SetColorizeColor(0x808080);
    SetDefaultFrameColor(clBlack);
    // A default button loses its frame when another button takes the focus.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) {
        if (isDefault() && (qobject_cast<QPushButton*>(old) != nullptr || qobject_cast<QPushButton*>(now) != nullptr))
            update();
    });
}

// The list is held by a QPointer and not owned. An index that fits the new list is kept; otherwise
// the button shows no icon.
void TAlphaButton::SetAlphaImageList(TAlphaImageList* list)
{
    FAlphaImageList = list;
    if (list == nullptr || FIconIndex >= list->IconsCount())
        FIconIndex = -1;
    update();
}

// The list has to be set first, as the call is ignored without one. Any negative index is stored
// as -1, and one past the end leaves the current icon in place.
void TAlphaButton::SetIconIndex(int index)
{
    if (FAlphaImageList == nullptr)
        return;
    if (index < FAlphaImageList->IconsCount())
        FIconIndex = std::max(index, -1);
    update();
}

void TAlphaButton::SetImagePosition(TAlphaImagePosition position)
{
    FImagePosition = position;
    update();
}

void TAlphaButton::SetMargin(int margin)
{
    if (margin < 0)
        return;
    FMargin = margin;
    update();
}

void TAlphaButton::SetCaptionAlignment(TCaptionAlignment alignment)
{
    FCaptionAlignment = alignment;
    update();
}

void TAlphaButton::SetColor(std::uint32_t color)
{
    // Resolved once: a later change of the system colours keeps this face.
    FColor = color;
    FColorRGB = ResolveColor(color);
    update();
}

void TAlphaButton::SetDefaultFrameColor(std::uint32_t color)
{
    FDefaultFrameColor = color;
    FDefaultFrameColorRGB = ResolveColor(color);
    update();
}

void TAlphaButton::SetColorizeColor(std::uint32_t color)
{
    FColorizeColor = color;
    FColorizeColorRGB = ResolveColor(color);
    // This colour is used only in the disabled look, so an enabled button needs no repaint.
    if (!isEnabled())
        update();
}

void TAlphaButton::SetColorizeDisabled(bool colorize)
{
    FColorizeDisabled = colorize;
    if (!isEnabled())
        update();
}

void TAlphaButton::SetBevelSize(int size)
{
    if (size < 0)
        return;
    FBevelSize = size;
    update();
}

// Out-of-range values are clamped here, where SetMargin and SetBevelSize refuse them. A negative
// factor swaps the light and dark edges, so the button looks sunken.
void TAlphaButton::SetShadowFactor(int factor)
{
    FShadowFactor = std::clamp(factor, -100, 100);
    update();
}

void TAlphaButton::SetFlat(bool flat)
{
    FFlat = flat;
    update();
}

void TAlphaButton::SetFlatNoFocus(bool noFocus)
{
    FFlatNoFocus = noFocus;
    if (hasFocus())
        update();
}

bool TAlphaButton::DefaultLook() const
{
    if (hasFocus())
        return true;
    if (!isDefault())
        return false;
    const QWidget* focus = QApplication::focusWidget();
    // Focus in another window does not count, so a default button keeps its frame while the user
    // works elsewhere; so does focus on a widget that is no push button, such as an edit field.
    return focus == nullptr || focus->window() != window() || qobject_cast<const QPushButton*>(focus) == nullptr;
}

void TAlphaButton::DrawBevel(QPainter& canvas, const QRect& r, int n, int shadow, std::uint32_t faceColor,
                             bool pressed)
{
    if (pressed)
        shadow /= 2;
    if (r.width() <= 0 || r.height() <= 0)
        return;
    canvas.fillRect(r, ToQColor(faceColor));
    const int L = r.x();
    const int T = r.y();
    const int Rt = r.x() + r.width();
    const int B = r.y() + r.height();
    // With n = 2 and shadow = 80 the outer ring is shaded by 80 percent and the inner by 40;
    // pressed, by 40 and 20. With n = 0 the loop does not run, so there is no division by zero.
    for (int i = 0; i < n; ++i) {
        const QColor light = ToQColor(ShadeColor(faceColor, static_cast<float>((n - i) * shadow / n)));
        const QColor dark = ToQColor(ShadeColor(faceColor, static_cast<float>((n - i) * -shadow / n)));
        // The light runs stop short of the right column, and the dark bottom run starts one pixel
        // in, so the top right corner is dark and the bottom left one light.
        Column(canvas, L + i, T + i, B - i - 1, light);
        Row(canvas, T + i, L + i, Rt - i - 2, light);
        Column(canvas, Rt - i - 1, T + i, B - i - 1, dark);
        Row(canvas, B - i - 1, L + i + 1, Rt - i - 1, dark);
    }
}

void TAlphaButton::paintEvent(QPaintEvent*)
{
    // The QPointer turns null when the list is destroyed; dropping the index keeps a list set
    // later from showing a stale icon.
    if (FAlphaImageList == nullptr)
        FIconIndex = -1;
    QPainter item(this);
    DrawItem(item, OwnerDrawState(*this));
}

void TAlphaButton::DrawItem(QPainter& ItemCanvas, unsigned itemState)
{
    const bool pressed = (itemState & ODS_SELECTED) != 0;
    const bool disabled = (itemState & ODS_DISABLED) != 0;
    const bool focused = (itemState & ODS_FOCUS) != 0;
    const int W = width();
    const int H = height();
    if (W <= 0 || H <= 0)
        return;
    // Composed at the resolution of the device it is shown on, so the face
    // and caption stay sharp on a high-density screen.
    const qreal dpr = DeviceRatio(ItemCanvas);
    const QSize physical = (QSizeF(size()) * dpr).toSize();
    // The bitmap is reused until size or ratio changes. Its old content does not matter, since
    // frame and face fill cover it all.
    if (WorkBitmap.size() != physical || WorkBitmap.devicePixelRatio() != dpr) {
        WorkBitmap = QImage(physical, QImage::Format_RGB32);
        WorkBitmap.setDevicePixelRatio(dpr);
    }

    QPainter canvas(&WorkBitmap);
    // R, right and bottom exclusive.
    int left = 0;
    int top = 0;
    int right = W;
    int bottom = H;
    // The frame takes one pixel on each side, and the bevel and focus rectangle move inward with
    // it.
    if (DefaultLook() && !FFlat) {
        const QColor frame = ToQColor(FDefaultFrameColorRGB);
        Row(canvas, top, left, right - 1, frame);
        Row(canvas, bottom - 1, left, right - 1, frame);
        Column(canvas, left, top, bottom - 1, frame);
        Column(canvas, right - 1, top, bottom - 1, frame);
        ++left;
        ++top;
        --right;
        --bottom;
    }
    // A flat button shows relief only under the mouse or while pressed.
    const int n = !FFlat || FMouseInside || pressed ? FBevelSize : 0;
    DrawBevel(canvas, QRect(left, top, right - left, bottom - top), n, FShadowFactor, FColorRGB, pressed);
    const QRect focusBase(left, top, right - left, bottom - top);

    canvas.setFont(font());
    const QFontMetrics metrics = canvas.fontMetrics();
    const QString caption = text();
    // Measured as stored, the mnemonic ampersand included.
    const int tw = metrics.horizontalAdvance(caption);
    const int th = metrics.height();
    // Without an icon the caption is centred in the whole inner face, and the caption alignment
    // has no effect.
    int tl = left;
    int tt = top;
    int tr = right;
    int tb = bottom;
    if (FAlphaImageList != nullptr && FIconIndex >= 0) {
        const QPoint iconSize = FAlphaImageList->GetIconSize(FIconIndex);
        const int w = iconSize.x();
        const int h = iconSize.y();
        int ix = 0;
        int iy = 0;
        // Icon, margin and caption are centred as one group. For aipLeft with W = 100, w = 16, tw
        // = 40 and a margin of 4, ix is 20 and the caption runs from 40 to 80, leaving 20 on both
        // sides.
        switch (FImagePosition) {
        case aipTop:
            ix = (W - w) / 2;
            iy = (H - h - th - FMargin) / 2;
            tt = iy + h + FMargin;
            tb = tt + th;
            break;
        case aipBottom:
            ix = (W - w) / 2;
            iy = (H - h + th + FMargin) / 2;
            tt = iy - th - FMargin;
            tb = tt + th;
            break;
        case aipLeft:
            iy = (H - h) / 2;
            ix = (W - w - tw - FMargin) / 2;
            tl = ix + w + FMargin;
            tr = tl + tw;
            break;
        case aipRight:
            iy = (H - h) / 2;
            ix = (W - w + tw + FMargin) / 2;
            tl = ix - tw - FMargin;
            tr = tl + tw;
            break;
        }
        // Moves the whole group until its outer edge is one margin from the button's edge. In the
        // example above s0 is 4 - 20 = -16: caLeft puts the icon at 4, caRight puts it at 36 with
        // the caption ending at 96.
        if (FCaptionAlignment != caCenter) {
            int s0 = 0;
            if (FImagePosition == aipLeft)
                s0 = FMargin - ix;
            else if (FImagePosition == aipRight)
                s0 = FMargin - tl;
            else
                s0 = FMargin - std::min((W - tw) / 2, ix);
            const int s = FCaptionAlignment == caRight ? s0 : -s0;
            ix -= s;
            tl -= s;
            tr -= s;
        }
        if (pressed) {
            ++ix;
            ++iy;
        }
        // The bevelled face is the icon's background.
        DrawIconOnFace(WorkBitmap, canvas, QRect(ix, iy, w, h), [&](const QImage* face, QPainter& on, int x, int y) {
            if (!disabled)
                FAlphaImageList->Draw(face, on, x, y, FIconIndex);
            else if (FColorizeDisabled)
                FAlphaImageList->DrawBWColorize(face, on, x, y, FIconIndex, FColorizeColorRGB);
            else
                FAlphaImageList->DrawBW(face, on, x, y, FIconIndex);
        });
    }
    if (pressed) {
        ++tl;
        ++tr;
        ++tt;
        ++tb;
    }

    constexpr int flags = Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextSingleLine | Qt::TextShowMnemonic;
    const QRect textRect(tl, tt, tr - tl, tb - tt);
    canvas.setBrush(Qt::NoBrush);
    if (!disabled) {
        canvas.setPen(palette().color(QPalette::ButtonText));
        canvas.drawText(textRect, flags, caption);
    } else {
        // Embossed: a light copy one pixel lower right, the dark one on top.
        canvas.setPen(ToQColor(FColorizeDisabled ? ShadeColor(FColorizeColorRGB, static_cast<float>(FShadowFactor / 2))
                                                 : ResolveColor(clBtnHighlight)));
        canvas.drawText(textRect.translated(1, 1), flags, caption);
        canvas.setPen(ToQColor(FColorizeDisabled
                                   ? ShadeColor(FColorizeColorRGB, static_cast<float>(-FShadowFactor / 4))
                                   : ResolveColor(clBtnShadow)));
        canvas.drawText(textRect, flags, caption);
    }
    // The painter has to be finished before DrawFocusRect changes the same image's pixels
    // directly.
    canvas.end();

    if (focused && (!FFlat || !FFlatNoFocus)) {
        // Leaves one clear pixel inside the bevel: with a bevel of 2 the outline starts at offset
        // 3. The full bevel size counts even when a flat button draws none, so the outline does
        // not jump as the mouse enters.
        const int k = FBevelSize + 1;
        DrawFocusRect(WorkBitmap, Physical(focusBase.left() + k, dpr), Physical(focusBase.top() + k, dpr),
                      Physical(focusBase.x() + focusBase.width() - k, dpr),
                      Physical(focusBase.y() + focusBase.height() - k, dpr));
    }
    ItemCanvas.drawImage(0, 0, WorkBitmap);
}

void TAlphaButton::enterEvent(QEnterEvent* event)
{
    QPushButton::enterEvent(event);
    // Recorded for a button that is not flat too, so that SetFlat finds the right state at once.
    FMouseInside = true;
    if (FFlat)
        update();
}

void TAlphaButton::leaveEvent(QEvent* event)
{
    QPushButton::leaveEvent(event);
    FMouseInside = false;
    if (FFlat)
        update();
}

void TAlphaButton::changeEvent(QEvent* event)
{
    QPushButton::changeEvent(event);
    if (event->type() == QEvent::EnabledChange || event->type() == QEvent::FontChange)
        update();
}
