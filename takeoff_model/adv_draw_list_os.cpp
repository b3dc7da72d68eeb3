/*
 * Keeps the takeoff cells of a set of drawings and makes one drawing and one cell current at a
 * time. The engine owns the drawing list and hands it to its base class; most settings are read
 * from and written to the current drawing, with fixed defaults when there is no list. ParseDrawing
 * fills the list from cell text and compressDrawing writes the current cell back in the same line
 * format. ChangeSRC selects or creates the cell for an address, after which ApplySettings copies
 * that cell's scale, style and view into the engine. Callers should run ValidateDrawing before
 * ParseDrawing, since a format error found while parsing leaves the cells read so far in the list.
 */
#include "takeoff_model/adv_draw_list_os.h"

#include "foundation/kro_strings.h"
#include "platform/core/file_paths.h"
#include "platform/core/number_text.h"
#include "takeoff_model/gkernel.h"
#include "takeoff_model/model_exceptions.h"
#include "takeoff_model/stored_fields.h"

#include <algorithm>
#include <cmath>

namespace zorvex {

namespace {

const QString LineBreak = QStringLiteral("\r\n");

// An empty line gives a null character, which matches none of the digits that mark the line kinds.
QChar kindOf(const QString& line)
{
    return line.isEmpty() ? QChar() : line.front();
}

// The version a header line ("1," sheet "=" units "," scale "," factor "," version "," source)
// gives its cells; 1 when it does not read. Texts written where the decimal separator was a comma
// split the factor in two, so the version is then the field before the source token.
int headerVersion(const QString& line)
{
    // The search starts at 2 to pass over the leading "1,".
    const qsizetype equals = line.indexOf(u'=', 2);
    if (equals < 0)
        return 1;
    const QList<QStringView> fields = QStringView(line).mid(equals + 1).split(u',');
    // After the "=", "1,1/4,48,4,OS" has five fields and the version is at index 3. With the
    // factor 48.5 written as "48,5" there are six, and index 6 - 2 = 4 again lands on the 4.
    const qsizetype at = fields.size() > 5 ? fields.size() - 2 : 3;
    return at < fields.size() ? stored::toInt(fields[at], 1) : 1;
}

// How a cell takeoff text is walked: the reader and the check that precedes it see exactly the
// same lines, so the check refuses everything the reader would refuse.
class CellTextWalker {
public:
    // A callback left empty is skipped, so a Visitor with none set turns the walk into a pure
    // format check.
    struct Visitor {
        std::function<void(const QString& Line)> job;
        std::function<void(int Version)> header;
        // False stops the walk.
        std::function<bool(const QString& CellText)> cell;
        std::function<void(const QString& PointText)> point;
    };

