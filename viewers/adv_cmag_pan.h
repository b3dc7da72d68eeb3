#pragma once

#include "platform/cad/cad_document.h"
#include "platform/core/exception.h"
#include "viewers/adv_mag_pan_base.h"
#include "viewers/sg_image.h"

#include <functional>
#include <memory>

namespace zorvex {

// A magnifier or pan window was shown before its owner wired an event it raises.
class eMagPanEventMissing : public Exception {
public:
    using Exception::Exception;
};

using TCADPanNotifyEvent = std::function<void(const TFPoint& PanOrigin, QObject* Sender)>;
using TCADZoomNotifyEvent = std::function<void(double Zoom, QObject* Sender)>;
using TMagPanNotifyEvent = std::function<void(QObject* Sender)>;

// The form common to the CAD magnifier and pan windows: its own view panel over the viewer's
// shared drawing, and a track bar spanning a fifth of the fit scale up to ten times it.
class TfrmAdvCMagPan_Base : public TfrmAdvMagPan_Base {
    Q_OBJECT
public:
    explicit TfrmAdvCMagPan_Base(QWidget* AOwner = nullptr);
    ~TfrmAdvCMagPan_Base() override;

    TKrosgImage* PaintBox1 = nullptr;

    QString FileName;
    // For a DWF drawing the layout to show.
    int Page = 0;
    TMagPanNotifyEvent OnClose;

    double InitialScale() const { return initialScale_; }
    virtual void SetInitialScale(double Value);
    std::shared_ptr<cad::CadDocument> CADGraphic() const { return PaintBox1->Image(); }
    virtual void SetCADGraphic(std::shared_ptr<cad::CadDocument> Value);
    double TrackBarPosition() const;
    // Below 0 gives 1, above 100 gives 100, else the nearest whole position (halves to even).
    virtual void SetTrackBarPosition(double Value);
    virtual double Zoom() const;
    // Ignored while a zoom change is applied.
    virtual void SetZoom(double Value);
    double MaxZoom() const { return maxZoom_; }
    bool ZoomChange() const { return zoomChange_; }
    double DrawingWidth() const { return drawingWidth_; }
    double DrawingHeight() const { return drawingHeight_; }
    // The first-show work, run once the form shows.
    void FirstShow();
    bool FirstShown() const { return firstShown_; }
    // Whether the left mouse button is held; the resize waits for its release.
    std::function<bool()> LeftButtonHeld;

    virtual void AfterResize() = 0;
    virtual void RefreshDrawing() = 0;

    void PosSaverRestoring(TKroSaver* Sender) override;
    void PosSaverSaving(TKroSaver* Sender) override;

protected:
    void showEvent(QShowEvent* Event) override;
    void closeEvent(QCloseEvent* Event) override;
    void resizeEvent(QResizeEvent* Event) override;
    void LayoutPanels() override;
    void timResizeTimer() override;
    virtual void afterFirstShow() { }
    // Sets the track bar without its change handling.
    void setTrackQuietly(int Position);

    bool zoomChange_ = false;
    bool resizing_ = false;

private:
    double initialScale_ = 0;
    double maxZoom_ = -1;
    double minScale_ = 0;
    double scaleFactor_ = 0;
    double drawingWidth_ = 0;
    double drawingHeight_ = 0;
    bool firstShown_ = false;
};

// The pan window's form: the whole drawing with a blue rectangle over the viewer's visible area,
// dragged to pan the viewer.
class TfrmAdvCPan : public TfrmAdvCMagPan_Base {
    Q_OBJECT
public:
    explicit TfrmAdvCPan(QWidget* AOwner = nullptr);

    const TFRect& PanRect() const { return panRect_; }
    void SetPanRect(const TFRect& Value);
    // The rectangle in view pixels, when one was converted.
    bool HasScreenRect() const { return screenRect_.has_value(); }
    QRect ScreenRect() const { return screenRect_.value_or(QRect()); }
    bool RectShown() const { return rectShown_; }
    bool Dragging() const { return mouseButtons_ == -1; }
    bool ContinuousPanning = false;
    TCADPanNotifyEvent OnPan;
    TMagPanNotifyEvent OnResize;
    TMagPanNotifyEvent OnZoom;

