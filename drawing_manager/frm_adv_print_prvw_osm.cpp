/*
 * Shows and prints one takeoff sheet over its background drawing, which is either a CAD document
 * or a raster image; cadPath_ selects between the two throughout. Loading a drawing sets the
 * engine's resolution and units and gives the paint box the drawing's rectangle. A print scale
 * then becomes a source rectangle through ApplyPrintScale, and UpdateDrawingView hands it to the
 * paint box, whose mapping both PaintSheet and the print callback use. Printing borrows that paint
 * box by changing its rectangles, so PrintPages holds back screen painting meanwhile and restores
 * the view afterwards. A raster image may be lent by another viewer and is turned in place, so
 * done() turns it back.
 */
#include "drawing_manager/frm_adv_print_prvw_osm.h"

#include "foundation/screen_info.h"
#include "platform/cad/cad_loader.h"
#include "platform/cad/cad_renderer.h"
#include "platform/core/number_text.h"
#include "takeoff_model/adv_draw_list_n.h"
#include "takeoff_model/cell_list.h"
#include "viewers/adv_vector_viewer.h"
#include "viewers/custom_dxf_viewer.h"
#include "viewers/lead_image.h"
#include "viewers/sg_image.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFileInfo>
#include <QFontMetrics>
#include <QLabel>
#include <QPainter>
#include <QTransform>

#include <cmath>
#include <exception>

