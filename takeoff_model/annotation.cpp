/*
 * Keeps three lists of drawing markup (comments, arrows and highlights) and turns them into
 * line-based text and back. Adding and replacing pass a record through the check functions before
 * a list is touched, and reading puts the points of arrows and highlights through the same count
 * check. SetText parses into local lists and moves them in at the end, so a failed read changes
 * nothing. The add, delete and hit-test methods share one selection of kind, index and point.
 * Arrows refer to comments by list index, so deleting a comment has to renumber them.
 */
#include "takeoff_model/annotation.h"

#include "foundation/screen_info.h"
#include "platform/core/number_text.h"
#include "takeoff_model/stored_fields.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace zorvex {

namespace {

[[noreturn]] void listIndexError(int Index)
{
    throw eAnnotationException(QStringLiteral("List index out of bounds (%1)").arg(Index));
}

// Both bounds are tested while the index is still signed; -1, the value of a cleared selection,
// would otherwise become a huge unsigned number. The result can be used directly as a vector
// subscript.
template <typename List> std::size_t checkedIndex(const List& Items, int Index)
{
    if (Index < 0 || Index >= static_cast<int>(Items.size()))
        listIndexError(Index);
    return static_cast<std::size_t>(Index);
}

// Takes an int because the reader passes the raw code of a text line; a true result is what
// permits the cast to TDrawAction in TextReader::read.
bool isHighlightKind(int Code)
{
    return Code == daCircle1 || Code == daRect1 || Code == daHighlightStart || Code == daCircleCtr;
}

// The points each kind's drawing uses: the arrowhead needs the point before the tip, a circle or a
// rectangle its three points, a centre-and-radius circle the point on the circle.
int minimumPoints(TDrawAction Kind)
{
    switch (Kind) {
    case daArrowStart:
    case daCircleCtr:
        return 2;
    case daCircle1:
    case daRect1:
        return 3;
    default:
        return 1;
    }
}

// The default stands for daHighlightStart, the one kind without a case of its own that the checks
// let through.
QString kindName(TDrawAction Kind)
{
    switch (Kind) {
    case daArrowStart:
        return QStringLiteral("arrow");
    case daCircle1:
        return QStringLiteral("circle highlight");
    case daRect1:
        return QStringLiteral("rectangle highlight");
    case daCircleCtr:
        return QStringLiteral("centre and radius highlight");
    default:
        return QStringLiteral("polygon highlight");
    }
}

// Extra points are accepted: a rectangle with two points is refused, one with four is kept.
void checkPoints(TDrawAction Kind, std::size_t Count)
{
    const int needed = minimumPoints(Kind);
    if (static_cast<int>(Count) < needed)
        throw eAnnotationException(QStringLiteral("An annotation %1 needs at least %2 points; it has %3.")
                                       .arg(kindName(Kind))
                                       .arg(needed)
                                       .arg(Count));
}

// Associated and AssociatedPosition are not checked here, so code that uses them has to test their
// range first, as Draw does.
void checkArrow(const TArrowInfo& Arrow)
{
    if (Arrow.Action != daArrowStart)
        throw eAnnotationException(QStringLiteral("An annotation arrow must have the action %1.").arg(daArrowStart));
    checkPoints(daArrowStart, Arrow.PointList.size());
}

// The kind is tested before the points, because minimumPoints gives an unknown kind the default of
// 1 and would let it through.
void checkHighlight(const THighlightInfo& Highlight)
{
    if (!isHighlightKind(Highlight.Action))
        throw eAnnotationException(
            QStringLiteral("Unknown annotation highlight kind %1.").arg(static_cast<int>(Highlight.Action)));
    checkPoints(Highlight.Action, Highlight.PointList.size());
}

void checkComment(const TCommentInfo& Comment)
{
    if (Comment.Action != daAnnotateStart)
        throw eAnnotationException(
            QStringLiteral("An annotation comment must have the action %1.").arg(daAnnotateStart));
}

// Coordinates go into comma-separated lines, so the decimal sign must be a point; a decimal comma
// would shift the fields after it.
QString number(double Value)
{
    return formatGeneral(Value);
}

// The signed cast writes a colour with its top bit set as a negative number: 0xFF000005 becomes
// -16777211. The readers turn the integer back with a cast to TColor.
QString colorNumber(TColor Color)
{
    return QString::number(static_cast<std::int32_t>(Color));
}

// The start lines of arrows and highlights pass false because their further fields are appended
// with a comma of their own.
QString pointLine(int Code, const TKroRealPoint& P, bool TrailingComma)
{
    QString line = QString::number(Code) + u',' + number(P.X) + u',' + number(P.Y);
    if (TrailingComma)
        line += u',';
    return line;
}

// A text line of a comment inside one record line: commas may stay (the text is everything after
// the third comma), line breaks would start a new record line.
QString commentLineSafe(const QString& Line)
{
    // Each character is replaced one for one, so a CR LF pair becomes two spaces.
    QString safe = Line;
    safe.replace(u'\r', u' ').replace(u'\n', u' ');
    return safe;
}

// Everything after the third comma, commas included.
QString afterThirdComma(QStringView Line)
{
    // Starting at -1 makes the first search begin at position 0. In "5,0,0,Wall, north" the third
    // comma is at position 5 and the result is "Wall, north". With fewer than three commas the
    // result is empty.
    qsizetype at = -1;
    for (int k = 0; k < 3; ++k) {
        at = Line.indexOf(u',', at + 1);
        if (at < 0)
            return QString();
    }
    return Line.mid(at + 1).toString();
}

// The reader must stand just before X; afterwards it stands after Y, ready for the caller's next
// field. Two separate statements fix the order, X before Y.
TKroRealPoint readPoint(stored::FieldReader& Fields)
{
    TKroRealPoint p;
    p.X = stored::toReal(Fields.next(), 0);
    p.Y = stored::toReal(Fields.next(), 0);
    return p;
}

// Reads annotation text into fresh lists; the caller swaps them in only when all of it was read.
class TextReader {
public:
    explicit TextReader(const QString& Text)
        : lines_(stored::splitLines(Text))
    {
    }

