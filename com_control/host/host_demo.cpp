/*
 * Runs a small window that plays the spreadsheet host for the control, with a table of cells, a
 * list of drawings and a row of buttons. Startup checks the workbook, creates the control, sets
 * its versions, opens the window on a drawing and enters the event loop; the control is released
 * last. Commands go through the session, which holds the workbook, or straight to the control by
 * member name with VARIANT arguments. Afterwards the display is read again from the workbook and
 * the control instead of being tracked here. Failures travel as text and end on the status line or
 * the terminal.
 */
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

// Sizes the table and bounds the refresh loop, so the two cannot disagree.
constexpr int Rows = 12;

// Maps a table row to its cell: row 0 is Sheet1!$C$5 and row 11 is Sheet1!$C$16. The text is also
// the key looked up in the workbook's cells, so a different offset or format would no longer find
// the entries already stored.
QString refOfRow(int Row)
{
    return QStringLiteral("Sheet1!$C$%1").arg(Row + 5);
}

// Rewrites all rows from the workbook. The table owns its items and deletes the ones replaced.
// Workbook cells outside these rows are not shown.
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

// Message boxes only where there is a screen to show them on: scripts and tests draw off screen.
bool onScreen()
{
    // These two Qt platforms draw nothing a user can see, so a modal box there would wait for a
    // click that cannot come.
    const QString platform = QGuiApplication::platformName();
    return platform != QLatin1String("offscreen") && platform != QLatin1String("minimal");
}

// A demo that cannot start says why on the terminal, and in a message box.
int refuse(const QString& Text)
{
    // The terminal gets the text first, so it is there even while the box is open or when none is
    // shown. The 1 returned serves runDemo as its exit code.
    std::fputs(qPrintable(QStringLiteral("zorvex-host: ") + Text + u'\n'), stderr);
    if (onScreen())
        QMessageBox::critical(nullptr, QStringLiteral("zorvex-host"), Text);
    return 1;
}

// Does nothing off screen, so callers that need the text kept put it on the status line
// themselves.
void warn(QWidget* Parent, const QString& Text)
{
    if (onScreen())
        QMessageBox::warning(Parent, QStringLiteral("zorvex-host"), Text);
}

} // namespace

// Brings the control to a state where commands can be sent: it is created if it is not yet, then
// given the Excel version, then the digitizer version. The first step that fails ends the sequence
// with its reason in Error.
bool TZorvexHostDemo::startControl(TZorvexHostControl& Control, QString& Error)
{
    if (!Control.created() && !Control.create(Error))
        return false;
    std::vector<VARIANT> version {variantI4(16)};
    if (!Control.put(QStringLiteral("ExcelVersion"), version, Error))
        return false;
    std::vector<VARIANT> setVersion {variantBstr(QStringLiteral("7.0.0")), variantBool(true)};
    VARIANT result;
    const bool ok = Control.call(QStringLiteral("digitize_setVersion"), setVersion, result, Error);
    // The string argument is freed here whether or not the call succeeded. The boolean beside it
    // owns no memory.
    VariantClear(&setVersion[0]);
    return ok;
}

