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

    // Raises Exception naming what is wrong; nothing is taken from a damaged file.
    static TZorvexWorkbook fromBytes(const QByteArray& Bytes);
    QByteArray toBytes() const;
    static TZorvexWorkbook load(const QString& FileName);
    // Written safely: a temporary file beside it, then renamed over it.
    void save(const QString& FileName) const;

    // The project text: the header with its "DrawingCount" set to the drawing lines, "PathCount",
    // then the part-2 block.
    static QString composeProject(const QString& Header, const QStringList& PathLines, const QStringList& DrawingLines);
    // The project's header part (before "PathCount=" or the part-2 line).
    static QString projectHeader(const QString& Project);
};

} // namespace zorvex::host
