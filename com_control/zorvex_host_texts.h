#pragma once

#include <QString>
#include <QStringList>

namespace zorvex {

// name=value lines: keys compare without regard to case and the first line of a key counts.
class TZorvexKeyLines {
public:
    explicit TZorvexKeyLines(const QString& Text);

    bool has(const QString& Key) const;
    // The empty text for a missing key.
    QString value(const QString& Key) const;
    // The default for a missing key or a value that does not read as an integer.
    int integer(const QString& Key, int Default) const;
    // True exactly when the integer value (Default when missing or unreadable) is 1.
    bool flag(const QString& Key, bool Default) const;

private:
    QStringList lines_;
};

// The project header as the control writes it (DefaultHeader).
struct TZorvexProjectHeader {
    QString Job;
    QString Location;
    QString Measurement;
    QString CreatedWithVersion;
    QString UpdatedWithVersion;
    int LastDrawing = -1;
    int LastManagerTab = 0;
    bool DualScale = false;
    int ProjectUnits = 1;
    int DrawingCount = 0;
    bool DefaultCADColor = true;
    bool CADWhiteBackground = true;
    bool DefaultCADThickLines = true;
    int DefaultLengthRounding = 0;
    bool DefaultRoundUp = false;
    bool DefaultUseDualScale = false;
    bool DefaultDualScale = false;
    QString PrintCaption1;
    QString PrintCaption2;
    QString PrintCaption3;
    bool ShowPrintTitleDialog = true;

    // Marker, "Source=OS" and the keys in their order, CR LF after each line; the print captions
    // only when one of them is not empty, else "ShowPrintTitleDialog=1" alone.
    QString text() const;
};

// What a project data text (DefaultData) holds, checked whole before anything is taken from it.
struct TZorvexProjectData {
    bool HasMarker = false;
    QString TextBeforeMarker;
    QString Job;
    QString Location;
    QString Measurement;
    int Version = 0;
    int LastDrawing = -1;
    QString CreatedWithVersion;
    QString UpdatedWithVersion;
    QStringList PathLines;
    QStringList DrawingLines;
    // "LastDrawing" read again with default 0, for the drawing to make current.
    int LastDrawingOfDrawings = 0;

    // Raises Exception for a text whose folder and drawing counts run past its lines, or that
    // names drawings without a "//Drawing Data Part 2//" line.
    static TZorvexProjectData read(const QString& Text);
};

extern const QString ZorvexDataMarker;
extern const QString ZorvexPart2Marker;

// The cell part of a host reference, "$" removed: "Sheet1!$C$5" → "C5".
QString CellPartOf(const QString& Src);
// A factor as the host shows it: four decimals with the user's decimal separator.
QString FactorDisplayText(double Factor);
// The lines after the first "//Drawing Data//" and its line break, blank ones dropped, each ended by
// CR LF; the empty text without the marker.
QString StripDrawingDataHeader(const QString& Text);
// The lines of a text, split at CR LF, CR or LF.
QStringList SplitLines(const QString& Text);

} // namespace zorvex
