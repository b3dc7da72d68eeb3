#pragma once

#include "takeoff_windows/kro_rubberband.h"

#include <QWidget>

#include <functional>
#include <optional>

class QPainter;

namespace zorvex {

// The layer over a viewer on which the rubber band and the engine's marks are shown: a transparent
// child that covers the viewer, lets the mouse through and paints after it.
class TKroBandOverlay : public QWidget, public TKroBandCanvas {
    Q_OBJECT
public:
    explicit TKroBandOverlay(QWidget* parent = nullptr);

    // Follows the viewer's size; null leaves it without one.
    void Attach(QWidget* Viewer);

    void DrawBand(const TKroBandShape& Band) override;
    void EraseBand(const TKroBandShape& Band) override;
    const std::optional<TKroBandShape>& Band() const { return band_; }

    // More overlay, painted after the band (the tablet cursor, selection marks).
    std::function<void(QPainter& Painter)> OnPaintOverlay;

    // The band's lines: the snap square around B, then A-B and on to C.
    static void PaintBand(QPainter& Painter, const TKroBandShape& Band);

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    static QRect bounds(const TKroBandShape& Band);
    std::optional<TKroBandShape> band_;
};

} // namespace zorvex
