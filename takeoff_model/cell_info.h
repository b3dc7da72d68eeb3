#pragma once

#include "foundation/base_const.h"
#include "platform/core/win_color.h"
#include "takeoff_model/point_list.h"

#include <QPoint>
#include <QString>

#include <limits>
#include <memory>

namespace zorvex {

namespace stored {
class FieldReader;
}

// The working record of one takeoff cell and its one-line stored form, the cell-info string:
// the cell reference, "=", thirteen common fields and the variant's tail. Numbers are written with
// "." whatever the locale.
//
// Point list: while the record is a cell list's working record it borrows the point list that the
// list owns for the current line and never frees it; a stand-alone record owns the list that
// `assign` gives it.
class TKroCustomCellInfo {
public:
    explicit TKroCustomCellInfo(int DefaultUnits = 0);
    virtual ~TKroCustomCellInfo();

    TKroCustomCellInfo(const TKroCustomCellInfo&) = delete;
    TKroCustomCellInfo& operator=(const TKroCustomCellInfo&) = delete;

    TKroPointList* PointList() const { return pointList_; }
    // For the owning cell list: the current line's point list (or none), never freed here.
    void borrowPointList(TKroPointList* List);
    bool ownsPointList() const { return pointList_ && pointList_ == ownedPointList_.get(); }

    int DrawingIndex = -1;
    int Style = 1;
    bool StyleModified = false;
    QString CellRef;
    double MinX = std::numeric_limits<double>::max();
    double MaxX = -std::numeric_limits<double>::max();
    double MinY = std::numeric_limits<double>::max();
    double MaxY = -std::numeric_limits<double>::max();
    TColor LineColor = 255;
    // Takeoff kind (TTabletAction), point symbol (TVokPointStyle) and pen style, each the byte
    // the stored text gave, so that an unknown value survives a rewrite.
    int TabletAction = taNone;
    int PointStyle = vokpsCross;
    int LineStyle = 0;
    int FillStyle = 4;
    int Rounding = 0;
    bool RoundUp = false;
    QString Scale;
    double Factor = 0;
    int Units = 0;
    int LineWidth = 2;
    double FactorY = 0;
    QString ScaleY;
    double ScaleSkew = 0;
    bool DualScale = false;

    // Every field back to its initial value; an owned point list is freed.
    virtual void Initialize(int DefaultUnits);
    // Copies the settings and the points. MinX and MaxX are left unset (the engine recomputes the
    // bounds from the points). A borrowed point list receives the source's lines, so the cell list
    // line that owns it keeps them; a stand-alone record gets a copy of its own.
    virtual void assign(const TKroCustomCellInfo& Source);
    // Parses "ref=fields"; Version only decides the fill-style mapping of versions below 2. Gives
    // back the text after the last field this variant reads. Bad fields take their defaults.
    virtual QString ExtractFromString(int Version, const QString& Text);
    // The stored line; the tail always carries version 4 whatever Version is.
    virtual QString MakeCellInfoString(int Version) const;
    // The line of a new cell with these settings under Key, its takeoff kind written as 0.
    virtual QString MakeDefaultString(int Version, const QString& Key) const;
    // The variant's fields after field 13, with their leading comma.
    virtual QString MakeExtraString() const;

protected:
    virtual QString makeDefaultExtraString() const;
    virtual void extractExtraFields(stored::FieldReader& Fields);

private:
    QString commonFields(int WrittenTabletAction) const;

    TKroPointList* pointList_ = nullptr;
    std::unique_ptr<TKroPointList> ownedPointList_;
};

// The tablet variant: fields 14 to 21 (drawing index, style, round-up, units and the dual scale).
class TKroCellInfo : public TKroCustomCellInfo {
public:
    explicit TKroCellInfo(int DefaultUnits = 0);

    QString DrawingName; // not stored in the string

    void Initialize(int DefaultUnits) override;
    QString MakeExtraString() const override;

protected:
    QString makeDefaultExtraString() const override;
    void extractExtraFields(stored::FieldReader& Fields) override;
};

// The on-screen variant: fields 14 to 43 with the view, snap and CAD settings, version 4.
class TKroCellInfoOS : public TKroCustomCellInfo {
public:
    explicit TKroCellInfoOS(int DefaultUnits = 0);

    double Zoom = -1;
    QPoint ZoomOrigin;
    int SnapAngle = 0;
    int SnapGrid = 0;
    bool SnapObject = false;
    bool ShowColors = true;
    bool ShowThickLines = true;
    // One "0"/"1" character per layer; a layer past the end counts as visible.
    QString LayersVisible = QStringLiteral("1");
    bool PDFConverted = true;
    bool WhiteBackground = true;
    int CellInfoVersion = 0;

    void Initialize(int DefaultUnits) override;
    void assign(const TKroCustomCellInfo& Source) override;
    QString MakeExtraString() const override;

    bool getLayerVisible(int Index) const;
    void setLayerVisible(int Index, bool Visible);

protected:
    QString makeDefaultExtraString() const override;
    void extractExtraFields(stored::FieldReader& Fields) override;

private:
    void initializeOwn();

    // The last stored layer text unpacked, and what it unpacked to.
    QString layersPacked_;
    QString layersUnpacked_;
};

// The version the on-screen tail carries.
constexpr int CellInfoStringVersion = 4;

// Layer-visibility strings ("1" shown, "0" hidden, layers past the end shown).
bool LayerVisibleIn(const QString& Layers, int Index);
// Appends "1" until the string is Index + 2 long when Index is at or past its end, then sets the
// flag. Negative indexes, and indexes past any real layer count, change nothing.
void SetLayerVisibleIn(QString& Layers, int Index, bool Visible);
// Packed for storage. The string is first extended with "1" to a whole byte: packing pads with
// clear flags, which would hide the layers after the last one stored when the text is read back.
QString PackLayersVisible(const QString& Layers);

// Largest layer index the layer strings grow to.
constexpr int MaxLayerIndex = 1 << 20;

} // namespace zorvex
