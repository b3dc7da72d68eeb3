// Loading and writing a generated project of 500 drawings, 100 cells each and 50 points per cell
// through the document model, each beside a peer that does the same bytes of work with plain Qt:
// splitting the texts into lines and fields and converting every field (QString::split, toDouble),
// or formatting the same numbers and joining them (QString::number).
#include "takeoff_model/drawing_list.h"

#include <benchmark/benchmark.h>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

using namespace zorvex;

namespace {

constexpr int DrawingCount = 500;
constexpr int CellsPerDrawing = 100;
constexpr int PointsPerCell = 50;

const QString CRLF = QStringLiteral("\r\n");

// The stored texts of a project: path data, one drawing text per drawing, and per cell its
// cell-info line followed by its point lines.
struct ProjectTexts {
    QString pathData;
    std::vector<QString> drawings;
    std::vector<std::vector<QString>> cells;

    qint64 bytes() const
    {
        qint64 n = pathData.toUtf8().size();
        for (const QString& d : drawings)
            n += d.toUtf8().size();
        for (const auto& drawing : cells) {
            for (const QString& c : drawing)
                n += c.toUtf8().size();
        }
        return n;
    }
};

TKroRealPoint pointOf(int d, int c, int p)
{
    return { 1000 + 37.125 * p + d + 0.001 * c, 2000 + 11.5 * ((p * 7 + c) % 50) - 0.25 * d };
}

QString cellRef(int c)
{
    return QChar(u'A' + c % 26) + QString::number(c / 26 + 1);
}

// The project written through the model: drawings added and set up, cells created and measured,
// then every text taken from the model.
ProjectTexts writeProject()
{
    TKroDrawingListOS list;
    ProjectTexts texts;
    texts.drawings.reserve(DrawingCount);
    texts.cells.resize(DrawingCount);
    for (int d = 0; d < DrawingCount; ++d) {
        list.AddDrawing(QStringLiteral("C:\\Jobs\\Tower %1\\Sheet A-%2.pdf").arg(d % 7).arg(d), d % 3, 4, 4);
        list.SetScale(QStringLiteral("1/8\""));
        list.SetFactor(96);
        list.SetDpiX(300);
        list.SetDpiY(300);
        list.SetZoom(0.5 + 0.125 * (d % 4));
        list.setDescription(d, QStringLiteral("Level %1 east wing").arg(d % 12));
        list.setDrawingComments(d,
            QStringLiteral("20|120|340|2|0") + CRLF + QStringLiteral("21|0|0|Check") + CRLF + QStringLiteral("22")
                + CRLF);
        TKroCellListOS* cells = list.celllist();
        for (int c = 0; c < CellsPerDrawing; ++c) {
            cells->newCellInfo(cellRef(c));
            cells->SetTabletAction(taCount + c % 4);
            cells->setScaleInfo(1, QStringLiteral("1/8\""), 96);
            cells->setZoomInfo(100.5 * c, 40.5 * d, 0.75);
            TKroPointList* points = cells->pointlist();
            for (int p = 0; p < PointsPerCell; ++p)
                points->AddPoint(p == 0 ? daMove : daLine, pointOf(d, c, p));
            cells->updateMinMax();
        }
    }
    texts.pathData = list.PathData();
    for (int d = 0; d < DrawingCount; ++d) {
        texts.drawings.push_back(list.getDrawingInfo(d));
        const TKroCellListOS* cells = list.getCells(d);
        auto& cellTexts = texts.cells[static_cast<std::size_t>(d)];
        cellTexts.reserve(CellsPerDrawing);
        for (int c = 0; c < cells->Count(); ++c)
            cellTexts.push_back(cells->Strings(c) + CRLF + cells->PointListAt(c)->Text());
    }
    return texts;
}

const ProjectTexts& project()
{
    static const ProjectTexts texts = writeProject();
    return texts;
}

// The same numbers formatted with QString::number and joined: the peer of writeProject's text work.
qint64 writePeer()
{
    qint64 size = 0;
    QStringList fields;
    for (int d = 0; d < DrawingCount; ++d) {
        fields.clear();
        fields << QStringLiteral("Sheet A-%1.pdf").arg(d) << QString::number(d % 3) << QString::number(d % 7);
        for (int f = 0; f < 43; ++f)
            fields << QString::number(f * 1.5 + d, 'g', 15);
        size += fields.join(u',').size();
        for (int c = 0; c < CellsPerDrawing; ++c) {
            fields.clear();
            fields << cellRef(c);
            for (int f = 0; f < 43; ++f)
                fields << QString::number(f * 2.25 + c, 'g', 15);
            QString cellText = fields.join(u',') + CRLF;
            for (int p = 0; p < PointsPerCell; ++p) {
                const TKroRealPoint pt = pointOf(d, c, p);
                cellText += QString::number(p == 0 ? 1 : 3) + u',' + QString::number(pt.X, 'f', 3) + u','
                    + QString::number(pt.Y, 'f', 3) + CRLF;
            }
            size += cellText.size();
        }
    }
    return size;
}

// Lines of a stored text, without their CR LF.
template <typename Sink> void forEachLine(const QString& text, Sink sink)
{
    const QStringView view(text);
    qsizetype start = 0;
    while (start < view.size()) {
        qsizetype end = view.indexOf(u'\r', start);
        if (end < 0)
            end = view.size();
        sink(view.mid(start, end - start));
        start = end + 2;
    }
}

// The project read back through the model: path data, drawing texts, cells parsed and every
// point walked through the point-list cursor.
double readProject(const ProjectTexts& texts)
{
    TKroDrawingListOS list;
    list.SetPathData(texts.pathData);
    double checksum = 0;
    for (int d = 0; d < DrawingCount; ++d) {
        list.LoadDrawingInfo_V3(texts.drawings[static_cast<std::size_t>(d)]);
        checksum += list.Factor();
        TKroCellListOS* cells = list.celllist();
        for (const QString& cellText : texts.cells[static_cast<std::size_t>(d)]) {
            QString cellLine;
            auto points = std::make_unique<TKroPointList>();
            forEachLine(cellText, [&](QStringView line) {
                if (cellLine.isNull())
                    cellLine = line.toString();
                else
                    points->Add(line.toString());
            });
            TKroPointList* pointList = points.get();
            cells->SetCellIndex(cells->AddLine(cellLine, std::move(points)));
            checksum += cells->Factor() + cells->Zoom();
            for (int p = 0; p < pointList->Count(); ++p) {
                pointList->SetIndex(p);
                checksum += pointList->RealPoint().X + pointList->RealPoint().Y;
            }
        }
    }
    return checksum;
}

// The peer: every text split into lines and fields, every field converted.
double readPeer(const ProjectTexts& texts)
{
    double checksum = 0;
    auto convert = [&checksum](const QString& text) {
        for (const QString& line : text.split(CRLF, Qt::SkipEmptyParts)) {
            for (const QString& field : line.split(u',')) {
                bool ok = false;
                const double v = field.toDouble(&ok);
                if (ok)
                    checksum += v;
            }
        }
    };
    convert(texts.pathData);
    for (const QString& d : texts.drawings)
        convert(d);
    for (const auto& drawing : texts.cells) {
        for (const QString& c : drawing)
            convert(c);
    }
    return checksum;
}

void BM_ModelWriteProject(benchmark::State& state)
{
    const qint64 bytes = project().bytes();
    for (auto _ : state) {
        ProjectTexts texts = writeProject();
        benchmark::DoNotOptimize(texts.drawings.data());
    }
    state.SetBytesProcessed(state.iterations() * bytes);
}
BENCHMARK(BM_ModelWriteProject)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PeerWriteProject(benchmark::State& state)
{
    const qint64 bytes = project().bytes();
    for (auto _ : state)
        benchmark::DoNotOptimize(writePeer());
    state.SetBytesProcessed(state.iterations() * bytes);
}
BENCHMARK(BM_PeerWriteProject)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ModelReadProject(benchmark::State& state)
{
    const ProjectTexts& texts = project();
    const qint64 bytes = texts.bytes();
    for (auto _ : state)
        benchmark::DoNotOptimize(readProject(texts));
    state.SetBytesProcessed(state.iterations() * bytes);
}
BENCHMARK(BM_ModelReadProject)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PeerReadProject(benchmark::State& state)
{
    const ProjectTexts& texts = project();
    const qint64 bytes = texts.bytes();
    for (auto _ : state)
        benchmark::DoNotOptimize(readPeer(texts));
    state.SetBytesProcessed(state.iterations() * bytes);
}
BENCHMARK(BM_PeerReadProject)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
