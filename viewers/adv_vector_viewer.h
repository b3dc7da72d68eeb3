#pragma once

#include "viewers/adv_lmag_pan.h"
#include "viewers/vector_viewer_base.h"

namespace zorvex {

// The raster and PDF viewer the windows place: the PDF viewer with a magnifier and a pan window
// of its own, which it paints, pans and zooms for and keeps up with the view. The windows keep
// their settings in the viewer's ini file, sections "Mag Window" and "Pan Window".
class TKroAdvVectorViewer : public TKroVectorViewer_Base {
    Q_OBJECT
public:
    explicit TKroAdvVectorViewer(QWidget* parent = nullptr);
    ~TKroAdvVectorViewer() override;

    TKroAdvLMag* MagWindow() const { return magWindow_; }
    TKroAdvLPan* PanWindow() const { return panWindow_; }

    void SetMagPanMessageHandle(QObject* value) override;
    // The magnifier's real state.
    bool MagWindowVisible() const override;
    void SetMagWindowVisible(bool value) override;
    double MagWindowZoom() const override;
    void SetMagWindowZoom(double value) override;
    bool PanWindowVisible() const override;
    void SetPanWindowVisible(bool value) override;
    void SetININame(const QString& value) override;
    int PanWindowHeight() const override;
    void SetPanWindowHeight(int value) override;
    int PanWindowWidth() const override;
    void SetPanWindowWidth(int value) override;
    // Hides both windows without telling the message handle.
    void CloseWindows() override;
    void HideWindows() override;
    void RestoreWindows() override;
    void UpdatePanWindow() override;
    void UpdateMagWindow(const TKroRealPoint& AMagCenter) override;

private:
    void paintDrawing(QPainter& Canvas, const TRect& SrcRect, const TRect& DestRect);

    TKroAdvLMag* magWindow_ = nullptr;
    TKroAdvLPan* panWindow_ = nullptr;
};

} // namespace zorvex
