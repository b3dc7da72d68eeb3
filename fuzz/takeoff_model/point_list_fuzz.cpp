// Arbitrary text as the point lines of a cell: parsing, searching, extents and deletion never crash,
// and a rewritten line settles after one rewrite (a coordinate within 0.0005 of a whole number is
// first written with three decimals, then as the whole number it reads back as).
#include "takeoff_model/model_exceptions.h"
#include "takeoff_model/point_list.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <cstdlib>

using namespace zorvex;

namespace {

QString rewrite(const QString& line)
{
    TDrawAction action;
    TKroRealPoint point;
    TKroPointList::ParsePointLine(line, action, point);
    return TKroPointList::MakePointLine(action, point);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    TKroEditPointList list;
    for (QString line : text.split(u'\n')) {
        line.remove(u'\r');
        list.Add(line);
    }
    for (int i = 0; i < list.Count(); ++i) {
        list.SetIndex(i);
        const QString second = rewrite(TKroPointList::MakePointLine(list.Action(), list.RealPoint()));
        if (rewrite(second) != second)
            std::abort();
    }
    double minX, minY, maxX, maxY;
    list.GetMinMax(minX, minY, maxX, maxY);
    list.CurrentPointCount();
    const int last = list.Count() - 1;
    list.FindFirst(last);
    list.FindLast(0);
    int s = 0, e = 0, index = 0;
    list.ClosestLineDistance({ minX, maxY }, s, e, taArea);
    list.ClosestPointDistance({ maxX, minY }, index);
    if (list.Count() > 1)
        list.InsertPoint(daLine, { 1.5, 2.5 }, list.Count() / 2);
    for (int round = 0; round < 16 && list.Count() > 0; ++round) {
        const int before = list.Count();
        list.DeletePoint(round % list.Count());
        if (list.Count() > before || (list.Count() > 0 && (list.Index() < -1 || list.Index() >= list.Count())))
            std::abort();
    }
    try {
        list.SetIndex(list.Count());
        std::abort();
    } catch (const eCellRefException&) {
    }
    return 0;
}