    // The expected order is an optional job line of kind 0, then header lines of kind 1, each
    // followed by cells of kind 2 with their points of kind 3. A text that begins with "Scale=" is
    // accepted without reporting anything. Lines shorter than three characters carry no data and
    // are passed over between blocks.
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
            // Once short lines are passed over, a new block can only begin with a header, so a
            // stray cell or point line ends up here. The message counts lines from 1.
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
                // mid(2) drops the kind digit and its comma. A false result ends the whole walk,
                // so later cells of the text are not read either.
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

// Lists of cells are searched by address alone, so the sheet part is split off and dropped.
QString addressOf(const QString& AppendCell)
{
    QString sheet, address;
    TKroCustomDrawList::ParseCellRef(AppendCell, sheet, address);
    return address;
}

bool holdsCell(const TKroCustomCellList* cells, const QString& Address)
{
    return cells && cells->IndexOfCell(Address) >= 0;
}

} // namespace

// The base class gets a plain pointer to the list, while ownedList_ keeps the ownership.
TKroAdvDrawListOS::TKroAdvDrawListOS()
    : ownedList_(std::make_unique<TKroDrawingListOS>())
{
    SetDrawingList(ownedList_.get());
    DrawScale = 1.0;
}

// Members are destroyed before the base class, so the base must let go of the list first or it
// would be left holding a dangling pointer.
TKroAdvDrawListOS::~TKroAdvDrawListOS()
{
    SetDrawingList(nullptr);
}

void TKroAdvDrawListOS::SetOnDescriptionChange(const TDescriptionChangeEvent& Value)
{
    ownedList_->OnDescriptionChange = Value;
}

// Only remembered here. ChangeSRC uses this file when it has to create the first drawing, and
// getFileInfo falls back on it for cells it cannot find.
void TKroAdvDrawListOS::SetFullDrawingFileName(const QString& FileName, int Page)
{
    drawingFileName_ = FileName;
    drawingPage_ = Page;
}

int TKroAdvDrawListOS::DrawingIndex() const
{
    const TKroDrawingListOS* list = osList();
    return list ? list->DrawingIndex() : -1;
}

void TKroAdvDrawListOS::SetDrawingIndex(int Value)
{
    TKroDrawingListOS* list = osList();
    if (!list)
        return;
    list->SetDrawingIndex(Value);
    // Deselecting leaves the remembered file as it was, so a drawing can still be created from it
    // later.
    if (Value < 0)
        return;
    const QString path = list->getDrawingFilePathName(Value);
    // An entry without a file name would give a path that names only a folder, so it does not
    // replace the remembered file.
    if (!path.isEmpty() && !list->getDrawingFileName(Value).isEmpty()) {
        drawingFileName_ = path;
        drawingPage_ = list->getPage(Value);
    }
}

// ---------------------------------------------------------------------------------------------
// The current drawing's settings

TKroDrawingListOS* TKroAdvDrawListOS::osList() const
{
    // Gives null when no list is attached or the attached one is of another type; the getters
    // below then answer with defaults and the setters do nothing.
    return dynamic_cast<TKroDrawingListOS*>(DrawingList());
}

double TKroAdvDrawListOS::Acrobat_Multiplier() const
{
    const TKroDrawingListOS* list = osList();
    return list ? list->Acrobat_Multiplier() : -1;
}

void TKroAdvDrawListOS::SetAcrobat_Multiplier(double Value)
{
    if (TKroDrawingListOS* list = osList())
        list->SetAcrobat_Multiplier(Value);
}

int TKroAdvDrawListOS::DpiX() const
{
    const TKroDrawingListOS* list = osList();
    // The defaults of 200 dots per inch and 17000 by 22000 are the same values that setFileInfo
    // gives to a newly added drawing.
    return list ? list->DpiX() : 200;
}

void TKroAdvDrawListOS::SetDpiX(int Value)
{
    if (TKroDrawingListOS* list = osList(); list && list->DpiX() != Value)
        list->SetDpiX(Value);
}

int TKroAdvDrawListOS::DpiY() const
{
    const TKroDrawingListOS* list = osList();
    return list ? list->DpiY() : 200;
}

void TKroAdvDrawListOS::SetDpiY(int Value)
{
    if (TKroDrawingListOS* list = osList(); list && list->DpiY() != Value)
        list->SetDpiY(Value);
}

int TKroAdvDrawListOS::SizeX() const
{
    const TKroDrawingListOS* list = osList();
    return list ? list->SizeX() : 17000;
}

void TKroAdvDrawListOS::SetSizeX(int Value)
{
    if (TKroDrawingListOS* list = osList(); list && list->SizeX() != Value)
        list->SetSizeX(Value);
}

int TKroAdvDrawListOS::SizeY() const
{
    const TKroDrawingListOS* list = osList();
    return list ? list->SizeY() : 22000;
}

void TKroAdvDrawListOS::SetSizeY(int Value)
{
    if (TKroDrawingListOS* list = osList(); list && list->SizeY() != Value)
        list->SetSizeY(Value);
}

int TKroAdvDrawListOS::Rotation() const
{
    const TKroDrawingListOS* list = osList();
    return list ? list->Rotation() : 0;
}

void TKroAdvDrawListOS::SetRotation(int Value)
{
    if (TKroDrawingListOS* list = osList(); list && list->Rotation() != Value)
        list->SetRotation(Value);
}

QString TKroAdvDrawListOS::DrawingScale() const
{
    const TKroDrawingListOS* list = osList();
    return list ? list->Scale() : QString();
}

QString TKroAdvDrawListOS::FileName() const
{
    const TKroDrawingListOS* list = osList();
    return list ? list->FileName() : QString();
}

int TKroAdvDrawListOS::Page() const
{
    const TKroDrawingListOS* list = osList();
    return list ? list->Page() : 0;
}

int TKroAdvDrawListOS::PathCount() const
{
    const TKroDrawingListOS* list = osList();
    return list ? list->PathCount() : 0;
}

QString TKroAdvDrawListOS::PathData() const
{
    const TKroDrawingListOS* list = osList();
    return list ? list->PathData() : QString();
}

bool TKroAdvDrawListOS::EnableHatches() const
{
    const TKroDrawingListOS* list = osList();
    return list ? list->EnableHatches() : true;
}

void TKroAdvDrawListOS::SetEnableHatches(bool Value)
{
    if (TKroDrawingListOS* list = osList())
        list->SetEnableHatches(Value);
}

int TKroAdvDrawListOS::LayerCount() const
{
    const TKroDrawingListOS* list = osList();
    return list ? list->LayerCount() : 0;
}

QString TKroAdvDrawListOS::LayersVisible() const
{
    const TKroDrawingListOS* list = osList();
    return list ? list->LayersVisible() : QStringLiteral("1");
}

void TKroAdvDrawListOS::SetLayersVisible(const QString& Value)
{
    if (TKroDrawingListOS* list = osList())
        list->SetLayersVisible(Value);
}

bool TKroAdvDrawListOS::LayerVisible(int Index) const
{
    const TKroDrawingListOS* list = osList();
    return list ? list->getLayerVisible(Index) : true;
}

void TKroAdvDrawListOS::SetLayerVisible(int Index, bool Value)
{
    if (TKroDrawingListOS* list = osList())
        list->setLayerVisible(Index, Value);
}

int TKroAdvDrawListOS::LayoutIndex() const
{
    const TKroDrawingListOS* list = osList();
    return list ? list->LayoutIndex() : 0;
}

void TKroAdvDrawListOS::SetLayoutIndex(int Value)
{
    if (TKroDrawingListOS* list = osList())
        list->SetLayoutIndex(Value);
}

bool TKroAdvDrawListOS::ShowColors() const
{
    const TKroDrawingListOS* list = osList();
    return list ? list->ShowColors() : true;
}

void TKroAdvDrawListOS::SetShowColors(bool Value)
{
    if (TKroDrawingListOS* list = osList())
        list->SetShowColors(Value);
}

bool TKroAdvDrawListOS::ShowThickLines() const
{
    const TKroDrawingListOS* list = osList();
    return list ? list->ShowThickLines() : true;
}

void TKroAdvDrawListOS::SetShowThickLines(bool Value)
{
    if (TKroDrawingListOS* list = osList())
        list->SetShowThickLines(Value);
}

bool TKroAdvDrawListOS::WhiteBackground() const
{
    const TKroDrawingListOS* list = osList();
    return list ? list->WhiteBackground() : true;
}

void TKroAdvDrawListOS::SetWhiteBackground(bool Value)
{
    if (TKroDrawingListOS* list = osList())
        list->SetWhiteBackground(Value);
}

TKroViewerType TKroAdvDrawListOS::ViewerType() const
{
    const TKroDrawingListOS* list = osList();
    return list ? static_cast<TKroViewerType>(list->ViewerType()) : tv_Default;
}

void TKroAdvDrawListOS::SetViewerType(TKroViewerType Value)
{
    if (TKroDrawingListOS* list = osList())
        list->SetViewerType(Value);
}

int TKroAdvDrawListOS::ViewerVersion() const
{
    const TKroDrawingListOS* list = osList();
    return list ? list->ViewerVersion() : 4;
}

void TKroAdvDrawListOS::SetViewerVersion(int Value)
{
    if (TKroDrawingListOS* list = osList())
        list->SetViewerVersion(Value);
}

// The list's value wins; the engine's own field only answers while there is no list.
double TKroAdvDrawListOS::GetZoom() const
{
    const TKroDrawingListOS* list = osList();
    return list ? list->Zoom() : Zoom;
}

void TKroAdvDrawListOS::SetZoom(double Value)
{
    Zoom = Value;
    if (TKroDrawingListOS* list = osList())
        list->SetZoom(Value);
}

QPoint TKroAdvDrawListOS::GetZoomOrigin() const
{
    const TKroDrawingListOS* list = osList();
    return list ? list->ZoomOrigin() : ZoomOrigin;
}

void TKroAdvDrawListOS::SetZoomOrigin(const QPoint& Value)
{
    // The list is written even when the field already matches, because the two can differ:
    // ApplySettings sets the field directly.
    if (ZoomOrigin != Value)
        ZoomOrigin = Value;
    if (TKroDrawingListOS* list = osList())
        list->SetZoomOrigin(Value);
}

void TKroAdvDrawListOS::SetOrgX(double Value)
{
    if (OrgX != Value)
        OrgX = Value;
    // The engine keeps the fraction while the drawing stores a rounded origin, so ApplySettings
    // later brings back the rounded value.
    if (TKroDrawingListOS* list = osList())
        list->SetOriginX(roundHalfEvenInt(Value));
}

void TKroAdvDrawListOS::SetOrgY(double Value)
{
    if (OrgY != Value)
        OrgY = Value;
    if (TKroDrawingListOS* list = osList())
        list->SetOriginY(roundHalfEvenInt(Value));
}

TKroRealPoint TKroAdvDrawListOS::LastPoint() const
{
    const TKroPointList* list = CurrentList();
    // The point (-1, -1) stands for "no point yet"; the check also guards back(), which must not
    // be called on an empty container.
    if (!list || list->Count() == 0)
        return { -1, -1 };
    return list->ParsedLines().back().Point;
}

QString TKroAdvDrawListOS::Drawing_Page(int Index) const
{
    const TKroDrawingListOS* list = osList();
    return list ? list->getDrawing_Page(Index) : QString();
}

void TKroAdvDrawListOS::AddSelectedCell(const QString& ARowCol)
{
    CellSelection.append(ARowCol);
}

// ---------------------------------------------------------------------------------------------
// Selection marks

void TKroAdvDrawListOS::toggleMark(std::vector<QPoint> Mark)
{
    // Drawing the same mark a second time removes it, so callers erase a mark by repeating the
    // call that drew it. Marks are compared point by point in order: a line from A to B is not
    // erased by one from B to A.
    const auto shown = std::find(selectedMarks_.begin(), selectedMarks_.end(), Mark);
    if (shown != selectedMarks_.end())
        selectedMarks_.erase(shown);
    else
        selectedMarks_.push_back(std::move(Mark));
    SelectedMarksChanged();
}

void TKroAdvDrawListOS::ClearSelectedMarks()
{
    // With nothing shown there is no change to report, so the overlay is not repainted.
    if (selectedMarks_.empty())
        return;
    selectedMarks_.clear();
    SelectedMarksChanged();
}

void TKroAdvDrawListOS::DrawSelectedLine(QPoint P0, QPoint P1)
{
    toggleMark({ P0, P1 });
}

void TKroAdvDrawListOS::DrawSelectedCurve(const QPoint* Points, int Count)
{
    if (!Points || Count < 1)
        return;
    // Each cubic segment is followed in steps of a few pixels at most.
    constexpr int Steps = 16;
    std::vector<QPoint> mark { Points[0] };
    // Consecutive segments share an end point: 4 points make one cubic segment, 7 make two,
    // starting at 0 and 3. Points left over after the last full segment are ignored, and fewer
    // than 4 leave a mark of just the first point.
    for (int i = 0; i + 3 < Count; i += 3) {
        const QPointF p0 = Points[i], p1 = Points[i + 1], p2 = Points[i + 2], p3 = Points[i + 3];
        // Starts at 1 because the segment's first point is already in the mark. One segment
        // therefore gives 17 points and two give 33.
        for (int k = 1; k <= Steps; ++k) {
            const double t = static_cast<double>(k) / Steps;
            const double u = 1 - t;
            // The weights are those of a cubic Bezier curve and add up to 1; at t = 0.5 they are
            // 1/8, 3/8, 3/8 and 1/8.
            const QPointF q = u * u * u * p0 + 3 * u * u * t * p1 + 3 * u * t * t * p2 + t * t * t * p3;
            mark.push_back(QPoint(roundHalfEvenInt(q.x()), roundHalfEvenInt(q.y())));
        }
    }
    toggleMark(std::move(mark));
}

void TKroAdvDrawListOS::DrawSelectedArc(QPoint P0, QPoint P1, QPoint P2)
{
    const auto rxy = [](QPoint p) {
        return GKernel::RXYCoord { static_cast<double>(p.x()), static_cast<double>(p.y()) };
    };
    int count = 0;
    double start = 0;
    double step = 0;
    const GKernel::CircleEq c = ArcSetupPoint(count, start, step, rxy(P0), rxy(P1), rxy(P2));
    // A radius of -1 means that no circle was found through the three points, so they are joined
    // by straight lines instead.
    if (c.Rad == -1) {
        toggleMark({ P0, P1, P2 });
        return;
    }
    constexpr double TwoPi = 2 * 3.14159265358979323846;
    std::vector<QPoint> mark { P0 };
    // The two ends are added as given rather than computed, so the mark meets them exactly
    // whatever the rounding; only the count - 2 points between them come from the circle.
    for (int k = 1; k <= count - 2; ++k) {
        // fmod keeps the sign of its argument, so a negative angle needs one more turn: -0.5
        // becomes about 5.783, while 6.5 becomes about 0.217.
        double angle = std::fmod(start + k * step, TwoPi);
        if (angle < 0)
            angle += TwoPi;
        mark.push_back(QPoint(
            roundHalfEvenInt(c.CP.X + c.Rad * std::cos(angle)), roundHalfEvenInt(c.CP.Y + c.Rad * std::sin(angle))));
    }
    mark.push_back(P2);
    toggleMark(std::move(mark));
}

// ---------------------------------------------------------------------------------------------
// Drawing-file information

void TKroAdvDrawListOS::setFileInfo(const QString& AFileName, int APage, bool ANoAdd)
{
    // Remembered before the list is looked at, so the name is kept even when there is no list or
    // the drawing is not added.
    drawingFileName_ = AFileName;
    drawingPage_ = APage;
    TKroDrawingListOS* list = osList();
    if (!list)
        return;
    const QString directory = extractFilePath(AFileName);
    const QString name = extractFileName(AFileName);
    const int lastLine = list->FindPath(directory, -1);
    // A folder can be recorded on more than one path line and the file may be filed under any of
    // them. Each line found is the starting point for the next search, until FindPath gives a
    // negative result.
    for (int line = lastLine; line >= 0; line = list->FindPath(directory, line)) {
        const int found = list->IndexOf(name, APage, line);
        if (found >= 0) {
            list->SetDrawingNo(found);
            return;
        }
    }
    // With ANoAdd this is a lookup only: a drawing that is not listed leaves the current drawing
    // as it was.
    if (ANoAdd)
        return;
    // Uses the folder's line from the first search when there was one, so the folder is not
    // recorded again.
    const int path = lastLine >= 0 ? lastLine : list->AddPath(directory);
    list->AddDrawingEntry(name, APage, 200, 200, 17000, 22000, path);
}

void TKroAdvDrawListOS::setDrawingFileInfo(
    const QString& sName, int newPage, int iDpiX, int iDpiY, int iSizeX, int iSizeY)
{
    if (TKroDrawingListOS* list = osList()) {
        const QString name = extractFileName(sName);
        const int path = list->AddPath(extractFilePath(sName));
        const int found = list->IndexOf(name, newPage, path);
        if (found < 0) {
            list->AddDrawingEntry(name, newPage, iDpiX, iDpiY, iSizeX, iSizeY, path);
        } else {
            // The drawing must be made current first, because the four setters below write to the
            // current drawing.
            list->SetDrawingNo(found);
            list->SetDpiX(iDpiX);
            list->SetDpiY(iDpiY);
            list->SetSizeX(iSizeX);
            list->SetSizeY(iSizeY);
        }
    }
    drawingFileName_ = sName;
    drawingPage_ = newPage;
    // The engine keeps its own copy of the resolution, which ApplySettings also refreshes from the
    // drawing.
    XRes = iDpiX;
    YRes = iDpiY;
}

void TKroAdvDrawListOS::ReplaceDrawingFileInfo(
    const QString& AOldName, const QString& ANewName, TKroViewerType AViewerType, int ANewPage, int AOldPage)
{
    if (TKroDrawingListOS* list = osList()) {
        const int oldPath = list->AddPath(extractFilePath(AOldName));
        const int found = list->IndexOf(extractFileName(AOldName), AOldPage, oldPath);
        // A known drawing is changed in its own entry. When the old name is not listed the new
        // file is added as a fresh entry with the default resolution and size.
        if (found >= 0) {
            list->SetDrawingNo(found);
            list->ReplaceDrawingFileInfo(ANewName, ANewPage, AViewerType);
        } else {
            const int newPath = list->AddPath(extractFilePath(ANewName));
            list->AddDrawingEntry(extractFileName(ANewName), ANewPage, 200, 200, 17000, 22000, newPath);
            // Written to the current drawing, so this relies on AddDrawingEntry having made the
            // new entry current.
            list->SetViewerType(AViewerType);
        }
    }
    drawingFileName_ = ANewName;
    drawingPage_ = ANewPage;
}

void TKroAdvDrawListOS::UpdateDrawingPaths(const QString& sFileName, int iPage, int UpdateType)
{
    if (TKroDrawingListOS* list = osList())
        list->UpdateDrawingPaths(sFileName, iPage, UpdateType);
}

namespace {

// The point line with its two coordinates multiplied by m and rounded, every other field kept as
// it stands (comment text, arrow and highlight styles). Lines without coordinates stay as they are.
QString scaledPointLine(const QString& Line, double m)
{
    const qsizetype first = Line.indexOf(u',');
    if (first < 0)
        return Line;
    const qsizetype second = Line.indexOf(u',', first + 1);
    if (second < 0)
        return Line;
    qsizetype third = Line.indexOf(u',', second + 1);
    // A line that ends after its second coordinate is still scaled; mid(third) then adds nothing.
    if (third < 0)
        third = Line.size();
    double x, y;
    // Both numbers must read before anything is changed, so a line never ends up with one
    // coordinate scaled and the other not. With m = 1.5, coordinates 100 and 200 become 150 and
    // 300.
    if (!stored::tryToReal(QStringView(Line).mid(first + 1, second - first - 1), x)
        || !stored::tryToReal(QStringView(Line).mid(second + 1, third - second - 1), y))
        return Line;
    return Line.left(first + 1) + formatCoordinate(static_cast<double>(roundHalfEven(x * m))) + u','
        + formatCoordinate(static_cast<double>(roundHalfEven(y * m))) + Line.mid(third);
}

} // namespace

// Multiplies the stored points of an Acrobat drawing by the drawing's multiplier. Each cell
// carries its own converted flag, so calling this again scales only cells added since, and a
// drawing of another viewer type or without cells is left alone.
void TKroAdvDrawListOS::ConvertPDF()
{
    TKroDrawingListOS* list = osList();
    if (!list || list->ViewerType() != tv_Acrobat)
        return;
    TKroCellListOS* cells = list->celllist();
    if (!cells || cells->Count() == 0)
        return;
    const double m = list->getAcrobatMultiplier();
    // The loop makes each cell current in turn, because the flag and the points are reached
    // through the current cell. The user's cell is put back afterwards.
    const int remembered = cells->CellIndex();
    bool convertedBefore = false;
    bool convertedNow = false;
    bool currentConverted = false;
    for (int i = 0; i < cells->Count(); ++i) {
        cells->SetCellIndex(i);
        if (cells->PDFConverted()) {
            convertedBefore = true;
            continue;
        }
        if (TKroPointList* points = cells->pointlist()) {
            for (int k = 0; k < points->Count(); ++k) {
                const QString scaled = scaledPointLine(points->Strings(k), m);
                if (scaled != points->Strings(k)) {
                    // The new line goes in before the old one, which moves to k + 1 and is deleted
                    // there. Count and order are thus the same after each exchange, which keeps
                    // the loop's index valid.
                    points->Insert(k, scaled);
                    points->Delete(k + 1);
                }
            }
        }
        cells->SetPDFConverted(true);
        convertedNow = true;
        currentConverted = currentConverted || i == remembered;
    }
    cells->SetCellIndex(std::min(remembered, cells->Count() - 1));
    // Size and resolution belong to the drawing: they are multiplied with its first converted cells
    // only, never again for cells converted later.
    if (convertedNow && !convertedBefore) {
        // Size and resolution grow together, so the sheet keeps its real dimensions: 17000 / 200
        // is 85 inches, and with m = 1.5 so is 25500 / 300.
        SetSizeX(roundHalfEvenInt(SizeX() * m));
        SetSizeY(roundHalfEvenInt(SizeY() * m));
        SetDpiX(roundHalfEvenInt(DpiX() * m));
        SetDpiY(roundHalfEvenInt(DpiY() * m));
    }
    // The view origin is scaled only when the current cell itself was converted in this call;
    // otherwise it already fits the cell's points.
    if (currentConverted && cells->CellIndex() >= 0) {
        const QPoint origin = cells->ZoomOrigin();
        cells->SetZoomOrigin(QPoint(roundHalfEvenInt(origin.x() * m), roundHalfEvenInt(origin.y() * m)));
        cells->SetPDFConverted(true);
    }
}

// ---------------------------------------------------------------------------------------------
// Printing

void TKroAdvDrawListOS::getPrintScale(int iPPIX, int iPPIY, double nScale)
{
    // The base class must run first, since it sets the PixelX and PixelY that are divided here.
    // For metric units the 2.54 turns inches into centimetres, as GridSpacing does for the grid.
    TKroAdvCustomDrawListVB::getPrintScale(iPPIX, iPPIY, nScale);
    if (GetUnits() == 2 && !PDFMode) {
        PixelX /= 2.54;
        PixelY /= 2.54;
    }
}

void TKroAdvDrawListOS::RotatePrintPoint(int& X, int& Y, bool bRotate)
{
    if (!bRotate)
        return;
    // X is overwritten before Y is computed, so its old value is kept. On a page 1000 high, (200,
    // 300) becomes (300, 800).
    const int x = X;
    X = Y;
    Y = PageHeight - x;
}

int TKroAdvDrawListOS::GetRounding() const
{
    return ownedList_->GetRounding();
}

void TKroAdvDrawListOS::SetRounding(int Value)
{
    // An equal value must not reach setEdit, because ApplySettings calls this setter merely to
    // show a cell.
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
    // The styled layer only resets the drawing scale; the cell selection is cleared here too.
    TKroCustomDrawList::Empty();
    ownedList_->Empty();
    // Lets the missing information message appear once more for the next text that is loaded.
    defaultCellMessage_ = false;
}

// Returns 1 when the style was applied and 3 when nothing was changed because there is no list,
// styles are off or no style source is set.
int TKroAdvDrawListOS::ChangeStyle(int iNewStyle)
{
    TKroStyleSource* styles = StyleControl();
    if (!DrawingList() || !UseStyles || !styles)
        return 3;
    DrawingList()->SetStyle(iNewStyle);
    // Must come before the reads below, which return the attributes of the style selected in the
    // source.
    styles->SetStyleIndex(iNewStyle);
    SetFillStyle(styles->FillStyle());
    SetLineColor(styles->LineColor());
    SetLineStyle(styles->LineStyle());
    SetLineWidth(styles->LineWidth());
    SetPointStyle(styles->PointStyle());
    return 1;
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

// Finds the first drawing that holds the address without changing the current drawing or cell,
// which is what lets the const queries below use it. Gives -1 when none does.
int TKroAdvDrawListOS::holderOf(const QString& Address) const
{
    const TKroCellKey key(Address);
    for (int i = 0; i < ownedList_->DrawingCount(); ++i) {
        const TKroCellListOS* cells = ownedList_->getCells(i);
        if (cells && cells->IndexOfCell(key) >= 0)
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
    // Walks the text with no callbacks, so a bad line raises its exception before anything in the
    // list is touched.
    CellTextWalker::walk(theList, addressOf(AppendCell), {});
}

void TKroAdvDrawListOS::missingInformation(const QString& AppendCell)
{
    // One text can hold many cells with the same problem, so the message is given once and then
    // held back until Empty. The flag is set even when no handler is assigned.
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
        // Each call takes its token off the front of rest, so the three reads must stay in this
        // order.
        Job = GetBarToken(rest);
        Location = GetBarToken(rest);
        Version = stored::toInt(GetBarToken(rest), 1);
    };
    // Applies to the cells that follow, replacing the version taken from the job line or from an
    // earlier header.
    v.header = [&](int version) { Version = version; };
    v.cell = [&](const QString& cellText) {
        int index;
        stored::FieldReader fields(QStringView(cellText).mid(cellText.indexOf(u'=') + 1));
        if (Version >= 2) {
            // Passes over 26 fields, so that the next read is the 27th, which holds the drawing's
            // index.
            for (int f = 1; f < 27; ++f)
                fields.next();
            index = stored::toInt(fields.next(), 0);
        } else {
            // Older texts name the drawing by its path. The path is only recorded: nothing is opened
            // or mapped until the user works with that drawing.
            QString path;
            // In the older layout the path is field 14 and whatever follows field 24 is the page,
            // 1 when it does not read.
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
                // A newly added drawing stands at the end of the list.
                index = list.DrawingCount() - 1;
            }
        }
        list.SetDrawingNo(index);
        // The index comes from the text and may not exist in this list. Comparing it with the
        // drawing actually selected keeps the cell from being filed under whichever drawing was
        // current before.
        TKroCellListOS* cells = list.DrawingIndex() == index ? list.celllist() : nullptr;
        if (!cells) {
            if (Version > 1)
                missingInformation(AppendCell);
            return false;
        }
        // In a cleared list there is nothing to replace, so the search is skipped and the cell is
        // added. Otherwise a cell with the same address is overwritten, which avoids duplicates
        // when a text is read twice.
        const int found = ListCleared ? -1 : cells->FindCellInfo(address);
        if (found < 0) {
            cells->SetCellIndex(cells->AddLine(cellText));
            points = cells->pointlist();
        } else {
            cells->SetCellString(cellText);
            points = cells->pointlist();
            // The old points must go before the new ones are added, or the replaced cell would
            // hold both sets.
            points->Clear();
        }
        // The address asked for by the caller takes the place of the one stored in the text;
        // without one, the stored address stays.
        if (!AppendCell.isEmpty())
            cells->SetCellRef(address);
        // The text may carry another index or, in the older layout, none, so the cell is given the
        // index it was really filed under.
        cells->SetDrawingIndex(index);
        return true;
    };
    v.point = [&](const QString& pointText) {
        if (points)
            points->Add(pointText);
    };
    CellTextWalker::walk(theList, address, v);
}

// Writes one header line, then the current cell and its points in the kinds 1, 2 and 3 that
// CellTextWalker reads. Gives an empty text without a current drawing and just the header without
// a current cell.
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
    // For sheet "A", units 1, scale "1/4" and factor 48 this gives "1,A=1,1/4,48,4,OS". The
    // version 4 makes ParseDrawing look the drawing up by its stored index rather than by path.
    QString text = QStringLiteral("1,") + Sheet() + u'=' + QString::number(units) + u',' + scale + u','
        + formatGeneral(factor) + QStringLiteral(",4,OS") + LineBreak;
    if (current) {
        text += QStringLiteral("2,") + cells->CellInfo().MakeCellInfoString(CellInfoStringVersion) + LineBreak;
        if (const TKroPointList* points = cells->pointlist()) {
            for (const QString& line : points->Lines())
                text += QStringLiteral("3,") + line + LineBreak;
        }
    }
    return text;
}

// ---------------------------------------------------------------------------------------------
// Cell addressing

void TKroAdvDrawListOS::ChangeSRC(const QString& newSRC)
{
    // An empty reference keeps the current cell.
    if (newSRC.isEmpty())
        return;
    setSRCField(newSRC);
    QString sheet, address;
    ParseCellRef(newSRC, sheet, address);
    setCellRefField(address);
    TKroDrawingListOS& list = *ownedList_;
    // The address is searched for among the drawings, not just in the current one, so choosing a
    // cell can also switch the drawing.
    const int holder = list.FindDrawingNo(address);
    if (holder < 0) {
        // The first cell needs a drawing to belong to, so one is made from the remembered file and
        // page. The address "**" alone does not start a drawing and leaves the list as it is.
        if (list.DrawingIndex() == -1) {
            if (address == QLatin1String("**"))
                return;
            list.AddDrawing(drawingFileName_, drawingPage_, CellInfoStringVersion, 2);
        }
        if (TKroCellListOS* cells = list.celllist()) {
            cells->newCellInfo(address);
            // The stored cell text finds its drawing again by this index; a new cell of a fresh
            // list would otherwise keep the record's unset -1 and be lost on reading back.
            cells->SetDrawingIndex(list.DrawingIndex());
        }
    } else {
        list.SetDrawingNo(holder);
        if (TKroCellListOS* cells = list.celllist())
            cells->FindCellInfo(address);
    }
    // A cell that already has points starts at its first one, rather than at an index left from an
    // earlier visit.
    if (TKroPointList* points = CurrentList(); points && points->Count() > 0)
        points->SetIndex(0);
}

bool TKroAdvDrawListOS::IsNewCell(const QString& Src) const
{
    if (Src.isEmpty())
        return true;
    // Looks in the current drawing alone, unlike holderOf: a cell held by another drawing counts
    // as new here.
    return !holdsCell(ownedList_->celllist(), addressOf(Src));
}

TKroCellInfoSummary TKroAdvDrawListOS::get_CellInfo(const QString& Src)
{
    TKroCellInfoSummary info;
    info.CellType = CellTypeText(taNone);
    // This query changes state: the current drawing is deselected even when Src is empty, so a
    // caller that needs one must select it again.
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
        // Drawing_Index is -1 on this path, so these calls return what the list gives for no
        // drawing.
        info.DwgFileName = list.getDrawingFileName(info.Drawing_Index);
        info.Scale = list.getDrawingScale(info.Drawing_Index);
        info.CellType = CellTypeText(taNone);
    }
    return info;
}

