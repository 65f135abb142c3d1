#pragma once

#include "Alphabutton.h"
#include "Alphaimagelist.h"

#include <QImage>
#include <QPointer>
#include <QPushButton>

// A picture button: one icon of a TAlphaImageList at its top-left corner on
// the button face, a different one per state (normal, under the mouse,
// pressed, disabled), with the caption on top. Click, keyboard and default
// handling stay QPushButton's.
class TAlphaBitmapButton final : public QPushButton
{
    Q_OBJECT
    Q_PROPERTY(int IconIndex READ IconIndex WRITE SetIconIndex)
    Q_PROPERTY(int IconOverIndex READ IconOverIndex WRITE SetIconOverIndex)
    Q_PROPERTY(int IconDownIndex READ IconDownIndex WRITE SetIconDownIndex)
    Q_PROPERTY(int IconDisabledIndex READ IconDisabledIndex WRITE SetIconDisabledIndex)
    Q_PROPERTY(bool NoFocus READ NoFocus WRITE SetNoFocus)

public:
    explicit TAlphaBitmapButton(QWidget* parent = nullptr);
    TAlphaBitmapButton(const QString& caption, QWidget* parent = nullptr);

    TAlphaImageList* AlphaImageList() const { return FAlphaImageList; }
    void SetAlphaImageList(TAlphaImageList* list);
    int IconIndex() const { return FIconIndex; }
    // Also fills each state picture still unset (-1), so a button given only
    // IconIndex shows it in every state.
    void SetIconIndex(int index);
    int IconOverIndex() const { return FIconOverIndex; }
    void SetIconOverIndex(int index);
    int IconDownIndex() const { return FIconDownIndex; }
    void SetIconDownIndex(int index);
    int IconDisabledIndex() const { return FIconDisabledIndex; }
    void SetIconDisabledIndex(int index);
    bool NoFocus() const { return FNoFocus; }
    void SetNoFocus(bool noFocus);
    TCaptionAlignment CaptionAlignment() const { return FCaptionAlignment; }
    void SetCaptionAlignment(TCaptionAlignment alignment);

    bool MouseInside() const { return FMouseInside; }
    // The picture a draw request with these state flags shows, -1 for none.
    int PictureFor(unsigned itemState) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // The rule every index setter shares: without a list the call is
    // ignored; an index not below the list's count is refused (and repaints).
    void SetStateIndex(int& member, int index);
    void DrawItem(QPainter& ItemCanvas, unsigned itemState);

    QPointer<TAlphaImageList> FAlphaImageList;
    int FIconIndex = -1;
    int FIconOverIndex = -1;
    int FIconDownIndex = -1;
    int FIconDisabledIndex = -1;
    bool FNoFocus = true;
    TCaptionAlignment FCaptionAlignment = caCenter;
    bool FMouseInside = false;
    QImage WorkBitmap;
};
