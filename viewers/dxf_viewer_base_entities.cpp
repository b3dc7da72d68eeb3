// Entity snap, selection and iteration of the CAD viewer.
#include "viewers/dxf_viewer_base.h"

#include "foundation/screen_info.h"
#include "platform/cad/cad_entity_points.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace zorvex {

namespace {

using cad::CadEntityKind;

// Half the side of a snap marker at 96 pixels per inch.
constexpr int MarkerHalf = 6;

// Holds the image's navigator in an update for as long as the guard lives: the constructor begins
// it and the destructor ends it, so the two stay paired on every way out of a scope. A null image
// makes the guard do nothing.
class EntityNavUpdate {
public:
    explicit EntityNavUpdate(TKrosgImage* image)
        : nav_(image ? image->Navigator() : nullptr)
    {
        if (nav_)
            nav_->BeginUpdate();
    }
    ~EntityNavUpdate()
    {
        if (nav_)
            nav_->EndUpdate();
    }
    // A copy would call EndUpdate a second time for a single BeginUpdate.
    EntityNavUpdate(const EntityNavUpdate&) = delete;
    EntityNavUpdate& operator=(const EntityNavUpdate&) = delete;

private:
    // Not owned; the navigator has to outlive the guard.
    TKroCustomNav* nav_;
};

// The transform is two-dimensional, so only x and y go through it and z is handed on as it is.
TFPoint mapped(const QTransform& m, double x, double y, double z)
{
    const QPointF p = m.map(QPointF(x, y));
    return TFPoint { p.x(), p.y(), z };
}

// An elevation that is infinite or not a number counts as 0, so it cannot spread into the points
// and texts made from it.
double elevationOf(const cad::CadEntity& e)
{
    return std::isfinite(e.elevation) ? e.elevation : 0;
}

} // namespace

// An index for which getLayer gives no layer counts as hidden. Freezing is not looked at here;
// layerShownAndThawed adds that test.
bool TKroDXFViewer_Base::layerShown(int layer) const
{
    const cad::CadLayer* l = getLayer(layer);
    return l && l->on;
}

bool TKroDXFViewer_Base::layerShownAndThawed(int layer) const
{
    const cad::CadLayer* l = getLayer(layer);
    return l && l->on && !l->frozen;
}

// ----- snap mode -----------------------------------------------------------------------------

void TKroDXFViewer_Base::SetEntitySnap(bool value)
{
    // The base class takes the value first, because UpdateSnapMode reads the switches back instead
    // of getting the value passed.
    TKroCustomDXFViewer::SetEntitySnap(value);
    UpdateSnapMode();
}

void TKroDXFViewer_Base::SetSelectEntityEnable(bool value)
{
    TKroCustomDXFViewer::SetSelectEntityEnable(value);
    UpdateSnapMode();
}

// Entity snap and entity selection share one mask: either switch turns on all kinds of snap
// points, and only with both off does the mask go back to none. Without a drawing nothing is
// changed.
void TKroDXFViewer_Base::UpdateSnapMode()
{
    if (!CADImage())
        return;
    if (EntitySnap() || SelectEntityEnable()) {
        // With the mask already set there is nothing to switch, so turning on the second feature
        // neither opens a navigator update nor reads the screen's resolution again.
        if (snapControl_.Mask == cad::SnapAll)
            return;
        EntityNavUpdate update(KroImage());
        // Half an inch on the screen.
        snapControl_.Distance = ScreenInfo::current().pixelsPerInch / 2;
        snapControl_.Mask = cad::SnapAll;
    } else {
        if (snapControl_.Mask == cad::SnapNone)
            return;
        EntityNavUpdate update(KroImage());
        snapControl_.Mask = cad::SnapNone;
        // Clearing the flag is enough for PaintOverlay and markerRect to treat the marker as gone;
        // its position and kind may stay.
        markerShown_ = false;
    }
}

