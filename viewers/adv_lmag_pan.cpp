/*
 * Provides the magnifier and pan windows for drawings measured in whole pixels, with the picture
 * itself painted by the owner through OnPaintDrawing. A component object holds the settings and
 * callbacks; ShowWindow creates a form and copies them into it, and HideWindow closes and destroys
 * that form. Mouse and paint events go from the picture widget to its form, which converts between
 * window and drawing coordinates and reports back through OnPan and OnZoom. The flag zoomChange_
 * is shared by the zoom paths and stops a change from echoing between form and viewer.
 */
#include "viewers/adv_lmag_pan.h"

#include "foundation/adv_group_box.h"
#include "platform/core/number_text.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QSlider>
#include <QTimer>

#include <algorithm>

namespace zorvex {

QEvent::Type MagPanClosedEventType()
{
    // Keeps the message's distance from WM_KRO_USER and moves it into Qt's user event range: an
    // offset of 3 becomes QEvent::User + 3.
    return static_cast<QEvent::Type>(QEvent::User + (WM_MAGPAN_CLOSED - WM_KRO_USER));
}

// ----- picture -------------------------------------------------------------------------------

TKroMagPanPaintBox::TKroMagPanPaintBox(TfrmAdvLMagPan_Base* form, QWidget* parent)
    : QWidget(parent)
    , form_(form)
{
    setObjectName(QStringLiteral("PaintBox1"));
    // Qt no longer clears the background with this attribute, so paintEvent has to fill the whole
    // rectangle before the form draws.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TKroMagPanPaintBox::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().window());
    form_->PaintBox1Paint(painter);
}

void TKroMagPanPaintBox::mousePressEvent(QMouseEvent* event)
{
    form_->PaintBox1MouseDown(event);
}

void TKroMagPanPaintBox::mouseMoveEvent(QMouseEvent* event)
{
    form_->PaintBox1MouseMove(event);
}

void TKroMagPanPaintBox::mouseReleaseEvent(QMouseEvent* event)
{
    form_->PaintBox1MouseUp(event);
}

// ----- common form ---------------------------------------------------------------------------

TfrmAdvLMagPan_Base::TfrmAdvLMagPan_Base(QWidget* parent)
    : TfrmAdvMagPan_Base(parent)
{
    PaintBox1 = new TKroMagPanPaintBox(this, pnlDlgMain);
    TrackBar1->setRange(1, 200);
    TrackBar1->setValue(1);
    // Connected after the range and first value are set, so that setup does not run the change
    // handling.
    connect(TrackBar1, &QSlider::valueChanged, this, [this] { TrackBar1Change(); });
    drawingRect_ = TRect {};
    pictureRect_ = TRect {};
    LayoutPanels();
}

void TfrmAdvLMagPan_Base::LayoutPanels()
{
    TfrmAdvMagPan_Base::LayoutPanels();
    if (!PaintBox1)
        return;
    const QRect main = pnlDlgMain->rect();
    // isHidden is used because a panel on a form not yet shown is not visible either, though it
    // still needs its room. The picture ends where the panel starts.
    const int bottom = Panel1->isHidden() ? main.height() : Panel1->y();
    PaintBox1->setGeometry(0, 0, main.width(), std::max(0, bottom));
}

void TfrmAdvLMagPan_Base::setDrawingRect(const TRect& value)
{
    drawingRect_ = value;
    // A drawing of zero height keeps the earlier scale instead of dividing by zero. A picture 400
    // high over a drawing 200 high gives 2.
    if (drawingRect_.height() != 0)
        scale_ = double(pictureRect_.height()) / drawingRect_.height();
}

void TfrmAdvLMagPan_Base::SetPictureRect(const TRect& value)
{
    pictureRect_ = value;
    if (drawingRect_.height() != 0)
        scale_ = double(pictureRect_.height()) / drawingRect_.height();
}

int TfrmAdvLMagPan_Base::Zoom() const
{
    return TrackBar1->value();
}

// setValue raises valueChanged at once; with the flag up TrackBar1Change returns early, so a zoom
// set by the program does not raise OnZoom.
void TfrmAdvLMagPan_Base::SetZoom(int value)
{
    if (zoomChange_)
        return;
    zoomChange_ = true;
    TrackBar1->setValue(value);
    zoomChange_ = false;
}

void TfrmAdvLMagPan_Base::TrackBar1Change()
{
    if (zoomChange_)
        return;
    zoomChange_ = true;
    // The flag stays up while OnZoom runs, so a handler that calls SetZoom back is ignored. The
    // destructor lowers it even if the handler throws; otherwise later zoom changes would be
    // blocked.
    struct Clear {
        bool& flag;
        ~Clear() { flag = false; }
    } clear { zoomChange_ };
    if (OnZoom && isVisible())
        OnZoom(TrackBar1->value(), this);
}

// WindowX and ImageX are inverses apart from rounding. With Left 100 and scale 0.5, drawing x 300
// falls on pixel 100, and pixel 100 leads back to 300.
int TfrmAdvLMagPan_Base::WindowX(double x) const
{
    return roundHalfEvenInt((x - pictureRect_.Left) * scale_);
}

int TfrmAdvLMagPan_Base::WindowY(double y) const
{
    return roundHalfEvenInt((y - pictureRect_.Top) * scale_);
}

int TfrmAdvLMagPan_Base::ImageX(int x) const
{
    // Before a scale is known this gives the left edge rather than dividing by zero.
    return scale_ == 0 ? pictureRect_.Left : roundHalfEvenInt(x / scale_) + pictureRect_.Left;
}

int TfrmAdvLMagPan_Base::ImageY(int y) const
{
    return scale_ == 0 ? pictureRect_.Top : roundHalfEvenInt(y / scale_) + pictureRect_.Top;
}

// ----- pan form ------------------------------------------------------------------------------

TfrmAdvLPan::TfrmAdvLPan(QWidget* parent)
    : TfrmAdvLMagPan_Base(parent)
{
    setObjectName(QStringLiteral("frmAdvLPan"));
    setMinimumSize(ScaleToScreen(130), ScaleToScreen(120));
    resize(ScaleToScreen(295), ScaleToScreen(195) + ScaleToScreen(41));
    PaintBox1->setCursor(Qt::PointingHandCursor);
}

// Lengthens the side of the window that is too short, so the picture takes the drawing's
// proportions; the space around the picture stays as it was. For a drawing of 200 by 100 in a
// picture of 300 by 100, 1.5 is at least 1, so the height grows by 150 - 100 = 50.
void TfrmAdvLPan::aspectFit()
{
    const int w = drawingRect_.width();
    const int h = drawingRect_.height();
    if (resizing_ || w == 0 || h == 0)
        return;
    // resize can call resizeEvent before it returns, and the flag keeps that nested call from
    // fitting again.
    resizing_ = true;
    forgetRect();
    const int pbw = PaintBox1->width();
    const int pbh = PaintBox1->height();
    if (double(pbw) / w >= double(pbh) / h)
        resize(width(), height() + roundHalfEvenInt(double(h) * pbw / w) - pbh);
    else
        resize(width() + roundHalfEvenInt(double(w) * pbh / h) - pbw, height());
    resizing_ = false;
}

void TfrmAdvLPan::setDrawingRect(const TRect& value)
{
    TfrmAdvLMagPan_Base::setDrawingRect(value);
    drawingRect_ = value;
    // The whole drawing is the picture here, so WindowX and WindowY measure from the drawing's own
    // top-left corner.
    pictureRect_ = value;
    aspectFit();
    // Taken after aspectFit, which may have changed the picture's height. This replaces the scale
    // worked out by the base call.
    if (value.height() != 0)
        scale_ = double(PaintBox1->height()) / value.height();
    forgetRect();
    PaintBox1->update();
}

void TfrmAdvLPan::resizeEvent(QResizeEvent* event)
{
    TfrmAdvLMagPan_Base::resizeEvent(event);
    if (!resizing_) {
        aspectFit();
        if (drawingRect_.height() != 0)
            scale_ = double(PaintBox1->height()) / drawingRect_.height();
    }
}

void TfrmAdvLPan::timResizeTimer()
{
    TfrmAdvLMagPan_Base::timResizeTimer();
    PaintBox1->update();
}

void TfrmAdvLPan::PaintBox1Paint(QPainter& painter)
{
    // Only the background shows while a resize is under way; timResizeTimer asks for the full
    // repaint afterwards.
    if (timResize->isActive())
        return;
    const int w = drawingRect_.width();
    const int h = drawingRect_.height();
    // The product is taken in double because an int would overflow for large drawings, such as
    // 50000 by 50000.
    if (OnPaintDrawing && isVisible() && w * double(h) > 0)
        OnPaintDrawing(painter, drawingRect_, TRect { 0, 0, PaintBox1->width(), PaintBox1->height() }, this);
    if (HasRect()) {
        painter.setPen(QPen(Qt::blue, 1, Qt::SolidLine));
        painter.setBrush(Qt::NoBrush);
        painter.drawPolyline(QPolygon({ QPoint(panRectLeft_, panRectTop_), QPoint(panRectRight_, panRectTop_),
            QPoint(panRectRight_, panRectBottom_), QPoint(panRectLeft_, panRectBottom_),
            QPoint(panRectLeft_, panRectTop_) }));
    }
}

// Sets rectangle and track bar in one step without raising OnZoom. It does nothing while another
// zoom change is being applied, such as during an OnZoom handler, or while the drawing has no
// height.
void TfrmAdvLPan::setPanRectZoom(const TRect& NewPanRect, int NewZoom)
{
    if (zoomChange_ || drawingRect_.height() == 0)
        return;
    zoomChange_ = true;
    panRect_ = NewPanRect;
    TrackBar1->setValue(NewZoom);
    // The scale must be current before the four edges are turned into pixels.
    scale_ = double(PaintBox1->height()) / drawingRect_.height();
    panRectLeft_ = WindowX(panRect_.Left);
    panRectTop_ = WindowY(panRect_.Top);
    panRectRight_ = WindowX(panRect_.Right);
    panRectBottom_ = WindowY(panRect_.Bottom);
    PaintBox1->update();
    zoomChange_ = false;
}

// Centres the rectangle on the pointer, stops it at the picture's edges and reports the new centre
// in drawing coordinates. In a picture 300 wide, a rectangle 100 wide dragged to X 290 starts at
// left 240, has its right edge cut to 299 and ends with left 199.
void TfrmAdvLPan::MoveRectTo(int X, int Y)
{
    const int w = panRectRight_ - panRectLeft_;
    const int h = panRectBottom_ - panRectTop_;
    panRectLeft_ = std::max(0, X - w / 2);
    panRectTop_ = std::max(0, Y - h / 2);
    panRectRight_ = std::min(PaintBox1->width() - 1, panRectLeft_ + w);
    panRectBottom_ = std::min(PaintBox1->height() - 1, panRectTop_ + h);
    // Worked back from the far edges so that the size never changes while dragging. A rectangle
    // larger than the picture therefore gets a negative left or top.
    panRectLeft_ = panRectRight_ - w;
    panRectTop_ = panRectBottom_ - h;
    PaintBox1->update();
    panRect_ = TRect { ImageX(panRectLeft_), ImageY(panRectTop_), ImageX(panRectRight_), ImageY(panRectBottom_) };
    if (OnPan)
        OnPan(QPoint((panRect_.Left + panRect_.Right) / 2, (panRect_.Top + panRect_.Bottom) / 2), this);
}

void TfrmAdvLPan::PaintBox1MouseDown(QMouseEvent* event)
{
    // Raised for any button, before the test for the left one, so a listener can get a start with
    // no drag behind it.
    if (OnStartPan)
        OnStartPan(this);
    if (event->button() != Qt::LeftButton)
        return;
    // -1 marks a drag with the left button; PaintBox1MouseMove acts only while it is set.
    mouseButtons_ = -1;
    if (HasRect()) {
        const QPoint p = event->position().toPoint();
        panning_ = true;
        MoveRectTo(p.x(), p.y());
        panning_ = false;
        panX_ = p.x();
        panY_ = p.y();
    }
}

void TfrmAdvLPan::PaintBox1MouseMove(QMouseEvent* event)
{
    const QPoint p = event->position().toPoint();
    // Moves that report the last handled position are dropped, so OnPan is not raised again for
    // the same point.
    if (mouseButtons_ != -1 || (p.x() == panX_ && p.y() == panY_) || !HasRect())
        return;
    panning_ = true;
    MoveRectTo(p.x(), p.y());
    panning_ = false;
    panX_ = p.x();
    panY_ = p.y();
}

void TfrmAdvLPan::PaintBox1MouseUp(QMouseEvent* event)
{
    mouseButtons_ = 0;
    // OnStopPan comes before the final move, so a listener still receives one OnPan after it.
    if (OnStopPan)
        OnStopPan(this);
    if (HasRect()) {
        const QPoint p = event->position().toPoint();
        MoveRectTo(p.x(), p.y());
    }
}

// ----- magnifier form ------------------------------------------------------------------------

TfrmAdvLMag::TfrmAdvLMag(QWidget* parent)
    : TfrmAdvLMagPan_Base(parent)
{
    setObjectName(QStringLiteral("frmAdvLMag"));
    setMinimumSize(ScaleToScreen(260), ScaleToScreen(240));
    PosSaver->DefaultWidth = 260;
    PosSaver->DefaultHeight = 240;
    resize(ScaleToScreen(308), ScaleToScreen(224) + ScaleToScreen(41));
    PaintBox1->setCursor(Qt::CrossCursor);
}

void TfrmAdvLMag::PosSaverRestoring(TKroSaver* Sender)
{
    TfrmAdvLMagPan_Base::PosSaverRestoring(Sender);
    zoomChange_ = true;
    // The lower limit is 10 although the track bar itself goes down to 1, and the bar cuts high
    // values at 200: a saved 5 becomes 10 and a saved 500 becomes 200. With nothing saved the zoom
    // is 100.
    TrackBar1->setValue(std::max(10, Sender->restoreInteger(QStringLiteral("Magnifier"), 100)));
    zoomChange_ = false;
    // The change handling was held back by the flag, so the rectangles have to be worked out here.
    CalcRects();
}

void TfrmAdvLMag::PosSaverSaving(TKroSaver* Sender)
{
    TfrmAdvLMagPan_Base::PosSaverSaving(Sender);
    Sender->saveInteger(QStringLiteral("Magnifier"), TrackBar1->value());
}

void TfrmAdvLMag::SetZoom(int value)
{
    if (zoomChange_)
        return;
    TfrmAdvLMagPan_Base::SetZoom(value);
    // The base call moves the track bar with its handling muted, so the view is recalculated here.
    CalcRects();
    PaintBox1->update();
}

void TfrmAdvLMag::TrackBar1Change()
{
    if (zoomChange_)
        return;
    TfrmAdvLMagPan_Base::TrackBar1Change();
    CalcRects();
    PaintBox1->update();
}

void TfrmAdvLMag::PanTo(double X, double Y)
{
    if (X == cursorX_ && Y == cursorY_)
        return;
    cursorX_ = X;
    cursorY_ = Y;
    CalcRects();
    PaintBox1->update();
}

// Works out which part of the drawing to show and where, from the cursor point, the zoom and the
// picture size. At zoom 200 a picture 300 wide shows 150 units: cursor 100 in a drawing 1000 wide
// gives source 25 to 175. An empty drawing leaves the former rectangles in place.
void TfrmAdvLMag::CalcRects()
{
    const int dw = drawingRect_.width();
    const int dh = drawingRect_.height();
    if (double(dw) * dh <= 0)
        return;
    // The offsets and the target rectangle are reset first because axis writes them only in its
    // special cases; old values would otherwise shift the cross-hair.
    cursorOffsetX_ = 0;
    cursorOffsetY_ = 0;
    const int pbw = PaintBox1->width();
    const int pbh = PaintBox1->height();
    destRect_ = TRect { 0, 0, pbw, pbh };
    // The track bar's minimum of 1 keeps m at 0.01 or more, so the divisions below are sound.
    const double m = TrackBar1->value() / 100.0;
    const double sw = pbw / m;
    const double sh = pbh / m;
    // One axis: the source span around the cursor, stopped at the drawing's edges with the
    // cross-hair moved onto the point; a drawing narrower than the view is centred with margins.
    auto axis = [m](double cursor, double span, int extent, int box, int& srcLo, int& srcHi, int& dstLo, int& dstHi,
                    int& offset) {
        // With 150 units of span and a drawing 100 wide at factor 2, the picture fills 50 to 250
        // of 300. Cursor 30 gives offset 50 + 60 - 150 = -40, which puts the cross-hair at 110.
        if (roundHalfEvenInt(span) > extent) {
            srcLo = 0;
            srcHi = extent;
            const int shown = roundHalfEvenInt(extent * m);
            dstLo = (box - shown) / 2;
            dstHi = dstLo + shown;
            offset = dstLo + roundHalfEvenInt(cursor * m) - box / 2;
            return;
        }
        srcLo = roundHalfEvenInt(cursor - span / 2);
        // Cursor 20 in the same view would start at -55; the source is moved to 0 and the offset
        // becomes -110, so the cross-hair stands at 150 - 110 = 40, which is 20 times 2.
        if (srcLo < 0) {
            offset = roundHalfEvenInt(srcLo * m);
            srcLo = 0;
        }
        srcHi = roundHalfEvenInt(srcLo + span);
        // Cannot follow a stop at the low edge, since the span is known to fit the drawing, so the
        // offset is set at most once.
        if (extent < srcHi) {
            offset = roundHalfEvenInt((srcHi - extent) * m);
            srcHi = extent;
            srcLo = extent - roundHalfEvenInt(span);
        }
    };
    axis(cursorX_, sw, dw, pbw, srcRect_.Left, srcRect_.Right, destRect_.Left, destRect_.Right, cursorOffsetX_);
    axis(cursorY_, sh, dh, pbh, srcRect_.Top, srcRect_.Bottom, destRect_.Top, destRect_.Bottom, cursorOffsetY_);
}

QPoint TfrmAdvLMag::CrossHair() const
{
    return QPoint(PaintBox1->width() / 2 + cursorOffsetX_, PaintBox1->height() / 2 + cursorOffsetY_);
}

void TfrmAdvLMag::PaintBox1Paint(QPainter& painter)
{
    if (OnPaintDrawing && isVisible() && srcRect_.width() > 0 && srcRect_.height() > 0)
        OnPaintDrawing(painter, srcRect_, destRect_, this);
    // Drawn after the picture so that the lines lie on top of it.
    const QPoint c = CrossHair();
    painter.setPen(QPen(Qt::red, 1, Qt::SolidLine));
    painter.drawLine(c.x(), 0, c.x(), height());
    painter.drawLine(0, c.y(), width(), c.y());
}

// ----- components ----------------------------------------------------------------------------

TKroAdvLMagPan_Base::TKroAdvLMagPan_Base(QWidget* owner)
    : TKroAdvMagPan_Base(owner)
{
    connect(this, &TKroAdvMagPan_Base::UserClosed, this, [this] {
        // The event is posted rather than sent, so the receiver handles it from the event loop
        // after the closing code has returned. Qt takes ownership of the event.
        if (QObject* handle = MessageHandle())
            QCoreApplication::postEvent(handle, new QEvent(MagPanClosedEventType()));
    });
}

TfrmAdvLMagPan_Base* TKroAdvLMagPan_Base::LForm() const
{
    return qobject_cast<TfrmAdvLMagPan_Base*>(Form());
}

void TKroAdvLMagPan_Base::InitDialog()
{
    TKroAdvMagPan_Base::InitDialog();
    if (TfrmAdvMagPan_Base* form = PanWindow()) {
        form->SetSavedWidth(keptWidth_);
        form->SetSavedHeight(keptHeight_);
    }
}

// A form that has been shown reports its live size; otherwise the size kept from the last closing
// counts.
int TKroAdvLMagPan_Base::KeptWidth() const
{
    const TfrmAdvMagPan_Base* form = PanWindow();
    return form && form->HaveShown() ? form->width() : keptWidth_;
}

int TKroAdvLMagPan_Base::KeptHeight() const
{
    const TfrmAdvMagPan_Base* form = PanWindow();
    return form && form->HaveShown() ? form->height() : keptHeight_;
}

void TKroAdvLMagPan_Base::ShowWindow()
{
    TKroAdvMagPan_Base::ShowWindow();
    if (TfrmAdvLMagPan_Base* form = LForm()) {
        form->setDrawingRect(drawingRect_);
        form->OnPaintDrawing = onPaintDrawing_;
        form->OnZoom = onZoom_;
    }
}

void TKroAdvLMagPan_Base::HideWindow()
{
    TKroAdvMagPan_Base::HideWindow();
    // The rectangle is forgotten with the window, so the owner has to set it again or the next
    // show starts with an empty drawing.
    drawingRect_ = TRect {};
    if (TfrmAdvLMagPan_Base* form = LForm())
        form->setDrawingRect(drawingRect_);
}

void TKroAdvLMagPan_Base::openForm(std::unique_ptr<TfrmAdvLMagPan_Base> form)
{
    SetPanForm(std::move(form));
}

void TKroAdvLMagPan_Base::closeForm()
{
    TfrmAdvMagPan_Base* form = PanWindow();
    if (!form)
        return;
    // The size is read before the form goes, so that InitDialog can give it to the next one. A
    // form never shown has no size worth keeping.
    if (form->HaveShown()) {
        keptWidth_ = form->width();
        keptHeight_ = form->height();
    }
    // Set before close(), which handles the close event at once. After the reset, form pointers
    // obtained earlier are invalid.
    form->ProgramClose = true;
    form->close();
    ReleaseForm().reset();
}

void TKroAdvLMagPan_Base::SetDrawingRect(const TRect& value)
{
    drawingRect_ = value;
    if (TfrmAdvLMagPan_Base* form = LForm())
        form->setDrawingRect(value);
}

void TKroAdvLMagPan_Base::SetPictureRect(const TRect& value)
{
    pictureRect_ = value;
    if (TfrmAdvLMagPan_Base* form = LForm())
        form->SetPictureRect(value);
}

void TKroAdvLMagPan_Base::SetOnPaintDrawing(TKroMagPanPaintEvent value)
{
    onPaintDrawing_ = std::move(value);
    if (TfrmAdvLMagPan_Base* form = LForm())
        form->OnPaintDrawing = onPaintDrawing_;
}

void TKroAdvLMagPan_Base::SetOnZoom(TZoomNotifyEvent value)
{
    onZoom_ = std::move(value);
    if (TfrmAdvLMagPan_Base* form = LForm())
        form->OnZoom = onZoom_;
}

TKroAdvLPan::TKroAdvLPan(QWidget* owner)
    : TKroAdvLMagPan_Base(owner)
{
}

TKroAdvLPan::~TKroAdvLPan()
{
    // Run here while this class's members still exist; the qualified name states that no further
    // override is reached from a destructor. If the window is already closed, closeForm finds no
    // form and returns.
    TKroAdvLPan::HideWindow();
}

TfrmAdvLPan* TKroAdvLPan::PanForm() const
{
    return qobject_cast<TfrmAdvLPan*>(Form());
}

void TKroAdvLPan::ShowWindow()
{
    // Both checks come before the form is made, so a failed call leaves no half-wired window
    // behind.
    if (!OnPaintDrawing())
        throw eKroMissingEvent(QStringLiteral("OnPaintDrawing not assigned"));
    if (!onPan_)
        throw eKroMissingEvent(QStringLiteral("OnPan not assigned"));
    if (PanForm())
        return;
    openForm(std::make_unique<TfrmAdvLPan>());
    TKroAdvLMagPan_Base::ShowWindow();
    TfrmAdvLPan* form = PanForm();
    // Must follow the base ShowWindow, whose setDrawingRect calls forgetRect on the form.
    form->SetPanRect(panRect_);
    form->OnPan = onPan_;
    form->OnStartPan = onStartPan_;
    form->OnStopPan = onStopPan_;
    form->show();
}

void TKroAdvLPan::HideWindow()
{
    TKroAdvLMagPan_Base::HideWindow();
    closeForm();
}

// Dragging changes only the form's rectangle, so the form is asked first; without one, the last
// value given to SetPanRect is returned.
TRect TKroAdvLPan::PanRect() const
{
    const TfrmAdvLPan* form = PanForm();
    return form ? form->PanRect() : panRect_;
}

void TKroAdvLPan::SetPanRect(const TRect& value)
{
    panRect_ = value;
    if (TfrmAdvLPan* form = PanForm())
        form->SetPanRect(value);
}

// Nothing is kept here: without a form the values are dropped, and the next ShowWindow uses the
// rectangle from SetPanRect.
void TKroAdvLPan::SetPanRectZoom(const TRect& NewPanRect, int NewZoom)
{
    if (TfrmAdvLPan* form = PanForm())
        form->setPanRectZoom(NewPanRect, NewZoom);
}

void TKroAdvLPan::SetOnPan(TPanNotifyEvent value)
{
    onPan_ = std::move(value);
    if (TfrmAdvLPan* form = PanForm())
        form->OnPan = onPan_;
}

void TKroAdvLPan::SetOnStartPan(TNotifyEvent value)
{
    onStartPan_ = std::move(value);
    if (TfrmAdvLPan* form = PanForm())
        form->OnStartPan = onStartPan_;
}

void TKroAdvLPan::SetOnStopPan(TNotifyEvent value)
{
    onStopPan_ = std::move(value);
    if (TfrmAdvLPan* form = PanForm())
        form->OnStopPan = onStopPan_;
}

TKroAdvLMag::TKroAdvLMag(QWidget* owner)
    : TKroAdvLMagPan_Base(owner)
{
}

TKroAdvLMag::~TKroAdvLMag()
{
    TKroAdvLMag::HideWindow();
}

TfrmAdvLMag* TKroAdvLMag::MagForm() const
{
    return qobject_cast<TfrmAdvLMag*>(Form());
}

void TKroAdvLMag::ShowWindow()
{
    // An open form is reused and given the current settings again, whereas the pan window returns
    // early in that case.
    if (!MagForm())
        openForm(std::make_unique<TfrmAdvLMag>());
    TKroAdvLMagPan_Base::ShowWindow();
    MagForm()->show();
}

void TKroAdvLMag::HideWindow()
{
    TKroAdvLMagPan_Base::HideWindow();
    closeForm();
}

// The point is not stored in the component, so a call made while no form is open has no effect
// later.
void TKroAdvLMag::PanTo(double X, double Y)
{
    if (TfrmAdvLMag* form = MagForm())
        form->PanTo(X, Y);
}

} // namespace zorvex
