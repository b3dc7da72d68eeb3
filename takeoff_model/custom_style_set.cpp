/*
 * Keeps a list of drawing styles as text lines, group lines and style lines, and turns a chosen
 * style line into separate colour, line, fill and point values. Loading fills SetList from
 * StyleFile or from two built-in lines. Selection then looks up a style number, turns it into a
 * line position and parses that line into the current fields. Style numbers are stored inside the
 * lines, while Selected and DefaultStyleIndex are positions in SetList, so the two must not be
 * mixed. Saving, backup and restore report through OnMessage when it is set.
 */
#include "takeoff_model/custom_style_set.h"

#include "foundation/kro_strings.h"
#include "platform/core/app_folders.h"
#include "platform/core/number_text.h"

#include <QFileInfo>

#include <limits>

namespace zorvex {

namespace {

const QString DefaultGroupLine = QStringLiteral("[Default]=0");
// Parsed by ParseStyleLine this gives colour 0, point style 0, line style 0, width 1, fill style 2
// and style number 1.
const QString DefaultStyleLine = QStringLiteral("  Default=0,0,0,1,2,1");

} // namespace

TKroCustomStyleSet::TKroCustomStyleSet() = default;

TKroCustomStyleSet::~TKroCustomStyleSet() = default;

// Without a handler nothing is shown and the result stays 0.
int TKroCustomStyleSet::message(const QString& Caption, const QString& Text, TMsgDlgType Type)
{
    int result = 0;
    if (OnMessage)
        OnMessage(Caption, Text, Type, mbOKOnly, 0, mbOK, result, this);
    return result;
}

// Must be called from inside a catch block: with no handler set, the bare throw passes the
// exception being handled on to the caller, and outside a catch it would end the program.
void TKroCustomStyleSet::reportError(const QString& Caption, const Exception& Error)
{
    if (!OnMessage)
        throw;
    message(Caption, Error.message(), mtError);
}

bool TKroCustomStyleSet::LoadStyleSets()
{
    if (StyleFile.isEmpty() || !QFileInfo(StyleFile).isFile()) {
        SetList = TStyleStringList();
        SetList.Add(DefaultGroupLine);
        SetList.Add(DefaultStyleLine);
        return true;
    }
    // Read into a local list first, so an exception while reading leaves the current SetList as it
    // was.
    TStyleStringList loaded;
    loaded.LoadFromFile(StyleFile);
    SetList = std::move(loaded);
    CleanAndRenumber();
    return true;
}

void TKroCustomStyleSet::CleanAndRenumber()
{
    SetList.Lines.removeIf([](const QString& line) { return !IsStyleLine(line) && !IsGroupLine(line); });
    if (SetList.Count() <= 2)
        return;
    // Every style line counts, the default style's too, so that no new number repeats one in use.
    qint64 highest = 0;
    for (int i = 0; i < SetList.Count(); ++i) {
        if (IsStyleLine(SetList[i]))
            highest = qMax<qint64>(highest, GetStyleIndexOfLine(SetList[i], i));
    }
    for (int i = 2; i < SetList.Count(); ++i) {
        const QString& line = SetList[i];
        if (!IsStyleLine(line))
            continue;
        QString rest = StyleLineRest(line);
        QStringList fields;
        for (int f = 0; f < 5; ++f)
            fields << GetCommaToken(rest);
        // A number that can't be parsed becomes the line position, the same fallback the first
        // loop used, so highest already covers it.
        int number = parseIntDef(GetCommaToken(rest), i);
        // With every number taken the style keeps 0 (it then answers as the first one numbered 0).
        if (number == 0 && highest < std::numeric_limits<int>::max())
            number = int(++highest);
        // What is left in rest, the fields after the number, is carried over unchanged.
        SetList.Lines[i]
            = StyleLineName(line) + u'=' + fields.join(u',') + u',' + QString::number(number) + u',' + rest;
    }
}

bool TKroCustomStyleSet::SaveStyleSets()
{
    if (StyleFile.isEmpty())
        return false;
    // Without write permission the edits are dropped by reloading the list from the file. The copy
    // taken beforehand serves only to tell whether there was anything to lose, so the warning
    // appears just when the lines differ.
    if (ShareStyles && !AllowWriting) {
        const QStringList edited = SetList.Lines;
        try {
            LoadStyleSets();
        } catch (const Exception& error) {
            reportError(QStringLiteral("Save Style Sets"), error);
            return false;
        }
        if (SetList.Lines != edited)
            message(QStringLiteral("Save Style Sets"),
                QStringLiteral("The style sets are shared and you may not change them: your changes to the "
                               "style sets were not saved."),
                mtWarning);
        return false;
    }
    try {
        SetList.SaveToFile(StyleFile);
    } catch (const Exception& error) {
        reportError(QStringLiteral("Save Style Sets"), error);
        return false;
    }
    return true;
}

// The path does not depend on StyleFile, so whichever style file is loaded, backup and restore use
// this one place.
QString TKroCustomStyleSet::BackupFileName()
{
    return localAppDataFolder() + QStringLiteral("/Kelvane/Zorvex/StyleSets.ini");
}

void TKroCustomStyleSet::BackupStyleSets(TSender)
{
    const QString path = BackupFileName();
    try {
        // Writes the list in memory, so edits not yet saved to StyleFile are part of the backup.
        SetList.SaveToFile(path);
    } catch (const Exception& error) {
        reportError(QStringLiteral("Backup Style Sets"), error);
        return;
    }
    message(
        QStringLiteral("Backup Style Sets"), QStringLiteral("Styles are backed up in %1.").arg(path), mtInformation);
}

bool TKroCustomStyleSet::RestoreStyleSets(TSender)
{
    const QString path = BackupFileName();
    if (!QFileInfo(path).isFile()) {
        message(QStringLiteral("Restore Styles"), QStringLiteral("Backup file %1 does not exist.").arg(path),
            mtInformation);
        return false;
    }
    try {
        SetList.RestoreFromFile(StyleFile, path);
    } catch (const Exception& error) {
        reportError(QStringLiteral("Restore Styles"), error);
        return false;
    }
    message(QStringLiteral("Restore Styles"), QStringLiteral("Styles have been restored from %1.").arg(path),
        mtInformation);
    return true;
}

// A group line has its number first after the name, a style line has it sixth. For "
// Default=0,0,0,1,2,1" the loop drops 0,0,0,1,2 and the last 1 is returned. Position is the answer
// when the number can't be parsed.
int TKroCustomStyleSet::GetStyleIndexOfLine(const QString& Line, int Position)
{
    QString rest = StyleLineRest(Line);
    if (!IsStyleLine(Line))
        return parseIntDef(GetCommaToken(rest), Position);
    for (int f = 0; f < 5; ++f)
        GetCommaToken(rest);
    return parseIntDef(GetCommaToken(rest), Position);
}

// The calls to GetCommaToken must stay in field order, since each one takes its token off the
// front of rest.
TStyleLineFields TKroCustomStyleSet::ParseStyleLine(const QString& Line, int Position)
{
    TStyleLineFields s;
    s.Name = StyleLineName(Line);
    QString rest = StyleLineRest(Line);
    s.LineColor = TColor(parseIntDef(GetCommaToken(rest), 0));
    s.PointStyle = parseIntDef(GetCommaToken(rest), 0);
    s.LineStyle = parseIntDef(GetCommaToken(rest), 0);
    s.LineWidth = parseIntDef(GetCommaToken(rest), 1);
    s.FillStyle = parseIntDef(GetCommaToken(rest), 4);
    s.StyleIndex = parseIntDef(GetCommaToken(rest), Position);
    // The seventh field is not used here, but it has to be taken off to reach the point text in
    // the eighth.
    GetCommaToken(rest);
    s.PointText = GetCommaToken(rest);
    return s;
}

// Returns a line position, not a style number, or -1 if there is none. When two styles share a
// number, the earlier line wins.
int TKroCustomStyleSet::FindStyleLine(int Value) const
{
    for (int i = 0; i < SetList.Count(); ++i) {
        if (IsStyleLine(SetList[i]) && GetStyleIndexOfLine(SetList[i], i) == Value)
            return i;
    }
    return -1;
}

// A negative value leaves the selection alone. An unknown number selects the default line, and
// styleIndex_ then holds that line's own number rather than the one asked for.
void TKroCustomStyleSet::SetStyleIndex(int Value)
{
    if (Value < 0)
        return;
    const int found = FindStyleLine(Value);
    Selected = found >= 0 ? found : DefaultStyleIndex;
    LoadSelectedStyle();
}

void TKroCustomStyleSet::LoadSelectedStyle()
{
    // Selected may no longer fit a list that has since become shorter; the current fields then
    // keep their values.
    if (Selected < 0 || Selected >= SetList.Count())
        return;
    const TStyleLineFields s = ParseStyleLine(SetList[Selected], Selected);
    StyleName = s.Name;
    lineColor_ = s.LineColor;
    pointStyle_ = s.PointStyle;
    lineStyle_ = s.LineStyle;
    lineWidth_ = s.LineWidth;
    fillStyle_ = s.FillStyle;
    styleIndex_ = s.StyleIndex;
    pointText_ = s.PointText;
}

// Fills only the Default fields and leaves the selected style untouched.
void TKroCustomStyleSet::LoadDefaultStyle()
{
    if (DefaultStyleIndex < 0 || DefaultStyleIndex >= SetList.Count())
        return;
    const TStyleLineFields s = ParseStyleLine(SetList[DefaultStyleIndex], DefaultStyleIndex);
    DefaultLineColor = s.LineColor;
    DefaultPointStyle = s.PointStyle;
    DefaultLineStyle = s.LineStyle;
    DefaultLineWidth = s.LineWidth;
    DefaultFillStyle = s.FillStyle;
    DefaultPointText = s.PointText;
}

// Looks the style up without changing the selection; an unknown number gives an empty string.
QString TKroCustomStyleSet::GetPointText(int StyleIndex) const
{
    const int line = FindStyleLine(StyleIndex);
    return line < 0 ? QString() : ParseStyleLine(SetList[line], line).PointText;
}

// Group numbers count here too, unlike in CleanAndRenumber, so the result can be above the highest
// style number. An empty list gives 0.
int TKroCustomStyleSet::MaxIndex() const
{
    int highest = 0;
    for (int i = 0; i < SetList.Count(); ++i)
        highest = qMax(highest, GetStyleIndexOfLine(SetList[i], i));
    return highest;
}

} // namespace zorvex
