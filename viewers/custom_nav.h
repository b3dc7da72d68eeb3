#pragma once

#include "foundation/base_const.h"
#include "foundation/pos_saver.h"
#include "foundation/real_point.h"
#include "platform/cad/cad_document.h"
#include "platform/cad/cad_renderer.h"

#include <QCursor>
#include <QPoint>
#include <QTransform>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace zorvex {

// Mouse tool: 0 takeoff, 1 and 4 zoom by click, 2 zoom by rectangle, 3 and 5 pan.
using TTool = std::int16_t;

using TOnUpdateCursorEvent = std::function<void(bool IsTakeoffCursor, TSender Sender)>;
using TNavMouseEvent
    = std::function<void(Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y, TSender Sender)>;
using TNavMouseMoveEvent = std::function<void(Qt::KeyboardModifiers Shift, int X, int Y, TSender Sender)>;
using TNavPaintEvent = std::function<void(QPainter& Canvas, TSender Sender)>;

// Flags of the navigator's state (IncludeState / ExcludeState take their numbers).
enum TNavState { nsZooming = 0, nsScrollChanging = 1, nsPictureMoving = 2, nsSettingView = 3 };

// The control that shows a CAD drawing: a view of scale, offset and rotation over the document,
// mouse tools chosen by modifiers, wheel zoom with a floor, and the first views that bound panning.
class TKroCustomNav : public QWidget {
    Q_OBJECT
public:
    explicit TKroCustomNav(QWidget* parent = nullptr);
    ~TKroCustomNav() override;

    // The drawing shown; none empties the picture. Drawing coordinates of the navigator are those of
    // the drawing turned by the graphic's rotation (the file's own ones while it is not turned).
    std::shared_ptr<cad::CadDocument> Picture() const { return picture_; }
    void SetPicture(std::shared_ptr<cad::CadDocument> picture);
    cad::CadRenderOptions& RenderOptions() { return renderOptions_; }
    QColor BackgroundColor() const { return cad::CadRenderer::backgroundColor(renderOptions_); }

    // Tools and cursor.
    TTool Tool = 0;
    TTool ToolShift = 0;
    TTool ToolControl = 0;
    TTool ToolControlShift = 0;
    const QCursor& TakeoffCursor() const { return takeoffCursor_; }
    void SetTakeoffCursor(const QCursor& cursor);
    bool MouseRect = false;
    void UpdateCursor(Qt::KeyboardModifiers KeyState);
    // The cursor number now shown: 1785, 1787, 1788, or 0 for the takeoff cursor.
    int CursorNumber() const { return cursorNumber_; }

    // First views and the panning area.
    bool VportOpened = false;
    TFRect InitPictureRect;
    TFRect InitPictureRectExp;
    bool AllowWheelZoom = true;
    bool ContinuousPanning = false;
    double InitScale = 0;
    QPoint ptInversion { 1, 1 };
    double MinZoom = 0;
    bool UsingFit = false;
    double ZoomInChange = 1.2;
    double ZoomOutChange = 0.8333333;
    bool ScalingOnWheel = true;
    bool RectZooming = false;
    bool MouseDragging = false;

    bool FitToSize();
    bool OpenVPort();
    bool AlterScale(double AFactor, bool AIsAbsolute, QPoint APosition);
    // Shows the client rectangle at full size (rectangle zoom).
    bool ZoomToProject(const QRect& ProjRect);
    // Shows the drawing rectangle as large as the window allows.
    bool ShowRect(const TFRect& ARect);
    void MovePictureRect(int ADeltaX, int ADeltaY);
    bool MovePictureRect2D(double ADeltaX, double ADeltaY);

    // The view.
    double Scale() const; // the picture's size against the drawing's natural size
    void SetScale(double value);
    double AbsWidth() const;
    double AbsHeight() const;
    TFRect Extents() const; // of the current layout, turned with the drawing
    double ScaleX() const { return Scale(); }
    double ScaleY() const { return Scale(); }
    QRect PictureRect() const; // client rectangle of the extents
    int OriginX() const { return PictureRect().left(); }
    int OriginY() const { return PictureRect().top(); }
    int PictureWidth() const { return width(); }
    int PictureHeight() const { return height(); }
    const cad::CadActiveView* VPort() const;
    TFRect VPortRect() const;
    TFRect ViewingRect() const { return UsingFit ? Extents() : VPortRect(); }
    // Drawing units to client pixels.
    QTransform ViewTransform() const;

