/*
 * Gives every drawing viewer its default behaviour: a few working services and, for operations a
 * viewer must supply itself, a refusal by exception. The zoom and rotate defaults change no view;
 * they pass through SizeChange, which updates the pan window and then raises OnStatusChange. Key
 * events end in UpdateCursor, so the cursor can follow the modifiers. Overlays are kept in a list
 * by owner and painted in list order. A derived viewer has to override UpdatePanWindow and
 * InvalidateControl before the services that call them can finish.
 */
#include "viewers/custom_viewer.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>

namespace zorvex {

TKroCustomViewer::TKroCustomViewer(QWidget* parent)
    : QWidget(parent)
{
    // Without tracking, Qt sends move events only while a button is held.
    setMouseTracking(true);
    // Key events arrive only with the focus, which this policy lets the widget take by Tab and by
    // click.
    setFocusPolicy(Qt::StrongFocus);
}

TKroCustomViewer::~TKroCustomViewer() = default;

// The sum is widened before adding so that two large ints cannot overflow. The remainder keeps the
// sign of the sum, hence a correction on each side: 17000 + 2000 = 19000 becomes -17000, and
// -30000 becomes 6000. Both 18000 and -18000 stay as they are, although they mean the same half
// turn.
int TKroCustomViewer::addRotations(int Angle1, int Angle2)
{
    // Any pair of rotations, also ones not yet brought into range, ends in -18000..18000.
    long long s = (static_cast<long long>(Angle1) + Angle2) % 36000;
    if (s > 18000)
        s -= 36000;
    if (s < -18000)
        s += 36000;
    return int(s);
}

void TKroCustomViewer::invalidMethod(const char* className, const char* method)
{
    // Both names are filled in by one arg call. The overload that takes only the method passes the
    // base's name, giving for example "Call to invalid method at TKroCustomViewer.SetScale".
    throw eInvalidMethod(
        QStringLiteral("Call to invalid method at %1.%2").arg(QLatin1String(className), QLatin1String(method)));
}

void TKroCustomViewer::SetPaintInhibit(bool value)
{
    // Setting the same value again costs no repaint.
    if (value == paintInhibit_)
        return;
    // Stored before the repaint request, so an InvalidateControl override that asks PaintInhibit
    // already sees the new value.
    paintInhibit_ = value;
    if (!value)
        InvalidateControl();
}

// Relies on the modifiers the caller passes, whereas the key handlers below ask the keyboard.
void TKroCustomViewer::KeyPressed(Qt::KeyboardModifiers Shift)
{
    UpdateCursor(Shift);
}

void TKroCustomViewer::keyPressEvent(QKeyEvent* event)
{
    // Keys that produce no text, such as the arrows, do not reach the callback; of a longer text
    // only the first character does.
    if (OnKeyPress && !event->text().isEmpty())
        OnKeyPress(event->text().at(0), this);
    // Runs whether or not the callback used the key; QWidget normally ignores the event, which
    // lets it go on to the parent.
    QWidget::keyPressEvent(event);
    // The event's own modifiers may not yet hold the key just pressed.
    UpdateCursor(QGuiApplication::queryKeyboardModifiers());
}

void TKroCustomViewer::keyReleaseEvent(QKeyEvent* event)
{
    QWidget::keyReleaseEvent(event);
    // Read live: letting go of Ctrl while Shift stays down passes Shift alone.
    UpdateCursor(QGuiApplication::queryKeyboardModifiers());
}

void TKroCustomViewer::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (OnResize)
        OnResize(this);
}

// Clears the caller's text so that no earlier message survives next to the answer false.
bool TKroCustomViewer::Error(QString& ErrorMess)
{
    ErrorMess.clear();
    return false;
}

// Resets the rotation only, and through the virtual setter, which does nothing until a viewer
// overrides it.
void TKroCustomViewer::ResetDrawing()
{
    SetRotation(0);
}

// The point and zoom are ignored here; an override that changes the view can call SizeChange
// afterwards so listeners read the new state.
void TKroCustomViewer::ZoomAt(double, double, double)
{
    SizeChange();
}

void TKroCustomViewer::ZoomAtScreen(int, int, double)
{
    SizeChange();
}

void TKroCustomViewer::ZoomCenter(double, double, double)
{
    SizeChange();
}

void TKroCustomViewer::ZoomCenterScreen(int, int, double)
{
    SizeChange();
}

void TKroCustomViewer::RestoreToFullSize()
{
    SizeChange();
}

void TKroCustomViewer::SizeChange()
{
    // If this throws, OnStatusChange is not raised.
    UpdatePanWindow();
    StatusChange();
}

void TKroCustomViewer::StatusChange()
{
    if (OnStatusChange)
        OnStatusChange(this);
}

// Neither stores the angle nor calls SetRotation; it only announces a change.
void TKroCustomViewer::doRotate(int, TColor)
{
    SizeChange();
}

// ----- what each viewer provides itself ------------------------------------------------------

