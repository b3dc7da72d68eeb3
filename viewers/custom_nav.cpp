/*
 * Shows a CAD document in a widget and turns mouse, wheel and owner calls into zooming, panning,
 * fitting and turning. The whole view is one scale and one pixel offset (scale_, tx_, ty_) over
 * the turned drawing, with the y axis flipped, and painting and point conversion both rest on it.
 * FitToSize and OpenVPort set a first view and record it as the initial rectangles, which grow
 * when a later zoom out shows more. Changes after that mostly pass through viewChanged, which
 * repaints, tells the owner and ends in UpdateScrollBars, where the view history is kept. Scroll
 * updates asked for before EndUpdate are held back and run once.
 */
#include "viewers/custom_nav.h"

#include "foundation/kro_cursors.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace zorvex {

namespace {
// When a 33rd view is pushed, the oldest one is dropped.
constexpr size_t MaxHistory = 32;
// The drawing's longer side shows this many pixels at scale 1.
constexpr double NaturalPixels = 1000;

Qt::KeyboardModifiers toolModifiers(Qt::KeyboardModifiers m)
{
    // The wheel handlers compare the result with == against a single modifier, so other flags,
    // such as the keypad's, must be masked out first.
    return m & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
}
} // namespace

TKroCustomNav::TKroCustomNav(QWidget* parent)
    : QWidget(parent)
{
    UsingFit = false;
    AllowWheelZoom = true;
    ptInversion = QPoint(1, 1);
    // Without tracking, Qt sends move events only while a button is held, and OnMouseMove would
    // miss plain hovering.
    setMouseTracking(true);
    // Qt no longer clears the background, so paintEvent has to fill the whole widget itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::WheelFocus);
}

TKroCustomNav::~TKroCustomNav() = default;

void TKroCustomNav::SetPicture(std::shared_ptr<cad::CadDocument> picture)
{
    // The renderer is built from *picture_, so it goes before the document it was made for can be
    // released.
    renderer_.reset();
    picture_ = std::move(picture);
    if (picture_)
        renderer_ = std::make_unique<cad::CadRenderer>(*picture_);
    extentsValid_ = false;
    // Zero means that no first view is set yet; AlterScale and ShowRect then leave the initial
    // rectangles alone.
    InitScale = 0;
    UsingFit = false;
    InitPictureRect = TFRect();
    InitPictureRectExp = TFRect();
    history_.clear();
    // A plain whole view until the owner picks the first view.
    cad::CadBox box = layoutBox();
    if (box.valid && width() > 0 && height() > 0) {
        // The smaller ratio makes both sides fit. The 1e-9 floor avoids a division by zero for a
        // drawing with no width or no height.
        scale_ = std::min(
            width() / std::max(box.width() * basePpu(), 1e-9), height() / std::max(box.height() * basePpu(), 1e-9));
        tx_ = width() / 2.0 - ppu() * (box.minX + box.maxX) / 2;
        // The sign differs from tx_ because drawing y grows upwards and client y grows downwards.
        ty_ = height() / 2.0 + ppu() * (box.minY + box.maxY) / 2;
    }
    if (OnPictureChange)
        OnPictureChange(this);
    update();
}

// ----- cursor --------------------------------------------------------------------------------

void TKroCustomNav::SetTakeoffCursor(const QCursor& cursor)
{
    takeoffCursor_ = cursor;
    UpdateCursor(QGuiApplication::queryKeyboardModifiers());
}

