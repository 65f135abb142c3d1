#pragma once

#include "Trim_range.h"
#include "Wave_envelope.h"

#include <QImage>
#include <QWidget>

#include <cstdint>
#include <memory>

// The whole message drawn as its peak envelope, with the start and end
// markers as two handles, the kept range between them shaded and, while a
// range plays, a play cursor. The handles move with the mouse (drag, or
// click beside one) and with the keyboard: Left/Right by 10 ms, with Shift
// or PageUp/PageDown by 1000 ms; Home and End choose the start or the end
// handle. The view only reports what the user asks for; the owner applies
// its marker rules and sets the markers back.
class TWaveformView final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TWaveformView)

public:
    enum class Handle { Start, End };

    explicit TWaveformView(QWidget* parent = nullptr);

    // Null: nothing to draw yet (being computed, or no message).
    void SetEnvelope(std::shared_ptr<const WaveEnvelope> envelope);
    const WaveEnvelope* Envelope() const { return envelope_.get(); }
    void SetLength(std::uint32_t ms);
    void SetMarkers(qint64 startMs, qint64 endMs);
    // -1 hides it.
    void SetPlayCursor(qint64 ms);

    Handle ActiveHandle() const { return active_; }
    qint64 StartMs() const { return start_; }
    qint64 EndMs() const { return end_; }
    qint64 PlayCursorMs() const { return cursor_; }
    // The x position of a millisecond inside the drawing area, and back.
    int XAt(qint64 ms) const;
    qint64 MsAt(int x) const;
    // How many times the envelope image was drawn (it is drawn once per
    // envelope and size, not on every repaint).
    int ImageBuilds() const { return imageBuilds_; }

    static constexpr int kSmallStepMs = TrimRange::kSmallStepMs;
    static constexpr int kLargeStepMs = TrimRange::kLargeStepMs;

Q_SIGNALS:
    // A handle dragged to a position, or a click beside it.
    void handleDragged(TWaveformView::Handle handle, qint64 ms);
    // A handle stepped with the keyboard.
    void handleStepped(TWaveformView::Handle handle, int stepMs);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QRect Area() const;
    void BuildImage();

    std::shared_ptr<const WaveEnvelope> envelope_;
    QImage image_;
    std::uint32_t length_ = 0;
    qint64 start_ = 0;
    qint64 end_ = 0;
    qint64 cursor_ = -1;
    Handle active_ = Handle::Start;
    bool dragging_ = false;
    int imageBuilds_ = 0;
};