    TKroRealPoint PointScreenToDrawing(QPoint inPoint) const;
    QPoint IntGetPoint(const TFPoint& Pt) const;
    QPoint KroGetPoint(const TFPoint& APoint) const { return IntGetPoint(APoint); }
    TRect GetKroPictureRect() const;

    // Rotation in hundredths of a degree.
    int Rotation() const { return rotation_; }
    void SetRotation(int value);
    void DoRotation(int NewRotation);
    double GraphicRotation() const { return graphicRotation_; }
    TFRect TransformRectangle(const TFRect& InRect) const;
    void RestoreScale();
    void UnFreezeAllLayers();

    void IncludeState(int AState) { state_ |= std::uint16_t(1u << (AState & 15)); }
    void ExcludeState(int AState) { state_ &= std::uint16_t(~(1u << (AState & 15))); }
    bool HasState(int AState) const { return (state_ >> (AState & 15)) & 1u; }

    void BeginUpdate() { ++updating_; }
    void EndUpdate();
    bool Updating() const { return updating_ > 0; }

    // The pack's own scroll-bar update after a resize or picture change.
    void UpdateScrollBars();
    void SetScrollsPosition();
    // Previous views, newest last.
    struct View {
        double scale;
        double tx;
        double ty;
    };
    const std::vector<View>& ViewHistory() const { return history_; }

    // Wheel handling as the pack does it; true when the event was handled.
    bool DoMouseWheel(Qt::KeyboardModifiers Shift, int WheelDelta, QPoint MousePos);
    bool DoMouseWheelDown(Qt::KeyboardModifiers Shift, QPoint MousePos, Qt::MouseButtons Buttons = {});
    bool DoMouseWheelUp(Qt::KeyboardModifiers Shift, QPoint MousePos, Qt::MouseButtons Buttons = {});

    TNotifyEvent OnMouseEnter;
    TNotifyEvent OnMouseExit;
    TOnUpdateCursorEvent OnUpdateCursor;
    TNotifyEvent OnSetScrollsRange;
    TNotifyEvent OnSetScrollsPosition;
    TNotifyEvent OnChangeScale;
    TNotifyEvent OnPictureMove;
    TNotifyEvent OnPictureChange;
    TNavPaintEvent OnPaint;
    TNavMouseEvent OnMouseDown;
    TNavMouseMoveEvent OnMouseMove;
    TNavMouseEvent OnMouseUp;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    // The wheel guard: true when the wheel step must not zoom (and a fit may have run instead).
    bool WheelGuard(Qt::KeyboardModifiers Shift, int WheelDelta);
    void setInitialRects();
    void growInitialRect();
    void viewChanged(bool scaleChanged);
    cad::CadBox layoutBox() const; // extents of the current layout, turned
    double basePpu() const;
    double ppu() const { return scale_ * basePpu(); }
    // Changes the scale keeping the drawing point under `fixed` in place.
    void scaleAbout(double newScale, QPointF fixed);
    QPointF toClient(double x, double y) const;
    QPointF toDrawing(QPointF client) const;

    std::shared_ptr<cad::CadDocument> picture_;
    // Keeps the picture prepared for painting between repaints; made with the picture.
    std::unique_ptr<cad::CadRenderer> renderer_;
    cad::CadRenderOptions renderOptions_;
    mutable cad::CadBox extentsCache_;
    mutable bool extentsValid_ = false;
    QCursor takeoffCursor_;
    int cursorNumber_ = 0;
    int rotation_ = 0;
    double graphicRotation_ = 0; // degrees
    double scale_ = 1;
    double tx_ = 0;
    double ty_ = 0;
    std::uint16_t state_ = 0;
    int updating_ = 0;
    bool pendingScrollUpdate_ = false;
    std::vector<View> history_;
    QPoint rectStart_ { -1, -1 };
    QPoint dragLast_ { -1, -1 };
    bool takeoffShown_ = true;
};

} // namespace zorvex