// Picks the tool for the held keys, testing Shift with Ctrl before either key alone, and shows its
// cursor. The owner is told on every call, even when nothing changed.
void TKroCustomNav::UpdateCursor(Qt::KeyboardModifiers KeyState)
{
    const bool shift = KeyState & Qt::ShiftModifier;
    const bool ctrl = KeyState & Qt::ControlModifier;
    TTool tool = shift && ctrl ? ToolControlShift : (shift ? ToolShift : (ctrl ? ToolControl : Tool));
    switch (tool) {
    case 0:
        setCursor(takeoffCursor_);
        cursorNumber_ = 0;
        takeoffShown_ = true;
        break;
    case 1:
    case 4:
        setCursor(kroCursor(crKroZoomIn));
        cursorNumber_ = crKroZoomIn;
        takeoffShown_ = false;
        break;
    case 2:
        setCursor(kroCursor(crKroZoomSelect));
        cursorNumber_ = crKroZoomSelect;
        takeoffShown_ = false;
        break;
    case 3:
    case 5:
        setCursor(kroCursor(crKroHand));
        cursorNumber_ = crKroHand;
        takeoffShown_ = false;
        break;
    // cursorNumber_ and takeoffShown_ keep their earlier values too, so they still match the
    // cursor on screen.
    default:
        break; // other tools leave the cursor as it is
    }
    MouseRect = tool == 2;
    if (OnUpdateCursor)
        OnUpdateCursor(takeoffShown_, this);
}

// ----- view ----------------------------------------------------------------------------------

cad::CadBox TKroCustomNav::layoutBox() const
{
    // The extents are worked out on first use and then cached. Code that changes the document, its
    // current layout, its frozen layers or the rotation must clear extentsValid_, or fitting and
    // scaling go on with the old box.
    if (!extentsValid_) {
        extentsCache_ = cad::CadBox();
        if (picture_) {
            QTransform r;
            r.rotate(graphicRotation_);
            // The box is that of the turned drawing, so the view arithmetic built on it works in
            // turned coordinates.
            extentsCache_ = picture_->extents(picture_->currentLayout).mapped(r);
        }
        extentsValid_ = true;
    }
    return extentsCache_;
}

// Pixels per drawing unit at scale 1. A drawing of 200 by 100 units gives 1000 / 200 = 5, so at
// scale 0.8 one unit takes 4 pixels. An empty or infinite box gives 1, which keeps later divisions
// valid.
double TKroCustomNav::basePpu() const
{
    cad::CadBox box = layoutBox();
    double side = std::max(box.width(), box.height());
    return side > 0 && std::isfinite(side) ? NaturalPixels / side : 1;
}

double TKroCustomNav::Scale() const
{
    return scale_;
}

void TKroCustomNav::SetScale(double value)
{
    // The middle of the widget stays in place; a value that AlterScale refuses leaves the view as
    // it was.
    AlterScale(value, true, QPoint(width() / 2, height() / 2));
}

double TKroCustomNav::AbsWidth() const
{
    return layoutBox().width();
}

double TKroCustomNav::AbsHeight() const
{
    return layoutBox().height();
}

TFRect TKroCustomNav::Extents() const
{
    cad::CadBox b = layoutBox();
    TFRect r;
    r.Left = b.minX;
    r.Right = b.maxX;
    // Top takes the larger y, as in the drawing, not the smaller one as in client rectangles.
    r.Top = b.maxY;
    r.Bottom = b.minY;
    return r;
}

QPointF TKroCustomNav::toClient(double x, double y) const
{
    return QPointF(tx_ + ppu() * x, ty_ - ppu() * y);
}

// The inverse of toClient. The result is in turned drawing coordinates, not in the document's own
// when a rotation is set.
QPointF TKroCustomNav::toDrawing(QPointF client) const
{
    // Written as !(k > 0) so that NaN is caught along with zero and negative values; the answer is
    // then the origin.
    double k = ppu();
    if (!(k > 0))
        return QPointF();
    return QPointF((client.x() - tx_) / k, (ty_ - client.y()) / k);
}

QTransform TKroCustomNav::ViewTransform() const
{
    QTransform turn;
    turn.rotate(graphicRotation_);
    QTransform view(ppu(), 0, 0, -ppu(), tx_, ty_);
    // In Qt the left factor applies first: the drawing is turned about its origin, then scaled,
    // flipped and shifted. Swapping the two would turn the offset as well.
    return turn * view;
}