// Builds the widgets and connects the commands; the table and the drawing list stay empty until
// open() fills them. The control is held by reference and must outlive the window.
TZorvexHostDemo::TZorvexHostDemo(TZorvexHostControl& Control, QWidget* parent)
    : QWidget(parent)
    , control_(Control)
    , session_(Control)
{
    setObjectName(QStringLiteral("zorvexHostDemo"));
    auto* layout = new QVBoxLayout(this);
    drawingLabel_ = new QLabel;
    drawingLabel_->setObjectName(QStringLiteral("drawingLabel"));
    layout->addWidget(drawingLabel_);
    drawings_ = new QComboBox;
    drawings_->setObjectName(QStringLiteral("drawings"));
    layout->addWidget(drawings_);
    cells_ = new QTableWidget(Rows, 3);
    cells_->setObjectName(QStringLiteral("cells"));
    cells_->setHorizontalHeaderLabels({ QStringLiteral("Cell"), QStringLiteral("Kind"), QStringLiteral("Quantity") });
    cells_->horizontalHeader()->setStretchLastSection(true);
    // Whole-row, single selection makes the current row stand for the current cell. Editing is off
    // because quantities come from the workbook, not from typing.
    cells_->setSelectionBehavior(QAbstractItemView::SelectRows);
    cells_->setSelectionMode(QAbstractItemView::SingleSelection);
    cells_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    layout->addWidget(cells_);
    // Must exist before the first addButton call, which adds to it.
    buttons_ = new QHBoxLayout;
    layout->addLayout(buttons_);
    status_ = new QLabel;
    status_->setObjectName(QStringLiteral("status"));
    status_->setWordWrap(true);
    layout->addWidget(status_);

    connect(addButton(QStringLiteral("Count"), QStringLiteral("btnCount")), &QPushButton::clicked, this,
        [this] { measure(QStringLiteral("Count")); });
    // The caption and the kind differ here: the button reads Length, but the kind measured is
    // ContLen.
    connect(addButton(QStringLiteral("Length"), QStringLiteral("btnLength")), &QPushButton::clicked, this,
        [this] { measure(QStringLiteral("ContLen")); });
    connect(addButton(QStringLiteral("Area"), QStringLiteral("btnArea")), &QPushButton::clicked, this,
        [this] { measure(QStringLiteral("Area")); });
    connect(addButton(QStringLiteral("Scale"), QStringLiteral("btnScale")), &QPushButton::clicked, this, [this] {
        QString failure;
        const int code = session_.scale(currentRef(), failure);
        // Both views are refreshed before the outcome is looked at, so they show the present state
        // after a failure too.
        refreshCells();
        showDrawing();
        if (failure.isEmpty())
            status_->setText(QStringLiteral("digitize_Scale: %1").arg(code));
        else
            fail(failure);
    });
    connect(addButton(QStringLiteral("Setup"), QStringLiteral("btnSetup")), &QPushButton::clicked, this,
        [this] { callMember(QStringLiteral("digitize_Setup")); });
    // Drawings opened are the project's at once: kept in the workbook and offered for the cells;
    // the one just opened is the current cell's when it has no takeoff yet.
    connect(addButton(QStringLiteral("Open"), QStringLiteral("btnOpen")), &QPushButton::clicked, this, [this] {
        QString failure;
        bool opened = false;
        // The return value says whether the call worked, and opened says whether a drawing was
        // opened. A call that works but opens nothing is reported as False on the status line, not
        // as an error.
        const bool done = session_.openDrawing(currentRef(), opened, failure);
        showDrawing();
        if (done)
            status_->setText(QStringLiteral("digitize_OpenDwgFile: %1")
                                 .arg(opened ? QStringLiteral("True") : QStringLiteral("False")));
        else
            fail(failure);
    });
    connect(
        addButton(QStringLiteral("Manage Drawings"), QStringLiteral("btnManage")), &QPushButton::clicked, this, [this] {
            QString failure;
            // The cell is selected first so that NewCell and the drawing manager both work on the
            // row shown as current.
            if (!session_.selectCell(currentRef(), failure)) {
                fail(failure);
                return;
            }
            std::vector<VARIANT> none;
            VARIANT fresh;
            control_.call(QStringLiteral("NewCell"), none, fresh, failure);
            // A VARIANT_BOOL holds -1 for true, so it is compared with zero rather than with 1.
            std::vector<VARIANT> args { variantBool(fresh.boolVal != 0) };
            VARIANT result;
            const bool managed = control_.call(QStringLiteral("digitize_ManageDrawings"), args, result, failure);
            // The project is saved only when the call succeeded and answered true. Otherwise an
            // empty failure text means the user cancelled, and a filled one is shown as an error.
            const bool saved = managed && result.boolVal && session_.saveProject(failure);
            showDrawing();
            if (saved)
                status_->setText(QStringLiteral("Manage Drawings: saved"));
            else if (failure.isEmpty())
                status_->setText(QStringLiteral("Manage Drawings: cancelled"));
            else
                fail(failure);
        });
    connect(addButton(QStringLiteral("Print"), QStringLiteral("btnPrint")), &QPushButton::clicked, this, [this] {
        QString failure;
        // Read once, so that the lookup and the selection concern the same cell.
        const QString ref = currentRef();
        const auto found = session_.Book.Cells.find(ref);
        std::vector<VARIANT> none;
        VARIANT result;
        // The chain stops at the first step that fails, which leaves that step's reason in failure
        // for the message below.
        bool ok = session_.selectCell(ref, failure)
            && control_.call(QStringLiteral("Print_Initiate"), none, result, failure)
            && control_.call(QStringLiteral("Print_Setup"), none, result, failure);
        // A cell without a workbook entry has no text to append, and printing goes on without it.
        if (ok && found != session_.Book.Cells.end()) {
            std::vector<VARIANT> text {variantBstr(found->second.Text)};
            ok = control_.call(QStringLiteral("Print_Append"), text, result, failure);
            VariantClear(&text[0]);
        }
        if (ok && control_.call(QStringLiteral("digitize_Print"), none, result, failure))
            status_->setText(QStringLiteral("Print: result %1").arg(variantText(result)));
        else
            fail(failure);
    });
    // A workbook that could not be saved (held by another host, read-only, changed on disk) keeps
    // its cells here until it is saved under another name.
    connect(addButton(QStringLiteral("Save As..."), QStringLiteral("btnSaveAs")), &QPushButton::clicked, this, [this] {
        // The dialog starts in the folder of the present workbook.
        const QString file = QFileDialog::getSaveFileName(this, QStringLiteral("Save Workbook As"),
            QFileInfo(session_.bookFile()).absolutePath(), QStringLiteral("Workbooks (*.zxwb)"));
        // An empty name means the dialog was cancelled; the workbook, title and status line stay
        // as they are.
        if (file.isEmpty())
            return;
        QString failure;
        if (session_.saveAs(file, failure)) {
            // Both the file name and the read-only mark in the title can differ after saving under
            // another name.
            showTitle();
            status_->setText(QStringLiteral("Saved as ") + file);
        } else {
            fail(failure);
        }
    });

    // Follows the table's current cell. The signal also fires on a move between columns of one
    // row, which selects the same cell again.
    connect(cells_, &QTableWidget::currentCellChanged, this, [this] {
        QString failure;
        if (session_.selectCell(currentRef(), failure))
            showDrawing();
        else
            fail(failure);
    });
    connect(drawings_, &QComboBox::currentIndexChanged, this, [this](int Index) {
        // A cell the workbook holds (measured, or given a scale) is on the drawing its text names:
        // measuring it opens that one whatever is chosen here, so the list goes back to it and says why.
        const QString ref = currentRef();
        const auto found = session_.Book.Cells.find(ref);
        // An entry with empty text names no drawing, so it counts as free and the choice goes
        // through.
        if (found != session_.Book.Cells.end() && !found->second.Text.isEmpty()) {
            // Comes before the message is built, because the message takes the drawing's name from
            // the list after it has gone back.
            showDrawing();
            const bool measured = found->second.Kind != QLatin1String("None");
            status_->setText(
                QStringLiteral("%1 %2 %3: it stays on that drawing. Choose a cell without a takeoff "
                               "to measure on another.")
                    .arg(ref, measured ? QStringLiteral("is measured on") : QStringLiteral("has its scale on"),
                        drawings_->currentText()));
            return;
        }
        std::vector<VARIANT> value { variantI4(Index) };
        QString failure;
        if (!control_.put(QStringLiteral("VisibleDrawingIndex"), value, failure))
            fail(failure);
        // Reads the index back from the control, so the list shows what was accepted, also when
        // the change was refused.
        showDrawing();
    });
    resize(600, 480);
}

