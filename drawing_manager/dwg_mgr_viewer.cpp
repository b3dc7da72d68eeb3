#include "drawing_manager/dwg_mgr_viewer.h"

#include "drawing_manager/dwg_mgr_viewer_rules.h"
#include "foundation/base_const.h"
#include "foundation/kro_cursors.h"
#include "platform/cad/cad_document.h"
#include "platform/cad/cad_renderer.h"
#include "platform/imaging/raster_file.h"
#include "takeoff_model/drawing_list.h"
#include "takeoff_model/kro_screen_const.h"
#include "viewers/adv_dxf_viewer.h"
#include "viewers/adv_vector_viewer.h"
#include "viewers/dlg_shell_open_adv.h"
#include "viewers/sg_image.h"
#include "viewers/vector_image.h"
#include "viewers/viewer_mouse_if.h"

#include <QApplication>
#include <QPainter>
#include <QStackedLayout>
#include <QTimer>
#include <QWheelEvent>

#include <cmath>

namespace zorvex {

namespace {

// Watches every widget for the raster viewer: wheel turns anywhere over it (paint box, scroll
// bars, frame) go to its wheel zoom while it shows, and presses on it in help mode open its topic.
class RasterInput : public QObject {
public:
    RasterInput(QWidget* Viewer, std::function<bool()> Shows, std::function<void(QWheelEvent&)> Turn,
        std::function<bool()> Help)
        : QObject(Viewer)
        , viewer_(Viewer)
        , shows_(std::move(Shows))
        , turn_(std::move(Turn))
        , help_(std::move(Help))
    {
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        if (type != QEvent::Wheel && type != QEvent::MouseButtonPress && type != QEvent::MouseButtonDblClick)
            return false;
        auto* w = qobject_cast<QWidget*>(watched);
        if (!w || (w != viewer_ && !viewer_->isAncestorOf(w)) || !shows_())
            return false;
        if (type == QEvent::Wheel) {
            turn_(static_cast<QWheelEvent&>(*event));
            return true;
        }
        return help_ && help_();
    }

private:
    QWidget* viewer_;
    std::function<bool()> shows_;
    std::function<void(QWheelEvent&)> turn_;
    std::function<bool()> help_;
};

// Calls Then when the watched widget is shown or resized.
class ShowWatcher : public QObject {
public:
    ShowWatcher(QObject* Parent, std::function<void()> Then)
        : QObject(Parent)
        , then_(std::move(Then))
    {
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Show || event->type() == QEvent::Resize)
            then_();
        return false;
    }

private:
    std::function<void()> then_;
};

int normalTurn(int Rotation)
{
    return ((Rotation % 36000) + 36000) % 36000;
}

} // namespace

TKroDwgMgrOpenDialogViewer::TKroDwgMgrOpenDialogViewer(TdlgShellOpenAdv& Dialog)
    : dialog_(Dialog)
    , mouseIF_(std::make_unique<TKroViewerMouseIF>())
{
    mouseIF_->AllowTrace = false;
    mouseIF_->SetCursorXY(QPoint(-1, -1));
    mouseIF_->OnMouseDown = [this](int, Qt::KeyboardModifiers, int X, int Y, bool, TSender) {
        if (OnPress)
            OnPress(QPoint(X, Y), Qt::LeftButton);
    };
    mouseIF_->OnMouseMove = [this](Qt::KeyboardModifiers, int X, int Y, TSender) {
        if (OnMove)
            OnMove(QPoint(X, Y));
    };
    build();
}

TKroDwgMgrOpenDialogViewer::~TKroDwgMgrOpenDialogViewer()
{
    mouseIF_.reset();
    // The manager's panel owns the widget once it was given one.
    if (widget_ && !widget_->parent())
        delete widget_;
}

