#pragma once

#include "foundation/base_const.h"
#include "foundation/pos_saver.h"
#include "foundation/real_point.h"
#include "platform/core/exception.h"
#include "takeoff_model/kro_screen_const.h"
#include "viewers/custom_nav.h"

#include <QCursor>
#include <QMenu>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <utility>
#include <vector>

class QFont;
class QPainter;

namespace zorvex {

// What the owner is taking off, so that a viewer can choose which entity kinds snap.
enum TViewerTakeoffMode { tm_None, tm_Line, tm_Point, tm_Area, tm_SelectLayer };

// An operation a viewer refuses; the text names the viewer class and the operation.
class eInvalidMethod : public Exception {
public:
    using Exception::Exception;
};

// The owner draws the selected entity piece by piece, in drawing coordinates: points, lines, and
// curves from P0 to P1 with Bezier control points A0 and A1.
using TKroDrawSelectedPointEvent = std::function<void(const TFPoint& P0, TSender Sender)>;
using TKroDrawSelectedLineEvent = std::function<void(const TFPoint& P0, const TFPoint& P1, TSender Sender)>;
using TKroDrawSelectedCurveEvent
    = std::function<void(const TFPoint& P0, const TFPoint& P1, const TFPoint& A0, const TFPoint& A1, TSender Sender)>;
// One vertex of the selected entity during IterateEntityPoints.
using TIteratePointEvent
    = std::function<void(const TFPoint& thePoint, bool FirstPoint, bool LastPoint, int PointType, TSender Sender)>;
// Pan-window notifications of the CAD viewer.
using TOnUpdatePanWindowEventCAD = std::function<void(double Scale, const TFRect& PanRect, TSender Sender)>;
using TOnChangePanWindowBufferEventCAD = std::function<void(const TFRect& Extents, TSender Sender)>;
using TViewerKeyPressEvent = std::function<void(QChar Key, TSender Sender)>;

// The base of every drawing viewer: the vocabulary the windows that show drawings talk to them in
// (coordinates, zoom and pan, rotation, pages, layers, entity snap, magnifier and pan windows,
// settings), with harmless answers for what a viewer may lack. An operation a viewer does not
// provide raises eInvalidMethod naming it.
class TKroCustomViewer : public QWidget {
    Q_OBJECT
public:
    explicit TKroCustomViewer(QWidget* parent = nullptr);
    ~TKroCustomViewer() override;

    // A sum of two rotations in hundredths of a degree, brought into -18000..18000.
    static int addRotations(int Angle1, int Angle2);

    // Capabilities.
    virtual int PaletteSize() const { return 255; }
    virtual int ViewBufferID() const { return 0; }
    virtual bool SupportsEntitySnap() const { return false; }
    virtual bool SupportsTrace() const { return false; }
    virtual bool SupportsZoomRectangle() const { return false; }
    virtual bool Allow_Anti_Aliasing() const { return false; }
    virtual bool Allow_Dithering() const { return false; }
    virtual bool Allow_Deskew() const { return false; }
    virtual bool Allow_Rotation() const { return false; }
    virtual bool Allow_Save() const { return false; }
    virtual bool PanEnable() const { return true; }
    virtual bool Enable_ScrollBars() const;
    virtual TKroViewerType ViewerType() const { return viewerType_; }

    // Display and tools.
    virtual bool EntitySnap() const { return entitySnap_; }
    virtual void SetEntitySnap(bool value) { entitySnap_ = value; }
    virtual bool ZoomRectangle() const { return zoomRectangle_; }
    virtual void SetZoomRectangle(bool value) { zoomRectangle_ = value; }
    virtual bool Anti_Aliasing() const { return antiAliasing_; }
    virtual void SetAnti_Aliasing(bool value) { antiAliasing_ = value; }
    virtual bool Dithering() const { return dithering_; }
    virtual void SetDithering(bool value) { dithering_ = value; }
    virtual int ColorCount() const { return colorCount_; }
    virtual void SetColorCount(int value) { colorCount_ = value; }
    // The owner's font: kept, never owned.
    virtual void SetFont(const QFont* value) { font_ = value; }
    const QFont* Font() const { return font_; }
    virtual void SetSubWindowCaption(const QString& value) { subWindowCaption_ = value; }
    const QString& SubWindowCaption() const { return subWindowCaption_; }
    virtual void SetTakeoffMode(TViewerTakeoffMode value) { takeoffMode_ = value; }
    TViewerTakeoffMode TakeoffMode() const { return takeoffMode_; }
    // The window the magnifier and pan windows tell when the user closes them.
    virtual void SetMagPanMessageHandle(QObject* value) { magPanMessageHandle_ = value; }
    QObject* MagPanMessageHandle() const { return magPanMessageHandle_; }
    virtual void SetSelectEntityEnable(bool value) { selectEntityEnable_ = value; }
    bool SelectEntityEnable() const { return selectEntityEnable_; }
    virtual void SetPanContDisplay(bool value) { panContDisplay_ = value; }
    bool PanContDisplay() const { return panContDisplay_; }
    virtual void SetMinZoom(double value) { minZoom_ = value; }
    double MinZoom() const { return minZoom_; }
    virtual bool PaintInhibit() const { return paintInhibit_; }
    // Repaints when painting is allowed again.
    virtual void SetPaintInhibit(bool value);
    virtual bool ShowTakeoffWhilePanning() const;
    virtual void SetShowTakeoffWhilePanning(bool value);
    // What the owner paints its takeoffs on: the painter of the paint under way, else none.
    virtual QPainter* DrawCanvas() const;
    virtual bool ViewScrollBars() const;
    virtual void SetViewScrollBars(bool value);
    // Forgotten when the menu is deleted.
    virtual QMenu* ViewPopupMenu() const { return viewPopupMenu_; }
    virtual void SetViewPopupMenu(QMenu* value) { viewPopupMenu_ = value; }
    virtual QCursor TakeoffCursor() const;
    virtual void SetTakeoffCursor(const QCursor& value);
    virtual void ChangeTakeoffCursor(const QCursor& Value);
    virtual void setAllTools(TTool newTool, TTool newToolShift, TTool newToolControl, TTool newToolControlShift);
    virtual void InvalidateControl();
    // The owner reports a change of the modifier keys: the cursor follows them.
    virtual void KeyPressed(Qt::KeyboardModifiers Shift);

