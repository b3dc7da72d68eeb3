// Arbitrary text read as a shortcut, and the input's first two bytes as a stored 16-bit shortcut
// value: nothing crashes, a value with a text reads back from it as the same value, and a value
// without one is none or not a shortcut.
#include "foundation/shortcut_text.h"

#include <QString>

#include <cstdint>
#include <cstdlib>

namespace {

void checkValue(zorvex::TShortCut value)
{
    using namespace zorvex;
    const QString text = ShortCutToText(value);
    if (text.isEmpty()) {
        if (value != 0 && IsValidShortCut(value))
            std::abort();
        if (!ShortCutToKeySequence(value).isEmpty())
            std::abort();
        return;
    }
    if (TextToShortCut(text) != value || KeySequenceToShortCut(ShortCutToKeySequence(value)) != value)
        std::abort();
    if (RestoreShortCut(value, 0) != value)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size >= 2)
        checkValue(zorvex::TShortCut(data[0] | (data[1] << 8)));

    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const zorvex::TShortCut read = zorvex::TextToShortCut(text);
    if (!zorvex::IsValidShortCut(read))
        std::abort();
    checkValue(read);
    return 0;
}
