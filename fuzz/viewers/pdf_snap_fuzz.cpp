// Arbitrary bytes as the content of a layered page shown in the PDF viewer: the snap grid is
// rebuilt from the parsed entities and queried before and after a zoom. Nothing crashes, and a
// snapped answer is always a point of the entity it names.
#include "tests/pdf_text_builder.h"
#include "viewers/adv_vector_viewer.h"

#include <QApplication>
#include <QBuffer>

#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace {

using namespace zorvex;

TKroAdvVectorViewer& viewer()
{
    static TKroAdvVectorViewer* v = [] {
        auto* made = new TKroAdvVectorViewer;
        made->SetViewerType(tv_Vector);
        made->SetViewScrollBars(false);
        made->resize(240, 180);
        made->show();
        made->SnapMatrix().SetFindRadius(48);
        return made;
    }();
    return *v;
}

void checkSnap(TKroAdvVectorViewer& v, int x, int y)
{
    QString units;
    const TFPoint p = v.GetDrawingCoords(x, y, units);
    const TKroPDFEntity e = v.SelectedEntity();
    if (e.FEntityNumber < 0)
        return;
    bool found = false;
    for (const TKroEntityPoint& q : e.fPath)
        found = found || (q.Point.X == p.X && q.Point.Y == p.Y);
    if (!found)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    // Never destroyed: widgets outlive every input, and Qt's exit-time teardown of a static
    // application runs after the input devices it owns are gone.
    new QApplication(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    test::OnePagePdf pdf;
    pdf.pageEntries = "/MediaBox [0 0 200 150]";
    pdf.layerNames = { "A", "B" };
    pdf.content = "/OC /L1 BDC " + std::string(reinterpret_cast<const char*>(data), size) + "\nEMC";
    QByteArray bytes = QByteArray::fromStdString(pdf.build());
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);

    TKroPDFLibrary library;
    TKroVectorImage image;
    image.SetQuickPDF(&library);
    image.SetUsingPDFLibrary(true);
    TKroAdvVectorViewer& v = viewer();
    if (image.LoadPDFStream(buffer, 1)) {
        image.UpdateDPI(72, 72);
        image.SetPage(1);
        image.SetMaxZoom(400);
        v.SetLEADImage(&image);
        v.RestoreToFullSize();
        v.RebuildSnapMatrix();
        for (int i = 0; i < 6; ++i)
            checkSnap(v, (i * 53) % 240, (i * 37) % 180);
        v.ZoomCenter(100, 75, 300);
        for (int i = 0; i < 4; ++i)
            checkSnap(v, (i * 71) % 240, (i * 29) % 180);
        v.ResetSelectedEntity(false);
    }
    v.SetLEADImage(nullptr);
    return 0;
}
