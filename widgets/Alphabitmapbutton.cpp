/*
 * A push button that paints itself: face, picture, caption and focus rectangle are put together in
 * WorkBitmap and copied to the widget in one step. The setters store picture indexes and ask for a
 * repaint; paintEvent turns the widget's state into flags, from which DrawItem and PictureFor
 * choose the look. The image list has to be set before the indexes, because the index setters do
 * nothing without one.
 */
#include "Alphabitmapbutton.h"

#include <QEvent>
#include <QPainter>

#include <algorithm>

TAlphaBitmapButton::TAlphaBitmapButton(QWidget* parent) : TAlphaBitmapButton(QString(), parent) {}

TAlphaBitmapButton::TAlphaBitmapButton(const QString& caption, QWidget* parent) : QPushButton(caption, parent)
{
    // Every paint covers the whole button; nothing needs erasing first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TAlphaBitmapButton::SetAlphaImageList(TAlphaImageList* list)
{
    FAlphaImageList = list;
    // With no list, or one too short for the current picture, the index goes back to -1, which
    // draws none.
    if (list == nullptr || FIconIndex >= list->IconsCount())
        FIconIndex = -1;
    update();
}

void TAlphaBitmapButton::SetStateIndex(int& member, int index)
{
    if (FAlphaImageList == nullptr)
        return;
    // With four icons, 3 is stored, -7 becomes -1, and 4 is past the end and leaves the old index.
    if (index < FAlphaImageList->IconsCount())
        member = std::max(index, -1);
    update();
}

void TAlphaBitmapButton::SetIconIndex(int index)
{
    if (FAlphaImageList == nullptr)
        return;
    if (index < -1) {
        FIconIndex = -1;
    } else if (index < FAlphaImageList->IconsCount()) {
        // States still at -1 take over the new picture; others keep theirs. With all at -1,
        // setting 2 and then 3 leaves hover, pressed and disabled at 2 and only the normal picture
        // at 3.
        for (int* state : {&FIconOverIndex, &FIconDownIndex, &FIconDisabledIndex}) {
            if (*state == -1)
                *state = index;
        }
        FIconIndex = index;
    }
    update();
}

void TAlphaBitmapButton::SetIconOverIndex(int index)
{
    SetStateIndex(FIconOverIndex, index);
}

void TAlphaBitmapButton::SetIconDownIndex(int index)
{
    SetStateIndex(FIconDownIndex, index);
}

void TAlphaBitmapButton::SetIconDisabledIndex(int index)
{
    SetStateIndex(FIconDisabledIndex, index);
}

void TAlphaBitmapButton::SetNoFocus(bool noFocus)
{
    if (noFocus == FNoFocus)
        return;
    // This only switches the focus rectangle in DrawItem; the button can still take the focus.
    FNoFocus = noFocus;
    update();
}

void TAlphaBitmapButton::SetCaptionAlignment(TCaptionAlignment alignment)
{
    FCaptionAlignment = alignment;
    update();
}

// The order is the priority: disabled beats pressed, and pressed beats hover, as the mouse is
// normally inside while it presses.
int TAlphaBitmapButton::PictureFor(unsigned itemState) const
{
    // No fall-back to IconIndex: an unset state picture shows none.
    if ((itemState & ODS_DISABLED) != 0)
        return FIconDisabledIndex;
    if ((itemState & ODS_SELECTED) != 0)
        return FIconDownIndex;
    if (FMouseInside)
        return FIconOverIndex;
    return FIconIndex;
}

void TAlphaBitmapButton::paintEvent(QPaintEvent*)
{
    QPainter item(this);
    DrawItem(item, OwnerDrawState(*this));
}

void TAlphaBitmapButton::DrawItem(QPainter& ItemCanvas, unsigned itemState)
{
    const bool pressed = (itemState & ODS_SELECTED) != 0;
    const bool disabled = (itemState & ODS_DISABLED) != 0;
    const bool focused = (itemState & ODS_FOCUS) != 0;
    if (width() <= 0 || height() <= 0)
        return;
    const qreal dpr = DeviceRatio(ItemCanvas);
    // The bitmap is kept between paints and replaced only when the size or ratio changes. A 100 by
    // 25 button at ratio 1.5 needs 150 by 38 pixels, as 37.5 is rounded up.
    const QSize physical = (QSizeF(size()) * dpr).toSize();
    if (WorkBitmap.size() != physical || WorkBitmap.devicePixelRatio() != dpr) {
        WorkBitmap = QImage(physical, QImage::Format_RGB32);
        WorkBitmap.setDevicePixelRatio(dpr);
    }

    QPainter canvas(&WorkBitmap);
    const QRect r = rect();
    canvas.setFont(font());
    int flags = Qt::AlignVCenter | Qt::TextSingleLine | Qt::TextShowMnemonic;
    flags |= FCaptionAlignment == caLeft ? Qt::AlignLeft : FCaptionAlignment == caRight ? Qt::AlignRight
                                                                                          : Qt::AlignHCenter;
    // The bitmap still holds the last paint, so the face has to cover all of it first.
    canvas.fillRect(r, ToQColor(ResolveColor(clBtnFace)));

    if (FAlphaImageList != nullptr) {
        const int picture = PictureFor(itemState);
        if (picture >= 0) {
            const QPoint iconSize = FAlphaImageList->GetIconSize(picture);
            // The picture sits in the top left corner at its own size, and the caption is drawn
            // over it.
            DrawIconOnFace(WorkBitmap, canvas, QRect(0, 0, iconSize.x(), iconSize.y()),
                           [&](const QImage* face, QPainter& on, int x, int y) {
                               FAlphaImageList->Draw(face, on, x, y, picture);
                           });
        }
    }

    canvas.setBrush(Qt::NoBrush);
    if (!disabled) {
        canvas.setPen(palette().color(QPalette::ButtonText));
        canvas.drawText(pressed ? r.translated(1, 1) : r, flags, text());
    } else {
        // The light copy, one pixel down and right, goes first so that the grey text on top leaves
        // it as an engraved edge.
        canvas.setPen(ToQColor(ResolveColor(clBtnHighlight)));
        canvas.drawText(r.translated(1, 1), flags, text());
        canvas.setPen(ToQColor(ResolveColor(clBtnShadow)));
        canvas.drawText(r, flags, text());
    }
    // The painter is closed before DrawFocusRect works on the bitmap itself, in physical pixels
    // rather than the logical ones used above.
    canvas.end();

    if (focused && !FNoFocus)
        DrawFocusRect(WorkBitmap, Physical(2, dpr), Physical(2, dpr), Physical(width() - 2, dpr),
                      Physical(height() - 2, dpr));
    ItemCanvas.drawImage(0, 0, WorkBitmap);
}

void TAlphaBitmapButton::enterEvent(QEnterEvent* event)
{
    QPushButton::enterEvent(event);
    FMouseInside = true;
    // Hovering changes nothing but the picture, so equal indexes need no repaint.
    if (FIconIndex != FIconOverIndex)
        update();
}

void TAlphaBitmapButton::leaveEvent(QEvent* event)
{
    QPushButton::leaveEvent(event);
    FMouseInside = false;
    if (FIconIndex != FIconOverIndex)
        update();
}

void TAlphaBitmapButton::changeEvent(QEvent* event)
{
    QPushButton::changeEvent(event);
    // Both are read only while painting, so a change shows with the next repaint.
    if (event->type() == QEvent::EnabledChange || event->type() == QEvent::FontChange)
        update();
}