    // Each pass expects the start line of a record and hands over to the reader for that kind,
    // which moves at_ past the record's body. Lines with another code between records are passed
    // over without an error.
    void read(
        std::vector<TCommentInfo>& Comments, std::vector<TArrowInfo>& Arrows, std::vector<THighlightInfo>& Highlights)
    {
        while (at_ < lines_.size()) {
            stored::FieldReader fields(lines_[at_]);
            const int code = stored::toInt(fields.next(), 0);
            // Keeps the index of the record's first line for error messages, while at_ moves on to
            // the first body line that nextCode will read.
            const qsizetype start = at_++;
            if (code == daAnnotateStart)
                Comments.push_back(readComment(fields));
            else if (code == daArrowStart)
                Arrows.push_back(readArrow(fields, start));
            else if (isHighlightKind(code))
                Highlights.push_back(readHighlight(static_cast<TDrawAction>(code), fields, start));
        }
    }

private:
    // The code of the next line inside a record; false at the end of the text.
    bool nextCode(int& Code, stored::FieldReader& Fields)
    {
        if (at_ >= lines_.size())
            return false;
        Fields = stored::FieldReader(lines_[at_]);
        if (!stored::tryToInt(Fields.next(), Code))
            throw eAnnotationException(QStringLiteral("Annotation text line %1 has no numeric code: \"%2\"")
                                           .arg(at_ + 1)
                                           .arg(lines_[at_].left(80)));
        // From here the line just read is lines_[at_ - 1], which readComment relies on to fetch
        // the raw text.
        ++at_;
        return true;
    }

    // The field order X, Y, width, style is the one GetText writes. The body ends at daAnnotateEnd
    // or at the end of the text; codes other than text and font lines are ignored, and a comment
    // without any text is accepted.
    TCommentInfo readComment(stored::FieldReader& Fields)
    {
        TCommentInfo comment;
        comment.X = stored::toReal(Fields.next(), 0);
        comment.Y = stored::toReal(Fields.next(), 0);
        comment.Width = stored::toInt(Fields.next(), 2);
        comment.Style = stored::toInt(Fields.next(), 0);
        int code;
        // An empty reader to start with; nextCode replaces it before anything is read from it.
        stored::FieldReader line(QStringView {});
        while (nextCode(code, line)) {
            if (code == daAnnotateEnd)
                break;
            if (code == daAnnotateLine)
                comment.Comment.append(afterThirdComma(lines_[at_ - 1]));
            else if (code == daAnnotateFont)
                StringToFont(comment.Font, afterThirdComma(lines_[at_ - 1]));
        }
        return comment;
    }