QRect TKroCustomNav::PictureRect() const
{
    TFRect e = Extents();
    QPointF a = toClient(e.Left, e.Top);
    QPointF b = toClient(e.Right, e.Bottom);
    // Rounds outwards to whole pixels, so the rectangle covers the picture completely.
    return QRectF(a, b).normalized().toAlignedRect();
}

const cad::CadActiveView* TKroCustomNav::VPort() const
{
    // The pointer leads into picture_, so it must not be kept after the document is replaced.
    return picture_ && picture_->activeView.valid ? &picture_->activeView : nullptr;
}

TFRect TKroCustomNav::VPortRect() const
{
    TFRect r;
    if (const cad::CadActiveView* v = VPort()) {
        // The width follows from height and aspect: height 100 and aspect 1.5, centred on 0, give
        // x from -75 to 75 and y from -50 to 50. Without a valid view the rectangle stays as
        // constructed.
        double w = v->height * v->aspect;
        r.Left = v->centerX - w / 2;
        r.Right = v->centerX + w / 2;
        r.Top = v->centerY + v->height / 2;
        r.Bottom = v->centerY - v->height / 2;
    }
    return r;
}

TKroRealPoint TKroCustomNav::PointScreenToDrawing(QPoint inPoint) const
{
    QPointF d = toDrawing(QPointF(inPoint));
    return TKroRealPoint { d.x(), d.y() };
}

QPoint TKroCustomNav::IntGetPoint(const TFPoint& Pt) const
{
    QPointF c = toClient(Pt.X, Pt.Y);
    // Far off-screen points at a high zoom could exceed the range of int, so they are limited to
    // plus or minus 1e9 before rounding.
    return QPoint(int(std::lround(std::clamp(c.x(), -1e9, 1e9))), int(std::lround(std::clamp(c.y(), -1e9, 1e9))));
}

// Gives the padded initial rectangle in client pixels. Its drawing coordinates stay put while
// panning, so the pixel result moves and scales with the view.
TRect TKroCustomNav::GetKroPictureRect() const
{
    QPoint a = IntGetPoint(TFPoint { InitPictureRectExp.Left, InitPictureRectExp.Top, 0 });
    QPoint b = IntGetPoint(TFPoint { InitPictureRectExp.Right, InitPictureRectExp.Bottom, 0 });
    return TRect { a.x(), a.y(), b.x(), b.y() };
}

// The last step of a view change, called once scale_, tx_ and ty_ are final. The owner gets either
// the scale or the move callback, not both.
void TKroCustomNav::viewChanged(bool scaleChanged)
{
    update();
    if (scaleChanged && OnChangeScale)
        OnChangeScale(this);
    if (!scaleChanged && OnPictureMove)
        OnPictureMove(this);
    UpdateScrollBars();
}

void TKroCustomNav::scaleAbout(double newScale, QPointF fixed)
{
    // The drawing point must be read with the old scale. With tx_ 0 and 2 pixels per unit, client
    // x 100 is drawing x 50; at 4 pixels per unit tx_ becomes 100 - 200 = -100, and x 50 is again
    // at 100.
    QPointF d = toDrawing(fixed);
    scale_ = newScale;
    tx_ = fixed.x() - ppu() * d.x();
    ty_ = fixed.y() + ppu() * d.y();
}

// Zooms about APosition, to AFactor itself or by it as a multiplier. Zero, negative, infinite, NaN
// or above 1e12 returns false with nothing changed.
bool TKroCustomNav::AlterScale(double AFactor, bool AIsAbsolute, QPoint APosition)
{
    const double old = scale_;
    const double next = AIsAbsolute ? AFactor : old * AFactor;
    if (!(next > 0) || !std::isfinite(next) || next > 1e12)
        return false;
    scaleAbout(next, QPointF(APosition));
    viewChanged(true);
    // Only a zoom out can show more of the drawing than the initial rectangle holds.
    if (next < old && InitScale > 0)
        growInitialRect();
    return true;
}

