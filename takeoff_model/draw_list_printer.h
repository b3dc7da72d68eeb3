#pragma once

#include "takeoff_model/draw_list_painter.h"
#include "takeoff_model/report_page.h"

#include <QFont>
#include <QRect>
#include <QString>

#include <vector>

class QPainter;

namespace zorvex {

class TKroAdvDrawListOS;

// A row of the printed style legend: a style number and a takeoff kind (0 count, 1 length, 2 area).
struct TKroLegendRow {
    int Style = 0;
    int Kind = 0;

    friend bool operator==(const TKroLegendRow&, const TKroLegendRow&) = default;
};

// Prints an on-screen engine's drawing page and paints its print previews: the page image of a print
// job (painted straight onto the report's painter, turned a quarter turn for landscape pages), the
// page layout with borders, markup, takeoff, labels with partial results, the style legend and the
// title block; the preview of every cell on the engine's canvas in print-unit widths.
//
// It attaches itself to the engine as its page painter while it lives. Points reach the page through
// the engine's GetDevicePoint; primitives are the painter's.
class TKroDrawListPrinter : public TKroPagePainter {
public:
    TKroDrawListPrinter(TKroAdvDrawListOS& Engine, TKroDrawListOSPainter& Painter);
    ~TKroDrawListPrinter() override;

    TKroDrawListPrinter(const TKroDrawListPrinter&) = delete;
    TKroDrawListPrinter& operator=(const TKroDrawListPrinter&) = delete;

    // The font the page is written in (the application's font unless the owner sets the print
    // font); a point size is laid out at the page's pixels per inch.
    QFont Font;

    // TKroPagePainter.
    void PaintPageImage(TKroReportImage& QRImage, int PPI) override;
    void NewPreview(bool bRotate) override;
    void Preview() override;

    // Paints one page of PageRect's size: the drawing (through the owner), borders, markup, the
    // takeoff of every cell, the legend and the title block.
    void PrintPage(QPainter& Canvas, const QRect& PageRect, double nScale, const QString& sScale, int OriginX,
        int OriginY, int iPPIX, int iPPIY, bool bRotate);
    // The title block of a page: one inch high at the bottom; 7.5 inches wide at the right edge when
    // the page is wider than 8 inches, else the whole width.
    static QRect TitleBlockRect(const QRect& PageRect, int iPPIX, int iPPIY);
    // Four boxed rows: the report titles with Job, Location and Measurement, then "Print Scale: ",
    // AppProgram in 8 points and "Date: " with today's short date.
    void PrintTitleBlock(QPainter& Canvas, const QRect& DrawRect, int iSpace, const QString& sScale);
    // The style legend of the current drawing's cells in theRect (nothing without a style set).
    void PrintStyles(QPainter& Canvas, const QRect& theRect, bool FullPage);
    // The legend's rows: each style and takeoff kind once, in cell order.
    std::vector<TKroLegendRow> LegendRows() const;
    // Every cell of the current drawing, with partial-result labels while PrintMeasure is on.
    void doPrintTakeoff(QPainter& Canvas, double OriginX, double OriginY, int lPageHeight, int iViewLeft, int iViewTop,
        bool bRotate, double nPixelX, double nPixelY);
    // The current cell; black when the device shows two colours or fewer.
    void PrintCells(QPainter& Canvas, int iViewLeft, int iViewTop, double nPixelX, double nPixelY, bool bRotate,
        int lPageHeight, double OriginX, double OriginY);
    // The owner paints the drawing image (OnPrintDrawing) and may move View and the origin.
    void doPrintDrawing(QPainter& Canvas);
    // The legend, as a page of its own when neither the drawing nor the takeoff is printed.
    void doPrintStyles(QPainter& Canvas, const QRect& theRect);
    // The screen label of the partial result just calculated (only while PrintMeasure is on).
    void DrawMeasurement();

private:
    struct PageMap {
        double originX = 0;
        double originY = 0;
        int viewLeft = 0;
        int viewTop = 0;
        double pixelX = 0;
        double pixelY = 0;
        bool rotate = false;
        int pageHeight = 0;
    };

    QPoint devicePoint(double X, double Y) const;
    void appendArcPoints(const std::vector<TKroPointLine>& Points, std::size_t i, std::vector<QPoint>& Out) const;
    void printLabel(QPainter& Canvas);
    // Recalculates the current cell by its takeoff kind with Label raised for each partial result.
    void measure(const TNotifyEvent& Label);
    void usePageFont(QPainter& Canvas, int PPI) const;

    TKroAdvDrawListOS& engine_;
    TKroDrawListOSPainter& painter_;
    PageMap map_;
    TColor labelColor_ = 0;
    // While a page is painted: the sheet inside its frame and above the title block, where every
    // label of a takeoff on the sheet is written whole.
    QRect labelArea_;
};

} // namespace zorvex
