#pragma once

#include "viewers/adv_vector_viewer.h"
#include "viewers/vector_image.h"

#include <QImage>

#include <memory>
#include <vector>

// Viewers over small lent images for the raster and PDF viewer tests.
namespace zorvex::test {

// Records pointer moves instead of moving the screen's pointer.
class FakePointer : public TViewerPointer {
public:
    QPoint at { -1, -1 };
    std::vector<QPoint> moves;
    QPoint position(const QWidget&) const override { return at; }
    void moveTo(QWidget&, QPoint client) override { moves.push_back(client); }
};

struct ZoomAtCall {
    double x;
    double y;
    double zoom;
    bool noCursor;
};

// The raster and PDF viewer with its zoom requests and busy boxes recorded.
class RecordingViewer : public TKroAdvVectorViewer {
public:
    RecordingViewer()
    {
        SetPointer(&pointer);
        SetDrawingLoaded(true);
    }
    void ZoomAt(double OrgX, double OrgY, double newZoom, bool ANoCursor) override
    {
        zoomAts.push_back(ZoomAtCall { OrgX, OrgY, newZoom, ANoCursor });
        TKroAdvVectorViewer::ZoomAt(OrgX, OrgY, newZoom, ANoCursor);
    }
    using TKroAdvVectorViewer::ZoomAt;
    FakePointer pointer;
    std::vector<ZoomAtCall> zoomAts;
    int busyBoxes = 0;

protected:
    bool ExecuteBusyDialog(TBusyDialog& Dialog) override
    {
        ++busyBoxes;
        return TKroAdvVectorViewer::ExecuteBusyDialog(Dialog);
    }
};

// A plain white raster of the given size and resolution.
inline std::unique_ptr<TKroVectorImage> whiteImage(int w, int h, int dpi = 200, double maxZoom = 400)
{
    auto image = std::make_unique<TKroVectorImage>();
    QImage picture(w, h, QImage::Format_Grayscale8);
    picture.fill(255);
    image->SetDDB(picture);
    image->UpdateDPI(dpi, dpi);
    image->UpdateDrawingBitmap();
    image->SetMaxZoom(maxZoom);
    return image;
}

// A viewer whose paint box is w x h, showing the image fitted.
inline void showFitted(TKroAdvVectorViewer& viewer, TKroLEADImage* image, int w, int h)
{
    viewer.resize(w, h);
    viewer.show();
    viewer.SetLEADImage(image);
    viewer.RestoreToFullSize();
}

} // namespace zorvex::test
