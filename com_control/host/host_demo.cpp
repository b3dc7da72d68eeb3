#include "com_control/host/host_demo.h"

#include "com_control/host/host_script.h"

#include "platform/core/exception.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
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

// A message box where there is a screen to show one on (scripts and tests draw off screen).
void warn(QWidget* Parent, const QString& Text)
{
    const QString platform = QGuiApplication::platformName();
    if (platform != QLatin1String("offscreen") && platform != QLatin1String("minimal"))
        QMessageBox::warning(Parent, QStringLiteral("zorvex-host"), Text);
}

int runWindow(TZorvexHostControl& Control, const QString& Drawing, const QString& WorkbookFile)
{
    TZorvexHostSession session(Control);
    QString error;
    if (!session.openWorkbookFor(WorkbookFile, Drawing, 200, error))
        return refuse(error);

    QWidget window;
    window.setObjectName(QStringLiteral("zorvexHostDemo"));
    const auto showTitle = [&window, &session] {
        window.setWindowTitle(QStringLiteral("zorvex-host — ") + session.bookFile()
            + (session.heldBy().isEmpty() ? QString() : QStringLiteral(" (read-only)")));
    };
    showTitle();
    auto* layout = new QVBoxLayout(&window);
    auto* drawingLabel = new QLabel;
    drawingLabel->setObjectName(QStringLiteral("drawingLabel"));
    layout->addWidget(drawingLabel);
    auto* table = new QTableWidget(Rows, 3);
    table->setObjectName(QStringLiteral("cells"));
    table->setHorizontalHeaderLabels({QStringLiteral("Cell"), QStringLiteral("Kind"), QStringLiteral("Quantity")});
    table->horizontalHeader()->setStretchLastSection(true);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    refresh(*table, session.Book);
    layout->addWidget(table);
    auto* buttons = new QHBoxLayout;
    layout->addLayout(buttons);
    auto* status = new QLabel;
    status->setObjectName(QStringLiteral("status"));
    status->setWordWrap(true);
    layout->addWidget(status);
    // A failure is told in the status line, and in a message box where there is a screen.
    const auto fail = [&window, status](const QString& Failure) {
        status->setText(Failure);
        warn(&window, Failure);
    };

    // The current cell's drawing, by visible index: the list, the label and the drawing a measuring
    // command opens are the control's VisibleDrawingIndex.
    auto* drawing = new QComboBox;
    drawing->setObjectName(QStringLiteral("drawings"));
    layout->insertWidget(1, drawing);
    const auto fillDrawings = [&Control, drawing, drawingLabel] {
        const QSignalBlocker quiet(drawing);
        drawing->clear();
        std::vector<VARIANT> none;
        VARIANT count;
        QString failure;
        if (!Control.call(QStringLiteral("VisibleDrawingCount"), none, count, failure))
            return;
        for (int i = 0; i < count.lVal; ++i) {
            std::vector<VARIANT> index { variantI4(i) };
            VARIANT name;
            if (Control.call(QStringLiteral("VisibleDrawingName"), index, name, failure))
                drawing->addItem(variantText(name));
            VariantClear(&name);
        }
        const int current = Control.text(QStringLiteral("VisibleDrawingIndex")).toInt();
        drawing->setCurrentIndex(current >= 0 && current < drawing->count() ? current : -1);
        std::vector<VARIANT> index { variantI4(current) };
        VARIANT full;
        const bool named = current >= 0 && current < drawing->count()
            && Control.call(QStringLiteral("VisibleFullDrawingName"), index, full, failure);
        drawingLabel->setText(QStringLiteral("Drawing: ") + (named ? variantText(full) : QStringLiteral("(none)")));
        VariantClear(&full);
    };

    const auto currentRef = [table] { return refOfRow(std::max(0, table->currentRow())); };
    const auto addMeasure = [&](const QString& Caption, const QString& Kind) {
        auto* button = new QPushButton(Caption);
        button->setObjectName(QStringLiteral("btn") + Kind);
        buttons->addWidget(button);
        QObject::connect(button, &QPushButton::clicked, &window, [&, Kind, currentRef, fillDrawings] {
            QString failure;
            double quantity = 0;
            const int code = session.measure(currentRef(), Kind, quantity, failure);
            refresh(*table, session.Book);
            fillDrawings();
            if (failure.isEmpty())
                status->setText(QStringLiteral("%1: result %2").arg(Kind).arg(code));
            else
                fail(failure);
        });
    };
    const auto addCommand = [&](const QString& Caption, const QString& Member) {
        auto* button = new QPushButton(Caption);
        buttons->addWidget(button);
        QObject::connect(button, &QPushButton::clicked, &window, [&, Member, currentRef] {
            QString failure;
            if (!session.selectCell(currentRef(), failure)) {
                fail(failure);
                return;
            }
            std::vector<VARIANT> none;
            VARIANT result;
            if (Control.call(Member, none, result, failure))
                status->setText(QStringLiteral("%1: %2").arg(Member, variantText(result)));
            else
                fail(failure);
            VariantClear(&result);
        });
    };
    addMeasure(QStringLiteral("Count"), QStringLiteral("Count"));
    addMeasure(QStringLiteral("Length"), QStringLiteral("ContLen"));
    addMeasure(QStringLiteral("Area"), QStringLiteral("Area"));
    auto* scale = new QPushButton(QStringLiteral("Scale"));
    buttons->addWidget(scale);
    QObject::connect(scale, &QPushButton::clicked, &window, [&, currentRef, fillDrawings] {
        QString failure;
        const int code = session.scale(currentRef(), failure);
        refresh(*table, session.Book);
        fillDrawings();
        if (failure.isEmpty())
            status->setText(QStringLiteral("digitize_Scale: %1").arg(code));
        else
            fail(failure);
    });
    addCommand(QStringLiteral("Setup"), QStringLiteral("digitize_Setup"));

    QObject::connect(table, &QTableWidget::currentCellChanged, &window, [&, currentRef, fillDrawings] {
        QString failure;
        if (session.selectCell(currentRef(), failure))
            fillDrawings();
        else
            fail(failure);
    });
    QObject::connect(drawing, &QComboBox::currentIndexChanged, &window, [&, fillDrawings](int Index) {
        std::vector<VARIANT> value {variantI4(Index)};
        QString failure;
        if (!Control.put(QStringLiteral("VisibleDrawingIndex"), value, failure))
            fail(failure);
        fillDrawings();
    });
    // Drawings opened are the project's at once: kept in the workbook and offered for the cells;
    // the one just opened is the current cell's when it has no takeoff yet.
    auto* open = new QPushButton(QStringLiteral("Open"));
    open->setObjectName(QStringLiteral("btnOpen"));
    buttons->addWidget(open);
    QObject::connect(open, &QPushButton::clicked, &window, [&, currentRef, fillDrawings] {
        QString failure;
        bool opened = false;
        const bool done = session.openDrawing(currentRef(), opened, failure);
        fillDrawings();
        if (done)
            status->setText(QStringLiteral("digitize_OpenDwgFile: %1")
                                .arg(opened ? QStringLiteral("True") : QStringLiteral("False")));
        else
            fail(failure);
    });
    auto* manage = new QPushButton(QStringLiteral("Manage Drawings"));
    buttons->addWidget(manage);
    QObject::connect(manage, &QPushButton::clicked, &window, [&, currentRef, fillDrawings] {
        QString failure;
        if (!session.selectCell(currentRef(), failure)) {
            fail(failure);
            return;
        }
        std::vector<VARIANT> none;
        VARIANT fresh;
        Control.call(QStringLiteral("NewCell"), none, fresh, failure);
        std::vector<VARIANT> args {variantBool(fresh.boolVal != 0)};
        VARIANT result;
        const bool managed = Control.call(QStringLiteral("digitize_ManageDrawings"), args, result, failure);
        const bool saved = managed && result.boolVal && session.saveProject(failure);
        fillDrawings();
        if (saved)
            status->setText(QStringLiteral("Manage Drawings: saved"));
        else if (failure.isEmpty())
            status->setText(QStringLiteral("Manage Drawings: cancelled"));
        else
            fail(failure);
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
            fail(failure);
    });
    // A workbook that could not be saved (held by another host, read-only, changed on disk) keeps
    // its cells here until it is saved under another name.
    auto* saveAs = new QPushButton(QStringLiteral("Save As..."));
    saveAs->setObjectName(QStringLiteral("btnSaveAs"));
    buttons->addWidget(saveAs);
    QObject::connect(saveAs, &QPushButton::clicked, &window, [&, showTitle] {
        const QString file = QFileDialog::getSaveFileName(&window, QStringLiteral("Save Workbook As"),
            QFileInfo(session.bookFile()).absolutePath(), QStringLiteral("Workbooks (*.zxwb)"));
        if (file.isEmpty())
            return;
        QString failure;
        if (session.saveAs(file, failure)) {
            showTitle();
            status->setText(QStringLiteral("Saved as ") + file);
        } else {
            fail(failure);
        }
    });

    // The first row is the current cell from the start, so that what the list shows is what a
    // measuring command opens.
    table->selectRow(0);
    QString failure;
    if (!session.selectCell(currentRef(), failure))
        status->setText(failure);
    fillDrawings();
    window.resize(600, 480);
    window.show();
    if (!session.heldBy().isEmpty()) {
        status->setText(session.heldBy());
        warn(&window, session.heldBy());
    }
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