    void AfterResize() override;
    void RefreshDrawing() override;
    void PanMouseDown(Qt::MouseButton Button, int X, int Y);
    void PanMouseMove(int X, int Y);
    void PanMouseUp(Qt::MouseButton Button, int X, int Y);
    void Label1Click();
    void TrackBar1Change();

protected:
    void showEvent(QShowEvent* Event) override;
    void afterFirstShow() override;

private:
    void panTo(int X, int Y, bool Notify);
    void applyPanRect(const TFRect& Value, bool Force);

    TFRect panRect_;
    std::optional<QRect> screenRect_;
    std::optional<QRect> pressRect_;
    bool rectShown_ = false;
    bool panning_ = false;
    int mouseButtons_ = 0;
};

// The magnifier's form: an enlarged view centred on the last point clicked, with a cross-hair or,
// under object snap, a square.
class TfrmAdvCMag : public TfrmAdvCMagPan_Base {
    Q_OBJECT
public:
    explicit TfrmAdvCMag(QWidget* AOwner = nullptr);

    bool ObjectSnap() const { return objectSnap_; }
    void SetObjectSnap(bool Value);
    QRect DrawArea() const { return PaintBox1->Navigator()->rect(); }
    void Initialize() { panInhibit_ = false; }
    bool PanInhibit() const { return panInhibit_; }
    void PanTo(double X, double Y);
    // The marker drawn after each repaint: the square's outline or the cross-hair's centre.
    QRect MarkerSquare() const;
    QPoint MarkerCentre() const;

    void AfterResize() override { }
    void RefreshDrawing() override;
    void TrackBar1Change();
    void ScaleChanged();

protected:
    void showEvent(QShowEvent* Event) override;
    void afterFirstShow() override;

private:
    bool panInhibit_ = true;
    bool objectSnap_ = false;
};

// The component behind either window: keeps its settings while no form exists.
class TKroAdvCMagPan_Base : public TKroAdvMagPan_Base {
    Q_OBJECT
public:
    explicit TKroAdvCMagPan_Base(QWidget* AOwner = nullptr);

    TfrmAdvCMagPan_Base* CForm() const;
    QString FileName() const { return fileName_; }
    void SetFileName(const QString& Value);
    int Page() const { return page_; }
    void SetPage(int Value);
    double InitialScale() const { return initialScale_; }
    void SetInitialScale(double Value);
    virtual double Zoom() const;
    virtual void SetZoom(double Value);
    // The form's view of the drawing; none without a form.
    std::shared_ptr<cad::CadDocument> CADGraphic() const;
    virtual void SetCADGraphic(std::shared_ptr<cad::CadDocument> Value);
    double MaxZoom() const;

protected:
    std::shared_ptr<cad::CadDocument> graphic_;
    mutable double zoom_ = 0;

private:
    QString fileName_;
    int page_ = 0;
    double initialScale_ = 0;
};

class TKroAdvCPan : public TKroAdvCMagPan_Base {
    Q_OBJECT
public:
    explicit TKroAdvCPan(QWidget* AOwner = nullptr);
    ~TKroAdvCPan() override;

    TfrmAdvCPan* PanForm() const;
    TCADPanNotifyEvent OnPan;
    TMagPanNotifyEvent OnResize;
    TCADZoomNotifyEvent OnZoom;
    bool ContinuousPanning() const { return continuousPanning_; }
    void SetContinuousPanning(bool Value);
    TFRect PanRect() const;
    void SetPanRect(const TFRect& Value);

    void ShowWindow() override;
    void HideWindow() override;

private:
    bool continuousPanning_ = false;
    TFRect panRect_;
};

class TKroAdvCMag : public TKroAdvCMagPan_Base {
    Q_OBJECT
public:
    explicit TKroAdvCMag(QWidget* AOwner = nullptr);
    ~TKroAdvCMag() override;

    TfrmAdvCMag* MagForm() const;
    bool ObjectSnap() const { return objectSnap_; }
    void SetObjectSnap(bool Value);
    QRect DrawArea() const;
    void PanTo(double X, double Y);

    void ShowWindow() override;
    void HideWindow() override;

private:
    bool objectSnap_ = false;
};

} // namespace zorvex