// Fails only when the workbook cannot be opened for the drawing. Trouble after that is put on the
// status line and the window still opens.
bool TZorvexHostDemo::open(const QString& Drawing, const QString& WorkbookFile, QString& Error)
{
    if (!session_.openWorkbookFor(WorkbookFile, Drawing, 200, Error))
        return false;
    showTitle();
    refreshCells();
    // The first row is the current cell from the start, so that what the list shows is what a
    // measuring command opens.
    {
        // Keeps the row change from running the currentCellChanged handler, which would report a
        // failure in a message box. The selection is made explicitly below and reports to the
        // status line alone.
        const QSignalBlocker quiet(cells_);
        cells_->selectRow(0);
    }
    QString failure;
    if (!session_.selectCell(currentRef(), failure))
        status_->setText(failure);
    showDrawing();
    // Set last, so a reason for not saving replaces an earlier selection failure on the status
    // line.
    if (const QString refusal = session_.saveRefusal(); !refusal.isEmpty())
        status_->setText(refusal);
    return true;
}

QString TZorvexHostDemo::currentRef() const
{
    // The table reports row -1 when nothing is current; that is taken as row 0, so callers get a
    // valid cell reference in that case too.
    return refOfRow(std::max(0, cells_->currentRow()));
}

void TZorvexHostDemo::refreshCells()
{
    refresh(*cells_, session_.Book);
}

// Marks the title as read-only whenever the session gives a reason for not saving.
void TZorvexHostDemo::showTitle()
{
    setWindowTitle(QStringLiteral("zorvex-host — ") + session_.bookFile()
        + (session_.saveRefusal().isEmpty() ? QString() : QStringLiteral(" (read-only)")));
}

