// Reading and writing the annotation text of a heavily marked-up drawing (500 comments, 500 arrows,
// 1,000 highlights with 40-point polygons), beside a peer doing the same work with plain Qt: reading
// splits every line into its fields, converts every number and keeps every record's points, text
// lines and font fields; writing formats every line of every record (comment, font, text, end,
// arrow and highlight lines) with QString::number and joins them. Before timing, the peer's records
// are checked against the model's and the peer's text against the model's, byte for byte.
#include "takeoff_model/annotation.h"

#include <benchmark/benchmark.h>
#include <QString>
#include <QStringList>

#include <vector>

using namespace zorvex;

namespace {

// Builds the sample through the model's own records and takes its text, so the input is in the
// form the model writes. Fields not set here keep their defaults. The coordinates are all
// multiples of 1/8, which the exact comparison of tallies relies on.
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
        // Point 39 of highlight 0 is (1472.875, 2707.5).
        for (int p = 0; p < 40; ++p)
            h.PointList.push_back({ 1000 + k + p * 12.125, 3000 - p * 7.5 });
        a.AddHighlight(h);
    }
    return a.GetText();
}

// Built at the first call and shared afterwards. Each benchmark runs its agreement check before
// its loop, so that first call is never timed.
const QString& text()
{
    static const QString t = markupText();
    return t;
}

// What the peer keeps of a record.
struct PeerRecord {
    int code = 0;
    std::vector<int> fields;
    QList<double> points;
    QStringList lines;
    QString fontName;
};

// A record starts at one of the six opening codes, and lines with other codes add to the latest
// record. The source must therefore begin with an opening line, since records.back() needs a
// record to exist.
std::vector<PeerRecord> readPeer(const QString& source)
{
    std::vector<PeerRecord> records;
    // The text ends in CR LF; skipping empty parts drops the empty piece after it, which would
    // have no coordinates to read.
    const QStringList lines = source.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    for (const QString& line : lines) {
        const QStringList fields = line.split(u',');
        const int code = fields[0].toInt();
        switch (code) {
        case 20:
        case 28:
        case 8:
        case 11:
        case 23:
        case 31:
            records.push_back({ code, {}, {}, {}, {} });
            records.back().points << fields[1].toDouble() << fields[2].toDouble();
            for (qsizetype f = 3; f < fields.size(); ++f)
                records.back().fields.push_back(fields[f].toInt());
            break;
        case 21:
            // Takes everything from the fourth field to the end of the line, so commas inside a
            // comment survive: "21,0,0,a,b" gives "a,b".
            records.back().lines << line.section(u',', 3);
            break;
        case 27:
            for (qsizetype f = 3; f < fields.size(); ++f) {
                // Field 6 is the font's name and stays text; the fields around it are whole
                // numbers.
                if (f == 6)
                    records.back().fontName = fields[f];
                else
                    records.back().fields.push_back(fields[f].toInt());
            }
            break;
        case 22:
        case 30:
            break;
        default:
            records.back().points << fields[1].toDouble() << fields[2].toDouble();
            break;
        }
    }
    return records;
}

// Sums over every point and text line, to compare the peer's records with the model's.
struct Tally {
    int comments = 0, arrows = 0, highlights = 0;
    double coordinates = 0;
    qsizetype characters = 0;
    // Coordinates are compared exactly, without a tolerance. That holds because sums of multiples
    // of 1/8 of this size are exact in a double, whatever the order of adding; sample values such
    // as 0.1 could make equal records differ by rounding.
    bool operator==(const Tally&) const = default;
};

Tally tallyOf(const std::vector<PeerRecord>& records)
{
    Tally t;
    for (const PeerRecord& r : records) {
        t.comments += r.code == 20;
        t.arrows += r.code == 28;
        t.highlights += r.code != 20 && r.code != 28;
        for (double v : r.points)
            t.coordinates += v;
        for (const QString& l : r.lines)
            t.characters += l.size();
    }
    return t;
}

Tally tallyOf(const TAnnotation& a)
{
    Tally t { a.CommentCount(), a.ArrowCount(), a.HighlightCount(), 0, 0 };
    for (int i = 0; i < a.CommentCount(); ++i) {
        const TCommentInfo& c = a.getCommentInfo(i);
        t.coordinates += c.X + c.Y;
        for (const QString& l : c.Comment)
            t.characters += l.size();
    }
    for (int i = 0; i < a.ArrowCount(); ++i)
        for (const TKroRealPoint& p : a.getArrowInfo(i).PointList)
            t.coordinates += p.X + p.Y;
    for (int i = 0; i < a.HighlightCount(); ++i)
        for (const TKroRealPoint& p : a.getHighlightInfo(i).PointList)
            t.coordinates += p.X + p.Y;
    return t;
}

QString n(double v)
{
    return QString::number(v, 'g', 15);
}