void TKroDwgMgrOpenDialogViewer::build()
{
    widget_ = new QWidget;
    widget_->setObjectName(QStringLiteral("pnlDrawing"));
    auto* stack = new QStackedLayout(widget_);
    stack->setContentsMargins(0, 0, 0, 0);
    rasterViewer_ = new TKroAdvVectorViewer(widget_);
    rasterViewer_->setObjectName(QStringLiteral("LEADViewer"));
    rasterViewer_->SetSubWindowCaption(QStringLiteral("Zorvex"));
    cadViewer_ = new TKroAdvDXFViewer(widget_);
    cadViewer_->setObjectName(QStringLiteral("DXFViewer"));
    cadViewer_->SetSubWindowCaption(QStringLiteral("Zorvex"));
    cadViewer_->Initialize();
    stack->addWidget(rasterViewer_);
    stack->addWidget(cadViewer_);
    TKroAdvVectorViewer* raster = rasterViewer_;
    TKroAdvDXFViewer* cad = cadViewer_;
    raster->OnDraw = [this, raster](TSender) { paintOver(raster); };
    cad->OnDraw = [this, cad](TSender) { paintOver(cad); };
    new RasterInput(
        raster, [this] { return attached_ && raster_; },
        [raster](QWheelEvent& e) {
            const QPoint at = raster->mapFromGlobal(e.globalPosition().toPoint());
            if (e.angleDelta().y() > 0)
                raster->WheelUp(at);
            else if (e.angleDelta().y() < 0)
                raster->WheelDown(at);
        },
        [this] { return OnHelpPress && OnHelpPress(RasterHelpTopic); });
    // Points are taken with the system's own cross on both viewers.
    mouseIF_->SetTakeOffCursor(crKroCursor1);
    // The raster viewer shows a changed takeoff cursor at once; a plain set is only stored.
    raster->ChangeTakeoffCursor(kroCursor(crKroCursor1));
    cad->SetTakeoffCursor(kroCursor(crKroCursor1));
    attached_ = false;
    // A drawing is fitted again once its viewer shows at its final size (the panel may be hidden
    // at load, or the layer panel may open beside it).
    for (TKroCustomViewer* v : { static_cast<TKroCustomViewer*>(raster), static_cast<TKroCustomViewer*>(cad) }) {
        v->installEventFilter(new ShowWatcher(v, [this, v] {
            if (!fitPending_ || !v->isVisible() || v != ShownViewer())
                return;
            fitPending_ = false;
            // After the viewer has laid itself out at the new size.
            QTimer::singleShot(0, v, [v] { v->RestoreToFullSize(); });
        }));
    }
}

QWidget* TKroDwgMgrOpenDialogViewer::Widget()
{
    // A manager that took the panel before deleted it with itself.
    if (!widget_) {
        loaded_ = false;
        build();
    }
    return widget_;
}

TKroAdvVectorViewer* TKroDwgMgrOpenDialogViewer::RasterViewer()
{
    Widget();
    return rasterViewer_;
}

TKroAdvDXFViewer* TKroDwgMgrOpenDialogViewer::CADViewer()
{
    Widget();
    return cadViewer_;
}

TKroCustomViewer* TKroDwgMgrOpenDialogViewer::ShownViewer()
{
    if (!attached_ || !widget_)
        return nullptr;
    return raster_ ? static_cast<TKroCustomViewer*>(rasterViewer_.data()) : cadViewer_.data();
}

TKroDXFViewer_Base* TKroDwgMgrOpenDialogViewer::LayerCADViewer()
{
    return loaded_ && !raster_ ? cadViewer_.data() : nullptr;
}

TKroPdfLayerViewer* TKroDwgMgrOpenDialogViewer::LayerPDFViewer()
{
    // Only a page with optional content has layers: any other PDF keeps an empty layer string.
    if (!loaded_ || !raster_ || !rasterViewer_ || !rasterViewer_->VectorImage() || !rasterViewer_->IsVector())
        return nullptr;
    return &rasterViewer_->PdfLayerViewer();
}

void TKroDwgMgrOpenDialogViewer::LayersChanged()
{
    if (raster_ && rasterViewer_) {
        rasterViewer_->SetSnapMatrixValid(false);
        rasterViewer_->InvalidateControl();
    } else if (cadViewer_) {
        cadViewer_->InvalidateControl();
    }
}

void TKroDwgMgrOpenDialogViewer::SetPopupMenu(QMenu* Menu)
{
    Widget();
    rasterViewer_->SetViewPopupMenu(Menu);
    cadViewer_->SetViewPopupMenu(Menu);
    mouseIF_->SetPopupMenu(Menu);
}

void TKroDwgMgrOpenDialogViewer::Repaint()
{
    // The panel's own update leaves the viewer's paint box as it was drawn.
    if (TKroCustomViewer* v = ShownViewer())
        v->InvalidateControl();
}

QWidget* TKroDwgMgrOpenDialogViewer::ClickTarget()
{
    Widget();
    if (raster_)
        return rasterViewer_->PaintBox();
    return cadViewer_->KroImage()->Navigator();
}

void TKroDwgMgrOpenDialogViewer::paintOver(TKroCustomViewer* Viewer)
{
    QPainter* canvas = Viewer->DrawCanvas();
    if (canvas && OnDraw && loaded_ && Viewer == ShownViewer()) {
        canvas->save();
        OnDraw(*canvas);
        canvas->restore();
    }
}

