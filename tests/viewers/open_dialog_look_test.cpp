#include "tests/viewers/open_dialog_support.h"

#include "viewers/sg_image.h"
#include "viewers/vector_image.h"

#include <QLabel>

namespace zorvex::test {
namespace {

class OpenDialogLook : public OpenDialogFixture { };

// Each kind of preview, as a person sees the dialog: left as pictures among the test artefacts.
TEST_F(OpenDialogLook, EachKindOfPreviewShows)
{
    struct Case {
        const char* corpus;
        const char* name;
        const char* artefact;
    };
    const Case cases[] = {
        { "raster/pillow_pport_g4_scan_2548x3296.tif", "scan.tif", "open-dialog-raster.png" },
        { "pdf/qcad_flange_A3.pdf", "flange.pdf", "open-dialog-pdf.png" },
        { "dxf/us_house-floorplan_ac2004.dxf", "house.dxf", "open-dialog-cad.png" },
    };
    for (const Case& c : cases)
        copyCorpus(QString::fromLatin1(c.corpus), QString::fromLatin1(c.name));
    touch(QStringLiteral("site.dwg"));
    QDir(folder.path()).mkdir(QStringLiteral("Xref"));
    showDialog();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        select(file(QString::fromLatin1(c.name)));
        EXPECT_TRUE(dialog->lblLoadError->isHidden());
        QCoreApplication::processEvents();
        dialog->grab().save(artefactPath(QString::fromLatin1(c.artefact)));
    }
    select(file(QStringLiteral("site.dwg")));
    EXPECT_FALSE(dialog->lblLoadError->isHidden());
    dialog->grab().save(artefactPath(QStringLiteral("open-dialog-unable.png")));
}

} // namespace
} // namespace zorvex::test