// Replaces the initial rectangle by the visible area as soon as that is wider or taller, then has
// the scroll range set again. It does not unite the two, so the new rectangle follows the current
// view entirely.
void TKroCustomNav::growInitialRect()
{
    TKroRealPoint a = PointScreenToDrawing(QPoint(0, 0));
    TKroRealPoint b = PointScreenToDrawing(QPoint(width() - 1, height() - 1));
    TFRect v { a.X, a.Y, 0, b.X, b.Y, 0 };
    NormalizeRealRect(v);
    if (std::fabs(v.Top - v.Bottom) > std::fabs(InitPictureRect.Top - InitPictureRect.Bottom)
        || std::fabs(v.Right - v.Left) > std::fabs(InitPictureRect.Right - InitPictureRect.Left)) {
        InitPictureRect = v;
        // Adds half the size on each side, doubling it: x from 0 to 100 becomes -50 to 150.
        double hw = (v.Right - v.Left) / 2;
        double hh = (v.Top - v.Bottom) / 2;
        InitPictureRectExp = TFRect { v.Left - hw, v.Top + hh, 0, v.Right + hw, v.Bottom - hh, 0 };
        if (OnSetScrollsRange)
            OnSetScrollsRange(this);
    }
}

// Takes the visible area as the initial rectangle without comparing sizes, so the final scale and
// offset must be set before the call.
void TKroCustomNav::setInitialRects()
{
    TKroRealPoint a = PointScreenToDrawing(QPoint(0, 0));
    TKroRealPoint b = PointScreenToDrawing(QPoint(width() - 1, height() - 1));
    InitPictureRect = TFRect { a.X, a.Y, 0, b.X, b.Y, 0 };
    NormalizeRealRect(InitPictureRect);
    const TFRect& r = InitPictureRect;
    double hw = (r.Right - r.Left) / 2;
    double hh = (r.Top - r.Bottom) / 2;
    InitPictureRectExp = TFRect { r.Left - hw, r.Top + hh, 0, r.Right + hw, r.Bottom - hh, 0 };
    // These tests only ever write -1, which is why FitToSize and OpenVPort put ptInversion back to
    // (1, 1) beforehand.
    if (r.Right < r.Left)
        ptInversion.setX(-1);
    if (r.Bottom < r.Top)
        ptInversion.setY(-1);
}

// Centres the whole drawing at the largest scale that fits. 200 by 100 units measure 1000 by 500
// pixels at scale 1, so an 800 by 600 widget gives min(0.8, 1.2) = 0.8. With an empty drawing the
// view stays, but it is still recorded as the initial one, and the result is true either way.
bool TKroCustomNav::FitToSize()
{
    UsingFit = true;
    BeginUpdate();
    cad::CadBox box = layoutBox();
    if (box.valid && width() > 0 && height() > 0) {
        double w = std::max(box.width() * basePpu(), 1e-9);
        double h = std::max(box.height() * basePpu(), 1e-9);
        scale_ = std::min(width() / w, height() / h);
        tx_ = width() / 2.0 - ppu() * (box.minX + box.maxX) / 2;
        ty_ = height() / 2.0 + ppu() * (box.minY + box.maxY) / 2;
        update();
        if (OnChangeScale)
            OnChangeScale(this);
    }
    EndUpdate();
    ptInversion = QPoint(1, 1);
    InitScale = scale_;
    setInitialRects();
    if (OnSetScrollsRange)
        OnSetScrollsRange(this);
    return true;
}