bool TKroAdvDrawListOS::get_ScaleInfo(const QString& Src, TKroScaleInfoSummary& Info)
{
    // Info is left untouched when the reference is empty, so the caller must check the result
    // before using it.
    if (Src.isEmpty())
        return false;
    TKroDrawingListOS& list = *ownedList_;
    const int holder = list.FindDrawingNo(addressOf(Src));
    Info.NewCell = holder < 0;
    if (Info.NewCell) {
        // A cell that does not exist yet is described by the scale, units and factor it would
        // start from, those of the list.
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
    // These values stand for a cell that is not found: the remembered file, unrotated, with page 0
    // rather than the remembered page.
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
    // A cell that is not held by any drawing is answered with the current drawing.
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
    // An entry without a file name gives an empty result instead of a text made of the page alone.
    if (ownedList_->getDrawingFileName(holder).isEmpty())
        return QString();
    return ownedList_->getDrawing_Page(holder);
}

QString TKroAdvDrawListOS::ExtDescription(const QString& newSRC) const
{
    const int holder = holderOf(addressOf(newSRC));
    // Here an unknown cell gives an empty text; there is no fallback to the current drawing as
    // there is for the names above.
    return holder >= 0 ? ownedList_->getDescription(holder) : QString();
}

// ---------------------------------------------------------------------------------------------
// Settings

void TKroAdvDrawListOS::ApplySettings()
{
    // Copies the current cell's settings into the engine, so ChangeSRC or another selection must
    // come first; without a current cell nothing changes.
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
        // With a single scale the vertical values follow the horizontal ones, so nothing is left
        // over from a cell with two scales shown before.
        SetScaleSkew(0);
        SetYScale(scale);
        SetFactorY(factor);
    }
    // The fields are set directly, since SetZoom and SetZoomOrigin would write the same values
    // back to the list.
    Zoom = cells->Zoom();
    ZoomOrigin = cells->ZoomOrigin();
    SetRounding(cells->Rounding());
    SetRoundUp(cells->RoundUp());
    if (UseStyles)
        SetStyle(style);
    // Set after the style, so that the cell's own attributes are the last ones written.
    SetFillStyle(fillStyle);
    SetLineColor(lineColor);
    SetLineStyle(lineStyle);
    SetLineWidth(lineWidth);
    SetPointStyle(pointStyle);
    OrgX = ownedList_->OriginX();
    OrgY = ownedList_->OriginY();
    XRes = ownedList_->DpiX();
    YRes = ownedList_->DpiY();
    // Factors are divided by 12 for feet and by 100 for metres. A factor of 48 gives 48 / 12 = 4,
    // so at 200 dots per inch one foot covers 200 / 4 = 50 drawing units; a metric factor of 100
    // gives 1.
    const double divisor = GetUnits() == 2 ? 100 : 12;
    SetAdjFactor(GetFactor() / divisor);
    // Uses the AdjFactor set on the line before, so the two lines must keep their order. With two
    // scales and a FactorY of 96, feet give 8.
    SetAdjFactorY(DualScale() ? FactorY() / divisor : AdjFactor());
    // Stays false when no handler is assigned, and then neither of the two events below is raised.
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
