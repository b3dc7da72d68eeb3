// Arbitrary text as annotation text: reading never crashes; a refused text leaves the annotation as
// it was; an accepted one is rewritten into a text that reads back to itself, and hit tests and
// deletes on it always remove something.
#include "takeoff_model/annotation.h"

#include <QString>

#include <cstdint>
#include <cstdlib>

using namespace zorvex;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    TAnnotation a;
    a.SetText(QStringLiteral("28,0,0\r\n29,1,1,\r\n30\r\n"));
    const QString before = a.GetText();
    try {
        a.SetText(text);
    } catch (const eAnnotationException&) {
        if (a.GetText() != before)
            std::abort();
        return 0;
    }
    const QString written = a.GetText();
    TAnnotation b;
    b.SetText(written);
    if (b.GetText() != written || b.Count() != a.Count())
        std::abort();
    b.CommentLines();

    b.SelectionRadius = 1;
    for (int k = 0; k < 4 && b.Count() > 0; ++k) {
        TKroRealPoint at;
        if (b.ArrowCount() > 0)
            at = b.getArrowInfo(0).PointList.back();
        else if (b.CommentCount() > 0)
            at = { b.getCommentInfo(0).X, b.getCommentInfo(0).Y };
        else
            at = b.getHighlightInfo(0).PointList.front();
        b.TestSelection(at, at);
        if (b.Selected() == ats_None)
            std::abort();
        for (int c = 0; c < b.CommentCount(); ++c)
            b.getArrowStart(c, k);
        const int count = b.Count();
        b.DeleteSelected();
        if (b.Count() >= count || b.Selected() != ats_None)
            std::abort();
    }
    return 0;
}
