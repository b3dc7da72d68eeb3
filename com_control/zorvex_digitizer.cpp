/*
 * Gives the control form a takeoff side that works without a takeoff window. Loading, drawing
 * information and file settings go through Engine() and its drawing list, while commands that need
 * the window throw eNoTakeoffWindow, which a derived class avoids by overriding them. Takeoffs to
 * print collect in two lists from PrintInitiate through PrintAppend until PrintTerminate, and
 * MultiDrawingPrint reads them in between.
 */
#include "com_control/zorvex_digitizer.h"

#include "takeoff_model/cell_info.h"
#include "takeoff_model/kro_screen_const.h"

namespace zorvex {

// Command opens the sentence, so callers pass a capitalised phrase: "Area" gives "Area needs the
// takeoff window, ...".
eNoTakeoffWindow::eNoTakeoffWindow(const QString& Command)
    : Exception(Command + QStringLiteral(" needs the takeoff window, which this build of the control does not have."))
{
}

TZorvexDigitizer::TZorvexDigitizer()
    : engine_(std::make_unique<TKroAdvDrawListOS>())
{
    // Set on engine_ itself, so an engine that an override of Engine() returns does not get this
    // handler from here.
    engine_->OnTestDrawingLoaded = [](bool& Loaded, TSender) { Loaded = true; };
}

TZorvexDigitizer::~TZorvexDigitizer() = default;

void TZorvexDigitizer::InitDrawingData()
{
    DrawingList().Empty();
}

void TZorvexDigitizer::Load(const QString& Text, const QString& Cell)
{
    if (Text.isEmpty()) {
        // A cell without takeoff: what the engine still holds under it (the points of a run that
        // was cancelled) goes, from whichever drawing holds it, and the engine is left off the
        // cell, so that making it current again starts it afresh.
        QString sheet, address;
        TKroCustomDrawList::ParseCellRef(Cell, sheet, address);
        TKroDrawingListOS& list = DrawingList();
        for (int d = 0; d < list.DrawingCount(); ++d) {
            if (TKroCellListOS* cells = list.getCells(d); cells) {
                if (const int line = cells->IndexOfCell(address); line >= 0)
                    cells->Delete(line);
            }
        }
        Engine().SetSRC(QString());
        return;
    }
    // The text goes in first, so the cell's takeoff is already in the engine when the cell becomes
    // current.
    Engine().Append(Text, Cell);
    Engine().SetSRC(Cell);
}

void TZorvexDigitizer::LoadDrawingInfo(const QString& Line, int Version)
{
    // Version 3 and later take the V3 reader; version 2 and below take the older one.
    if (Version > 2)
        DrawingList().LoadDrawingInfo_V3(Line);
    else
        DrawingList().LoadDrawingInfo(Line);
}

int TZorvexDigitizer::Digitize_Count(double&)
{
    // Throwing leaves the caller's count untouched and returns no result code.
    throw eNoTakeoffWindow(QStringLiteral("Count"));
}

int TZorvexDigitizer::Digitize_SecLength(double&)
{
    throw eNoTakeoffWindow(QStringLiteral("Section length"));
}

int TZorvexDigitizer::Digitize_ContLength(double&)
{
    throw eNoTakeoffWindow(QStringLiteral("Continuous length"));
}

int TZorvexDigitizer::Digitize_Area(double&)
{
    throw eNoTakeoffWindow(QStringLiteral("Area"));
}

int TZorvexDigitizer::Digitize_Scale_N(int&, QString&, double&, double&)
{
    throw eNoTakeoffWindow(QStringLiteral("Measuring a known distance"));
}

double TZorvexDigitizer::Digitize_ChangeScale()
{
    throw eNoTakeoffWindow(QStringLiteral("Changing the scale"));
}

int TZorvexDigitizer::Digitize_Setup()
{
    throw eNoTakeoffWindow(QStringLiteral("Setup"));
}

bool TZorvexDigitizer::Digitize_OpenDrawingFile(const QString&, int)
{
    throw eNoTakeoffWindow(QStringLiteral("Showing a drawing"));
}

int TZorvexDigitizer::BrowseDrawingFile(QString&, int&, bool, bool)
{
    throw eNoTakeoffWindow(QStringLiteral("Opening a drawing"));
}

void TZorvexDigitizer::SetFileNamePaged(const QString& FileName, int Page)
{
    // No file name leaves the engine's file and page as they were.
    if (FileName.isEmpty() || FileName == QLatin1String("(None)"))
        return;
    Engine().setFileInfo(FileName, Page, false);
}

int TZorvexDigitizer::IsAlreadyOpened(const QString&, int)
{
    throw eNoTakeoffWindow(QStringLiteral("Opening a drawing"));
}

int TZorvexDigitizer::digitize_SelectDrawing(int)
{
    // Unlike the commands around it, this reports that nothing was selected instead of throwing.
    return -1;
}

int TZorvexDigitizer::RunScaleDialog(TZorvexScaleRequest&)
{
    throw eNoTakeoffWindow(QStringLiteral("The scale dialog"));
}

bool TZorvexDigitizer::IsSameDrawingType(int& OldType)
{
    // The kind comes from the extension alone; the file is not opened.
    const int kind = int(FileKindFromExtension(FileName()));
    if (OldType == -1) {
        OldType = kind;
        return true;
    }
    return OldType == kind;
}

bool TZorvexDigitizer::ReplaceDrawing()
{
    throw eNoTakeoffWindow(QStringLiteral("Replacing a drawing"));
}

bool TZorvexDigitizer::Digitize_RotateDrawingFile(const QString&, int)
{
    throw eNoTakeoffWindow(QStringLiteral("Rotating a drawing"));
}

void TZorvexDigitizer::PrintInitiate()
{
    // A job left open by a print without a drawing is reused.
    if (!printJob_) {
        printCells_.clear();
        printTexts_.clear();
    }
    printJob_ = true;
}

void TZorvexDigitizer::PrintSetup()
{
    throw eNoTakeoffWindow(QStringLiteral("Print setup"));
}

void TZorvexDigitizer::PrintAppend(const QString& Buffer, const QString& Cell)
{
    // An append without an open job starts one. Both lists grow together, so the same index in
    // each belongs to one takeoff.
    if (!printJob_)
        PrintInitiate();
    printTexts_.append(Buffer);
    printCells_.append(Cell);
}

void TZorvexDigitizer::PrintTerminate()
{
    // PrintCells returns a reference to the list emptied here, so a caller that needs the cells
    // later must copy them first.
    printJob_ = false;
    printCells_.clear();
    printTexts_.clear();
}

bool TZorvexDigitizer::MultiDrawingPrint()
{
    // Each takeoff names its drawing in its cell line ("2," then the cell's settings).
    int first = -2;
    for (const QString& text : std::as_const(printTexts_)) {
        for (const QString& line : text.split(u'\n')) {
            // The comma matters: a line starting with "20," is not a cell line.
            if (!line.startsWith(QLatin1String("2,")))
                continue;
            TKroCellInfoOS cell(1);
            cell.ExtractFromString(CellInfoStringVersion, line.mid(2).trimmed());
            // -2 marks that no cell line has been read yet. With drawings 0, 0, 1, first becomes
            // 0, the second matches and the third returns true.
            if (first == -2)
                first = cell.DrawingIndex;
            else if (cell.DrawingIndex != first)
                return true;
        }
    }
    // Also the answer for an empty job or texts without cell lines.
    return false;
}

int TZorvexDigitizer::Digitize_Print()
{
    // The job and its lists stay as they are after this throw, until PrintTerminate.
    throw eNoTakeoffWindow(QStringLiteral("Printing"));
}

} // namespace zorvex