    // The start line already carries the first point, so a single daArrowPoint line gives the two
    // points an arrow needs. The count can be checked only after the body has been read.
    TArrowInfo readArrow(stored::FieldReader& Fields, qsizetype Start)
    {
        TArrowInfo arrow;
        arrow.PointList.push_back(readPoint(Fields));
        arrow.Width = stored::toInt(Fields.next(), 2);
        arrow.Style = stored::toInt(Fields.next(), 0);
        arrow.Color = static_cast<TColor>(stored::toInt(Fields.next(), 255));
        arrow.Associated = stored::toInt(Fields.next(), -1);
        arrow.AssociatedPosition = stored::toInt(Fields.next(), 0);
        int code;
        stored::FieldReader line(QStringView {});
        while (nextCode(code, line)) {
            if (code == daArrowEnd)
                break;
            if (code == daArrowPoint)
                arrow.PointList.push_back(readPoint(line));
        }
        checkRecord(daArrowStart, arrow.PointList.size(), Start);
        return arrow;
    }

    // The last point sits on the closing line, so a closing code adds a point before it ends the
    // record. A three-point circle takes one point from its start line, one from daCircle2 and one
    // from daCircle3; a centre-and-radius circle takes its second from daCircleRad.
    THighlightInfo readHighlight(TDrawAction Kind, stored::FieldReader& Fields, qsizetype Start)
    {
        THighlightInfo highlight;
        highlight.Action = Kind;
        highlight.PointList.push_back(readPoint(Fields));
        highlight.Width = stored::toInt(Fields.next(), 2);
        highlight.Style = stored::toInt(Fields.next(), 0);
        highlight.Color = static_cast<TColor>(stored::toInt(Fields.next(), 255));
        highlight.FillStyle = stored::toInt(Fields.next(), 255);
        int code;
        stored::FieldReader line(QStringView {});
        while (nextCode(code, line)) {
            switch (code) {
            case daCircle2:
            case daRect2:
            case daHighlightLine:
                highlight.PointList.push_back(readPoint(line));
                break;
            case daCircle3:
            case daRect3:
            case daHighlightEnd:
            case daCircleRad:
                highlight.PointList.push_back(readPoint(line));
                checkRecord(Kind, highlight.PointList.size(), Start);
                return highlight;
            default:
                break;
            }
        }
        // Reached when the text ends without a closing line; the record is still kept if it has
        // enough points for its kind.
        checkRecord(Kind, highlight.PointList.size(), Start);
        return highlight;
    }

    void checkRecord(TDrawAction Kind, std::size_t Count, qsizetype Start) const
    {
        try {
            checkPoints(Kind, Count);
        } catch (const eAnnotationException& e) {
            throw eAnnotationException(QStringLiteral("Annotation text line %1: %2").arg(Start + 1).arg(e.message()));
        }
    }

    QStringList lines_;
    qsizetype at_ = 0;
};

} // namespace

void TAnnotation::selectionChanged()
{
    if (OnSelectionChange)
        OnSelectionChange(this);
}

// The check comes first, so a refused record leaves the list and the selection untouched.
// ClearSelection raises no event itself, so the handler runs once per added item, when list and
// selection are both final.
void TAnnotation::AddComment(const TCommentInfo& CommentInfo)
{
    checkComment(CommentInfo);
    comments_.push_back(CommentInfo);
    ClearSelection();
    selectionChanged();
}

void TAnnotation::AddArrow(const TArrowInfo& ArrowInfo)
{
    checkArrow(ArrowInfo);
    arrows_.push_back(ArrowInfo);
    ClearSelection();
    selectionChanged();
}

void TAnnotation::AddHighlight(const THighlightInfo& HighlightInfo)
{
    checkHighlight(HighlightInfo);
    highlights_.push_back(HighlightInfo);
    ClearSelection();
    selectionChanged();
}

void TAnnotation::Clear()
{
    comments_.clear();
    arrows_.clear();
    highlights_.clear();
}

void TAnnotation::ClearSelection()
{
    selected_ = ats_None;
    selectedIndex_ = -1;
    selectedPoint_ = -1;
}

// Clear and SetText leave the old selection standing, so its index may lie past the end of the
// list. It is checked before anything is removed, and a bad one throws with the lists unchanged.
// With nothing selected there is no event.
void TAnnotation::DeleteSelected()
{
    switch (selected_) {
    case ats_Comment: {
        const int index = static_cast<int>(checkedIndex(comments_, selectedIndex_));
        // Attached arrows must go before the renumbering below. Deleting comment 1 while arrows
        // are attached to 0, 1, 2 and -1 removes the second arrow and turns 2 into 1. In the other
        // order, the arrow of comment 2 would become 1 first and be deleted as well.
        std::erase_if(arrows_, [index](const TArrowInfo& a) { return a.Associated == index; });
        comments_.erase(comments_.begin() + index);
        for (TArrowInfo& a : arrows_) {
            if (a.Associated > index)
                --a.Associated;
        }
        break;
    }
    case ats_Arrow:
        arrows_.erase(arrows_.begin() + static_cast<std::ptrdiff_t>(checkedIndex(arrows_, selectedIndex_)));
        break;
    case ats_Highlight:
        highlights_.erase(highlights_.begin() + static_cast<std::ptrdiff_t>(checkedIndex(highlights_, selectedIndex_)));
        break;
    case ats_None:
        return;
    }
    ClearSelection();
    selectionChanged();
}

