/*
 * Closes the current subpath of a recorded path and notes, depending on the model, that the path
 * is also wanted for clipping.
 */
#include "viewers/pdf_parse_picasso.h"

namespace zorvex {

void TPDFParsePicasso::ClosePath()
{
    if (FPath.empty())
        return;
    // Falls back to the first point when lastMove_ lies past the end.
    const std::size_t move = lastMove_ < FPath.size() ? lastMove_ : 0;
    const TKroRealPoint start = FPath[move].Point;
    if (!(FPath.back().Point == start))
        FPath.push_back({ start, ept_Line });
}

void TPDFParsePicasso::SetClippingPath(std::uint8_t FillMode)
{
    FFillMode = FillMode;
    if (FModel == 2) {
        FIsClippingPath = true;
        FNeedClipRegion = true;
    } else if (FModel == 4 || FModel == 5) {
        FIsClippingPath = true;
    }
}

} // namespace zorvex
