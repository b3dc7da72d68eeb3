// Arbitrary text as a cell-info string (the first byte picks the list version): reading never
// crashes, the rewritten line always has the 43 fields, and a second rewrite changes nothing more.
#include "takeoff_model/cell_info.h"
#include "takeoff_model/cell_list.h"
#include "takeoff_model/model_exceptions.h"

#include <QString>

#include <cstdint>
#include <cstdlib>

using namespace zorvex;

namespace {

template <typename Record> QString reread(const QString& line)
{
    Record record(0);
    record.ExtractFromString(4, line);
    return record.MakeCellInfoString(4);
}

int fieldCount(const QString& line)
{
    return static_cast<int>(line.mid(line.indexOf(u'=') + 1).count(u',')) + 1;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const int version = data[0] % 6;
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data + 1), static_cast<qsizetype>(size - 1));

    TKroCellInfoOS onScreen(0);
    onScreen.ExtractFromString(version, text);
    const QString first = onScreen.MakeCellInfoString(4);
    if (fieldCount(first) != 43)
        std::abort();
    // Tiny zoom values are written with at most 18 decimals and so settle one rewrite later.
    const QString second = reread<TKroCellInfoOS>(first);
    if (reread<TKroCellInfoOS>(second) != second)
        std::abort();

    TKroCellInfo tablet(0);
    tablet.ExtractFromString(version, text);
    const QString tabletLine = reread<TKroCellInfo>(tablet.MakeCellInfoString(4));
    if (fieldCount(tabletLine) != 21 || reread<TKroCellInfo>(tabletLine) != tabletLine)
        std::abort();

    TKroCellListOS list;
    list.SetVersion(version);
    list.AddLine(text);
    list.AddLine(first);
    list.SetCellIndex(0);
    list.updateMinMax();
    list.newCellInfo(QStringLiteral("Z1"));
    list.SetScale(text.left(16));
    list.setLayerVisible(static_cast<int>(size % 40), (size & 1) != 0);
    if (fieldCount(list.CellString()) != 43)
        std::abort();
    list.FindCellInfo(text.left(8));
    list.PurgePhantoms();
    while (list.Count() > 0)
        list.Delete(0);
    if (list.pointlist() != nullptr)
        std::abort();
    return 0;
}