bool TKroCustomViewer::Enable_ScrollBars() const
{
    // invalidMethod is [[noreturn]], so the functions here that have a result need no return
    // statement.
    invalidMethod("Enable_ScrollBars");
}

bool TKroCustomViewer::ShowTakeoffWhilePanning() const
{
    invalidMethod("ShowTakeoffWhilePanning");
}

void TKroCustomViewer::SetShowTakeoffWhilePanning(bool)
{
    invalidMethod("SetShowTakeoffWhilePanning");
}

QPainter* TKroCustomViewer::DrawCanvas() const
{
    invalidMethod("DrawCanvas");
}

bool TKroCustomViewer::ViewScrollBars() const
{
    invalidMethod("ViewScrollBars");
}

void TKroCustomViewer::SetViewScrollBars(bool)
{
    invalidMethod("SetViewScrollBars");
}

QCursor TKroCustomViewer::TakeoffCursor() const
{
    invalidMethod("TakeoffCursor");
}

void TKroCustomViewer::SetTakeoffCursor(const QCursor&)
{
    invalidMethod("SetTakeoffCursor");
}

void TKroCustomViewer::ChangeTakeoffCursor(const QCursor&)
{
    invalidMethod("ChangeTakeoffCursor");
}

void TKroCustomViewer::setAllTools(TTool, TTool, TTool, TTool)
{
    invalidMethod("setAllTools");
}

void TKroCustomViewer::SetOverlay(const void* owner, TOverlayPaint paint)
{
    // Removing the old entry first keeps at most one per owner. Setting it again moves it to the
    // end: with A and B registered, a new painter for A gives the order B, A, so A is drawn on
    // top. The owner pointer is only compared, never dereferenced.
    std::erase_if(overlays_, [owner](const auto& entry) { return entry.first == owner; });
    if (paint)
        overlays_.emplace_back(owner, std::move(paint));
    // Also needed after a removal, to wipe the old marks; it uses QWidget's own update, so it
    // works without an InvalidateControl override.
    update();
}

void TKroCustomViewer::PaintOverlays(QPainter& painter) const
{
    // An overlay painter must not call SetOverlay from here, as changing the vector would
    // invalidate this loop.
    for (const auto& entry : overlays_) {
        // Saved and restored around each painter so that its pen, clip or transform does not carry
        // over to the next.
        painter.save();
        entry.second(painter);
        painter.restore();
    }
}

// SetPaintInhibit(false) ends here, after the flag has changed.
void TKroCustomViewer::InvalidateControl()
{
    invalidMethod("InvalidateControl");
}

QString TKroCustomViewer::FileName() const
{
    invalidMethod("FileName");
}

void TKroCustomViewer::SetFileName(const QString&)
{
    invalidMethod("SetFileName");
}

QString TKroCustomViewer::FullFileName() const
{
    invalidMethod("FullFileName");
}

void TKroCustomViewer::SetFullFileName(const QString&)
{
    invalidMethod("SetFullFileName");
}

void TKroCustomViewer::setFileNamePaged(const QString&, int)
{
    invalidMethod("setFileNamePaged");
}

// Throws, unlike Error and DrawingLoaded, which have answers in the base.
bool TKroCustomViewer::DrawingLoadError() const
{
    invalidMethod("DrawingLoadError");
}

QString TKroCustomViewer::DrawingInfo()
{
    invalidMethod("DrawingInfo");
}

QString TKroCustomViewer::EntityType() const
{
    invalidMethod("EntityType");
}

int TKroCustomViewer::DpiX() const
{
    invalidMethod("DpiX");
}

void TKroCustomViewer::SetDpiX(int)
{
    invalidMethod("SetDpiX");
}

int TKroCustomViewer::DpiY() const
{
    invalidMethod("DpiY");
}

void TKroCustomViewer::SetDpiY(int)
{
    invalidMethod("SetDpiY");
}

int TKroCustomViewer::SizeX() const
{
    invalidMethod("SizeX");
}

int TKroCustomViewer::SizeY() const
{
    invalidMethod("SizeY");
}

int TKroCustomViewer::ImageWidth() const
{
    invalidMethod("ImageWidth");
}

int TKroCustomViewer::ImageHeight() const
{
    invalidMethod("ImageHeight");
}

int TKroCustomViewer::LogicalWidth() const
{
    invalidMethod("LogicalWidth");
}

int TKroCustomViewer::LogicalHeight() const
{
    invalidMethod("LogicalHeight");
}

TFRect TKroCustomViewer::DrawingRectangle() const
{
    invalidMethod("DrawingRectangle");
}

TKroRealPoint TKroCustomViewer::DrawingExtents() const
{
    invalidMethod("DrawingExtents");
}

TKroRealPoint TKroCustomViewer::DrawingOrigin() const
{
    invalidMethod("DrawingOrigin");
}

void TKroCustomViewer::ReloadDrawing()
{
    invalidMethod("ReloadDrawing");
}

QPoint TKroCustomViewer::PointDrawingToScreen(const TKroRealPoint&) const
{
    invalidMethod("PointDrawingToScreen");
}

