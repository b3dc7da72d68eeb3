#include "com_control/host/host_demo.h"

#include "com_control/host/host_script.h"

#include "platform/core/exception.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <QWidget>

#include <cstdio>

namespace zorvex::host {

using namespace com;

namespace {

constexpr int Rows = 12;

QString refOfRow(int Row)
{
    return QStringLiteral("Sheet1!$C$%1").arg(Row + 5);
}

void refresh(QTableWidget& Table, const TZorvexWorkbook& Book)
{
    for (int row = 0; row < Rows; ++row) {
        const QString ref = refOfRow(row);
        const auto found = Book.Cells.find(ref);
        Table.setItem(row, 0, new QTableWidgetItem(ref));
        // A cell given only a scale holds no quantity yet.
        const bool measured = found != Book.Cells.end() && found->second.Kind != QLatin1String("None");
        Table.setItem(row, 1, new QTableWidgetItem(measured ? found->second.Kind : QString()));
        auto* quantity = new QTableWidgetItem(measured ? found->second.quantityText() : QString());
        quantity->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        Table.setItem(row, 2, quantity);
    }
}

// A demo that cannot start says why on the terminal, and in a message box where there is a screen
// to show one on.
int refuse(const QString& Text)
{
    std::fputs(qPrintable(QStringLiteral("zorvex-host: ") + Text + u'\n'), stderr);
    const QString platform = QGuiApplication::platformName();
    if (platform != QLatin1String("offscreen") && platform != QLatin1String("minimal"))
        QMessageBox::critical(nullptr, QStringLiteral("zorvex-host"), Text);
    return 1;
}

bool startControl(TZorvexHostControl& Control, QString& Error)
{
    if (!Control.create(Error))
        return false;
    std::vector<VARIANT> version {variantI4(16)};
    if (!Control.put(QStringLiteral("ExcelVersion"), version, Error))
        return false;
    std::vector<VARIANT> setVersion {variantBstr(QStringLiteral("7.0.0")), variantBool(true)};
    VARIANT result;
    const bool ok = Control.call(QStringLiteral("digitize_setVersion"), setVersion, result, Error);
    VariantClear(&setVersion[0]);
    return ok;
}

int runWindow(TZorvexHostControl& Control, const QString& Drawing, const QString& WorkbookFile)
{
    TZorvexHostSession session(Control);
    QString error;
    if (!session.openWorkbookFor(WorkbookFile, Drawing, 200, error))
        return refuse(error);

    QWidget window;
    window.setWindowTitle(QStringLiteral("zorvex-host — ") + WorkbookFile);
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(new QLabel(QStringLiteral("Drawing: ") + Drawing));
    auto* table = new QTableWidget(Rows, 3);
    table->setHorizontalHeaderLabels({QStringLiteral("Cell"), QStringLiteral("Kind"), QStringLiteral("Quantity")});
    table->horizontalHeader()->setStretchLastSection(true);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    refresh(*table, session.Book);
    table->selectRow(0);
    layout->addWidget(table);
    auto* buttons = new QHBoxLayout;
    layout->addLayout(buttons);
    auto* status = new QLabel;
    layout->addWidget(status);

    const auto currentRef = [table] { return refOfRow(std::max(0, table->currentRow())); };
    const auto addMeasure = [&](const QString& Caption, const QString& Kind) {
        auto* button = new QPushButton(Caption);
        buttons->addWidget(button);
        QObject::connect(button, &QPushButton::clicked, &window, [&, Kind, currentRef] {
            QString failure;
            double quantity = 0;
            const int code = session.measure(currentRef(), Kind, quantity, failure);
            status->setText(failure.isEmpty() ? QStringLiteral("%1: result %2").arg(Kind).arg(code) : failure);
            refresh(*table, session.Book);
        });
    };
    const auto addCommand = [&](const QString& Caption, const QString& Member) {
        auto* button = new QPushButton(Caption);
        buttons->addWidget(button);
        QObject::connect(button, &QPushButton::clicked, &window, [&, Member, currentRef] {
            QString failure;
            if (!session.selectCell(currentRef(), failure)) {
                status->setText(failure);
                return;
            }
            std::vector<VARIANT> none;
            VARIANT result;
            if (Control.call(Member, none, result, failure))
                status->setText(QStringLiteral("%1: %2").arg(Member, variantText(result)));
            else
                status->setText(failure);
            VariantClear(&result);
        });
    };
    addMeasure(QStringLiteral("Count"), QStringLiteral("Count"));
    addMeasure(QStringLiteral("Length"), QStringLiteral("ContLen"));
    addMeasure(QStringLiteral("Area"), QStringLiteral("Area"));
    auto* scale = new QPushButton(QStringLiteral("Scale"));
    buttons->addWidget(scale);
    QObject::connect(scale, &QPushButton::clicked, &window, [&, currentRef] {
        QString failure;
        const int code = session.scale(currentRef(), failure);
        status->setText(failure.isEmpty() ? QStringLiteral("digitize_Scale: %1").arg(code) : failure);
        refresh(*table, session.Book);
    });
    addCommand(QStringLiteral("Setup"), QStringLiteral("digitize_Setup"));

    // The current cell's drawing, by visible index.
    auto* drawing = new QComboBox;
    layout->insertWidget(1, drawing);
    const auto fillDrawings = [&Control, drawing] {
        const QSignalBlocker quiet(drawing);
        drawing->clear();
        std::vector<VARIANT> none;
        VARIANT count;
        QString failure;
        if (!Control.call(QStringLiteral("VisibleDrawingCount"), none, count, failure))
            return;
        for (int i = 0; i < count.lVal; ++i) {
            std::vector<VARIANT> index {variantI4(i)};
            VARIANT name;
            if (Control.call(QStringLiteral("VisibleDrawingName"), index, name, failure))
                drawing->addItem(variantText(name));
            VariantClear(&name);
        }
        drawing->setCurrentIndex(std::max(0, Control.text(QStringLiteral("VisibleDrawingIndex")).toInt()));
    };
    fillDrawings();
    QObject::connect(table, &QTableWidget::currentCellChanged, &window, [&, currentRef, fillDrawings] {
        QString failure;
        if (session.selectCell(currentRef(), failure))
            fillDrawings();
    });
    QObject::connect(drawing, &QComboBox::currentIndexChanged, &window, [&](int Index) {
        std::vector<VARIANT> value {variantI4(Index)};
        QString failure;
        if (!Control.put(QStringLiteral("VisibleDrawingIndex"), value, failure))
            status->setText(failure);
    });
    // Drawings opened are the project's at once: kept in the workbook and offered for the cells.
    auto* open = new QPushButton(QStringLiteral("Open"));
    buttons->addWidget(open);
    QObject::connect(open, &QPushButton::clicked, &window, [&, currentRef, fillDrawings] {
        QString failure;
        bool opened = false;
        if (session.openDrawing(currentRef(), opened, failure))
            status->setText(QStringLiteral("digitize_OpenDwgFile: %1")
                                .arg(opened ? QStringLiteral("True") : QStringLiteral("False")));
        else
            status->setText(failure);
        fillDrawings();
    });
    auto* manage = new QPushButton(QStringLiteral("Manage Drawings"));
    buttons->addWidget(manage);
    QObject::connect(manage, &QPushButton::clicked, &window, [&, currentRef, fillDrawings] {
        QString failure;
        if (!session.selectCell(currentRef(), failure)) {
            status->setText(failure);
            return;
        }
        std::vector<VARIANT> none;
        VARIANT fresh;
        Control.call(QStringLiteral("NewCell"), none, fresh, failure);
        std::vector<VARIANT> args {variantBool(fresh.boolVal != 0)};
        VARIANT result;
        if (Control.call(QStringLiteral("digitize_ManageDrawings"), args, result, failure) && result.boolVal
            && session.saveProject(failure))
            status->setText(QStringLiteral("Manage Drawings: saved"));
        else
            status->setText(failure.isEmpty() ? QStringLiteral("Manage Drawings: cancelled") : failure);
        fillDrawings();
    });
    auto* print = new QPushButton(QStringLiteral("Print"));
    buttons->addWidget(print);
    QObject::connect(print, &QPushButton::clicked, &window, [&, currentRef] {
        QString failure;
        const QString ref = currentRef();
        const auto found = session.Book.Cells.find(ref);
        std::vector<VARIANT> none;
        VARIANT result;
        bool ok = session.selectCell(ref, failure) && Control.call(QStringLiteral("Print_Initiate"), none, result, failure)
            && Control.call(QStringLiteral("Print_Setup"), none, result, failure);
        if (ok && found != session.Book.Cells.end()) {
            std::vector<VARIANT> text {variantBstr(found->second.Text)};
            ok = Control.call(QStringLiteral("Print_Append"), text, result, failure);
            VariantClear(&text[0]);
        }
        if (ok && Control.call(QStringLiteral("digitize_Print"), none, result, failure))
            status->setText(QStringLiteral("Print: result %1").arg(variantText(result)));
        else
            status->setText(failure);
    });
    window.resize(600, 480);
    window.show();
    return QApplication::exec();
}

} // namespace

int runDemo(const QString& Drawing, const QString& WorkbookFile)
{
    // A workbook that cannot be read is refused before anything could write it.
    if (QFileInfo::exists(WorkbookFile)) {
        try {
            TZorvexWorkbook::load(WorkbookFile);
        } catch (const Exception& e) {
            return refuse(e.message() + QStringLiteral(" The workbook is left as it is."));
        }
    }
    QDir().mkpath(QFileInfo(WorkbookFile).absolutePath());
    TZorvexHostControl control;
    QString error;
    if (!startControl(control, error))
        return refuse(error);
    const int code = runWindow(control, Drawing, WorkbookFile);
    control.release();
    return code;
}

} // namespace zorvex::host
