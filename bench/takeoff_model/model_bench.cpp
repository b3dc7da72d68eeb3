// Loading and writing a generated project of 500 drawings, 100 cells each and 50 points per cell
// through the document model, each beside a peer that does the same work with plain Qt. Writing:
// the model is set up drawing by drawing and cell by cell through its setters (which keep every
// stored line current) and its texts are taken; the peer starts from the same values as plain
// fields and formats every one with QString::number into the same lines, checked byte for byte
// against the model's texts before timing. Reading: the model takes the texts back and walks every
// point; the peer splits them into lines and fields and converts every field (QString::split,
// toDouble). Both sum the values the model gives back (factors, zooms, coordinates), compared
// before timing.
//
// Both sides allocate a few hundred megabytes per iteration and free them at its end. The C
// library gives that memory back to the system, and the next iteration takes it again page by
// page: run alone, that is most of either side's time (each side faults in about 150,000 pages an
// iteration on a 4 KiB page), and run in one program, whichever runs second finds the heap grown
// and looks three times faster. The heap is therefore kept once grown, so that both sides are
// timed doing their own work in the same conditions.
#include "bench/command_line.h"
#include "takeoff_model/drawing_list.h"

#include <benchmark/benchmark.h>
#include <QString>
#include <QStringList>

#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <memory>
#include <thread>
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

// The peer's input: the values of every field of the project's texts, each kept as what it is (a
// whole number, a real with its decimals, or text), taken once from the model's texts.
struct PeerField {
    enum Kind { Text, Whole, General, Fixed } kind = Text;
    QString text;
    qint64 whole = 0;
    double real = 0;
    int decimals = 0;
};
using PeerLine = std::vector<PeerField>;
// A stored text as its lines (the last one empty when the text ends in CR LF).
using PeerText = std::vector<PeerLine>;

PeerField fieldOf(const QString& s)
{
    PeerField f;
    f.text = s;
    bool ok = false;
    const qint64 whole = s.toLongLong(&ok);
    if (ok && QString::number(whole) == s) {
        f.kind = PeerField::Whole;
        f.whole = whole;
        return f;
    }
    const double real = s.toDouble(&ok);
    if (!ok)
        return f;
    f.real = real;
    if (QString::number(real, 'g', 15) == s) {
        f.kind = PeerField::General;
        return f;
    }
    const qsizetype point = s.indexOf(u'.');
    f.decimals = point < 0 ? 0 : int(s.size() - point - 1);
    if (QString::number(real, 'f', f.decimals) == s)
        f.kind = PeerField::Fixed;
    return f;
}

PeerText peerTextOf(const QString& text)
{
    PeerText lines;
    for (const QString& line : text.split(CRLF)) {
        PeerLine fields;
        for (const QString& field : line.split(u','))
            fields.push_back(fieldOf(field));
        lines.push_back(std::move(fields));
    }
    return lines;
}

struct PeerProject {
    PeerText pathData;
    std::vector<PeerText> drawings;
    std::vector<std::vector<PeerText>> cells;
};

// Taken apart once, the drawings shared out over the machine's threads: this only prepares the
// peer's input, and alone it would take longer than all the timed runs.
const PeerProject& peerProject()
{
    static const PeerProject peer = [] {
        const ProjectTexts& texts = project();
        PeerProject p;
        p.pathData = peerTextOf(texts.pathData);
        p.drawings.resize(texts.drawings.size());
        p.cells.resize(texts.cells.size());
        std::atomic<std::size_t> next { 0 };
        const auto work = [&] {
            for (std::size_t d = next++; d < texts.drawings.size(); d = next++) {
                p.drawings[d] = peerTextOf(texts.drawings[d]);
                for (const QString& c : texts.cells[d])
                    p.cells[d].push_back(peerTextOf(c));
            }
        };
        std::vector<std::thread> threads;
        for (unsigned t = 1; t < std::max(1u, std::thread::hardware_concurrency()); ++t)
            threads.emplace_back(work);
        work();
        for (std::thread& t : threads)
            t.join();
        return p;
    }();
    return peer;
}

QString writePeerText(const PeerText& lines)
{
    QString text;
    for (std::size_t l = 0; l < lines.size(); ++l) {
        if (l > 0)
            text += CRLF;
        const PeerLine& fields = lines[l];
        for (std::size_t f = 0; f < fields.size(); ++f) {
            if (f > 0)
                text += u',';
            const PeerField& field = fields[f];
            switch (field.kind) {
            case PeerField::Text:
                text += field.text;
                break;
            case PeerField::Whole:
                text += QString::number(field.whole);
                break;
            case PeerField::General:
                text += QString::number(field.real, 'g', 15);
                break;
            case PeerField::Fixed:
                text += QString::number(field.real, 'f', field.decimals);
                break;
            }
        }
    }
    return text;
}

