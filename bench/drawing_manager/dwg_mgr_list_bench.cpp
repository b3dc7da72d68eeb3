// The drawing manager's list of 5,000 drawings, shown on its Drawings page, beside plain Qt widgets
// doing the same work in the same run. Each iteration fills the list (row texts from the drawing
// list), makes another row current, shows that drawing's properties (folder, description, hidden,
// units, rounding, round up, dual scale, CAD display, scale and factor texts, and that its file is
// missing: these drawings are not on disk) and paints the list's visible rows with their row
// images. The peer is a QListWidget of the same size whose items carry the same texts and images,
// and plain line edits, check boxes, radio buttons, a combo box and labels set from the same
// drawing list; both panels are checked to show the same texts before timing. The manager's part
// is also timed in pieces.
#include "drawing_manager/dwg_mgr_os.h"

#include "foundation/image_list_box.h"
#include "foundation/rounding_combo.h"
#include "takeoff_model/drawing_entry.h"
#include "takeoff_model/drawing_list.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QPainter>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <cstdlib>
#include <memory>

using namespace zorvex;

namespace {

constexpr int DrawingCount = 5000;
constexpr int RowStep = 1237;

void fill(TdlgAdvDwgMgr_OS& m)
{
    // The drawings are not on disk: no "File Does Not Exist" question.
    m.AskMissingFile = nullptr;
    m.SetPathData(QStringLiteral("/jobs/harbour/\r\n"));
    m.ClearDrawingList();
    for (int i = 0; i < DrawingCount; ++i) {
        TKroDrawingEntry e;
        e.FileName = QStringLiteral("sheet-%1.tif").arg(i, 4, 10, QLatin1Char('0'));
        e.Page = 1 + i % 3;
        e.PathIdx = 0;
        e.Hide = i % 7 == 0;
        e.Scale = QStringLiteral("1/8\" = 1'");
        e.Factor = 96;
        e.Units = 1;
        m.setDrawingInfo(i, MakeDrawingEntryLine(e, i) + QStringLiteral("\r\n"));
        m.SetCellCount(i, i % 5);
    }
}

// The manager shown on its Drawings page with the 5,000 drawings.
struct Manager {
    TdlgAdvDwgMgr_OS m;
    QImage target;

    Manager()
    {
        fill(m);
        m.show();
        m.pager->setCurrentIndex(1);
        QApplication::processEvents();
        m.FillDrawingList();
        target = QImage(m.lbDrawings->size(), QImage::Format_ARGB32_Premultiplied);
    }

    void rowChange(int& Row)
    {
        m.FillDrawingList();
        Row = (Row + RowStep) % m.lbDrawings->count();
        m.SelectRow(Row);
    }
    void paintList() { m.lbDrawings->render(&target); }
};

// The row images as the manager draws them: a sheet, struck through when hidden.
QIcon rowIcon(bool Hidden)
{
    QPixmap p(16, 16);
    p.fill(Qt::transparent);
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    g.setPen(QPen(Hidden ? QColor(150, 150, 150) : QColor(0, 114, 198), 1.5));
    g.setBrush(Hidden ? QColor(225, 225, 225) : QColor(255, 255, 255));
    g.drawRect(QRectF(3.5, 1.5, 9, 13));
    if (Hidden) {
        g.setPen(QPen(QColor(200, 40, 40), 2));
        g.drawLine(QPointF(2, 14), QPointF(14, 2));
    } else {
        g.drawLine(QPointF(5.5, 5), QPointF(10.5, 5));
        g.drawLine(QPointF(5.5, 8), QPointF(10.5, 8));
        g.drawLine(QPointF(5.5, 11), QPointF(9, 11));
    }
    return QIcon(p);
}

// The same list and property panel in plain widgets, reading the manager's drawing list.
struct Plain {
    TKroDrawingListOS& drawings;
    QWidget window;
    QListWidget* list = new QListWidget(&window);
    QLineEdit* path = new QLineEdit(&window);
    QLineEdit* description = new QLineEdit(&window);
    QCheckBox* hidden = new QCheckBox(QStringLiteral("Hidden"), &window);
    QButtonGroup units;
    QComboBox* rounding = new QComboBox(&window);
    QCheckBox* roundUp = new QCheckBox(QStringLiteral("Round Up"), &window);
    QCheckBox* dualScale = new QCheckBox(QStringLiteral("Dual Scale"), &window);
    QCheckBox* color = new QCheckBox(QStringLiteral("Color"), &window);
    QCheckBox* thickLines = new QCheckBox(QStringLiteral("Thick Lines"), &window);
    QCheckBox* blackOnWhite = new QCheckBox(QStringLiteral("Black on White"), &window);
    QLabel* scale = new QLabel(&window);
    QLabel* factor = new QLabel(&window);
    QLabel* noFile = new QLabel(&window);
    QIcon icons[2] = { rowIcon(false), rowIcon(true) };
    std::vector<QString> texts;
    std::vector<bool> hiddenRows;
    QImage target;

