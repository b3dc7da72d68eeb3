#pragma once

#include "drawing_manager/frm_adv_print_prvw.h"
#include "platform/cad/cad_renderer.h"
#include "takeoff_model/kro_screen_const.h"
#include "viewers/kro_cad_paint_box.h"

#include <QImage>
#include <QTransform>

#include <memory>

namespace zorvex {

class TKroAdvDrawListN;
class TKroAdvVectorViewer;
class TKroLEADImage;
class TKroCustomViewer;

// The print preview that is created: its own engine draws the takeoffs of every cell, the drawing
// is shown as a raster/PDF image (the takeoff window's image, lent and turned in place while the
// sheet is rotated) or as a CAD drawing, a print scale chooses the region, and printing renders
// the drawing onto the printer or PDF page through the engine.
class TfrmAdvPrintPrvwOSM : public TfrmAdvPrintPrvwOS {
    Q_OBJECT
public:
    explicit TfrmAdvPrintPrvwOSM(QWidget* parent = nullptr);
    ~TfrmAdvPrintPrvwOSM() override;

    TKroCADPaintBox* pbCAD = nullptr;
    TKroAdvDrawListN& Engine() { return *engine_; }

    bool EnableAcrobat = false;
    bool SuppressScaleMessage = false;
    TzxFileType FileType() const { return fileType_; }
    void SetFileType(TzxFileType Value);
    // The takeoff window's raster/PDF viewer (not owned): its image is painted and turned in place.
    // Without one LoadDrawingFile loads an image of its own.
    TKroAdvVectorViewer* LEADViewer() const { return leadViewer_; }
    void SetLEADViewer(TKroAdvVectorViewer* Value) { leadViewer_ = Value; }
    TKroCustomViewer* SelectedViewer = nullptr;
    TFRect DrawingRect() const { return pbCAD->DrawingRect(); }
    void SetDrawingRect(const TFRect& Value) { pbCAD->SetDrawingRect(Value); }
    bool CADPath() const { return cadPath_; }
    int RasterRotation() const { return rasterRotation_; }
    double AspectRatio() const { return aspectRatio_; }

    bool MultiDrawingPrint() const override;
    void SetUseStyles(bool Value) override;
    // False when the drawing cannot be prepared (unreadable, DWF, a viewer type without a path).
    bool LoadDrawingFile(const QString& FileName, int Page, int Rotation) override;
    void SourceRectForScale(TFRect& SourceRect, double CentreX, double CentreY, double Factor) override;
    void SyncDrawListView() override;
    double FitScale(double MinX, double MinY, double MaxX, double MaxY) override;
    void LayoutPage() override;

    // The engine's print-drawing event: the view fitted to the source's aspect and the drawing
    // drawn into it.
    void RenderDrawingForPrint(QPainter* Canvas, int PageWidth, int PageHeight, double PixelX, double PixelY,
        bool Rotate, double& OriginX, double& OriginY, QRect& View);
    // Paints the paint box as the sheet shows.
    void PaintSheet(QPainter& Canvas);
    // Painting the drawing itself into the paint box's destination (raster or CAD).
    void PaintDrawing(QPainter& Canvas);
    virtual void PaintOverlay(QPainter& /*Canvas*/) { }

    void RefreshPreview() override;
    void sbFontClick() override;
    void PrintPages(bool Export, const QString& FileName) override;

protected:
    void ApplyPrintScale(TFRect& SourceRect, double Factor) override;
    void UpdateDrawingView(TFRect SourceRect) override;
    void RotateDrawing() override;
    void UnrotateDrawing() override;
    void sbPort_LandClick() override;
    void showEvent(QShowEvent* event) override;
    void done(int Result) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    bool prepareRasterDrawing();
    bool prepareCADDrawing(const QString& FileName);
    void setDrawingRectFromDrawing();
    // A drawing point as the turned drawing has it.
    // The raster image shown: the lent viewer's, else the preview's own.
    TKroLEADImage* rasterImage() const;
    // The paint box's drawing-to-device mapping, for painting the CAD drawing.
    QTransform cadToDevice() const;
    void turnRaster(int Angle);
    void placePaintBox();

    std::unique_ptr<TKroAdvDrawListN> engine_;
    std::unique_ptr<TKroLEADImage> ownImage_;
    TKroAdvVectorViewer* leadViewer_ = nullptr;
    std::shared_ptr<cad::CadDocument> cadDocument_;
    std::unique_ptr<cad::CadRenderer> cadRenderer_;
    cad::CadRenderOptions cadOptions_;
    int cadLayout_ = -1;
    TzxFileType fileType_ = zxft_Unknown;
    bool cadPath_ = false;
    int rasterRotation_ = 0;
    TKroRealPoint unrotatedCenter_;
    double aspectRatio_ = 1;
    QRect previewDestRect_;
    // The drawing as the paint box last showed it, kept while its region and image stay the same.
    QImage shownDrawing_;
    QString shownKey_;
};

} // namespace zorvex