// The peer of writeProject: every field of every text formatted with QString::number and joined.
ProjectTexts writePeer(const PeerProject& peer)
{
    ProjectTexts texts;
    texts.pathData = writePeerText(peer.pathData);
    texts.drawings.reserve(peer.drawings.size());
    for (const PeerText& d : peer.drawings)
        texts.drawings.push_back(writePeerText(d));
    texts.cells.resize(peer.cells.size());
    for (std::size_t d = 0; d < peer.cells.size(); ++d) {
        texts.cells[d].reserve(peer.cells[d].size());
        for (const PeerText& c : peer.cells[d])
            texts.cells[d].push_back(writePeerText(c));
    }
    return texts;
}

bool sameTexts(const ProjectTexts& a, const ProjectTexts& b)
{
    return a.pathData == b.pathData && a.drawings == b.drawings && a.cells == b.cells;
}

// The peer writes the model's texts byte for byte (worked out once).
bool writesAgree()
{
    static const bool agree = sameTexts(writePeer(peerProject()), project());
    return agree;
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

// The peer: every text split into lines and fields and every field converted, the checksum taken
// from the fields the model's reading gives back: each drawing's factor (the 9th field after its
// key), each cell's factor and zoom (the 12th and 17th after its reference) and every point's
// coordinates (the 2nd and 3rd of its line), summed in the same order.
double readPeer(const ProjectTexts& texts)
{
    std::vector<double> values;
    auto convert = [&values](const QString& line) {
        values.clear();
        for (const QString& field : line.split(u',')) {
            bool ok = false;
            const double v = field.toDouble(&ok);
            values.push_back(ok ? v : 0);
        }
    };
    auto at = [&values](std::size_t i) { return i < values.size() ? values[i] : 0; };
    for (const QString& line : texts.pathData.split(CRLF, Qt::SkipEmptyParts))
        convert(line);
    double checksum = 0;
    for (std::size_t d = 0; d < texts.drawings.size(); ++d) {
        const QStringList lines = texts.drawings[d].split(CRLF, Qt::SkipEmptyParts);
        for (qsizetype l = 0; l < lines.size(); ++l) {
            if (l == 0) {
                convert(lines[l].mid(lines[l].indexOf(u'=') + 1));
                checksum += at(8);
            } else {
                convert(lines[l]);
            }
        }
        for (const QString& cell : texts.cells[d]) {
            const QStringList cellLines = cell.split(CRLF, Qt::SkipEmptyParts);
            for (qsizetype l = 0; l < cellLines.size(); ++l) {
                if (l == 0) {
                    convert(cellLines[l].mid(cellLines[l].indexOf(u'=') + 1));
                    checksum += at(11) + at(16);
                } else {
                    convert(cellLines[l]);
                    checksum += at(1) + at(2);
                }
            }
        }
    }
    return checksum;
}

// Both readings give the same checksum (worked out once).
bool readsAgree()
{
    static const bool agree = [] {
        const double ours = readProject(project());
        const double peer = readPeer(project());
        return ours > 0 && std::fabs(ours - peer) <= 1e-12 * std::fabs(ours);
    }();
    return agree;
}

void BM_ModelWriteProject(benchmark::State& state)
{
    if (!writesAgree())
        return state.SkipWithError("the peer writes different texts");
    const qint64 bytes = project().bytes();
    for (auto _ : state) {
        ProjectTexts texts = writeProject();
        benchmark::DoNotOptimize(texts.drawings.data());
    }
    state.SetBytesProcessed(state.iterations() * bytes);
}
BENCHMARK(BM_ModelWriteProject)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Apply(zorvex::bench::Repetitions<5>)
    ->ReportAggregatesOnly(true);

void BM_PeerWriteProject(benchmark::State& state)
{
    if (!writesAgree())
        return state.SkipWithError("the peer writes different texts");
    const PeerProject& peer = peerProject();
    const qint64 bytes = project().bytes();
    for (auto _ : state) {
        ProjectTexts texts = writePeer(peer);
        benchmark::DoNotOptimize(texts.drawings.data());
    }
    state.SetBytesProcessed(state.iterations() * bytes);
}
BENCHMARK(BM_PeerWriteProject)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Apply(zorvex::bench::Repetitions<5>)
    ->ReportAggregatesOnly(true);

void BM_ModelReadProject(benchmark::State& state)
{
    if (!readsAgree())
        return state.SkipWithError("the peer reads other values");
    const ProjectTexts& texts = project();
    const qint64 bytes = texts.bytes();
    for (auto _ : state)
        benchmark::DoNotOptimize(readProject(texts));
    state.SetBytesProcessed(state.iterations() * bytes);
}
BENCHMARK(BM_ModelReadProject)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Apply(zorvex::bench::Repetitions<5>)
    ->ReportAggregatesOnly(true);

void BM_PeerReadProject(benchmark::State& state)
{
    if (!readsAgree())
        return state.SkipWithError("the peer reads other values");
    const ProjectTexts& texts = project();
    const qint64 bytes = texts.bytes();
    for (auto _ : state)
        benchmark::DoNotOptimize(readPeer(texts));
    state.SetBytesProcessed(state.iterations() * bytes);
}
BENCHMARK(BM_PeerReadProject)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Apply(zorvex::bench::Repetitions<5>)
    ->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char** argv)
{
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    mallopt(M_MMAP_MAX, 0);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