void TKroDXFViewer_Base::SetTakeoffMode(TViewerTakeoffMode value)
{
    TKroCustomDXFViewer::SetTakeoffMode(value);
    clearSelection();
    // The next perpendicular or parallel snap must not start from a point taken in the previous
    // mode.
    hasReference_ = false;
}

// Builds the index on demand and again once it no longer matches the drawing or its current
// layout, so callers should ask for it here each time instead of using snapIndex_ directly. Gives
// null without a drawing.
const cad::CadSnapIndex* TKroDXFViewer_Base::snapIndex()
{
    const cad::CadDocument* doc = CADImage();
    if (!doc)
        return nullptr;
    if (!snapIndex_.isCurrent(*doc, doc->currentLayout))
        snapIndex_.build(*doc, doc->currentLayout);
    return &snapIndex_;
}

// ----- snap capture --------------------------------------------------------------------------

TFPoint TKroDXFViewer_Base::GetDrawingCoords(int ACoordX, int ACoordY, QString& AUnits)
{
    TKrosgImage* image = KroImage();
    if (!image) {
        AUnits.clear();
        return TFPoint();
    }
    TFPoint point = image->GetDrawingCoords(ACoordX, ACoordY, AUnits);
    const bool snapping = EntitySnap() || SelectEntityEnable();
    // With both switches off, or an empty mask, the plain point is returned below and the last
    // pick, marker and query position stay untouched.
    const cad::CadSnapIndex* index = snapping && snapControl_.Mask != cad::SnapNone ? snapIndex() : nullptr;
    if (!index)
        return point;

    // The index holds the drawing's own coordinates; the view may be turned.
    const QTransform turn = viewTurn();
    const QTransform unturn = turn.inverted();
    const QTransform view = image->Navigator()->ViewTransform();
    // The root of the determinant is the length scale whatever the rotation, and fabs removes the
    // sign a mirrored y axis gives. A view of 4 pixels per unit has a determinant of 16 in size,
    // which gives 4.
    const double pixelsPerUnit = std::sqrt(std::fabs(view.determinant()));
    const QPointF cursor = unturn.map(QPointF(point.X, point.Y));
    cad::SnapQuery query;
    query.x = cursor.x();
    query.y = cursor.y();
    // Turns the pixel distance into drawing units, so the reach on the screen stays the same at
    // every zoom: 48 pixels at 4 pixels per unit are 12 units. A view of scale 0 gets an aperture
    // of 0 instead of a division by zero.
    query.aperture = pixelsPerUnit > 0 ? snapControl_.Distance / pixelsPerUnit : 0;
    query.mask = snapControl_.Mask;
    query.hasReference = hasReference_;
    query.refX = reference_.x();
    query.refY = reference_.y();
    query.hasDirection = hasDirection_;
    query.dirX = direction_.x();
    query.dirY = direction_.y();
    const cad::SnapResult result = index->snap(query);

    // Starts empty, so a query that finds nothing also clears the previous pick when it is stored
    // below.
    TFClosestPoint picked;
    QPointF at = cursor;
    if (result.found) {
        at = QPointF(result.x, result.y);
        picked.Flag = int(result.kind);
        // A result may come without a source; it still gives a point and a kind, but no entity.
        if (const cad::SnapSource* source = index->sourceOf(result)) {
            picked.Entity = source->entity;
            // The left matrix is applied first: from the entity's coordinates to the drawing's,
            // then the turn of the view.
            picked.Matrix = source->toDrawing * turn;
            picked.Layer = source->layer;
            picked.Z = elevationOf(*source->entity);
        }
        // A result without a direction keeps the remembered one, so a line touched earlier can
        // still guide a parallel snap after the cursor has left it. A parallel result does not
        // replace that direction either.
        if (result.kind != cad::SnapKind::Parallel && (result.dirX != 0 || result.dirY != 0)) {
            hasDirection_ = true;
            direction_ = QPointF(result.dirX, result.dirY);
        }
    }
    // With selection alone the entity is picked but the point stays under the cursor; only entity
    // snap moves it.
    if (EntitySnap() && result.found) {
        const QPointF shown = turn.map(at);
        point = TFPoint { shown.x(), shown.y(), picked.Z };
    }
    // X and Y follow the returned point, while Z remains the picked entity's elevation, or 0
    // without an entity.
    picked.X = point.X;
    picked.Y = point.Y;
    closestPoint_ = picked;
    lastQueryAt_ = QPoint(ACoordX, ACoordY);
    // Kept in the drawing's unturned coordinates, together with the client position, so that a
    // click on the same pixel takes exactly the snapped point.
    lastQueryPoint_ = EntitySnap() && result.found ? at : cursor;
    showMarker(EntitySnap() && result.found, turn.map(at), picked.Flag);

    // Acts only when the entity under the cursor changes, which includes moving off one onto empty
    // space. ResetSelectedEntity clears closestPoint_.Entity, so the new pick has to be stored
    // again after it.
    if (closestPoint_.Entity != lastEntity_.Entity && SelectEntityEnable()) {
        ResetSelectedEntity(true);
        closestPoint_ = picked;
        if (picked.Entity) {
            // Drawn by the owner's events in the next paint.
            selectionDrawn_
                = OnDrawSelectedPoint && OnDrawSelectedLine && OnDrawSelectedCurve && layerShown(picked.Layer);
            image->Navigator()->update();
        }
    }
    // PaintOverlay draws the selection from lastEntity_, and the next query compares against it.
    lastEntity_ = closestPoint_;
    return point;
}

