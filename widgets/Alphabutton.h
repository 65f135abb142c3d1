#pragma once

#include "Alphaimagelist.h"

#include <QImage>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QRect>

#include <cstdint>
#include <functional>

class QPainter;

enum TAlphaImagePosition { aipTop, aipBottom, aipLeft, aipRight };
enum TCaptionAlignment { caLeft, caCenter, caRight };

// Colour values as the forms store them (red in the lowest byte, or a
// system colour number above 0x80000000).
inline constexpr std::uint32_t clBlack = 0x00000000;
inline constexpr std::uint32_t clBtnFace = 0x8000000F;
inline constexpr std::uint32_t clBtnShadow = 0x80000010;
inline constexpr std::uint32_t clBtnHighlight = 0x80000014;

// State flags of one draw request.
inline constexpr unsigned ODS_SELECTED = 0x0001;  // pressed
inline constexpr unsigned ODS_DISABLED = 0x0004;
inline constexpr unsigned ODS_FOCUS = 0x0010;

// The owner-draw state of a push button as it is now.
inline unsigned OwnerDrawState(const QPushButton& button)
{
    return (button.isDown() ? ODS_SELECTED : 0u) | (button.isEnabled() ? 0u : ODS_DISABLED)
           | (button.hasFocus() ? ODS_FOCUS : 0u);
}

// Moves the three colour bytes towards white (percent > 0) or black; percent
// is clamped to -100 ... 100 and the top byte is kept.
std::uint32_t ShadeColor(std::uint32_t color, float percent);
// An RGB colour value (red lowest) as Qt sees it.
QColor ToQColor(std::uint32_t rgb);
// The classic focus rectangle: every other pixel of r's outline inverted, so
// it shows on any face. r's right and bottom edges are exclusive.
void DrawFocusRect(QImage& image, int left, int top, int right, int bottom);
// The pixel ratio of the device a painter paints on (1 at least), and a
// logical coordinate in that device's pixels.
qreal DeviceRatio(const QPainter& painter);
int Physical(int logical, qreal dpr);
// Draws an icon over `face` at `where` (logical pixels): `draw` gets the
// background and the painter as the image list's drawing calls take them.
// On a face of pixel ratio 1 it draws straight onto the face.
void DrawIconOnFace(QImage& face, QPainter& canvas, const QRect& where,
                    const std::function<void(const QImage*, QPainter&, int, int)>& draw);

// The push button of the pages: an owner-drawn face with a graded bevel, an
// optional icon of a TAlphaImageList beside the caption, a default frame, a
// pressed look, a flat variant and two disabled looks. Click, keyboard,
// default and mnemonic handling stay QPushButton's.
class TAlphaButton final : public QPushButton
{
    Q_OBJECT
    Q_PROPERTY(int IconIndex READ IconIndex WRITE SetIconIndex)
    Q_PROPERTY(int Margin READ Margin WRITE SetMargin)
    Q_PROPERTY(quint32 Color READ Color WRITE SetColor)
    Q_PROPERTY(quint32 DefaultFrameColor READ DefaultFrameColor WRITE SetDefaultFrameColor)
    Q_PROPERTY(quint32 ColorizeColor READ ColorizeColor WRITE SetColorizeColor)
    Q_PROPERTY(bool ColorizeDisabled READ ColorizeDisabled WRITE SetColorizeDisabled)
    Q_PROPERTY(int BevelSize READ BevelSize WRITE SetBevelSize)
    Q_PROPERTY(int ShadowFactor READ ShadowFactor WRITE SetShadowFactor)
    Q_PROPERTY(bool Flat READ Flat WRITE SetFlat)
    Q_PROPERTY(bool FlatNoFocus READ FlatNoFocus WRITE SetFlatNoFocus)

public:
    explicit TAlphaButton(QWidget* parent = nullptr);
    TAlphaButton(const QString& caption, QWidget* parent = nullptr);

    TAlphaImageList* AlphaImageList() const { return FAlphaImageList; }
    void SetAlphaImageList(TAlphaImageList* list);
    int IconIndex() const { return FIconIndex; }
    void SetIconIndex(int index);
    TAlphaImagePosition ImagePosition() const { return FImagePosition; }
    void SetImagePosition(TAlphaImagePosition position);
    int Margin() const { return FMargin; }
    void SetMargin(int margin);
    TCaptionAlignment CaptionAlignment() const { return FCaptionAlignment; }
    void SetCaptionAlignment(TCaptionAlignment alignment);
    std::uint32_t Color() const { return FColor; }
    void SetColor(std::uint32_t color);
    std::uint32_t DefaultFrameColor() const { return FDefaultFrameColor; }
    void SetDefaultFrameColor(std::uint32_t color);
    std::uint32_t ColorizeColor() const { return FColorizeColor; }
    void SetColorizeColor(std::uint32_t color);
    bool ColorizeDisabled() const { return FColorizeDisabled; }
    void SetColorizeDisabled(bool colorize);
    int BevelSize() const { return FBevelSize; }
    void SetBevelSize(int size);
    int ShadowFactor() const { return FShadowFactor; }
    void SetShadowFactor(int factor);
    bool Flat() const { return FFlat; }
    void SetFlat(bool flat);
    bool FlatNoFocus() const { return FFlatNoFocus; }
    void SetFlatNoFocus(bool noFocus);

    // The face colour as it was resolved when Color was set.
    std::uint32_t ColorRGB() const { return FColorRGB; }
    // The button looks like the default one: it has the focus, or it is the
    // default button and no other push button has the focus.
    bool DefaultLook() const;
    bool MouseInside() const { return FMouseInside; }

    // Fills r with the face colour and draws n rings of relief inside its
    // edge, fading inward; a pressed button gets half the relief.
    static void DrawBevel(QPainter& canvas, const QRect& r, int n, int shadow, std::uint32_t faceColor, bool pressed);

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // Composes the whole face in WorkBitmap, then shows it in one copy.
    void DrawItem(QPainter& ItemCanvas, unsigned itemState);

    QPointer<TAlphaImageList> FAlphaImageList;
    int FIconIndex = -1;
    TAlphaImagePosition FImagePosition = aipLeft;
    int FMargin = 4;
    TCaptionAlignment FCaptionAlignment = caCenter;
    std::uint32_t FColor = clBtnFace;
    std::uint32_t FDefaultFrameColor = clBlack;
    std::uint32_t FColorizeColor = 0x808080;
    std::uint32_t FColorRGB = 0;
    std::uint32_t FDefaultFrameColorRGB = 0;
    std::uint32_t FColorizeColorRGB = 0;
    bool FColorizeDisabled = false;
    int FBevelSize = 2;
    int FShadowFactor = 80;
    bool FFlat = false;
    bool FFlatNoFocus = true;
    bool FMouseInside = false;
    QImage WorkBitmap;
};
