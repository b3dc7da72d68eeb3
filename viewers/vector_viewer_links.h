#pragma once

#include "viewers/drawing_cache.h"
// The cache header holds a QPointer to the CAD viewer, which needs its class complete.
#include "viewers/dxf_viewer_base.h"
#include "viewers/kro_layer_panel.h"

namespace zorvex {

class TKroVectorViewer_Base;

// What the drawing cache asks of the raster and PDF viewer, answered by that viewer.
class TKroVectorCacheLink : public TKroCacheVectorViewer {
public:
    explicit TKroVectorCacheLink(TKroVectorViewer_Base& viewer);

    TKroVectorImage* LEADImage() override;
    int PDFDocument() const override;
    void SetEnableResizeTimer(bool Value) override;
    void SetSnapMatrixValid(bool Value) override;

private:
    TKroVectorViewer_Base& viewer_;
};

// The PDF layers of the raster and PDF viewer for the layer panel and dialog: layer numbers are
// the parser's, OCG handles the PDF library's.
class TKroVectorLayerLink : public TKroPdfLayerViewer {
public:
    explicit TKroVectorLayerLink(TKroVectorViewer_Base& viewer);

    bool HasImage() const override;
    std::vector<PageLayer> PageLayers(int APageIndex) const override;
    bool getOCGVisible(int AOCG) const override;
    void setOCGVisible(int AOCG, bool AVisible) override;
    QString getLayerName(int ALayer) const override;
    TColor getLayerColor(int ALayer) const override;
    void SetPDFPaintInhibit(bool AValue) override;
    // Renders the page again when a layer changed since its last rendering, then repaints.
    void RepaintViewer() override;

private:
    TKroVectorViewer_Base& viewer_;
    bool stale_ = false;
};

} // namespace zorvex