void TKroDXFViewer_Base::KroImageMouseDown(Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y)
{
    TKroCustomDXFViewer::KroImageMouseDown(Button, Shift, X, Y);
    // A takeoff click: the point taken is where perpendicular and parallel snaps start from.
    if (Button != Qt::LeftButton || cursorNumber() != 0 || !KroImage())
        return;
    // KroImageMouseDown reuses the point of the last query only if the click is at the same client
    // position; otherwise the reference is worked out from the click itself, without a snap.
    if (lastQueryAt_ == QPoint(X, Y)) {
        reference_ = lastQueryPoint_;
    } else {
        const TKroRealPoint p = PointScreenToDrawing(QPoint(X, Y));
        // PointScreenToDrawing gives turned coordinates, while the reference is compared with the
        // index's unturned ones.
        reference_ = viewTurn().inverted().map(QPointF(p.X, p.Y));
    }
    hasReference_ = true;
}

// Forgets the selected entity, and asks for a repaint only if it was being drawn and the caller
// wants one.
void TKroDXFViewer_Base::ResetSelectedEntity(bool APaint)
{
    if (selectionDrawn_) {
        // Repainting without it takes it off the screen.
        if (APaint && KroImage())
            KroImage()->Navigator()->update();
        selectionDrawn_ = false;
    }
    // An empty last entity makes the next query over the same entity count as a change, so it is
    // highlighted again.
    lastEntity_ = TFClosestPoint();
    // Only the entity pointer goes; the point, layer and matrix of the last pick remain readable.
    closestPoint_.Entity = nullptr;
}

// ----- painting the selection and the snap marker ---------------------------------------------

