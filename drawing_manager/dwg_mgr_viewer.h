#pragma once

#include "foundation/real_point.h"

#include <QPoint>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class QMenu;
class QPainter;

namespace zorvex {

class TdlgShellOpenAdv;
class TKroDrawingListOS;
class TKroAdvVectorViewer;
class TKroAdvDXFViewer;
class TKroCustomViewer;
class TKroViewerMouseIF;
class TKroDXFViewer_Base;
class TKroPdfLayerViewer;

// How the manager shows a drawing; the raster, PDF and CAD viewer windows plug in here. Load
// answers false when the drawing cannot be shown, and the manager then keeps nothing of it. The
// manager's viewer panel takes Widget as its child. Points are drawing coordinates: pixels of the
// shown image for rasters and PDF pages, drawing units for CAD.
class TKroDwgMgrViewerSeam {
public:
    virtual ~TKroDwgMgrViewerSeam() = default;
    virtual QWidget* Widget() = 0;
    virtual bool Load(TKroDrawingListOS& List, int Drawing, bool Reload) = 0;
    // The shown viewer's own description of its drawing.
    virtual QString DrawingInfo() const = 0;

    // The raster/PDF viewer is the one showing (not the CAD viewer).
    virtual bool ShowsRaster() const { return false; }
    // Saves the shown raster as PNG; on success gives its size and resolution.
    virtual bool SaveRasterAsPng(const QString& /*FileName*/, int& /*Width*/, int& /*Height*/, int& /*XRes*/, int& /*YRes*/)
    {
        return false;
    }
    // The shown CAD drawing's layouts that are not empty: names and the drawing's layout numbers.
    virtual QStringList LayoutNames() const { return {}; }
    virtual std::vector<int> LayoutNumbers() const { return {}; }
    virtual void ShowLayout(int /*Number*/) { }
    virtual void SetHatches(bool /*Value*/) { }

    // The layer panel's sides: the viewer showing, the CAD viewer holding the shown CAD drawing,
    // and the raster/PDF viewer's layers while it holds a vector PDF.
    virtual TKroCustomViewer* ShownViewer() { return nullptr; }
    virtual TKroDXFViewer_Base* LayerCADViewer() { return nullptr; }
    virtual TKroPdfLayerViewer* LayerPDFViewer() { return nullptr; }
    // The layer panel changed what shows: repaint, and forget the PDF snap grid.
    virtual void LayersChanged() { }
    // The right-click menu over the viewers (none: no menu).
    virtual void SetPopupMenu(QMenu* /*Menu*/) { }
    // Paints the shown viewer again, with what the manager draws over it.
    virtual void Repaint() { }

    // The four mouse tools (plain, Shift, Ctrl, Ctrl+Shift), the zoom rectangle, fitting and the
    // scroll bars of the viewer that shows.
    virtual void SetMouseTools(int /*Plain*/, int /*Shift*/, int /*Ctrl*/, int /*CtrlShift*/) { }
    virtual void SetZoomRectangle(bool /*Value*/) { }
    virtual void FitToWindow() { }
    virtual void SetScrollBars(bool /*Value*/) { }

    // The open dialog's page file name of a multi-page file, else empty.
    virtual QString PageFileName(const QString& /*FileName*/, int /*Page*/) const { return {}; }

    virtual TKroRealPoint ScreenToDrawing(const QPoint& P) const { return { double(P.x()), double(P.y()) }; }
    virtual QPoint DrawingToScreen(const TKroRealPoint& P) const { return QPoint(qRound(P.X), qRound(P.Y)); }
    virtual int DpiX() const { return 96; }
    // Raster viewer zoom in percent of the drawing; CAD viewer scale.
    virtual double Scale() const { return 50; }
    virtual int Rotation() const { return 0; }

