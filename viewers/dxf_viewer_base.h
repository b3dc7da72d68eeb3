#pragma once

#include "foundation/form_styler.h"
#include "platform/cad/cad_snap.h"
#include "viewers/custom_dxf_viewer.h"

#include <QPointer>
#include <QTransform>

#include <memory>
#include <optional>
#include <vector>

namespace zorvex {

namespace cad {
class CadRenderer;
}

using TOnHandleFeet = std::function<void(double AInput, double& AOutput, TSender Sender)>;
// The owner accepts or refuses one entity while IterateEntities walks the layout.
using TOnImportEntity = std::function<void(const cad::CadEntity* AEntity, bool& UseEntity, TSender Sender)>;
// After an accepted entity's points were iterated; AIndex is always -1.
using TOnAfterImportEntity = std::function<void(const cad::CadEntity* AEntity, int AIndex, TSender Sender)>;

// An external reference of a drawing and whether it was found.
struct TXRefInfo {
    QString FileName;
    QString Path;
    bool Loaded = false;
};
using TXRefCollection = std::vector<TXRefInfo>;

// The entity and point picked by the last selection or snap. Matrix maps the entity's own
// coordinates to the viewer's drawing coordinates; Flag is the kind of snap; Layer the layer the
// entity is drawn on (layer "0" inside a block takes the insert's).
struct TFClosestPoint {
    const cad::CadEntity* Entity = nullptr;
    QTransform Matrix;
    int Flag = 0;
    int Layer = -1;
    double X = 0;
    double Y = 0;
    double Z = 0;
    TFPoint ptReal() const { return TFPoint { X, Y, Z }; }
};

// What snapping the viewer does: the kinds of points and how near, in screen pixels.
struct TKroSnapControl {
    cad::SnapMask Mask = cad::SnapNone;
    int Distance = 0;
};

// The CAD viewer: shows a CAD drawing the open dialog or the drawing cache loaded, as a file and
// page, with its layers (visibility, freezing, entity counts), layouts, display switches and a
// drawing-information text; snaps the cursor to the drawing's points, selects the entity under it
// and has the owner draw it highlighted, and walks the layout's entities with the owner.
class TKroDXFViewer_Base : public TKroCustomDXFViewer {
    Q_OBJECT
public:
    explicit TKroDXFViewer_Base(QWidget* parent = nullptr);
    ~TKroDXFViewer_Base() override;

    // Shows page APage of a drawing the caller keeps loaded. The same file, page and drawing again
    // does nothing; no drawing leaves the viewer empty. The first view is the owner's to choose.
    void SetFileNamePaged(const QString& AFileName, int APage, std::shared_ptr<cad::CadDocument> ACADGraphic);

    std::shared_ptr<cad::CadDocument> CADGraphic() const;
    cad::CadDocument* CADImage() const;

    // Layers by position in the drawing's layer list.
    int LayerCount() const override;
    QString getLayerName(int Index) const override;
    bool getLayerVisible(int Index) const override;
    void setLayerVisible(int Index, bool value) override;
    TColor getLayerColor(int Index) const override;
    bool getHasEntities(int ALayer) const override;
    // Applies a visibility string ("1" shown); a short one is first extended with "1" to one more
    // character than there are layers and handed back.
    void UpdateLayersVisible(QString& AVisibility) override;
    const cad::CadLayer* getLayer(int Index) const;
    int getLayerIndex(const cad::CadLayer* ALayer) const;
    bool getIsFrozen(int Index) const;
    void FreezeLayer(int ALayer, bool AFreeze);
    // "1" frozen, "0" thawed; a short string is extended with "0". Redraws only on a change.
    void FreezeLayers(QString ALayersFrozen);
    QString CreateFrozenLayerString() const;
    bool LayerChangeInhibit() const { return layerChangeInhibit_; }
    void SetLayerChangeInhibit(bool value);
    // Shows layer changes: the extents again and the current layout redrawn.
    void UpdateLayout();
    // Entities per layer of the current layout with its inserts opened.
    const std::vector<int>& EntitiesByLayer() const { return entitiesByLayer_; }

    // Layouts.
    int LayoutCount() const override;
    int DefaultLayoutIndex() const override;
    const cad::CadLayout* getLayouts(int Index) const override;
    const cad::CadLayout* CurrentLayout() const override;
    void ChangeLayout(const cad::CadLayout* newLayout) override;

    // Display.
    bool DisplayColor() const override;
    void SetDisplayColor(bool value) override;
    bool DisplayWeighted() const override;
    void SetDisplayWeighted(bool value) override;
    bool DisplayWhiteBackground() const;
    void SetDisplayWhiteBackground(bool value);
    bool EnableHatches() const;
    void SetEnableHatches(bool value);
    bool CustomDraw() const;
    void SetCustomDraw(bool value);
    int DpiX() const override { return 100; }
    void SetDpiX(int) override { }
    int DpiY() const override { return 100; }
    void SetDpiY(int) override { }
    double FitScale() const override { return 1; }
    TFRect DrawingRectangle() const override;
    TKroRealPoint DrawingExtents() const override;
    TKroRealPoint DrawingOrigin() const override;
    QPoint ViewerSize() const override;
    void SetPaintInhibit(bool value) override;
    void InvalidateControl() override;
    void Invalidate();
    void BeginUpdate() override;
    void EndUpdate() override;
    void DrawRect(QPainter& theCanvas, const TFRect& SourceRect, const QRect& DestRect, bool Rotated) override;
    void SetRotation(int value) override;
    void ResetDrawing() override;

