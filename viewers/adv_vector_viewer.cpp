/*
 * Ties a viewer to two satellite windows through callbacks. The constructor creates both, copies
 * the viewer's caption, font and ini settings into them and gives them lambdas that call back for
 * painting, zooming and panning. In the other direction, UpdatePanWindow and UpdateMagWindow push
 * the current view out to the windows. The setters use the window pointers untested, relying on
 * the constructor having created both, while the visibility and size getters and the two update
 * methods also accept null.
 */
#include "viewers/adv_vector_viewer.h"

#include "platform/core/number_text.h"

namespace zorvex {

namespace {
// The leading space matters: the suffix is appended directly to SubWindowCaption(). The ini
// section names have no such space.
const QString kMagSuffix = QStringLiteral(" Mag Window");
const QString kPanSuffix = QStringLiteral(" Pan Window");
} // namespace

TKroAdvVectorViewer::TKroAdvVectorViewer(QWidget* parent)
    : TKroVectorViewer_Base(parent)
{
    auto configure = [this](TKroAdvLMagPan_Base* window, const QString& suffix, const QString& section) {
        window->Caption = SubWindowCaption() + suffix;
        window->SetFormStyler(FormStyler());
        window->SetFont(Font());
        window->AppColor = AppColor;
        window->HelpContext = 0;
        window->SetINISection(section);
        window->SetINIFile(ININame());
        window->SetUseINI(true);
        window->SetAllowCloseButton(true);
        // The lambda captures the viewer, so a window must not paint after the viewer is gone.
        window->SetOnPaintDrawing([this](QPainter& canvas, const TRect& src, const TRect& dest, TSender) {
            paintDrawing(canvas, src, dest);
        });
    };
    magWindow_ = new TKroAdvLMag(this);
    configure(magWindow_, kMagSuffix, QStringLiteral("Mag Window"));
    panWindow_ = new TKroAdvLPan(this);
    configure(panWindow_, kPanSuffix, QStringLiteral("Pan Window"));
    // The centre is read first and passed back unchanged, so a zoom from the pan window keeps the
    // same spot in the middle.
    panWindow_->SetOnZoom([this](int zoom, TSender) {
        const QPoint c = Center();
        ZoomCenter(c.x(), c.y(), zoom);
    });
    panWindow_->SetOnPan([this](QPoint origin, TSender) {
        PanTo(TKroRealPoint { double(origin.x()), double(origin.y()) });
    });
    panWindow_->SetOnStartPan([this](TSender) { panInProgress_ = true; });
    panWindow_->SetOnStopPan([this](TSender) { panInProgress_ = false; });
}

TKroAdvVectorViewer::~TKroAdvVectorViewer()
{
    // Both windows go while the viewer their callbacks capture is still whole, before the base
    // destructor runs. Clearing each pointer makes the methods that test it see no window.
    delete magWindow_;
    magWindow_ = nullptr;
    delete panWindow_;
    panWindow_ = nullptr;
}

void TKroAdvVectorViewer::paintDrawing(QPainter& Canvas, const TRect& SrcRect, const TRect& DestRect)
{
    if (TKroLEADImage* image = LEADImage())
        image->PaintCanvas(Canvas, toQRect(SrcRect), toQRect(DestRect), toQRect(DestRect));
}

void TKroAdvVectorViewer::SetMagPanMessageHandle(QObject* value)
{
    TKroVectorViewer_Base::SetMagPanMessageHandle(value);
    magWindow_->SetMessageHandle(value);
    panWindow_->SetMessageHandle(value);
}

bool TKroAdvVectorViewer::MagWindowVisible() const
{
    return magWindow_ && magWindow_->Visible();
}

void TKroAdvVectorViewer::SetMagWindowVisible(bool value)
{
    magWindow_->Caption = SubWindowCaption() + kMagSuffix;
    // The window gets the current drawing rectangle before it appears; hiding needs none.
    if (value)
        magWindow_->SetDrawingRect(DrawingRect());
    magWindow_->SetVisible(value);
}

double TKroAdvVectorViewer::MagWindowZoom() const
{
    throw eVectorViewerException(QStringLiteral("Function not yet implimented"));
}

void TKroAdvVectorViewer::SetMagWindowZoom(double)
{
    throw eVectorViewerException(QStringLiteral("Function not yet imlimented"));
}

bool TKroAdvVectorViewer::PanWindowVisible() const
{
    return panWindow_ && panWindow_->Visible();
}

void TKroAdvVectorViewer::SetPanWindowVisible(bool value)
{
    panWindow_->Caption = SubWindowCaption() + kPanSuffix;
    if (value)
        panWindow_->SetDrawingRect(DrawingRect());
    panWindow_->SetVisible(value);
    // The pan rectangle and zoom are sent once the window has been shown, so it starts out
    // matching the view.
    if (value)
        UpdatePanWindow();
}

void TKroAdvVectorViewer::SetININame(const QString& value)
{
    TKroVectorViewer_Base::SetININame(value);
    // The constructor copied the ini name only once, so a later change has to be passed on to both
    // windows.
    magWindow_->SetINIFile(value);
    panWindow_->SetINIFile(value);
}

int TKroAdvVectorViewer::PanWindowHeight() const
{
    // -1 means there is no window to ask.
    return panWindow_ ? panWindow_->KeptHeight() : -1;
}

void TKroAdvVectorViewer::SetPanWindowHeight(int value)
{
    panWindow_->SetKeptHeight(value);
}

int TKroAdvVectorViewer::PanWindowWidth() const
{
    return panWindow_ ? panWindow_->KeptWidth() : -1;
}

void TKroAdvVectorViewer::SetPanWindowWidth(int value)
{
    panWindow_->SetKeptWidth(value);
}

void TKroAdvVectorViewer::CloseWindows()
{
    magWindow_->SetVisible(false);
    panWindow_->SetVisible(false);
}

void TKroAdvVectorViewer::HideWindows()
{
    // AllowShowHide gates hiding and restoring alike; CloseWindows ignores it.
    if (!AllowShowHide)
        return;
    magWindow_->SetVisible(false);
    panWindow_->SetVisible(false);
}

void TKroAdvVectorViewer::RestoreWindows()
{
    if (!AllowShowHide)
        return;
    panWindow_->Restore();
    magWindow_->Restore();
}

void TKroAdvVectorViewer::UpdatePanWindow()
{
    if (panWindow_)
        panWindow_->SetPanRectZoom(PanRect(), roundHalfEvenInt(Scale()));
}

void TKroAdvVectorViewer::UpdateMagWindow(const TKroRealPoint& AMagCenter)
{
    TKroVectorViewer_Base::UpdateMagWindow(AMagCenter);
    if (magWindow_)
        magWindow_->PanTo(AMagCenter.X, AMagCenter.Y);
}

} // namespace zorvex
