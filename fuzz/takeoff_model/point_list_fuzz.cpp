// Arbitrary text as the point lines of a cell: parsing, searching, extents and deletion never crash,
// a rewritten line settles after one rewrite (a coordinate within 0.0005 of a whole number is
// first written with three decimals, then as the whole number it reads back as), and the parsed
// lines stay in step with the stored ones through every edit.
#include "takeoff_model/model_exceptions.h"
#include "takeoff_model/point_list.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <cstdlib>
#include <cstring>

using namespace zorvex;

namespace {

QString rewrite(const QString& line)
{
    TDrawAction action;
    TKroRealPoint point;
    TKroPointList::ParsePointLine(line, action, point);
    return TKroPointList::MakePointLine(action, point);
}

void checkParsedLines(const TKroPointList& list)
{
    if (list.ParsedLines().size() != static_cast<std::size_t>(list.Count()))
        std::abort();
    for (int i = 0; i < list.Count(); ++i) {
        TKroPointLine read;
        TKroPointList::ParsePointLine(list.Strings(i), read.Action, read.Point);
        const TKroPointLine& kept = list.ParsedLines()[static_cast<std::size_t>(i)];
        // NaN never compares equal; the bytes must still agree.
        if (kept.Action != read.Action || std::memcmp(&kept.Point, &read.Point, sizeof read.Point) != 0)
            std::abort();
    }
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
    checkParsedLines(list);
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
    if (list.Count() > 0) {
        list.SetIndex(0);
        list.SetRealPoint({ minX, maxY });
        list.setPointAction(list.Count() - 1, daArc3);
    }
    checkParsedLines(list);
    for (int round = 0; round < 16 && list.Count() > 0; ++round) {
        const int before = list.Count();
        list.DeletePoint(round % list.Count());
        if (list.Count() > before || (list.Count() > 0 && (list.Index() < -1 || list.Index() >= list.Count())))
            std::abort();
        checkParsedLines(list);
    }
    try {
        list.SetIndex(list.Count());
        std::abort();
    } catch (const eCellRefException&) {
    }
    return 0;
}