void TKroDXFViewer_Base::drawSelected(const TFClosestPoint& selection)
{
    // The owner must have bound all three drawing events, whichever of them this entity needs. The
    // layer is tested again because it may have been hidden since the pick.
    if (!selection.Entity || !OnDrawSelectedPoint || !OnDrawSelectedLine || !OnDrawSelectedCurve
        || !layerShown(selection.Layer))
        return;
    const cad::CadEntity& e = *selection.Entity;
    const QTransform& m = selection.Matrix;
    const double z = elevationOf(e);
    // Draws n points as n - 1 lines, plus one from the last to the first if closed. Four closed
    // points give four lines; two give just one, as the closing line would only cover it again.
    auto joined = [&](const std::vector<QPointF>& pts, bool closed) {
        for (size_t i = 0; i + 1 < pts.size(); ++i)
            OnDrawSelectedLine(
                mapped(m, pts[i].x(), pts[i].y(), z), mapped(m, pts[i + 1].x(), pts[i + 1].y(), z), this);
        if (closed && pts.size() > 2)
            OnDrawSelectedLine(
                mapped(m, pts.back().x(), pts.back().y(), z), mapped(m, pts.front().x(), pts.front().y(), z), this);
    };
    auto vertices = [](const std::vector<cad::CadVertex>& v) {
        std::vector<QPointF> pts;
        pts.reserve(v.size());
        for (const cad::CadVertex& p : v)
            pts.emplace_back(p.x, p.y);
        return pts;
    };
    switch (e.kind) {
    case CadEntityKind::Point:
        if (!e.points.empty())
            OnDrawSelectedPoint(mapped(m, e.points[0].x, e.points[0].y, z), this);
        break;
    case CadEntityKind::Line:
        if (e.points.size() >= 2)
            OnDrawSelectedLine(
                mapped(m, e.points[0].x, e.points[0].y, z), mapped(m, e.points[1].x, e.points[1].y, z), this);
        break;
    case CadEntityKind::Arc:
    case CadEntityKind::Circle:
        joined(cad::curvePoints(e), false);
        break;
    case CadEntityKind::Polyline: {
        const size_t n = e.points.size();
        // A closed polyline of 4 vertices has 4 segments, an open one 3. The test for 0 keeps the
        // unsigned n - 1 from wrapping round to a huge count.
        const size_t segments = n == 0 ? 0 : (e.closed ? n : n - 1);
        for (size_t i = 0; i < segments; ++i) {
            const cad::CadVertex& a = e.points[i];
            // The remainder leads the last segment of a closed polyline back to vertex 0.
            const cad::CadVertex& b = e.points[(i + 1) % n];
            const TFPoint p0 = mapped(m, a.x, a.y, z);
            const TFPoint p1 = mapped(m, b.x, b.y, z);
            // A bulge belongs to the segment that starts at its vertex. One that is not finite is
            // drawn as a straight line.
            if (a.bulge != 0 && std::isfinite(a.bulge)) {
                // The middle of the arc is found in the entity's own coordinates, where the bulge
                // applies, and only then mapped. It is passed for both of the curve's inner
                // points.
                const QPointF c = cad::bulgeArcMiddle(QPointF(a.x, a.y), QPointF(b.x, b.y), a.bulge);
                const TFPoint cm = mapped(m, c.x(), c.y(), z);
                OnDrawSelectedCurve(p0, p1, cm, cm, this);
            } else {
                OnDrawSelectedLine(p0, p1, this);
            }
        }
        break;
    }
    case CadEntityKind::Spline: {
        // The curve as drawn; a closed one whose ends do not meet back to its start.
        const bool endsMeet
            = e.points.empty() || (e.points.back().x == e.points.front().x && e.points.back().y == e.points.front().y);
        joined(vertices(e.points), e.closed && !endsMeet);
        break;
    }
    case CadEntityKind::Hatch:
        for (const std::vector<cad::CadVertex>& loop : e.loops)
            joined(vertices(loop), true);
        break;
    // Other kinds can be selected and reported, but nothing is highlighted for them.
    default:
        break;
    }
}

QRect TKroDXFViewer_Base::markerRect() const
{
    if (!markerShown_ || !KroImage())
        return QRect();
    // The half size grows with the resolution, and 2 more pixels leave room for the pen: 6 + 2 = 8
    // at 96 pixels per inch, a square of 17 pixels, and 9 + 2 = 11 at 144.
    const int half = ScreenInfo::current().pixelsPerInch * MarkerHalf / 96 + 2;
    // The marker is kept in drawing coordinates and placed anew each time, so it follows zooming
    // and scrolling.
    const QPoint c = KroImage()->IntGetPoint(TFPoint { markerAt_.x(), markerAt_.y(), 0 });
    return QRect(c.x() - half, c.y() - half, 2 * half + 1, 2 * half + 1);
}

