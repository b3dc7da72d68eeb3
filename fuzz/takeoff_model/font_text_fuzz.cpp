// Arbitrary text as a font text: reading never crashes and the written text reads back to itself
// (a line break in the name is written as a space).
#include "takeoff_model/kro_screen_const.h"

#include <QString>

#include <cstdint>
#include <cstdlib>

using namespace zorvex;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    TKroFont font;
    StringToFont(font, text);
    const QString written = FontToString(font);
    TKroFont back;
    StringToFont(back, written);
    if (FontToString(back) != written || back.Style != font.Style || back.Size != font.Size)
        std::abort();
    FileKindFromExtension(text);
    FontStylesToGdiPlusStyle(font.Style);
    return 0;
}
