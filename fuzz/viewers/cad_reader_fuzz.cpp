#include "platform/cad/cad_loader.h"
#include "platform/cad/dxf_reader.h"
#include "platform/cad/hpgl_reader.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>

// Arbitrary bytes read as a DXF drawing and as a plot file; both may refuse, neither may crash.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    try {
        zorvex::cad::CadDocument doc = zorvex::cad::readDxf(bytes);
        for (int i = 0; i < int(doc.layouts.size()); ++i)
            (void)doc.extents(i);
    } catch (const zorvex::cad::CadLoadError&) {
    }
    try {
        zorvex::cad::CadDocument doc = zorvex::cad::readHpgl(bytes);
        (void)doc.extents(0);
    } catch (const zorvex::cad::CadLoadError&) {
    }
    return 0;
}