// Rebuilds the list and label from the control's answers. Signals are blocked because clearing,
// filling and selecting would otherwise run the index handler, which writes the index to the
// control and calls this method again.
void TZorvexHostDemo::showDrawing()
{
    const QSignalBlocker quiet(drawings_);
    drawings_->clear();
    std::vector<VARIANT> none;
    VARIANT count;
    QString failure;
    if (!control_.call(QStringLiteral("VisibleDrawingCount"), none, count, failure))
        return;
    for (int i = 0; i < count.lVal; ++i) {
        std::vector<VARIANT> index { variantI4(i) };
        VARIANT name;
        if (control_.call(QStringLiteral("VisibleDrawingName"), index, name, failure))
            drawings_->addItem(variantText(name));
        // The list has its own copy of the text by now, so the variant's string can be freed.
        VariantClear(&name);
    }
    const int current = control_.text(QStringLiteral("VisibleDrawingIndex")).toInt();
    // With three drawings listed, 0 to 2 are valid; -1 or 3 leaves the list without a selection
    // and the label at (none).
    const bool shown = current >= 0 && current < drawings_->count();
    drawings_->setCurrentIndex(shown ? current : -1);
    std::vector<VARIANT> index { variantI4(current) };
    VARIANT full;
    // The full name is requested only for an index that passed the range check.
    const bool named = shown && control_.call(QStringLiteral("VisibleFullDrawingName"), index, full, failure);
    drawingLabel_->setText(QStringLiteral("Drawing: ") + (named ? variantText(full) : QStringLiteral("(none)")));
    VariantClear(&full);
}

// The status line keeps the text after the box is closed, and is the one place it appears off
// screen.
void TZorvexHostDemo::fail(const QString& Failure)
{
    status_->setText(Failure);
    warn(this, Failure);
}

// Buttons appear in the order of the calls. The layout hands each one to the window as its parent,
// so the returned pointer is for connecting and must not be deleted.
QPushButton* TZorvexHostDemo::addButton(const QString& Caption, const QString& Name)
{
    auto* button = new QPushButton(Caption);
    button->setObjectName(Name);
    buttons_->addWidget(button);
    return button;
}

// Shared by the three measuring buttons. A result code without a failure text is shown as a
// number, whatever its value; only a failure text leads to the error path.
void TZorvexHostDemo::measure(const QString& Kind)
{
    QString failure;
    // Needed for the call but not displayed from here: the table takes the quantity from the
    // workbook when it is refreshed.
    double quantity = 0;
    const int code = session_.measure(currentRef(), Kind, quantity, failure);
    refreshCells();
    showDrawing();
    if (failure.isEmpty())
        status_->setText(QStringLiteral("%1: result %2").arg(Kind).arg(code));
    else
        fail(failure);
}

// Runs a control member that takes no arguments on the current cell and shows its answer as text.
// If the cell cannot be selected, the member is not called.
void TZorvexHostDemo::callMember(const QString& Member)
{
    QString failure;
    if (!session_.selectCell(currentRef(), failure)) {
        fail(failure);
        return;
    }
    std::vector<VARIANT> none;
    VARIANT result;
    if (control_.call(Member, none, result, failure))
        status_->setText(QStringLiteral("%1: %2").arg(Member, variantText(result)));
    else
        fail(failure);
    VariantClear(&result);
}

// Returns the event loop's exit code, or 1 when the demo could not start.
int runDemo(const QString& Drawing, const QString& WorkbookFile)
{
    // A workbook that cannot be read is refused before anything could write it.
    if (QFileInfo::exists(WorkbookFile)) {
        try {
            // A trial load whose result is dropped; it matters only whether it throws. A file that
            // does not exist skips this check and is not an error.
            TZorvexWorkbook::load(WorkbookFile);
        } catch (const Exception& e) {
            return refuse(e.message() + QStringLiteral(" The workbook is left as it is."));
        }
    }
    // Creates missing parent folders, so that a new workbook has a place to be written.
    QDir().mkpath(QFileInfo(WorkbookFile).absolutePath());
    TZorvexHostControl control;
    QString error;
    if (!TZorvexHostDemo::startControl(control, error))
        return refuse(error);
    int code = 0;
    {
        // The inner block destroys the window, and the session inside it, before the control they
        // refer to is released.
        TZorvexHostDemo window(control);
        if (!window.open(Drawing, WorkbookFile, error)) {
            code = refuse(error);
        } else {
            window.show();
            if (const QString refusal = window.session().saveRefusal(); !refusal.isEmpty())
                warn(&window, refusal);
            code = QApplication::exec();
        }
    }
    // Reached both after a normal run and after a window that failed to open.
    control.release();
    return code;
}

} // namespace zorvex::host
