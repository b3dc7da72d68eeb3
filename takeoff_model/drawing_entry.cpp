/*
 * Converts one stored drawing line to and from a TKroDrawingEntry. A line is a key (file name,
 * page and path index), "=", and comma-separated fields that are known only by position, so the
 * parser, the full writer and the text for new entries must agree on the order. Parsing and
 * MakeDrawingEntryLine handle whole entries, while the field and key helpers edit the text in
 * place and leave the rest as stored. Both routes find the end of the key through
 * DrawingEntryKeyEnd, because a plain search for "=" would stop inside a file name that contains
 * one.
 */
#include "takeoff_model/drawing_entry.h"

#include "foundation/base_const.h"
#include "foundation/kro_strings.h"
#include "platform/core/number_text.h"
#include "takeoff_model/cell_info.h"
#include "takeoff_model/stored_fields.h"

#include <QStringList>

#include <cstdint>

namespace zorvex {

namespace {

// Colours are stored as signed 32-bit numbers, which the parser reads back through toInt. A value
// of 0xFF000005 is written as -16777211.
QString entryColorText(TColor color)
{
    return QString::number(static_cast<std::int32_t>(color));
}

// A missing or unreadable field reads as 0 and so as false. Flags that default to true need a
// different reader.
bool intIsOne(QStringView field)
{
    return stored::toInt(field, 0) == 1;
}

QStringView bodyOf(QStringView line)
{
    const qsizetype keyEnd = DrawingEntryKeyEnd(line);
    return keyEnd < 0 ? QStringView() : line.mid(keyEnd + 1);
}

} // namespace

qsizetype DrawingEntryKeyEnd(QStringView Line)
{
    // The 2 is the number of commas the key holds: one before the page and one before the path
    // index.
    return stored::drawingKeyEnd(Line, 2);
}

QStringView DrawingEntryKey(QStringView Line)
{
    const qsizetype keyEnd = DrawingEntryKeyEnd(Line);
    return keyEnd < 0 ? Line : Line.left(keyEnd);
}

// Each split returns the text before the last comma and leaves the rest in its argument. For
// "plan,A.pdf,3,1" the first leaves "1" for PathIdx, the second leaves "3" for Page, and
// "plan,A.pdf" stays whole as the name.
void ParseDrawingEntryKey(QStringView Key, QString& FileName, int& Page, int& PathIdx)
{
    QString head = Key.toString();
    QString head2 = SplitAtLastComma(head);
    PathIdx = stored::toInt(head, -1);
    FileName = SplitAtLastComma(head2);
    Page = stored::toInt(head2, 0);
}

QString MakeDrawingEntryKey(const QString& FileName, int Page, int PathIdx)
{
    // Commas are fine (the key splits at its last two), a line break would split the drawing text.
    QString name = FileName;
    for (QChar& c : name) {
        if (c == u'\r' || c == u'\n')
            c = u' ';
    }
    return name + u',' + QString::number(Page) + u',' + QString::number(PathIdx);
}

void ParseDrawingEntryLine(QStringView Line, TKroDrawingEntry& E)
{
    // A line without "=" is taken as a key alone, and the fields then get their defaults. The
    // reads below must stay in field order, as nothing but the order of the next() calls ties a
    // value to its member.
    const qsizetype keyEnd = DrawingEntryKeyEnd(Line);
    ParseDrawingEntryKey(keyEnd < 0 ? Line : Line.left(keyEnd), E.FileName, E.Page, E.PathIdx);
    stored::FieldReader f(keyEnd < 0 ? QStringView() : Line.mid(keyEnd + 1));
    E.DrawingIndex = stored::toInt(f.next(), 0);
    E.DpiX = stored::toInt(f.next(), 0);
    E.DpiY = stored::toInt(f.next(), 0);
    E.SizeX = stored::toInt(f.next(), 0);
    E.SizeY = stored::toInt(f.next(), 0);
    E.Rotation = stored::toInt(f.next(), 0);
    E.Units = stored::toInt(f.next(), 1);
    E.Scale = f.next().toString();
    E.Factor = stored::toReal(f.next(), 0);
    E.Style = stored::toInt(f.next(), 0); // 10
    E.LineStyle = stored::toInt(f.next(), 0);
    E.PointStyle = stored::toInt(f.next(), 0);
    E.LineColor = static_cast<TColor>(stored::toInt(f.next(), 0));
    E.LineWidth = stored::toInt(f.next(), 1);
    E.FillStyle = stored::toInt(f.next(), 4); // 15
    E.Rounding = stored::toInt(f.next(), 0);
    E.RoundUp = intIsOne(f.next());
    E.Deleted = intIsOne(f.next());
    // Two flags share field 19: 1 sets ShowColors alone, 2 WhiteBackground alone, 3 both. A
    // missing field counts as 3.
    const int colors = stored::toInt(f.next(), 3);
    E.ShowColors = (colors & 1) != 0;
    E.WhiteBackground = (colors & 2) != 0;
    // intIsOne would turn a missing field into false here; this flag defaults to true.
    E.ShowThickLines = stored::toInt(f.next(), 1) == 1; // 20
    E.LayersVisible = f.next().toString();
    E.LayoutIndex = stored::toInt(f.next(), -1);
    E.Zoom = stored::toReal(f.next(), 1);
    E.ZoomOrigin.setX(stored::toInt(f.next(), 0));
    E.ZoomOrigin.setY(stored::toInt(f.next(), 0)); // 25
    E.ViewerVersion = stored::toInt(f.next(), 1);
    E.ViewerType = stored::toInt(f.next(), 0);
    E.Acrobat_Multiplier = stored::toReal(f.next(), -1);
    E.Hide = intIsOne(f.next());
    E.ListVersion = stored::toInt(f.next(), 1); // 30
    E.Description = f.next().toString();
    E.LastTakeoffCell = f.next().toString();
    E.DualScale = intIsOne(f.next());
    E.ScaleSkew = stored::toReal(f.next(), 0);
    E.ScaleY = f.next().toString(); // 35
    E.FactorY = stored::toReal(f.next(), 0);
    E.FirstOpen = intIsOne(f.next());
    E.PanWindowHeight = stored::toInt(f.next(), 200);
    E.PanWindowWidth = stored::toInt(f.next(), 280);
    E.DrawGrid = stored::isTextOne(f.next()); // 40
    E.GridSize = stored::toReal(f.next(), 0);
    E.LayersFrozen = f.next().toString();
    // Lists up to version 3 hold the layer text unpacked, so it is kept as read. A higher version
    // is brought to DrawingListVersion once both texts are unpacked.
    if (E.ListVersion > 3) {
        E.LayersVisible = UnpackLayerFlags(E.LayersVisible);
        E.LayersFrozen = UnpackLayerFlags(E.LayersFrozen);
        E.ListVersion = DrawingListVersion;
    }
    QStringView hatches;
    // Hatches are off only for the exact text "0". A line that ends before field 43 leaves them
    // on.
    E.EnableHatches = !(f.next(hatches) && hatches == u"0"); // 43
}

QString MakeDrawingEntryLine(const TKroDrawingEntry& E, int DrawingNo)
{
    QString s;
    s.reserve(256);
    s += MakeDrawingEntryKey(E.FileName, E.Page, E.PathIdx);
    s += u'=';
    // Puts a comma after every field it writes. Field 43 is added without it, so the line does not
    // end in an empty field.
    const auto add = [&s](const QString& field) {
        s += field;
        s += u',';
    };
    add(QString::number(DrawingNo));
    add(QString::number(E.DpiX));
    add(QString::number(E.DpiY));
    add(QString::number(E.SizeX));
    add(QString::number(E.SizeY));
    add(QString::number(E.Rotation));
    add(QString::number(E.Units));
    add(stored::lineSafe(E.Scale));
    add(formatGeneral(E.Factor));
    add(QString::number(E.Style)); // 10
    add(QString::number(E.LineStyle));
    add(QString::number(E.PointStyle));
    add(entryColorText(E.LineColor));
    add(QString::number(E.LineWidth));
    add(QString::number(E.FillStyle)); // 15
    add(QString::number(E.Rounding));
    add(stored::flag(E.RoundUp));
    add(stored::flag(E.Deleted));
    // The reverse of the bit test in the parser: white background without colours gives 2.
    add(QString::number(2 * int(E.WhiteBackground) + int(E.ShowColors)));
    add(stored::flag(E.ShowThickLines)); // 20
    add(PackLayersVisible(E.LayersVisible));
    add(QString::number(E.LayoutIndex));
    add(formatGeneral(E.Zoom));
    add(QString::number(E.ZoomOrigin.x()));
    add(QString::number(E.ZoomOrigin.y())); // 25
    add(QString::number(E.ViewerVersion));
    add(QString::number(E.ViewerType));
    add(formatGeneral(E.Acrobat_Multiplier));
    add(stored::flag(E.Hide));
    // Writes the constant and not E.ListVersion, since the layer texts are packed here whatever
    // version was read, and the parser unpacks them only above version 3.
    add(QString::number(DrawingListVersion)); // 30
    add(stored::lineSafe(E.Description));
    add(stored::lineSafe(E.LastTakeoffCell));
    add(stored::flag(E.DualScale));
    add(formatGeneral(E.ScaleSkew));
    add(stored::lineSafe(E.ScaleY)); // 35
    add(formatGeneral(E.FactorY));
    add(stored::flag(E.FirstOpen));
    add(QString::number(E.PanWindowHeight));
    add(QString::number(E.PanWindowWidth));
    add(stored::flag(E.DrawGrid)); // 40
    add(formatGeneral(E.GridSize));
    add(PackLayerFlags(E.LayersFrozen));
    s += stored::flag(E.EnableHatches);
    return s;
}

// The caller puts the key, "=" and field 1 in front, which is why the text starts with a comma.
// Adding or dropping a comma in the fixed pieces shifts every later field.
QString NewEntryTail(int DpiX, int DpiY, int SizeX, int SizeY, int ViewerVersion, int LineStyle, int PointStyle,
    TColor LineColor, int LineWidth, int FillStyle)
{
    QString s;
    s.reserve(128);
    s += u',';
    s += QString::number(DpiX);
    s += u',';
    s += QString::number(DpiY);
    s += u',';
    s += QString::number(SizeX);
    s += u',';
    s += QString::number(SizeY);
    s += u',';
    // "0.0" and "10.0" are fixed text of new entries, not formatted numbers.
    s += QLatin1String("0,1,,0.0,");
    s += QLatin1String("1,");
    s += QString::number(LineStyle);
    s += u',';
    s += QString::number(PointStyle);
    s += u',';
    s += entryColorText(LineColor);
    s += u',';
    s += QString::number(LineWidth);
    s += u',';
    s += QString::number(FillStyle);
    // Fields 16 to 25, among them 3 for both colour flags, FF as packed visible layers, and -1 for
    // layout index and zoom.
    s += QLatin1String(",0,0,0,3,1,FF,-1,-1,0,0,");
    s += QString::number(ViewerVersion);
    s += QLatin1String(",0,-1,0,");
    s += QString::number(DrawingListVersion);
    s += QLatin1String(",,**,");
    s += QLatin1String("0,0.0,,0.0,");
    s += QLatin1String("1,200,200,");
    s += QLatin1String("0,10.0,0,1");
    return s;
}

// Walks the fields from the first one, so a high number costs more than a low one. For
// "a.pdf,0,1=5,200" field 2 is "200" and field 3 is empty.
QString DrawingEntryField(QStringView Line, int No)
{
    if (No < 1)
        return QString();
    stored::FieldReader f(bodyOf(Line));
    QStringView field;
    for (int i = 1; i <= No; ++i)
        field = f.next();
    return field.toString();
}

// Works on the raw text, so untouched fields are neither parsed nor reformatted. Setting field 4
// of "a.pdf,0,1=5,200" to "1700" gives "a.pdf,0,1=5,200,,1700". A number outside 1 to 43 returns
// the line unchanged.
QString ReplaceDrawingEntryField(QStringView Line, int No, const QString& Value)
{
    if (No < 1 || No > DrawingEntryFieldCount)
        return Line.toString();
    const qsizetype keyEnd = DrawingEntryKeyEnd(Line);
    const QStringView key = keyEnd < 0 ? Line : Line.left(keyEnd);
    const QStringView body = keyEnd < 0 ? QStringView() : Line.mid(keyEnd + 1);
    QStringList fields;
    if (!body.isEmpty()) {
        for (QStringView field : body.split(u','))
            fields.append(field.toString());
    }
    while (fields.size() < No)
        fields.append(QString());
    // A comma left in Value would split it in two and move the fields behind it.
    fields[No - 1] = stored::lineSafe(Value);
    return key.toString() + u'=' + fields.join(u',');
}

QString ReplaceDrawingEntryKey(QStringView Line, const QString& Key)
{
    const qsizetype keyEnd = DrawingEntryKeyEnd(Line);
    // The part taken from Line starts at its "=", so none is added; a line that had none becomes
    // just the key.
    return keyEnd < 0 ? Key : Key + Line.mid(keyEnd).toString();
}

} // namespace zorvex