    // Drawing and file.
    virtual void SetDrawingLoaded(bool value) { drawingLoaded_ = value; }
    virtual bool DrawingLoaded() const { return drawingLoaded_; }
    virtual QString FileName() const;
    virtual void SetFileName(const QString& value);
    virtual QString FullFileName() const;
    virtual void SetFullFileName(const QString& value);
    virtual void setFileNamePaged(const QString& newFileName, int newPage);
    virtual bool DrawingLoadError() const;
    virtual QString DrawingInfo();
    virtual QString EntityType() const;
    virtual int DpiX() const;
    virtual void SetDpiX(int value);
    virtual int DpiY() const;
    virtual void SetDpiY(int value);
    virtual int SizeX() const;
    virtual int SizeY() const;
    virtual int ImageWidth() const;
    virtual int ImageHeight() const;
    virtual int LogicalWidth() const;
    virtual int LogicalHeight() const;
    virtual TFRect DrawingRectangle() const;
    virtual TKroRealPoint DrawingExtents() const;
    virtual TKroRealPoint DrawingOrigin() const;
    virtual QPoint ViewerSize() const { return QPoint(width(), height()); }
    // The last error text; true when there is one.
    virtual bool Error(QString& ErrorMess);
    virtual void ReloadDrawing();
    virtual void ResetDrawing();
    virtual void Initialize() { }

    // Coordinates: drawing units against client pixels of the viewer.
    virtual QPoint PointDrawingToScreen(const TKroRealPoint& inPoint) const;
    virtual TKroRealPoint PointScreenToDrawing(QPoint InPoint) const;
    virtual QPoint GetPoint(const TFPoint& P) const;
    virtual TFPoint GetDrawingCoords(int ACoordX, int ACoordY, QString& AUnits);
    virtual TKroRealPoint GetObjectPoint(const TKroRealPoint& InPoint) const { return InPoint; }
    virtual QPoint FindTracePoint(double x, double y, TColor BackColor);

    // Zoom and pan; Scale and zoom values in percent.
    virtual double Scale() const;
    virtual void SetScale(double value);
    virtual double FitScale() const;
    virtual QPoint ZoomOrigin() const;
    virtual QRect PictureRect() const;
    virtual void SetPictureRect(const QRect& value);
    virtual QPoint PictureRectCenter() const;
    virtual int OriginX() const;
    virtual int OriginY() const;
    virtual void ZoomAt(double OrgX, double OrgY, double newZoom);
    virtual void ZoomAtScreen(int OrgX, int OrgY, double newZoom);
    virtual void ZoomCenter(double CtrX, double CtrY, double Zoom);
    virtual void ZoomCenterScreen(int CtrX, int CtrY, double Zoom);
    virtual void RestoreToFullSize();
    virtual void DoAutoScroll(TKroScrollMode AScrollMode);
    virtual void ResetView() { }
    // A change of the view: the pan window first, then OnStatusChange.
    virtual void SizeChange();
    virtual void StatusChange();

    // Rotation in hundredths of a degree.
    virtual int Rotation() const { return 0; }
    virtual void SetRotation(int) { }
    virtual void doRotate(int newRotation, TColor Color);

    // Pages.
    virtual int Pages() const;
    virtual void SetPages(int value);
    virtual int PageNo() const;
    virtual void SetPageNo(int value);