// Formats from the model's records, not from stored text. The order of comments, arrows,
// highlights and of the lines within each has to match GetText, as writesAgree compares whole
// texts.
QString writePeer(const TAnnotation& a)
{
    QStringList lines;
    for (int i = 0; i < a.CommentCount(); ++i) {
        const TCommentInfo& c = a.getCommentInfo(i);
        lines << QStringLiteral("20,") + n(c.X) + u',' + n(c.Y) + u',' + QString::number(c.Width) + u','
                + QString::number(c.Style);
        const TKroFont& f = c.Font;
        // The colour is written as a signed 32-bit number, so one with its top bit set comes out
        // negative. Each style flag is added to the character 0, giving 0 or 1.
        lines << QStringLiteral("27,0,0,") + QString::number(f.Charset) + u',' + QString::number(qint32(f.Color)) + u','
                + QString::number(f.Height) + u',' + f.Name + u',' + QString::number(f.Orientation) + u','
                + QString::number(f.Pitch) + u',' + QString::number(f.Size) + u',' + QChar(u'0' + f.Style.Bold) + u','
                + QChar(u'0' + f.Style.Italic) + u',' + QChar(u'0' + f.Style.Underline) + u','
                + QChar(u'0' + f.Style.StrikeOut);
        for (const QString& l : c.Comment)
            lines << QStringLiteral("21,0,0,") + l;
        lines << QStringLiteral("22");
    }
    for (int i = 0; i < a.ArrowCount(); ++i) {
        const TArrowInfo& arrow = a.getArrowInfo(i);
        const auto& p = arrow.PointList;
        // The first point goes into the opening line, so the list must not be empty.
        lines << QStringLiteral("28,") + n(p[0].X) + u',' + n(p[0].Y) + u',' + QString::number(arrow.Width) + u','
                + QString::number(arrow.Style) + u',' + QString::number(qint32(arrow.Color)) + u','
                + QString::number(arrow.Associated) + u',' + QString::number(arrow.AssociatedPosition);
        for (std::size_t k = 1; k < p.size(); ++k)
            lines << QStringLiteral("29,") + n(p[k].X) + u',' + n(p[k].Y) + u',';
        lines << QStringLiteral("30");
    }
    for (int i = 0; i < a.HighlightCount(); ++i) {
        const THighlightInfo& h = a.getHighlightInfo(i);
        const auto& p = h.PointList;
        lines << QString::number(int(h.Action)) + u',' + n(p[0].X) + u',' + n(p[0].Y) + u',' + QString::number(h.Width)
                + u',' + QString::number(h.Style) + u',' + QString::number(qint32(h.Color)) + u','
                + QString::number(h.FillStyle);
        // Stops before the last point, which gets the closing 25 line without a trailing comma. A
        // 40-point highlight gives one opening line, 38 lines of 24 and one of 25.
        for (std::size_t k = 1; k + 1 < p.size(); ++k)
            lines << QStringLiteral("24,") + n(p[k].X) + u',' + n(p[k].Y) + u',';
        lines << QStringLiteral("25,") + n(p.back().X) + u',' + n(p.back().Y);
    }
    // join only puts CR LF between lines, so the last one is added here.
    return lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
}

bool readsAgree()
{
    TAnnotation a;
    a.SetText(text());
    return tallyOf(a) == tallyOf(readPeer(text()));
}

// Also requires the model to give back its own input unchanged after a read and a write.
bool writesAgree()
{
    TAnnotation a;
    a.SetText(text());
    return a.GetText() == writePeer(a) && a.GetText() == text();
}

void BM_AnnotationRead(benchmark::State& state)
{
    if (!readsAgree())
        return state.SkipWithError("the peer reads different records");
    TAnnotation a;
    for (auto _ : state) {
        a.SetText(text());
        benchmark::DoNotOptimize(a.Count());
    }
    // QString holds two bytes per character unit, so the rate counts the text's size in memory.
    state.SetBytesProcessed(state.iterations() * text().size() * 2);
}

void BM_AnnotationReadPeer(benchmark::State& state)
{
    if (!readsAgree())
        return state.SkipWithError("the peer reads different records");
    // The temporary records are destroyed within the iteration, so freeing them is part of the
    // peer's time.
    for (auto _ : state)
        benchmark::DoNotOptimize(readPeer(text()).size());
    state.SetBytesProcessed(state.iterations() * text().size() * 2);
}

void BM_AnnotationWrite(benchmark::State& state)
{
    if (!writesAgree())
        return state.SkipWithError("the peer writes a different text");
    // Parsed once before the loop, leaving only the writing to be timed.
    TAnnotation a;
    a.SetText(text());
    for (auto _ : state)
        benchmark::DoNotOptimize(a.GetText().size());
    state.SetBytesProcessed(state.iterations() * text().size() * 2);
}

void BM_AnnotationWritePeer(benchmark::State& state)
{
    if (!writesAgree())
        return state.SkipWithError("the peer writes a different text");
    TAnnotation a;
    a.SetText(text());
    for (auto _ : state)
        benchmark::DoNotOptimize(writePeer(a).size());
    state.SetBytesProcessed(state.iterations() * text().size() * 2);
}

} // namespace

BENCHMARK(BM_AnnotationRead)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AnnotationReadPeer)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AnnotationWrite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AnnotationWritePeer)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
