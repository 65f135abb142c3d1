#pragma once

#include "Alphaimagelist.h"

#include <QImage>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <functional>

// A picture control: one icon of a TAlphaImageList blended over whatever the
// window shows beneath it, optionally centred, sized to the icon, tiled, or
// running through a range of icons on a timer. The program changes it only
// through IconIndex (-1 hides the picture), visibility and position.
//
// Set AlphaImageList before IconIndex, StartFrame and EndFrame: without a
// list those setters change nothing. To widen a running range, set EndFrame
// before StartFrame.
class TAlphaImage final : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(int IconIndex READ IconIndex WRITE SetIconIndex)
    Q_PROPERTY(bool AutoSize READ AutoSize WRITE SetAutoSize)
    Q_PROPERTY(bool Shells READ Shells WRITE SetShells)
    Q_PROPERTY(bool Center READ Center WRITE SetCenter)
    Q_PROPERTY(int Interval READ Interval WRITE SetInterval)
    Q_PROPERTY(bool Transparent READ Transparent WRITE SetTransparent)
    Q_PROPERTY(int EndFrame READ EndFrame WRITE SetEndFrame)
    Q_PROPERTY(int StartFrame READ StartFrame WRITE SetStartFrame)
    Q_PROPERTY(bool Animate READ Animate WRITE SetAnimate)

public:
    explicit TAlphaImage(QWidget* parent = nullptr);

    TAlphaImageList* AlphaImageList() const { return FAlphaImageList; }
    void SetAlphaImageList(TAlphaImageList* list);
    int IconIndex() const { return FIconIndex; }
    void SetIconIndex(int index);
    bool AutoSize() const { return FAutoSize; }
    void SetAutoSize(bool autoSize);
    bool Shells() const { return FShells; }
    void SetShells(bool shells);
    bool Center() const { return FCenter; }
    void SetCenter(bool center);
    int Interval() const { return FInterval; }
    void SetInterval(int ms);
    bool Transparent() const { return FTransparent; }
    void SetTransparent(bool transparent);
    int EndFrame() const { return FEndFrame; }
    void SetEndFrame(int index);
    int StartFrame() const { return FStartFrame; }
    void SetStartFrame(int index);
    bool Animate() const { return FAnimate; }
    void SetAnimate(bool animate);

    // The icon shown while animating.
    int Frame() const { return FFrame; }
    // Sizes the control to IconIndex's icon, when it has one.
    void SetUpSize();
    // One tick of the animation timer: the next frame, wrapping after
    // EndFrame. A hidden control keeps its frame.
    void OnTimer();
    const QTimer& AnimationTimer() const { return FTimer; }
    // Where the shown icon's top-left corner lands in the control.
    QPoint IconOrigin() const;

    // Called with the control when the mouse pointer enters or leaves it.
    std::function<void(TAlphaImage*)> OnMouseEnter;
    std::function<void(TAlphaImage*)> OnMouseLeave;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    // Copies what the painter's target shows beneath the control into
    // BackgroundBitmap; false when the target cannot be read back.
    bool CaptureBackground(const QPainter& canvas);
    void DrawImage(QPainter& canvas);
    void StartOrStopTimer();

    QImage BackgroundBitmap;
    int FIconIndex = -1;
    bool FTransparent = true;
    bool FShells = false;
    int FFrame = 0;
    int FStartFrame = -1;
    int FEndFrame = -1;
    QTimer FTimer;
    bool FAutoSize = false;
    bool FCenter = false;
    int FInterval = 1000;
    QPointer<TAlphaImageList> FAlphaImageList;
    bool FAnimate = false;
};