void TAnnotation::changeSelection(TAnnotationSelection Kind, int Index, int Point)
{
    if (Kind == selected_ && Index == selectedIndex_)
        return;
    // The new selection is stored before the event, so a handler that asks for it gets the new
    // values.
    selected_ = Kind;
    selectedIndex_ = Index;
    selectedPoint_ = Point;
    selectionChanged();
}

void TAnnotation::TestSelection(const TKroRealPoint& ptTest1, const TKroRealPoint& /*ptTest2*/)
{
    // Each axis is compared separately, which makes the area a square. With a radius of 5 around
    // (100, 100), the point (105, 95) is a hit and (106, 100) is not.
    const auto hit = [&](const TKroRealPoint& p) {
        return std::abs(p.X - ptTest1.X) <= SelectionRadius && std::abs(p.Y - ptTest1.Y) <= SelectionRadius;
    };
    for (std::size_t i = 0; i < arrows_.size(); ++i) {
        const auto& points = arrows_[i].PointList;
        for (std::size_t k = 0; k < points.size(); ++k) {
            if (hit(points[k]))
                return changeSelection(ats_Arrow, static_cast<int>(i), static_cast<int>(k));
        }
    }
    for (std::size_t i = 0; i < comments_.size(); ++i) {
        if (hit(TKroRealPoint { comments_[i].X, comments_[i].Y }))
            return changeSelection(ats_Comment, static_cast<int>(i), 0);
    }
    for (std::size_t i = 0; i < highlights_.size(); ++i) {
        const auto& points = highlights_[i].PointList;
        for (std::size_t k = 0; k < points.size(); ++k) {
            if (hit(points[k]))
                return changeSelection(ats_Highlight, static_cast<int>(i), static_cast<int>(k));
        }
    }
    changeSelection(ats_None, -1, -1);
}

const TCommentInfo& TAnnotation::getCommentInfo(int Index) const
{
    return comments_[checkedIndex(comments_, Index)];
}

// Index and record are both checked before the assignment. No event is raised. The whole record is
// replaced, Box included, so an attached arrow starts from the new Box until the comment is next
// drawn.
void TAnnotation::setCommentInfo(int Index, const TCommentInfo& Value)
{
    const std::size_t at = checkedIndex(comments_, Index);
    checkComment(Value);
    comments_[at] = Value;
}

const TArrowInfo& TAnnotation::getArrowInfo(int Index) const
{
    return arrows_[checkedIndex(arrows_, Index)];
}

void TAnnotation::setArrowInfo(int Index, const TArrowInfo& Value)
{
    const std::size_t at = checkedIndex(arrows_, Index);
    checkArrow(Value);
    arrows_[at] = Value;
}

const THighlightInfo& TAnnotation::getHighlightInfo(int Index) const
{
    return highlights_[checkedIndex(highlights_, Index)];
}

void TAnnotation::setHighlightInfo(int Index, const THighlightInfo& Value)
{
    const std::size_t at = checkedIndex(highlights_, Index);
    checkHighlight(Value);
    highlights_[at] = Value;
}

// Works from the box that Draw stores, so the comment has to be drawn first for the result to
// match the screen. The middles use integer division: Left 10 and Right 25 give 17.
QPoint TAnnotation::getArrowStart(int Comment, int ArrowStartPoint) const
{
    const TRect& box = getCommentInfo(Comment).Box;
    const int middleX = (box.Left + box.Right) / 2;
    const int middleY = (box.Top + box.Bottom) / 2;
    switch (ArrowStartPoint) {
    case 0:
        return QPoint(box.Left, box.Top);
    case 1:
        return QPoint(box.Left, middleY);
    case 2:
        return QPoint(box.Left, box.Bottom);
    case 3:
        return QPoint(middleX, box.Bottom);
    case 4:
        return QPoint(box.Right, box.Bottom);
    case 5:
        return QPoint(box.Right, middleY);
    case 6:
        return QPoint(box.Right, box.Top);
    case 7:
        return QPoint(middleX, box.Top);
    default:
        return QPoint();
    }
}

