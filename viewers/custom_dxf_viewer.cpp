/*
 * Presents a TKrosgImage and its navigator widget as a viewer, forwarding view calls to the image
 * and turning the image's callbacks into the viewer's own events. Both ways of installing an image
 * end in bindImage, which connects those callbacks. Mouse events first update the cursor, and the
 * resulting cursor number decides whether the event zooms, pans or goes to the viewer's handlers.
 * Zoom is a percentage in this interface and a plain factor in the image. The image pointer may be
 * null, and the methods that use it then answer a default or skip the image.
 */
#include "viewers/custom_dxf_viewer.h"

#include "foundation/kro_cursors.h"
#include "platform/core/number_text.h"

#include <QGuiApplication>
#include <QMenu>

#include <cmath>

namespace zorvex {

namespace {

constexpr int MaxDrawingSize = 131071;
// Zoom steps of a click: in, and out (as the navigator keeps it, in single precision).
constexpr double ZoomInChange = 1.2;
// Multiplied by 1.2 this comes out slightly below 1, so a step in and a step out do not quite
// restore the scale.
const double ZoomOutChange = double(0.8333333f);
// A right click zooms out by the exact inverse of a left click.
constexpr double ZoomOutClick = 0.8333333333333334;

// Holds a flag true for the length of a scope, clearing it on an early return or an exception too.
// It always clears to false instead of restoring the old value, so it must not be nested;
// KroImageMouseUp tests the flag before making one.
class MousingGuard {
public:
    explicit MousingGuard(bool& flag)
        : flag_(flag)
    {
        flag_ = true;
    }
    ~MousingGuard() { flag_ = false; }
    MousingGuard(const MousingGuard&) = delete;
    MousingGuard& operator=(const MousingGuard&) = delete;

private:
    bool& flag_;
};

// Brackets a scope with BeginUpdate and EndUpdate so that the two always pair up. The navigator is
// fetched once, so both calls reach the same object, which must outlive the guard. A null image
// makes the guard do nothing.
class NavUpdate {
public:
    explicit NavUpdate(TKrosgImage* image)
        : nav_(image ? image->Navigator() : nullptr)
    {
        if (nav_)
            nav_->BeginUpdate();
    }
    ~NavUpdate()
    {
        if (nav_)
            nav_->EndUpdate();
    }
    NavUpdate(const NavUpdate&) = delete;
    NavUpdate& operator=(const NavUpdate&) = delete;

private:
    TKroCustomNav* nav_;
};

int cappedSize(double size)
{
    // The comparison is negated so that NaN, which fails every comparison, lands here too and
    // becomes 0. Limiting the value before rounding keeps it within an int: 200000 and infinity
    // both give 131071, and -3 gives 0.
    if (!(size < MaxDrawingSize))
        return std::isnan(size) ? 0 : MaxDrawingSize;
    return size > 0 ? roundHalfEvenInt(size) : 0;
}

} // namespace

TKroCustomDXFViewer::TKroCustomDXFViewer(QWidget* parent)
    : TKroCustomViewer(parent)
{
    NewImage();
}

TKroCustomDXFViewer::~TKroCustomDXFViewer() = default;

void TKroCustomDXFViewer::NewImage()
{
    auto* image = new TKrosgImage(this);
    image->setFocusPolicy(Qt::StrongFocus);
    TKroCustomNav* nav = image->Navigator();
    // The navigator's own rectangle zoom and dragging start switched off, since the mouse handlers
    // below do the zooming and panning. setAllTools turns rectangle zooming on when the tools call
    // for it.
    nav->RectZooming = false;
    nav->MouseDragging = false;
    nav->ZoomInChange = ZoomInChange;
    nav->ZoomOutChange = ZoomOutChange;
    nav->RenderOptions().blackBackground = false;
    image->MouseRect = false;
    image->setGeometry(rect());
    // Stored before the call because bindImage reads the image from this member.
    kroImage_ = image;
    bindImage();
}

void TKroCustomDXFViewer::SetKroImage(TKrosgImage* value)
{
    // Without this test, setting the same image again would delete it and then use it.
    if (value == kroImage_)
        return;
    // The viewer owns its image: the old one is deleted and the new one becomes a child. Null is
    // allowed and leaves the viewer without an image.
    delete kroImage_.data();
    kroImage_ = value;
    if (kroImage_) {
        kroImage_->setParent(this);
        kroImage_->setGeometry(rect());
        // Qt hides a widget when its parent changes, so it has to be shown again.
        kroImage_->show();
        bindImage();
        kroImage_->Invalidate();
    }
}

// Needs an image to be set. The lambdas look up the viewer's handlers when they run, so a handler
// assigned or cleared later takes effect without binding again.
void TKroCustomDXFViewer::bindImage()
{
    TKrosgImage* image = kroImage_;
    TKroCustomNav* nav = image->Navigator();
    image->OnMouseEnter = [this](TSender sender) {
        if (OnMouseEnter)
            OnMouseEnter(sender);
    };
    image->OnMouseExit = [this](TSender sender) {
        if (OnMouseExit)
            OnMouseExit(sender);
    };
    nav->OnMouseDown = [this](Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y, TSender) {
        KroImageMouseDown(button, shift, x, y);
    };
    nav->OnMouseMove = [this](Qt::KeyboardModifiers shift, int x, int y, TSender) { KroImageMouseMove(shift, x, y); };
    nav->OnMouseUp = [this](Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y, TSender) {
        KroImageMouseUp(button, shift, x, y);
    };
    nav->OnPictureMove = [this](TSender) { SizeChange(); };
    nav->OnChangeScale = [this](TSender) { SizeChange(); };
    image->OnPaint = [this](TSender, QPainter& canvas, const QRect&) {
        // canvas_ is valid only during this callback and null at other times. PaintInhibit holds
        // back OnDraw alone; the overlays are still painted, after it and therefore on top.
        canvas_ = &canvas;
        if (!PaintInhibit() && OnDraw)
            OnDraw(this);
        PaintOverlay(canvas);
        PaintOverlays(canvas);
        canvas_ = nullptr;
    };
    nav->OnUpdateCursor = [this](bool isTakeoffCursor, TSender) { updatePopup(isTakeoffCursor); };
    // With this policy Qt emits a signal in place of opening a menu. The slot tests the menu and
    // the cursor again, and maps the position from the navigator's coordinates to the screen's,
    // which popup expects.
    nav->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(nav, &QWidget::customContextMenuRequested, this, [this, nav](const QPoint& pos) {
        QMenu* menu = ViewPopupMenu();
        if (menu && takeoffCursorShown_)
            menu->popup(nav->mapToGlobal(pos));
    });
}

void TKroCustomDXFViewer::updatePopup(bool isTakeoffCursor)
{
    // The popup menu opens by itself only while the takeoff cursor shows; the tools use the
    // right button for themselves.
    takeoffCursorShown_ = isTakeoffCursor;
    // PreventContextMenu also keeps the request from being handed to the parent widget, and leaves
    // right-button events to the navigator.
    if (kroImage_)
        kroImage_->Navigator()->setContextMenuPolicy(
            ViewPopupMenu() && isTakeoffCursor ? Qt::CustomContextMenu : Qt::PreventContextMenu);
}

void TKroCustomDXFViewer::SetViewPopupMenu(QMenu* value)
{
    TKroCustomViewer::SetViewPopupMenu(value);
    // The policy depends on whether a menu exists, so it is worked out again with the last known
    // cursor state.
    updatePopup(takeoffCursorShown_);
}

int TKroCustomDXFViewer::cursorNumber() const
{
    return kroImage_ ? kroImage_->Navigator()->CursorNumber() : 0;
}

void TKroCustomDXFViewer::resizeEvent(QResizeEvent* event)
{
    TKroCustomViewer::resizeEvent(event);
    if (kroImage_)
        kroImage_->setGeometry(rect());
}

// ----- layouts and display, given by the CAD viewer -----------------------------------------

int TKroCustomDXFViewer::LayoutCount() const
{
    // Nothing is returned after this call: the methods of this group count on invalidMethod not
    // coming back.
    invalidMethod("TKroCustomDXFViewer", "LayoutCount");
}

int TKroCustomDXFViewer::DefaultLayoutIndex() const
{
    invalidMethod("TKroCustomDXFViewer", "DefaultLayoutIndex");
}

const cad::CadLayout* TKroCustomDXFViewer::getLayouts(int) const
{
    invalidMethod("TKroCustomDXFViewer", "getLayouts");
}

bool TKroCustomDXFViewer::DisplayColor() const
{
    invalidMethod("TKroCustomDXFViewer", "DisplayColor");
}

void TKroCustomDXFViewer::SetDisplayColor(bool)
{
    invalidMethod("TKroCustomDXFViewer", "SetDisplayColor");
}

bool TKroCustomDXFViewer::DisplayWeighted() const
{
    invalidMethod("TKroCustomDXFViewer", "DisplayWeighted");
}

void TKroCustomDXFViewer::SetDisplayWeighted(bool)
{
    invalidMethod("TKroCustomDXFViewer", "SetDisplayWeighted");
}

const cad::CadLayout* TKroCustomDXFViewer::CurrentLayout() const
{
    invalidMethod("TKroCustomDXFViewer", "CurrentLayout");
}

void TKroCustomDXFViewer::ChangeLayout(const cad::CadLayout*)
{
    invalidMethod("TKroCustomDXFViewer", "ChangeLayout");
}

void TKroCustomDXFViewer::DrawRect(QPainter&, const TFRect&, const QRect&, bool)
{
    invalidMethod("TKroCustomDXFViewer", "DrawRect");
}

void TKroCustomDXFViewer::MouseUpAt(const TKroRealPoint&)
{
    // KroImageMouseUp ends with this call, so a derived viewer needs its own version for a mouse
    // release to finish normally.
    invalidMethod("TKroCustomDXFViewer", "MouseUpAt");
}

// ----- the viewer interface ------------------------------------------------------------------

TFRect TKroCustomDXFViewer::Extents() const
{
    return kroImage_ ? kroImage_->Extents() : TFRect();
}

bool TKroCustomDXFViewer::ZoomRectangle() const
{
    // Read from the navigator and not from the base class, because setAllTools changes the
    // navigator's value directly.
    return kroImage_ ? kroImage_->Navigator()->RectZooming : false;
}

void TKroCustomDXFViewer::SetZoomRectangle(bool value)
{
    TKroCustomViewer::SetZoomRectangle(value);
    if (kroImage_)
        kroImage_->Navigator()->RectZooming = value;
}

bool TKroCustomDXFViewer::ShowTakeoffWhilePanning() const
{
    return kroImage_ ? kroImage_->ShowTakeoffWhilePanning : true;
}

void TKroCustomDXFViewer::SetShowTakeoffWhilePanning(bool value)
{
    if (kroImage_)
        kroImage_->ShowTakeoffWhilePanning = value;
}

QString TKroCustomDXFViewer::FileName() const
{
    return kroImage_ ? kroImage_->FullFileName : QString();
}

void TKroCustomDXFViewer::SetFileName(const QString& value)
{
    if (kroImage_)
        kroImage_->FullFileName = value;
}

int TKroCustomDXFViewer::LogicalWidth() const
{
    return kroImage_ ? kroImage_->ImageWidth() : 0;
}

int TKroCustomDXFViewer::LogicalHeight() const
{
    return kroImage_ ? kroImage_->ImageHeight() : 0;
}

int TKroCustomDXFViewer::ImageWidth() const
{
    return kroImage_ ? kroImage_->ImageWidth() : 0;
}

int TKroCustomDXFViewer::ImageHeight() const
{
    return kroImage_ ? kroImage_->ImageHeight() : 0;
}

int TKroCustomDXFViewer::OriginX() const
{
    return kroImage_ ? kroImage_->OriginX() : 0;
}

int TKroCustomDXFViewer::OriginY() const
{
    return kroImage_ ? kroImage_->OriginY() : 0;
}

int TKroCustomDXFViewer::Pages() const
{
    return kroImage_ ? kroImage_->Pages : 1;
}

void TKroCustomDXFViewer::SetPages(int value)
{
    if (kroImage_)
        kroImage_->Pages = value;
}

int TKroCustomDXFViewer::PageNo() const
{
    return kroImage_ ? kroImage_->PageNo : 0;
}

void TKroCustomDXFViewer::SetPageNo(int value)
{
    if (kroImage_)
        kroImage_->PageNo = value;
}

double TKroCustomDXFViewer::Scale() const
{
    // The image's factor becomes a percentage: 0.5 reads as 50. SetScale divides by 100 in return.
    return kroImage_ ? kroImage_->Scale() * 100 : 1;
}

void TKroCustomDXFViewer::SetScale(double value)
{
    if (kroImage_)
        kroImage_->SetScale(value / 100);
}

int TKroCustomDXFViewer::SizeX() const
{
    return kroImage_ ? cappedSize(kroImage_->Navigator()->AbsWidth()) : 0;
}

int TKroCustomDXFViewer::SizeY() const
{
    return kroImage_ ? cappedSize(kroImage_->Navigator()->AbsHeight()) : 0;
}

bool TKroCustomDXFViewer::ViewScrollBars() const
{
    return kroImage_ ? kroImage_->ShowScrollBars() : true;
}

void TKroCustomDXFViewer::SetViewScrollBars(bool value)
{
    // The setting is ignored while the image has no parent widget.
    if (kroImage_ && kroImage_->parentWidget())
        kroImage_->SetShowScrollBars(value);
}

QCursor TKroCustomDXFViewer::TakeoffCursor() const
{
    return kroImage_ ? kroImage_->Navigator()->TakeoffCursor() : QCursor();
}

void TKroCustomDXFViewer::SetTakeoffCursor(const QCursor& value)
{
    if (kroImage_)
        kroImage_->Navigator()->SetTakeoffCursor(value);
}

void TKroCustomDXFViewer::InvalidateControl()
{
    if (kroImage_)
        kroImage_->Invalidate();
}

QPoint TKroCustomDXFViewer::PictureRectCenter() const
{
    return kroImage_ ? kroImage_->PictureRect().center() : QPoint(0, 0);
}

QRect TKroCustomDXFViewer::PictureRect() const
{
    return kroImage_ ? kroImage_->PictureRect() : QRect();
}

void TKroCustomDXFViewer::SetPictureRect(const QRect& value)
{
    // The picture takes the given client rectangle: the scale by its width, then the place.
    if (!kroImage_)
        return;
    const QRect now = kroImage_->PictureRect();
    // The current width is a divisor below, and an empty target would scale the picture to
    // nothing.
    if (now.width() <= 0 || value.width() <= 0)
        return;
    NavUpdate update(kroImage_);
    // From 400 pixels wide to 800 the factor is 2. Only the width sets the scale; the height of
    // the given rectangle plays no part.
    kroImage_->AlterScale(double(value.width()) / now.width(), false, now.topLeft());
    // Read again because scaling may have shifted the corner. If the left edge is now at 100 and
    // 20 is wanted, the picture moves by -80.
    const QRect scaled = kroImage_->PictureRect();
    kroImage_->MovePictureRect(value.left() - scaled.left(), value.top() - scaled.top());
}

int TKroCustomDXFViewer::Rotation() const
{
    return kroImage_ ? kroImage_->Rotation() : 0;
}

void TKroCustomDXFViewer::SetRotation(int value)
{
    if (kroImage_ && kroImage_->Rotation() != value)
        kroImage_->SetRotation(value);
}

void TKroCustomDXFViewer::SetPanContDisplay(bool value)
{
    TKroCustomViewer::SetPanContDisplay(value);
    if (kroImage_)
        kroImage_->SetContinuousPanning(value);
}

void TKroCustomDXFViewer::Initialize()
{
    TKroCustomViewer::Initialize();
    // An image that has been given another parent is taken back, resized to fill the viewer and
    // shown, as the change of parent hid it.
    if (kroImage_ && kroImage_->parentWidget() != this) {
        kroImage_->setParent(this);
        kroImage_->setGeometry(rect());
        kroImage_->show();
    }
}

void TKroCustomDXFViewer::StatusChange()
{
    // Status changes are held back while loading_ is set.
    if (!loading_)
        TKroCustomViewer::StatusChange();
}

void TKroCustomDXFViewer::UpdateCursor(Qt::KeyboardModifiers Shift)
{
    if (kroImage_)
        kroImage_->UpdateCursor(Shift);
}

void TKroCustomDXFViewer::KeyPressed(Qt::KeyboardModifiers Shift)
{
    if (kroImage_)
        kroImage_->UpdateCursor(Shift);
    TKroCustomViewer::KeyPressed(Shift);
}

void TKroCustomDXFViewer::ReloadDrawing()
{
    SetFileName(FileName());
}

void TKroCustomDXFViewer::ResetDrawing()
{
    RestoreToFullSize();
}

QPoint TKroCustomDXFViewer::GetPoint(const TFPoint& P) const
{
    return kroImage_ ? kroImage_->IntGetPoint(P) : QPoint(0, 0);
}

QPoint TKroCustomDXFViewer::PointDrawingToScreen(const TKroRealPoint& inPoint) const
{
    // With no image there is no view to map through, so the coordinates are only rounded.
    if (!kroImage_)
        return QPoint(roundHalfEvenInt(inPoint.X), roundHalfEvenInt(inPoint.Y));
    return GetPoint(TFPoint { inPoint.X, inPoint.Y, 0 });
}

TKroRealPoint TKroCustomDXFViewer::PointScreenToDrawing(QPoint InPoint) const
{
    return kroImage_ ? kroImage_->PointScreenToDrawing(InPoint) : TKroRealPoint();
}

void TKroCustomDXFViewer::ZoomAtScreen(int, int, double)
{
    invalidMethod("TKroCustomDXFViewer", "ZoomAtScreen");
}

void TKroCustomDXFViewer::ZoomCenter(double, double, double)
{
    invalidMethod("TKroCustomDXFViewer", "ZoomCenter");
}

void TKroCustomDXFViewer::RestoreToFullSize()
{
    if (kroImage_) {
        // The drawing must be opened first, since the scale read next is the one that opening
        // leaves behind.
        kroImage_->OpenDrawing();
        // The zoom of the first view; the navigator's wheel keeps no floor of it.
        SetMinZoom(kroImage_->Scale() * 100);
    }
    SizeChange();
    TKroCustomViewer::RestoreToFullSize();
}

void TKroCustomDXFViewer::doRotate(int newRotation, TColor)
{
    if (kroImage_)
        kroImage_->DoRotation(newRotation);
    // The handler hears the rotation the image now reports, not the one asked for, and hears it
    // before the view is reset.
    if (OnRotateImage)
        OnRotateImage(Rotation(), this);
    RestoreToFullSize();
}

void TKroCustomDXFViewer::setAllTools(
    TTool newTool, TTool newToolShift, TTool newToolControl, TTool newToolControlShift)
{
    if (!kroImage_)
        return;
    TKroCustomNav* nav = kroImage_->Navigator();
    nav->Tool = newTool;
    nav->ToolShift = newToolShift;
    nav->ToolControl = newToolControl;
    nav->ToolControlShift = newToolControlShift;
    // Rectangle zooming needs tool 2 alone: tools 2, 0, 0, 0 turn it on, while 2, 0, 1, 0 leave it
    // off.
    kroImage_->MouseRect = newTool == 2 && newToolShift == 0 && newToolControl == 0 && newToolControlShift == 0;
    // The cursor depends on the tools just stored and on the keys held now, so it is updated after
    // them.
    kroImage_->UpdateCursor(QGuiApplication::queryKeyboardModifiers());
    nav->RectZooming = kroImage_->MouseRect;
}

void TKroCustomDXFViewer::ZoomAt(double OrgX, double OrgY, double newZoom)
{
    if (kroImage_) {
        // The scaling and the move below fall in one update of the navigator.
        NavUpdate update(kroImage_);
        TKroCustomNav* nav = kroImage_->Navigator();
        // -1 asks for the full view; other values are percentages, so 150 scales by 1.5 about the
        // middle of the navigator.
        if (newZoom == -1)
            RestoreToFullSize();
        else
            kroImage_->AlterScale(newZoom / 100, true, QPoint(nav->width() / 2, nav->height() / 2));
        // Taken after scaling, so the move starts from the new place: a centre at (300,200) with a
        // target of (400,250) moves the picture by (100,50).
        const QPoint centre = PictureRectCenter();
        kroImage_->MovePictureRect(roundHalfEvenInt(OrgX) - centre.x(), roundHalfEvenInt(OrgY) - centre.y());
    }
    SizeChange();
    TKroCustomViewer::ZoomAt(OrgX, OrgY, newZoom);
}

void TKroCustomDXFViewer::DoMousePan(int X0, int Y0, int X1, int Y1)
{
    // The mouse handlers pass the new position first and the earlier one second. When the two are
    // equal nothing has moved, and SizeChange is skipped as well.
    if (!kroImage_ || (X0 == X1 && Y0 == Y1))
        return;
    kroImage_->DoMousePan(X0, Y0, X1, Y1);
    SizeChange();
}

void TKroCustomDXFViewer::KroCPanPan(const TFPoint& PanOrigin, TSender, bool AHasPoint)
{
    if (!AHasPoint || !kroImage_)
        return;
    TKroCustomNav* nav = kroImage_->Navigator();
    const QPoint p = kroImage_->IntGetPoint(PanOrigin);
    // Brings the given drawing point to the middle: in a navigator 800 wide, a point at x 500
    // moves the picture by -100.
    kroImage_->MovePictureRect(nav->width() / 2 - p.x(), nav->height() / 2 - p.y());
    SizeChange();
}

void TKroCustomDXFViewer::KroCPanResize(TSender)
{
    update();
    InvalidateControl();
}

void TKroCustomDXFViewer::KroCPanZoom(double AFactor, TSender)
{
    if (!kroImage_)
        return;
    TKroCustomNav* nav = kroImage_->Navigator();
    // AFactor is a ratio and is used as it comes, unlike the percentage ZoomAt takes.
    kroImage_->AlterScale(AFactor, true, QPoint(nav->width() / 2, nav->height() / 2));
}

// ----- mouse ---------------------------------------------------------------------------------

void TKroCustomDXFViewer::KroImageMouseDown(Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y)
{
    // Presses are dropped while a release is still being handled, and while rectangle zooming is
    // on.
    if (mousing_ || !kroImage_ || kroImage_->Navigator()->RectZooming)
        return;
    if (Button == Qt::MiddleButton) {
        // The middle button picks the Ctrl tool.
        kroImage_->UpdateCursor(Shift | Qt::ControlModifier);
        // While this is set, moves and the release leave the cursor alone; updating it from the
        // real keys would lose the Ctrl tool in the middle of a drag.
        middleDown_ = true;
    } else {
        kroImage_->UpdateCursor(Shift);
    }
    const int cursor = cursorNumber();
    if (cursor == crKroHand) {
        // A pan starts here: PanX and PanY hold its last position, and -1 in them means that none
        // is running.
        PanX = X;
        PanY = Y;
        kroImage_->Panning = true;
    } else if (cursor != crKroZoomIn && OnMouseDown) {
        OnMouseDown(Button, Shift, X, Y, this);
    }
}

void TKroCustomDXFViewer::KroImageMouseMove(Qt::KeyboardModifiers Shift, int X, int Y)
{
    if (mousing_ || !kroImage_)
        return;
    if (!middleDown_)
        kroImage_->UpdateCursor(Shift);
    const int cursor = cursorNumber();
    // With continuous display each move pans by the step since the last one: a press at x 100
    // followed by moves to 110 and 125 pans by 10 and then 15. Without it, the release pans by the
    // whole 25.
    if (cursor == crKroHand && PanContDisplay() && PanX >= 0 && PanY >= 0) {
        DoMousePan(X, Y, PanX, PanY);
        PanX = X;
        PanY = Y;
    }
    if (cursor != crKroZoomIn && cursor != crKroHand && OnMouseMove)
        OnMouseMove(Shift, X, Y, this);
}

void TKroCustomDXFViewer::KroImageMouseUp(Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y)
{
    if (mousing_ || !kroImage_)
        return;
    // Mouse events that arrive while the zoom, the pan or a handler below is running are ignored
    // until this method returns.
    MousingGuard guard(mousing_);
    if (!middleDown_)
        kroImage_->UpdateCursor(Shift);
    const int cursor = cursorNumber();
    if (cursor == crKroZoomIn) {
        if (Button == Qt::LeftButton || Button == Qt::RightButton) {
            // Zooms about the clicked point: a left click takes 100 percent to 120, and a right
            // click brings it back to 100. Other buttons do nothing.
            kroImage_->AlterScale(Button == Qt::LeftButton ? ZoomInChange : ZoomOutClick, false, QPoint(X, Y));
            SizeChange();
        }
    } else if (cursor == crKroHand) {
        kroImage_->Panning = false;
        // Equal positions mean a click without a drag, or a continuous pan whose moves have
        // already covered the whole distance.
        if (X == PanX && Y == PanY)
            kroImage_->Invalidate(); // only the takeoffs are drawn again
        else if (PanX >= 0 && PanY >= 0)
            DoMousePan(X, Y, PanX, PanY);
        // Marks the pan as finished, so later moves under the hand cursor do not drag the picture.
        PanX = -1;
        PanY = -1;
    } else if (OnMouseUp) {
        OnMouseUp(Button, Shift, X, Y, this);
    }
    // This waits until after the branches above, which still needed the middle button's tool.
    if (Button == Qt::MiddleButton && middleDown_) {
        // Whatever tool the middle button picked, its release gives the keys' own tool back.
        middleDown_ = false;
        kroImage_->UpdateCursor(Shift);
    }
    // The position is converted after the zoom or pan, so it is the drawing point now under the
    // mouse.
    MouseUpAt(PointScreenToDrawing(QPoint(X, Y)));
}

} // namespace zorvex
