/*
 * Lays out and paints one printed page of a drawing with its takeoff, legend and title block, and
 * draws previews on the screen canvas. A page image is fitted to its band first, then PrintPage
 * writes page size, scale, view and origin into the shared engine, and the later steps read them
 * from there. The takeoff pass walks the cells by moving the engine's current cell and style,
 * paints the cell's figures, then runs a calculation whose event handler draws the label. Because
 * engine, style set, painter and annotation object are shared, small scope guards put borrowed
 * selections, factors and handlers back. Labels depend on the coordinate map that PrintCells
 * stores.
 */
#include "takeoff_model/draw_list_printer.h"

#include "foundation/draw_primitives.h"
#include "foundation/screen_info.h"
#include "platform/core/number_text.h"
#include "takeoff_model/adv_draw_list_os.h"
#include "takeoff_model/annotation.h"
#include "takeoff_model/cell_list.h"
#include "takeoff_model/custom_style_set.h"
#include "takeoff_model/gkernel.h"
#include "takeoff_model/style_paint.h"

#include <QDate>
#include <QFontMetrics>
#include <QLocale>
#include <QPaintDevice>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <set>
#include <utility>

namespace zorvex {

namespace {

double wrapPrintAngle(double a)
{
    // fmod keeps the sign of its argument, so a negative angle is lifted by one turn: -π/2 becomes
    // 3π/2. For a tiny negative angle the addition can round to exactly 2π, which the last line
    // turns into 0, keeping the result in [0, 2π).
    a = std::fmod(a, 2 * std::numbers::pi);
    if (a < 0)
        a += 2 * std::numbers::pi;
    return a >= 2 * std::numbers::pi ? 0 : a;
}

// Comments, their lines and fonts, and highlights: the annotation object prints them. Arrows and
// Bezier curves are not printed.
bool printedAnnotationLine(TDrawAction Action)
{
    // The range test relies on the order of the TDrawAction values: an action placed between
    // daAnnotateStart and daHighlightEnd counts as annotation text and no longer reaches the
    // drawing switch in PrintCells.
    return (Action >= daAnnotateStart && Action <= daHighlightEnd) || Action == daAnnotateFont;
}

// The outline of the Windows rectangle (Left, Top) .. (Right, Bottom), right and bottom exclusive.
void outline(QPainter& Canvas, int Left, int Top, int Right, int Bottom)
{
    // The fifth point repeats the first to close the line. With Left = 0 and Right = 100 the right
    // side is drawn at x = 99, so neighbouring boxes that share an edge value do not overlap.
    const QPoint corners[5] = { QPoint(Left, Top), QPoint(Right - 1, Top), QPoint(Right - 1, Bottom - 1),
        QPoint(Left, Bottom - 1), QPoint(Left, Top) };
    Canvas.drawPolyline(corners, 5);
}

// The takeoff kind a legend row shows.
int legendKind(int TabletAction)
{
    // Both line actions give the same number, so one style used for taContLine and taSecLine cells
    // yields equal legend rows and appears once.
    switch (TabletAction) {
    case taContLine:
    case taSecLine:
        return 1;
    case taArea:
        return 2;
    default:
        return 0;
    }
}

// The pixel height of the canvas font.
int fontPixelHeight(const QPainter& Canvas)
{
    const QFont font = Canvas.font();
    // Qt reports a pixel size of -1 for a font set in points. Such a font is converted with the
    // device's vertical resolution, or 96 without a device: 12 points at 96 dpi give 16 pixels.
    if (font.pixelSize() > 0)
        return font.pixelSize();
    const int dpi = Canvas.device() ? Canvas.device()->logicalDpiY() : 96;
    return roundHalfEvenInt(font.pointSizeF() * dpi / 72);
}

// The cell list of the engine's current drawing; none without one.
TKroCellListOS* drawingCells(TKroAdvDrawListOS& Engine)
{
    return Engine.DrawingListOS().celllist();
}

// Makes the remembered cell current again on every way out.
class CurrentCellKeeper {
public:
    // Accepts a null list, in which case the destructor does nothing. The list itself must outlive
    // the keeper, which holds a plain pointer.
    explicit CurrentCellKeeper(TKroCellListOS* Cells)
        : cells_(Cells)
        , index_(Cells ? Cells->CellIndex() : -1)
    {
    }
    ~CurrentCellKeeper()
    {
        // The list may have become shorter since the index was taken, so an index past the end is
        // not put back.
        if (cells_ && index_ < cells_->Count())
            cells_->SetCellIndex(index_);
    }
    // Not copyable, since a copy would restore the index a second time, at the end of its own
    // scope.
    CurrentCellKeeper(const CurrentCellKeeper&) = delete;
    CurrentCellKeeper& operator=(const CurrentCellKeeper&) = delete;

private:
    TKroCellListOS* cells_;
    int index_;
};

// Gives the style set its selection back on every way out.
class StyleSelectionKeeper {
public:
    // Null is allowed, so callers can pass the style source unchecked when styles are switched
    // off.
    explicit StyleSelectionKeeper(TKroStyleSource* Styles)
        : styles_(Styles)
        , index_(Styles ? Styles->StyleIndex() : 0)
    {
    }
    ~StyleSelectionKeeper()
    {
        if (styles_)
            styles_->SetStyleIndex(index_);
    }
    StyleSelectionKeeper(const StyleSelectionKeeper&) = delete;
    StyleSelectionKeeper& operator=(const StyleSelectionKeeper&) = delete;

private:
    TKroStyleSource* styles_;
    int index_;
};

// Puts the current cell's own adjustment factors into the engine for the time of a calculation. A
// cell without a factor keeps the engine's.
class CellFactors {
public:
    // The engine's factors are saved before the body runs, so the early return below still leaves
    // the destructor with valid values to write back.
    explicit CellFactors(TKroCustomDrawList& Engine)
        : engine_(Engine)
        , x_(Engine.AdjFactor())
        , y_(Engine.AdjFactorY())
    {
        const TKroCellListOS* cells = Engine.DrawingList() ? Engine.DrawingList()->celllist() : nullptr;
        // Written as !(Factor > 0) so that a NaN is turned away along with zero and negative
        // factors.
        if (!cells || cells->CellIndex() < 0 || !(cells->Factor() > 0))
            return;
        // A cell factor of 48 becomes 0.48 when Units is 2 and 4 otherwise. The vertical factor
        // follows the horizontal one unless the cell has DualScale set and a positive FactorY.
        const double divisor = cells->Units() == 2 ? 100 : 12;
        const double x = cells->Factor() / divisor;
        const double y = cells->DualScale() && cells->FactorY() > 0 ? cells->FactorY() / divisor : x;
        Engine.SetAdjFactor(x);
        Engine.SetAdjFactorY(y);
    }
    ~CellFactors()
    {
        engine_.SetAdjFactor(x_);
        engine_.SetAdjFactorY(y_);
    }
    CellFactors(const CellFactors&) = delete;
    CellFactors& operator=(const CellFactors&) = delete;

private:
    TKroCustomDrawList& engine_;
    double x_;
    double y_;
};

// Swaps an event for the time of a pass.
class EventSwap {
public:
    // The guard keeps a reference to the event, so the event's owner must outlive it. Guards may
    // be nested on one event: they unwind in reverse order, and the outermost puts the first
    // handler back.
    EventSwap(TNotifyEvent& Event, TNotifyEvent Value)
        : event_(Event)
        , saved_(std::exchange(Event, std::move(Value)))
    {
    }
    ~EventSwap() { event_ = std::move(saved_); }
    EventSwap(const EventSwap&) = delete;
    EventSwap& operator=(const EventSwap&) = delete;

private:
    TNotifyEvent& event_;
    TNotifyEvent saved_;
};

} // namespace

TKroDrawListPrinter::TKroDrawListPrinter(TKroAdvDrawListOS& Engine, TKroDrawListOSPainter& Painter)
    : engine_(Engine)
    , painter_(Painter)
{
    // The engine keeps a raw pointer to this object, and this object keeps references to engine
    // and painter, so both must outlive the printer.
    engine_.SetPagePainter(this);
}

TKroDrawListPrinter::~TKroDrawListPrinter()
{
    // Another printer may have registered itself since; the pointer is cleared only while it still
    // names this object.
    if (engine_.PagePainter() == this)
        engine_.SetPagePainter(nullptr);
}

void TKroDrawListPrinter::usePageFont(QPainter& Canvas, int PPI) const
{
    QFont font = Font;
    // A font set in pixels is used as it is. One set in points is sized for the page rather than
    // for the paint device: 10 points at 300 PPI become 42 pixels. The lower bound of 1 is there
    // because Qt does not accept a pixel size of 0.
    if (font.pixelSize() <= 0)
        font.setPixelSize(std::max(1, roundHalfEvenInt(font.pointSizeF() * PPI / 72)));
    Canvas.setFont(font);
}

QPoint TKroDrawListPrinter::devicePoint(double X, double Y) const
{
    int x = 0;
    int y = 0;
    // Origin, view and pixel factors come from map_, which PrintCells fills. A call made before
    // that works with whatever map the last cell left behind.
    engine_.GetDevicePoint(x, y, X - map_.originX, Y - map_.originY, map_.pageHeight, map_.viewLeft, map_.viewTop,
        map_.pixelX, map_.pixelY, map_.rotate);
    return QPoint(x, y);
}

// ---------------------------------------------------------------------------------------------
// The page

void TKroDrawListPrinter::PaintPageImage(TKroReportImage& QRImage, int PPI)
{
    if (!QRImage.Canvas)
        return;
    QPainter& canvas = *QRImage.Canvas;
    engine_.PrinterColors = QRImage.Colors;
    const QRect band = QRImage.Rect;
    int width = band.width();
    int height = band.height();
    canvas.save();
    canvas.translate(band.topLeft());
    // A band of 800 by 1000 is painted as a picture 1000 wide and 800 high. After the shift and
    // the turn, picture point (x, y) lands on band point (y, 1000 - x), so (0, 0) goes to the
    // lower left corner.
    if (engine_.PrintLandscape) {
        // Painted upright in swapped dimensions and turned a quarter turn anticlockwise onto the
        // portrait band: the top edge of the picture becomes the band's left edge.
        std::swap(width, height);
        canvas.translate(0, band.height());
        canvas.rotate(-90);
    }
    // Set after the transformation, so the rectangle is given in picture coordinates. Intersecting
    // keeps a clip the caller may already have set.
    canvas.setClipRect(QRect(0, 0, width, height), Qt::IntersectClip);
    PrintPage(canvas, QRect(0, 0, width, height), engine_.QRScale_N(), engine_.QRScale(), engine_.QROriginX(),
        engine_.QROriginY(), PPI, PPI, engine_.QRRotate());
    canvas.restore();
}

QRect TKroDrawListPrinter::TitleBlockRect(const QRect& PageRect, int iPPIX, int iPPIY)
{
    // x + width is the exclusive edge; QRect::right() would be one less. The -1 in the result
    // turns it back into Qt's inclusive corners.
    const int pageWidth = PageRect.x() + PageRect.width();
    const int pageHeight = PageRect.y() + PageRect.height();
    // The block is 7.5 inches wide at the right on pages wider than 8 inches, and runs the full
    // width otherwise. At 300 PPI a width of 2550 gives left = 2550 - 2250 = 300, while 2400 is
    // exactly 8 inches and gives 0. A resolution of 0 skips the division.
    const bool wide = iPPIX > 0 && static_cast<double>(pageWidth) / iPPIX > 8;
    const int left = wide ? pageWidth - roundHalfEvenInt(7.5 * iPPIX) : 0;
    const int top = pageHeight - iPPIY;
    return QRect(QPoint(left, top), QPoint(pageWidth - 1, pageHeight - 1));
}

void TKroDrawListPrinter::PrintPage(QPainter& Canvas, const QRect& PageRect, double nScale, const QString& sScale,
    int OriginX, int OriginY, int iPPIX, int iPPIY, bool bRotate)
{
    // The engine fields set from here on are the input of the later steps, so they must be filled
    // before anything is painted. Apart from MinX and MinY they keep this page's values after the
    // call.
    engine_.PageWidth = PageRect.x() + PageRect.width();
    engine_.PageHeight = PageRect.y() + PageRect.height();
    const QRect title = TitleBlockRect(PageRect, iPPIX, iPPIY);
    usePageFont(Canvas, iPPIX);
    engine_.getPrintScale(iPPIX, iPPIY, nScale);
    engine_.PointUnitLength = iPPIX;
    engine_.Rotate = bRotate;
    engine_.POrgX = 0;
    engine_.POrgY = 0;
    const int iSpace = iPPIX / 8;
    // The lowest iPPIY pixels belong to the title block, so the view ends just above it.
    engine_.View = QRect(QPoint(0, 0), QPoint(engine_.PageWidth - 1, engine_.PageHeight - iPPIY - 1));
    engine_.MinX = OriginX;
    engine_.MinY = OriginY;
    // A point clear of the frame and of the title block's top line.
    const int clear = 1 + iPPIX / 72;
    // At 300 PPI clear is 1 + 300 / 72 = 5 in whole numbers. printLabel shifts labels into this
    // area while the takeoff is printed.
    labelArea_ = QRect(QPoint(clear, clear), QPoint(engine_.PageWidth - 1 - clear, title.top() - clear));
    // Runs on every way out, also when a handler throws. MinX and MinY go back to the origin
    // passed in, since the drawing handler can change them, and the emptied label area turns label
    // shifting off outside a page.
    struct Restore {
        TKroAdvDrawListOS& engine;
        QRect& labelArea;
        double x;
        double y;
        ~Restore()
        {
            engine.MinX = x;
            engine.MinY = y;
            labelArea = QRect();
        }
    } restore { engine_, labelArea_, static_cast<double>(OriginX), static_cast<double>(OriginY) };

    // The drawing comes first for two reasons: the takeoff must lie on top of it, and its handler
    // may change the origin and the view that the steps below read from the engine.
    if (engine_.PrintDrawing && engine_.FirstPage)
        doPrintDrawing(Canvas);
    // Taken after the drawing step so that a view moved by the handler is the one used.
    engine_.POrgX = engine_.View.left();
    engine_.POrgY = engine_.View.top();
    if (engine_.PrintBorders) {
        Canvas.save();
        Canvas.setPen(QPen(Qt::black, 1, Qt::SolidLine));
        Canvas.setBrush(Qt::NoBrush);
        Canvas.setCompositionMode(QPainter::CompositionMode_SourceOver);
        outline(Canvas, 0, 0, engine_.PageWidth, engine_.PageHeight);
        Canvas.restore();
    }
    if (engine_.PrintMarkup && engine_.FirstPage && engine_.OnPrintMarkup) {
        Canvas.save();
        engine_.OnPrintMarkup(&Canvas, 1.0, bRotate, &engine_);
        Canvas.restore();
    }
    if (engine_.PrintTakeoff && engine_.FirstPage) {
        // Passes the engine's current origin and view, not the parameters of this method, so that
        // the takeoff follows any adjustment made while the drawing was printed.
        doPrintTakeoff(Canvas, engine_.MinX, engine_.MinY, engine_.PageHeight, engine_.View.left(), engine_.View.top(),
            engine_.Rotate, engine_.PixelX, engine_.PixelY);
    }
    if (engine_.SecondPage)
        doPrintStyles(Canvas, QRect(QPoint(0, 0), QPoint(engine_.PageWidth - 1, engine_.PageHeight - iPPIY - 1)));
    // The title block is painted last and fills its background white, so it covers anything that
    // ran into its strip. The font is set again so that its layout starts from the page font.
    usePageFont(Canvas, iPPIX);
    PrintTitleBlock(Canvas, title, iSpace, sScale);
}

void TKroDrawListPrinter::PrintTitleBlock(QPainter& Canvas, const QRect& DrawRect, int iSpace, const QString& sScale)
{
    const int left = DrawRect.left();
    const int top = DrawRect.top();
    // Converts Qt's inclusive right and bottom to the exclusive edges that outline expects.
    const int right = DrawRect.right() + 1;
    const int bottom = DrawRect.bottom() + 1;
    Canvas.save();
    Canvas.fillRect(DrawRect, Qt::white);
    Canvas.setPen(QPen(Qt::black, 1, Qt::SolidLine));
    Canvas.setBrush(Qt::NoBrush);
    // Four rows of equal height. The division drops a remainder: a height of 302 gives rows of 75
    // and leaves 2 white pixels at the bottom.
    const int c = (bottom - top) / 4;
    // Centres a text line in a row: with c = 75 and a font height of 39 the inset is 18. It
    // measures the canvas font at the time of the call, so it has to be called again after a font
    // change.
    const auto insetFor = [&] { return (c - QFontMetrics(Canvas.font(), Canvas.device()).height()) / 2; };
    int d = insetFor();
    // The last row is split at a quarter of the width from either side: for 300 to 2550 the
    // dividers are at 862 and 1988, leaving the middle cell about half the width.
    const int x1 = left + (right - left) / 4;
    const int x2 = right - (right - left) / 4;
    for (int row = 0; row < 4; ++row)
        outline(Canvas, left, top + row * c, right, top + (row + 1) * c);
    Canvas.drawLine(x1, top + 3 * c, x1, top + 4 * c - 1);
    Canvas.drawLine(x2, top + 3 * c, x2, top + 4 * c - 1);

    const auto write = [&](int cellLeft, int cellTop, int cellRight, const QString& text, int inset) {
        // The clip stays one pixel inside the row's lines and iSpace inside the cell's sides. The
        // text rectangle is as wide as the whole block, so long text is cut by this clip and
        // cannot run into the next cell. A cell too narrow for the spacing is left blank.
        const QRect clip(QPoint(cellLeft + iSpace, cellTop + 1), QPoint(cellRight - iSpace - 1, cellTop + c - 2));
        if (clip.isEmpty())
            return;
        Canvas.save();
        Canvas.setClipRect(clip, Qt::IntersectClip);
        Canvas.drawText(QRect(QPoint(cellLeft + iSpace, cellTop + inset), QSize(std::max(1, right - left), c)),
            Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, text);
        Canvas.restore();
    };
    write(left, top, right, engine_.ReportTitle1 + u' ' + engine_.Job, d);
    write(left, top + c, right, engine_.ReportTitle2 + u' ' + engine_.Location, d);
    write(left, top + 2 * c, right, engine_.ReportTitle3 + u' ' + engine_.Measurement, d);
    write(left, top + 3 * c, x1, QStringLiteral("Print Scale: ") + sScale, d);
    const QFont keep = Canvas.font();
    QFont small = keep;
    // Stays with pixel sizes when the page font uses them, so the size follows the page
    // resolution: 8 points at 300 PPI give 33 pixels.
    if (keep.pixelSize() > 0 && engine_.PointUnitLength > 0)
        small.setPixelSize(std::max(1, roundHalfEvenInt(8.0 * engine_.PointUnitLength / 72)));
    else
        small.setPointSize(8);
    Canvas.setFont(small);
    // insetFor runs after the small font has been set, which centres this text by its own height.
    write(x1, top + 3 * c, x2, engine_.AppProgram, insetFor());
    Canvas.setFont(keep);
    d = insetFor();
    write(x2, top + 3 * c, right,
        QStringLiteral("Date: ") + QLocale::system().toString(QDate::currentDate(), QLocale::ShortFormat), d);
    Canvas.restore();
}

// ---------------------------------------------------------------------------------------------
// The legend

std::vector<TKroLegendRow> TKroDrawListPrinter::LegendRows() const
{
    std::vector<TKroLegendRow> rows;
    TKroCellListOS* cells = drawingCells(engine_);
    if (!cells)
        return rows;
    // Reading a cell's style needs it to be the current one, so even this const method moves the
    // engine's selection; the keeper undoes that on return.
    const CurrentCellKeeper keep(cells);
    for (int i = 0; i < cells->Count(); ++i) {
        cells->SetCellIndex(i);
        const TKroLegendRow row { cells->Style(), legendKind(cells->TabletAction()) };
        // Rows keep the order in which the cells first show them. Three cells with the same style
        // and the same action add one row.
        if (std::find(rows.begin(), rows.end(), row) == rows.end())
            rows.push_back(row);
    }
    return rows;
}

void TKroDrawListPrinter::PrintStyles(QPainter& Canvas, const QRect& theRect, bool FullPage)
{
    TKroStyleSource* styles = engine_.StyleControl();
    if (!styles)
        return;
    const std::vector<TKroLegendRow> rows = LegendRows();
    // Names are available only from a TKroCustomStyleSet; with another style source the legend
    // shows samples with empty names.
    const auto* named = dynamic_cast<const TKroCustomStyleSet*>(styles);
    const StyleSelectionKeeper keepSelection(styles);
    Canvas.save();

    // The side of a sample square, 1.5 times the font height, scaled by 96 over the screen
    // resolution. A 16 pixel font gives 24 on a 96 dpi screen and 19 on a 120 dpi one.
    const int s = roundHalfEvenInt(std::abs(fontPixelHeight(Canvas)) * 1.5 * 96 / ScreenInfo::current().pixelsPerInch);
    const int location = engine_.StyleLegendLocation;
    // Locations 2 and 3 put the samples at the right edge with names on their left; 1 and 3 stack
    // the rows from the bottom. A full page legend centres the sample column and runs downward,
    // but still takes the side of the names from here.
    const bool nameLeft = location == 2 || location == 3;
    int x;
    if (FullPage)
        x = theRect.left() + (theRect.width() - s) / 2;
    else if (nameLeft)
        x = theRect.right() + 1 - 8 - s;
    else
        x = theRect.left() + 8;

    struct Entry {
        TKroStyleSample sample;
        QString name;
        int kind;
    };
    // The entries are gathered in a pass of their own because the box around a name is as wide as
    // the widest name, which must be known before the first row is painted.
    std::vector<Entry> entries;
    const QFontMetrics metrics(Canvas.font(), Canvas.device());
    int widest = 0;
    for (const TKroLegendRow& row : rows) {
        styles->SetStyleIndex(row.Style);
        Entry e;
        e.sample = { styles->LineStyle(), styles->PointStyle(), styles->LineColor(), styles->LineWidth(),
            styles->FillStyle(), styles->PointText() };
        // Reads the name of the style just selected and leaves out its first two characters.
        e.name = named ? named->StyleName.mid(2) : QString();
        e.kind = row.Kind;
        widest = std::max(widest, metrics.horizontalAdvance(e.name));
        entries.push_back(std::move(e));
    }

    for (std::size_t n = 0; n < entries.size(); ++n) {
        const Entry& e = entries[n];
        const int k = static_cast<int>(n);
        // Rows are s + 4 apart. With s = 24 the tops lie 28, 56, ... below the rectangle's top on
        // a full page and 4, 32, ... otherwise. Counted from the bottom, the first entry is the
        // lowest row.
        int rowTop;
        if (FullPage)
            rowTop = theRect.top() + (s + 4) * (k + 1);
        else if (location == 1 || location == 3)
            rowTop = theRect.bottom() + 1 - (s + 4) * (k + 1);
        else
            rowTop = theRect.top() + 4 + (s + 4) * k;
        const QRect swatch(x, rowTop, s, s);
        const QRect nameBox
            = nameLeft ? QRect(x - 5 - widest, rowTop, widest + 5 + s, s) : QRect(x, rowTop, s + 10 + widest, s);
        PaintPrintStyleSample(Canvas, e.sample, e.kind, swatch, nameBox.adjusted(-2, -2, 2, 2), Canvas.font());
        Canvas.setPen(QColor::fromRgba(ColorToARGB(e.sample.LineColor)));
        const int textTop = rowTop + s / 6;
        if (nameLeft) {
            // Each name is placed by its own width, so names of different lengths end at the same
            // distance of 5 pixels from the sample.
            const int w = metrics.horizontalAdvance(e.name);
            Canvas.drawText(QRect(x - 5 - w, textTop, w, metrics.height()), Qt::AlignLeft | Qt::AlignTop, e.name);
        } else {
            Canvas.drawText(QRect(x + s + 10, textTop, std::max(1, widest), metrics.height()),
                Qt::AlignLeft | Qt::AlignTop, e.name);
        }
    }
    Canvas.restore();
}

void TKroDrawListPrinter::doPrintStyles(QPainter& Canvas, const QRect& theRect)
{
    if (!engine_.StyleControl() || !engine_.PrintStyleLegend)
        return;
    // The legend may take the full page layout when neither drawing nor takeoff is set to print.
    PrintStyles(Canvas, theRect, !engine_.PrintDrawing && !engine_.PrintTakeoff);
}

// ---------------------------------------------------------------------------------------------
// The drawing and the takeoff

void TKroDrawListPrinter::doPrintDrawing(QPainter& Canvas)
{
    if (!engine_.OnPrintDrawing)
        return;
    // The handler gets local copies of origin and view. What it leaves in them is written to the
    // engine once the canvas is restored, and so decides where the takeoff is placed.
    double originX = engine_.MinX;
    double originY = engine_.MinY;
    QRect view = engine_.View;
    Canvas.save();
    engine_.OnPrintDrawing(&Canvas, engine_.PageWidth, engine_.PageHeight, engine_.PixelX, engine_.PixelY,
        engine_.Rotate, originX, originY, view, &engine_);
    Canvas.restore();
    engine_.MinX = originX;
    engine_.MinY = originY;
    engine_.View = view;
}

void TKroDrawListPrinter::measure(const TNotifyEvent& Label)
{
    // Label stands in as the calculation's event handler for this one call. A cell whose action is
    // not among the three below runs no calculation here.
    const EventSwap swap(engine_.OnSubCalculation, Label);
    // A label states the cell's quantity, which the scale the sheet is printed at must not change:
    // the owner's factors (a print preview sets them from its print scale) give way to the cell's
    // own for the calculation and come back after it.
    const CellFactors factors(engine_);
    switch (engine_.TabletAction()) {
    case taContLine:
        engine_.CalcContLength();
        break;
    case taSecLine:
        engine_.CalcSecLength();
        break;
    case taArea:
        engine_.CalcArea(true);
        break;
    default:
        break;
    }
}

void TKroDrawListPrinter::doPrintTakeoff(QPainter& Canvas, double OriginX, double OriginY, int lPageHeight,
    int iViewLeft, int iViewTop, bool bRotate, double nPixelX, double nPixelY)
{
    TKroCellListOS* cells = drawingCells(engine_);
    if (!cells)
        return;
    // Stays null when styles are switched off; the cells are then printed without selecting a
    // style, and the keeper below accepts the null.
    TKroStyleSource* styles = engine_.UseStyles ? engine_.StyleControl() : nullptr;
    const StyleSelectionKeeper keepSelection(styles);
    const CurrentCellKeeper keepCell(cells);
    // The labels go on the page while the pass runs; the owner's handler comes back after it.
    const EventSwap labels(engine_.OnSubCalculation, nullptr);
    for (int c = 0; c < cells->Count(); ++c) {
        // The order matters: cell and style are selected before PrintCells, which reads colour,
        // width and patterns from the engine, and the label follows because printLabel uses the
        // map and the colour PrintCells stored.
        cells->SetCellIndex(c);
        if (styles)
            styles->SetStyleIndex(cells->Style());
        PrintCells(Canvas, iViewLeft, iViewTop, nPixelX, nPixelY, bRotate, lPageHeight, OriginX, OriginY);
        if (engine_.PrintMeasure)
            measure([this, &Canvas](TSender) { printLabel(Canvas); });
    }
}

void TKroDrawListPrinter::appendArcPoints(
    const std::vector<TKroPointLine>& Points, std::size_t i, std::vector<QPoint>& Out) const
{
    // The arc runs through entries i - 2, i - 1 and i, so i must be at least 2. Its first point is
    // not added here; it comes from the action before the arc.
    const TKroRealPoint& end = Points[i].Point;
    // Without a resolution, or when no circle is found (Rad of -1), only the end point is added
    // and the arc prints as a straight line to it.
    if (engine_.XRes * engine_.YRes != 0) {
        const GKernel::RXYCoord p1 = engine_.PointRXY(Points[i - 2].Point);
        const GKernel::RXYCoord p2 = engine_.PointRXY(Points[i - 1].Point);
        const GKernel::RXYCoord p3 = engine_.PointRXY(end);
        int count = 0;
        double a1 = 0;
        double delta = 0;
        const GKernel::CircleEq c = engine_.ArcSetupPoint(count, a1, delta, p1, p2, p3);
        if (c.Rad != -1) {
            // Only inner points are computed: a count of 5 gives k = 1, 2, 3. The end is added
            // below from its own coordinates, so rounding in the angles cannot leave a gap to the
            // next line.
            for (int k = 1; k <= count - 2; ++k) {
                const double angle = wrapPrintAngle(a1 + k * delta);
                double x = 0;
                double y = 0;
                // The circle is computed in the engine's resolution-scaled coordinates;
                // devicePoint expects takeoff coordinates, hence the way back through unRXY.
                engine_.unRXY(c.CP.X + c.Rad * std::cos(angle), c.CP.Y + c.Rad * std::sin(angle), x, y);
                Out.push_back(devicePoint(x, y));
            }
        }
    }
    Out.push_back(devicePoint(end.X, end.Y));
}

void TKroDrawListPrinter::PrintCells(QPainter& Canvas, int iViewLeft, int iViewTop, double nPixelX, double nPixelY,
    bool bRotate, int lPageHeight, double OriginX, double OriginY)
{
    const TKroPointList* list = engine_.CurrentList();
    if (!list)
        return;
    // Must come before the first devicePoint call of this cell. printLabel also uses this map
    // after the method has returned.
    map_ = { OriginX, OriginY, iViewLeft, iViewTop, nPixelX, nPixelY, bRotate, lPageHeight };
    const int colors = engine_.PrinterColors;
    // PrinterColors of 0, 1 or 2 prints with colour 0; other values keep the cell's line colour.
    // The same colour is stored for the label.
    const TColor color = colors < 0 || colors > 2 ? engine_.GetLineColor() : 0;
    labelColor_ = color;
    const int width = engine_.GetLineWidth();
    const int lineStyle = engine_.GetLineStyle();
    const int fillStyle = engine_.GetFillStyle();
    const int pointStyle = engine_.GetPointStyle();
    const bool area = engine_.TabletAction() == taArea;
    // Half the size of a point symbol, growing with line width and resolution: width 1 at 300 PPI
    // gives 2 * 300 / 32 = 18.
    const int half = (width + 1) * engine_.PointUnitLength / 32;
    QString pointText;
    bool havePointText = false;

    Canvas.save();
    std::vector<QPoint> pending;
    bool negative = false;
    QPoint start;
    QPoint middle;
    QStringList annotations;
    // Ends the figure collected so far, as a filled polygon for areas and as lines otherwise. It
    // also runs with nothing collected, for instance at the first daMove, so the painter methods
    // must cope with a count of 0.
    const auto flush = [&] {
        const int n = static_cast<int>(pending.size());
        if (area)
            painter_.GPDrawPolygon(pending.data(), color, &Canvas, n, width, fillStyle, lineStyle, true, negative);
        else
            painter_.GPDrawLines(pending.data(), color, negative, &Canvas, n, width, lineStyle);
        pending.clear();
    };
    const std::vector<TKroPointLine>& points = list->ParsedLines();
    for (std::size_t i = 0; i < points.size(); ++i) {
        const TDrawAction action = points[i].Action;
        const TKroRealPoint& point = points[i].Point;
        if (printedAnnotationLine(action)) {
            // Strings and ParsedLines are addressed with the same index, so the two lists must run
            // in step.
            annotations.append(list->Strings(static_cast<int>(i)));
            continue;
        }
        switch (action) {
        case daMove:
        case daNegMove:
            // The old figure is flushed before negative changes, because flush paints with the
            // flag of the figure it ends.
            flush();
            pending.push_back(devicePoint(point.X, point.Y));
            negative = action == daNegMove;
            break;
        case daLine:
            pending.push_back(devicePoint(point.X, point.Y));
            break;
        case daClose:
            pending.push_back(devicePoint(point.X, point.Y));
            flush();
            break;
        case daPoint: {
            // The owner is asked for the text at most once per cell, and just for the custom point
            // style.
            if (!havePointText && pointStyle == vokpsCustom) {
                if (engine_.OnGetPointText)
                    engine_.OnGetPointText(engine_.Style(), pointText, &engine_);
                havePointText = true;
            }
            const QPoint p = devicePoint(point.X, point.Y);
            painter_.DrawPointSymbol(p.x(), p.y(), false, pointText, &Canvas, width, pointStyle, color, half, half);
            break;
        }
        case daArc2:
        case daCircle2:
        case daRect2:
            // Kept for the third point of a circle or rectangle. An arc does not use it:
            // appendArcPoints reads its points from the list.
            middle = devicePoint(point.X, point.Y);
            break;
        case daArc3:
            // An arc at the start of the list lacks the two entries before it and is skipped.
            // There is no flush, since an arc continues the current figure.
            if (i >= 2)
                appendArcPoints(points, i, pending);
            break;
        case daCircle1:
        case daRect1:
        case daNegCircle1:
        case daNegRect1:
            flush();
            start = devicePoint(point.X, point.Y);
            negative = action == daNegCircle1 || action == daNegRect1;
            break;
        case daCircle3: {
            int cx, cy, r;
            // Painted directly, without the pending points. The centre and radius it returns are
            // not needed here.
            painter_.DrawCircle3(start, middle, devicePoint(point.X, point.Y), fillStyle, area, negative, cx, cy, r,
                &Canvas, width, lineStyle, color);
            break;
        }
        case daRect3: {
            const QPoint third = devicePoint(point.X, point.Y);
            // The fourth corner mirrors the middle one through the centre of the diagonal: (0, 0),
            // (10, 0), (10, 5) give (0, 5). Dividing by 2.0 keeps the half pixel that whole
            // numbers would lose.
            const QPoint fourth(roundHalfEvenInt(2 * ((start.x() + third.x()) / 2.0) - middle.x()),
                roundHalfEvenInt(2 * ((start.y() + third.y()) / 2.0) - middle.y()));
            pending = { start, middle, third, fourth, start };
            flush();
            break;
        }
        default:
            break;
        }
    }
    // Paints a last figure that no daClose or new start has ended.
    flush();
    Canvas.restore();

    if (annotations.isEmpty())
        return;
    TAnnotation& annotation = engine_.Annotation();
    // The annotation object belongs to the engine. These four settings are put back even if
    // drawing throws, which also removes the callback that holds this printer and the pointer to
    // the canvas. The text set below is not restored.
    struct Restore {
        TAnnotation& a;
        TOffsetScalePointEvent event;
        QPainter* canvas;
        TColor color;
        double zoom;
        ~Restore()
        {
            a.OffsetScalePointEvent = std::move(event);
            a.Canvas = canvas;
            a.LineColor = color;
            a.Zoom = zoom;
        }
    } restore { annotation, annotation.OffsetScalePointEvent, annotation.Canvas, annotation.LineColor,
        annotation.Zoom };
    try {
        annotation.SetText(FinishedAnnotationRecords(annotations));
    } catch (const eAnnotationException&) {
        // Annotation text that cannot be read is dropped, so the exception does not stop the rest
        // of the page.
        annotation.Clear();
    }
    annotation.OffsetScalePointEvent = [this](double X, double Y, QPoint& P, TSender) { P = devicePoint(X, Y); };
    annotation.Canvas = &Canvas;
    annotation.LineColor = color;
    // Comment text keeps the size it has on a screen at 100 %.
    if (engine_.PointUnitLength > 0)
        annotation.Zoom = static_cast<double>(engine_.PointUnitLength) / ScreenInfo::current().pixelsPerInch;
    annotation.Draw();
}

void TKroDrawListPrinter::printLabel(QPainter& Canvas)
{
    const QString text = engine_.digSubTotalString();
    const TKroRealPoint at = engine_.digAveCoord();
    // The position is rounded to whole takeoff units before it is mapped, and the map is the one
    // left by PrintCells for this pass.
    const QPoint p = devicePoint(static_cast<double>(roundHalfEven(at.X)), static_cast<double>(roundHalfEven(at.Y)));
    const QFontMetrics metrics(Canvas.font(), Canvas.device());
    // Half sizes, rounded down. A text 41 wide gives w = 20, and the 2 * w + 1 used for drawing
    // covers it again.
    const int w = metrics.horizontalAdvance(text) / 2;
    const int h = metrics.height() / 2;
    QRect box(QPoint(p.x() - w - 2, p.y() - h - 2), QPoint(p.x() + w + 2, p.y() + h + 2));
    // Centred on its point, a label of a takeoff at the edge of the sheet would run across the frame
    // and lose its first or last digits on paper: it slides inward just enough to be read whole.
    if (labelArea_.contains(p)) {
        const auto inward = [](int Low, int High, int AreaLow, int AreaHigh) {
            // For an area of 5 to 120, a box from 90 to 130 moves by -10. If the box is wider than
            // the area, the larger of the two shifts wins and its left or top edge stays in view:
            // 10 to 140 in an area of 5 to 100 moves by -5.
            return Low < AreaLow ? AreaLow - Low : High > AreaHigh ? std::max(AreaHigh - High, AreaLow - Low) : 0;
        };
        box.translate(inward(box.left(), box.right(), labelArea_.left(), labelArea_.right()),
            inward(box.top(), box.bottom(), labelArea_.top(), labelArea_.bottom()));
    }
    Canvas.save();
    Canvas.fillRect(box, Qt::white);
    Canvas.setPen(QColor::fromRgba(ColorToARGB(labelColor_)));
    Canvas.drawText(QRect(box.left() + 2, box.top() + 2, 2 * w + 1, 2 * h + 1), Qt::AlignLeft | Qt::AlignTop, text);
    Canvas.restore();
}

// ---------------------------------------------------------------------------------------------
// Screen previews

void TKroDrawListPrinter::DrawMeasurement()
{
    QPainter* canvas = engine_.DrawCanvas();
    // NewPreview runs the calculation whether or not measurements are wanted, so the setting is
    // checked here.
    if (!engine_.PrintMeasure || !canvas)
        return;
    const QString text = engine_.digSubTotalString();
    const TKroRealPoint at = engine_.digAveCoord();
    // The screen version of printLabel: the painter maps the point, so no page map is needed, and
    // the label is not shifted at the edges.
    const QPoint p = painter_.PointToScreen(at.X, at.Y);
    const QFontMetrics metrics(canvas->font(), canvas->device());
    const int w = metrics.horizontalAdvance(text) + 4;
    const int h = metrics.height() + 4;
    const QRect box(p.x() - w / 2, p.y() - h / 2, w, h);
    canvas->save();
    canvas->setCompositionMode(QPainter::CompositionMode_SourceOver);
    canvas->fillRect(box, Qt::white);
    canvas->setPen(QColor::fromRgba(ColorToARGB(engine_.GetLineColor())));
    canvas->drawText(box.adjusted(2, 2, 0, 0), Qt::AlignLeft | Qt::AlignTop, text);
    canvas->restore();
}

void TKroDrawListPrinter::NewPreview(bool bRotate)
{
    painter_.Rotate = bRotate;
    engine_.Redraw = false;
    // Rotate and PreviewMode are switched off afterwards whatever they were before, while
    // NumberPoints gets its earlier value. This also covers the return below when there is no
    // drawing.
    struct Restore {
        TKroDrawListOSPainter& painter;
        TKroAdvDrawListOS& engine;
        bool numbers;
        ~Restore()
        {
            painter.Rotate = false;
            painter.PreviewMode = false;
            engine.NumberPoints = numbers;
        }
    } restore { painter_, engine_, engine_.NumberPoints };
    TKroCellListOS* cells = drawingCells(engine_);
    if (!cells)
        return;
    const CurrentCellKeeper keepCell(cells);
    painter_.PreviewMode = true;
    engine_.NumberPoints = false;
    TKroStyleSource* styles = engine_.UseStyles ? engine_.StyleControl() : nullptr;
    for (int c = 0; c < cells->Count(); ++c) {
        cells->SetCellIndex(c);
        if (styles) {
            styles->SetStyleIndex(cells->Style());
            // The style's values are written into the cell before it is drawn. They stay there
            // after the preview; the keeper restores the selected index and nothing else.
            cells->SetFillStyle(styles->FillStyle());
            cells->SetLineColor(styles->LineColor());
            cells->SetLineStyle(styles->LineStyle());
            cells->SetLineWidth(styles->LineWidth());
            cells->SetPointStyle(styles->PointStyle());
        }
        const TKroPointList* list = cells->pointlist();
        // Cells without points are neither drawn nor measured.
        if (!list || list->Count() == 0)
            continue;
        painter_.DrawCurrentCell();
        // Runs after the cell is drawn so that the label lies on top of it.
        measure([this](TSender) { DrawMeasurement(); });
    }
}

void TKroDrawListPrinter::Preview()
{
    const QStringList* references = engine_.PrintCells;
    TKroCellListOS* cells = drawingCells(engine_);
    if (!references || !cells)
        return;
    std::vector<int> found;
    constexpr double Far = std::numeric_limits<double>::max();
    // Start values that any real extent replaces. If no reference matches they stay crossed over,
    // and the tests maxX > minX below then fail and avoid a calculation with them.
    double minX = Far, minY = Far, maxX = -Far, maxY = -Far;
    for (const QString& reference : *references) {
        QString sheet, address;
        TKroCustomDrawList::ParseCellRef(reference, sheet, address);
        for (int i = 0; i < cells->Count(); ++i) {
            // The address is compared without regard to case and the first cell that matches is
            // taken. A reference without a match is passed over.
            if (cells->Names(i).compare(address, Qt::CaseInsensitive) != 0)
                continue;
            double x0, y0, x1, y1;
            cells->PointListAt(i)->GetMinMax(x0, y0, x1, y1);
            minX = std::min(minX, x0);
            minY = std::min(minY, y0);
            maxX = std::max(maxX, x1);
            maxY = std::max(maxY, y1);
            found.push_back(i);
            break;
        }
    }
    const QPaintDevice* device = engine_.LinkedControl();
    const double width = device ? device->width() : 0;
    const double height = device ? device->height() : 0;
    // Leaves a margin of 5 % and uses the smaller scale for both axes. Extents of 100 by 50 on a
    // control of 800 by 600 give 7.6 and 11.4, so 7.6 is used. An axis without extent counts as 1,
    // which avoids a division by zero.
    const double scaleX = maxX > minX ? 0.95 * width / (maxX - minX) : 1;
    const double scaleY = maxY > minY ? 0.95 * height / (maxY - minY) : 1;
    const double scale = std::min(scaleX, scaleY);
    if (QPainter* canvas = engine_.DrawCanvas())
        canvas->fillRect(QRect(0, 0, static_cast<int>(width), static_cast<int>(height)), Qt::white);
    engine_.Redraw = false;
    const CurrentCellKeeper keepCell(cells);
    for (const int i : found) {
        cells->SetCellIndex(i);
        engine_.DrawScale = scale;
        // The common minima place every cell on one picture; the cells' own extents come back after.
        const double ownMinX = cells->MinX();
        const double ownMinY = cells->MinY();
        cells->SetMinX(minX < Far ? minX : 0);
        cells->SetMinY(minY < Far ? minY : 0);
        painter_.DrawCurrentCell();
        cells->SetMinX(ownMinX);
        cells->SetMinY(ownMinY);
    }
}

} // namespace zorvex
