// Arbitrary drawing-entry values (viewer type, file kind, resolution, size, multiplier, zoom,
// page, cursor position) through the multi-drawing window's loading and input decisions, without
// any file: nothing crashes or divides by zero, and every answer is one the window can act on.
#include "takeoff_windows/takeoff_multi_rules.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

using namespace zorvex;

// Uses abort instead of assert, so the checks also work in builds that define NDEBUG.
void require(bool condition)
{
    if (!condition)
        std::abort();
}

// Copies the next bytes into a T and moves data and size past them. When fewer bytes are left than
// T needs, the rest stays zero, so a short input still gives a value for every field. memcpy
// avoids alignment trouble, and a double can come out as any bit pattern, NaN and infinity
// included.
template <typename T> T take(const uint8_t*& data, size_t& size)
{
    T v {};
    const size_t n = size < sizeof(T) ? size : sizeof(T);
    std::memcpy(&v, data, n);
    data += n;
    size -= n;
    return v;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The fields are read in a fixed order. Moving, adding or resizing one changes what the bytes
    // of existing inputs mean.
    const int viewerType = take<int32_t>(data, size);
    const auto kind = static_cast<TzxFileType>(take<uint8_t>(data, size) % 5);
    const uint8_t flags = take<uint8_t>(data, size);
    const int dpiX = take<int32_t>(data, size);
    const int dpiY = take<int32_t>(data, size);
    const int sizeX = take<int32_t>(data, size);
    const int sizeY = take<int32_t>(data, size);
    const double multiplier = take<double>(data, size);
    const double zoom = take<double>(data, size);
    const int page = take<int32_t>(data, size);
    const int bitmapRes = take<int32_t>(data, size);
    const int x = take<int32_t>(data, size);
    const int y = take<int32_t>(data, size);
    const uint8_t mode = take<uint8_t>(data, size);
    const int points = take<int32_t>(data, size);
    const uint32_t length = take<uint32_t>(data, size);

    // Each bit of flags is its own switch: 1 and 2 here, 4 to 128 in the calls below. Bit 1 is
    // used again for AnnotationZoom.
    const bool useVector = flags & 1;
    const bool useAcrobat = flags & 2;
    const TKroLoader fresh = LoaderForNewFile(kind, useVector, useAcrobat);
    require(fresh != TKroLoader::UnexpectedType);
    require((fresh == TKroLoader::None) == (kind == zxft_Unknown));
    const TKroLoader stored = LoaderForEntry(viewerType, kind);
    // A stored entry may give UnexpectedType, which is an answer the window can report, but never
    // None.
    require(stored != TKroLoader::None);
    const TKroViewerType def = ViewerTypeForDefaultEntry(kind, useVector, useAcrobat);
    require(def == tv_Default || LoaderForEntry(def, kind) != TKroLoader::UnexpectedType);
    require(ViewerTypeForFileKind(kind, flags & 4) >= tv_Default);

    const QString blank = BlankSheetName(dpiX, dpiY, sizeX, sizeY);
    // The prefix has 6 characters and the extension 4, so a length of 11 leaves exactly one
    // character between them.
    require(blank.startsWith(QStringLiteral("blank_")) && blank.endsWith(QStringLiteral(".tif")) && blank.size() == 11);

    const double maxZoom = MaxZoomForBitmap(sizeX, sizeY);
    // A NaN fails this too, since its comparisons are false.
    require(maxZoom >= 0 && maxZoom <= 400);

    const TKroRasterResize r = RasterResizeFor(flags & 8, flags & 16, multiplier, kind == zxft_PDF, dpiX, bitmapRes);
    if (r.How == TKroRasterResize::Resize)
        require(std::isfinite(r.Multiplier) && r.Multiplier > 0);
    require(LoaderStartPage(page) >= 0);
    // A drawing without a stored view is always fitted; a current entry never is.
    const int creation = dpiY;
    // Fields already read serve again as the two versions, so no further input bytes are needed.
    const int viewerVersion = sizeY;
    const bool fit = FitOnLoad(zoom, creation, viewerVersion);
    if (zoom == -1)
        require(fit);
    // From version 4 on, only a zoom of -1 may ask for fitting. Below 4 the creation version may
    // also lead to it, so only the -1 case is checked there.
    if (viewerVersion >= 4)
        require(fit == (zoom == -1));
    (void)OpenFilesStatus(blank, page, sizeX);
    (void)OpenPagesStatus(page, sizeY);

    const int scroll = AutoScrollMode(x, y, sizeX, sizeY);
    // The low two bits and the next two form separate pairs, and neither pair may have both bits
    // set. 9 (1 + 8) passes, while 7 (3 + 4) fails.
    require(scroll >= 0 && scroll <= 15 && (scroll & 3) != 3 && (scroll & 12) != 12);

    const auto action = static_cast<TTabletAction>(mode % (taMoveObject + 1));
    (void)EntityRuleText(action, points, QStringLiteral("LINE"));
    const TDrawAction a = IterateLineAction(points, flags & 32, flags & 64, flags & 128);
    require(a != daNone);
    require(ViewerTakeoffModeFor(action) >= 0 && ViewerTakeoffModeFor(action) <= 3);

    const QString warning = TakeoffSizeWarning(qsizetype(length));
    // The limit falls at 24575.25: a length of 24575 must give no warning and 24576 must give one.
    require(warning.isEmpty() == (double(length) / 32767 * 100 <= 75));
    (void)AnnotationZoom(dpiX, zoom, zoom, flags & 1);
    // At 96 the width must come back unchanged, negative widths included. The remainder keeps it
    // within 99999 either way.
    require(ScaledToolbarWidth(dpiX % 100000, 96) == dpiX % 100000);
    return 0;
}
