#pragma once

#include "viewers/adv_cmag_pan.h"
#include "viewers/dxf_viewer_base.h"

namespace zorvex {

// The CAD viewer the windows place: the CAD viewer base with its magnifier and pan windows, kept
// in step with the view, and zoom to a project rectangle.
class TKroAdvDXFViewer : public TKroDXFViewer_Base {
    Q_OBJECT
public:
    explicit TKroAdvDXFViewer(QWidget* AOwner = nullptr);
    ~TKroAdvDXFViewer() override;

    TKroAdvCPan* KroCPan() const { return kroCPan_; }
    TKroAdvCMag* KroCMag() const { return kroCMag_; }

    void Loaded() override;
    void Initialize() override;
    TKroViewerType ViewerType() const override { return tv_CAD; }

    void SetEntitySnap(bool value) override;
    void SetSelectEntityEnable(bool value) override;
    void SetFont(const QFont* value) override;
    void SetMagPanMessageHandle(QObject* value) override;
    void SetFormStyler(TAdvFormStyler* value) override;
    void SetININame(const QString& value) override;
    void SetRegistryKey(const QString& value) override;
    void SetUseRegistry(bool value) override;
    void SetPanContDisplay(bool value) override;

    bool MagWindowVisible() const override;
    void SetMagWindowVisible(bool value) override;
    double MagWindowZoom() const override;
    void SetMagWindowZoom(double value) override;
    bool PanWindowVisible() const override;
    void SetPanWindowVisible(bool value) override;
    int PanWindowHeight() const override;
    void SetPanWindowHeight(int value) override;
    int PanWindowWidth() const override;
    void SetPanWindowWidth(int value) override;

    void ChangeBuffer() override;
    void CloseWindows() override;
    void HideWindows() override;
    void RestoreWindows() override;
    void UpdatePanWindow() override;
    void UpdateMagWindow(const TKroRealPoint& AMagCenter) override;
    void MouseUpAt(const TKroRealPoint& APoint) override;

    // Zooms to the box with top-left corner AOrigin and size AExtents (drawing units, Y up);
    // ADrawingIndex 1 or more takes the screen bounds of all four corners (a turned view).
    void ZoomProject(const TKroRealPoint& AOrigin, const TKroRealPoint& AExtents, int ADrawingIndex);
    // The screen rectangle ZoomProject hands to the view, normalised.
    QRect ZoomProjectRect(const TKroRealPoint& AOrigin, const TKroRealPoint& AExtents, int ADrawingIndex) const;

Q_SIGNALS:
    // The user closed the magnifier or the pan window.
    void subWindowClosedByUser();

private:
    double fitScale() const;

    TKroAdvCPan* kroCPan_ = nullptr;
    TKroAdvCMag* kroCMag_ = nullptr;
};

} // namespace zorvex