void TKroDwgMgrOpenDialogViewer::attach(bool Raster)
{
    TKroCustomViewer* v = Raster ? static_cast<TKroCustomViewer*>(rasterViewer_.data()) : cadViewer_.data();
    const bool changed = !attached_ || mouseIF_->Viewer() != v;
    raster_ = Raster;
    attached_ = true;
    if (!changed)
        return;
    static_cast<QStackedLayout*>(widget_->layout())->setCurrentWidget(v);
    tools_[0] = 0;
    tools_[1] = 1;
    tools_[2] = 3;
    tools_[3] = 0;
    v->setAllTools(0, 1, 3, 0);
    v->SetViewScrollBars(scrollBars_);
    mouseIF_->SetViewer(v);
    mouseIF_->SetEnabled(true);
    mouseIF_->SetMouseAction(osm_Draw);
}

void TKroDwgMgrOpenDialogViewer::SetMouseTools(int Plain, int Shift, int Ctrl, int CtrlShift)
{
    tools_[0] = Plain;
    tools_[1] = Shift;
    tools_[2] = Ctrl;
    tools_[3] = CtrlShift;
    if (TKroCustomViewer* v = ShownViewer())
        v->setAllTools(TTool(Plain), TTool(Shift), TTool(Ctrl), TTool(CtrlShift));
}

void TKroDwgMgrOpenDialogViewer::SetZoomRectangle(bool Value)
{
    zoomRectangle_ = Value;
    TKroCustomViewer* v = ShownViewer();
    if (v && v->SupportsZoomRectangle())
        v->SetZoomRectangle(Value);
}

void TKroDwgMgrOpenDialogViewer::FitToWindow()
{
    if (TKroCustomViewer* v = ShownViewer(); v && loaded_)
        v->RestoreToFullSize();
}

void TKroDwgMgrOpenDialogViewer::SetScrollBars(bool Value)
{
    scrollBars_ = Value;
    if (TKroCustomViewer* v = ShownViewer())
        v->SetViewScrollBars(Value);
}

bool TKroDwgMgrOpenDialogViewer::Load(TKroDrawingListOS& List, int Drawing, bool /*Reload*/)
{
    // Every load starts from the page as its file has it and turns it to the stored rotation, so
    // a reload after the drawing was turned elsewhere needs nothing more.
    Widget();
    loaded_ = false;
    lastTurn_ = 0;
    const QString file = List.getDrawingAndPath(Drawing);
    const int page = List.getPage(Drawing);
    bool ok = false;
    switch (FileKindFromExtension(file)) {
    case zxft_LEAD:
        ok = loadRaster(List, file, page);
        break;
    case zxft_PDF:
        ok = loadPdf(List, file, page);
        break;
    case zxft_CAD:
        ok = loadCad(List, Drawing, file, page);
        break;
    default:
        return false;
    }
    if (!ok)
        return false;
    loaded_ = true;
    attach(raster_);
    TKroCustomViewer* v = ShownViewer();
    v->RestoreToFullSize();
    fitPending_ = true;
    // Turn the shown drawing to its stored rotation.
    if (rotation_ != List.Rotation()) {
        const int d = DwgMgrRotationDelta(List.Rotation(), rotation_);
        v->doRotate(d, 0xFFFFFF);
        v->SetRotation(normalTurn(List.Rotation()));
        rotation_ = List.Rotation();
        lastTurn_ = d;
        if (raster_)
            forgetTurnedPage();
    }
    dpiX_ = List.DpiX() > 0 ? List.DpiX() : 96;
    if (raster_) {
        rasterViewer_->SetDpiX(dpiX_);
        rasterViewer_->SetDpiY(List.DpiY() > 0 ? List.DpiY() : dpiX_);
    }
    v->update();
    return true;
}

void TKroDwgMgrOpenDialogViewer::forgetTurnedPage()
{
    // The raster viewer turned the dialog's image in place, so its buffer no longer holds the page
    // as the file has it. Whoever loads the page next (the takeoff window, or this viewer again)
    // reads it afresh instead of taking the turned picture for the page and turning it once more.
    if (dialog_.LEADBufferContents() == fo_Vector)
        dialog_.SetLoadedFileVector(QString());
    else
        dialog_.SetLoadedPageLEAD(-1);
}

void TKroDwgMgrOpenDialogViewer::takeImageInfo(TKroDrawingListOS& List)
{
    TKroVectorImage* image = dialog_.LeadImage();
    List.SetDpiX(image->BitmapXRes());
    List.SetDpiY(image->BitmapYRes());
    List.SetSizeX(image->BitmapWidth());
    List.SetSizeY(image->BitmapHeight());
}

void TKroDwgMgrOpenDialogViewer::showImage()
{
    TKroVectorImage* image = dialog_.LeadImage();
    maxZoom_ = DwgMgrMaxZoom(image->BitmapWidth(), image->BitmapHeight());
    image->SetMaxZoom(maxZoom_);
    // The dialog may have reloaded into the same image: the viewer takes it afresh.
    rasterViewer_->SetLEADImage(nullptr);
    rasterViewer_->SetLEADImage(image);
    rasterViewer_->SetDrawingLoaded(true);
}

