/*
 * Adds a magnifier and a pan window to the CAD viewer base and keeps both in step with its view.
 * Option setters run the base version first and then hand the value to the two components.
 * ChangeBuffer passes the drawing out to them and UpdatePanWindow the scale and visible area,
 * while pans, zooms and resizes made in the pan window come back through the callbacks wired in
 * Loaded. The constructor makes both components and many methods use them unchecked, so they must
 * live as long as the viewer is in use.
 */
#include "viewers/adv_dxf_viewer.h"

#include "takeoff_model/kro_screen_const.h"

#include <algorithm>

namespace zorvex {

TKroAdvDXFViewer::TKroAdvDXFViewer(QWidget* AOwner)
    : TKroDXFViewer_Base(AOwner)
{
    kroCPan_ = new TKroAdvCPan(this);
    kroCPan_->setParent(this);
    kroCPan_->SetINISection(QStringLiteral("Pan Window"));
    kroCPan_->AppColor = AppColor;
    kroCMag_ = new TKroAdvCMag(this);
    kroCMag_->setParent(this);
    kroCMag_->SetINISection(QStringLiteral("Mag Window"));
    kroCMag_->AppColor = AppColor;
    setViewerType(tv_CAD);
    // Both windows feed one signal that carries no argument, so a listener has to ask for the
    // visibilities to learn which one was closed.
    connect(kroCPan_, &TKroAdvMagPan_Base::UserClosed, this, &TKroAdvDXFViewer::subWindowClosedByUser);
    connect(kroCMag_, &TKroAdvMagPan_Base::UserClosed, this, &TKroAdvDXFViewer::subWindowClosedByUser);
    // Wired here rather than on loading, so that no order of calls shows the pan window unwired.
    Loaded();
}

TKroAdvDXFViewer::~TKroAdvDXFViewer()
{
    // The components' forms go before the view they show.
    delete kroCMag_;
    kroCMag_ = nullptr;
    delete kroCPan_;
    // PanWindowVisible, PanWindowHeight, PanWindowWidth and UpdatePanWindow test this pointer for
    // null, so it must not be left dangling.
    kroCPan_ = nullptr;
}

void TKroAdvDXFViewer::Loaded()
{
    TKroDXFViewer_Base::Loaded();
    kroCMag_->SetAllowCloseButton(true);
    kroCMag_->SetMessageHandle(MagPanMessageHandle());
    // The callbacks capture this without owning it, which holds because the destructor deletes the
    // components before the viewer is gone.
    kroCPan_->OnPan = [this](const TFPoint& p, QObject* sender) { KroCPanPan(p, sender); };
    kroCPan_->OnResize = [this](QObject* sender) { KroCPanResize(sender); };
    kroCPan_->OnZoom = [this](double zoom, QObject* sender) { KroCPanZoom(zoom, sender); };
    kroCPan_->SetAllowCloseButton(true);
    kroCPan_->SetMessageHandle(MagPanMessageHandle());
    Initialize();
}

void TKroAdvDXFViewer::Initialize()
{
    kroCMag_->Caption = SubWindowCaption() + QStringLiteral(" Mag. Window");
    kroCPan_->Caption = SubWindowCaption() + QStringLiteral(" Pan Window");
    for (TKroAdvCMagPan_Base* c : { static_cast<TKroAdvCMagPan_Base*>(kroCMag_), static_cast<TKroAdvCMagPan_Base*>(kroCPan_) }) {
        // PanWindow() is null while a component has no form; an open form gets its title changed
        // on the spot.
        if (c->PanWindow())
            c->PanWindow()->setWindowTitle(c->Caption);
    }
    TKroDXFViewer_Base::Initialize();
}

double TKroAdvDXFViewer::fitScale() const
{
    return KroImage() ? KroImage()->Navigator()->InitScale : 0;
}

void TKroAdvDXFViewer::SetEntitySnap(bool value)
{
    TKroDXFViewer_Base::SetEntitySnap(value);
    // Either option keeps the square marker on, so switching one off must not clear it while the
    // other is still set. The getters are read after the base call to see the new value.
    kroCMag_->SetObjectSnap(EntitySnap() || SelectEntityEnable());
}

void TKroAdvDXFViewer::SetSelectEntityEnable(bool value)
{
    TKroDXFViewer_Base::SetSelectEntityEnable(value);
    kroCMag_->SetObjectSnap(EntitySnap() || SelectEntityEnable());
}

void TKroAdvDXFViewer::SetFont(const QFont* value)
{
    TKroDXFViewer_Base::SetFont(value);
    kroCPan_->SetFont(value);
    kroCMag_->SetFont(value);
}

void TKroAdvDXFViewer::SetMagPanMessageHandle(QObject* value)
{
    TKroDXFViewer_Base::SetMagPanMessageHandle(value);
    kroCPan_->SetMessageHandle(value);
    kroCMag_->SetMessageHandle(value);
}

void TKroAdvDXFViewer::SetFormStyler(TAdvFormStyler* value)
{
    TKroDXFViewer_Base::SetFormStyler(value);
    kroCPan_->SetFormStyler(value);
    kroCMag_->SetFormStyler(value);
}

void TKroAdvDXFViewer::SetININame(const QString& value)
{
    TKroDXFViewer_Base::SetININame(value);
    kroCPan_->SetINIFile(value);
    kroCMag_->SetINIFile(value);
}

void TKroAdvDXFViewer::SetRegistryKey(const QString& value)
{
    TKroDXFViewer_Base::SetRegistryKey(value);
    // Each window gets its own subkey, so their settings do not overwrite each other: a key of App
    // gives App\Pan Window and App\Mag Window.
    kroCPan_->SetRegKey(value + QStringLiteral("\\Pan Window"));
    kroCMag_->SetRegKey(value + QStringLiteral("\\Mag Window"));
}

void TKroAdvDXFViewer::SetUseRegistry(bool value)
{
    TKroDXFViewer_Base::SetUseRegistry(value);
    kroCPan_->SetUseRegistry(value);
    kroCMag_->SetUseRegistry(value);
}

void TKroAdvDXFViewer::SetPanContDisplay(bool value)
{
    TKroDXFViewer_Base::SetPanContDisplay(value);
    kroCPan_->SetContinuousPanning(value);
}

bool TKroAdvDXFViewer::MagWindowVisible() const
{
    return kroCMag_->Visible();
}

void TKroAdvDXFViewer::SetMagWindowVisible(bool value)
{
    if (value == kroCMag_->Visible())
        return;
    // The fit scale is handed over before the window shows, so that its first show can already use
    // it. It is 0 when there is no image.
    kroCMag_->SetInitialScale(fitScale());
    kroCMag_->SetVisible(value);
}

double TKroAdvDXFViewer::MagWindowZoom() const
{
    return kroCMag_->Zoom();
}

void TKroAdvDXFViewer::SetMagWindowZoom(double value)
{
    kroCMag_->SetZoom(value);
}

bool TKroAdvDXFViewer::PanWindowVisible() const
{
    return kroCPan_ && kroCPan_->Visible();
}

// Showing works at any time, but hiding needs AllowShowHide; without it a request to hide leaves
// the window open. The update runs in each of these cases.
void TKroAdvDXFViewer::SetPanWindowVisible(bool value)
{
    if (value == kroCPan_->Visible())
        return;
    if (value)
        kroCPan_->SetVisible(true);
    else if (AllowShowHide)
        kroCPan_->SetVisible(false);
    UpdatePanWindow();
}

int TKroAdvDXFViewer::PanWindowHeight() const
{
    return kroCPan_ ? kroCPan_->SavedHeight() : -1;
}

void TKroAdvDXFViewer::SetPanWindowHeight(int value)
{
    kroCPan_->SetSavedHeight(value);
}

int TKroAdvDXFViewer::PanWindowWidth() const
{
    return kroCPan_ ? kroCPan_->SavedWidth() : -1;
}

void TKroAdvDXFViewer::SetPanWindowWidth(int value)
{
    kroCPan_->SetSavedWidth(value);
}

void TKroAdvDXFViewer::ChangeBuffer()
{
    TKroDXFViewer_Base::ChangeBuffer();
    TKrosgImage* image = KroImage();
    // Both windows share the viewer's document rather than loading their own. Without an image
    // they are given null, which drops the previous drawing.
    const std::shared_ptr<cad::CadDocument> graphic = image ? image->Image() : nullptr;
    for (TKroAdvCMagPan_Base* c : { static_cast<TKroAdvCMagPan_Base*>(kroCPan_), static_cast<TKroAdvCMagPan_Base*>(kroCMag_) }) {
        c->SetFileName(FileName());
        c->SetPage(PageNo());
        c->SetCADGraphic(graphic);
    }
    if (OnChangePanBuffer && image)
        OnChangePanBuffer(image->InitPictureRect(), this);
}

void TKroAdvDXFViewer::CloseWindows()
{
    kroCPan_->CloseWindow();
    kroCMag_->CloseWindow();
}

void TKroAdvDXFViewer::HideWindows()
{
    if (!AllowShowHide)
        return;
    kroCPan_->SetVisible(false);
    kroCMag_->SetVisible(false);
}

void TKroAdvDXFViewer::RestoreWindows()
{
    if (!AllowShowHide)
        return;
    kroCPan_->Restore();
    kroCMag_->Restore();
}

// Turns the corners of the view, (0, 0) and (width, height) in pixels, into drawing units and
// gives the pan window that area with the current scale. As drawing Y runs up, Top is normally
// greater than Bottom here, so r must not be treated as a screen rectangle.
void TKroAdvDXFViewer::UpdatePanWindow()
{
    TKrosgImage* image = KroImage();
    if (!image || !kroCPan_)
        return;
    const TKroRealPoint a = image->PointScreenToDrawing(QPoint(0, 0));
    const TKroRealPoint b = image->PointScreenToDrawing(QPoint(image->ImageWidth(), image->ImageHeight()));
    TFRect r;
    r.Left = a.X;
    r.Top = a.Y;
    r.Right = b.X;
    r.Bottom = b.Y;
    kroCPan_->SetInitialScale(fitScale());
    kroCPan_->SetZoom(image->Scale());
    kroCPan_->SetPanRect(r);
    if (OnUpdatePanWindow)
        OnUpdatePanWindow(image->Scale(), r, this);
}

void TKroAdvDXFViewer::UpdateMagWindow(const TKroRealPoint& AMagCenter)
{
    kroCMag_->PanTo(AMagCenter.X, AMagCenter.Y);
}

void TKroAdvDXFViewer::MouseUpAt(const TKroRealPoint& APoint)
{
    UpdateMagWindow(APoint);
}

QRect TKroAdvDXFViewer::ZoomProjectRect(
    const TKroRealPoint& AOrigin, const TKroRealPoint& AExtents, int ADrawingIndex) const
{
    // AOrigin is the top-left corner, so the lower edge lies at Y minus the height. Origin (10,
    // 50) with extents (30, 20) gives c0 (10, 30), c1 (40, 30), c2 (40, 50) and c3 (10, 50).
    const TKroRealPoint c0 { AOrigin.X, AOrigin.Y - AExtents.Y };
    const TKroRealPoint c1 { AOrigin.X + AExtents.X, AOrigin.Y - AExtents.Y };
    const TKroRealPoint c2 { AOrigin.X + AExtents.X, AOrigin.Y };
    const TKroRealPoint c3 { AOrigin.X, AOrigin.Y };
    // Two opposite corners bound the box while its sides stay parallel to the screen. Once the
    // view is turned the outermost point may be any corner, so all four are measured.
    std::vector<QPoint> points { PointDrawingToScreen(c0), PointDrawingToScreen(c2) };
    if (ADrawingIndex >= 1)
        points = { PointDrawingToScreen(c0), PointDrawingToScreen(c1), PointDrawingToScreen(c2),
            PointDrawingToScreen(c3) };
    int left = points[0].x();
    int right = left;
    int top = points[0].y();
    int bottom = top;
    for (const QPoint& p : points) {
        left = std::min(left, p.x());
        right = std::max(right, p.x());
        top = std::min(top, p.y());
        bottom = std::max(bottom, p.y());
    }
    // Screen Y grows downward: the rectangle is put the right way up whichever corner came first.
    return QRect(QPoint(left, top), QPoint(right, bottom));
}

void TKroAdvDXFViewer::ZoomProject(const TKroRealPoint& AOrigin, const TKroRealPoint& AExtents, int ADrawingIndex)
{
    // Without an image there is nothing to zoom. SizeChange comes last so that it works from the
    // new zoom.
    if (!KroImage())
        return;
    KroImage()->ZoomToProject(ZoomProjectRect(AOrigin, AExtents, ADrawingIndex));
    SizeChange();
}

} // namespace zorvex