namespace zorvex {

// The window owns the engine, and the base classes get only a plain pointer through SetDrawlist.
// The paint box has to exist before SetFileType runs, because that call sets its raster mode, and
// before the engine can call any of the handlers below, which map points through it.
TfrmAdvPrintPrvwOSM::TfrmAdvPrintPrvwOSM(QWidget* parent)
    : TfrmAdvPrintPrvwOS(parent)
    , engine_(std::make_unique<TKroAdvDrawListN>())
{
    setObjectName(QStringLiteral("frmAdvPrintPrvwOSM"));
    engine_->AllCells = true;
    engine_->DrawScale = 1;
    engine_->UseStyles = false;
    SetDrawlist(engine_.get());
    bindEngine();

    pbCAD = new TKroCADPaintBox(pnlPrintableArea);
    pbCAD->setObjectName(QStringLiteral("pbCAD"));
    connect(pbCAD, &TKroCADPaintBox::paint, this, [this](TKroCADPaintBox* box) {
        QPainter canvas(box);
        PaintSheet(canvas);
    });
    engine_->OnClearBitMap = [this](TSender) { pbCAD->update(); };
    engine_->OnPrintDrawing = [this](QPainter* canvas, int w, int h, double px, double py, bool rotate, double& ox,
                                  double& oy, QRect& view, TSender) {
        RenderDrawingForPrint(canvas, w, h, px, py, rotate, ox, oy, view);
    };
    engine_->OnGetScaledPoint = [this](double X, double Y, bool rotate, QPoint& P, TSender) {
        P = pbCAD->PrintDrawingToScreen(TKroRealPoint { X, Y }, rotate);
    };
    // CAD and raster points share one handler because both kinds of drawing are mapped by the
    // paint box. This signature carries no rotate flag, so the turn comes from rotated_, unlike
    // OnGetScaledPoint above, which is told by the engine.
    const auto devicePoint = [this](int& DX, int& DY, double X, double Y, TSender) {
        const QPoint p = pbCAD->PrintDrawingToScreen(TKroRealPoint { X, Y }, rotated_);
        DX = p.x();
        DY = p.y();
    };
    engine_->OnGetCADPoint = devicePoint;
    engine_->OnGetRasterPoint = devicePoint;
    rasterRotation_ = 0;
    SetFileType(zxft_LEAD);
    MarginDialogHelpContext = 5500;
}

TfrmAdvPrintPrvwOSM::~TfrmAdvPrintPrvwOSM()
{
    // The engine goes first: nothing may call back into the half-destroyed window.
    SetDrawlist(nullptr);
    engine_.reset();
}

// The requested type is normalised before it is compared, so a PDF request with EnableAcrobat off
// counts as zxft_LEAD and changes nothing if that is already the type. The path is worked out only
// when the type changes, so the engine's viewer type and version should be set before this call.
void TfrmAdvPrintPrvwOSM::SetFileType(TzxFileType Value)
{
    if (engine_->ViewerVersion() == 1 || (Value == zxft_PDF && !EnableAcrobat))
        Value = zxft_LEAD;
    if (Value == fileType_)
        return;
    fileType_ = Value;
    const TKroViewerType vt = engine_->ViewerType();
    const int version = engine_->ViewerVersion();
    // zxft_CAD2 depends on the viewer: with tv_Default, version 3 takes the CAD path, while
    // version 2 stays on the raster path.
    cadPath_ = Value == zxft_CAD || (Value == zxft_CAD2 && (vt == tv_CAD || (vt == tv_Default && version > 2)));
    pbCAD->SetRasterMode(!cadPath_);
    engine_->IsCAD = cadPath_;
    engine_->IsPDF = false;
}

// Counts the drawings that hold at least one cell by selecting each in turn, because celllist() is
// read for the selected drawing. The method is const but moves the engine's selection, so the old
// index is put back when it is still valid. Three drawings with cells in only one of them give
// false.
bool TfrmAdvPrintPrvwOSM::MultiDrawingPrint() const
{
    TKroDrawingListOS& list = engine_->DrawingListOS();
    const int keep = list.DrawingIndex();
    int withCells = 0;
    for (int i = 0; i < list.DrawingCount(); ++i) {
        list.SetDrawingNo(i);
        if (list.celllist() && list.celllist()->Count() > 0)
            ++withCells;
    }
    if (list.validDrawing(keep))
        list.SetDrawingNo(keep);
    return withCells > 1;
}

void TfrmAdvPrintPrvwOSM::SetUseStyles(bool Value)
{
    TfrmAdvPrintPrvwOS::SetUseStyles(Value);
    engine_->UseStyles = Value;
}

// Returns false without touching the status text or the drawing rectangle when nothing could be
// prepared. The branch order matters: cadPath_ has already claimed the CAD2 cases it can show, so
// the later CAD2 test refuses only the viewer types that are neither CAD nor raster.
bool TfrmAdvPrintPrvwOSM::LoadDrawingFile(const QString& FileName, int Page, int /*Rotation*/)
{
    const TKroViewerType vt = engine_->ViewerType();
    const int version = engine_->ViewerVersion();
    bool ok = false;
    if (QFileInfo(FileName).suffix().compare(QStringLiteral("dwf"), Qt::CaseInsensitive) == 0) {
        // No reader for DWF: report it rather than print a blank sheet.
        ok = false;
    } else if ((fileType_ == zxft_CAD && version != 1) || cadPath_) {
        ok = prepareCADDrawing(FileName);
    } else if (fileType_ == zxft_CAD2 && !(vt == tv_Raster || (vt == tv_Default && version <= 2))) {
        ok = false;
    } else {
        // A lent viewer's image is used as it stands, and FileName and Page are read only when
        // there is none. An empty viewer is dropped first because rasterImage() prefers the viewer
        // whenever one is set and would otherwise hide the image loaded here.
        if (!leadViewer_ || !leadViewer_->LEADImage()) {
            leadViewer_ = nullptr;
            ownImage_ = std::make_unique<TKroLEADImage>();
            if (!ownImage_->LoadFile(FileName, Page)) {
                ownImage_.reset();
                return false;
            }
        }
        ok = prepareRasterDrawing();
    }
    if (!ok)
        return false;
    const QString caption = QStringLiteral("Drawing: ");
    const QFontMetrics metrics(StatusPanel0->font());
    // The name gets at least 200 pixels even if the label is narrower, for instance before it has
    // been laid out; a longer name loses its middle, so its start and end stay readable.
    const int room = std::max(0, StatusPanel0->width() - metrics.horizontalAdvance(caption));
    StatusPanel0->setText(caption + metrics.elidedText(FileName, Qt::ElideMiddle, std::max(room, 200)));
    setDrawingRectFromDrawing();
    return true;
}

bool TfrmAdvPrintPrvwOSM::prepareRasterDrawing()
{
    TKroLEADImage* image = rasterImage();
    if (!image || image->BitmapWidth() <= 0 || image->BitmapHeight() <= 0)
        return false;
    if (image->DrawingBitmap().isNull())
        image->UpdateDrawingBitmap();
    engine_->PDFMode = false;
    const int dpiX = image->BitmapXRes();
    const int dpiY = image->BitmapYRes();
    int units = 1;
    // With both resolutions known, metric printing converts dots per inch to dots per centimetre,
    // so 300 becomes about 118.11 with axis unit 2. If either is zero, the screen's pixels per
    // inch stand in and the axis unit stays 1, to match a per-inch figure.
    if (dpiX != 0 && dpiY != 0) {
        if (printUnits_ == 2) {
            engine_->XRes = dpiX / 2.54;
            engine_->YRes = dpiY / 2.54;
            units = 2;
        } else {
            engine_->XRes = dpiX;
            engine_->YRes = dpiY;
        }
    } else {
        engine_->XRes = engine_->YRes = ScreenInfo::current().pixelsPerInch;
    }
    engine_->XAxis()->axUnits = std::uint16_t(units);
    engine_->YAxis()->axUnits = std::uint16_t(units);
    ignoreViewChanges_ = false;
    sbRotCCW->setEnabled(true);
    return true;
}

bool TfrmAdvPrintPrvwOSM::prepareCADDrawing(const QString& FileName)
{
    cadOptions_ = cad::CadRenderOptions {};
    cadLayout_ = -1;
    auto* viewer = dynamic_cast<TKroCustomDXFViewer*>(SelectedViewer);
    if (viewer && viewer->KroImage() && viewer->KroImage()->Image()) {
        // The takeoff window's drawing, with its layers, layout and display as the user set them.
        cadDocument_ = viewer->KroImage()->Image();
        cadOptions_.lineWeights = viewer->DisplayWeighted();
        cadOptions_.monochrome = !viewer->DisplayColor();
        // The viewer gives its layout as a pointer, but the extents and the renderer take an
        // index, so the layout is matched by address. No match leaves -1, which falls back to the
        // document's own current layout below.
        const cad::CadLayout* current = viewer->CurrentLayout();
        for (std::size_t i = 0; i < cadDocument_->layouts.size(); ++i)
            if (&cadDocument_->layouts[i] == current)
                cadLayout_ = int(i);
    } else {
        try {
            cadDocument_ = std::make_shared<cad::CadDocument>(cad::loadCadFile(FileName));
        } catch (const std::exception&) {
            cadDocument_.reset();
            return false;
        }
    }
    if (cadLayout_ < 0)
        cadLayout_ = cadDocument_->currentLayout;
    // The renderer is built on this particular document, so it has to be rebuilt whenever
    // cadDocument_ is replaced.
    cadRenderer_ = std::make_unique<cad::CadRenderer>(*cadDocument_);
    engine_->PDFMode = false;
    const int units = printUnits_ == 2 ? 2 : 1;
    // CAD drawings have no dots of their own, so a fixed 100 per inch is used, or about 39.37 per
    // centimetre for metric printing.
    engine_->XRes = engine_->YRes = units == 2 ? 100 / 2.54 : 100;
    engine_->XAxis()->axUnits = std::uint16_t(units);
    engine_->YAxis()->axUnits = std::uint16_t(units);
    ignoreViewChanges_ = false;
    sbRotCCW->setEnabled(true);
    sbDrawing->setEnabled(true);
    return true;
}

void TfrmAdvPrintPrvwOSM::setDrawingRectFromDrawing()
{
    if (cadPath_) {
        if (!cadDocument_)
            return;
        // If the layout's extents are not valid, those from the document header are used. The Y
        // axis points up here, so the top of the rectangle is maxY; the raster branch counts
        // downwards and ends on the last pixel, so a width of 1000 gives a right edge of 999.
        cad::CadBox box = cadDocument_->extents(cadLayout_);
        if (!box.valid)
            box = cadDocument_->headerExtents;
        pbCAD->SetDrawingRect(TFRect { box.minX, box.maxY, 0, box.maxX, box.minY, 0 });
    } else if (const TKroLEADImage* image = rasterImage()) {
        pbCAD->SetDrawingRect(
            TFRect { 0, 0, 0, double(image->BitmapWidth() - 1), double(image->BitmapHeight() - 1), 0 });
    }
}

TKroLEADImage* TfrmAdvPrintPrvwOSM::rasterImage() const
{
    return leadViewer_ ? leadViewer_->LEADImage() : ownImage_.get();
}

// Maps drawing units to paint box pixels. With a factor of 2, a source Left of 10 and Top of 50
// and a destination at (0, 0), the offsets are -20 and 100, so (10, 50) lands on (0, 0) and (15,
// 40) on (10, 20). When rotated, the source rectangle must already be in turned coordinates, as
// UpdateDrawingView leaves it.
QTransform TfrmAdvPrintPrvwOSM::cadToDevice() const
{
    // The paint box's own mapping (Y up), the quarter turn included: (x, y) shows at (-y, x).
    const double f = pbCAD->CnvFactor();
    const TFRect& s = pbCAD->SourceRect();
    const QRect& d = pbCAD->DestRect();
    const double dx = d.left() - s.Left * f;
    const double dy = d.top() + s.Top * f;
    if (rotated_)
        return QTransform(0, -f, -f, 0, dx, dy);
    return QTransform(f, 0, 0, -f, dx, dy);
}

void TfrmAdvPrintPrvwOSM::LayoutPage()
{
    TfrmAdvPrintPrvwOS::LayoutPage();
    // Printer dots per inch divided by the screen-to-printer ratio gives the pixels per inch of
    // the preview: 600 dots at a ratio of 6.25 give 96. A ratio that is not positive gives 0
    // rather than a division by zero.
    engine_->PrintUnitLength = scrnToPrnt_ > 0 ? iPPIX_ / scrnToPrnt_ : 0;
    placePaintBox();
}

void TfrmAdvPrintPrvwOSM::placePaintBox()
{
    pbCAD->setGeometry(pnlPrintableArea->rect());
    engine_->SetLinkedControl(pbCAD);
}

void TfrmAdvPrintPrvwOSM::resizeEvent(QResizeEvent* event)
{
    TfrmAdvPrintPrvwOS::resizeEvent(event);
    placePaintBox();
}

double TfrmAdvPrintPrvwOSM::FitScale(double MinX, double MinY, double MaxX, double MaxY)
{
    TKroFitInput in;
    in.CAD = cadPath_;
    in.MinX = MinX;
    in.MinY = MinY;
    in.MaxX = MaxX;
    in.MaxY = MaxY;
    in.ClientWidth = pbCAD->width();
    in.ClientHeight = pbCAD->height();
    in.XRes = engine_->XRes;
    in.YRes = engine_->YRes;
    in.PPIX = iPPIX_;
    in.PPIY = iPPIY_;
    in.PageWidth = pageWidth_;
    in.PageHeight = pageHeight_;
    in.TOFactor = toFactor_;
    return FitPrintScale(in);
}

void TfrmAdvPrintPrvwOSM::ApplyPrintScale(TFRect& SourceRect, double Factor)
{
    SourceRectForScale(SourceRect, centerPoint_.X, centerPoint_.Y, Factor);
}

// Turns a centre in drawing coordinates and a print factor into the part of the drawing that the
// page shows. The CAD branch has to set the paint box's scale before SyncDrawListView, which reads
// it back. Without a raster image the result is an empty rectangle.
void TfrmAdvPrintPrvwOSM::SourceRectForScale(TFRect& SourceRect, double CentreX, double CentreY, double Factor)
{
    if (cadPath_) {
        const TKroCADRegion r = CADSourceRect(CentreX, CentreY, Factor, toFactor_, engine_->XRes, iPPIX_, iPPIY_,
            pageWidth_, pageHeight_, pbCAD->DrawingRect());
        pbCAD->SetScale(r.Scale);
        SourceRect = r.Rect;
        SyncDrawListView();
        return;
    }
    const TKroLEADImage* image = rasterImage();
    if (!image) {
        SourceRect = TFRect {};
        return;
    }
    const TKroRasterRegion r = RasterSourceRect(CentreX, CentreY, Factor, toFactor_, image->BitmapXRes(), iPPIX_,
        iPPIY_, pageWidth_, pageHeight_, image->BitmapWidth(), image->BitmapHeight());
    aspectRatio_ = r.AspectRatio;
    // The warning does not reject the scale: the computed region is still returned and shown.
    if (r.TooSmall && !SuppressScaleMessage)
        Message(QStringLiteral("Invald Scale"), QStringLiteral("Selected scale is too small. Please select a larger scale."),
            mtWarning, mbOKOnly);
    SourceRect = r.Rect;
}

// Turns the pixels themselves, also in a lent image, and then rebuilds the bitmap that is painted.
// The turn is not recorded here, so each caller must keep rasterRotation_ in step or a later call
// would turn the image again.
void TfrmAdvPrintPrvwOSM::turnRaster(int Angle)
{
    TKroLEADImage* image = rasterImage();
    if (!image)
        return;
    image->RotateBitmap(Angle, 0xFFFFFF);
    image->UpdateDrawingBitmap();
}

void TfrmAdvPrintPrvwOSM::UpdateDrawingView(TFRect SourceRect)
{
    QRect dest = pbCAD->rect();
    // The drawing stops one pixel above the title block, so a block starting at 700 gives a bottom
    // of 699.
    dest.setBottom(layout_.TitleBlock.top() - 1);
    pbCAD->SetDestRect(dest);
    if (cadPath_) {
        pbCAD->SetRotated(rotated_);
        // A turned CAD drawing keeps its data and only its region moves: the rectangle keeps its
        // size and its centre (cx, cy) goes to (-cy, cx). Left 0, Top 40, Right 100, Bottom 0 has
        // its centre at (50, 20) and becomes Left -70, Top 70, Right 30, Bottom 30. SourceRect is
        // passed by value, so the caller's copy stays unturned.
        if (rotated_) {
            const double cx = (SourceRect.Left + SourceRect.Right) / 2;
            const double cy = (SourceRect.Top + SourceRect.Bottom) / 2;
            const double hw = (SourceRect.Right - SourceRect.Left) / 2;
            const double hh = (SourceRect.Top - SourceRect.Bottom) / 2;
            SourceRect = TFRect { -cy - hw, cx + hh, 0, hw - cy, cx - hh, 0 };
        }
    } else {
        // Raster pixels are turned only when their recorded rotation differs from the wanted one,
        // so repeated calls for a new scale do not keep turning the image.
        if (rotated_ && rasterRotation_ != -9000) {
            turnRaster(-9000);
            rasterRotation_ = -9000;
        } else if (!rotated_ && rasterRotation_ != 0) {
            turnRaster(9000);
            rasterRotation_ = 0;
        }
        pbCAD->SetRotated(rotated_);
    }
    pbCAD->SetSourceRect(SourceRect);
    pbCAD->update();
}

void TfrmAdvPrintPrvwOSM::SyncDrawListView()
{
    const TFRect& s = pbCAD->SourceRect();
    double scale = pbCAD->Scale();
    if (!cadPath_) {
        // The takeoff window's zoom; a preview without a lent viewer uses its own.
        const double sw = s.Right - s.Left;
        // For a preview's own image the zoom is destination width over source width: 800 pixels
        // for 1600 image pixels give 0.5, and so a DrawScale of 200 below.
        scale = leadViewer_ ? leadViewer_->Scale() : sw != 0 ? pbCAD->DestRect().width() / sw : 0;
    }
    // A zero or non-finite scale leaves the engine's earlier view in place, since the division
    // below could not give a usable value.
    if (scale == 0 || !std::isfinite(scale))
        return;
    engine_->DrawScale = 100 / scale;
    engine_->SetOrgX(roundHalfEvenInt(s.Left));
    engine_->SetOrgY(roundHalfEvenInt(s.Top));
    engine_->Zoom = scale;
}

// A raster image is turned here without checking rasterRotation_, so this must be called only
// while the image is unturned. CAD needs no new centre, because UpdateDrawingView turns the region
// instead.
void TfrmAdvPrintPrvwOSM::RotateDrawing()
{
    rotated_ = true;
    pbCAD->SetRotated(true);
    if (!cadPath_) {
        unrotatedCenter_ = centerPoint_;
        const TKroLEADImage* image = rasterImage();
        // The width has to be read before the turn swaps width and height. In an image 1000 wide,
        // the centre (300, 200) moves to (200, 700).
        const int widthBeforeTurn = image ? image->BitmapWidth() : 0;
        centerPoint_ = TKroRealPoint { unrotatedCenter_.Y, widthBeforeTurn - unrotatedCenter_.X };
        turnRaster(-9000);
        rasterRotation_ = -9000;
        setDrawingRectFromDrawing();
    }
    TFRect source;
    ApplyPrintScale(source, printFactor_);
    UpdateDrawingView(source);
}

// Takes back the centre kept by RotateDrawing instead of calculating it in reverse, and turns the
// pixels only if they are still turned. The drawing rectangle is set again because width and
// height have swapped.
void TfrmAdvPrintPrvwOSM::UnrotateDrawing()
{
    rotated_ = false;
    pbCAD->SetRotated(false);
    if (!cadPath_) {
        centerPoint_ = unrotatedCenter_;
        if (rasterRotation_ == -9000)
            turnRaster(9000);
        rasterRotation_ = 0;
        setDrawingRectFromDrawing();
    }
    TFRect source;
    ApplyPrintScale(source, printFactor_);
    UpdateDrawingView(source);
}

void TfrmAdvPrintPrvwOSM::sbPort_LandClick()
{
    if (btnBusy_)
        return;
    if (!cadPath_ && leadViewer_)
        leadViewer_->update();
    pbCAD->update();
    TfrmAdvPrintPrvwOS::sbPort_LandClick();
}

void TfrmAdvPrintPrvwOSM::sbFontClick()
{
    // The base handler runs first because the copies below are taken from printFont_.
    TfrmAdvPrintPrvwOS::sbFontClick();
    if (leadViewer_)
        leadViewer_->setFont(printFont_);
    engine_->Printer().Font = printFont_;
    RefreshPreview();
}

void TfrmAdvPrintPrvwOSM::RefreshPreview()
{
    pbCAD->update();
}

// Serves both the screen and the printer. It reads its region and destination from the paint box,
// so callers set those rectangles first; the clip keeps the drawing inside the destination and out
// of the title block.
void TfrmAdvPrintPrvwOSM::PaintDrawing(QPainter& Canvas)
{
    const QRect dest = pbCAD->DestRect();
    const TFRect& s = pbCAD->SourceRect();
    const TKroLEADImage* image = rasterImage();
    Canvas.save();
    Canvas.setClipRect(dest, Qt::IntersectClip);
    if (cadPath_) {
        // Both are checked because a failed load clears the document but can leave an earlier
        // renderer behind.
        if (cadRenderer_ && cadDocument_ && pbCAD->CnvFactor() > 0) {
            cad::CadRenderOptions options = cadOptions_;
            options.blackBackground = false;
            cadRenderer_->render(Canvas, cadToDevice(), options, cadLayout_);
        }
    } else if (image && !image->DrawingBitmap().isNull()) {
        // Whole pixels of the region, placed where the paint box maps them.
        const double f = pbCAD->CnvFactor();
        // The source is rounded to whole pixels and the target is shifted by the same error, so
        // the image stays aligned with the takeoff. A Left of 10.4 at factor 2 starts at pixel 10
        // and is placed 0.8 to the left of the destination, where the clip cuts it.
        const int left = roundHalfEvenInt(s.Left);
        const int top = roundHalfEvenInt(s.Top);
        const QRectF source(left, top, roundHalfEvenInt(s.Right) - left, roundHalfEvenInt(s.Bottom) - top);
        const QRectF target(dest.left() + (left - s.Left) * f, dest.top() + (top - s.Top) * f, source.width() * f,
            source.height() * f);
        Canvas.setRenderHint(QPainter::SmoothPixmapTransform, true);
        Canvas.drawImage(target, image->DrawingBitmap(), source);
    }
    Canvas.restore();
}

// Paints from back to front: white paper, drawing, overlay, takeoff, title block, styles and
// border. A later step covers an earlier one, so the order decides what stays visible.
void TfrmAdvPrintPrvwOSM::PaintSheet(QPainter& Canvas)
{
    Canvas.fillRect(pbCAD->rect(), Qt::white);
    // During printing the paint box holds the printer's rectangles, so a screen repaint would show
    // the wrong region; it is only noted here.
    if (inhibitPainting_) {
        paintRequired_ = true;
        return;
    }
    QFont font = printFont_;
    const double screenPPI = scrnToPrnt_ > 0 ? iPPIY_ / scrnToPrnt_ : 96;
    // Points become preview pixels, so 12 points at 96 pixels per inch give 16. A font already
    // sized in pixels reports a negative point size and is left alone.
    if (font.pointSizeF() > 0)
        font.setPixelSize(std::max(1, roundHalfEvenInt(font.pointSizeF() * screenPPI / 72)));
    Canvas.setFont(font);
    if (sbDrawing->isChecked() && sbDrawing->isEnabled()) {
        // Scaling a scanned sheet dominates a repaint; the scaled drawing is kept until its region,
        // size, turn or image change.
        const TFRect& s = pbCAD->SourceRect();
        const QRect dest = pbCAD->DestRect();
        const TKroLEADImage* raster = rasterImage();
        // A raster bitmap's cache key changes when its pixels do, so a turn or a newly loaded
        // image forces a redraw. CAD uses the layout index here, and the document's address is
        // part of the key as well.
        const qint64 image = cadPath_ ? qint64(cadLayout_) : raster ? raster->DrawingBitmap().cacheKey() : 0;
        const QString key = QStringLiteral("%1 %2 %3 %4 %5 %6 %7 %8 %9")
                                .arg(s.Left)
                                .arg(s.Top)
                                .arg(s.Right)
                                .arg(s.Bottom)
                                .arg(dest.width())
                                .arg(dest.height())
                                .arg(rotated_)
                                .arg(image)
                                .arg(quintptr(cadDocument_.get()));
        if (key != shownKey_ || shownDrawing_.isNull()) {
            // The kept image starts transparent, so areas the drawing does not cover show the
            // white paper.
            shownDrawing_ = QImage(pbCAD->size(), QImage::Format_ARGB32_Premultiplied);
            shownDrawing_.fill(Qt::transparent);
            QPainter p(&shownDrawing_);
            PaintDrawing(p);
            shownKey_ = key;
        }
        Canvas.drawImage(0, 0, shownDrawing_);
    }
    PaintOverlay(Canvas);
    if (sbTakeoff->isChecked()) {
        // The painter lives only for this paint event, so the engine's pointer to it is cleared
        // straight after use.
        engine_->SetDrawCanvas(&Canvas);
        engine_->NewPreview(rotated_);
        engine_->SetDrawCanvas(nullptr);
    }
    // The font is set again because the steps above share this painter and may have changed its
    // font.
    Canvas.setFont(font);
    const int spacing = ScreenInfo::current().pixelsPerInch / 24;
    engine_->Printer().PrintTitleBlock(Canvas, layout_.TitleBlock, spacing, printScale_);
    if (sbStyles->isEnabled() && sbStyles->isChecked()) {
        // The styles get the full page only when neither the drawing nor the takeoff is shown.
        const bool fullPage = !(sbDrawing->isChecked() && sbDrawing->isEnabled()) && !sbTakeoff->isChecked();
        engine_->Printer().PrintStyles(Canvas, layout_.StyleRect, fullPage);
    }
    if (sbBorder->isChecked()) {
        Canvas.setPen(QPen(Qt::black, 1));
        Canvas.setBrush(Qt::NoBrush);
        Canvas.drawRect(QRect(0, 0, pbCAD->width() - 1, pbCAD->height() - 1));
    }
}

// Prints the region now shown in the preview and ignores the page arguments. View is narrowed to
// the region's proportions and handed back even when the drawing is switched off, so the caller
// gets the same area either way. The paint box is left on the printer's rectangle, which
// PrintPages undoes.
void TfrmAdvPrintPrvwOSM::RenderDrawingForPrint(QPainter* Canvas, int /*PageWidth*/, int /*PageHeight*/,
    double /*PixelX*/, double /*PixelY*/, bool /*Rotate*/, double& /*OriginX*/, double& /*OriginY*/, QRect& View)
{
    const TFRect s = pbCAD->SourceRect();
    View = FitViewToAspect(View, s.Right - s.Left, s.Bottom - s.Top);
    previewDestRect_ = pbCAD->DestRect();
    pbCAD->SetDestRect(View);
    pbCAD->SetSourceRect(s);
    if (Canvas && sbDrawing->isChecked() && sbDrawing->isEnabled())
        PaintDrawing(*Canvas);
    engine_->SourceRect = s;
}

// Refuses to start while another command is busy. The restoring steps after the catch run on
// success and on a reported error alike.
void TfrmAdvPrintPrvwOSM::PrintPages(bool Export, const QString& FileName)
{
    if (btnBusy_)
        return;
    btnBusy_ = true;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    inhibitPainting_ = true;
    paintRequired_ = false;
    // Copied, not referenced, because the print callback replaces the paint box's destination.
    const QRect dest = pbCAD->DestRect();
    try {
        engine_->Printer().Font = printFont_;
        const TFRect& s = pbCAD->SourceRect();
        PrintSheet(Export, FileName, roundHalfEvenInt(s.Left), roundHalfEvenInt(s.Top));
    } catch (const std::exception& e) {
        Message(QStringLiteral("Print Error"), QString::fromUtf8(e.what()), mtError, mbOKOnly);
    }
    pbCAD->SetDestRect(dest);
    pbCAD->SetSourceRect(pbCAD->OriginalSourceRect());
    engine_->SourceRect = TFRect {};
    oldIndex_ = -1;
    // Both flags are cleared before the scale is applied again and the repaint is requested;
    // otherwise PaintSheet would leave the sheet white.
    inhibitPainting_ = false;
    btnBusy_ = false;
    QApplication::restoreOverrideCursor();
    // The selected scale is applied again, so the view comes back as it was chosen.
    cmbScaleClick();
    pbCAD->update();
}

// The paint box needs its size and drawing rectangle before the base handler runs, because
// FitScale reads the box's width and height for the starting scale. Both are set again afterwards
// to follow the final layout. A spontaneous event, such as restoring a minimised window, stops
// early and keeps the current view.
void TfrmAdvPrintPrvwOSM::showEvent(QShowEvent* event)
{
    placePaintBox();
    setDrawingRectFromDrawing();
    TfrmAdvPrintPrvwOS::showEvent(event);
    if (event->spontaneous())
        return;
    placePaintBox();
    setDrawingRectFromDrawing();
    TFRect source;
    ApplyPrintScale(source, printFactor_);
    UpdateDrawingView(source);
}

// Stays open while printing is under way. Only the raster path has pixels to turn back, as a CAD
// turn lives in the mapping alone; the flags and rotation buttons are reset with them before the
// base class finishes closing.
void TfrmAdvPrintPrvwOSM::done(int Result)
{
    if (btnBusy_)
        return;
    // The lent image goes back to the takeoff window as it was.
    if (!cadPath_ && rasterRotation_ == -9000) {
        turnRaster(9000);
        rasterRotation_ = 0;
        rotated_ = false;
        sbRotCCW->setChecked(false);
        sbRotCW->setChecked(true);
    }
    TfrmAdvPrintPrvwOS::done(Result);
}

} // namespace zorvex