bool TKroDwgMgrOpenDialogViewer::loadRaster(TKroDrawingListOS& List, const QString& File, int Page)
{
    rasterViewer_->SetDrawingLoaded(false);
    if (!dialog_.LoadLead(File, Page))
        return false;
    raster_ = true;
    // A page the dialog holds is as its file has it: a turn made here has it read again.
    rotation_ = 0;
    if (dialog_.Reloaded() || List.FirstOpen()) {
        double m = List.FirstOpen() ? -1.0 : List.Acrobat_Multiplier();
        if (OnResizeTif)
            OnResizeTif(m);
        List.SetAcrobat_Multiplier(m);
        takeImageInfo(List);
    }
    rasterViewer_->SetRotation(normalTurn(rotation_));
    showImage();
    return true;
}

bool TKroDwgMgrOpenDialogViewer::loadPdf(TKroDrawingListOS& List, const QString& File, int Page)
{
    rasterViewer_->SetDrawingLoaded(false);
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
    raster_ = true;
    rotation_ = 0;
    if (dialog_.Reloaded() || List.Acrobat_Multiplier() == -1) {
        List.SetAcrobat_Multiplier(dialog_.AcrobatMultiplier());
        takeImageInfo(List);
    }
    rasterViewer_->SetRotation(normalTurn(rotation_));
    showImage();
    rasterViewer_->SetViewerType(type == tv_Vector ? tv_Vector : tv_Raster);
    List.SetViewerType(type);
    return true;
}

bool TKroDwgMgrOpenDialogViewer::loadCad(TKroDrawingListOS& List, int Drawing, const QString& File, int Page)
{
    dialog_.SetXRefSearchPath(List.getXRefSearchPaths(Drawing));
    if (!dialog_.LoadCAD(File, Page, false))
        return false;
    const std::shared_ptr<cad::CadDocument> doc = dialog_.CADGraphic();
    if (!doc)
        return false;
    raster_ = false;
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
    cadViewer_->BeginUpdate();
    cadViewer_->SetFileNamePaged(File, Page, doc);
    cadViewer_->ChangeLayout(cadViewer_->getLayouts(layoutIndex_));
    cadViewer_->SetEnableHatches(List.EnableHatches());
    cadViewer_->SetDisplayColor(List.ShowColors_Dwg());
    cadViewer_->SetDisplayWeighted(List.ShowThickLines_Dwg());
    cadViewer_->SetDisplayWhiteBackground(List.WhiteBackground_Dwg());
    cadViewer_->SetDrawingLoaded(true);
    if (dialog_.Reloaded())
        cadViewer_->SetRotation(0);
    cadViewer_->EndUpdate();
    rotation_ = cadViewer_->Rotation();
    return true;
}

void TKroDwgMgrOpenDialogViewer::ShowLayout(int Number)
{
    layoutIndex_ = Number;
    if (!raster_ && cadViewer_)
        cadViewer_->ChangeLayout(cadViewer_->getLayouts(Number));
}

void TKroDwgMgrOpenDialogViewer::SetHatches(bool Value)
{
    if (cadViewer_)
        cadViewer_->SetEnableHatches(Value);
}

QString TKroDwgMgrOpenDialogViewer::DrawingInfo() const
{
    TKroCustomViewer* v = !attached_ || !widget_ ? nullptr
        : raster_                                ? static_cast<TKroCustomViewer*>(rasterViewer_.data())
                                                 : cadViewer_.data();
    if (!loaded_ || !v)
        return QStringLiteral("No drawing loaded.");
    return v->DrawingInfo();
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
    if (rasterViewer_)
        rasterViewer_->SetRotation(0);
    return true;
}

double TKroDwgMgrOpenDialogViewer::Scale() const
{
    if (raster_)
        return rasterViewer_ ? rasterViewer_->Scale() : 100;
    // The CAD viewer's scale is in percent of its screen pixels per drawing unit.
    return cadViewer_ ? std::abs(cadViewer_->Scale()) / 100.0 : 1;
}

TKroRealPoint TKroDwgMgrOpenDialogViewer::ScreenToDrawing(const QPoint& P) const
{
    auto* self = const_cast<TKroDwgMgrOpenDialogViewer*>(this);
    if (TKroCustomViewer* v = self->ShownViewer())
        return v->PointScreenToDrawing(P);
    return { double(P.x()), double(P.y()) };
}

QPoint TKroDwgMgrOpenDialogViewer::DrawingToScreen(const TKroRealPoint& P) const
{
    auto* self = const_cast<TKroDwgMgrOpenDialogViewer*>(this);
    if (TKroCustomViewer* v = self->ShownViewer())
        return v->PointDrawingToScreen(P);
    return QPoint(qRound(P.X), qRound(P.Y));
}

} // namespace zorvex
