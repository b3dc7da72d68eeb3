/*
 * Works out menu entries, status texts, print order and enabled states for a drawing view from its
 * arguments alone. Nothing is kept between calls, so NextPrintCell relies on the caller passing
 * the returned Next back as Position. The grid functions share one coding of sizes as whole-number
 * tags and agree only when given the same Units, where 2 means metric.
 */
#include "takeoff_windows/takeoff_view_rules.h"

#include "platform/core/number_text.h"

#include <cmath>

namespace zorvex {

namespace {
// Past this the sizes stop growing: a factor that large is no scale a grid can follow.
constexpr double MaxGridMultiplier = 1e5;
} // namespace

// Builds three sizes, each double the one before. A metric Factor of 100 gives v = 500, shown in
// cm as 50; the loop reduces that to 5 with m = 10, so the items are 50cm, 100cm and 200cm with
// tags 500, 1000 and 2000.
std::array<TKroGridItem, 3> GridMenuItems(double Factor, int Units)
{
    double v = 0;
    QString suffix;
    // Converts the shown size to tag units, thousandths for metric and hundredths otherwise, so 1m
    // and 100cm both have tag 1000.
    int unit = 1;
    if (Units == 2) {
        v = Factor * 5;
        if (v > 1000) {
            v /= 1000;
            suffix = QStringLiteral("m");
            unit = 1000;
        } else if (v > 100) {
            v /= 10;
            suffix = QStringLiteral("cm");
            unit = 10;
        } else {
            suffix = QStringLiteral("mm");
        }
    } else {
        v = Factor * 0.25 / 12;
        suffix = QStringLiteral("'");
        unit = 100;
    }
    // Keeps NaN and infinity out of the rounding; 0 leads to sizes 1, 2 and 4 in the unit already
    // chosen.
    if (!std::isfinite(v))
        v = 0;
    double m = 1;
    // The rounded value is tested: 10.4 stays and picks 10, while 10.6 becomes 1.06 and picks 1
    // with m = 10.
    while (roundHalfEven(v) > 10 && m < MaxGridMultiplier) {
        m *= 10;
        v /= 10;
    }
    const int k = roundHalfEvenInt(m);
    int first = 1;
    int step = 2;
    switch (roundHalfEven(v)) {
    case 2:
    case 3:
        first = 2;
        break;
    case 4:
    case 5:
    case 6:
        first = 5;
        break;
    case 7:
    case 8:
        first = 8;
        break;
    case 9:
    case 10:
        first = 10;
        break;
    default:
        break;
    }
    std::array<TKroGridItem, 3> items;
    int size = first * k;
    for (TKroGridItem& item : items) {
        item.Caption = QString::number(size) + suffix;
        item.Tag = size * unit;
        size *= step;
    }
    return items;
}

double GridSizeOfTag(int Tag, int Units)
{
    return Units == 2 ? Tag / 1000.0 : Tag / 100.0;
}

// Returns -1 when the grid is off and -2 when its size is on no item. Rounding to a whole tag
// avoids comparing fractions: a metric 0.5 becomes 500.
int CheckedGridItem(const std::array<TKroGridItem, 3>& Items, bool GridOn, double GridSize, int Units)
{
    if (!GridOn)
        return -1;
    const qint64 tag = roundHalfEven(GridSize * (Units == 2 ? 1000 : 100));
    for (std::size_t i = 0; i < Items.size(); ++i) {
        if (Items[i].Tag == tag)
            return int(i);
    }
    return -2;
}

std::optional<int> DeskewAngle(double X1, double Y1, double X2, double Y2)
{
    double dx = X2 - X1;
    double dy = Y2 - Y1;
    // The negated test also catches NaN. A level line gives no angle.
    if (!(std::abs(dy) >= 0.0001))
        return std::nullopt;
    // Reverses a line that points left, or straight down in Y, so the order of the two points does
    // not change the result.
    if (dx < 0 || (dx == 0 && dy < 0)) {
        dx = -dx;
        dy = -dy;
    }
    // The angle from the X axis in hundredths of a degree, from -9000 to 9000. A line from (0, 0)
    // to (100, 100) gives 4500.
    return roundHalfEvenInt((90 - std::atan2(dx, dy) * 57.29577951308232) * 100);
}

QString CadFactorLabel(int Units, double Factor, bool DualScale, double FactorY)
{
    QString text = QStringLiteral("Factor: ");
    if (Units == 2) {
        const auto ratio = [](double F) { return formatFixedPrecision(1 / (F / 1200 / 3.280833), 6, 4); };
        // A factor of 0 would make ratio divide by zero, so X reads Unknown and a zero FactorY is
        // left out.
        text += Factor != 0 ? ratio(Factor) : QStringLiteral("Unknown");
        if (DualScale && FactorY != 0)
            text += u'-' + ratio(FactorY);
    } else {
        text += formatFixedPrecision(Factor / 1200, 10, 4);
        if (DualScale)
            text += u'-' + formatFixedPrecision(FactorY / 1200, 10, 4);
    }
    return text;
}

QString DisplayFixed(double Value, int Precision, int Decimals, QChar DecimalPoint)
{
    QString text = formatFixedPrecision(Value, Precision, Decimals);
    if (DecimalPoint != u'.')
        text.replace(u'.', DecimalPoint);
    return text;
}

QString ZoomStatusText(double Scale, QChar DecimalPoint)
{
    return QStringLiteral("Zoom: ") + DisplayFixed(Scale, 6, 2, DecimalPoint);
}

QString EntityStatusText(bool EntitySnap, bool SelectEntity)
{
    // Selecting an entity takes precedence, so the snap text is hidden while both are on.
    if (SelectEntity)
        return QStringLiteral("Select Entity");
    if (EntitySnap)
        return QStringLiteral("Snap: Entity Pt.");
    return QString();
}

QString DrawingInfoText(bool Loaded, const QString& ViewerInfo, const TKroDrawingScaleInfo& Scale, QChar DecimalPoint)
{
    if (!Loaded)
        return QStringLiteral("No drawing loaded.");
    const QChar lf = u'\n';
    const auto number = [DecimalPoint](double v) { return DisplayFixed(v, 8, 2, DecimalPoint); };
    // Stays empty for other Units values; its line break is still added, so the later lines keep
    // their places.
    QString units;
    if (Scale.Units == 1)
        units = QStringLiteral("Units: English (Arch)");
    else if (Scale.Units == 2)
        units = QStringLiteral("Units: Metric");
    else if (Scale.Units == 3)
        units = QStringLiteral("Units: English (Eng)");
    QString text = ViewerInfo + lf + units + lf;
    text += QStringLiteral("X Scale: ") + Scale.Scale + lf;
    text += QStringLiteral("X Factor: ") + number(Scale.Factor) + lf;
    text += QStringLiteral("Adj X Factor: ") + number(Scale.AdjFactor) + lf;
    text += QStringLiteral("Y Scale: ") + Scale.ScaleY + lf;
    text += QStringLiteral("Y Factor: ") + number(Scale.FactorY) + lf;
    text += QStringLiteral("Adj Y Factor: ") + number(Scale.AdjFactorY) + lf;
    return text;
}

// Start with Position 0. When no cell is left, Cell keeps the default that TKroPrintStep gives it.
TKroPrintStep NextPrintCell(TKroPrintView View, int Position, int CellCount, const QStringList& Selection,
    const std::function<int(const QString& Reference)>& IndexOf, int CurrentCell)
{
    TKroPrintStep step;
    step.Next = Position;
    switch (View) {
    case TKroPrintView::All:
        if (Position >= 0 && Position < CellCount) {
            step.Cell = Position;
            step.Next = Position + 1;
        }
        break;
    case TKroPrintView::Selection:
        // A reference that left the cell list is passed over; it does not end the print.
        for (int p = std::max(0, Position); p < Selection.size(); ++p) {
            const int cell = IndexOf ? IndexOf(Selection[p]) : -1;
            // Advances past missing references too, so they are not looked up again. If the second
            // of three is gone, Position 1 yields the third and Next = 3.
            step.Next = p + 1;
            if (cell >= 0 && cell < CellCount) {
                step.Cell = cell;
                break;
            }
        }
        break;
    case TKroPrintView::Current:
        // Position 0 yields the current cell and Next = 1, which fails this test and ends the
        // print.
        if (Position <= 0 && CurrentCell >= 0 && CurrentCell < CellCount) {
            step.Cell = CurrentCell;
            step.Next = Position + 1;
        }
        break;
    }
    return step;
}

TKroDrawingMenuState DrawingMenuState(bool Enabled, bool DwfDrawing, bool RasterViewerSelected, bool VectorPdf,
    bool DrawingLoaded, int ColorCount, int PaletteSize, bool PaletteModified)
{
    TKroDrawingMenuState s;
    s.Rotate = Enabled && !DwfDrawing && !(RasterViewerSelected && VectorPdf);
    s.Other = DrawingLoaded && RasterViewerSelected;
    // Builds on Other, as RestorePalette builds on this, so the order of these assignments
    // matters.
    s.ModifyPalette = s.Other && ColorCount <= 256 && PaletteSize > 2 && PaletteSize <= 256;
    s.RestorePalette = s.ModifyPalette && PaletteModified;
    s.Deskew = s.Other;
    return s;
}

bool StoredZoomShowable(double Zoom)
{
    // Also refuses the -1 that FitOnLoad takes to mean no stored view.
    return std::isfinite(Zoom) && Zoom > 0;
}

bool ViewShowsDrawing(const QRect& DrawingOnScreen, const QSize& ViewerSize)
{
    // A viewer without area cannot show an overlap, so the drawing is not reported as out of view.
    if (ViewerSize.isEmpty())
        return true;
    return DrawingOnScreen.intersects(QRect(QPoint(0, 0), ViewerSize));
}

} // namespace zorvex
