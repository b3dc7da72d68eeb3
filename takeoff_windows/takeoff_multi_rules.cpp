/*
 * Turns plain values about drawings, entities, cursors and screens into loaders, viewer types,
 * limits, zoom factors and message texts. The functions keep no state between calls, and their
 * tables are constant. A new drawing starts at LoaderForNewFile and a stored entry at
 * LoaderForEntry; an entry still holding tv_Default has to go through ViewerTypeForDefaultEntry
 * first, because LoaderForEntry answers UnexpectedType for it.
 */
#include "takeoff_windows/takeoff_multi_rules.h"

#include "platform/core/number_text.h"

#include <algorithm>
#include <cmath>

namespace zorvex {

// UseVector outranks UseAcrobat, and both count only for a PDF. ViewerTypeForDefaultEntry has to
// test in the same order, or the loader and the viewer type chosen for one PDF would disagree.
TKroLoader LoaderForNewFile(TzxFileType Kind, bool UseVector, bool UseAcrobat)
{
    switch (Kind) {
    case zxft_LEAD:
        return TKroLoader::RasterPDFEngine;
    case zxft_CAD:
    case zxft_CAD2:
        return TKroLoader::CAD;
    case zxft_PDF:
        if (UseVector)
            return TKroLoader::Vector;
        if (UseAcrobat)
            return TKroLoader::AcrobatNew;
        return TKroLoader::RasterPDFEngine;
    default:
        return TKroLoader::None;
    }
}

TKroViewerType ViewerTypeForDefaultEntry(TzxFileType Kind, bool UseVector, bool UseAcrobat)
{
    switch (Kind) {
    case zxft_LEAD:
        return tv_Raster;
    case zxft_CAD:
    case zxft_CAD2:
        return tv_CAD;
    case zxft_PDF:
        if (UseVector)
            return tv_Vector;
        return UseAcrobat ? tv_Acrobat : tv_RasterPDF;
    default:
        return tv_Default;
    }
}

// ViewerType is an int, so a number outside the enum can arrive; it ends in UnexpectedType. Kind
// matters only for tv_Raster.
TKroLoader LoaderForEntry(int ViewerType, TzxFileType Kind)
{
    switch (ViewerType) {
    case tv_Raster:
        return Kind == zxft_PDF ? TKroLoader::VectorPDF : TKroLoader::Raster;
    case tv_Acrobat:
        return TKroLoader::Acrobat;
    case tv_CAD:
        return TKroLoader::CADReload;
    case tv_Vector:
        return TKroLoader::Vector;
    case tv_RasterPDF:
        return TKroLoader::VectorPDF;
    case tv_RasterPDF_L:
        return TKroLoader::RasterPDFEngine;
    default:
        return TKroLoader::UnexpectedType;
    }
}

// Unlike in ViewerTypeForDefaultEntry, a PDF without Acrobat becomes tv_Vector here, so
// tv_RasterPDF is not a possible result.
TKroViewerType ViewerTypeForFileKind(TzxFileType Kind, bool AcrobatOn)
{
    switch (Kind) {
    case zxft_LEAD:
        return tv_Raster;
    case zxft_CAD:
    case zxft_CAD2:
        return tv_CAD;
    case zxft_PDF:
        return AcrobatOn ? tv_Acrobat : tv_Vector;
    default:
        return tv_Default;
    }
}

QString BlankSheetName(int DpiX, int DpiY, int SizeX, int SizeY)
{
    // Without a resolution the size in inches is unknown and the divisions below would be by zero.
    if (DpiX == 0 || DpiY == 0)
        return QStringLiteral("blank_f.tif");
    const double w = double(SizeX) / DpiX;
    const double h = double(SizeY) / DpiY;
    // Height-chosen bounds, then width-chosen bounds, for b, c, d and e; above the last: f.
    static const double byHeight[] = { 11, 17, 22, 34 };
    static const double byWidth[] = { 17, 22, 34, 44 };
    // The longer side decides, and a square counts as tall. 5100 x 3300 pixels at 300 dpi give w =
    // 17 and h = 11, so v = 17 meets the first width bound and the result is blank_b.tif.
    const double* bounds = h >= w ? byHeight : byWidth;
    const double v = h >= w ? h : w;
    static const char* names[] = { "blank_b.tif", "blank_c.tif", "blank_d.tif", "blank_e.tif" };
    for (int i = 0; i < 4; ++i) {
        if (v <= bounds[i])
            return QString::fromLatin1(names[i]);
    }
    return QStringLiteral("blank_f.tif");
}

// The array is static: the pointer stays valid and the caller must not free it. The names have to
// match those BlankSheetName returns, or a chosen sheet would have no paper size here.
const TKroBlankSheet* BlankSheets(int& Count)
{
    // ANSI B to E and a sheet above E; the bounds above choose among them.
    static const TKroBlankSheet sheets[] = {
        { "blank_b.tif", 11, 17 },
        { "blank_c.tif", 17, 22 },
        { "blank_d.tif", 22, 34 },
        { "blank_e.tif", 34, 44 },
        { "blank_f.tif", 36, 48 },
    };
    Count = int(std::size(sheets));
    return sheets;
}

// A longer side of 100000 gives 262.144, rounded to 262 percent; 1000 gives 26214 and is cut to
// 400. Up to 65536 pixels the result is 400.
double MaxZoomForBitmap(int Width, int Height)
{
    const int m = std::max(Width, Height);
    // An empty bitmap has no side to divide by and gets the cap.
    if (m <= 0)
        return 400;
    // Two decimals of 262144 / M, in percent: the hundredths are the percent.
    const double z = double(roundHalfEven(262144.0 / m * 100));
    return std::min(400.0, z);
}

QString FileTypeUnusableMessage(const QString& Extension)
{
    return QStringLiteral("The file type you have selected (") + Extension + QStringLiteral(") can not be used in Zorvex.");
}

QString UnexpectedViewerTypeMessage(const QString& FileName)
{
    return QStringLiteral("An error has occurred opening ") + FileName + QStringLiteral(". Unexpected viewer type.");
}

QString AcrobatQuestionText(const QString& FileName)
{
    return QStringLiteral("The drawing you have selected (") + FileName
        + QStringLiteral(") was previously opened with Adobe Acrobat. ")
        + QStringLiteral("Opening drawings with Acrobat does not provide vector capablities. ")
        + QStringLiteral("Kelvane recommends opening all PDF's with vector capabilities. ")
        + QStringLiteral("Press Yes to open PDF's with vector capabilities.")
        + QStringLiteral("Press No to continue to use Acrobat to open PDF's.");
}

QString MissingFileText(const QString& FileName, int Page)
{
    return FileName + QStringLiteral(", Page ") + QString::number(Page);
}

QString LocateDrawingCaption(const QString& FileName, int Page)
{
    return QStringLiteral("Locate Drawing: ") + FileName + QStringLiteral(", Page ") + QString::number(Page);
}

QString TakeoffSizeWarning(qsizetype Length, bool* Strong)
{
    // 32767 characters count as 100 percent. 24575 are just under 75 and give no text, 24576 give
    // the milder warning, and the stronger wording starts at 29491.
    const double x = double(Length) / 32767 * 100;
    // Written before the early return, so the caller's flag is also set, to false, when no warning
    // is due.
    if (Strong)
        *Strong = x > 90;
    if (x <= 75)
        return QString();
    return QStringLiteral("Takeoff size is at ") + formatFixedPrecision(x, 3, 1) + QStringLiteral("%of Maximum. ")
        + QStringLiteral("\n\n") + (x > 90 ? QStringLiteral("Strongly suggest") : QStringLiteral("Suggest"))
        + QStringLiteral(" using an additional cell for more takeoffs.");
}

// The zones are the outer 5 percent at each edge. In an image 1000 wide X = 49 sets bit 1 and X =
// 951 sets bit 2, while 50 and 950 set neither. The two axes are tested apart, so the top left
// corner gives 1 | 4 = 5.
int AutoScrollMode(int X, int Y, int Width, int Height)
{
    int mode = 0;
    if (X < roundHalfEvenInt(0.05 * Width))
        mode |= 1;
    else if (X > roundHalfEvenInt(0.95 * Width))
        mode |= 2;
    if (Y < roundHalfEvenInt(0.05 * Height))
        mode |= 4;
    else if (Y > roundHalfEvenInt(0.95 * Height))
        mode |= 8;
    return mode;
}

QString EntityRuleText(TTabletAction Mode, int PointCount, const QString& EntityType)
{
    // Each rule begins with the bracket that closes the one opened in the returned sentence. Null
    // means the mode accepts this number of points, as modes without a case do for any number.
    const char* rule = nullptr;
    switch (Mode) {
    case taCount:
        if (PointCount != 1)
            rule = ") is invalid for a count.";
        break;
    case taContLine:
        if (PointCount < 2)
            rule = ") is invalid for an continuous line.";
        break;
    case taSecLine:
        if (PointCount < 2)
            rule = ") is invalid for a section line.";
        break;
    case taArea:
        if (PointCount < 3)
            rule = ") is invalid for an area.";
        break;
    default:
        break;
    }
    if (!rule)
        return QString();
    return QStringLiteral("The selected entity (") + EntityType + QString::fromLatin1(rule);
}

TDrawAction IterateLineAction(int PointType, bool FirstPoint, bool LastPoint, bool Negative)
{
    // The kind of point comes before its place: a curve or arc point gives its own action even
    // when it is first or last.
    switch (PointType) {
    case ept_Curve2:
        return daBez2;
    case ept_Curve3:
        return daBez3;
    case ept_Curve4:
        return daBez4;
    case ept_Arc2:
        return daArc2;
    case ept_Arc3:
        return daArc3;
    default:
        break;
    }
    // Tested before LastPoint, so a point that is both first and last starts a figure instead of
    // closing one.
    if (FirstPoint)
        return Negative ? daNegMove : daMove;
    if (LastPoint)
        return daClose;
    return daLine;
}

// A line of four points is handled 1 + 2 + 2 + 1 = 6 times, which is two for each of its three
// segments.
int SectionPointRepeats(bool FirstPoint, bool LastPoint)
{
    return FirstPoint || LastPoint ? 1 : 2;
}

int ViewerTakeoffModeFor(TTabletAction Mode)
{
    // tm_None 0, tm_Line 1, tm_Point 2, tm_Area 3.
    switch (Mode) {
    case taCount:
        return 2;
    case taContLine:
    case taSecLine:
        return 1;
    case taArea:
        return 3;
    default:
        return 0;
    }
}

// Recommended overrides Strict: with both set, a mode other than taCount gives 1, not 2.
int EntitySelectionType(bool Recommended, bool Strict, TTabletAction Mode)
{
    if (Recommended)
        return Mode == taCount ? 2 : 1;
    return Strict ? 2 : 0;
}

// The whole name has to match, including case, so atbStyle does not pick up atbStyle_Simple. An
// unknown name gives 0, which stays 0 after scaling.
int ToolbarDesignWidth(const QString& ToolbarName)
{
    static const struct {
        const char* name;
        int width;
    } widths[] = {
        { "atbMenu", 94 }, { "atbMeasurement", 310 }, { "atbScale", 139 }, { "atbDrawing", 103 },
        { "atbTakeoff", 103 }, { "atbZoom", 71 }, { "atbStyle", 185 }, { "atbStyle_Simple", 287 },
        { "atbVector", 100 }, { "atbCAD", 200 }, { "atbRounding", 117 }, { "atbSnap", 121 }, { "atbView", 80 },
        { "atbFinish", 47 },
    };
    for (const auto& w : widths) {
        if (ToolbarName == QLatin1String(w.name))
            return w.width;
    }
    return 0;
}

// Design widths are for 96 pixels per inch: 310 at 144 becomes 310 * 144 / 96 = 465.
int ScaledToolbarWidth(int DesignWidth, double Ppi)
{
    return roundHalfEvenInt(DesignWidth * Ppi / 96.0);
}

// ViewerScale is a factor for CAD and a percentage otherwise. With DpiX 192 and ScreenPpi 96, a
// CAD scale of 2 and a raster scale of 50 both give a view factor of 1 and a zoom of 2.
double AnnotationZoom(int DpiX, double ScreenPpi, double ViewerScale, bool CAD)
{
    if (ScreenPpi <= 0)
        return 0;
    const double viewFactor = CAD ? ViewerScale * 0.5 : ViewerScale / 100 * 2;
    return DpiX / ScreenPpi * viewFactor;
}

TKroRasterResize RasterResizeFor(bool FirstTime, bool EntryFirstOpen, double EntryMultiplier, bool PDF, int EntryDpiX,
    int BitmapXRes)
{
    TKroRasterResize r;
    // A first opening ignores the stored multiplier and returns at once, before the final check
    // that would turn away a multiplier of -1.
    if (FirstTime || EntryFirstOpen) {
        r.How = TKroRasterResize::Auto;
        r.Multiplier = -1;
        return r;
    }
    if (EntryMultiplier > 0) {
        r.How = TKroRasterResize::Resize;
        r.Multiplier = EntryMultiplier;
        // Allows for a bitmap whose resolution differs from the entry's: a multiplier of 0.5 with
        // EntryDpiX 200 and BitmapXRes 100 becomes 0.5 * 200 / 100 = 1.
        if (PDF && BitmapXRes > 0)
            r.Multiplier = EntryMultiplier * EntryDpiX / BitmapXRes;
    } else if (EntryMultiplier == -1 && PDF && BitmapXRes > 0) {
        r.How = TKroRasterResize::Resize;
        // The cast keeps the fraction; 100 / 200 in integers would be 0, and the check below would
        // change the resize to Keep.
        r.Multiplier = double(EntryDpiX) / BitmapXRes;
    }
    // A resize by nothing, or to nothing, leaves the image as it was loaded.
    if (r.How == TKroRasterResize::Resize && !(std::isfinite(r.Multiplier) && r.Multiplier > 0)) {
        r.How = TKroRasterResize::Keep;
        r.Multiplier = 1;
    }
    return r;
}

bool FitOnLoad(double Zoom, int CreationVersion, int ViewerVersion)
{
    // Both version tests must hold, so an old project's entry that already has viewer version 4
    // keeps its stored view.
    return Zoom == -1 || (CreationVersion <= LastProjectVersionBeforeViewer4 && ViewerVersion < 4);
}

QString OpenFilesCaption(const QString& Extension)
{
    // No blank before "Files.": the caption has always read so.
    return QStringLiteral("Loading Multiple ") + Extension + QStringLiteral("Files.");
}

QString OpenPagesCaption(const QString& FileName)
{
    return QStringLiteral("Loading Multiple Pages from ") + FileName;
}

QString OpenFilesStatus(const QString& FileName, int N, int Count)
{
    return QStringLiteral("Loading ") + FileName + QStringLiteral(".\nFile ") + QString::number(N)
        + QStringLiteral(" of ") + QString::number(Count) + QStringLiteral(".");
}

QString OpenPagesStatus(int N, int Count)
{
    return QStringLiteral("Loading page ") + QString::number(N) + QStringLiteral(" of ") + QString::number(Count)
        + QStringLiteral(".");
}

} // namespace zorvex
