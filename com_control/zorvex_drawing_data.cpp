/*
 * Wraps and unwraps the host's per-cell text: a marker line, then the takeoff text that the
 * takeoff side reads and writes. Load and Append strip the marker before handing the rest on, and
 * turn a raised Exception into a message. IsZorvexCell judges a text by its first two non-blank
 * lines and fills a summary, which Append uses as its gate. ClearCells raises the list-cleared
 * flag on the takeoff side and CellsLoaded lowers it, so a reload runs between the two.
 */
#include "com_control/zorvex_drawing_data.h"

#include "platform/core/exception.h"
#include "platform/core/number_text.h"
#include "takeoff_model/adv_draw_list_os.h"
#include "takeoff_model/cell_info.h"

#include <QLocale>
#include <QRegularExpression>
#include <QStringList>

namespace zorvex {

namespace {

const QString CRLF = QStringLiteral("\r\n");

QStringList linesAfterMarker(const QString& Text, bool& HasMarker)
{
    const qsizetype at = Text.indexOf(TZorvexDrawingData::Marker);
    HasMarker = at >= 0;
    QStringList lines;
    if (!HasMarker)
        return lines;
    // The 2 stands for the CR LF that DrawingData puts straight after the marker.
    const QString rest = Text.mid(at + TZorvexDrawingData::Marker.size() + 2);
    for (const QString& line : rest.split(QRegularExpression(QStringLiteral("\r\n|\r|\n")))) {
        if (!line.trimmed().isEmpty())
            lines.append(line);
    }
    return lines;
}

QString factorText(double Factor)
{
    QString text = formatFixed(Factor, 4);
    const QString point = QLocale().decimalPoint();
    // front() needs a non-empty separator. Under a comma locale a factor of 0.25 reads "0,2500".
    if (!point.isEmpty())
        text.replace(u'.', point.front());
    return text;
}

} // namespace

const QString TZorvexDrawingData::Marker = QStringLiteral("//Drawing Data//");

void TZorvexEngineCells::Load(const QString& Text)
{
    engine_.Load(Text);
}

void TZorvexEngineCells::Append(const QString& Text, const QString& Address)
{
    engine_.Append(Text, Address);
}

QString TZorvexEngineCells::compressDrawing()
{
    return engine_.compressDrawing();
}

void TZorvexEngineCells::ClearCells()
{
    engine_.ClearCellLists();
}

void TZorvexEngineCells::SetListCleared(bool Value)
{
    engine_.ListCleared = Value;
}

void TZorvexEngineCells::SetVersion(int Value)
{
    engine_.Version = Value;
}

bool TZorvexEngineCells::IsNewCell(const QString& Address)
{
    return engine_.IsNewCell(Address);
}

QString TZorvexDrawingData::DrawingData()
{
    return Marker + CRLF + takeoff_.compressDrawing();
}

QString TZorvexDrawingData::StripDrawingDataHeader(const QString& Text)
{
    bool marker;
    const QStringList lines = linesAfterMarker(Text, marker);
    QString result;
    for (const QString& line : lines)
        result += line + CRLF;
    return result;
}

void TZorvexDrawingData::report(const QString& Message)
{
    // Without a handler the failure is dropped silently; the handler's result is not used.
    if (!OnMessageEvent)
        return;
    int result = 0;
    OnMessageEvent(QString(), Message, mtError, mbOKOnly, 0, mbOK, result, this);
}

void TZorvexDrawingData::Load(const QString& DwgData)
{
    try {
        takeoff_.Load(StripDrawingDataHeader(DwgData));
    } catch (const Exception& e) {
        report(e.message());
    }
}

void TZorvexDrawingData::Append(const QString& src, const QString& DwgData)
{
    // The marker is tested separately because IsZorvexCell also accepts a text without one, and
    // such a text has nothing to append.
    if (!DwgData.contains(Marker) || !IsZorvexCell(DwgData))
        return;
    QString sheet, address;
    TKroCustomDrawList::ParseCellRef(src, sheet, address);
    try {
        takeoff_.Append(StripDrawingDataHeader(DwgData), address);
    } catch (const Exception& e) {
        report(e.message());
    }
}

bool TZorvexDrawingData::IsZorvexCell(const QString& DwgData)
{
    TZorvexCellSummary unused;
    return IsZorvexCell(DwgData, unused);
}

// On a false return Summary keeps whatever the caller had in it; an unmarked text resets it to the
// defaults.
bool TZorvexDrawingData::IsZorvexCell(const QString& DwgData, TZorvexCellSummary& Summary)
{
    bool marker;
    const QStringList lines = linesAfterMarker(DwgData, marker);
    if (!marker) {
        Summary = TZorvexCellSummary();
        return true;
    }
    // The size test comes first because both lines are indexed right after it.
    if (lines.size() < 2 || !lines[0].startsWith(QLatin1String("1,")) || !lines[1].startsWith(QLatin1String("2,")))
        return false;
    const QStringList header = lines[0].split(u',');
    // The source token is the sixth comma field, so "1,a,b,c,d,OS" yields "OS"; a shorter header
    // yields an empty token and goes on to the comma count.
    const QString token = header.size() > 5 ? header[5] : QString();
    if (token == QLatin1String("XL"))
        return false;
    if (token != QLatin1String("OS")) {
        // Commas are counted after the first "=" of the cell line: 24 of them reject the text, 25
        // accept it, and a line without "=" is rejected.
        const qsizetype equals = lines[1].indexOf(u'=');
        if (equals < 0 || QStringView(lines[1]).mid(equals + 1).count(u',') <= 24)
            return false;
    }
    TKroCellInfoOS cell(1);
    // mid(2) drops the "2," prefix that was checked above.
    cell.ExtractFromString(CellInfoStringVersion, lines[1].mid(2));
    Summary.DrawingNo = cell.DrawingIndex;
    Summary.NewCell = takeoff_.IsNewCell(cell.CellRef);
    Summary.CellType = TKroAdvDrawListOS::CellTypeText(cell.TabletAction);
    Summary.CellScale = cell.Scale;
    Summary.FactorString = factorText(cell.Factor);
    if (cell.DualScale) {
        Summary.CellScale += u'-' + cell.ScaleY;
        Summary.FactorString += u'-' + factorText(cell.FactorY);
    }
    return true;
}

void TZorvexDrawingData::ClearCells()
{
    // "**" is also the member's initial value, so clearing returns the reference to its starting
    // state.
    currentCellRef_ = QStringLiteral("**");
    takeoff_.ClearCells();
    takeoff_.SetListCleared(true);
}

void TZorvexDrawingData::CellsLoaded()
{
    takeoff_.SetListCleared(false);
}

void TZorvexDrawingData::SetDefaultData(const QString& Text)
{
    const qsizetype at = Text.indexOf(Marker);
    if (at < 0) {
        defaultHeader_ = Text;
        takeoff_.SetVersion(CellInfoStringVersion);
        return;
    }
    defaultHeader_ = Text.left(at);
    int version = 0;
    // The scan covers the whole text, before and after the marker, and stops at the first line
    // that begins with "Version=", case included. "Created With Version=3" does not match, and
    // "Version=x" gives 0.
    for (const QString& line : Text.split(QRegularExpression(QStringLiteral("\r\n|\r|\n")))) {
        if (line.startsWith(QLatin1String("Version="))) {
            version = parseIntDef(line.mid(8).trimmed(), 0);
            break;
        }
    }
    takeoff_.SetVersion(version);
}

} // namespace zorvex
