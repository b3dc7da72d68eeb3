// Reading and writing the annotation text of a heavily marked-up drawing (500 comments, 500 arrows,
// 1,000 highlights with 40-point polygons), beside a peer doing the same bytes of work with plain Qt:
// splitting into lines and fields and converting every number (QString::split, toInt, toDouble), or
// formatting the same numbers and joining them (QString::number).
#include "takeoff_model/annotation.h"

#include <benchmark/benchmark.h>
#include <QString>
#include <QStringList>

using namespace zorvex;

namespace {

QString markupText()
{
    TAnnotation a;
    for (int k = 0; k < 500; ++k) {
        TCommentInfo c;
        c.X = 100 + k * 3.5;
        c.Y = 200 + k;
        c.Font.Name = QStringLiteral("Arial");
        c.Comment = QStringList { QStringLiteral("Check the footing at grid C-%1").arg(k), QStringLiteral("by site") };
        a.AddComment(c);
        TArrowInfo arrow;
        arrow.PointList = { { c.X, c.Y }, { c.X + 40.25, c.Y + 10 }, { c.X + 80, c.Y - 30.5 } };
        arrow.Associated = k;
        a.AddArrow(arrow);
    }
    for (int k = 0; k < 1000; ++k) {
        THighlightInfo h;
        h.Action = daHighlightStart;
        for (int p = 0; p < 40; ++p)
            h.PointList.push_back({ 1000 + k + p * 12.125, 3000 - p * 7.5 });
        a.AddHighlight(h);
    }
    return a.GetText();
}

const QString& text()
{
    static const QString t = markupText();
    return t;
}

void BM_AnnotationRead(benchmark::State& state)
{
    TAnnotation a;
    for (auto _ : state) {
        a.SetText(text());
        benchmark::DoNotOptimize(a.Count());
    }
    state.SetBytesProcessed(state.iterations() * text().size() * 2);
}

void BM_AnnotationReadPeer(benchmark::State& state)
{
    for (auto _ : state) {
        double sum = 0;
        const QStringList lines = text().split(QStringLiteral("\r\n"));
        for (const QString& line : lines) {
            const QStringList fields = line.split(u',');
            sum += fields[0].toInt();
            for (qsizetype f = 1; f < fields.size() && f < 3; ++f)
                sum += fields[f].toDouble();
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetBytesProcessed(state.iterations() * text().size() * 2);
}

void BM_AnnotationWrite(benchmark::State& state)
{
    TAnnotation a;
    a.SetText(text());
    for (auto _ : state)
        benchmark::DoNotOptimize(a.GetText().size());
    state.SetBytesProcessed(state.iterations() * text().size() * 2);
}

void BM_AnnotationWritePeer(benchmark::State& state)
{
    TAnnotation a;
    a.SetText(text());
    for (auto _ : state) {
        QStringList lines;
        for (int i = 0; i < a.HighlightCount(); ++i)
            for (const TKroRealPoint& p : a.getHighlightInfo(i).PointList)
                lines << QStringLiteral("24,") + QString::number(p.X, 'g', 15) + u',' + QString::number(p.Y, 'g', 15)
                        + u',';
        for (int i = 0; i < a.ArrowCount(); ++i)
            for (const TKroRealPoint& p : a.getArrowInfo(i).PointList)
                lines << QStringLiteral("29,") + QString::number(p.X, 'g', 15) + u',' + QString::number(p.Y, 'g', 15)
                        + u',';
        for (int i = 0; i < a.CommentCount(); ++i)
            lines << a.getCommentInfo(i).Comment;
        benchmark::DoNotOptimize(lines.join(QStringLiteral("\r\n")).size());
    }
    state.SetBytesProcessed(state.iterations() * text().size() * 2);
}

} // namespace

BENCHMARK(BM_AnnotationRead)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AnnotationReadPeer)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AnnotationWrite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AnnotationWritePeer)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