    Plain(TKroDrawingListOS& Drawings, QSize ListSize)
        : drawings(Drawings)
    {
        for (int i = 0; i < drawings.DrawingCount(); ++i) {
            texts.push_back(drawings.getDrawing_Page(i));
            hiddenRows.push_back(drawings.getHidden(i));
        }
        list->setSelectionMode(QAbstractItemView::ExtendedSelection);
        list->setFixedSize(ListSize);
        auto* panel = new QVBoxLayout;
        for (QWidget* w : std::initializer_list<QWidget*> { path, description, hidden, rounding, roundUp, dualScale,
                 color, thickLines, blackOnWhite, scale, factor, noFile })
            panel->addWidget(w);
        for (const char* name : { "Feet", "Meters", "Inches" }) {
            auto* b = new QRadioButton(QString::fromLatin1(name), &window);
            units.addButton(b, int(units.buttons().size()) + 1);
            panel->addWidget(b);
        }
        rounding->addItems(roundingItems(1));
        auto* layout = new QHBoxLayout(&window);
        layout->addWidget(list);
        layout->addLayout(panel);
        QObject::connect(list, &QListWidget::currentRowChanged, &window, [this](int Row) { showProperties(Row); });
        window.show();
        QApplication::processEvents();
        target = QImage(list->size(), QImage::Format_ARGB32_Premultiplied);
    }

    void showProperties(int Row)
    {
        if (Row < 0)
            return;
        drawings.SetDrawingNo(Row);
        const QString file = drawings.getDrawingAndPath(Row);
        noFile->setText(QFileInfo::exists(file) ? QString() : QStringLiteral("File Does Not Exist\n%1").arg(file));
        const QString folder = QFileInfo(file).path();
        path->setToolTip(folder);
        path->setText(QFontMetrics(path->font()).elidedText(folder, Qt::ElideMiddle, std::max(0, path->width() - 4)));
        description->setText(drawings.Description());
        list->setToolTip(texts[std::size_t(Row)]);
        hidden->setChecked(drawings.GetHide());
        if (QAbstractButton* b = units.button(drawings.GetUnits()))
            b->setChecked(true);
        rounding->setCurrentIndex(roundingIndexOf(drawings.GetUnits(), drawings.GetRounding()));
        roundUp->setChecked(drawings.GetRoundUp());
        dualScale->setChecked(drawings.DualScale());
        color->setChecked(drawings.ShowColors_Dwg());
        thickLines->setChecked(drawings.ShowThickLines_Dwg());
        blackOnWhite->setChecked(drawings.WhiteBackground_Dwg());
        scale->setText(QStringLiteral("Scale: ") + drawings.Scale());
        QLocale locale;
        locale.setNumberOptions(QLocale::OmitGroupSeparator);
        factor->setText(QStringLiteral("Factor: ") + locale.toString(drawings.Factor(), 'f', 4));
    }

