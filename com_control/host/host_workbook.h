#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <map>

namespace zorvex::host {

// One worksheet cell that holds a quantity: what it shows and the control's text behind it.
struct TZorvexWorkbookCell {
    QString Kind;
    double Quantity = 0;
    QString Text;

    // The quantity as a person reads it, with the unit of the cell's takeoff and units ("24.00 ft",
    // "0.0312 sq ft", "3.50 m²", "4 each"): at least three significant digits.
    QString quantityText() const;
};

// The host's workbook: the project text (the control's header, then the host's own
// "//Drawing Data Part 2//" block with the folder and drawing lines) and the cell texts keyed by
// full reference ("Sheet1!$C$5"). Stored as JSON, which keeps every text byte for byte.
class TZorvexWorkbook {
public:
    QString Project;
    std::map<QString, TZorvexWorkbookCell> Cells;
    // Each drawing's external-reference search paths, by drawing number (kept beside the project).
    QStringList References;
    // Each drawing's annotation text (the record lines that follow its entry in the control's
    // drawing text), by drawing number: the project text holds one line per drawing.
    QStringList Annotations;

    // Raises Exception naming what is wrong; nothing is taken from a damaged file.
    static TZorvexWorkbook fromBytes(const QByteArray& Bytes);
    QByteArray toBytes() const;
    // Only a regular file is read: a device, a pipe or a folder is refused by name unread.
    static TZorvexWorkbook load(const QString& FileName);
    // Written safely: a temporary file beside it, then renamed over it. A cell whose quantity is
    // no finite number, which no reader would take back, is refused by name and nothing is written.
    void save(const QString& FileName) const;

    // The project text: the header with its "DrawingCount" set to the drawing lines, "PathCount",
    // then the part-2 block.
    static QString composeProject(const QString& Header, const QStringList& PathLines, const QStringList& DrawingLines);
    // The project's header part (before "PathCount=" or the part-2 line).
    static QString projectHeader(const QString& Project);
    // The folder lines and drawing lines of the part-2 block, as many as the header counts.
    static void projectLines(const QString& Project, QStringList& PathLines, QStringList& DrawingLines);
    // The header with Key's line set to Value (appended when the header has none).
    static QString withHeaderValue(const QString& Header, const QString& Key, const QString& Value);
};

// Why a file of that mode (as stat gives it) cannot hold a workbook, naming FileName: a folder, a
// device, a pipe or a socket. Empty for a regular file.
QString unfitWorkbookFile(const QString& FileName, unsigned Mode);

} // namespace zorvex::host
