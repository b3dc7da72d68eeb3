/*
 * Holds the small rules behind showing and saving drawings as free functions without shared state,
 * so each answer depends on the arguments alone.
 */
#include "drawing_manager/dwg_mgr_viewer_rules.h"

#include <QFileInfo>

#include <algorithm>
#include <cmath>

namespace zorvex {

int DwgMgrMaxZoom(int Width, int Height)
{
    // The larger side decides: 5000 by 3000 gives 262144 / 5000 = 52.4288, stored as 5243. An
    // image without size gives 0.
    const int side = std::max(Width, Height);
    if (side <= 0)
        return 0;
    const double hundredths = std::round(262144.0 / side * 100.0);
    return static_cast<int>(hundredths);
}

int DwgMgrRotationDelta(int StoredRotation, int ViewerRotation)
{
    int d = StoredRotation - ViewerRotation;
    // Keeps the turn from going negative: stored 0 with the viewer at 9000 gives 27000.
    if (d < 0)
        d += 36000;
    if (d > 36000)
        d -= 36000;
    return d;
}

bool DwgMgrDrawingChanged(bool Raster, int Rotation, double Multiplier)
{
    if (Rotation != 0)
        return true;
    // The absolute value makes -1, the automatic size, count as unresized like 1.
    return Raster && std::abs(Multiplier) != 1.0;
}

QString DwgMgrPngName(const QString& FileName)
{
    const QFileInfo info(FileName);
    const QString suffix = info.suffix();
    if (suffix.isEmpty())
        return FileName + QStringLiteral(".png");
    // The dot stays: "plan.tif" becomes "plan.", then "plan.png".
    return FileName.left(FileName.size() - suffix.size()) + QStringLiteral("png");
}

QString DwgMgrAcrobatQuestion(const QString& FileName)
{
    return QStringLiteral("The drawing you have selected (") + FileName
        + QStringLiteral(") was previously opened with Adobe Acrobat. ")
        + QStringLiteral("Opening drawings with Acrobat does not provide vector capablities. ")
        + QStringLiteral("Kelvane recommends opening all PDF's with vector capabilities. ")
        + QStringLiteral("Press Yes to open PDF's with vector capabilities.")
        + QStringLiteral("Press No to continue to use Acrobat to open PDF's.");
}

} // namespace zorvex
