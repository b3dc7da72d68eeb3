// Arbitrary bytes as a style-set file: reading never crashes, and the set that saving writes reads
// back as the same set, in the same encoding.
#include "takeoff_model/custom_style_set.h"

#include <QByteArray>

#include <cstdint>
#include <cstdlib>

using namespace zorvex;

namespace {

void load(TKroCustomStyleSet& set, const QByteArray& bytes)
{
    set.SetList.FromBytes(bytes);
    set.CleanAndRenumber();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    TKroCustomStyleSet first;
    load(first, bytes);
    const QByteArray saved = first.SetList.DiskBytes();
    TKroCustomStyleSet second;
    load(second, saved);
    if (second.SetList.Lines != first.SetList.Lines || second.SetList.Encoding != first.SetList.Encoding)
        std::abort();
    if (second.SetList.DiskBytes() != saved)
        std::abort();
    for (int v : { -1, 0, 1, 7, first.MaxIndex() }) {
        first.SetStyleIndex(v);
        first.GetPointText(v);
    }
    first.LoadDefaultStyle();
    return 0;
}