// A comment without text still gets its line, for example "255," for colour 255; the test keeps
// first() from being called on an empty list.
QString TAnnotation::CommentLines() const
{
    QString text;
    for (const TCommentInfo& c : comments_) {
        text += colorNumber(c.Font.Color);
        text += u',';
        if (!c.Comment.isEmpty())
            text += c.Comment.first();
        text += QStringLiteral("\r\n");
    }
    return text;
}

QString TAnnotation::GetText() const
{
    QStringList lines;
    for (const TCommentInfo& c : comments_) {
        lines << QStringLiteral("%1,%2,%3,%4,%5")
                     .arg(static_cast<int>(daAnnotateStart))
                     .arg(number(c.X), number(c.Y))
                     .arg(c.Width)
                     .arg(c.Style);
        // The two zeros are fillers that put the font text after the third comma, where
        // readComment looks for it, so commas within the font text survive.
        lines << QStringLiteral("%1,0,0,").arg(static_cast<int>(daAnnotateFont)) + FontToString(c.Font);
        for (const QString& text : c.Comment)
            lines << QStringLiteral("%1,0,0,").arg(static_cast<int>(daAnnotateLine)) + commentLineSafe(text);
        lines << QString::number(daAnnotateEnd);
    }
    for (const TArrowInfo& a : arrows_) {
        const TKroRealPoint first = a.PointList.empty() ? TKroRealPoint {} : a.PointList.front();
        lines << pointLine(daArrowStart, first, false)
                + QStringLiteral(",%1,%2,%3,%4,%5")
                      .arg(a.Width)
                      .arg(a.Style)
                      .arg(colorNumber(a.Color))
                      .arg(a.Associated)
                      .arg(a.AssociatedPosition);
        // Starts at 1 because the start line already holds point 0.
        for (std::size_t k = 1; k < a.PointList.size(); ++k)
            lines << pointLine(daArrowPoint, a.PointList[k], true);
        lines << QString::number(daArrowEnd);
    }
    for (const THighlightInfo& h : highlights_) {
        const auto& p = h.PointList;
        const TKroRealPoint first = p.empty() ? TKroRealPoint {} : p.front();
        lines << pointLine(h.Action, first, false)
                + QStringLiteral(",%1,%2,%3,%4").arg(h.Width).arg(h.Style).arg(colorNumber(h.Color)).arg(h.FillStyle);
        // Past the end the last point is repeated. The list must not be empty, since back() would
        // then have no element; the point checks on adding, replacing and reading ensure that.
        const auto at = [&p](std::size_t k) { return k < p.size() ? p[k] : p.back(); };
        switch (h.Action) {
        case daCircle1:
            lines << pointLine(daCircle2, at(1), false) << pointLine(daCircle3, at(2), false);
            break;
        case daRect1:
            lines << pointLine(daRect2, at(1), false) << pointLine(daRect3, at(2), false);
            break;
        case daCircleCtr:
            lines << pointLine(daCircleRad, at(1), false);
            break;
        default:
            // Written as k + 1 < size because size - 1 would wrap round on an empty list. With
            // four points, the start line holds point 0, this loop writes 1 and 2, and the end
            // line carries 3.
            for (std::size_t k = 1; k + 1 < p.size(); ++k)
                lines << pointLine(daHighlightLine, p[k], true);
            lines << pointLine(daHighlightEnd, p.empty() ? first : p.back(), false);
            break;
        }
    }
    QString text;
    for (const QString& line : lines) {
        text += line;
        text += QStringLiteral("\r\n");
    }
    return text;
}

void TAnnotation::SetText(const QString& Text)
{
    std::vector<TCommentInfo> comments;
    std::vector<TArrowInfo> arrows;
    std::vector<THighlightInfo> highlights;
    TextReader(Text).read(comments, arrows, highlights);
    // Moving vectors does not throw, so the three lists change together or not at all.
    comments_ = std::move(comments);
    arrows_ = std::move(arrows);
    highlights_ = std::move(highlights);
}

// Scale is a percentage. A DpiX of 192 on a 96 ppi screen at 100 % gives 2 * 25 = 50; 96 on the
// same screen at 10 % gives 2.5, which is raised to 6. With DpiX or Scale still 0 the result is
// also 6.
double TAnnotation::ArrowHeadSize() const
{
    const double screenPpi = ScreenInfo::current().pixelsPerInch;
    return std::max(6.0, DpiX / screenPpi * (Scale / 100 * 25));
}

} // namespace zorvex