TKroRealPoint TKroCustomViewer::PointScreenToDrawing(QPoint) const
{
    invalidMethod("PointScreenToDrawing");
}

QPoint TKroCustomViewer::GetPoint(const TFPoint&) const
{
    invalidMethod("GetPoint");
}

TFPoint TKroCustomViewer::GetDrawingCoords(int, int, QString&)
{
    invalidMethod("GetDrawingCoords");
}

QPoint TKroCustomViewer::FindTracePoint(double, double, TColor)
{
    invalidMethod("FindTracePoint");
}

double TKroCustomViewer::Scale() const
{
    invalidMethod("Scale");
}

void TKroCustomViewer::SetScale(double)
{
    invalidMethod("SetScale");
}

double TKroCustomViewer::FitScale() const
{
    invalidMethod("FitScale");
}

QPoint TKroCustomViewer::ZoomOrigin() const
{
    invalidMethod("ZoomOrigin");
}

QRect TKroCustomViewer::PictureRect() const
{
    invalidMethod("PictureRect");
}

void TKroCustomViewer::SetPictureRect(const QRect&)
{
    invalidMethod("SetPictureRect");
}

QPoint TKroCustomViewer::PictureRectCenter() const
{
    invalidMethod("PictureRectCenter");
}

int TKroCustomViewer::OriginX() const
{
    invalidMethod("OriginX");
}

int TKroCustomViewer::OriginY() const
{
    invalidMethod("OriginY");
}

void TKroCustomViewer::DoAutoScroll(TKroScrollMode)
{
    invalidMethod("DoAutoScroll");
}

int TKroCustomViewer::Pages() const
{
    invalidMethod("Pages");
}

void TKroCustomViewer::SetPages(int)
{
    invalidMethod("SetPages");
}

int TKroCustomViewer::PageNo() const
{
    invalidMethod("PageNo");
}

void TKroCustomViewer::SetPageNo(int)
{
    invalidMethod("SetPageNo");
}

// Refuses rather than answering 0, so a viewer without layer support differs from a drawing
// without layers.
int TKroCustomViewer::LayerCount() const
{
    invalidMethod("LayerCount");
}

QString TKroCustomViewer::getLayerName(int) const
{
    invalidMethod("getLayerName");
}

bool TKroCustomViewer::getLayerVisible(int) const
{
    invalidMethod("getLayerVisible");
}

void TKroCustomViewer::setLayerVisible(int, bool)
{
    invalidMethod("setLayerVisible");
}

TColor TKroCustomViewer::getLayerColor(int) const
{
    invalidMethod("getLayerColor");
}

void TKroCustomViewer::UpdateLayersVisible(QString&)
{
    invalidMethod("UpdateLayersVisible");
}

int TKroCustomViewer::EntityCount() const
{
    invalidMethod("EntityCount");
}

// SupportsEntitySnap answers false by default and can be asked first without an exception.
void TKroCustomViewer::IterateEntityPoints()
{
    invalidMethod("IterateEntityPoints");
}

void TKroCustomViewer::ResetSelectedEntity(bool)
{
    invalidMethod("ResetSelectedEntity");
}

bool TKroCustomViewer::MagWindowVisible() const
{
    invalidMethod("MagWindowVisible");
}

void TKroCustomViewer::SetMagWindowVisible(bool)
{
    invalidMethod("SetMagWindowVisible");
}

double TKroCustomViewer::MagWindowZoom() const
{
    invalidMethod("MagWindowZoom");
}

void TKroCustomViewer::SetMagWindowZoom(double)
{
    invalidMethod("SetMagWindowZoom");
}

bool TKroCustomViewer::PanWindowVisible() const
{
    invalidMethod("PanWindowVisible");
}

void TKroCustomViewer::SetPanWindowVisible(bool)
{
    invalidMethod("SetPanWindowVisible");
}

int TKroCustomViewer::PanWindowHeight() const
{
    invalidMethod("PanWindowHeight");
}

void TKroCustomViewer::SetPanWindowHeight(int)
{
    invalidMethod("SetPanWindowHeight");
}

int TKroCustomViewer::PanWindowWidth() const
{
    invalidMethod("PanWindowWidth");
}

void TKroCustomViewer::SetPanWindowWidth(int)
{
    invalidMethod("SetPanWindowWidth");
}

void TKroCustomViewer::CloseWindows()
{
    invalidMethod("CloseWindows");
}

void TKroCustomViewer::HideWindows()
{
    invalidMethod("HideWindows");
}

void TKroCustomViewer::RestoreWindows()
{
    invalidMethod("RestoreWindows");
}

// Reached from SizeChange, and so from every default zoom, RestoreToFullSize and doRotate. A
// viewer without a pan window still needs an override, which may be empty, for those calls to
// complete.
void TKroCustomViewer::UpdatePanWindow()
{
    invalidMethod("UpdatePanWindow");
}

void TKroCustomViewer::UpdateMagWindow(const TKroRealPoint&)
{
    invalidMethod("UpdateMagWindow");
}

} // namespace zorvex
