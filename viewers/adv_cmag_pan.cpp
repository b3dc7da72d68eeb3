/*
 * Shows a drawing in two helper windows: a pan window, where a blue rectangle can be dragged to
 * move the main view, and a magnifier with a red marker at its centre. The component classes at
 * the end keep the settings while no window exists, then create the form and copy them into it.
 * Inside the forms, zoomChange_ stops slider and scale handlers from answering each other, and
 * timResize puts off the refit until resizing has settled. File name and page must be set before
 * the drawing, and the initial scale before the zoom.
 */
#include "viewers/adv_cmag_pan.h"

#include "takeoff_model/kro_screen_const.h"

#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QSlider>
#include <QTimer>

#include <cmath>

namespace zorvex {

namespace {

const QString MagnifierZoomKey = QStringLiteral("Magnifier Zoom");

int nearestInt(double Value)
{
    // nearbyint rounds halves to the even number in the default mode: 2.5 gives 2 and 3.5 gives 4.
    return static_cast<int>(std::nearbyint(Value));
}

// Holds the navigator between BeginUpdate and EndUpdate for a scope, so an early return can't
// leave the update open. Copying is barred because a second destructor would call EndUpdate twice.
struct PanNavUpdate {
    TKroCustomNav* nav;
    explicit PanNavUpdate(TKroCustomNav* n)
        : nav(n)
    {
        nav->BeginUpdate();
    }
    ~PanNavUpdate() { nav->EndUpdate(); }
    PanNavUpdate(const PanNavUpdate&) = delete;
    PanNavUpdate& operator=(const PanNavUpdate&) = delete;
};

// Clicks on the "Zoom:" label.
class LabelClick : public QObject {
public:
    // The parent owns the filter, so it needs no delete and lives as long as the form.
    LabelClick(QObject* Parent, std::function<void()> Action)
        : QObject(Parent)
        , action_(std::move(Action))
    {
    }

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override
    {
        if (Event->type() == QEvent::MouseButtonRelease)
            action_();
        // The release is passed on, so the label still handles it as usual.
        return QObject::eventFilter(Watched, Event);
    }

private:
    std::function<void()> action_;
};

} // namespace

// --- Common form -----------------------------------------------------------------------------

TfrmAdvCMagPan_Base::TfrmAdvCMagPan_Base(QWidget* AOwner)
    : TfrmAdvMagPan_Base(AOwner)
{
    resizing_ = false;
    PaintBox1 = new TKrosgImage(pnlDlgMain);
    PaintBox1->setObjectName(QStringLiteral("PaintBox1"));
    PaintBox1->SetShowScrollBars(false);
    PaintBox1->hide();
    // Keeps the slider handlers quiet while the range and start value are set.
    zoomChange_ = true;
    TrackBar1->setRange(1, 100);
    TrackBar1->setValue(10);
    zoomChange_ = false;
    timResize->setInterval(200);
    // Kept as a replaceable function, so the button state can be supplied without a real mouse.
    LeftButtonHeld = [] { return (QGuiApplication::mouseButtons() & Qt::LeftButton) != 0; };
    resize(265, 164);
    setMinimumSize(130, 120);
    LayoutPanels();
}

TfrmAdvCMagPan_Base::~TfrmAdvCMagPan_Base() = default;

// Moves the slider without valueChanged, for positions that only reflect a scale already in force.
void TfrmAdvCMagPan_Base::setTrackQuietly(int Position)
{
    const QSignalBlocker block(TrackBar1);
    TrackBar1->setValue(Position);
}

void TfrmAdvCMagPan_Base::LayoutPanels()
{
    TfrmAdvMagPan_Base::LayoutPanels();
    if (PaintBox1 && Panel1) {
        const QRect main = pnlDlgMain->rect();
        // isHidden() rather than isVisible(): before the form is shown the bar is not visible yet,
        // but its height must still be kept free.
        const int bar = Panel1->isHidden() ? 0 : Panel1->height();
        PaintBox1->setGeometry(0, 0, main.width(), std::max(0, main.height() - bar));
    }
}

// Spreads the slider from a fifth of the fit scale up to ten times it. For a fit scale of 1,
// minScale_ is 0.2 and scaleFactor_ is 0.098, so position 100 gives a zoom of 10 and position 1
// gives 0.298.
void TfrmAdvCMagPan_Base::SetInitialScale(double Value)
{
    initialScale_ = Value;
    minScale_ = Value / 5;
    scaleFactor_ = (Value * 10 - minScale_) / 100;
}

double TfrmAdvCMagPan_Base::TrackBarPosition() const
{
    return TrackBar1->value();
}

void TfrmAdvCMagPan_Base::SetTrackBarPosition(double Value)
{
    // The range is tested on the double, before nearestInt, so a huge value never reaches the int
    // cast. A value such as 0.3 rounds to 0 and is raised to 1.
    if (Value < 0)
        TrackBar1->setValue(1);
    else if (Value > 100)
        TrackBar1->setValue(100);
    else
        TrackBar1->setValue(std::max(1, nearestInt(Value)));
}

double TfrmAdvCMagPan_Base::Zoom() const
{
    return TrackBar1->value() * scaleFactor_ + minScale_;
}

void TfrmAdvCMagPan_Base::SetZoom(double Value)
{
    // A call that arrives while a zoom change is being handled is dropped. This lets an OnZoom
    // handler set the zoom back without starting a loop.
    if (zoomChange_)
        return;
    zoomChange_ = true;
    // Before the fit scale is known there is no scale to place the value on.
    if (scaleFactor_ == 0 || !std::isfinite(Value))
        SetTrackBarPosition(1);
    else
        SetTrackBarPosition((Value - minScale_) / scaleFactor_);
    zoomChange_ = false;
}

void TfrmAdvCMagPan_Base::SetCADGraphic(std::shared_ptr<cad::CadDocument> Value)
{
    TKroCustomNav* nav = PaintBox1->Navigator();
    // Covers the whole exchange of pictures, including the early returns below.
    PanNavUpdate update(nav);
    PaintBox1->SetPicture(nullptr);
    nav->VportOpened = false;
    if (!Value)
        return;
    PaintBox1->SetPicture(Value);
    cad::CadDocument* doc = PaintBox1->Image().get();
    if (!doc)
        return;
    // FileName and Page are read here, so they must be set first. A page outside the layouts is
    // ignored and the drawing keeps its current layout.
    if (FileKindFromExtension(FileName) == zxft_CAD2 && Page >= 0 && Page < int(doc->layouts.size())
        && doc->currentLayout != Page) {
        doc->currentLayout = Page;
        PaintBox1->RestoreScale();
    }
    PaintBox1->OpenDrawing();
    cad::CadRenderOptions& options = nav->RenderOptions();
    options.lineWeights = true;
    options.monochrome = false;
    options.blackBackground = false;
    const TFRect r = nav->ViewingRect();
    // Absolute differences, as Top and Bottom may run either way. AfterResize takes the window's
    // proportions from these two sizes.
    drawingHeight_ = nearestInt(std::fabs(r.Top - r.Bottom));
    drawingWidth_ = nearestInt(std::fabs(r.Right - r.Left));
    timResize->stop();
    timResize->setInterval(1000);
    // Not started during AfterResize's own resizing, which would otherwise cause another round.
    if (!resizing_)
        timResize->start();
}

void TfrmAdvCMagPan_Base::showEvent(QShowEvent* Event)
{
    TfrmAdvMagPan_Base::showEvent(Event);
    // The first-show work waits until the window is up.
    QTimer::singleShot(0, this, [this] { FirstShow(); });
}

// Fits the drawing and derives the largest scale from it. zoomChange_ holds the slider handlers
// back until maxZoom_ is known; it must be cleared before afterFirstShow, as the magnifier's
// version applies the slider position there.
void TfrmAdvCMagPan_Base::FirstShow()
{
    zoomChange_ = true;
    // Shown first: a hidden panel has not laid out its view, and the fit would take a stale size.
    PaintBox1->show();
    if (PaintBox1->Image())
        RefreshDrawing();
    // Read after the refresh, so that InitScale belongs to the present view. An InitScale of 0.5
    // gives a largest scale of 25.
    maxZoom_ = 50 * PaintBox1->Navigator()->InitScale;
    zoomChange_ = false;
    firstShown_ = true;
    afterFirstShow();
}

void TfrmAdvCMagPan_Base::closeEvent(QCloseEvent* Event)
{
    // Called while the form still exists; HideWindow destroys it only after close() has returned.
    if (OnClose)
        OnClose(this);
    TfrmAdvMagPan_Base::closeEvent(Event);
}

void TfrmAdvCMagPan_Base::resizeEvent(QResizeEvent* Event)
{
    TfrmAdvMagPan_Base::resizeEvent(Event);
    // This resize comes from AfterResize, which does the refit itself, so no timer may stay
    // pending.
    if (resizing_)
        timResize->stop();
    LayoutPanels();
}

void TfrmAdvCMagPan_Base::timResizeTimer()
{
    // The user may still be dragging the window's edge; try again after another interval.
    if (LeftButtonHeld && LeftButtonHeld()) {
        timResize->start();
        return;
    }
    // Stopped before the repaint, because the pan window paints no rectangle while this timer is
    // active.
    timResize->stop();
    AfterResize();
    PaintBox1->Invalidate();
}

void TfrmAdvCMagPan_Base::PosSaverRestoring(TKroSaver* Sender)
{
    TfrmAdvMagPan_Base::PosSaverRestoring(Sender);
    zoomChange_ = true;
    // A saved value outside the slider's range is clamped, and 10 is used when none is saved.
    setTrackQuietly(std::clamp(Sender->restoreInteger(MagnifierZoomKey, 10), 1, 100));
    zoomChange_ = false;
}

void TfrmAdvCMagPan_Base::PosSaverSaving(TKroSaver* Sender)
{
    TfrmAdvMagPan_Base::PosSaverSaving(Sender);
    Sender->saveInteger(MagnifierZoomKey, TrackBar1->value());
}

// --- Pan form --------------------------------------------------------------------------------

TfrmAdvCPan::TfrmAdvCPan(QWidget* AOwner)
    : TfrmAdvCMagPan_Base(AOwner)
{
    setObjectName(QStringLiteral("frmAdvCPan"));
    setWindowTitle(QStringLiteral("Zorvex Pan Window"));
    TKroCustomNav* nav = PaintBox1->Navigator();
    // The navigator's own rectangle and wheel zooming are off, as the mouse serves to drag the pan
    // rectangle here.
    nav->RectZooming = false;
    nav->AllowWheelZoom = false;
    nav->OnMouseDown = [this](Qt::MouseButton b, Qt::KeyboardModifiers, int x, int y, TSender) { PanMouseDown(b, x, y); };
    nav->OnMouseMove = [this](Qt::KeyboardModifiers, int x, int y, TSender) { PanMouseMove(x, y); };
    nav->OnMouseUp = [this](Qt::MouseButton b, Qt::KeyboardModifiers, int x, int y, TSender) { PanMouseUp(b, x, y); };
    PaintBox1->OnPaint = [this](TSender, QPainter& canvas, const QRect&) {
        // While a refit is pending, screenRect_ still belongs to the old size and would be drawn
        // in the wrong place.
        if (!rectShown_ || !screenRect_ || timResize->isActive())
            return;
        canvas.save();
        canvas.setPen(QPen(Qt::blue, 3, Qt::SolidLine));
        canvas.setBrush(Qt::NoBrush);
        canvas.drawRect(*screenRect_);
        canvas.restore();
    };
    connect(TrackBar1, &QSlider::valueChanged, this, [this] { TrackBar1Change(); });
    Label1->installEventFilter(new LabelClick(this, [this] { Label1Click(); }));
}

void TfrmAdvCPan::showEvent(QShowEvent* Event)
{
    TfrmAdvCMagPan_Base::showEvent(Event);
    zoomChange_ = false;
    timResize->stop();
    // Starts the wait anew, so AfterResize gives the window the drawing's proportions once it is
    // up.
    timResize->start();
}

void TfrmAdvCPan::afterFirstShow()
{
    if (screenRect_) {
        rectShown_ = true;
        PaintBox1->Invalidate();
    }
}

void TfrmAdvCPan::SetPanRect(const TFRect& Value)
{
    applyPanRect(Value, false);
}

// Stores the visible area in drawing units and maps its corners to pixels. An unchanged rectangle
// is skipped unless Force is set, which RefreshDrawing needs: there the area is the same but its
// place on screen has changed.
void TfrmAdvCPan::applyPanRect(const TFRect& Value, bool Force)
{
    if (!Force && Value.Left == panRect_.Left && Value.Top == panRect_.Top && Value.Right == panRect_.Right
        && Value.Bottom == panRect_.Bottom)
        return;
    rectShown_ = false;
    panRect_ = Value;
    if (Busy)
        return;
    Busy = true;
    if (PaintBox1->Image()) {
        const QPoint a = PaintBox1->IntGetPoint(TFPoint { Value.Left, Value.Top, 0 });
        const QPoint b = PaintBox1->IntGetPoint(TFPoint { Value.Right, Value.Bottom, 0 });
        // Corners at (10,20) and (110,70) give a rectangle at (10,20), 100 wide and 50 high.
        const QRect r(a.x(), a.y(), b.x() - a.x(), b.y() - a.y());
        if (!screenRect_ || *screenRect_ != r)
            screenRect_ = r;
        rectShown_ = true;
    }
    Busy = false;
    PaintBox1->Invalidate();
}

// Keeps the height the user chose and sets the width to match the drawing: a view 200 high with a
// 400 by 200 drawing becomes 400 wide, plus the frame. Without a drawing size nothing is done,
// which also avoids dividing by zero.
void TfrmAdvCPan::AfterResize()
{
    if (DrawingWidth() * DrawingHeight() == 0 || resizing_)
        return;
    resizing_ = true;
    const int frame = width() - pnlDlgMain->width();
    const int viewHeight = std::max(1, PaintBox1->height());
    resize(std::max(minimumWidth(), nearestInt(viewHeight * DrawingWidth() / DrawingHeight()) + frame), height());
    LayoutPanels();
    // Cleared before the refresh and OnResize, so resizes made from there count as ordinary ones.
    resizing_ = false;
    RefreshDrawing();
    if (OnResize && isVisible())
        OnResize(this);
}

void TfrmAdvCPan::RefreshDrawing()
{
    if (PaintBox1->Navigator()->UsingFit)
        PaintBox1->FitToSize();
    else
        PaintBox1->OpenVPort();
    if (screenRect_)
        applyPanRect(panRect_, true);
}

// Centres the rectangle on a point. With Notify the viewer is told through OnPan, and the
// rectangle moves when the viewer sets a new pan rectangle; without it only the rectangle on
// screen moves. panning_ stops an OnPan handler from coming back in.
void TfrmAdvCPan::panTo(int X, int Y, bool Notify)
{
    if (panning_ || !OnPan || !isVisible())
        return;
    if (screenRect_) {
        const QRect& r = *screenRect_;
        // Already centred there, so nothing is reported. A 100 by 50 rectangle at (10,20) is
        // centred on (60,45).
        if (X - r.width() / 2 == r.left() && Y - r.height() / 2 == r.top())
            return;
    }
    panning_ = true;
    if (Notify) {
        const TKroRealPoint p = PaintBox1->PointScreenToDrawing(QPoint(X, Y));
        OnPan(TFPoint { p.X, p.Y, 0 }, this);
    } else if (screenRect_) {
        QRect r = *screenRect_;
        r.moveTo(X - r.width() / 2, Y - r.height() / 2);
        screenRect_ = r;
        rectShown_ = true;
        PaintBox1->Invalidate();
    }
    panning_ = false;
}

void TfrmAdvCPan::PanMouseDown(Qt::MouseButton Button, int X, int Y)
{
    if (Button != Qt::LeftButton)
        return;
    // Marks a drag with the left button; PanMouseMove acts only on this value.
    mouseButtons_ = -1;
    if (screenRect_) {
        // Saved before panTo moves the rectangle, so the release can put it back.
        pressRect_ = screenRect_;
        panTo(X, Y, ContinuousPanning);
    }
}

void TfrmAdvCPan::PanMouseMove(int X, int Y)
{
    if (mouseButtons_ == -1 && screenRect_)
        panTo(X, Y, ContinuousPanning);
}

void TfrmAdvCPan::PanMouseUp(Qt::MouseButton, int X, int Y)
{
    // Needed before the panTo below: the drag has already centred the rectangle on the pointer,
    // and panTo would take that as no movement and never call OnPan.
    if (!ContinuousPanning && pressRect_) {
        // The rectangle goes back until the viewer's own update moves it.
        screenRect_ = pressRect_;
        rectShown_ = true;
        PaintBox1->Invalidate();
    }
    pressRect_.reset();
    panTo(X, Y, true);
    mouseButtons_ = 0;
}

void TfrmAdvCPan::Label1Click()
{
    // Only the height grows; AfterResize is what works out a matching width.
    resize(width(), height() + 50);
}

void TfrmAdvCPan::TrackBar1Change()
{
    if (zoomChange_)
        return;
    // Held during OnZoom, so a SetZoom made by the handler is ignored.
    zoomChange_ = true;
    if (OnZoom && isVisible())
        OnZoom(this);
    zoomChange_ = false;
}

// --- Magnifier form --------------------------------------------------------------------------

TfrmAdvCMag::TfrmAdvCMag(QWidget* AOwner)
    : TfrmAdvCMagPan_Base(AOwner)
{
    setObjectName(QStringLiteral("frmAdvCMag"));
    setWindowTitle(QStringLiteral("Zorvex Magnifier Window"));
    zoomChange_ = true;
    TrackBar1->setRange(1, 100);
    TrackBar1->setValue(1);
    zoomChange_ = false;
    TKroCustomNav* nav = PaintBox1->Navigator();
    nav->RectZooming = false;
    nav->AllowWheelZoom = true;
    PaintBox1->OnPaint = [this](TSender, QPainter& canvas, const QRect&) {
        canvas.save();
        canvas.setPen(QPen(Qt::red, 1, Qt::SolidLine));
        canvas.setBrush(Qt::NoBrush);
        if (objectSnap_) {
            canvas.drawRect(MarkerSquare());
        } else {
            const QPoint c = MarkerCentre();
            const QRect v = DrawArea();
            canvas.drawLine(c.x(), v.top(), c.x(), v.bottom());
            canvas.drawLine(v.left(), c.y(), v.right(), c.y());
        }
        canvas.restore();
    };
    connect(TrackBar1, &QSlider::valueChanged, this, [this] { TrackBar1Change(); });
}

void TfrmAdvCMag::showEvent(QShowEvent* Event)
{
    TfrmAdvCMagPan_Base::showEvent(Event);
    // Connected only once the form is shown, so loading a drawing before that does not move the
    // slider.
    PaintBox1->Navigator()->OnChangeScale = [this](TSender) { ScaleChanged(); };
}

void TfrmAdvCMag::afterFirstShow()
{
    TrackBar1Change();
}

QPoint TfrmAdvCMag::MarkerCentre() const
{
    const QRect v = DrawArea();
    return { v.width() / 2, v.height() / 2 };
}

QRect TfrmAdvCMag::MarkerSquare() const
{
    const QPoint c = MarkerCentre();
    // This QRect constructor includes both corners, so 8 pixels each way make a square 17 pixels
    // wide.
    return QRect(QPoint(c.x() - 8, c.y() - 8), QPoint(c.x() + 8, c.y() + 8));
}

void TfrmAdvCMag::SetObjectSnap(bool Value)
{
    if (Value == objectSnap_)
        return;
    objectSnap_ = Value;
    if (!panInhibit_)
        PaintBox1->Invalidate();
}

// Sets the scale as a percentage of the largest one, around the view's centre where the marker is:
// position 10 with a MaxZoom of 25 gives 2.5. Until FirstShow has set the largest scale, nothing
// happens.
void TfrmAdvCMag::TrackBar1Change()
{
    if (zoomChange_ || MaxZoom() <= 0)
        return;
    zoomChange_ = true;
    const QRect v = DrawArea();
    PaintBox1->AlterScale(TrackBar1->value() * MaxZoom() / 100, true, QPoint(v.width() / 2, v.height() / 2));
    zoomChange_ = false;
}

// The way back, for scale changes that start in the view: a scale of 2.5 out of 25 puts the slider
// at 10. The signal is blocked, since TrackBar1Change would replace the exact scale with a rounded
// one.
void TfrmAdvCMag::ScaleChanged()
{
    if (zoomChange_ || MaxZoom() <= 0)
        return;
    zoomChange_ = true;
    setTrackQuietly(std::clamp(nearestInt(PaintBox1->Scale() * 100 / MaxZoom()), 0, 100));
    zoomChange_ = false;
}

void TfrmAdvCMag::RefreshDrawing()
{
    PaintBox1->OpenVPort();
    TrackBar1Change();
}

void TfrmAdvCMag::PanTo(double X, double Y)
{
    if (panInhibit_ || !PaintBox1->Image())
        return;
    const QPoint s = PaintBox1->IntGetPoint(TFPoint { X, Y, 0 });
    const QRect v = DrawArea();
    TKroCustomNav* nav = PaintBox1->Navigator();
    PanNavUpdate update(nav);
    // Moves the picture by the distance from the point to the centre. In a 300 by 200 view, a
    // point at (200,50) needs a shift of (-50,50).
    PaintBox1->MovePictureRect(v.width() / 2 - s.x(), v.height() / 2 - s.y());
}

// --- Components ------------------------------------------------------------------------------

TKroAdvCMagPan_Base::TKroAdvCMagPan_Base(QWidget* AOwner)
    : TKroAdvMagPan_Base(AOwner)
{
}

// Null while no window exists. The setters below therefore store the value first and forward it
// only if there is a form.
TfrmAdvCMagPan_Base* TKroAdvCMagPan_Base::CForm() const
{
    return dynamic_cast<TfrmAdvCMagPan_Base*>(PanWindow());
}

void TKroAdvCMagPan_Base::SetFileName(const QString& Value)
{
    fileName_ = Value;
    if (auto* f = CForm())
        f->FileName = Value;
}

void TKroAdvCMagPan_Base::SetPage(int Value)
{
    page_ = Value;
    if (auto* f = CForm())
        f->Page = Value;
}

void TKroAdvCMagPan_Base::SetInitialScale(double Value)
{
    initialScale_ = Value;
    if (auto* f = CForm())
        f->SetInitialScale(Value);
}

double TKroAdvCMagPan_Base::Zoom() const
{
    // Refreshes the stored zoom on reading, so the last value read or set remains after the window
    // is gone.
    if (auto* f = CForm())
        zoom_ = f->Zoom();
    return zoom_;
}

void TKroAdvCMagPan_Base::SetZoom(double Value)
{
    zoom_ = Value;
    if (auto* f = CForm())
        f->SetZoom(Value);
}

std::shared_ptr<cad::CadDocument> TKroAdvCMagPan_Base::CADGraphic() const
{
    auto* f = CForm();
    return f ? f->CADGraphic() : nullptr;
}

void TKroAdvCMagPan_Base::SetCADGraphic(std::shared_ptr<cad::CadDocument> Value)
{
    // The component shares ownership of the drawing, so a window opened later can load it.
    graphic_ = std::move(Value);
    if (auto* f = CForm())
        f->SetCADGraphic(graphic_);
}

double TKroAdvCMagPan_Base::MaxZoom() const
{
    auto* f = CForm();
    return f ? f->MaxZoom() : -1;
}

TKroAdvCPan::TKroAdvCPan(QWidget* AOwner)
    : TKroAdvCMagPan_Base(AOwner)
{
}

TKroAdvCPan::~TKroAdvCPan()
{
    graphic_.reset();
    // The form's callbacks capture this object, so the form must go before the object does. The
    // qualified name makes plain that no override is called.
    TKroAdvCPan::HideWindow();
}

TfrmAdvCPan* TKroAdvCPan::PanForm() const
{
    return dynamic_cast<TfrmAdvCPan*>(PanWindow());
}

void TKroAdvCPan::SetContinuousPanning(bool Value)
{
    continuousPanning_ = Value;
    if (auto* f = PanForm())
        f->ContinuousPanning = Value;
}

TFRect TKroAdvCPan::PanRect() const
{
    auto* f = PanForm();
    return f ? f->PanRect() : panRect_;
}

void TKroAdvCPan::SetPanRect(const TFRect& Value)
{
    panRect_.Left = Value.Left;
    panRect_.Top = Value.Top;
    panRect_.Right = Value.Right;
    panRect_.Bottom = Value.Bottom;
    if (auto* f = PanForm())
        f->SetPanRect(panRect_);
}

// Requires all three handlers before anything is created, so a throw leaves no half-made window. A
// window that already exists is left as it is.
void TKroAdvCPan::ShowWindow()
{
    if (!OnPan)
        throw eMagPanEventMissing(QStringLiteral("OnPan not assigned"));
    if (!OnResize)
        throw eMagPanEventMissing(QStringLiteral("OnResize not assigned"));
    if (!OnZoom)
        throw eMagPanEventMissing(QStringLiteral("OnZoom not assigned"));
    if (PanWindow())
        return;
    SetPanForm(std::make_unique<TfrmAdvCPan>(Owner()));
    TKroAdvMagPan_Base::ShowWindow();
    TfrmAdvCPan* form = PanForm();
    form->ContinuousPanning = continuousPanning_;
    form->FileName = FileName();
    form->Page = Page();
    // Looks the handler up at each call, so one replaced or cleared later takes effect.
    form->OnPan = [this](const TFPoint& p, QObject* sender) {
        if (OnPan)
            OnPan(p, sender);
    };
    form->OnResize = [this](QObject* sender) {
        if (OnResize)
            OnResize(sender);
    };
    form->OnZoom = [this](QObject*) {
        if (OnZoom)
            OnZoom(PanForm() ? PanForm()->Zoom() : zoom_, this);
    };
    // Must come before SetZoom, which falls back to position 1 while no scale is known.
    if (InitialScale() > 0)
        form->SetInitialScale(InitialScale());
    form->SetZoom(zoom_);
    form->SetCADGraphic(graphic_);
    form->show();
    // A rectangle without width or height counts as not set. It follows the drawing, because
    // mapping it to pixels needs a loaded image.
    if (panRect_.Right - panRect_.Left != 0 && panRect_.Bottom - panRect_.Top != 0)
        form->SetPanRect(panRect_);
}

void TKroAdvCPan::HideWindow()
{
    TKroAdvMagPan_Base::HideWindow();
    if (TfrmAdvMagPan_Base* form = PanWindow()) {
        form->close();
        // close() runs first, as its close event still uses the form. With no form left, a second
        // call skips this block.
        ReleaseForm().reset();
    }
}

TKroAdvCMag::TKroAdvCMag(QWidget* AOwner)
    : TKroAdvCMagPan_Base(AOwner)
{
}

TKroAdvCMag::~TKroAdvCMag()
{
    TKroAdvCMag::HideWindow();
}

TfrmAdvCMag* TKroAdvCMag::MagForm() const
{
    return dynamic_cast<TfrmAdvCMag*>(PanWindow());
}

void TKroAdvCMag::SetObjectSnap(bool Value)
{
    objectSnap_ = Value;
    if (auto* f = MagForm())
        f->SetObjectSnap(Value);
}

QRect TKroAdvCMag::DrawArea() const
{
    auto* f = MagForm();
    // Without a window the area is one pixel, so callers never get an empty size.
    return f ? f->DrawArea() : QRect(0, 0, 1, 1);
}

void TKroAdvCMag::PanTo(double X, double Y)
{
    if (auto* f = MagForm())
        f->PanTo(X, Y);
}

void TKroAdvCMag::ShowWindow()
{
    // Settings are copied only into a new form; an existing one already received them through the
    // setters and is just shown and raised.
    if (!PanWindow()) {
        SetPanForm(std::make_unique<TfrmAdvCMag>(Owner()));
        TfrmAdvCMag* form = MagForm();
        form->SetObjectSnap(objectSnap_);
        form->FileName = FileName();
        form->Page = Page();
        if (InitialScale() > 0)
            form->SetInitialScale(InitialScale());
        form->SetCADGraphic(graphic_);
        form->Initialize();
        TKroAdvMagPan_Base::ShowWindow();
    }
    PanWindow()->show();
    PanWindow()->raise();
}

void TKroAdvCMag::HideWindow()
{
    TKroAdvMagPan_Base::HideWindow();
    if (TfrmAdvMagPan_Base* form = PanWindow()) {
        form->close();
        ReleaseForm().reset();
    }
}

} // namespace zorvex
