// The control form's project, cell and drawing properties.
#include "com_control/zorvex_if_adv.h"

#include "com_control/zorvex_host_texts.h"

#include <QDesktopServices>
#include <QUrl>

namespace zorvex {

// ---------------------------------------------------------------------------------------------
// Project and cells

void TZorvex_IF_Adv::Clear(bool ARestore)
{
    // Settings are restored ahead of the resets below, so that the resets have the last word.
    if (ARestore)
        RestoreSettings();
    updateRequired_ = false;
    lastDrawing_ = -1;
    showPrintTitleDialog_ = true;
    // The cell is emptied but keeps its units.
    currentCell_->Initialize(currentCell_->Units);
    digitizer_->Clear();
    digitizer_->Engine().Job.clear();
    digitizer_->Engine().Location.clear();
    digitizer_->Engine().Measurement.clear();
    creationVersion_.clear();
}

// Fills a cell from the list's current drawing, using the drawing's own scale and rounding.
// InitCellFromCurrentDrawing builds on it and then replaces some of these values.
void TZorvex_IF_Adv::InitCellFromDrawingDefaults(TKroCellInfoOS& Cell)
{
    TKroDrawingListOS& list = digitizer_->DrawingList();
    // The extents start inside out, so that the first point compared replaces both ends: x = 5
    // gives MinX 5 and MaxX 5. The lower start is -max(), because min() of a double is its
    // smallest positive normal value, not its lowest.
    Cell.MinX = std::numeric_limits<double>::max();
    Cell.MinY = std::numeric_limits<double>::max();
    Cell.MaxX = -std::numeric_limits<double>::max();
    Cell.MaxY = -std::numeric_limits<double>::max();
    Cell.TabletAction = taNone;
    Cell.PDFConverted = true;
    Cell.ShowColors = true;
    Cell.ShowThickLines = true;
    Cell.WhiteBackground = true;
    const bool current = list.validDrawing(list.DrawingIndex());
    Cell.LayersVisible = current ? list.LayersVisible() : QStringLiteral("1");
    Cell.LineColor = list.LineColor();
    Cell.FillStyle = list.FillStyle();
    Cell.LineStyle = list.LineStyle();
    Cell.LineWidth = list.LineWidth();
    Cell.PointStyle = list.PointStyle();
    Cell.Style = list.GetStyle();
    // The drawing's own scale goes with the drawing's own units, not with those of whichever of its
    // cells the list last worked on.
    const int ownUnits = list.Units_Dwg();
    // Without a current drawing the cell keeps its units. With one, the drawing's own units are
    // used if they are 1 to 3: 2 is taken as it is, while 0 falls back to the list's units.
    Cell.Units = !current ? Cell.Units : ownUnits >= 1 && ownUnits <= 3 ? ownUnits : list.GetUnits();
    Cell.Scale = list.Scale_Dwg();
    Cell.Factor = list.Factor_Dwg();
    Cell.ScaleY = list.ScaleY_Dwg();
    Cell.FactorY = list.FactorY_Dwg();
    Cell.ScaleSkew = list.ScaleSkew();
    Cell.DualScale = list.DualScale_Dwg();
    Cell.Rounding = list.Rounding_Dwg();
    Cell.RoundUp = list.RoundUp_Dwg();
    Cell.DrawingIndex = list.DrawingIndex();
    // Zoom and origin are taken only from a valid drawing; otherwise the cell's values stay.
    if (current) {
        Cell.Zoom = list.Zoom();
        Cell.ZoomOrigin = list.ZoomOrigin();
    }
}

// The digitizer and the current cell move to "**" before the cells go, so that neither still names
// a cell that was removed. ListCleared then stays set until CellsLoaded resets it.
void TZorvex_IF_Adv::ClearCells()
{
    digitizer_->SetSRC(QStringLiteral("**"));
    currentCell_->CellRef = QStringLiteral("**");
    digitizer_->ClearCells();
    digitizer_->Engine().ListCleared = true;
}

void TZorvex_IF_Adv::CellsLoaded()
{
    digitizer_->Engine().ListCleared = false;
}

// A cell that is merely displayed counts as new too, the same as one with no takeoff action.
bool TZorvex_IF_Adv::NewCell() const
{
    return currentCell_->TabletAction == taNone || currentCell_->TabletAction == taDisplay;
}

// ---------------------------------------------------------------------------------------------
// Project, cells and drawings

bool TZorvex_IF_Adv::IsSameDrawingType(int& OldType)
{
    return digitizer_->IsSameDrawingType(OldType);
}

bool TZorvex_IF_Adv::ReplaceDrawing()
{
    return digitizer_->ReplaceDrawing();
}

int TZorvex_IF_Adv::VisibleDrawingIndex()
{
    return digitizer_->DrawingList().AbsoluteToVisible(currentCell_->DrawingIndex);
}

// Moves the cell to another drawing and drops its takeoff; only its address and, unless the new
// drawing has its own, its units carry over. Naming the drawing it is already on changes nothing,
// so the takeoff survives. A missing or hidden drawing throws before anything is altered.
void TZorvex_IF_Adv::SetVisibleDrawingIndex(int Value)
{
    TKroDrawingListOS& list = digitizer_->DrawingList();
    const int d = list.VisibleToAbsolute(Value);
    if (d == currentCell_->DrawingIndex)
        return;
    if (!list.validDrawing(d) || list.getHidden(d))
        throw Exception(QStringLiteral("VisibleDrawingIndex: there is no visible drawing %1.").arg(Value));
    const QString cell = currentCell_->CellRef;
    currentCell_->Initialize(currentCell_->Units);
    // Made current first, because the cell is filled from the list's current drawing.
    list.SetDrawingIndex(d);
    InitCellFromCurrentDrawing(*currentCell_);
    currentCell_->CellRef = cell;
    currentCell_->DrawingIndex = d;
    currentCell_->TabletAction = taNone;
}

// The defaults must come first: they set the drawing's own scale and rounding, which the list's
// working values then replace. Units and all else stay as the defaults left them.
void TZorvex_IF_Adv::InitCellFromCurrentDrawing(TKroCellInfoOS& Cell)
{
    TKroDrawingListOS& list = digitizer_->DrawingList();
    InitCellFromDrawingDefaults(Cell);
    Cell.Scale = list.Scale();
    Cell.Factor = list.Factor();
    Cell.ScaleY = list.ScaleY();
    Cell.FactorY = list.FactorY();
    Cell.DualScale = list.DualScale();
    Cell.Rounding = list.GetRounding();
    Cell.RoundUp = list.GetRoundUp();
}

QString TZorvex_IF_Adv::PathData()
{
    return digitizer_->PathData();
}

void TZorvex_IF_Adv::SetPathData(const QString& Value)
{
    digitizer_->SetPathData(Value);
}

// A number outside the list gives an empty text instead of reaching the digitizer.
QString TZorvex_IF_Adv::getDrawingInfo(int DrawingNo)
{
    return digitizer_->DrawingList().validDrawing(DrawingNo) ? digitizer_->getDrawingInfo(DrawingNo) : QString();
}

void TZorvex_IF_Adv::setDrawingInfo(int DrawingNo, const QString& Value)
{
    digitizer_->setDrawingInfo(DrawingNo, Value);
}

int TZorvex_IF_Adv::DrawingCount()
{
    return digitizer_->DrawingCount();
}

// Returns to the last drawing if it still exists; otherwise the current one stays.
void TZorvex_IF_Adv::ApplyDefaults()
{
    if (digitizer_->DrawingList().validDrawing(lastDrawing_))
        digitizer_->SetDrawingIndex(lastDrawing_);
}

// Turns every invalid index into -1, so that the getters below need a single test for a negative
// value, which also covers a visible number that matches no drawing.
int TZorvex_IF_Adv::indexArgument(int Index) const
{
    TKroDrawingListOS& list = digitizer_->DrawingList();
    return list.validDrawing(Index) ? Index : -1;
}

QString TZorvex_IF_Adv::Get_VisibleDescription(int Index)
{
    const int a = indexArgument(digitizer_->DrawingList().VisibleToAbsolute(Index));
    return a < 0 ? QString() : digitizer_->DrawingList().getDescription(a);
}

QString TZorvex_IF_Adv::Get_VisibleDrawingName(int Index)
{
    const int a = indexArgument(digitizer_->DrawingList().VisibleToAbsolute(Index));
    return a < 0 ? QString() : digitizer_->DrawingList().getDrawing_Page(a);
}

QString TZorvex_IF_Adv::Get_VisibleFullDrawingName(int Index)
{
    return Get_AbsoluteFullDrawingName(digitizer_->DrawingList().VisibleToAbsolute(Index));
}

QString TZorvex_IF_Adv::Get_AbsoluteFullDrawingName(int Index)
{
    const int a = indexArgument(Index);
    return a < 0 ? QString() : digitizer_->DrawingList().getFullDrawingFileName(a);
}

// A drawing that does not exist is reported as not hidden.
bool TZorvex_IF_Adv::Get_Hidden(int DrawingNo)
{
    return indexArgument(DrawingNo) >= 0 && digitizer_->getHidden(DrawingNo);
}

int TZorvex_IF_Adv::VisibleDrawingCount()
{
    return digitizer_->DrawingList().VisibleDrawingCount();
}

int TZorvex_IF_Adv::AbsoluteDrawingIndex()
{
    return digitizer_->DrawingIndex();
}

bool TZorvex_IF_Adv::DrawingListItemChange()
{
    return digitizer_->DrawingListItemChange();
}

void TZorvex_IF_Adv::NewProject()
{
    LoadProjectCADDefaults();
    InitCellFromDrawingDefaults(*currentCell_);
    Clear(true);
}

// Meant to be called for one cell after another with the same OldType, starting at -1. A first
// cell with dual scales sets it to 1 and returns true; a following cell with a single scale
// compares as 0 and returns false.
bool TZorvex_IF_Adv::IsSameScaleType(int& OldType)
{
    const int dual = currentCell_->DualScale ? 1 : 0;
    if (OldType == -1) {
        OldType = dual;
        return true;
    }
    return OldType == dual;
}

// An unknown value or an empty address does nothing.
void TZorvex_IF_Adv::ShellToWeb(int Value)
{
    QString address;
    switch (Value) {
    case 0:
        address = QStringLiteral(ZORVEX_WEB_MEETING_URL);
        break;
    case 1:
        address = QStringLiteral(ZORVEX_PRODUCT_URL);
        break;
    case 2:
        address = QStringLiteral(ZORVEX_SUPPORT_URL);
        break;
    default:
        return;
    }
    if (address.isEmpty())
        return;
    const QUrl url(address);
    // OpenUrl, when set, replaces the desktop's browser call.
    if (OpenUrl)
        OpenUrl(url);
    else
        QDesktopServices::openUrl(url);
}

QString TZorvex_IF_Adv::getXRefSearchPaths(int DrawingNo)
{
    return indexArgument(DrawingNo) < 0 ? QString() : digitizer_->getXRefSearchPaths(DrawingNo);
}

// Reading the paths of a missing drawing gives an empty text, but writing them throws, so that the
// host learns that nothing was stored.
void TZorvex_IF_Adv::setXRefSearchPaths(int DrawingNo, const QString& Value)
{
    if (indexArgument(DrawingNo) < 0)
        throw Exception(QStringLiteral("XRefSearchPaths: there is no drawing %1.").arg(DrawingNo));
    digitizer_->setXRefSearchPaths(DrawingNo, Value);
}

// NewCell reports true for the cell after this; its scale and drawing stay.
void TZorvex_IF_Adv::ResetTabletAction()
{
    currentCell_->TabletAction = taNone;
}

void TZorvex_IF_Adv::AddSelectedCell(const QString& SRC)
{
    // The engine names its cells by address alone ("C5"), and so must its selection.
    digitizer_->AddSelectedCell(CellPartOf(SRC));
}

} // namespace zorvex
