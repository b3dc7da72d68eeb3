#pragma once

#include "takeoff_windows/os_takeoff_machine.h"

#include <QString>

namespace zorvex {

// What the multi-drawing machine asks of its window: the entity modes of the selected viewer,
// the whole-entity takeoff and the size check.
class TKroMultiTakeoffHost {
public:
    virtual ~TKroMultiTakeoffHost() = default;
    // A click takes the entity under the cursor whole (entity selection on a CAD or vector drawing).
    virtual bool EntityTakeoffActive() = 0;
    virtual void TakeoffFromEntity() = 0;
    // Points snap to the nearest entity point.
    virtual bool EntitySnapActive() = 0;
    // The cursor follows entities (entity snap or selection on), and the rubber band may be drawn.
    virtual bool EntityCursorActive() = 0;
    // The nearest entity point to a drawing point, and the entity's type text.
    virtual TKroRealPoint NearestEntityPoint(const TKroRealPoint& P, QString& EntityType) = 0;
    virtual void CheckTakeoffSize() = 0;
    virtual void MagnifierFollows(const TKroRealPoint& /*P*/) { }
    virtual void RepaintViewer() { }
    // The view panels of the takeoff status bar (zoom, then snap) after the base texts are set;
    // the window writes what its viewer adds.
    virtual void ViewStatusPanels(QString& /*ZoomPanel*/, QString& /*SnapPanel*/) { }
};

// The on-screen machine of the multi-drawing window: points snap to entity points first and then
// to the angle or grid; an entity may be taken off whole, point by point as the viewer iterates it.
class TKroMultiTakeoffMachine : public TKroOSTakeoffMachine {
public:
    TKroMultiTakeoffMachine(
        TKroAdvDrawListOS& Engine, TKroDigCtrlHost& Host, TKroOSTakeoffHost& OSHost, TKroMultiTakeoffHost* MultiHost);
    void SetMultiHost(TKroMultiTakeoffHost* Value) { multiHost_ = Value; }

    void AddTakeoffPoint(bool Closing, double X, double Y) override;
    TKroRealPoint SnapCursorPoint(const TKroRealPoint& P) override;
    // The point a click adds: entity point, else angle or grid snap past the first point.
    TKroRealPoint SnapTakeoffPoint(bool Closing, TTabletAction Mode, double X, double Y);

    // An entity's points, as the viewer iterates them.
    void IteratePoint(double X, double Y, bool FirstPoint, bool LastPoint, int PointType);

    // The base panels, then the window's zoom and entity-snap texts.
    void UpdateViewStatus() override;

private:
    void iterateLinePoint(double X, double Y, bool FirstPoint, bool LastPoint, int PointType);

    TKroMultiTakeoffHost* multiHost_ = nullptr;
};

} // namespace zorvex