void TKroDXFViewer_Base::showMarker(bool shown, const QPointF& at, int kind)
{
    // A marker that stays hidden needs no repaint wherever the cursor went; one that stays shown
    // needs it only for a new point or kind.
    if (!KroImage() || (shown == markerShown_ && (!shown || (at == markerAt_ && kind == markerKind_))))
        return;
    // The old area has to be taken before the fields change, or the old marker would be left on
    // the screen. A hidden marker gives an empty rectangle, which adds nothing to the union.
    const QRect before = markerRect();
    markerShown_ = shown;
    markerAt_ = at;
    markerKind_ = kind;
    KroImage()->Navigator()->update(before.united(markerRect()));
}

void TKroDXFViewer_Base::PaintOverlay(QPainter& painter)
{
    // Drawn first, so that the snap marker lies on top of the highlighted entity.
    if (selectionDrawn_)
        drawSelected(lastEntity_);
    if (!markerShown_ || !EntitySnap())
        return;
    // The kind of point shows in the marker's shape, as drawing programs mark them.
    const QRect r = markerRect().adjusted(2, 2, -2, -2);
    const QPointF c = QRectF(r).center();
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    // At 96 pixels per inch the marker is 13 pixels wide and 13 / 6 gives a pen of 2; at 192 it is
    // 25 wide and the pen is 4.
    const int width = std::max(2, r.width() / 6);
    // A light halo under the mark keeps it apart from line work of any colour.
    const QColor halo = KroImage()->Navigator()->BackgroundColor();
    // The halo must come first: its pen is 2 pixels wider, so one pixel shows on either side of
    // the mark drawn over it.
    for (const QPen& pen : { QPen(halo, width + 2), QPen(QColor(0xE0, 0x7A, 0x00), width) }) {
        painter.setPen(pen);
        drawMarker(painter, r, c);
    }
    painter.restore();
}

void TKroDXFViewer_Base::drawMarker(QPainter& painter, const QRect& r, const QPointF& c) const
{
    switch (cad::SnapKind(markerKind_)) {
    case cad::SnapKind::End:
        painter.drawRect(r);
        break;
    case cad::SnapKind::Middle: {
        QPolygonF triangle;
        triangle << QPointF(c.x(), r.top()) << QPointF(r.right(), r.bottom()) << QPointF(r.left(), r.bottom());
        painter.drawPolygon(triangle);
        break;
    }
    case cad::SnapKind::Center:
        painter.drawEllipse(r);
        break;
    case cad::SnapKind::Node:
        painter.drawEllipse(r);
        painter.drawLine(r.topLeft(), r.bottomRight());
        painter.drawLine(r.topRight(), r.bottomLeft());
        break;
    case cad::SnapKind::Intersection:
        painter.drawLine(r.topLeft(), r.bottomRight());
        painter.drawLine(r.topRight(), r.bottomLeft());
        break;
    // The outline passes through the centre twice and so forms two boxes, upper left and lower
    // right, that touch there.
    case cad::SnapKind::Insertion: {
        QPainterPath path;
        path.moveTo(r.left(), r.top());
        path.lineTo(c.x(), r.top());
        path.lineTo(c.x(), c.y());
        path.lineTo(r.right(), c.y());
        path.lineTo(r.right(), r.bottom());
        path.lineTo(c.x(), r.bottom());
        path.lineTo(c.x(), c.y());
        path.lineTo(r.left(), c.y());
        path.closeSubpath();
        painter.drawPath(path);
        break;
    }
    // A corner of two long lines with a small square set into it, the usual sign for a right
    // angle.
    case cad::SnapKind::Normal:
        painter.drawLine(r.bottomLeft(), r.bottomRight());
        painter.drawLine(r.bottomLeft(), r.topLeft());
        painter.drawLine(QPointF(r.left(), c.y()), c);
        painter.drawLine(c, QPointF(c.x(), r.bottom()));
        break;
    case cad::SnapKind::Parallel:
        painter.drawLine(QPointF(r.left(), c.y()), QPointF(c.x(), r.top()));
        painter.drawLine(QPointF(c.x(), r.bottom()), QPointF(r.right(), c.y()));
        break;
    case cad::SnapKind::Nearest: {
        QPolygonF glass;
        // The corners are listed crosswise, so the sides cross in the middle and form an
        // hourglass; listed in turn they would give the square of an end point.
        glass << r.topLeft() << r.topRight() << r.bottomLeft() << r.bottomRight();
        painter.drawPolygon(glass);
        break;
    }
    }
}

