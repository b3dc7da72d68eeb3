#pragma once

#include "foundation/base_const.h"

#include <QString>

namespace zorvex {

class TKroAdvDrawListOS;

// What the host's cell texts need of the takeoff side.
class TZorvexTakeoffCells {
public:
    virtual ~TZorvexTakeoffCells() = default;
    // Replaces the loaded takeoff with a cell takeoff text.
    virtual void Load(const QString& Text) = 0;
    // Reads a cell takeoff text for the cell at Address.
    virtual void Append(const QString& Text, const QString& Address) = 0;
    // The cell takeoff text of the current cell.
    virtual QString compressDrawing() = 0;
    virtual void ClearCells() = 0;
    virtual void SetListCleared(bool Value) = 0;
    virtual void SetVersion(int Value) = 0;
    virtual bool IsNewCell(const QString& Address) = 0;
};

// The on-screen engine as the takeoff side.
class TZorvexEngineCells : public TZorvexTakeoffCells {
public:
    explicit TZorvexEngineCells(TKroAdvDrawListOS& Engine)
        : engine_(Engine)
    {
    }

    void Load(const QString& Text) override;
    void Append(const QString& Text, const QString& Address) override;
    QString compressDrawing() override;
    void ClearCells() override;
    void SetListCleared(bool Value) override;
    void SetVersion(int Value) override;
    bool IsNewCell(const QString& Address) override;

private:
    TKroAdvDrawListOS& engine_;
};

// What IsZorvexCell reports of an accepted text.
struct TZorvexCellSummary {
    int DrawingNo = -1;
    bool NewCell = true;
    QString CellType = QStringLiteral("None");
    QString FactorString;
    QString CellScale;
};

// The host's per-cell drawing data: the marker line "//Drawing Data//", then the cell takeoff
// text. The control tells its own texts from those of other editions and hands them on.
class TZorvexDrawingData {
public:
    explicit TZorvexDrawingData(TZorvexTakeoffCells& Takeoff)
        : takeoff_(Takeoff)
    {
    }

    static const QString Marker;

    // Failures of Load and Append are reported here (no caption, error, OK).
    TKroMessageDialogEvent OnMessageEvent;

    // The marker, CR LF and the current cell's takeoff text.
    QString DrawingData();
    // The lines after the marker without blank ones, each ended by CR LF; empty without the marker.
    static QString StripDrawingDataHeader(const QString& Text);

    void Load(const QString& DwgData);
    // Only a text of this control with the marker is appended, to the cell part of src.
    void Append(const QString& src, const QString& DwgData);
    // True for a text without the marker (a cell without takeoff), and for a marked text whose
    // first two lines are a header and a cell line of this control (source token "OS", or any
    // token but "XL" with a cell line of more than 24 commas). Summary is filled for accepted texts.
    bool IsZorvexCell(const QString& DwgData, TZorvexCellSummary& Summary);
    bool IsZorvexCell(const QString& DwgData);

    void ClearCells();
    void CellsLoaded();
    const QString& CurrentCellRef() const { return currentCellRef_; }
    void SetCurrentCellRef(const QString& Value) { currentCellRef_ = Value; }

    // The project data: the takeoff side takes its Version ("Version" line, 0 when it does not
    // read; 4 for a new project without drawing data).
    const QString& DefaultData() const { return defaultHeader_; }
    void SetDefaultData(const QString& Text);

private:
    void report(const QString& Message);

    TZorvexTakeoffCells& takeoff_;
    QString currentCellRef_ = QStringLiteral("**");
    QString defaultHeader_;
};

} // namespace zorvex
