#pragma once

#include "foundation/base_const.h"
#include "takeoff_model/draw_action.h"
#include "takeoff_model/kro_screen_const.h"
#include "takeoff_windows/dig_ctrl_machine.h"

#include <QString>

namespace zorvex {

// The decisions of the multi-drawing takeoff window that need no widget and no file: which loader
// a drawing takes, the blank sheet of a missing drawing, the zoom limit, the size warning, the
// auto-scroll zones and the point actions of an entity taken off whole.

enum class TKroLoader {
    None, // the file kind cannot be used
    Raster, // raster file, PDF engine flag clear
    RasterPDFEngine, // raster load with the PDF engine flag set
    CAD,
    CADReload,
    Acrobat, // the Acrobat question first (entries stored as tv_Acrobat)
    AcrobatNew, // a new PDF opened through Acrobat
    Vector,
    VectorPDF,
    UnexpectedType // an entry whose viewer type no loader takes
};

// A drawing opened for the first time, by its file kind.
TKroLoader LoaderForNewFile(TzxFileType Kind, bool UseVector, bool UseAcrobat);
// The viewer type an entry stored as tv_Default takes; tv_Default for an unusable kind.
TKroViewerType ViewerTypeForDefaultEntry(TzxFileType Kind, bool UseVector, bool UseAcrobat);
// A drawing already in the project, by its entry's viewer type.
TKroLoader LoaderForEntry(int ViewerType, TzxFileType Kind);
// Drawings added without loading.
TKroViewerType ViewerTypeForFileKind(TzxFileType Kind, bool AcrobatOn);

// The blank sheet shown for a missing drawing ("blank_b.tif" ... "blank_f.tif").
QString BlankSheetName(int DpiX, int DpiY, int SizeX, int SizeY);
// The paper of each blank sheet in inches (portrait), for making them.
struct TKroBlankSheet {
    const char* Name;
    double WidthInches;
    double HeightInches;
};
const TKroBlankSheet* BlankSheets(int& Count);

// Zoom limit in percent of a raster or PDF bitmap whose longer side is LongerSide pixels.
double MaxZoomForBitmap(int Width, int Height);

QString FileTypeUnusableMessage(const QString& Extension);
QString UnexpectedViewerTypeMessage(const QString& FileName);
QString AcrobatQuestionText(const QString& FileName);
QString MissingFileText(const QString& FileName, int Page);
QString LocateDrawingCaption(const QString& FileName, int Page);

// The warning for a takeoff text of Length characters; empty when none is due. Strong is set for
// the stronger wording.
QString TakeoffSizeWarning(qsizetype Length, bool* Strong = nullptr);

// Direction bits (1 left, 2 right, 4 top, 8 bottom) of a cursor at (X, Y) in an image W x H.
int AutoScrollMode(int X, int Y, int Width, int Height);

// The refusal text of an entity of PointCount points for a mode; empty when it may be taken.
QString EntityRuleText(TTabletAction Mode, int PointCount, const QString& EntityType);
// The draw action of an entity point in a line or area taken off whole.
TDrawAction IterateLineAction(int PointType, bool FirstPoint, bool LastPoint, bool Negative);
// How often a section-line iteration handles a point: the first and last once, others twice.
int SectionPointRepeats(bool FirstPoint, bool LastPoint);
// The viewer's takeoff mode for a tablet mode.
int ViewerTakeoffModeFor(TTabletAction Mode);
// The selection type the viewer takes: Recommended 2 for a count else 1; Strict 2; else 0.
int EntitySelectionType(bool Recommended, bool Strict, TTabletAction Mode);

// Toolbar design widths and their width on a screen of Ppi pixels per inch.
int ToolbarDesignWidth(const QString& ToolbarName);
int ScaledToolbarWidth(int DesignWidth, double Ppi);

// The annotation zoom of a view.
double AnnotationZoom(int DpiX, double ScreenPpi, double ViewerScale, bool CAD);

// The multiplier a raster page is resized by before it is shown. Auto: shrink automatically
// (multiplier -1, stored afterwards). Keep: leave the image as loaded.
struct TKroRasterResize {
    enum Kind { Keep, Resize, Auto } How = Keep;
    double Multiplier = 1;
};
TKroRasterResize RasterResizeFor(bool FirstTime, bool EntryFirstOpen, double EntryMultiplier, bool PDF, int EntryDpiX,
    int BitmapXRes);

// Projects made up to this packed version stored views that are fitted again once.
constexpr int LastProjectVersionBeforeViewer4 = 150995220;
// A drawing is fitted on load, rather than shown at its stored view, when no view is stored
// (zoom -1) or when an older project's entry predates viewer version 4.
bool FitOnLoad(double Zoom, int CreationVersion, int ViewerVersion);

// The busy dialog's texts while many files or pages are opened.
QString OpenFilesCaption(const QString& Extension);
QString OpenPagesCaption(const QString& FileName);
QString OpenFilesStatus(const QString& FileName, int N, int Count);
QString OpenPagesStatus(int N, int Count);

// The page a loader starts from: a page of -1 asks for the first.
inline int LoaderStartPage(int Page)
{
    return Page < 0 ? 0 : Page;
}

} // namespace zorvex