    void rowChange(int& Row)
    {
        {
            const QSignalBlocker quiet(list);
            list->clear();
            for (std::size_t i = 0; i < texts.size(); ++i)
                new QListWidgetItem(icons[hiddenRows[i] ? 1 : 0], texts[i], list);
        }
        Row = (Row + RowStep) % list->count();
        list->setCurrentRow(Row, QItemSelectionModel::ClearAndSelect);
    }
    void paintList() { list->render(&target); }
};

// The manager's panel and list beside the plain ones after the same row change.
bool sameShown(const Manager& a, const Plain& b)
{
    const TdlgAdvDwgMgr_OS& m = a.m;
    return m.lbDrawings->count() == b.list->count() && m.lbDrawings->currentItem() && b.list->currentItem()
        && m.lbDrawings->currentItem()->text() == b.list->currentItem()->text()
        && m.edPath->toolTip() == b.path->toolTip() && m.edDescription->text() == b.description->text()
        && m.cbHidden->isChecked() == b.hidden->isChecked() && m.lblScale->text() == b.scale->text()
        && m.lblFactor->text() == b.factor->text() && m.pnlNoFile->text() == b.noFile->text()
        && m.cmbRounding_Dwg->currentText() == b.rounding->currentText();
}

// One manager and its plain peer for the whole run, freed before the application goes.
struct Pair {
    Manager manager;
    Plain plain { manager.m.DrawingList(), manager.m.lbDrawings->size() };
    bool agree = false;

    Pair()
    {
        int a = 0, b = 0;
        manager.rowChange(a);
        plain.rowChange(b);
        agree = sameShown(manager, plain);
    }
};

std::unique_ptr<Pair>& heldPair()
{
    static std::unique_ptr<Pair> p;
    return p;
}

Pair& pair()
{
    if (!heldPair())
        heldPair() = std::make_unique<Pair>();
    return *heldPair();
}

void BM_ManagerFillRowChangePaint(benchmark::State& state)
{
    Pair& p = pair();
    if (!p.agree)
        return state.SkipWithError("the manager and the plain widgets show other things");
    int row = 0;
    for (auto _ : state) {
        p.manager.rowChange(row);
        p.manager.paintList();
    }
    state.counters["rows"] = p.manager.m.lbDrawings->count();
}
BENCHMARK(BM_ManagerFillRowChangePaint)->Unit(benchmark::kMillisecond);

void BM_PlainWidgetsFillRowChangePaint(benchmark::State& state)
{
    Pair& p = pair();
    if (!p.agree)
        return state.SkipWithError("the manager and the plain widgets show other things");
    int row = 0;
    for (auto _ : state) {
        p.plain.rowChange(row);
        p.plain.paintList();
    }
    state.counters["rows"] = p.plain.list->count();
}
BENCHMARK(BM_PlainWidgetsFillRowChangePaint)->Unit(benchmark::kMillisecond);

// The manager's part in pieces.
void BM_ManagerFillOnly(benchmark::State& state)
{
    Pair& p = pair();
    for (auto _ : state)
        p.manager.m.FillDrawingList();
}
BENCHMARK(BM_ManagerFillOnly)->Unit(benchmark::kMillisecond);

void BM_ListRulesFillOnly(benchmark::State& state)
{
    Pair& p = pair();
    for (auto _ : state)
        benchmark::DoNotOptimize(p.manager.m.ListRules().Fill(10));
}
BENCHMARK(BM_ListRulesFillOnly)->Unit(benchmark::kMillisecond);

void BM_ManagerRowChangeOnly(benchmark::State& state)
{
    Pair& p = pair();
    TdlgAdvDwgMgr_OS& m = p.manager.m;
    m.FillDrawingList();
    int row = 0;
    for (auto _ : state) {
        row = (row + RowStep) % m.lbDrawings->count();
        m.SelectRow(row);
    }
}
BENCHMARK(BM_ManagerRowChangeOnly)->Unit(benchmark::kMillisecond);

void BM_ManagerListPaintOnly(benchmark::State& state)
{
    Pair& p = pair();
    for (auto _ : state)
        p.manager.paintList();
}
BENCHMARK(BM_ManagerListPaintOnly)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    heldPair().reset();
    return 0;
}