bool TKroCustomNav::OpenVPort()
{
    UsingFit = false;
    ptInversion = QPoint(1, 1);
    // Delivers events already queued for this widget before its width and height are used. Their
    // handlers run inside this call.
    QCoreApplication::sendPostedEvents(this);
    BeginUpdate();
    bool opened = false;
    const cad::CadActiveView* v = VPort();
    if (v && v->height > 0 && width() > 0 && height() > 0) {
        QTransform turn;
        turn.rotate(graphicRotation_);
        // The view's centre is in the document's own coordinates, while tx_ and ty_ place turned
        // ones.
        QPointF c = turn.map(QPointF(v->centerX, v->centerY));
        // Makes the view's height fill the widget's height; the width is checked further down.
        scale_ = height() / v->height / basePpu();
        tx_ = width() / 2.0 - ppu() * c.x();
        ty_ = height() / 2.0 + ppu() * c.y();
        opened = true;
        update();
    }
    // Once a view has been opened, a later failed call does not clear this flag.
    VportOpened = VportOpened || opened;
    if (opened) {
        const double VH = v->height;
        const double VW = VH * v->aspect;
        // Pixels per unit that each direction allows. A view 200 wide and 100 high in a 600 by 600
        // widget gives FX 3 and FY 6, so the scale is halved.
        const double FX = width() / VW;
        const double FY = height() / VH;
        // Narrower window than the view: shrink so that the whole view width fits.
        if (FY > FX)
            scaleAbout(scale_ * (FX / FY), QPointF(width() / 2, height() / 2));
        if (OnChangeScale)
            OnChangeScale(this);
    }
    // Runs even when no view was opened: the current view then becomes the initial one.
    InitScale = scale_;
    setInitialRects();
    EndUpdate();
    if (OnSetScrollsRange)
        OnSetScrollsRange(this);
    return opened;
}

// Centres the rectangle and shows all of it, leaving spare room in one direction when the
// proportions differ. Coordinates are turned ones, as PointScreenToDrawing gives them. A rectangle
// without width or height, or a widget without size, returns false and changes nothing.
bool TKroCustomNav::ShowRect(const TFRect& ARect)
{
    TFRect r = ARect;
    NormalizeRealRect(r);
    double w = r.Right - r.Left;
    double h = r.Top - r.Bottom;
    if (!(w > 0) || !(h > 0) || width() <= 0 || height() <= 0)
        return false;
    double next = std::min(width() / (w * basePpu()), height() / (h * basePpu()));
    if (!(next > 0) || !std::isfinite(next))
        return false;
    const double old = scale_;
    scale_ = next;
    tx_ = width() / 2.0 - ppu() * (r.Left + r.Right) / 2;
    ty_ = height() / 2.0 + ppu() * (r.Top + r.Bottom) / 2;
    viewChanged(true);
    if (next < old && InitScale > 0)
        growInitialRect();
    return true;
}

bool TKroCustomNav::ZoomToProject(const QRect& ProjRect)
{
    QRect r = ProjRect.normalized();
    // A click without movement gives a rectangle of one pixel, which must not count as a zoom.
    if (r.width() < 2 || r.height() < 2)
        return false;
    // Both corners must be converted before ShowRect changes the view they are measured in.
    TKroRealPoint a = PointScreenToDrawing(r.topLeft());
    TKroRealPoint b = PointScreenToDrawing(r.bottomRight());
    bool result = ShowRect(TFRect { a.X, a.Y, 0, b.X, b.Y, 0 });
    UpdateScrollBars();
    return result;
}

void TKroCustomNav::MovePictureRect(int ADeltaX, int ADeltaY)
{
    if (ADeltaX == 0 && ADeltaY == 0)
        return;
    tx_ += ADeltaX;
    ty_ += ADeltaY;
    viewChanged(false);
}

// Moves by drawing units instead of pixels: a positive ADeltaY shifts the picture up, hence the
// minus sign for client y.
bool TKroCustomNav::MovePictureRect2D(double ADeltaX, double ADeltaY)
{
    double dx = ADeltaX * ppu();
    double dy = -ADeltaY * ppu();
    if (!std::isfinite(dx) || !std::isfinite(dy))
        return false;
    tx_ += dx;
    ty_ += dy;
    viewChanged(false);
    return true;
}

// ----- rotation ------------------------------------------------------------------------------

