#include "takeoff_model/adv_draw_list_os.h"

#include "foundation/kro_strings.h"
#include "platform/core/file_paths.h"
#include "platform/core/number_text.h"
#include "takeoff_model/model_exceptions.h"
#include "takeoff_model/stored_fields.h"

namespace zorvex {

namespace {

const QString CRLF = QStringLiteral("\r\n");

QChar kindOf(const QString& line)
{
    return line.isEmpty() ? QChar() : line.front();
}

// The version a header line ("1," sheet "=" units "," scale "," factor "," version "," source)
// gives its cells; 1 when it does not read. Texts written where the decimal separator was a comma
// split the factor in two, so the version is then the field before the source token.
int headerVersion(const QString& line)
{
    const qsizetype equals = line.indexOf(u'=', 2);
    if (equals < 0)
        return 1;
    const QList<QStringView> fields = QStringView(line).mid(equals + 1).split(u',');
    const qsizetype at = fields.size() > 5 ? fields.size() - 2 : 3;
    return at < fields.size() ? stored::toInt(fields[at], 1) : 1;
}

// How a cell takeoff text is walked: the reader and the check that precedes it see exactly the
// same lines, so the check refuses everything the reader would refuse.
class CellTextWalker {
public:
    struct Visitor {
        std::function<void(const QString& Line)> job;
        std::function<void(int Version)> header;
        // False stops the walk.
        std::function<bool(const QString& CellText)> cell;
        std::function<void(const QString& PointText)> point;
    };