    // Layers.
    virtual int LayerCount() const;
    virtual QString getLayerName(int Index) const;
    virtual bool getLayerVisible(int Index) const;
    virtual void setLayerVisible(int Index, bool value);
    virtual TColor getLayerColor(int Index) const;
    virtual bool getHasEntities(int) const { return true; }
    virtual void UpdateLayersVisible(QString& AVisibility);

    // Entities and snap.
    virtual int EntityCount() const;
    virtual void IterateEntityPoints();
    virtual void ResetSelectedEntity(bool APaint);

    // Magnifier and pan windows.
    virtual bool MagWindowVisible() const;
    virtual void SetMagWindowVisible(bool value);
    virtual double MagWindowZoom() const;
    virtual void SetMagWindowZoom(double value);
    virtual bool PanWindowVisible() const;
    virtual void SetPanWindowVisible(bool value);
    virtual int PanWindowHeight() const;
    virtual void SetPanWindowHeight(int value);
    virtual int PanWindowWidth() const;
    virtual void SetPanWindowWidth(int value);
    virtual void CloseWindows();
    virtual void HideWindows();
    virtual void RestoreWindows();
    virtual void UpdatePanWindow();
    virtual void UpdateMagWindow(const TKroRealPoint& AMagCenter);

    // Settings of the sub-windows.
    virtual void SetININame(const QString& value) { iniName_ = value; }
    const QString& ININame() const { return iniName_; }
    virtual void SetRegistryKey(const QString& value) { registryKey_ = value; }
    const QString& RegistryKey() const { return registryKey_; }
    virtual void SetUseRegistry(bool value) { useRegistry_ = value; }
    bool UseRegistry() const { return useRegistry_; }

    // Update bracket: a viewer that redraws expensively holds its repaints between them.
    virtual void BeginUpdate() { }
    virtual void EndUpdate() { }
    virtual void ChangeBuffer() { }
    virtual void RegisterCallbacks() { }

    // Plain state the owner sets and reads.
    bool AddFileInfo = true;
    QString HelpFile;
    bool ShowMagPanCloseButton = false;
    int DrawingIndex = 0;
    TColor AppColor = 0;
    int SelectEntity = 0; // 1 relaxed, 2 strict
    bool AllowShowHide = true;
    bool HideEmptyLayers = false;
    bool Resized = false;

    TNotifyEvent OnDraw;
    TNotifyEvent OnPaint;
    TNotifyEvent OnStatusChange;
    // Can be bound; no viewer raises it (size changes come through OnStatusChange).
    TNotifyEvent OnSizeChange;
    TNotifyEvent OnMouseEnter;
    TNotifyEvent OnMouseExit;
    TNotifyEvent OnMouseLeave;
    TKroDrawSelectedPointEvent OnDrawSelectedPoint;
    TKroDrawSelectedLineEvent OnDrawSelectedLine;
    TKroDrawSelectedCurveEvent OnDrawSelectedCurve;
    TIteratePointEvent OnIteratePoint;
    TViewerKeyPressEvent OnKeyPress;
    TNavMouseEvent OnMouseDown;
    TNavMouseMoveEvent OnMouseMove;
    TNavMouseEvent OnMouseUp;
    TNotifyEvent OnResize;

    // Marks other objects keep over the drawing (the mouse interface's copy-area outline): each
    // owner's painter runs at the end of every paint of the view. A null painter removes it.
    using TOverlayPaint = std::function<void(QPainter& painter)>;
    void SetOverlay(const void* owner, TOverlayPaint paint);
    void PaintOverlays(QPainter& painter) const;

protected:
    // Raises eInvalidMethod for an operation the viewer does not provide, naming the class that
    // refuses it.
    [[noreturn]] static void invalidMethod(const char* className, const char* method);
    [[noreturn]] static void invalidMethod(const char* method) { invalidMethod("TKroCustomViewer", method); }
    // Shows the cursor the modifiers choose; the base has no cursor of its own.
    virtual void UpdateCursor(Qt::KeyboardModifiers) { }
    void setViewerType(TKroViewerType value) { viewerType_ = value; }

    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    bool antiAliasing_ = true;
    bool dithering_ = false;
    bool zoomRectangle_ = false;
    bool entitySnap_ = false;
    bool paintInhibit_ = false;
    bool useRegistry_ = false;
    QString iniName_;
    QString registryKey_;
    QPointer<QObject> magPanMessageHandle_;
    TKroViewerType viewerType_ = tv_Default;
    bool panContDisplay_ = true;
    int colorCount_ = 0;
    const QFont* font_ = nullptr;
    QString subWindowCaption_;
    TViewerTakeoffMode takeoffMode_ = tm_None;
    bool selectEntityEnable_ = false;
    double minZoom_ = 0;
    bool drawingLoaded_ = false;
    QPointer<QMenu> viewPopupMenu_;
    std::vector<std::pair<const void*, TOverlayPaint>> overlays_;
};

} // namespace zorvex
