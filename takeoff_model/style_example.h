#pragma once

#include "takeoff_model/style_paint.h"

#include <QWidget>

#include <functional>

namespace zorvex {

// A panel that shows a takeoff style: the point symbol, the line and a filled rectangle. It draws
// nothing of the style by itself: OnPaint (usually PaintStyle) does.
class TKroStyleExample : public QWidget {
    Q_OBJECT
public:
    explicit TKroStyleExample(QWidget* parent = nullptr);

    int LineStyle() const { return style_.LineStyle; }
    void SetLineStyle(int value);
    int PointStyle() const { return style_.PointStyle; }
    void SetPointStyle(int value);
    TColor LineColor() const { return style_.LineColor; }
    void SetLineColor(TColor value);
    int LineWidth() const { return style_.LineWidth; }
    void SetLineWidth(int value);
    int FillStyle() const { return style_.FillStyle; }
    void SetFillStyle(int value);
    QString PointText() const { return style_.PointText; }
    void SetPointText(const QString& value);
    const TKroStyleSample& Sample() const { return style_; }
    void SetSample(const TKroStyleSample& value);

    std::function<void(QObject* Sender)> OnPaint;

    // The sample over the whole panel; the point text grows with the line width.
    virtual void showExample();
    // Calls showExample; suitable as the OnPaint handler.
    virtual void PaintStyle(QObject* Sender);
    // The sample in Rect of any canvas, in the canvas's font.
    void PaintExample(QPainter& Canvas, const QRect& Rect);

protected:
    void paintEvent(QPaintEvent* event) override;
    virtual void PaintPointSample(QPainter& Canvas, const QRect& R);
    virtual void PaintAreaSample(QPainter& Canvas, const QRect& R);
    virtual void PaintAreaShape(QPainter& Canvas, const QRect& Q);
    virtual void PaintPointSymbol(QPainter& Canvas, QPoint Centre, int S);

    // The painter of the paint event in progress.
    QPainter* painter_ = nullptr;
    TKroStyleSample style_;
};

// One entry of the printed style legend: TOType 0 a point (count takeoffs), 1 a line (lengths),
// 2 an area.
class TKroPrintStyleExample : public TKroStyleExample {
    Q_OBJECT
public:
    using TKroStyleExample::TKroStyleExample;

    int TOType = 0;
    // Fills ClearRect white, then draws the kind of sample TOType names in Rect.
    void PaintExample(QPainter& Canvas, const QRect& Rect, const QRect& ClearRect);

protected:
    void PaintPointSample(QPainter& Canvas, const QRect& R) override;
    void PaintAreaSample(QPainter& Canvas, const QRect& R) override;
};

} // namespace zorvex
