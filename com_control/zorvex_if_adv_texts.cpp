// The control form's host texts: the default header and data, the drawing data of cells, cell summaries and SRC.
#include "com_control/zorvex_if_adv.h"
#include "com_control/zorvex_if_adv_internal.h"

#include "com_control/zorvex_host_texts.h"
#include "foundation/kro_get_version_info.h"
#include "takeoff_model/kro_screen_const.h"

namespace zorvex {

namespace {

// Decides from the file name's extension alone; either of the two CAD kinds counts.
bool isCadKind(const QString& FileName)
{
    const TzxFileType kind = FileKindFromExtension(FileName);
    return kind == zxft_CAD || kind == zxft_CAD2;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Host texts

QString TZorvex_IF_Adv::DefaultHeader()
{
    TKroAdvDrawListOS& engine = digitizer_->Engine();
    TZorvexProjectHeader h;
    h.Job = engine.Job;
    h.Location = engine.Location;
    h.Measurement = engine.Measurement;
    // A creation version already held is written back as it was, and only a project without one
    // gets the running version. The update version on the next line is stamped with the running
    // version at each call.
    h.CreatedWithVersion = creationVersion_.isEmpty() ? fileVersionText() : creationVersion_;
    h.UpdatedWithVersion = fileVersionText();
    h.LastDrawing = currentCell_->DrawingIndex;
    h.LastManagerTab = dwgMgrVisibleTab_;
    h.DualScale = dualScale_;
    h.ProjectUnits = projectUnits_;
    h.DrawingCount = digitizer_->DrawingList().DrawingCount();
    h.DefaultCADColor = projectCADColor_;
    h.CADWhiteBackground = projectCADBonW_;
    h.DefaultCADThickLines = projectCADThickLines_;
    h.DefaultLengthRounding = projectLengthRounding_;
    h.DefaultRoundUp = projectRoundUp_;
    h.DefaultUseDualScale = useDualScaleProject_;
    h.DefaultDualScale = dualScaleProject_;
    h.PrintCaption1 = printCaption1_;
    h.PrintCaption2 = printCaption2_;
    h.PrintCaption3 = printCaption3_;
    h.ShowPrintTitleDialog = showPrintTitleDialog_;
    return h.text();
}

// Text without the marker resets the project to the digitizer's defaults. Text with it is read key
// by key, with a fallback for absent lines. Both ways end in InitDrawingData().
void TZorvex_IF_Adv::SetDefaultHeader(const QString& Text)
{
    TKroAdvDrawListOS& engine = digitizer_->Engine();
    TZorvexDigitizer& d = *digitizer_;
    const qsizetype at = Text.indexOf(ZorvexDataMarker);
    if (at < 0) {
        engine.Job.clear();
        engine.Location.clear();
        engine.Measurement.clear();
        // 3 is the lowest version that the test in the other branch does not flag as needing an
        // update.
        d.SetVersion(3);
        lastDrawing_ = -1;
        dualScale_ = false;
        LoadProjectCADDefaults();
        printCaption1_ = d.ReportTitle1;
        printCaption2_ = d.ReportTitle2;
        printCaption3_ = d.ReportTitle3;
        showPrintTitleDialog_ = true;
        creationVersion_ = fileVersionText();
        d.CreationVersion = int(StringToVersion(creationVersion_));
        updateVersion_ = creationVersion_;
    } else {
        // Skips the marker and the two characters after it, where the line break stands, so the
        // key lines start at the first key.
        const TZorvexKeyLines keys(Text.mid(at + ZorvexDataMarker.size() + 2));
        engine.Job = keys.value(QStringLiteral("Job"));
        engine.Location = keys.value(QStringLiteral("Location"));
        engine.Measurement = keys.value(QStringLiteral("Measurement"));
        // A text without a Version line reads as 0 and so is marked as needing an update.
        d.SetVersion(keys.integer(QStringLiteral("Version"), 0));
        updateRequired_ = d.Version() < 3;
        lastDrawing_ = keys.integer(QStringLiteral("LastDrawing"), -1);
        creationVersion_ = keys.value(QStringLiteral("Created With Version"));
        if (!creationVersion_.isEmpty()) {
            d.CreationVersion = int(StringToVersion(creationVersion_));
        } else {
            // A header that names no creation version gets this wording and the number 0.
            // SetDefaultData() looks for the word "Earlier" and arrives at the same 0, so keep the
            // two in step.
            creationVersion_ = QStringLiteral("Earlier than 9.0.1.14");
            d.CreationVersion = 0;
        }
        updateVersion_ = keys.value(QStringLiteral("Updated With Version"));
        // Only the exact value "1" turns this on; an absent line means off. The project settings
        // below fall back to the digitizer's defaults instead.
        dualScale_ = keys.value(QStringLiteral("DualScale")) == QLatin1String("1");
        dwgMgrVisibleTab_ = keys.integer(QStringLiteral("Last Manager Tab"), 0);
        projectUnits_ = keys.integer(QStringLiteral("ProjectUnits"), d.DefaultUnits);
        projectCADColor_ = keys.flag(QStringLiteral("DefaultCADColor"), d.DefaultCADColor);
        projectCADBonW_ = keys.flag(QStringLiteral("CADWhiteBackground"), d.DefaultCADBonW);
        projectCADThickLines_ = keys.flag(QStringLiteral("DefaultCADThickLines"), d.DefaultCADThickLines);
        projectLengthRounding_ = keys.integer(QStringLiteral("DefaultLengthRounding"), d.DefaultLengthRounding);
        projectRoundUp_ = keys.flag(QStringLiteral("DefaultRound Up"), d.DefaultRoundUp);
        useDualScaleProject_ = keys.flag(QStringLiteral("DefaultUseDualScale"), d.UseDualScaleDefault);
        dualScaleProject_ = keys.flag(QStringLiteral("DefaultDualScale"), d.DualScaleDefault);
        // Tests for the key rather than for an empty value, so a caption stored as blank stays
        // blank and only an absent one takes the report title.
        const auto caption = [&keys](const char* Key, const QString& Default) {
            return keys.has(QLatin1String(Key)) ? keys.value(QLatin1String(Key)) : Default;
        };
        printCaption1_ = caption("PrintCaption1", d.ReportTitle1);
        printCaption2_ = caption("PrintCaption2", d.ReportTitle2);
        printCaption3_ = caption("PrintCaption3", d.ReportTitle3);
        showPrintTitleDialog_ = keys.value(QStringLiteral("ShowPrintTitleDialog")) == QLatin1String("1");
    }
    d.InitDrawingData();
}

// Works in three stages: parse the text, try its lines on a scratch list, then change the form and
// the digitizer. An exception from the first two leaves both untouched.
void TZorvex_IF_Adv::SetDefaultData(const QString& Text)
{
    const TZorvexProjectData data = TZorvexProjectData::read(Text);
    if (data.HasMarker && data.Version > 1) {
        // Every line is read on a scratch list first, so a damaged one loads nothing.
        TKroDrawingListOS scratch;
        for (const QString& line : data.PathLines)
            scratch.LoadPathInfo(line);
        for (const QString& line : data.DrawingLines) {
            // Version 2 lines go through the older reader and later ones through the V3 reader.
            // Version 1 and below skip the trial, as their lines are not loaded further down
            // either.
            if (data.Version > 2)
                scratch.LoadDrawingInfo_V3(line);
            else
                scratch.LoadDrawingInfo(line);
        }
    }
    // Set before the marker test, so a text without the marker still replaces the default header
    // but changes nothing else.
    defaultHeader_ = data.TextBeforeMarker;
    if (!data.HasMarker)
        return;
    TZorvexDigitizer& d = *digitizer_;
    d.Engine().Job = data.Job;
    d.Engine().Location = data.Location;
    d.Engine().Measurement = data.Measurement;
    d.SetVersion(data.Version);
    lastDrawing_ = data.LastDrawing;
    creationVersion_ = data.CreatedWithVersion;
    d.CreationVersion = creationVersion_.contains(QLatin1String("Earlier")) ? 0 : int(StringToVersion(creationVersion_));
    updateVersion_ = data.UpdatedWithVersion;
    d.InitDrawingData();
    updateRequired_ = d.Version() < 3;
    // The same limit as the trial above, so no line reaches the digitizer that was not read on the
    // scratch list first.
    if (d.Version() <= 1)
        return;
    for (const QString& line : data.PathLines)
        d.LoadPathInfo(line);
    for (const QString& line : data.DrawingLines)
        d.LoadDrawingInfo(line, data.Version);
    const int m = int(data.DrawingLines.size());
    if (m > 0) {
        // The stored index is used only if it fits the lines just read. With 3 lines, 2 is kept,
        // while 3 or -1 becomes 0. With no lines the drawing index is not set at all.
        const int last = data.LastDrawingOfDrawings;
        d.SetDrawingIndex(last >= 0 && last < m ? last : 0);
    }
}

QString TZorvex_IF_Adv::DrawingData()
{
    return ZorvexDataMarker + AdvLineBreak + digitizer_->compressDrawing();
}

void TZorvex_IF_Adv::Load(const QString& DwgData)
{
    try {
        digitizer_->Clear();
        const QString text = StripDrawingDataHeader(DwgData);
        // A copy is needed: startNewCell() takes the reference by address and initializes the
        // current cell before it writes CellRef.
        const QString cell = currentCell_->CellRef;
        digitizer_->Load(text, cell);
        // Making the cell current read what the engine held of it, which may be what a cancelled
        // run left: the cell is what the host's text says.
        TKroDrawingListOS& list = digitizer_->DrawingList();
        TKroCellListOS* cells = list.celllist();
        // Empty text starts a new cell on the current drawing. Otherwise the stored cell is taken
        // only if the list's current cell has the same reference; if not, the current cell stays
        // as it is.
        if (text.isEmpty())
            startNewCell(cell, currentCell_->DrawingIndex);
        else if (cells && cells->CellIndex() >= 0 && cells->CellRef() == cell)
            takeStoredCell(cell, list.DrawingIndex(), cells->CellString());
    } catch (const Exception& e) {
        reportException(e.message());
    }
}

void TZorvex_IF_Adv::Append(const QString& SRC, const QString& DwgData)
{
    // Text with no marker counts as a new cell and passes this test; only marked text with an
    // unsuitable layout is dropped.
    if (!IsZorvexCellInt(DwgData))
        return;
    try {
        digitizer_->Append(StripDrawingDataHeader(DwgData), CellPartOf(SRC));
    } catch (const Exception& e) {
        reportException(e.message());
    }
}

// Runs the full test of IsZorvexCell() and discards the summary, for callers that need only the
// yes or no.
bool TZorvex_IF_Adv::IsZorvexCellInt(const QString& DwgData)
{
    int drawingNo = 0;
    QString scale, factor, type;
    bool newCell = false;
    return IsZorvexCell(DwgData, drawingNo, scale, factor, type, newCell);
}

void TZorvex_IF_Adv::summarizeCell(
    const TKroCellInfoOS& Cell, int& DrawingNo, QString& CellScale, QString& FactorString) const
{
    TKroDrawingListOS& list = digitizer_->DrawingList();
    // A negative index means the cell has no drawing and is passed on unchanged, since there is
    // nothing to map to a visible number.
    DrawingNo = Cell.DrawingIndex >= 0 ? list.AbsoluteToVisible(Cell.DrawingIndex) : Cell.DrawingIndex;
    double x = Cell.Factor;
    double y = Cell.FactorY;
    // Only the local copies are scaled, so the cell keeps its raw factors. A factor of 2400 on a
    // CAD file shows as 2, or as about 0.6096 when Units is 2.
    if (Cell.DrawingIndex >= 0 && isCadKind(digitizer_->FileName())) {
        x /= 1200;
        y /= 1200;
        if (Cell.Units == 2) {
            x /= 3.280833;
            y /= 3.280833;
        }
    }
    CellScale = Cell.Scale;
    FactorString = FactorDisplayText(x);
    // Dual scale joins both axes with a hyphen, so scales "A" and "B" give "A-B". Without it the Y
    // values are left out.
    if (Cell.DualScale) {
        CellScale += u'-' + Cell.ScaleY;
        FactorString += u'-' + FactorDisplayText(y);
    }
}

// Returns true for a text without the marker as well, with NewCell telling the two cases apart.
// Each false return comes before the summary, so the caller's variables then keep their values.
bool TZorvex_IF_Adv::IsZorvexCell(const QString& DwgData, int& DrawingNo, QString& CellScale,
    QString& FactorString, QString& CellType, bool& NewCell)
{
    const qsizetype at = DwgData.indexOf(ZorvexDataMarker);
    if (at < 0) {
        // There is no stored cell to describe, so the summary shows what a cell made from the
        // drawing defaults would have.
        TKroCellInfoOS cell(projectUnits_);
        InitCellFromDrawingDefaults(cell);
        summarizeCell(cell, DrawingNo, CellScale, FactorString);
        CellType = QStringLiteral("None");
        NewCell = true;
        return true;
    }
    // Blank lines are dropped so that the checks below can rely on the first two entries being the
    // "1," and "2," lines.
    QStringList lines;
    for (const QString& line : SplitLines(DwgData.mid(at + ZorvexDataMarker.size() + 2))) {
        if (!line.trimmed().isEmpty())
            lines.append(line);
    }
    if (lines.size() < 2 || !lines[0].startsWith(QLatin1String("1,")) || !lines[1].startsWith(QLatin1String("2,")))
        return false;
    const qsizetype eq1 = lines[0].indexOf(u'=');
    QString token;
    if (eq1 >= 0) {
        // The token is the fifth field after the equals sign: "1,x=a,b,c,d,OS" gives "OS". With
        // fewer fields it stays empty and the comma count below decides.
        const QStringList fields = lines[0].mid(eq1 + 1).split(u',');
        if (fields.size() >= 5)
            token = fields[4];
    }
    if (token == QLatin1String("XL"))
        return false;
    if (token != QLatin1String("OS")) {
        const qsizetype eq2 = lines[1].indexOf(u'=');
        // Without the "OS" token the second line must have at least 25 commas after its equals
        // sign; 24 are refused.
        if (eq2 < 0 || QStringView(lines[1]).mid(eq2 + 1).count(u',') <= 24)
            return false;
    }
    TKroCellInfoOS cell(projectUnits_);
    // Drops the leading "2," so that extraction starts at the cell's own text.
    cell.ExtractFromString(CellInfoStringVersion, lines[1].mid(2));
    summarizeCell(cell, DrawingNo, CellScale, FactorString);
    CellType = TKroAdvDrawListOS::CellTypeText(cell.TabletAction);
    NewCell = false;
    return true;
}

// Setting the reference that is already current does nothing, so values of the current cell that
// are not yet stored survive.
void TZorvex_IF_Adv::SetSRC(const QString& Value)
{
    const QString cell = CellPartOf(Value);
    if (cell == currentCell_->CellRef)
        return;
    try {
        TKroDrawingListOS& list = digitizer_->DrawingList();
        int d = list.FindDrawingNo(cell);
        // A cell found on no drawing is placed on the drawing of the cell that was current until
        // now.
        if (d < 0)
            d = currentCell_->DrawingIndex;
        TKroCellListOS* cells = list.validDrawing(d) ? list.getCells(d) : nullptr;
        // CellString() is given no cell, so FindCellInfo() has to locate it first.
        if (cells && cells->FindCellInfo(cell) >= 0)
            takeStoredCell(cell, d, cells->CellString());
        else
            startNewCell(cell, d);
    } catch (const Exception& e) {
        reportException(e.message());
    }
}

// Clears the current cell but keeps its units, then lays the stored text over it last. The list's
// current drawing is not changed here, unlike in startNewCell().
void TZorvex_IF_Adv::takeStoredCell(const QString& Cell, int Drawing, const QString& CellString)
{
    currentCell_->Initialize(currentCell_->Units);
    currentCell_->DrawingIndex = Drawing;
    currentCell_->CellRef = Cell;
    currentCell_->ExtractFromString(CellInfoStringVersion, CellString);
}

void TZorvex_IF_Adv::startNewCell(const QString& Cell, int Drawing)
{
    TKroDrawingListOS& list = digitizer_->DrawingList();
    currentCell_->Initialize(currentCell_->Units);
    currentCell_->DrawingIndex = Drawing;
    // The drawing is made current before the defaults are fetched, because that call is given only
    // the cell. An invalid index leaves the list where it was.
    if (list.validDrawing(Drawing))
        list.SetDrawingIndex(Drawing);
    InitCellFromDrawingDefaults(*currentCell_);
    // Reference and action are written after the defaults, so the defaults cannot replace them.
    currentCell_->CellRef = Cell;
    currentCell_->TabletAction = taNone;
}

QString TZorvex_IF_Adv::FactorString() const
{
    int drawingNo = 0;
    QString scale, factor;
    // Shares the formatting used by IsZorvexCell(), so the same cell values give the same factor
    // text in both places.
    summarizeCell(*currentCell_, drawingNo, scale, factor);
    return factor;
}

} // namespace zorvex
