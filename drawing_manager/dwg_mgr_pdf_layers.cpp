/*
 * Passes the layer panel's questions and changes on to the vector viewer and keeps no layer state
 * of its own. The panel gets a page's layers from PageLayers, then switches one by its OCG number
 * and asks for a repaint. Without a viewer, queries give empty or false results and changes do
 * nothing.
 */
#include "drawing_manager/dwg_mgr_pdf_layers.h"

#include "viewers/adv_vector_viewer.h"
#include "viewers/vector_image.h"

namespace zorvex {

TKroDwgMgrPdfLayers::TKroDwgMgrPdfLayers(TKroAdvVectorViewer* Viewer)
    : viewer_(Viewer)
{
}

bool TKroDwgMgrPdfLayers::HasImage() const
{
    // A viewer alone is not enough: it must hold an image, and that image must be vector.
    return viewer_ && viewer_->VectorImage() && viewer_->IsVector();
}

std::vector<TKroPdfLayerViewer::PageLayer> TKroDwgMgrPdfLayers::PageLayers(int APageIndex) const
{
    std::vector<PageLayer> layers;
    if (!HasImage())
        return layers;
    const int count = viewer_->GetPageLayerCount(APageIndex);
    for (int i = 0; i < count; ++i) {
        PageLayer l;
        l.Name = viewer_->GetPageLayerName(APageIndex, i);
        l.Layer = viewer_->GetPageLayerLayer(APageIndex, i);
        l.OCG = viewer_->GetPageLayerOCG(APageIndex, i);
        // Entities are looked up by the layer number just read, not by the position i within the
        // page.
        l.HasEntities = viewer_->getHasEntities(l.Layer);
        layers.push_back(l);
    }
    return layers;
}

bool TKroDwgMgrPdfLayers::getOCGVisible(int AOCG) const
{
    return viewer_ && viewer_->getLayerVisible(AOCG);
}

void TKroDwgMgrPdfLayers::setOCGVisible(int AOCG, bool AVisible)
{
    if (viewer_)
        viewer_->setLayerVisible(AOCG, AVisible);
}

QString TKroDwgMgrPdfLayers::getLayerName(int ALayer) const
{
    return viewer_ ? viewer_->getLayerName(ALayer) : QString();
}

TColor TKroDwgMgrPdfLayers::getLayerColor(int ALayer) const
{
    return viewer_ ? viewer_->getLayerColor(ALayer) : TColor(0);
}

void TKroDwgMgrPdfLayers::SetPDFPaintInhibit(bool AValue)
{
    if (viewer_)
        viewer_->SetPDFPaintInhibit(AValue);
}

void TKroDwgMgrPdfLayers::RepaintViewer()
{
    if (viewer_)
        viewer_->InvalidateControl();
}

} // namespace zorvex