void TKroCustomNav::SetRotation(int value)
{
    // A value other than 0 is only stored here and does not turn the picture; DoRotation does
    // that. Zero also takes back the turn being shown.
    rotation_ = value;
    if (value == 0 && graphicRotation_ != 0) {
        graphicRotation_ = 0;
        extentsValid_ = false;
        update();
    }
}

// Adds a turn given in hundredths of a degree, so 9000 is 90 degrees. rotation_ is a plain running
// sum while graphicRotation_ wraps at 360: four calls with 9000 leave 36000 and 0. Scale and
// offset are not touched.
void TKroCustomNav::DoRotation(int NewRotation)
{
    rotation_ += NewRotation;
    graphicRotation_ = std::fmod(graphicRotation_ + NewRotation / 100.0, 360.0);
    extentsValid_ = false;
    update();
}

// Turns a rectangle about the origin for rotation_ of exactly 9000, -9000 or 18000; other values
// only clear Z1 and Z2. For 9000, x 0 to 200 and y 0 to 100 first become x -100 to 0 and y 0 to
// 200. Resizing about the centre (-50, 100) then gives x -150 to 50 and y 50 to 150.
TFRect TKroCustomNav::TransformRectangle(const TFRect& In) const
{
    TFRect out = In;
    bool resize = false;
    switch (rotation_) {
    case 9000:
        out.Left = -In.Top;
        out.Right = -In.Bottom;
        out.Top = In.Right;
        out.Bottom = In.Left;
        resize = true;
        break;
    case -9000:
        out.Left = In.Top;
        out.Right = In.Bottom;
        out.Top = -In.Left;
        out.Bottom = -In.Right;
        resize = true;
        break;
    case 18000:
        out.Left = -In.Right;
        out.Right = -In.Left;
        out.Top = -In.Bottom;
        out.Bottom = -In.Top;
        break;
    default:
        break;
    }
    if (resize) {
        // Keeps the turned rectangle's centre but the input's own width and height.
        double cx = (out.Left + out.Right) / 2;
        double hw = (In.Right - In.Left) / 2;
        out.Left = cx - hw;
        out.Right = cx + hw;
        double cy = (out.Top + out.Bottom) / 2;
        double hh = (In.Top - In.Bottom) / 2;
        out.Bottom = cy - hh;
        out.Top = cy + hh;
    }
    out.Z1 = 0;
    out.Z2 = 0;
    return out;
}

void TKroCustomNav::RestoreScale()
{
    // scale_ itself is left alone. New extents can change basePpu(), and with it the size on
    // screen at the same scale.
    extentsValid_ = false;
    update();
}

void TKroCustomNav::UnFreezeAllLayers()
{
    if (!picture_)
        return;
    // The flags are changed in the document itself, so other holders of the shared picture see the
    // layers thawed too.
    for (cad::CadLayer& l : picture_->layers)
        l.frozen = false;
    extentsValid_ = false;
    update();
}

// ----- scroll notifications ------------------------------------------------------------------

void TKroCustomNav::EndUpdate()
{
    // Calls may be nested, and only the outermost one releases the held updates. A surplus call
    // does not push the counter below zero.
    if (updating_ > 0)
        --updating_;
    if (updating_ == 0) {
        if (pendingScrollUpdate_) {
            // Cleared before the call, so that a request made by a callback during it is not lost.
            pendingScrollUpdate_ = false;
            UpdateScrollBars();
        }
        update();
    }
}

