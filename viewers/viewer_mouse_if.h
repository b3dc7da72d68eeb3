#pragma once

#include "foundation/base_const.h"
#include "foundation/real_point.h"
#include "platform/core/exception.h"
#include "takeoff_model/gkernel.h"
#include "viewers/custom_viewer.h"

#include <QObject>
#include <QPointer>

#include <functional>

class QMenu;

namespace zorvex {

enum TKroButtonType { Zorvex, Gravimo };

// X and Y are the viewer's paint-box pixels; Button is 1 while a draw-mode left press is active.
using TMousePointEvent
    = std::function<void(int Button, Qt::KeyboardModifiers Shift, int X, int Y, bool Moved, TSender Sender)>;
using TOnOpenChange = std::function<void(bool Open, TSender Sender)>;

class eMouseIFException : public Exception {
public:
    using Exception::Exception;
};

// Stands between one drawing viewer and the window logic that takes points on it: hooks the
// viewer's mouse events, filters them (enabled, mouse action, modifier keys, re-entry) and raises
// point-level events; decides whether the mouse has really moved; snaps a rubber-band end to an
// angle, a grid or an object point; carries the cursors of point taking and the copy-area outline.
class TKroViewerMouseIF : public QObject {
    Q_OBJECT
public:
    explicit TKroViewerMouseIF(QObject* owner = nullptr);
    ~TKroViewerMouseIF() override;

    TKroCustomViewer* Viewer() const { return viewer_; }
    // Hooks the viewer's five mouse events, handing back those of a previous viewer.
    void SetViewer(TKroCustomViewer* value);

    bool Enabled() const { return enabled_; }
    void SetEnabled(bool value);
    void Disable();
    void Enable();
    TOSMouseAction MouseAction() const { return mouseAction_; }
    void SetMouseAction(TOSMouseAction value);
    int Button = 0;
    bool MouseBusy = false;
    bool AllowTrace = true;
    int MinimumMove() const { return minimumMove_; }
    // At least 1; a smaller value is refused with eMouseIFException.
    void SetMinimumMove(int value);
    bool AutoMinMove() const { return autoMinMove_; }
    void SetAutoMinMove(bool value);
    void UpdateMinMove();
    // The threshold of the moved test in drawing pixels (0 until first computed).
    double MinMoveThreshold() const { return dMinMove_; }
    int Old_X = 0;
    int Old_Y = 0;
    // Drawing units per screen pixel.
    double Zoom() const;
    TKroZoomMode ZoomMode() const { return zoomMode_; }
    void SetZoomMode(TKroZoomMode value);
    int TakeOffCursor() const { return takeOffCursor_; }
    void SetTakeOffCursor(int value);
    void ChangeTakeoffCursor(int Value);
    int SelectionCursor = 0;
    bool EditMode = false;
    bool CopyArea() const { return copyArea_; }
    void SetCopyArea(bool value);
    TCopyAreaCursor* CopyAreaCursor() { return &copyAreaCursor_; }
    QPoint CursorXY() const { return cursorXY_; }
    void SetCursorXY(QPoint value);
    bool ShowCursor = false;
    // Whether the copy-area outline is drawn at CursorXY (drawn by the viewer's paint).
    bool OutlineShown() const { return outlineShown_; }
    int SnapAngleIndex = 0;
    int SnapGridIndex = 0;
    bool SnapObject = false;
    int Units = 0;
    double XRes = 0;
    double YRes = 0;
    bool FirstPoint = false;
    int LastButtonAction = 0;
    TKroRealPoint Origin;
    TKroButtonType ButtonType = Zorvex;
    QMenu* PopupMenu() const { return popupMenu_; }
    void SetPopupMenu(QMenu* value);
    // The anchor angle and grid snapping measure from.
    TKroRealPoint RubberBand() const { return rubberBand_; }
    void SetRubberBand(const TKroRealPoint& value) { rubberBand_ = value; }

    void ResetButton() { Button = 0; }
    void setOld(int X, int Y);
    void TransferInformation(const TKroViewerMouseIF& SourceIF);
    void Invalidate();

    TKroRealPoint TestRubberBand(double X, double Y);
    TKroRealPoint SnapToAngle(double X, double Y) const;
    TKroRealPoint SnapToGrid(double X, double Y) const;
    // The grid spacing in drawing pixels (0: no grid).
    double GridSpacing() const;
    TKroRealPoint PointScreenToDrawing(QPoint thePoint) const;
    TKroRealPoint PointScreenToDrawingSnap(QPoint thePoint) const;
    QPoint PointDrawingToScreen(const TKroRealPoint& thePoint) const;
    // Drawing pixels to inches; a zero resolution gives 0 on its axis.
    GKernel::RXYCoord MakeRXY(const TKroRealPoint& thePoint) const;
    void ZoomAt(int OrgX, int OrgY, double Zoom);

    // The viewer's events, as the viewer raises them.
    void ViewerMouseDown(Qt::MouseButton MouseButton, Qt::KeyboardModifiers Shift, int X, int Y, TSender Sender);
    void ViewerMouseMove(Qt::KeyboardModifiers Shift, int X, int Y, TSender Sender);
    void ViewerMouseUp(Qt::MouseButton MouseButton, Qt::KeyboardModifiers Shift, int X, int Y, TSender Sender);
    void ViewerMouseEnter(TSender Sender);
    void ViewerMouseExit(TSender Sender);

    TOnOpenChange OnOpenChange;
    TMousePointEvent OnMouseDown;
    TMousePointEvent OnMousePoint;
    TMousePointEvent OnMouseUp;
    TNotifyEvent OnMouseEnter;
    TNotifyEvent OnMouseExit;
    TNotifyEvent OnRubberBandOff;
    TNavMouseMoveEvent OnMouseMove;

private:
    void unhook();
    void drawCopyAreaCursor(QPoint P);
    void setViewerCursor(int number);

    QPointer<TKroCustomViewer> viewer_;
    bool enabled_ = false;
    TOSMouseAction mouseAction_ = osm_None;
    int minimumMove_ = 10;
    bool autoMinMove_ = false;
    double dMinMove_ = 0;
    TKroZoomMode zoomMode_ = zm_None;
    int takeOffCursor_ = 0;
    bool copyArea_ = false;
    TCopyAreaCursor copyAreaCursor_;
    QPoint cursorXY_ { 0, 0 };
    bool outlineShown_ = false;
    QPointer<QMenu> popupMenu_;
    TKroRealPoint rubberBand_;
    bool cursorVisible_ = true;
    int lastX_ = -1;
    int lastY_ = -1;
    bool tempDisable_ = false;
};

} // namespace zorvex