    // Set by the manager: mouse presses and moves on the viewer (widget pixels), and the paint hook
    // drawing over the shown drawing.
    std::function<void(const QPoint& P, Qt::MouseButton Button)> OnPress;
    std::function<void(const QPoint& P)> OnMove;
    // A press on the viewer asks for its help topic; true when help mode took the press.
    std::function<bool(int Topic)> OnHelpPress;
    std::function<void(QPainter& Canvas)> OnDraw;
    // Set by the manager: a raster loaded afresh asks for its multiplier (-1: the automatic size)
    // and is told the one that now applies.
    std::function<void(double& Multiplier)> OnResizeTif;
};

// Shows the drawings the control's open dialog loads: rasters and PDF pages from its raster
// buffer in the raster/PDF viewer, CAD drawings from its CAD buffer in the CAD viewer. Both sit on
// one panel; the one showing gets the mouse interface, whose draw presses and moves reach the
// manager. Loading by kind keeps the entry of the current drawing in step (resolution, size,
// multiplier, viewer type, layout). Manager points are the shown viewer's paint-box pixels.
class TKroDwgMgrOpenDialogViewer : public TKroDwgMgrViewerSeam {
public:
    // The help topic of the raster/PDF viewer.
    static constexpr int RasterHelpTopic = 3530;

    explicit TKroDwgMgrOpenDialogViewer(TdlgShellOpenAdv& Dialog);
    ~TKroDwgMgrOpenDialogViewer() override;

    QWidget* Widget() override;
    bool Load(TKroDrawingListOS& List, int Drawing, bool Reload) override;
    QString DrawingInfo() const override;
    bool ShowsRaster() const override { return raster_; }
    bool SaveRasterAsPng(const QString& FileName, int& Width, int& Height, int& XRes, int& YRes) override;
    TKroRealPoint ScreenToDrawing(const QPoint& P) const override;
    QPoint DrawingToScreen(const TKroRealPoint& P) const override;
    int DpiX() const override { return dpiX_; }
    double Scale() const override;
    int Rotation() const override { return rotation_; }
    void SetMouseTools(int Plain, int Shift, int Ctrl, int CtrlShift) override;
    void SetZoomRectangle(bool Value) override;
    void FitToWindow() override;
    void SetScrollBars(bool Value) override;

    int MaxZoom() const { return maxZoom_; }
    // The turn applied at the last load (hundredths of a degree).
    int LastTurn() const { return lastTurn_; }
    // Non-empty layouts of the shown CAD drawing, and the one shown.
    const QStringList& Layouts() const { return layoutNames_; }
    QStringList LayoutNames() const override { return layoutNames_; }
    std::vector<int> LayoutNumbers() const override { return layouts_; }
    void ShowLayout(int Number) override;
    void SetHatches(bool Value) override;
    int LayoutIndex() const { return layoutIndex_; }

    TKroAdvVectorViewer* RasterViewer();
    TKroAdvDXFViewer* CADViewer();
    // The viewer showing the current drawing, none before the first load.
    TKroCustomViewer* ShownViewer() override;
    TKroDXFViewer_Base* LayerCADViewer() override;
    TKroPdfLayerViewer* LayerPDFViewer() override;
    void LayersChanged() override;
    void SetPopupMenu(QMenu* Menu) override;
    void Repaint() override;
    // What the mouse presses on: the shown viewer's paint box or navigator.
    QWidget* ClickTarget();
    TKroViewerMouseIF& MouseIF() { return *mouseIF_; }

private:
    void build();
    void attach(bool Raster);
    bool loadRaster(TKroDrawingListOS& List, const QString& File, int Page);
    bool loadPdf(TKroDrawingListOS& List, const QString& File, int Page);
    bool loadCad(TKroDrawingListOS& List, int Drawing, const QString& File, int Page);
    void forgetTurnedPage();
    void takeImageInfo(TKroDrawingListOS& List);
    void showImage();
    void paintOver(TKroCustomViewer* Viewer);

    TdlgShellOpenAdv& dialog_;
    QPointer<QWidget> widget_;
    QPointer<TKroAdvVectorViewer> rasterViewer_;
    QPointer<TKroAdvDXFViewer> cadViewer_;
    std::unique_ptr<TKroViewerMouseIF> mouseIF_;
    bool raster_ = true;
    bool loaded_ = false;
    bool attached_ = false;
    bool fitPending_ = false;
    int rotation_ = 0;
    int lastTurn_ = 0;
    int maxZoom_ = 0;
    int dpiX_ = 96;
    int tools_[4] = { 0, 1, 3, 0 };
    bool zoomRectangle_ = false;
    bool scrollBars_ = true;
    QStringList layoutNames_;
    std::vector<int> layouts_;
    int layoutIndex_ = -1;
};

} // namespace zorvex
