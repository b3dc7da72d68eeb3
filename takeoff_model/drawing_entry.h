#pragma once

#include "platform/core/win_color.h"

#include <QPoint>
#include <QString>
#include <QStringView>

namespace zorvex {

// One drawing of a project as stored: the key FileName "," Page "," PathIdx, "=", and 43 fields
// (list version 4). The defaults below are the reader's defaults for missing or unreadable fields.
// Numbers are written with "." whatever the locale.
struct TKroDrawingEntry {
    // Key: the file name as the key holds it (no directory).
    QString FileName;
    int Page = 0;
    int PathIdx = -1;

    int DrawingIndex = 0; // 1
    int DpiX = 0;
    int DpiY = 0;
    int SizeX = 0;
    int SizeY = 0;
    int Rotation = 0; // 6, hundredths of a degree
    int Units = 1;
    QString Scale;
    double Factor = 0;
    int Style = 0; // 10
    int LineStyle = 0;
    int PointStyle = 0;
    TColor LineColor = 0;
    int LineWidth = 1;
    int FillStyle = 4; // 15
    int Rounding = 0;
    bool RoundUp = false;
    bool Deleted = false;
    bool ShowColors = true; // 19 bit 0
    bool WhiteBackground = true; // 19 bit 1
    bool ShowThickLines = true; // 20
    QString LayersVisible; // 21, unpacked
    int LayoutIndex = -1;
    double Zoom = 1;
    QPoint ZoomOrigin; // 24, 25
    int ViewerVersion = 1;
    int ViewerType = 0; // TKroViewerType, as stored
    double Acrobat_Multiplier = -1;
    bool Hide = false;
    int ListVersion = 1; // 30
    QString Description;
    QString LastTakeoffCell;
    bool DualScale = false;
    double ScaleSkew = 0;
    QString ScaleY; // 35
    double FactorY = 0;
    bool FirstOpen = false;
    int PanWindowHeight = 200;
    int PanWindowWidth = 280;
    bool DrawGrid = false; // 40
    double GridSize = 0;
    QString LayersFrozen; // 42, unpacked
    bool EnableHatches = true;
};

constexpr int DrawingEntryFieldCount = 43;
constexpr int DrawingListVersion = 4;

// Where the key of a stored entry line ends: the first "=" after "name,page,path" (a file name
// may hold commas and "="); -1 when the line has no "=".
qsizetype DrawingEntryKeyEnd(QStringView Line);
// The key split at its last two commas; Page 0 and PathIdx -1 when they do not read.
void ParseDrawingEntryKey(QStringView Key, QString& FileName, int& Page, int& PathIdx);
// A line break in the name becomes a space.
QString MakeDrawingEntryKey(const QString& FileName, int Page, int PathIdx);

// Reads a whole line; layer strings are unpacked when the list version is above 3 (and the
// version becomes 4).
void ParseDrawingEntryLine(QStringView Line, TKroDrawingEntry& Entry);
// The line of Entry with DrawingNo as field 1. Text fields are written line-safe (a comma or line
// break becomes a space).
QString MakeDrawingEntryLine(const TKroDrawingEntry& Entry, int DrawingNo);

// Fields 2 to 43 of a new drawing, with their leading comma.
QString NewEntryTail(int DpiX, int DpiY, int SizeX, int SizeY, int ViewerVersion, int LineStyle, int PointStyle,
    TColor LineColor, int LineWidth, int FillStyle);

// Field No (1-based) of a stored line, as stored; empty when the line is shorter.
QString DrawingEntryField(QStringView Line, int No);
// The line with field No replaced (missing fields before it are added empty, which reads the same
// as missing); the key and every other field stay as stored.
QString ReplaceDrawingEntryField(QStringView Line, int No, const QString& Value);
// The line under a new key; the fields stay as stored.
QString ReplaceDrawingEntryKey(QStringView Line, const QString& Key);
// The key of a stored line (the whole line when it has no "=").
QStringView DrawingEntryKey(QStringView Line);

} // namespace zorvex
