/*
 * Finds the entity point nearest the mouse on a layered PDF page and keeps the selection built on
 * it. RebuildSnapMatrix enumerates the visible layers, and addEntity files their points in a grid
 * by screen pixel. GetDrawingCoords looks the mouse position up in that grid, loads the entity
 * found into closestPt_ and moves the highlight, which lastEntity_ remembers. SetWorkingEntity and
 * AddSelectedPath then take the snapped entity into workingEntity_, whose points
 * IterateEntityPoints hands to the owner.
 */
#include "viewers/vector_viewer_base.h"

#include "foundation/screen_info.h"

#include <QGuiApplication>

#include <cmath>

// Snapping to the entity points of layered PDF pages, and the selection built on it.
namespace zorvex {

namespace {
// Curve2 and Curve3 points steer a curve that ends at its Curve4 point. They need not lie on the
// drawn line, so they are no snap targets.
bool isControlPoint(TKroEntityPointType type)
{
    return type == ept_Curve2 || type == ept_Curve3;
}
} // namespace

void TKroVectorViewer_Base::RebuildSnapMatrix()
{
    TKroVectorImage* image = VectorImage();
    // getting_ keeps a rebuild from starting inside another one, which would resize the grid while
    // it is being filled.
    if (getting_ || !image || !image->QuickPDF() || !image->IsVector())
        return;
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    getting_ = true;
    // The destructor does the closing work however the function ends. The callback captures the
    // viewer, so it is taken off the image once the enumeration is over.
    struct Finish {
        TKroVectorViewer_Base& viewer;
        TKroVectorImage& image;
        ~Finish()
        {
            image.SetOnEnumerateEntity(nullptr);
            viewer.getting_ = false;
            viewer.snapMatrix_.SetValid(true);
            QGuiApplication::restoreOverrideCursor();
        }
    } finish { *this, *image };
    // A viewer without width or height has an empty grid.
    snapMatrix_.Resize(std::max(0, width() - 1), std::max(0, height() - 1));
    // Half an inch of screen, whatever screen the viewer is on now.
    snapMatrix_.SetFindRadius(ScreenInfo::current().pixelsPerInch / 2);
    // A false result is ignored, and entitySet_ then keeps the kinds of the previous rebuild.
    SnapEntitySet(SelectEntity, TakeoffMode(), entitySet_);
    // Page() counts from 1 and the layer calls from 0; the maximum keeps a page number of 0 from
    // becoming -1.
    const int page = std::max(0, image->Page() - 1);
    image->SetOnEnumerateEntity([this](const TKroPDFEntity& entity, TSender) { addEntity(entity); });
    const int layers = GetPageLayerCount(page);
    for (int i = 0; i < layers; ++i) {
        if (image->getLayerVisible(GetPageLayerOCG(page, i)))
            image->IterateEntities(GetPageLayerLayer(page, i));
    }
}

void TKroVectorViewer_Base::addEntity(const TKroPDFEntity& theEntity)
{
    if (!entitySetHas(entitySet_, theEntity.FEntityType) || theEntity.FEntityNumber < 0)
        return;
    const int w = width();
    const int h = height();
    for (const TKroEntityPoint& p : theEntity.fPath) {
        if (isControlPoint(p.PointType) || !std::isfinite(p.Point.X) || !std::isfinite(p.Point.Y))
            continue;
        // Far off points would saturate on their way to pixels.
        const double sx = (p.Point.X - pictureRect_.Left) * zoom_ + destRect_.Left;
        const double sy = (p.Point.Y - pictureRect_.Top) * zoom_ + destRect_.Top;
        // The two pixel margin leaves points at the edge to the exact test on whole pixels below.
        // The negated form also drops a NaN, for which each comparison is false.
        if (!(sx > -2.0 && sx < w + 2.0 && sy > -2.0 && sy < h + 2.0))
            continue;
        const QPoint s = PointDrawingToScreen(p.Point);
        if (s.x() >= 0 && s.x() < w && s.y() >= 0 && s.y() < h)
            snapMatrix_.setMatrixEntry(
                s.x(), s.y(), TKroSnapMatrixEntry { theEntity.FLayer, theEntity.FEntityNumber, p.Point });
    }
}

TFPoint TKroVectorViewer_Base::GetDrawingCoords(int ACoordX, int ACoordY, QString& AUnits)
{
    AUnits.clear();
    // A grid of an older view would snap to what was under the mouse then: rebuild it first, or
    // do not snap.
    if (!snapMatrix_.Valid())
        RebuildSnapMatrix();
    // The unsnapped position is the result when nothing is in reach, and also the point from which
    // the entity's own points are measured.
    const TKroRealPoint D = PointScreenToDrawing(QPoint(ACoordX, ACoordY));
    TFPoint result { D.X, D.Y, 0 };
    const TKroSnapMatrixEntry entry
        = snapMatrix_.Valid() ? snapMatrix_.FindClosest(ACoordX, ACoordY) : TKroSnapMatrixEntry {};
    TKroVectorImage* image = VectorImage();
    if (entry.Layer == -1 || !image || !image->QuickPDF()) {
        closestPt_.Entity.FEntityNumber = -1;
    } else {
        closestPt_.X = entry.DrawingPoint.X;
        closestPt_.Y = entry.DrawingPoint.Y;
        TKroPDFEntity entity;
        if (image->QuickPDF()->GetEntity(entry.Layer, entry.EntityNo, entity)) {
            // A best of -1 means no point measured yet. The strict comparison keeps the first of
            // equal points: distances 5, 3, 3 select index 1.
            int nearest = 0;
            double best = -1;
            for (std::size_t i = 0; i < entity.fPath.size(); ++i) {
                const TKroEntityPoint& p = entity.fPath[i];
                if (isControlPoint(p.PointType))
                    continue;
                const double d = RealPointDistance(p.Point, D);
                if (best < 0 || d < best) {
                    best = d;
                    nearest = static_cast<int>(i);
                }
            }
            entity.FSelectedPoint = nearest;
            closestPt_.Entity = std::move(entity);
            result = TFPoint { entry.DrawingPoint.X, entry.DrawingPoint.Y, 0 };
        } else {
            closestPt_.Entity.FEntityNumber = -1;
        }
    }
    const TKroPDFEntity& snapped = closestPt_.Entity;
    // In point mode a move to another point of the same entity also counts as a change, since just
    // that point is highlighted.
    if (lastEntity_.FEntityNumber != snapped.FEntityNumber
        || (TakeoffMode() == tm_Point && lastEntity_.FSelectedPoint != snapped.FSelectedPoint)) {
        // The old entity goes to the draw handlers a second time before the new one goes there
        // first, so handlers that toggle their drawing end up showing the new one. If nothing was
        // snapped, the number is -1 and the second call draws nothing.
        if (lastEntity_.FEntityNumber >= 0) {
            DrawSelectedEntity(lastEntity_);
            forgetHighlight();
        }
        if (SelectEntityEnable()) {
            lastEntity_ = snapped;
            DrawSelectedEntity(lastEntity_);
        }
    }
    return result;
}

void TKroVectorViewer_Base::DrawSelectedEntity(const TKroPDFEntity& theEntity)
{
    // All three handlers must be set, even for an entity made of points alone; with one missing
    // nothing is drawn.
    if (!OnDrawSelectedPoint || !OnDrawSelectedLine || !OnDrawSelectedCurve || theEntity.FEntityNumber < 0)
        return;
    auto fp = [](const TKroRealPoint& p) { return TFPoint { p.X, p.Y, 0 }; };
    const TKroObjPointArray& path = theEntity.fPath;
    if (TakeoffMode() == tm_Point) {
        const int i = theEntity.FSelectedPoint;
        if (i >= 0 && i < static_cast<int>(path.size()))
            OnDrawSelectedPoint(fp(path[static_cast<std::size_t>(i)].Point), this);
        return;
    }
    // current is the pen position: a move sets it, and line and curve ends carry it on. Move A,
    // Curve2 B, Curve3 C, Curve4 D gives one curve from A to D with B and C as its control points.
    TFPoint current;
    TFPoint a0;
    TFPoint a1;
    for (const TKroEntityPoint& p : path) {
        if (theEntity.FEntityType == pde_Point) {
            OnDrawSelectedPoint(fp(p.Point), this);
            continue;
        }
        switch (p.PointType) {
        case ept_Move:
            current = fp(p.Point);
            break;
        case ept_Line:
            OnDrawSelectedLine(current, fp(p.Point), this);
            current = fp(p.Point);
            break;
        case ept_Curve2:
            a0 = fp(p.Point);
            break;
        case ept_Curve3:
            a1 = fp(p.Point);
            break;
        case ept_Curve4:
            OnDrawSelectedCurve(current, fp(p.Point), a0, a1, this);
            current = fp(p.Point);
            break;
        default:
            break;
        }
    }
}

void TKroVectorViewer_Base::IterateEntityPoints()
{
    if (workingEntity_.FEntityNumber < 0 || !OnIteratePoint)
        return;
    const TKroObjPointArray& path = workingEntity_.fPath;
    if (path.empty())
        return;
    auto fp = [](const TKroRealPoint& p) { return TFPoint { p.X, p.Y, 0 }; };
    // The two flags mark the first and the last point: three points give true/false, false/false,
    // false/true, and a single point gets true for both. Kinds not listed here report nothing.
    switch (workingEntity_.FEntityType) {
    case pde_Point:
        OnIteratePoint(fp(path.front().Point), true, true, path.front().PointType, this);
        break;
    case pde_Line:
    case pde_PolyLine:
    case pde_Polygon:
        if (TakeoffMode() == tm_Point) {
            const int i = workingEntity_.FSelectedPoint;
            if (i >= 0 && i < static_cast<int>(path.size()))
                OnIteratePoint(fp(path[static_cast<std::size_t>(i)].Point), true, true,
                    path[static_cast<std::size_t>(i)].PointType, this);
        } else {
            for (std::size_t i = 0; i < path.size(); ++i)
                OnIteratePoint(fp(path[i].Point), i == 0, i + 1 == path.size(), path[i].PointType, this);
        }
        break;
    default:
        break;
    }
}

void TKroVectorViewer_Base::ResetSelectedEntity(bool APaint)
{
    if (closestPt_.Entity.FEntityNumber < 0)
        return;
    // Drawing comes before the number is cleared, because DrawSelectedEntity ignores an entity
    // with a negative number.
    if (APaint)
        DrawSelectedEntity(closestPt_.Entity);
    closestPt_.Entity.FEntityNumber = -1;
    forgetHighlight();
}

void TKroVectorViewer_Base::SetWorkingEntity()
{
    // Keeps the snapped entity apart from closestPt_, which the next GetDrawingCoords overwrites.
    workingEntity_ = closestPt_.Entity;
}

void TKroVectorViewer_Base::AddSelectedPath()
{
    JoinEntityPaths(workingEntity_.fPath, closestPt_.Entity.fPath);
}

void TKroVectorViewer_Base::SetFirstEntity(int value)
{
    // A new first entity starts a new selection, so the numbers gathered by NextEntity are
    // dropped.
    firstEntity_ = value;
    entityList_.clear();
    forgetHighlight();
}

void TKroVectorViewer_Base::SetLastEntity(const TKroPDFEntity& value)
{
    lastEntity_ = value;
    entityList_.clear();
}

void TKroVectorViewer_Base::NextEntity(int Value)
{
    entityList_.push_back(Value);
    forgetHighlight();
}

void TKroVectorViewer_Base::ResetEntitySelection()
{
    entityList_.clear();
    firstEntity_ = -1;
    forgetHighlight();
}

} // namespace zorvex
