#include "drawing_manager/dwg_mgr_viewer.h"

#include "drawing_manager/dwg_mgr_viewer_rules.h"
#include "platform/cad/cad_document.h"
#include "platform/cad/cad_renderer.h"
#include "platform/imaging/raster_file.h"
#include "takeoff_model/drawing_list.h"
#include "takeoff_model/kro_screen_const.h"
#include "viewers/dlg_shell_open_adv.h"
#include "viewers/vector_image.h"

#include <QMouseEvent>
#include <QPainter>
#include <QTransform>

namespace zorvex {

namespace {

// The panel the drawing is shown on; presses, moves and painting go to the seam's hooks.
class ViewerPanel : public QWidget {
public:
    explicit ViewerPanel(TKroDwgMgrOpenDialogViewer& Viewer)
        : viewer_(Viewer)
    {
        setObjectName(QStringLiteral("pnlDrawing"));
        setMouseTracking(true);
        setFocusPolicy(Qt::ClickFocus);
        setAutoFillBackground(true);
        QPalette p = palette();
        p.setColor(QPalette::Window, Qt::white);
        setPalette(p);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter g(this);
        viewer_.Paint(g, rect());
        if (viewer_.OnDraw)
            viewer_.OnDraw(g);
    }
    void mousePressEvent(QMouseEvent* event) override
    {
        if (viewer_.OnPress)
            viewer_.OnPress(event->position().toPoint(), event->button());
    }
    void mouseMoveEvent(QMouseEvent* event) override
    {
        if (viewer_.OnMove)
            viewer_.OnMove(event->position().toPoint());
    }

private:
    TKroDwgMgrOpenDialogViewer& viewer_;
};

} // namespace

TKroDwgMgrOpenDialogViewer::TKroDwgMgrOpenDialogViewer(TdlgShellOpenAdv& Dialog)
    : dialog_(Dialog)
    , widget_(new ViewerPanel(*this))
{
}

TKroDwgMgrOpenDialogViewer::~TKroDwgMgrOpenDialogViewer()
{
    // The manager's panel owns the widget once it was given one.
    if (widget_ && !widget_->parent())
        delete widget_;
}

QWidget* TKroDwgMgrOpenDialogViewer::Widget()
{
    // A manager that took the panel before deleted it with itself.
    if (!widget_)
        widget_ = new ViewerPanel(*this);
    return widget_;
}

bool TKroDwgMgrOpenDialogViewer::Load(TKroDrawingListOS& List, int Drawing, bool Reload)
{
    loaded_ = false;
    lastTurn_ = 0;
    const QString file = List.getDrawingAndPath(Drawing);
    const int page = List.getPage(Drawing);
    bool ok = false;
    switch (FileKindFromExtension(file)) {
    case zxft_LEAD:
        ok = loadRaster(List, file, page, Reload);
        break;
    case zxft_PDF:
        ok = loadPdf(List, file, page, Reload);
        break;
    case zxft_CAD:
        ok = loadCad(List, Drawing, file, page);
        break;
    default:
        return false;
    }
    if (!ok)
        return false;
    // Turn the shown drawing to its stored rotation.
    if (rotation_ != List.Rotation()) {
        const int d = DwgMgrRotationDelta(List.Rotation(), rotation_);
        if (raster_ && dialog_.LeadImage())
            dialog_.LeadImage()->RotateBitmap(d, 0xFFFFFF);
        rotation_ = List.Rotation();
        lastTurn_ = d;
    }
    dpiX_ = List.DpiX() > 0 ? List.DpiX() : 96;
    loaded_ = true;
    if (widget_)
        widget_->update();
    return true;
}

void TKroDwgMgrOpenDialogViewer::takeImageInfo(TKroDrawingListOS& List)
{
    TKroVectorImage* image = dialog_.LeadImage();
    List.SetDpiX(image->BitmapXRes());
    List.SetDpiY(image->BitmapYRes());
    List.SetSizeX(image->BitmapWidth());
    List.SetSizeY(image->BitmapHeight());
}

bool TKroDwgMgrOpenDialogViewer::loadRaster(TKroDrawingListOS& List, const QString& File, int Page, bool Reload)
{
    raster_ = true;
    if (!dialog_.LoadLead(File, Page))
        return false;
    rotation_ = Reload ? List.Rotation() : 0;
    if (dialog_.Reloaded() || List.FirstOpen()) {
        rotation_ = 0;
        double m = List.FirstOpen() ? -1.0 : List.Acrobat_Multiplier();
        if (OnResizeTif)
            OnResizeTif(m);
        List.SetAcrobat_Multiplier(m);
        takeImageInfo(List);
    }
    TKroVectorImage* image = dialog_.LeadImage();
    maxZoom_ = DwgMgrMaxZoom(image->BitmapWidth(), image->BitmapHeight());
    return true;
}

bool TKroDwgMgrOpenDialogViewer::loadPdf(TKroDrawingListOS& List, const QString& File, int Page, bool Reload)
{
    raster_ = true;
    rotation_ = Reload ? List.Rotation() : 0;
    // Acrobat is not available here: a drawing stored for it opens as a vector page.
    dialog_.SetEnableAcrobat(false);
    dialog_.SetAcrobatMultiplier(List.Acrobat_Multiplier());
    int type = tv_Vector;
    switch (List.ViewerType()) {
    case tv_Default:
    case tv_Acrobat:
    case tv_Vector:
    case tv_RasterPDF:
        if (List.ViewerType() == tv_Vector)
            dialog_.SetDoNotParse(false);
        if (dialog_.LoadVector(File, Page, -1) != 1)
            return false;
        break;
    default:
        dialog_.SetUsePDFEngine(false);
        if (!dialog_.LoadLead(File, Page))
            return false;
        type = tv_Raster;
        break;
    }
    if (dialog_.Reloaded() || List.Acrobat_Multiplier() == -1) {
        List.SetAcrobat_Multiplier(dialog_.AcrobatMultiplier());
        takeImageInfo(List);
    }
    if (dialog_.Reloaded())
        rotation_ = 0;
    TKroVectorImage* image = dialog_.LeadImage();
    maxZoom_ = DwgMgrMaxZoom(image->BitmapWidth(), image->BitmapHeight());
    List.SetViewerType(type);
    return true;
}

bool TKroDwgMgrOpenDialogViewer::loadCad(TKroDrawingListOS& List, int Drawing, const QString& File, int Page)
{
    raster_ = false;
    dialog_.SetXRefSearchPath(List.getXRefSearchPaths(Drawing));
    if (!dialog_.LoadCAD(File, Page, false))
        return false;
    const std::shared_ptr<cad::CadDocument> doc = dialog_.CADGraphic();
    if (!doc)
        return false;
    layoutNames_.clear();
    layouts_.clear();
    for (int i = 0; i < static_cast<int>(doc->layouts.size()); ++i) {
        if (!doc->extents(i).valid)
            continue;
        layouts_.push_back(i);
        layoutNames_ << doc->layouts[static_cast<std::size_t>(i)].name;
    }
    if (List.LayoutIndex() == -1)
        List.SetLayoutIndex(dialog_.DefaultLayout());
    layoutIndex_ = List.LayoutIndex();
    hatches_ = List.EnableHatches();
    rotation_ = dialog_.Reloaded() ? 0 : rotation_;
    return true;
}

void TKroDwgMgrOpenDialogViewer::ShowLayout(int Number)
{
    layoutIndex_ = Number;
    if (widget_)
        widget_->update();
}

void TKroDwgMgrOpenDialogViewer::SetHatches(bool Value)
{
    hatches_ = Value;
    if (widget_)
        widget_->update();
}

QString TKroDwgMgrOpenDialogViewer::DrawingInfo() const
{
    if (!loaded_)
        return QStringLiteral("No drawing loaded.");
    if (!raster_) {
        return QStringLiteral("File: %1\nLayouts: %2").arg(dialog_.LoadedFileCAD()).arg(layoutNames_.join(QStringLiteral(", ")));
    }
    TKroVectorImage* image = dialog_.LeadImage();
    return QStringLiteral("File: %1\nSize: %2 x %3 pixels\nResolution: %4 x %5 dpi\nBits per pixel: %6")
        .arg(dialog_.LoadedDrawing())
        .arg(image->BitmapWidth())
        .arg(image->BitmapHeight())
        .arg(image->BitmapXRes())
        .arg(image->BitmapYRes())
        .arg(image->BitmapBits());
}

bool TKroDwgMgrOpenDialogViewer::SaveRasterAsPng(const QString& FileName, int& Width, int& Height, int& XRes, int& YRes)
{
    TKroVectorImage* image = dialog_.LeadImage();
    if (!raster_ || !image || !image->BitmapHdl().isAllocated())
        return false;
    if (!image->Save(FileName, RasterFormat::PNG, 0, 0, 0))
        return false;
    Width = image->BitmapWidth();
    Height = image->BitmapHeight();
    XRes = image->BitmapXRes();
    YRes = image->BitmapYRes();
    dialog_.ConvertToRaster(FileName, 1);
    rotation_ = 0;
    return true;
}

QTransform TKroDwgMgrOpenDialogViewer::toScreen() const
{
    if (!widget_)
        return {};
    const QRectF target = QRectF(widget_->rect()).adjusted(4, 4, -4, -4);
    if (!raster_) {
        const std::shared_ptr<cad::CadDocument> doc = dialog_.CADGraphic();
        if (!doc || layoutIndex_ < 0)
            return {};
        return cad::CadRenderer::fitTransform(doc->extents(layoutIndex_), target);
    }
    TKroVectorImage* image = dialog_.LeadImage();
    const double w = image ? image->BitmapWidth() : 0;
    const double h = image ? image->BitmapHeight() : 0;
    if (w <= 0 || h <= 0)
        return {};
    const double k = std::min(target.width() / w, target.height() / h);
    QTransform t;
    t.translate(target.left() + (target.width() - w * k) / 2, target.top() + (target.height() - h * k) / 2);
    t.scale(k, k);
    return t;
}

double TKroDwgMgrOpenDialogViewer::Scale() const
{
    const double k = toScreen().m11();
    return raster_ ? k * 100.0 : std::abs(k);
}

TKroRealPoint TKroDwgMgrOpenDialogViewer::ScreenToDrawing(const QPoint& P) const
{
    const QPointF d = toScreen().inverted().map(QPointF(P));
    return { d.x(), d.y() };
}

QPoint TKroDwgMgrOpenDialogViewer::DrawingToScreen(const TKroRealPoint& P) const
{
    return toScreen().map(QPointF(P.X, P.Y)).toPoint();
}

void TKroDwgMgrOpenDialogViewer::Paint(QPainter& Canvas, const QRect& Target)
{
    Canvas.fillRect(Target, Qt::white);
    if (!loaded_)
        return;
    if (raster_) {
        TKroVectorImage* image = dialog_.LeadImage();
        const QImage picture = image ? image->Bitmap() : QImage();
        if (picture.isNull())
            return;
        Canvas.save();
        Canvas.setRenderHint(QPainter::SmoothPixmapTransform);
        Canvas.setTransform(toScreen(), true);
        Canvas.drawImage(QPointF(0, 0), picture);
        Canvas.restore();
        return;
    }
    const std::shared_ptr<cad::CadDocument> doc = dialog_.CADGraphic();
    if (!doc || layoutIndex_ < 0)
        return;
    cad::CadRenderer renderer(*doc);
    cad::CadRenderOptions options;
    options.antialiasing = true;
    options.hatches = hatches_;
    renderer.render(Canvas, toScreen(), options, layoutIndex_);
}

} // namespace zorvex