// ----- the selected entity -------------------------------------------------------------------

int TKroDXFViewer_Base::EntityCount() const
{
    // Counts the points of the selected entity, not the entities of the drawing.
    return closestPoint_.Entity ? cad::entityPointCount(*closestPoint_.Entity) : 0;
}

QString TKroDXFViewer_Base::EntityType() const
{
    const cad::CadEntity* e = closestPoint_.Entity;
    if (!e)
        return QStringLiteral("No Entity Selected");
    QString text;
    // Set for the kinds whose text also names the elevation; it is added after the switch if
    // ShowElevation is on and the entity's layer is visible.
    bool withElevation = false;
    switch (e->kind) {
    case CadEntityKind::Point:
        text = QStringLiteral("Point Entity");
        withElevation = true;
        break;
    case CadEntityKind::Line:
        text = QStringLiteral("Line Entity");
        withElevation = true;
        break;
    case CadEntityKind::Solid:
    case CadEntityKind::Trace:
    case CadEntityKind::Face3D:
        text = QStringLiteral("Solid Entity");
        break;
    case CadEntityKind::Arc:
    case CadEntityKind::Circle:
    case CadEntityKind::Ellipse:
        text = QStringLiteral("Curve Entity");
        withElevation = true;
        break;
    case CadEntityKind::Polyline:
        text = QStringLiteral("PolyLine Entity");
        withElevation = true;
        break;
    case CadEntityKind::Spline:
        text = QStringLiteral("Spline Entity");
        break;
    case CadEntityKind::Insert:
        text = QStringLiteral("Insert Entity");
        break;
    case CadEntityKind::Text:
    case CadEntityKind::MText:
    case CadEntityKind::Attrib:
        text = QStringLiteral("Text Entity");
        break;
    case CadEntityKind::Hatch:
        text = QStringLiteral("Polygon Entity");
        withElevation = true;
        break;
    default:
        text = QStringLiteral("Unknown Entity");
        break;
    }
    // Two decimals after rounding to ten significant digits: a point at 12.5 reads "Point Entity -
    // 12.50" where the decimal separator is a point.
    if (withElevation && ShowElevation && layerShown(closestPoint_.Layer))
        text += QStringLiteral(" - ") + fixedText(closestPoint_.Z, 10, 2);
    return text;
}

double TKroDXFViewer_Base::getSelectedEntityElevation(bool AIsContour) const
{
    const cad::CadEntity* e = closestPoint_.Entity;
    if (!e)
        return 0;
    switch (e->kind) {
    case CadEntityKind::Point:
        return elevationOf(*e);
    case CadEntityKind::Line:
    case CadEntityKind::Polyline:
        // A contour takes the elevation from the entity itself, anything else the one recorded
        // with the pick.
        return AIsContour ? elevationOf(*e) : closestPoint_.Z;
    default:
        return 0;
    }
}

