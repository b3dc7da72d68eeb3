#pragma once

#include "foundation/form_styler.h"
#include "viewers/lead_viewer.h"
#include "viewers/pdf_entity.h"
#include "viewers/snap_matrix.h"
#include "viewers/vector_image.h"

#include <QPointer>

#include <vector>

class QTimer;

namespace zorvex {

class eVectorViewerException : public Exception {
public:
    using Exception::Exception;
};

// The last snap result: the entity point and its entity (number -1: none).
struct TPDFClosestPoint {
    double X = 0;
    double Y = 0;
    TKroPDFEntity Entity;
};

// The entity kinds that snap for a SelectEntity value and takeoff mode; false for a SelectEntity
// value that chooses none (the viewer then keeps the set it had).
bool SnapEntitySet(int SelectEntity, TViewerTakeoffMode TakeoffMode, TKroPDFEntitySet& Set);

// The viewer of PDF pages and raster drawings: zoom and pan on the raster viewer's rectangles,
// wheel zoom gathered over 200 ms, automatic scrolling, the PDF's optional-content layers, and
// on layered pages snapping to entity points within half an inch of screen and selection of
// whole entities (highlights drawn by the owner).
class TKroVectorViewer_Base : public TKroLEADViewer {
    Q_OBJECT
public:
    explicit TKroVectorViewer_Base(QWidget* parent = nullptr);
    ~TKroVectorViewer_Base() override;

    TKroVectorImage* VectorImage() const;

    // The primitives of the raster viewer.
    void DragPan(int X, int Y, int FromX, int FromY) override;
    void PaintView(QPainter& painter) override;
    void ScrollBy(int DX, int DY, bool ResetBars) override;
    void ZoomToBand() override;

    bool SupportsEntitySnap() const override;
    bool SupportsZoomRectangle() const override { return true; }
    bool EntitySnap() const override;
    void SetTakeoffMode(TViewerTakeoffMode value) override;
    QString DrawingInfo() override;
    QString EntityType() const override;
    double FitScale() const override;
    void SetPageNo(int value) override;
    void InvalidateControl() override;
    QPoint ZoomOrigin() const override;
    int LayerCount() const override;
    QString getLayerName(int Index) const override;
    bool getLayerVisible(int Layer) const override;
    void setLayerVisible(int Layer, bool value) override;
    int EntityCount() const override;
    bool getHasEntities(int ALayer) const override;
    TColor getLayerColor(int Layer) const override;
    void RestoreToFullSize() override;
    void StatusChange() override;
    using TKroCustomViewer::ZoomAt;
    void ZoomAt(double OrgX, double OrgY, double newZoom) override { ZoomAt(OrgX, OrgY, newZoom, false); }
    void ZoomAtScreen(int OrgX, int OrgY, double newZoom) override;
    void ZoomCenter(double CtrX, double CtrY, double Zoom) override;
    void ZoomCenterScreen(int CtrX, int CtrY, double Zoom) override;
    void DoAutoScroll(TKroScrollMode AScrollMode) override;
    TFPoint GetDrawingCoords(int ACoordX, int ACoordY, QString& AUnits) override;
    void IterateEntityPoints() override;
    void ResetSelectedEntity(bool APaint) override;
    // Character i (from 1) of the text is order item i: "1" visible, anything else hidden; the
    // text is padded with "1" to LayerCount + 1 characters.
    void UpdateLayersVisible(QString& AVisibility) override;

    virtual void ZoomAt(double OrgX, double OrgY, double newZoom, bool ANoCursor);
    void ZoomFinish(const TKroRealPoint& ANewCenter, double AZoom, bool AIsPan, bool AScrollBars, bool ANoCursor);
    void Zoom100(double AZoom);
    void ZoomProjectRect(const TFRect& AProjRect);
    void PanTo(const TKroRealPoint& ANewCenter);
    void WheelUp(QPoint MousePos);
    void WheelDown(QPoint MousePos);
    void DeleteDrawing(const QString& AFileName, int APage);
    int GetPageLayerCount(int APage) const;
    int GetPageLayerLayer(int APage, int ALayer) const;
    QString GetPageLayerName(int APage, int ALayer) const;
    int GetPageLayerOCG(int APage, int ALayer) const;
    int GetPDFOCGItemID(int Layer) const;

