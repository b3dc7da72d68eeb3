#pragma once

#include "com_control/host/host_script.h"

#include <QString>
#include <QWidget>

class QComboBox;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QTableWidget;

namespace zorvex::host {

// The demo window: the workbook's first cells with their kind and quantity, the current cell's
// drawing (a list and its name, both the control's VisibleDrawingIndex, so that what it shows is
// what Count, Length and Area measure on; a cell the workbook holds stays on its own drawing, and
// choosing another says so), and buttons for measuring, scale, setup, opening, managing and
// printing through the control, and Save As. A workbook another host holds, or a read-only file,
// is open read-only: its saves are refused and say why, and its cells stay here for Save As.
class TZorvexHostDemo : public QWidget {
public:
    explicit TZorvexHostDemo(TZorvexHostControl& Control, QWidget* parent = nullptr);

    // The control created and started as a spreadsheet of version 16 starts it.
    static bool startControl(TZorvexHostControl& Control, QString& Error);
    // The workbook made ready for Drawing (started new when missing; kept, with the drawing added,
    // when it is another drawing's); false with Error when it cannot be read. The first cell is
    // made current.
    bool open(const QString& Drawing, const QString& WorkbookFile, QString& Error);
    TZorvexHostSession& session() { return session_; }

private:
    QString currentRef() const;
    void refreshCells();
    // The list of drawings and the label, from the control's current cell.
    void showDrawing();
    void showTitle();
    // The status line, and a message box where there is a screen.
    void fail(const QString& Failure);
    QPushButton* addButton(const QString& Caption, const QString& Name);
    void measure(const QString& Kind);
    void callMember(const QString& Member);

    TZorvexHostControl& control_;
    TZorvexHostSession session_;
    QLabel* drawingLabel_ = nullptr;
    QComboBox* drawings_ = nullptr;
    QTableWidget* cells_ = nullptr;
    QHBoxLayout* buttons_ = nullptr;
    QLabel* status_ = nullptr;
};

// The demo: the registered control created, the workbook made ready for Drawing (refused and left
// as it is when it cannot be read), and the demo window until it closes; the exit code.
int runDemo(const QString& Drawing, const QString& WorkbookFile);

} // namespace zorvex::host