    // Entities of the current layout: its own and those of the blocks its inserts place.
    int EntitiesCount() const;
    void DoAutoScroll(TKroScrollMode AScrollMode) override;
    // Only DWG drawings name external references; a DXF drawing's list is empty.
    const TXRefCollection& ExternalReferences();
    QString XRefSearchPaths() const;
    QString DrawingInfo() override;
    // The matrix that turns the drawing's points with the view, by the rotation.
    void LoadMatrix();
    const QTransform& IterationMatrix() const { return iterationMatrix_; }

    // Entity snap and selection.
    void SetEntitySnap(bool value) override;
    void SetSelectEntityEnable(bool value) override;
    void SetTakeoffMode(TViewerTakeoffMode value) override;
    const TKroSnapControl& SnapControl() const { return snapControl_; }
    // The drawing point under a client point; with snapping or selection on, the entity there is
    // picked, and with snapping on the point is the one snapped to.
    TFPoint GetDrawingCoords(int ACoordX, int ACoordY, QString& AUnits) override;
    void SetClosestEntity(const cad::CadEntity* AEntity) { closestPoint_.Entity = AEntity; }
    void ResetSelectedEntity(bool APaint) override;
    const TFClosestPoint& ClosestPoint() const { return closestPoint_; }
    // The drawing point the snap marker shows, none while it is hidden.
    std::optional<QPointF> SnapMarker() const
    {
        return markerShown_ ? std::optional<QPointF>(markerAt_) : std::nullopt;
    }
    const cad::CadEntity* SelectedEntity() const { return closestPoint_.Entity; }
    const TFClosestPoint& LastEntity() const { return lastEntity_; }
    int EntityCount() const override;
    QString EntityType() const override;
    double getSelectedEntityElevation(bool AIsContour) const;
    double getEntityElevation(const cad::CadEntity* AEntity, bool AIsContour) const;
    // Walks the current layout's entities with the owner's import events. Every entity is offered;
    // one on a hidden or frozen layer, or inside a frozen insert, comes with UseEntity already
    // false, and the owner may still take it.
    void IterateEntities();
    int EntityIteration(const cad::CadDocument::Visit& AVisit, bool AInFrozenInsert = false);
    void IterateEntityPoints() override;
    bool ShowElevation = true;

    TAdvFormStyler* FormStyler() const { return formStyler_; }
    virtual void SetFormStyler(TAdvFormStyler* value) { formStyler_ = value; }

    TNotifyEvent OnEntityCountChange; // can be bound; not raised
    TOnHandleFeet OnHandleFeet; // can be bound; not raised
    TOnImportEntity OnImportEntity;
    TOnAfterImportEntity OnAfterImportEntity;

protected:
    // Counts the current layout's entities per layer.
    virtual void CountLayerEntities();
    void PaintOverlay(QPainter& painter) override;
    void KroImageMouseDown(Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y) override;

private:
    // Used by both of the viewer's sources and defined in dxf_viewer_base.cpp: the view's turn,
    // clearing the selection, and a number as a person reads it (fixed with `digits` decimals after
    // rounding to `precision` significant digits, in the user's decimal separator).
    QTransform viewTurn() const;
    void clearSelection();
    static QString fixedText(double value, int precision, int digits);

    // Entity snap, selection and marker; defined in dxf_viewer_base_entities.cpp.
    void UpdateSnapMode();
    const cad::CadSnapIndex* snapIndex();
    bool layerShown(int layer) const;
    bool layerShownAndThawed(int layer) const;
    void drawSelected(const TFClosestPoint& selection);
    void showMarker(bool shown, const QPointF& at, int kind);
    void drawMarker(QPainter& painter, const QRect& r, const QPointF& c) const;
    QRect markerRect() const;

    std::shared_ptr<cad::CadDocument> sourceGraphic_;
    QString recordedFileName_;
    bool displayWeighted_ = true;
    bool layerChangeInhibit_ = false;
    bool customDraw_ = false;
    QPointer<TAdvFormStyler> formStyler_;
    TXRefCollection xRefCollection_;
    std::vector<int> entitiesByLayer_;
    QTransform iterationMatrix_;
    std::unique_ptr<cad::CadRenderer> rectRenderer_;
    const cad::CadDocument* rectRendererDoc_ = nullptr;

    TKroSnapControl snapControl_;
    cad::CadSnapIndex snapIndex_;
    TFClosestPoint closestPoint_;
    TFClosestPoint lastEntity_;
    bool selectionDrawn_ = false;
    // The last point taken and the direction of the last line touched, for perpendicular and
    // parallel snaps.
    bool hasReference_ = false;
    QPointF reference_;
    bool hasDirection_ = false;
    QPointF direction_;
    QPoint lastQueryAt_ { -1, -1 };
    QPointF lastQueryPoint_;
    bool markerShown_ = false;
    QPointF markerAt_;
    int markerKind_ = 0;
};

} // namespace zorvex
