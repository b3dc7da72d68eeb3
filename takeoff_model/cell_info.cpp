/*
 * Turns the settings of one takeoff cell into a single comma-separated line and back again.
 * Writing joins the key, "=", the common fields and a tail supplied by a virtual method; reading
 * runs one field reader over the common fields and hands the same reader on to the variant for its
 * tail. Fields are known by position alone, so the writer and reader of a variant must change
 * together. Free functions look after the text of layer flags, which the on-screen variant keeps
 * unpacked in memory and packs when it writes.
 */
#include "takeoff_model/cell_info.h"

#include "foundation/kro_strings.h"
#include "platform/core/number_text.h"
#include "takeoff_model/stored_fields.h"

#include <cstdint>

namespace zorvex {

namespace {

// Used with both signs: a minimum starts at +Unset and a maximum at -Unset, an inverted range that
// no real bounds can give.
constexpr double Unset = std::numeric_limits<double>::max();

QString colorText(TColor color)
{
    // Stored as the signed 32-bit value the original wrote (system colours are negative).
    return QString::number(static_cast<std::int32_t>(color));
}

int byteField(QStringView field)
{
    // The cast keeps the low eight bits, so 300 becomes 44 and -1 becomes 255.
    return static_cast<std::uint8_t>(stored::toInt(field, 0));
}

// Selecting a cell reads every field of its line, and most texts are those the previous cell held:
// they are kept rather than made again.
void assignText(QString& target, QStringView value)
{
    // Qt compares null and empty strings as equal, so an empty value is assigned without relying
    // on the comparison.
    if (value.isEmpty() || target != value)
        target = value.toString();
}

// Bounds are read back only when they are whole numbers; anything else (the unset bounds
// included) becomes -1.
double boundField(QStringView field)
{
    return stored::toInt(field, -1);
}

// Renumbers the fill styles of versions below 2: 0 becomes 52, 1 becomes 0, and any other value
// drops by one, so 5 becomes 4.
int mapOldFillStyle(int fillStyle)
{
    switch (fillStyle) {
    case 0:
        return 52;
    case 1:
        return 0;
    default:
        return fillStyle - 1;
    }
}

} // namespace

bool LayerVisibleIn(const QString& Layers, int Index)
{
    // An index outside the string counts as visible; inside it, any character other than "1" hides
    // the layer.
    return Index < 0 || Index >= Layers.size() || Layers[Index] == u'1';
}

void SetLayerVisibleIn(QString& Layers, int Index, bool Visible)
{
    if (Index < 0 || Index > MaxLayerIndex)
        return;
    // Hiding layer 3 in "1" appends 3 + 2 - 1 = 4 characters, giving "11111", and the next step
    // makes it "11101". The upper limit on Index bounds this growth.
    if (Index >= Layers.size())
        Layers.append(QString(Index + 2 - Layers.size(), u'1'));
    Layers[Index] = Visible ? u'1' : u'0';
}

QString PackLayersVisible(const QString& Layers)
{
    const qsizetype rest = Layers.size() % 8;
    if (rest == 0)
        return PackLayerFlags(Layers);
    // Ten layers leave a rest of 2, so six "1" characters are added to make sixteen. An empty
    // string has a rest of 0 and is packed as it is.
    return PackLayerFlags(Layers + QString(8 - rest, u'1'));
}

TKroCustomCellInfo::TKroCustomCellInfo(int DefaultUnits)
{
    // The call names its class because a constructor does not reach a derived override; each
    // variant sets its own fields in its own constructor.
    TKroCustomCellInfo::Initialize(DefaultUnits);
}

TKroCustomCellInfo::~TKroCustomCellInfo() = default;

// Frees a list the record owned before taking the new pointer, so List must not be that owned
// list. Null leaves the record without points.
void TKroCustomCellInfo::borrowPointList(TKroPointList* List)
{
    ownedPointList_.reset();
    pointList_ = List;
}

// These starting values are not the defaults for unreadable fields: LineWidth starts at 2 but is
// read as 1 when missing, and FillStyle starts at 4 but is read as 0.
void TKroCustomCellInfo::Initialize(int DefaultUnits)
{
    ownedPointList_.reset();
    pointList_ = nullptr;
    DrawingIndex = -1;
    Style = 1;
    StyleModified = false;
    CellRef.clear();
    MinX = Unset;
    MaxX = -Unset;
    MinY = Unset;
    MaxY = -Unset;
    LineColor = 255;
    TabletAction = taNone;
    PointStyle = vokpsCross;
    LineStyle = 0;
    FillStyle = 4;
    Rounding = 0;
    RoundUp = false;
    Scale.clear();
    Factor = 0;
    Units = DefaultUnits;
    LineWidth = 2;
    FactorY = 0;
    ScaleY.clear();
    ScaleSkew = 0;
    DualScale = false;
}

void TKroCustomCellInfo::assign(const TKroCustomCellInfo& Source)
{
    if (&Source == this)
        return;
    CellRef = Source.CellRef;
    MinX = Unset;
    MaxX = -Unset;
    MinY = Source.MinY;
    MaxY = Source.MaxY;
    LineColor = Source.LineColor;
    TabletAction = Source.TabletAction;
    // A borrowed list is filled in place, so its owner sees the new points. Otherwise the record
    // gets a fresh copy of its own. When the source has no list, an owned one is freed but a
    // borrowed one is left as it is, points included.
    if (Source.pointList_) {
        if (pointList_ && !ownsPointList()) {
            pointList_->Assign(*Source.pointList_);
        } else {
            auto copy = std::make_unique<TKroPointList>();
            copy->Assign(*Source.pointList_);
            // The copy is complete before the old owned list is freed here; pointList_ must then
            // be set again, as it may still point to the freed one.
            ownedPointList_ = std::move(copy);
            pointList_ = ownedPointList_.get();
        }
    } else if (ownsPointList()) {
        ownedPointList_.reset();
        pointList_ = nullptr;
    }
    Style = Source.Style;
    PointStyle = Source.PointStyle;
    LineStyle = Source.LineStyle;
    FillStyle = Source.FillStyle;
    Rounding = Source.Rounding;
    RoundUp = Source.RoundUp;
    Units = Source.Units;
    Scale = Source.Scale;
    Factor = Source.Factor;
    DualScale = Source.DualScale;
    ScaleY = Source.ScaleY;
    FactorY = Source.FactorY;
    ScaleSkew = Source.ScaleSkew;
    LineWidth = Source.LineWidth;
    DrawingIndex = Source.DrawingIndex;
    StyleModified = Source.StyleModified;
}

// Writes thirteen values with no comma at either end, which is why a tail starts with its own. The
// takeoff kind is a parameter so that MakeDefaultString can write another one without changing the
// record.
QString TKroCustomCellInfo::commonFields(int WrittenTabletAction) const
{
    QString s;
    s.reserve(160);
    s += formatGeneral(MinX);
    s += u',';
    s += formatGeneral(MaxX);
    s += u',';
    s += formatGeneral(MinY);
    s += u',';
    s += formatGeneral(MaxY);
    s += u',';
    s += colorText(LineColor);
    s += u',';
    s += QString::number(WrittenTabletAction);
    s += u',';
    s += QString::number(PointStyle);
    s += u',';
    s += QString::number(LineStyle);
    s += u',';
    s += QString::number(FillStyle);
    s += u',';
    s += QString::number(Rounding);
    s += u',';
    s += stored::lineSafe(Scale);
    s += u',';
    s += formatGeneral(Factor);
    s += u',';
    s += QString::number(LineWidth);
    return s;
}

// The reader splits at the first "=", so CellRef must not contain one.
QString TKroCustomCellInfo::MakeCellInfoString(int /*Version*/) const
{
    return CellRef + u'=' + commonFields(TabletAction) + MakeExtraString();
}

QString TKroCustomCellInfo::MakeDefaultString(int /*Version*/, const QString& Key) const
{
    return Key + u'=' + commonFields(taNone) + makeDefaultExtraString();
}

// The base line ends after LineWidth. A variant that adds fields overrides this,
// makeDefaultExtraString and extractExtraFields, all in one field order.
QString TKroCustomCellInfo::MakeExtraString() const
{
    return QString();
}

QString TKroCustomCellInfo::makeDefaultExtraString() const
{
    return QString();
}

void TKroCustomCellInfo::extractExtraFields(stored::FieldReader& /*Fields*/) { }

QString TKroCustomCellInfo::ExtractFromString(int Version, const QString& Text)
{
    const qsizetype equals = Text.indexOf(u'=');
    QStringView body;
    // Without "=" the whole text is the key and body stays empty, so the fields below are read
    // from nothing.
    if (equals < 0) {
        CellRef = Text;
    } else {
        assignText(CellRef, QStringView(Text).left(equals));
        body = QStringView(Text).mid(equals + 1);
    }
    stored::FieldReader f(body);
    MinX = boundField(f.next());
    MaxX = boundField(f.next());
    MinY = boundField(f.next());
    MaxY = boundField(f.next());
    LineColor = static_cast<TColor>(stored::toInt(f.next(), 0));
    TabletAction = byteField(f.next());
    PointStyle = byteField(f.next());
    LineStyle = byteField(f.next());
    FillStyle = stored::toInt(f.next(), 0);
    // The mapping comes after the default: with Version 1, a missing fill style is read as 0 and
    // so becomes 52.
    if (Version < 2)
        FillStyle = mapOldFillStyle(FillStyle);
    Rounding = stored::toInt(f.next(), 0);
    // Both fields are taken before the test, so that LineWidth is read from its own place even
    // when the scale is empty.
    const QStringView scale = f.next();
    const QStringView factor = f.next();
    if (!scale.isEmpty()) {
        assignText(Scale, scale);
        Factor = stored::toReal(factor, 0);
    }
    LineWidth = stored::toInt(f.next(), 1);
    extractExtraFields(f);
    return f.rest().toString();
}

TKroCellInfo::TKroCellInfo(int DefaultUnits)
    : TKroCustomCellInfo(DefaultUnits)
{
    DrawingName.clear();
    DrawingIndex = 0;
}

void TKroCellInfo::Initialize(int DefaultUnits)
{
    // The base must run first, since it sets DrawingIndex to -1 and this variant starts at 0.
    TKroCustomCellInfo::Initialize(DefaultUnits);
    DrawingName.clear();
    DrawingIndex = 0;
}

// A new cell's line stops after Units. The four dual-scale fields are left out and read back as
// off, 0, empty and 0, so a new cell does not inherit a dual scale.
QString TKroCellInfo::makeDefaultExtraString() const
{
    return u',' + QString::number(DrawingIndex) + u',' + QString::number(Style) + u',' + stored::flag(RoundUp) + u','
        + QString::number(Units);
}

QString TKroCellInfo::MakeExtraString() const
{
    return makeDefaultExtraString() + u',' + stored::flag(DualScale) + u',' + formatGeneral(ScaleSkew) + u','
        + stored::lineSafe(ScaleY) + u',' + formatGeneral(FactorY);
}

void TKroCellInfo::extractExtraFields(stored::FieldReader& f)
{
    DrawingIndex = stored::toInt(f.next(), 0);
    Style = stored::toInt(f.next(), 1);
    RoundUp = stored::isTextOne(f.next());
    Units = stored::toInt(f.next(), 1);
    DualScale = stored::isTextOne(f.next());
    ScaleSkew = stored::toReal(f.next(), 0);
    ScaleY = f.next().toString();
    FactorY = stored::toReal(f.next(), 0);
}

TKroCellInfoOS::TKroCellInfoOS(int DefaultUnits)
    : TKroCustomCellInfo(DefaultUnits)
{
    initializeOwn();
}

// Shared by the constructor and Initialize. The cached layer texts can stay, because they depend
// only on each other and not on the cell.
void TKroCellInfoOS::initializeOwn()
{
    Zoom = -1;
    ZoomOrigin = QPoint(0, 0);
    SnapAngle = 0;
    SnapGrid = 0;
    SnapObject = false;
    ShowColors = true;
    ShowThickLines = true;
    LayersVisible = QStringLiteral("1");
    PDFConverted = true;
    WhiteBackground = true;
    CellInfoVersion = 0;
}

void TKroCellInfoOS::Initialize(int DefaultUnits)
{
    TKroCustomCellInfo::Initialize(DefaultUnits);
    initializeOwn();
}

void TKroCellInfoOS::assign(const TKroCustomCellInfo& Source)
{
    if (&Source == this)
        return;
    TKroCustomCellInfo::assign(Source);
    // A source of another variant gives only the common settings; the view, snap and layer
    // settings here then stay as they were.
    if (const auto* os = dynamic_cast<const TKroCellInfoOS*>(&Source)) {
        Zoom = os->Zoom;
        ZoomOrigin = os->ZoomOrigin;
        SnapAngle = os->SnapAngle;
        SnapGrid = os->SnapGrid;
        SnapObject = os->SnapObject;
        ShowColors = os->ShowColors;
        ShowThickLines = os->ShowThickLines;
        LayersVisible = os->LayersVisible;
        WhiteBackground = os->WhiteBackground;
        PDFConverted = os->PDFConverted;
    }
}

QString TKroCellInfoOS::MakeExtraString() const
{
    QString s;
    s.reserve(120);
    s += QLatin1String(",RFU,,,");
    s += FormatSignificant(Zoom, 4);
    // Consecutive commas hold the places of unused fields: these six end field 17 and leave 18 to
    // 22 empty, the five that the reader's loop skips.
    s += QLatin1String(",,,,,,");
    s += stored::flag(RoundUp);
    s += QLatin1String(",,");
    s += QString::number(SnapAngle);
    s += u',';
    s += QString::number(SnapGrid);
    s += u',';
    s += QString::number(DrawingIndex);
    s += u',';
    s += QString::number(Style);
    s += QLatin1String(",,");
    s += QString::number(Units);
    s += u',';
    s += QString::number(2 * int(WhiteBackground) + int(ShowColors));
    s += u',';
    s += stored::flag(ShowThickLines);
    s += u',';
    s += PackLayersVisible(LayersVisible);
    s += QLatin1String(",,");
    s += QString::number(ZoomOrigin.x());
    s += u',';
    s += QString::number(ZoomOrigin.y());
    s += u',';
    s += stored::flag(SnapObject);
    s += u',';
    s += stored::flag(PDFConverted);
    s += u',';
    s += stored::flag(DualScale);
    s += u',';
    s += formatGeneral(ScaleSkew);
    s += u',';
    s += stored::lineSafe(ScaleY);
    s += u',';
    s += formatGeneral(FactorY);
    s += u',';
    // Tells the reader that the layer text is packed. It is the fixed version, not the
    // CellInfoVersion last read.
    s += QString::number(CellInfoStringVersion);
    return s;
}

// A new on-screen cell gets the full tail, so it takes over the view, snap, layer and scale
// settings of the record.
QString TKroCellInfoOS::makeDefaultExtraString() const
{
    return MakeExtraString();
}

void TKroCellInfoOS::extractExtraFields(stored::FieldReader& f)
{
    f.next(); // 14 "RFU"
    f.next();
    f.next();
    Zoom = stored::toReal(f.next(), -1); // 17
    for (int i = 18; i <= 22; ++i)
        f.next();
    RoundUp = stored::isTextOne(f.next()); // 23
    f.next();
    SnapAngle = stored::toInt(f.next(), 0); // 25
    SnapGrid = stored::toInt(f.next(), 0);
    DrawingIndex = stored::toInt(f.next(), 0);
    Style = stored::toInt(f.next(), 1);
    f.next();
    Units = stored::toInt(f.next(), 1); // 30
    // Two flags share this field: 1 for colours, 2 for a white background. A value of 2 means a
    // white background without colours, and a missing field gives 3, both on.
    const int colors = stored::toInt(f.next(), 3);
    ShowColors = (colors & 1) != 0;
    WhiteBackground = (colors & 2) != 0;
    // Read as a number with default 1, so a missing field means on; the flags read with isTextOne
    // are on only when the field says so.
    ShowThickLines = stored::toInt(f.next(), 1) == 1;
    // Held back until field 43 has told whether this text is packed.
    const QStringView layers = f.next(); // 33
    f.next();
    ZoomOrigin.setX(stored::toInt(f.next(), 0)); // 35
    ZoomOrigin.setY(stored::toInt(f.next(), 0));
    SnapObject = stored::isTextOne(f.next());
    PDFConverted = stored::isTextOne(f.next());
    DualScale = stored::isTextOne(f.next());
    ScaleSkew = stored::toReal(f.next(), 0); // 40
    assignText(ScaleY, f.next());
    FactorY = stored::toReal(f.next(), 0);
    CellInfoVersion = stored::toInt(f.next(), 0); // 43
    if (CellInfoVersion < 4) {
        LayersVisible = layers.toString();
    } else {
        // Unpacks only when the packed text differs from the last one. LayersVisible gets its own
        // value, so later layer changes do not alter the cached one.
        if (layers.isEmpty() || layersPacked_ != layers) {
            layersPacked_ = layers.toString();
            layersUnpacked_ = UnpackLayerFlags(layersPacked_);
        }
        LayersVisible = layersUnpacked_;
    }
}

bool TKroCellInfoOS::getLayerVisible(int Index) const
{
    return LayerVisibleIn(LayersVisible, Index);
}

void TKroCellInfoOS::setLayerVisible(int Index, bool Visible)
{
    SetLayerVisibleIn(LayersVisible, Index, Visible);
}

} // namespace zorvex