    static void walk(const QStringList& lines, const QString& address, const Visitor& v)
    {
        const int n = static_cast<int>(lines.size());
        if (n > 0 && lines[0].startsWith(QLatin1String("Scale=")))
            return;
        int i = 0;
        if (n > 0 && kindOf(lines[0]) == u'0') {
            if (v.job)
                v.job(lines[0]);
            i = 1;
        }
        auto skipShort = [&] {
            while (i < n && lines[i].size() < 3)
                ++i;
        };
        while (i < n) {
            if (lines[i].size() < 3) {
                ++i;
                continue;
            }
            if (kindOf(lines[i]) != u'1') {
                throw eDrawListException(QStringLiteral("Invalid drawing format in cell ") + address
                    + QStringLiteral(" on line ") + QString::number(i + 1) + QStringLiteral(" of ") + QString::number(n)
                    + QStringLiteral(" - \"") + lines[i] + QStringLiteral("\"."));
            }
            if (v.header)
                v.header(headerVersion(lines[i]));
            ++i;
            skipShort();
            while (i < n && kindOf(lines[i]) == u'2') {
                if (v.cell && !v.cell(lines[i].mid(2)))
                    return;
                ++i;
                while (i < n && kindOf(lines[i]) == u'3') {
                    if (v.point)
                        v.point(lines[i].mid(2));
                    ++i;
                    skipShort();
                }
            }
        }
    }
};

QString addressOf(const QString& AppendCell)
{
    QString sheet, address;
    TKroCustomDrawList::ParseCellRef(AppendCell, sheet, address);
    return address;
}

bool holdsCell(const TKroCustomCellList* cells, const QString& Address)
{
    if (!cells)
        return false;
    for (int i = 0; i < cells->Count(); ++i) {
        if (cells->Names(i).compare(Address, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

} // namespace

TKroAdvDrawListOS::TKroAdvDrawListOS()
    : ownedList_(std::make_unique<TKroDrawingListOS>())
{
    SetDrawingList(ownedList_.get());
    DrawScale = 1.0;
}

TKroAdvDrawListOS::~TKroAdvDrawListOS()
{
    SetDrawingList(nullptr);
}

void TKroAdvDrawListOS::SetOnDescriptionChange(const TDescriptionChangeEvent& Value)
{
    ownedList_->OnDescriptionChange = Value;
}

void TKroAdvDrawListOS::SetFullDrawingFileName(const QString& FileName, int Page)
{
    drawingFileName_ = FileName;
    drawingPage_ = Page;
}

int TKroAdvDrawListOS::DrawingIndex() const
{
    return ownedList_->DrawingIndex();
}

void TKroAdvDrawListOS::SetDrawingIndex(int Value)
{
    ownedList_->SetDrawingIndex(Value);
    if (Value < 0)
        return;
    const QString path = ownedList_->getDrawingFilePathName(Value);
    if (!path.isEmpty() && !ownedList_->getDrawingFileName(Value).isEmpty()) {
        drawingFileName_ = path;
        drawingPage_ = ownedList_->getPage(Value);
    }
}

int TKroAdvDrawListOS::GetRounding() const
{
    return ownedList_->GetRounding();
}

void TKroAdvDrawListOS::SetRounding(int Value)
{
    if (Value == ownedList_->GetRounding())
        return;
    ownedList_->SetRounding(Value);
    setEdit();
}

bool TKroAdvDrawListOS::GetRoundUp() const
{
    return ownedList_->GetRoundUp();
}

void TKroAdvDrawListOS::SetRoundUp(bool Value)
{
    if (Value == ownedList_->GetRoundUp())
        return;
    ownedList_->SetRoundUp(Value);
    setEdit();
}

void TKroAdvDrawListOS::Empty()
{
    TKroAdvCustomDrawListVB::Empty();
    ownedList_->Empty();
    defaultCellMessage_ = false;
}

void TKroAdvDrawListOS::ClearCellLists()
{
    TKroAdvCustomDrawListVB::ClearCellLists();
    CellSelection.clear();
}

std::unique_ptr<TKroCustomCellList> TKroAdvDrawListOS::CreateCellList() const
{
    auto cells = std::make_unique<TKroCellListOS>();
    cells->SetVersion(1);
    return cells;
}

int TKroAdvDrawListOS::holderOf(const QString& Address) const
{
    for (int i = 0; i < ownedList_->DrawingCount(); ++i) {
        if (holdsCell(ownedList_->getCells(i), Address))
            return i;
    }
    return -1;
}

QString TKroAdvDrawListOS::CellTypeText(int TabletAction)
{
    switch (TabletAction) {
    case taCount:
        return QStringLiteral("Count");
    case taContLine:
        return QStringLiteral("Cont. Ln.");
    case taSecLine:
        return QStringLiteral("Sec. Ln.");
    case taArea:
        return QStringLiteral("Area");
    default:
        return QStringLiteral("None");
    }
}

// ---------------------------------------------------------------------------------------------
// Cell takeoff text

void TKroAdvDrawListOS::ValidateDrawing(const QStringList& theList, const QString& AppendCell) const
{
    CellTextWalker::walk(theList, addressOf(AppendCell), {});
}

void TKroAdvDrawListOS::missingInformation(const QString& AppendCell)
{
    if (defaultCellMessage_)
        return;
    defaultCellMessage_ = true;
    if (!OnMessageEvent)
        return;
    int result = 0;
    OnMessageEvent(QStringLiteral("Missing Information"),
        QStringLiteral("The default cell containing drawing information appears to be missing. Zorvex is unable to "
                       "correctly process takeoff cell ")
            + AppendCell + u'.',
        mtError, mbOKOnly, 0, mbOK, result, this);
    MessageResult = result;
}

void TKroAdvDrawListOS::ParseDrawing(const QStringList& theList, const QString& AppendCell)
{
    const QString address = addressOf(AppendCell);
    TKroDrawingListOS& list = *ownedList_;
    TKroPointList* points = nullptr;

    CellTextWalker::Visitor v;
    v.job = [&](const QString& line) {
        QString rest = line.mid(2);
        Job = GetBarToken(rest);
        Location = GetBarToken(rest);
        Version = stored::toInt(GetBarToken(rest), 1);
    };
    v.header = [&](int version) { Version = version; };
    v.cell = [&](const QString& cellText) {
        int index;
        stored::FieldReader fields(QStringView(cellText).mid(cellText.indexOf(u'=') + 1));
        if (Version >= 2) {
            for (int f = 1; f < 27; ++f)
                fields.next();
            index = stored::toInt(fields.next(), 0);
        } else {
            // Older texts name the drawing by its path. The path is only recorded: nothing is opened
            // or mapped until the user works with that drawing.
            QString path;
            for (int f = 1; f <= 24; ++f) {
                const QStringView field = fields.next();
                if (f == 14)
                    path = field.toString();
            }
            const int page = stored::toInt(fields.rest(), 1);
            const int pathIdx = list.AddPath(extractFilePath(path));
            index = list.IndexOf(extractFileName(path), page, pathIdx);
            if (index < 0) {
                list.AddDrawing(path, page, CellInfoStringVersion, 1);
                index = list.DrawingCount() - 1;
            }
        }
        list.SetDrawingNo(index);
        TKroCellListOS* cells = list.DrawingIndex() == index ? list.celllist() : nullptr;
        if (!cells) {
            if (Version > 1)
                missingInformation(AppendCell);
            return false;
        }
        const int found = ListCleared ? -1 : cells->FindCellInfo(address);
        if (found < 0) {
            cells->SetCellIndex(cells->AddLine(cellText));
            points = cells->pointlist();
        } else {
            cells->SetCellString(cellText);
            points = cells->pointlist();
            points->Clear();
        }
        if (!AppendCell.isEmpty())
            cells->SetCellRef(address);
        cells->SetDrawingIndex(index);
        return true;
    };
    v.point = [&](const QString& pointText) {
        if (points)
            points->Add(pointText);
    };
    CellTextWalker::walk(theList, address, v);
}

QString TKroAdvDrawListOS::compressDrawing()
{
    TKroCellListOS* cells = ownedList_->celllist();
    if (!cells)
        return QString();
    const bool current = cells->CellIndex() >= 0;
    // Without a current cell the header carries the drawing's own units, scale and factor. The
    // factor is the described cell's own: a text read and written back stays byte for byte the same.
    const int units = current ? cells->Units() : ownedList_->GetUnits();
    const QString scale = current ? cells->Scale() : ownedList_->Scale();
    const double factor = current ? cells->Factor() : ownedList_->Factor();
    QString text = QStringLiteral("1,") + Sheet() + u'=' + QString::number(units) + u',' + scale + u','
        + formatGeneral(factor) + QStringLiteral(",4,OS") + CRLF;
    if (current) {
        text += QStringLiteral("2,") + cells->CellInfo().MakeCellInfoString(CellInfoStringVersion) + CRLF;
        if (const TKroPointList* points = cells->pointlist()) {
            for (const QString& line : points->Lines())
                text += QStringLiteral("3,") + line + CRLF;
        }
    }
    return text;
}

// ---------------------------------------------------------------------------------------------
// Cell addressing

void TKroAdvDrawListOS::ChangeSRC(const QString& newSRC)
{
    if (newSRC.isEmpty())
        return;
    setSRCField(newSRC);
    QString sheet, address;
    ParseCellRef(newSRC, sheet, address);
    setCellRefField(address);
    TKroDrawingListOS& list = *ownedList_;
    const int holder = list.FindDrawingNo(address);
    if (holder < 0) {
        if (list.DrawingIndex() == -1) {
            if (address == QLatin1String("**"))
                return;
            list.AddDrawing(drawingFileName_, drawingPage_, CellInfoStringVersion, 2);
        }
        if (TKroCellListOS* cells = list.celllist())
            cells->newCellInfo(address);
    } else {
        list.SetDrawingNo(holder);
        if (TKroCellListOS* cells = list.celllist())
            cells->FindCellInfo(address);
    }
    if (TKroPointList* points = CurrentList(); points && points->Count() > 0)
        points->SetIndex(0);
}

bool TKroAdvDrawListOS::IsNewCell(const QString& Src) const
{
    if (Src.isEmpty())
        return true;
    return !holdsCell(ownedList_->celllist(), addressOf(Src));
}

TKroCellInfoSummary TKroAdvDrawListOS::get_CellInfo(const QString& Src)
{
    TKroCellInfoSummary info;
    info.CellType = CellTypeText(taNone);
    SetDrawingIndex(-1);
    if (Src.isEmpty())
        return info;
    TKroDrawingListOS& list = *ownedList_;
    info.Drawing_Index = list.FindDrawingNo(addressOf(Src));
    info.NewCell = info.Drawing_Index == -1;
    if (!info.NewCell) {
        const TKroCellListOS* cells = list.getCells(info.Drawing_Index);
        info.DwgFileName = list.getFullDrawingFileName(info.Drawing_Index);
        info.Scale = cells->Scale();
        info.LineColor = cells->LineColor();
        info.CellType = CellTypeText(cells->TabletAction());
    } else {
        info.DwgFileName = list.getDrawingFileName(info.Drawing_Index);
        info.Scale = list.getDrawingScale(info.Drawing_Index);
        info.CellType = CellTypeText(taNone);
    }
    return info;
}

bool TKroAdvDrawListOS::get_ScaleInfo(const QString& Src, TKroScaleInfoSummary& Info)
{
    if (Src.isEmpty())
        return false;
    TKroDrawingListOS& list = *ownedList_;
    const int holder = list.FindDrawingNo(addressOf(Src));
    Info.NewCell = holder < 0;
    if (Info.NewCell) {
        Info.Scale = list.Scale();
        Info.Units = list.GetUnits();
        Info.Factor = list.Factor();
    } else {
        const TKroCellListOS* cells = list.getCells(holder);
        Info.Scale = cells->Scale();
        Info.Units = cells->Units();
        Info.Factor = cells->Factor();
    }
    return true;
}

void TKroAdvDrawListOS::getFileInfo(const QString& Src, QString& PrintFileName, int& Rotation, int& Page) const
{
    PrintFileName = drawingFileName_;
    Rotation = 0;
    Page = 0;
    if (Src.isEmpty())
        return;
    const int holder = holderOf(addressOf(Src));
    if (holder < 0)
        return;
    PrintFileName = ownedList_->getFullDrawingFileName(holder);
    Rotation = ownedList_->getDrawing_Rotation(holder);
    Page = ownedList_->getPage(holder);
}

QString TKroAdvDrawListOS::getFullDrawingName(const QString& newSRC) const
{
    if (ownedList_->DrawingCount() == 0)
        return QString();
    const int holder = holderOf(addressOf(newSRC));
    return ownedList_->getFullDrawingFileName(holder >= 0 ? holder : ownedList_->DrawingIndex());
}

QString TKroAdvDrawListOS::ExtFileName(const QString& newSRC) const
{
    return getFullDrawingName(newSRC);
}

QString TKroAdvDrawListOS::ExtDrawingName(const QString& newSRC) const
{
    if (ownedList_->DrawingCount() == 0)
        return QString();
    int holder = holderOf(addressOf(newSRC));
    if (holder < 0)
        holder = ownedList_->DrawingIndex();
    if (ownedList_->getDrawingFileName(holder).isEmpty())
        return QString();
    return ownedList_->getDrawing_Page(holder);
}

QString TKroAdvDrawListOS::ExtDescription(const QString& newSRC) const
{
    const int holder = holderOf(addressOf(newSRC));
    return holder >= 0 ? ownedList_->getDescription(holder) : QString();
}

// ---------------------------------------------------------------------------------------------
// Settings

void TKroAdvDrawListOS::ApplySettings()
{
    TKroCellListOS* cells = ownedList_->celllist();
    if (!cells || cells->CellIndex() < 0)
        return;
    // Copies first: the setters below write to the cell and would change what is read next.
    const int units = cells->Units();
    const QString scale = cells->Scale();
    const double factor = cells->Factor();
    const bool dual = cells->DualScale();
    const double skew = cells->ScaleSkew();
    const QString scaleY = cells->ScaleY();
    const double factorY = cells->FactorY();
    const int style = cells->Style();
    const int fillStyle = cells->FillStyle();
    const TColor lineColor = cells->LineColor();
    const int lineStyle = cells->LineStyle();
    const int lineWidth = cells->LineWidth();
    const int pointStyle = cells->PointStyle();

    SetUnits(units);
    SetScale(scale);
    SetFactor(factor);
    SetDualScale(dual);
    if (dual) {
        SetScaleSkew(skew);
        SetYScale(scaleY);
        SetFactorY(factorY);
    } else {
        SetScaleSkew(0);
        SetYScale(scale);
        SetFactorY(factor);
    }
    Zoom = cells->Zoom();
    ZoomOrigin = cells->ZoomOrigin();
    SetRounding(cells->Rounding());
    SetRoundUp(cells->RoundUp());
    if (UseStyles)
        SetStyle(style);
    SetFillStyle(fillStyle);
    SetLineColor(lineColor);
    SetLineStyle(lineStyle);
    SetLineWidth(lineWidth);
    SetPointStyle(pointStyle);
    OrgX = ownedList_->OriginX();
    OrgY = ownedList_->OriginY();
    XRes = ownedList_->DpiX();
    YRes = ownedList_->DpiY();
    const double divisor = GetUnits() == 2 ? 100 : 12;
    SetAdjFactor(GetFactor() / divisor);
    SetAdjFactorY(DualScale() ? FactorY() / divisor : AdjFactor());
    bool loaded = false;
    if (OnTestDrawingLoaded)
        OnTestDrawingLoaded(loaded, this);
    if (loaded) {
        if (OnChangeCell)
            OnChangeCell(this);
        if (OnGetStyle)
            OnGetStyle(this);
    }
}

} // namespace zorvex
