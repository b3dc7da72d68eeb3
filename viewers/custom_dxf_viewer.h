#pragma once

#include "platform/cad/cad_document.h"
#include "viewers/custom_viewer.h"
#include "viewers/sg_image.h"

#include <QPointer>

namespace zorvex {

using TRotateImageEvent = std::function<void(int Rotation, TSender Sender)>;

// The CAD side of the viewers: the common interface over one CAD image panel (KroImage). Mouse
// actions follow the cursor shown (zoom by click, pan by drag, anything else to the owner), zoom and
// pan, coordinates through the navigator, rotation, and the callbacks the CAD pan window uses.
// Loading, layers and layouts come in TKroDXFViewer_Base.
class TKroCustomDXFViewer : public TKroCustomViewer {
    Q_OBJECT
public:
    explicit TKroCustomDXFViewer(QWidget* parent = nullptr);
    ~TKroCustomDXFViewer() override;

    // The panel; none while replaced by none. The viewer owns whichever panel it is given.
    TKrosgImage* KroImage() const { return kroImage_; }
    virtual void SetKroImage(TKrosgImage* value);
    // Creates the viewer's own panel.
    virtual void NewImage();
    // The control's own loading finished: the panel's follows.
    virtual void Loaded() { }

    // Layouts and display, given by the CAD viewer.
    virtual int LayoutCount() const;
    virtual int DefaultLayoutIndex() const;
    virtual const cad::CadLayout* getLayouts(int Index) const;
    virtual bool DisplayColor() const;
    virtual void SetDisplayColor(bool value);
    virtual bool DisplayWeighted() const;
    virtual void SetDisplayWeighted(bool value);
    virtual const cad::CadLayout* CurrentLayout() const;
    virtual void ChangeLayout(const cad::CadLayout* newLayout);
    virtual void DrawRect(QPainter& theCanvas, const TFRect& SourceRect, const QRect& DestRect, bool Rotated);
    // After every mouse-up, the drawing point under the mouse: the concrete viewer centres its
    // magnifier there.
    virtual void MouseUpAt(const TKroRealPoint& APoint);

    TFRect Extents() const;

    // The viewer interface over the panel.
    bool SupportsEntitySnap() const override { return true; }
    bool SupportsZoomRectangle() const override { return true; }
    bool Allow_Rotation() const override { return true; }
    bool Enable_ScrollBars() const override { return true; }
    bool DrawingLoadError() const override { return false; }
    bool DrawingLoaded() const override { return loaded_; }
    bool ZoomRectangle() const override;
    void SetZoomRectangle(bool value) override;
    bool ShowTakeoffWhilePanning() const override;
    void SetShowTakeoffWhilePanning(bool value) override;
    QPainter* DrawCanvas() const override { return canvas_; }
    QString FileName() const override;
    void SetFileName(const QString& value) override;
    QString FullFileName() const override { return FileName(); }
    void SetFullFileName(const QString& value) override { SetFileName(value); }
    int LogicalWidth() const override;
    int LogicalHeight() const override;
    int ImageWidth() const override;
    int ImageHeight() const override;
    int OriginX() const override;
    int OriginY() const override;
    int Pages() const override;
    void SetPages(int value) override;
    int PageNo() const override;
    void SetPageNo(int value) override;
    double Scale() const override;
    void SetScale(double value) override;
    // The drawing's size in its units, but no more than 131071.
    int SizeX() const override;
    int SizeY() const override;
    bool ViewScrollBars() const override;
    void SetViewScrollBars(bool value) override;
    void SetViewPopupMenu(QMenu* value) override;
    QCursor TakeoffCursor() const override;
    void SetTakeoffCursor(const QCursor& value) override;
    void InvalidateControl() override;
    QPoint ZoomOrigin() const override { return PictureRectCenter(); }
    QPoint PictureRectCenter() const override;
    QRect PictureRect() const override;
    void SetPictureRect(const QRect& value) override;
    int Rotation() const override;
    void SetRotation(int value) override;
    void SetPanContDisplay(bool value) override;
    void Initialize() override;
    void StatusChange() override;
    void KeyPressed(Qt::KeyboardModifiers Shift) override;
    void ChangeTakeoffCursor(const QCursor&) override { }
    QPoint FindTracePoint(double, double, TColor) override { return QPoint(-1, -1); }
    void ReloadDrawing() override;
    void ResetDrawing() override;
    QPoint GetPoint(const TFPoint& P) const override;
    QPoint PointDrawingToScreen(const TKroRealPoint& inPoint) const override;
    TKroRealPoint PointScreenToDrawing(QPoint InPoint) const override;
    // Refused for CAD drawings: they have no screen zoom of their own.
    void ZoomAtScreen(int OrgX, int OrgY, double newZoom) override;
    void ZoomCenter(double CtrX, double CtrY, double Zoom) override;
    void RestoreToFullSize() override;
    void doRotate(int newRotation, TColor Color) override;
    void setAllTools(TTool newTool, TTool newToolShift, TTool newToolControl, TTool newToolControlShift) override;
    // -1 shows the first view; the picture's centre then lands on client point (OrgX, OrgY).
    void ZoomAt(double OrgX, double OrgY, double newZoom) override;

    // Drags the picture from mouse point (X1, Y1) to (X0, Y0) within the panning area.
    void DoMousePan(int X0, int Y0, int X1, int Y1);

    // The pan window's events: centre the view on a drawing point (none when AHasPoint is false),
    // its resize, and an absolute zoom about the panel's centre.
    void KroCPanPan(const TFPoint& PanOrigin, TSender Sender, bool AHasPoint = true);
    void KroCPanResize(TSender Sender);
    void KroCPanZoom(double AFactor, TSender Sender);

    int PanX = -1;
    int PanY = -1;
    bool Mousing() const { return mousing_; }
    bool MiddleDown() const { return middleDown_; }
    bool Loading() const { return loading_; }

    TOnUpdatePanWindowEventCAD OnUpdatePanWindow;
    TOnChangePanWindowBufferEventCAD OnChangePanBuffer;
    TRotateImageEvent OnRotateImage;

protected:
    void UpdateCursor(Qt::KeyboardModifiers Shift) override;
    void resizeEvent(QResizeEvent* event) override;
    // Painted over the takeoffs while the panel paints: selections and markers of the CAD viewer.
    virtual void PaintOverlay(QPainter&) { }
    void setLoading(bool value) { loading_ = value; }
    void setLoaded(bool value) { loaded_ = value; }

    virtual void KroImageMouseDown(Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y);
    void KroImageMouseMove(Qt::KeyboardModifiers Shift, int X, int Y);
    void KroImageMouseUp(Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y);
    // The cursor number the panel shows: 1785 zoom, 1787 pan, 1788 zoom rectangle, 0 takeoff.
    int cursorNumber() const;

private:
    void bindImage();
    void updatePopup(bool isTakeoffCursor);

    QPointer<TKrosgImage> kroImage_;
    QPainter* canvas_ = nullptr;
    bool mousing_ = false;
    bool middleDown_ = false;
    bool loaded_ = false;
    bool loading_ = false;
    bool takeoffCursorShown_ = true;
};

} // namespace zorvex
