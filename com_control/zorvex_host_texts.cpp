/*
 * Reads and writes the line-based texts the host stores for a project. TZorvexProjectHeader::text
 * writes the key lines, and TZorvexProjectData::read takes them back through TZorvexKeyLines, then
 * cuts the folder and drawing lines out of the part behind the second marker by their counts.
 * SplitLines underlies all the reading, so line positions mean the same thing throughout. The
 * remaining functions strip a cell text's header and format cell references and factors.
 */
#include "com_control/zorvex_host_texts.h"

#include "platform/core/exception.h"
#include "platform/core/number_text.h"
#include "takeoff_model/custom_draw_list.h"

#include <QLocale>
#include <QRegularExpression>

namespace zorvex {

const QString ZorvexDataMarker = QStringLiteral("//Drawing Data//");
const QString ZorvexPart2Marker = QStringLiteral("//Drawing Data Part 2//");

namespace {

const QString TextsLineBreak = QStringLiteral("\r\n");

// Value must be a QString for texts: a plain string literal would convert to bool before QString
// and end up written as 1.
QString line(const char* Key, const QString& Value)
{
    return QLatin1String(Key) + u'=' + Value + TextsLineBreak;
}

QString line(const char* Key, int Value)
{
    return line(Key, QString::number(Value));
}

QString line(const char* Key, bool Value)
{
    // The conditional yields an int, which selects the int overload rather than calling this one
    // again.
    return line(Key, Value ? 1 : 0);
}

} // namespace

QStringList SplitLines(const QString& Text)
{
    // CR LF stands first in the pattern so that it counts as one break; otherwise each would add
    // an empty line and shift the positions read() relies on. Empty lines are kept, so "a"
    // followed by CR LF gives "a" and "".
    static const QRegularExpression breaks(QStringLiteral("\r\n|\r|\n"));
    return Text.split(breaks);
}

QString StripDrawingDataHeader(const QString& Text)
{
    const qsizetype at = Text.indexOf(ZorvexDataMarker);
    if (at < 0)
        return QString();
    QString result;
    for (const QString& line : SplitLines(Text.mid(at + ZorvexDataMarker.size() + 2))) {
        if (!line.trimmed().isEmpty())
            result += line + TextsLineBreak;
    }
    return result;
}

TZorvexKeyLines::TZorvexKeyLines(const QString& Text)
    : lines_(SplitLines(Text))
{
}

// Tells a missing key from an empty one, which value() cannot, as it returns an empty text for
// both.
bool TZorvexKeyLines::has(const QString& Key) const
{
    for (const QString& l : lines_) {
        const qsizetype eq = l.indexOf(u'=');
        if (eq >= 0 && QStringView(l).left(eq).compare(Key, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

QString TZorvexKeyLines::value(const QString& Key) const
{
    for (const QString& l : lines_) {
        const qsizetype eq = l.indexOf(u'=');
        // The key is everything before the first "=", untrimmed, so "Job =x" does not answer to
        // "Job". Later equals signs belong to the value: "Job=A=B" gives "A=B".
        if (eq >= 0 && QStringView(l).left(eq).compare(Key, Qt::CaseInsensitive) == 0)
            return l.mid(eq + 1);
    }
    return QString();
}

int TZorvexKeyLines::integer(const QString& Key, int Default) const
{
    return parseIntDef(value(Key).trimmed(), Default);
}

bool TZorvexKeyLines::flag(const QString& Key, bool Default) const
{
    // A stored 2 is false even when Default is true; Default counts only for a missing or
    // unreadable value.
    return integer(Key, Default ? 1 : 0) == 1;
}

// The version is fixed at 3 and no second marker is written. With DrawingCount above 0, read()
// therefore raises unless the caller adds the second marker and the drawing lines.
QString TZorvexProjectHeader::text() const
{
    QString t = ZorvexDataMarker + TextsLineBreak + QStringLiteral("Source=OS") + TextsLineBreak;
    t += line("Job", Job);
    t += line("Location", Location);
    t += line("Measurement", Measurement);
    t += line("Version", 3);
    t += line("Created With Version", CreatedWithVersion);
    t += line("Updated With Version", UpdatedWithVersion);
    t += line("LastDrawing", LastDrawing);
    t += line("Last Manager Tab", LastManagerTab);
    t += line("DualScale", DualScale);
    t += line("ProjectUnits", ProjectUnits);
    t += line("DrawingCount", DrawingCount);
    t += line("DefaultCADColor", DefaultCADColor);
    t += line("CADWhiteBackground", CADWhiteBackground);
    t += line("DefaultCADThickLines", DefaultCADThickLines);
    t += line("DefaultLengthRounding", DefaultLengthRounding);
    t += line("DefaultRound Up", DefaultRoundUp);
    t += line("DefaultUseDualScale", DefaultUseDualScale);
    t += line("DefaultDualScale", DefaultDualScale);
    if (PrintCaption1.isEmpty() && PrintCaption2.isEmpty() && PrintCaption3.isEmpty()) {
        t += line("ShowPrintTitleDialog", 1);
    } else {
        t += line("PrintCaption1", PrintCaption1);
        t += line("PrintCaption2", PrintCaption2);
        t += line("PrintCaption3", PrintCaption3);
        t += line("ShowPrintTitleDialog", ShowPrintTitleDialog);
    }
    return t;
}

TZorvexProjectData TZorvexProjectData::read(const QString& Text)
{
    TZorvexProjectData data;
    const qsizetype at = Text.indexOf(ZorvexDataMarker);
    data.HasMarker = at >= 0;
    data.TextBeforeMarker = data.HasMarker ? Text.left(at) : Text;
    if (!data.HasMarker)
        return data;
    // Keys are looked up in the whole text, so a key line before the marker wins over the same key
    // after it.
    const TZorvexKeyLines keys(Text);
    data.Job = keys.value(QStringLiteral("Job"));
    data.Location = keys.value(QStringLiteral("Location"));
    data.Measurement = keys.value(QStringLiteral("Measurement"));
    data.Version = keys.integer(QStringLiteral("Version"), 0);
    data.LastDrawing = keys.integer(QStringLiteral("LastDrawing"), -1);
    data.LastDrawingOfDrawings = keys.integer(QStringLiteral("LastDrawing"), 0);
    data.CreatedWithVersion = keys.value(QStringLiteral("Created With Version"));
    data.UpdatedWithVersion = keys.value(QStringLiteral("Updated With Version"));
    // Versions 0 and 1, and an unreadable version, end here with both line lists empty and the
    // counts unchecked.
    if (data.Version <= 1)
        return data;

    const QStringList lines = SplitLines(Text);
    int part2 = -1;
    for (int i = 0; i < lines.size(); ++i) {
        // The second marker must fill its line, without surrounding blanks, though its case is
        // free; the first marker may stand anywhere in the text but must match in case.
        if (lines[i].compare(ZorvexPart2Marker, Qt::CaseInsensitive) == 0) {
            part2 = i;
            break;
        }
    }
    const int paths = std::max(0, keys.integer(QStringLiteral("PathCount"), 0));
    const int drawings = std::max(0, keys.integer(QStringLiteral("DrawingCount"), 0));
    if (part2 < 0) {
        if (drawings > 0)
            throw Exception(QStringLiteral("The project data names %1 drawings but has no \"%2\" line; nothing was "
                                           "loaded.")
                                .arg(drawings)
                                .arg(ZorvexPart2Marker));
        return data;
    }
    // With 10 lines and the marker at index 5, 4 lines are available: 2 folders and 2 drawings
    // fit, 2 and 3 raise. The sum is taken in 64 bits because two large int counts could overflow.
    const qint64 available = qint64(lines.size()) - part2 - 1;
    if (qint64(paths) + drawings > available)
        throw Exception(QStringLiteral("The project data names %1 folders and %2 drawings but holds only %3 lines "
                                       "after \"%4\"; nothing was loaded.")
                            .arg(paths)
                            .arg(drawings)
                            .arg(available)
                            .arg(ZorvexPart2Marker));
    data.PathLines = lines.mid(part2 + 1, paths);
    data.DrawingLines = lines.mid(part2 + 1 + paths, drawings);
    return data;
}

QString CellPartOf(const QString& Src)
{
    QString sheet, cell;
    TKroCustomDrawList::ParseCellRef(Src, sheet, cell);
    return cell;
}

QString FactorDisplayText(double Factor)
{
    QString text = formatFixed(Factor, 4);
    const QString point = QLocale().decimalPoint();
    if (!point.isEmpty() && point != QLatin1String("."))
        text.replace(u'.', point.front());
    return text;
}

} // namespace zorvex