    bool EnableResizeTimer() const { return enableResizeTimer_; }
    void SetEnableResizeTimer(bool value) { enableResizeTimer_ = value; }
    bool Zooming() const { return zooming_; }
    bool HasLayers() const;
    bool IsVector() const;
    int PDFDocument() const;
    void SetPDFDocument(int value);
    bool PDFPaintInhibit() const;
    void SetPDFPaintInhibit(bool value);
    TAdvFormStyler* FormStyler() const { return formStyler_; }
    void SetFormStyler(TAdvFormStyler* value) { formStyler_ = value; }
    QPoint WheelMousePos() const { return wheelMousePos_; }
    int WheelCount() const { return wheelCount_; }
    QTimer* WheelTimer() const { return wheelTimer_; }
    QTimer* PanZoomTimer() const { return timPanZoom_; }

    // The rectangle aspect fix every rectangle zoom applies: the width follows the height and the
    // picture's aspect, about three quarters of the error at a time.
    static void AspectFix(TRect& R, const TRect& PictureRect);

    // Snapping and selection.
    TKroSnapMatrix& SnapMatrix() { return snapMatrix_; }
    const TKroSnapMatrix& SnapMatrix() const { return snapMatrix_; }
    bool SnapMatrixValid() const { return snapMatrix_.Valid(); }
    void SetSnapMatrixValid(bool value) { snapMatrix_.SetValid(value); }
    // Rebuilds the snap grid from the visible layers of the current view.
    void RebuildSnapMatrix();
    TKroPDFEntity SelectedEntity() const { return closestPt_.Entity; }
    const TPDFClosestPoint& ClosestPoint() const { return closestPt_; }
    TKroPDFEntitySet EntitySet() const { return entitySet_; }
    int FirstEntity() const { return firstEntity_; }
    void SetFirstEntity(int value);
    const TKroPDFEntity& LastEntity() const { return lastEntity_; }
    void SetLastEntity(const TKroPDFEntity& value);
    void NextEntity(int Value);
    void ResetEntitySelection();
    void DrawSelectedEntity(const TKroPDFEntity& theEntity);
    void SetWorkingEntity();
    void AddSelectedPath();
    const TKroPDFEntity& WorkingEntity() const { return workingEntity_; }

protected:
    void wheelTimerTick();
    void panZoomTimerTick();
    void addEntity(const TKroPDFEntity& theEntity);
    // Forgets the highlighted entity so that the next snap draws it anew.
    void forgetHighlight() { lastEntity_.FEntityNumber = -1; }
    void bandZoomFinish(double f, const TKroRealPoint& D);
    // While a zoom entry point runs.
    struct ZoomingScope {
        bool& flag;
        explicit ZoomingScope(bool& f)
            : flag(f)
        {
            flag = true;
        }
        ~ZoomingScope() { flag = false; }
    };
    double clampToMax(double z) const;

private:
    QPointer<TAdvFormStyler> formStyler_;
    QTimer* wheelTimer_ = nullptr;
    QTimer* timPanZoom_ = nullptr;
    bool enableResizeTimer_ = false;
    bool zooming_ = false;
    QPoint wheelMousePos_ { -1, -1 };
    int wheelCount_ = 0;

    TPDFClosestPoint closestPt_;
    TKroPDFEntitySet entitySet_ = 0;
    bool getting_ = false;
    int firstEntity_ = -1;
    TKroPDFEntity lastEntity_;
    std::vector<int> entityList_;
    TKroPDFEntity workingEntity_;
    TKroSnapMatrix snapMatrix_;
};

} // namespace zorvex