void TKroCustomNav::UpdateScrollBars()
{
    if (updating_ > 0) {
        pendingScrollUpdate_ = true;
        return;
    }
    // The scroll callbacks may lead back here; nsScrollChanging stops that recursion.
    if (HasState(nsScrollChanging) || HasState(nsZooming))
        return;
    IncludeState(nsScrollChanging);
    // While the picture is being moved, neither the callbacks run nor is the view recorded.
    if (!HasState(nsPictureMoving)) {
        if (OnSetScrollsRange)
            OnSetScrollsRange(this);
        if (OnSetScrollsPosition)
            OnSetScrollsPosition(this);
        if (!HasState(nsSettingView)) {
            View v { scale_, tx_, ty_ };
            // Repeated calls for an unchanged view, as after a plain resize, add no second entry.
            if (history_.empty() || history_.back().scale != v.scale || history_.back().tx != v.tx
                || history_.back().ty != v.ty) {
                history_.push_back(v);
                if (history_.size() > MaxHistory)
                    history_.erase(history_.begin());
            }
        }
    }
    ExcludeState(nsScrollChanging);
}

void TKroCustomNav::SetScrollsPosition()
{
    if (OnSetScrollsPosition)
        OnSetScrollsPosition(this);
}

// ----- wheel ---------------------------------------------------------------------------------

bool TKroCustomNav::WheelGuard(Qt::KeyboardModifiers Shift, int WheelDelta)
{
    // The scale in percent. P below estimates the percentage after this wheel step: at scale 0.5 a
    // step of -120 without keys gives 50 * 4 / 5 = 40.
    const double S = scale_ * 100;
    const double D = WheelDelta;
    const Qt::KeyboardModifiers m = toolModifiers(Shift);
    double P;
    if (m == Qt::ControlModifier)
        P = D > 0 ? S * 1.01 * D / 120 : -S * 0.99 * D / 120;
    else if (m == Qt::ShiftModifier)
        P = D > 0 ? S * 10 * D / 120 : -S * 0.1 * D / 120;
    else
        P = D > 0 ? S * 5 / 4 * D / 120 : -S * 4 / 5 * D / 120;
    // True tells DoMouseWheel to skip its zoom. Below the minimum the whole drawing is fitted
    // instead; exactly at the minimum the view stays.
    const bool handled = P <= MinZoom;
    if (handled && P != MinZoom)
        FitToSize();
    return handled;
}

bool TKroCustomNav::DoMouseWheel(Qt::KeyboardModifiers Shift, int WheelDelta, QPoint MousePos)
{
    // WheelGuard may itself refit the view, so it stands last and runs only when wheel zoom is on
    // and there is a delta.
    if (AllowWheelZoom && WheelDelta != 0 && !WheelGuard(Shift, WheelDelta)) {
        if (WheelDelta < 0)
            DoMouseWheelDown(Shift, MousePos, QGuiApplication::mouseButtons());
        else
            DoMouseWheelUp(Shift, MousePos, QGuiApplication::mouseButtons());
    }
    // False is returned even after a zoom, so the result does not tell whether the view changed.
    return false;
}

// Zooms out about the mouse point, so what lies under it stays there. Without keys it needs
// ScalingOnWheel or the left button alone held down; other key combinations do nothing and return
// false.
bool TKroCustomNav::DoMouseWheelDown(Qt::KeyboardModifiers Shift, QPoint MousePos, Qt::MouseButtons Buttons)
{
    if (!AllowWheelZoom || HasState(nsZooming))
        return false;
    const Qt::KeyboardModifiers m = toolModifiers(Shift);
    if (m == Qt::ShiftModifier || (m == Qt::NoModifier && (ScalingOnWheel || Buttons == Qt::LeftButton)))
        return AlterScale(ZoomOutChange, false, MousePos);
    if (m == Qt::ControlModifier)
        return AlterScale(0.99, false, MousePos);
    return false;
}

bool TKroCustomNav::DoMouseWheelUp(Qt::KeyboardModifiers Shift, QPoint MousePos, Qt::MouseButtons Buttons)
{
    if (!AllowWheelZoom || HasState(nsZooming))
        return false;
    const Qt::KeyboardModifiers m = toolModifiers(Shift);
    if (m == Qt::ShiftModifier || (m == Qt::NoModifier && (ScalingOnWheel || Buttons == Qt::LeftButton)))
        return AlterScale(ZoomInChange, false, MousePos);
    // Fine steps of one percent. One up and one down do not quite cancel: 1.01 * 0.99 = 0.9999.
    if (m == Qt::ControlModifier)
        return AlterScale(1.01, false, MousePos);
    return false;
}