double TKroDXFViewer_Base::getEntityElevation(const cad::CadEntity* AEntity, bool) const
{
    // Flat entities lie at their elevation; inserts place them without lifting them.
    if (!AEntity)
        return 0;
    switch (AEntity->kind) {
    case CadEntityKind::Point:
    case CadEntityKind::Line:
    case CadEntityKind::Arc:
    case CadEntityKind::Circle:
    case CadEntityKind::Polyline:
        return elevationOf(*AEntity);
    default:
        return 0;
    }
}

// Hands the points of the entity in closestPoint_ to the owner, already mapped by its matrix. It
// serves the user's selection as well as EntityIteration, which fills closestPoint_ first. A
// hidden or frozen layer gives no points.
void TKroDXFViewer_Base::IterateEntityPoints()
{
    const cad::CadEntity* e = closestPoint_.Entity;
    if (!OnIteratePoint || !e || !layerShownAndThawed(closestPoint_.Layer))
        return;
    const std::vector<cad::CadTracePoint> points = cad::entityTracePoints(*e, closestPoint_.Matrix);
    for (size_t i = 0; i < points.size(); ++i) {
        const cad::CadTracePoint& p = points[i];
        // The two flags mark the first and last point, so the owner knows where a figure starts
        // and ends; a single point has both set.
        OnIteratePoint(TFPoint { p.x, p.y, p.z }, i == 0, i + 1 == points.size(), p.type, this);
    }
}

void TKroDXFViewer_Base::IterateEntities()
{
    const cad::CadDocument* doc = CADImage();
    if (!doc)
        return;
    // What a frozen insert holds is not drawn: it is offered as refused, whatever its own layer.
    // The walk is depth first, so the insert's parts follow it at greater depths.
    int frozenInsertDepth = -1;
    doc->forEachEntity(doc->currentBlock(), [&](const cad::CadDocument::Visit& v) {
        // With a frozen insert at depth 1, visits at depth 2 and deeper belong to it, and the next
        // at depth 1 or less ends it. This has to be tested before inFrozen is read, or that next
        // entity would be refused too.
        if (frozenInsertDepth >= 0 && v.depth <= frozenInsertDepth)
            frozenInsertDepth = -1;
        const bool inFrozen = frozenInsertDepth >= 0;
        const cad::CadLayer* layer = getLayer(v.layer);
        // Only the outermost frozen insert is remembered. Taking over a nested one at depth 2
        // would end the refusal at its next neighbour, still inside the outer insert.
        if (!inFrozen && layer && layer->frozen && v.entity.kind == CadEntityKind::Insert)
            frozenInsertDepth = v.depth;
        EntityIteration(v, inFrozen);
        return cad::CadDocument::VisitResult::Continue;
    });
}

int TKroDXFViewer_Base::EntityIteration(const cad::CadDocument::Visit& AVisit, bool AInFrozenInsert)
{
    const cad::CadEntity& e = AVisit.entity;
    // This is only the proposal the owner receives. An insert is refused by default because its
    // parts arrive as visits of their own.
    bool useEntity = !AInFrozenInsert && layerShownAndThawed(AVisit.layer) && e.kind != CadEntityKind::Insert
        && e.kind != CadEntityKind::Dimension;
    if (!OnImportEntity)
        return 0;
    // The owner may change useEntity in either direction, so it is read again only after this
    // call.
    OnImportEntity(&e, useEntity, this);
    if (!useEntity)
        return 0;
    // IterateEntityPoints works on closestPoint_, so the visited entity is put there. This
    // replaces the user's selection, and after a walk the last accepted entity remains.
    closestPoint_.Entity = &e;
    // First from the block to the drawing, then the rotation that LoadMatrix prepared, the same
    // order as for a picked entity.
    closestPoint_.Matrix = AVisit.toDrawing * iterationMatrix_;
    closestPoint_.Layer = AVisit.layer;
    closestPoint_.Z = elevationOf(e);
    IterateEntityPoints();
    if (OnAfterImportEntity)
        OnAfterImportEntity(&e, -1, this);
    return 0;
}

} // namespace zorvex
