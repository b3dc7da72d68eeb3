/*
 * Forwards what the drawing cache and the layer panel ask to one viewer held by reference, so that
 * viewer must outlive both links. The cache link merely passes calls on. The layer link also notes
 * in stale_ that a layer's visibility changed, so several changes in a row cost one new rendering
 * when RepaintViewer runs.
 */
#include "viewers/vector_viewer_links.h"

#include "viewers/pdf_library.h"
#include "viewers/vector_viewer_base.h"

namespace zorvex {

TKroVectorCacheLink::TKroVectorCacheLink(TKroVectorViewer_Base& viewer)
    : viewer_(viewer)
{
}

TKroVectorImage* TKroVectorCacheLink::LEADImage()
{
    return viewer_.VectorImage();
}

int TKroVectorCacheLink::PDFDocument() const
{
    return viewer_.PDFDocument();
}

void TKroVectorCacheLink::SetEnableResizeTimer(bool Value)
{
    viewer_.SetEnableResizeTimer(Value);
}

void TKroVectorCacheLink::SetSnapMatrixValid(bool Value)
{
    viewer_.SetSnapMatrixValid(Value);
}

TKroVectorLayerLink::TKroVectorLayerLink(TKroVectorViewer_Base& viewer)
    : viewer_(viewer)
{
}

bool TKroVectorLayerLink::HasImage() const
{
    return viewer_.VectorImage() != nullptr;
}

std::vector<TKroPdfLayerViewer::PageLayer> TKroVectorLayerLink::PageLayers(int APageIndex) const
{
    std::vector<PageLayer> layers;
    const TKroVectorImage* image = viewer_.VectorImage();
    const TKroPDFLibrary* library = image ? image->QuickPDF() : nullptr;
    // Without an image or a PDF library the list is empty, the same answer as for a page with no
    // layers.
    if (!library)
        return layers;
    const int count = library->GetPageLayerCount(APageIndex);
    for (int i = 0; i < count; ++i) {
        PageLayer layer;
        layer.Name = library->GetPageLayerName(APageIndex, i);
        layer.Layer = library->GetPageLayerLayer(APageIndex, i);
        layer.OCG = library->GetPageLayerOCG(APageIndex, i);
        // Entities are stored by 1-based page.
        layer.HasEntities = library->HasEntities(layer.Layer, APageIndex + 1, image->DocumentIndex());
        layers.push_back(layer);
    }
    return layers;
}

bool TKroVectorLayerLink::getOCGVisible(int AOCG) const
{
    return viewer_.getLayerVisible(AOCG);
}

void TKroVectorLayerLink::setOCGVisible(int AOCG, bool AVisible)
{
    // Setting the state a layer already has does not mark the page stale, so it causes no
    // rendering.
    if (viewer_.getLayerVisible(AOCG) == AVisible)
        return;
    viewer_.setLayerVisible(AOCG, AVisible);
    stale_ = true;
}

QString TKroVectorLayerLink::getLayerName(int ALayer) const
{
    const TKroVectorImage* image = viewer_.VectorImage();
    return image && image->QuickPDF() ? image->QuickPDF()->GetLayerName(ALayer) : QString();
}

TColor TKroVectorLayerLink::getLayerColor(int ALayer) const
{
    return viewer_.getLayerColor(ALayer);
}

void TKroVectorLayerLink::SetPDFPaintInhibit(bool AValue)
{
    // The old value is read before it is overwritten, because just the change from inhibited to
    // not inhibited clears stale_.
    const bool was = viewer_.PDFPaintInhibit();
    viewer_.SetPDFPaintInhibit(AValue);
    // Lifting the inhibit renders the page anew.
    if (was && !AValue && viewer_.VectorImage())
        stale_ = false;
}

void TKroVectorLayerLink::RepaintViewer()
{
    TKroVectorImage* image = viewer_.VectorImage();
    // While painting is inhibited stale_ stays set, so a later call can still render the change;
    // this one then merely invalidates the control.
    if (stale_ && image && !image->PDFPaintInhibit() && image->IsVector()) {
        image->QuickPDFToBitmap(true);
        stale_ = false;
    }
    viewer_.InvalidateControl();
}

} // namespace zorvex
