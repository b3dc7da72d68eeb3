/*
 * Declares the adapter through which the layer panel reads and switches layers without knowing the
 * viewer class behind it.
 */
#pragma once

#include "viewers/kro_layer_panel.h"

#include <QPointer>

namespace zorvex {

class TKroAdvVectorViewer;

// The layer panel's view of the raster/PDF viewer's optional-content layers.
class TKroDwgMgrPdfLayers : public TKroPdfLayerViewer {
public:
    explicit TKroDwgMgrPdfLayers(TKroAdvVectorViewer* Viewer);

    bool HasImage() const override;
    std::vector<PageLayer> PageLayers(int APageIndex) const override;
    bool getOCGVisible(int AOCG) const override;
    void setOCGVisible(int AOCG, bool AVisible) override;
    QString getLayerName(int ALayer) const override;
    TColor getLayerColor(int ALayer) const override;
    void SetPDFPaintInhibit(bool AValue) override;
    void RepaintViewer() override;

private:
    // Not owned: QPointer turns null when the viewer is destroyed, so the adapter may outlive it
    // and each method tests for that.
    QPointer<TKroAdvVectorViewer> viewer_;
};

} // namespace zorvex