// ----- events --------------------------------------------------------------------------------

void TKroCustomNav::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // The background comes first, then the drawing, then the owner's painting, and the zoom
    // rectangle on top of them all.
    p.fillRect(rect(), BackgroundColor());
    if (picture_ && renderer_)
        renderer_->render(p, ViewTransform(), renderOptions_, picture_->currentLayout);
    if (OnPaint)
        OnPaint(p, this);
    // An x of -1 marks "no drag". A panning drag sets dragLast_ but leaves rectStart_ at -1, so no
    // rectangle is drawn for it.
    if (rectStart_.x() >= 0 && dragLast_.x() >= 0) {
        p.setPen(QPen(cad::CadRenderer::foregroundColor(renderOptions_), 0, Qt::DashLine));
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRect(rectStart_, dragLast_).normalized());
    }
}

void TKroCustomNav::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Scale and offset are kept, so the picture stays anchored to the top left corner of the
    // widget.
    UpdateScrollBars();
}

void TKroCustomNav::wheelEvent(QWheelEvent* event)
{
    DoMouseWheel(event->modifiers(), event->angleDelta().y(), event->position().toPoint());
    // Lets the event go on to the parent widget even when it has zoomed here.
    event->ignore();
}

void TKroCustomNav::enterEvent(QEnterEvent* event)
{
    QWidget::enterEvent(event);
    // Keys may have been pressed or released while the mouse was elsewhere.
    UpdateCursor(QGuiApplication::queryKeyboardModifiers());
    if (OnMouseEnter)
        OnMouseEnter(this);
}

void TKroCustomNav::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    if (OnMouseExit)
        OnMouseExit(this);
}

void TKroCustomNav::mousePressEvent(QMouseEvent* event)
{
    QPoint pos = event->position().toPoint();
    // Rectangle zoom wins when both modes are on.
    if (event->button() == Qt::LeftButton && (RectZooming || MouseDragging)) {
        rectStart_ = RectZooming ? pos : QPoint(-1, -1);
        dragLast_ = pos;
    }
    if (OnMouseDown)
        OnMouseDown(event->button(), event->modifiers(), pos.x(), pos.y(), this);
}

void TKroCustomNav::mouseMoveEvent(QMouseEvent* event)
{
    QPoint pos = event->position().toPoint();
    if (dragLast_.x() >= 0 && (event->buttons() & Qt::LeftButton)) {
        if (RectZooming) {
            dragLast_ = pos;
            update();
        } else if (MouseDragging) {
            // Moves by the step since the last event, so dragLast_ has to follow each time or the
            // distance would be added again.
            MovePictureRect(pos.x() - dragLast_.x(), pos.y() - dragLast_.y());
            dragLast_ = pos;
        }
    }
    if (OnMouseMove)
        OnMouseMove(event->modifiers(), pos.x(), pos.y(), this);
}

void TKroCustomNav::mouseReleaseEvent(QMouseEvent* event)
{
    QPoint pos = event->position().toPoint();
    if (event->button() == Qt::LeftButton && rectStart_.x() >= 0) {
        QRect r = QRect(rectStart_, pos).normalized();
        // Cleared before the zoom, so that a repaint during its callbacks no longer shows the
        // rectangle.
        rectStart_ = dragLast_ = QPoint(-1, -1);
        ZoomToProject(r);
        // Needed when the zoom is refused: the dashed rectangle must still vanish.
        update();
    }
    // Releasing any button ends a drag, not only the left one.
    dragLast_ = QPoint(-1, -1);
    // Called after the zoom, so the owner converts the mouse position with the new view.
    if (OnMouseUp)
        OnMouseUp(event->button(), event->modifiers(), pos.x(), pos.y(), this);
}

} // namespace zorvex
