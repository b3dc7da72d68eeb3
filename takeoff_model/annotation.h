#pragma once

#include "foundation/base_const.h"
#include "foundation/pos_saver.h"
#include "foundation/real_point.h"
#include "platform/core/exception.h"
#include "platform/core/win_color.h"
#include "takeoff_model/draw_action.h"
#include "takeoff_model/kro_screen_const.h"

#include <QPoint>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

class QPainter;

namespace zorvex {

// What the user is placing.
enum TAnnotationType {
    at_None,
    at_Comment,
    at_Arrow,
    at_HighlightPoly,
    at_HighlightCtrRad,
    at_HighlightCirc3Pt,
    at_HighlightRect
};

// What is selected.
enum TAnnotationSelection { ats_None, ats_Comment, ats_Arrow, ats_Highlight };

// A refused annotation text or record, and list indexes out of range.
class eAnnotationException : public Exception {
public:
    using Exception::Exception;
};

// Boxed text anchored at its top-left corner (drawing units).
struct TCommentInfo {
    TDrawAction Action = daAnnotateStart;
    double X = 0;
    double Y = 0;
    int Style = 0; // pen style of the box
    int Width = 2; // pen width of the box
    TKroFont Font;
    // The box on the screen as last drawn: hit tests of the owner and the start of attached arrows.
    TRect Box;
    QStringList Comment;
};

// A polyline ending in an arrowhead; the first point is the start, replaced on the screen by a
// point of comment Associated's box when the arrow is attached to one.
struct TArrowInfo {
    TDrawAction Action = daArrowStart;
    std::vector<TKroRealPoint> PointList;
    TColor Color = 255;
    int Style = 0;
    int Width = 2;
    int Associated = -1;
    int AssociatedPosition = 0; // 0..7, see getArrowStart
};

// A hatched shape. Action is its kind: daCircle1 (circle through three points), daRect1 (rectangle
// from three corners), daHighlightStart (polygon), daCircleCtr (centre and a point on the circle).
struct THighlightInfo {
    TDrawAction Action = daHighlightStart;
    std::vector<TKroRealPoint> PointList;
    TColor Color = 255;
    int Style = 0;
    int Width = 2;
    int FillStyle = 255;
};

// Converts a drawing point to a screen (or printer) point.
using TOffsetScalePointEvent = std::function<void(double X, double Y, QPoint& thePoint, TSender Sender)>;

// The markup of a drawing or of a takeoff cell: comments, arrows and highlights, their text form (one
// record of lines per item, comments first, then arrows, then highlights), hit tests, deletion and
// the selection. Drawing lives in the painting library (annotation_paint.cpp); this part holds no
// painting. Every record in the lists has the points its kind needs: adding, replacing and reading
// refuse anything less, so drawing never meets a shape it cannot draw.
class TAnnotation {
public:
    TAnnotation() = default;

    TAnnotation(const TAnnotation&) = delete;
    TAnnotation& operator=(const TAnnotation&) = delete;

    // Kept for the owner.
    TKroFont AnnotationFont; // the font new comments get
    bool CADCanvas = false; // cleared before each comment is drawn
    int LineWidth = 0;
    int LineStyle = 0;
    TKroRealPoint Origin;
    // The colour of a cell's annotation: with CellAnnotation on, comments and highlights take it.
    TColor LineColor = 0;
    bool CellAnnotation = false;
    // Drawing: the target (not owned), the drawing's resolution and the view's scale in percent (for
    // the arrowhead), the zoom (1.0 = 100 %, for comment text) and the selected item's colour.
    QPainter* Canvas = nullptr;
    int DpiX = 0;
    double Scale = 0;
    double Zoom = 1.0;
    TColor SelectionColor = 0;
    // Half-size of the hit square, in drawing units.
    double SelectionRadius = 0;

    TOffsetScalePointEvent OffsetScalePointEvent;
    // Raised when the selection changes and when an item is added.
    std::function<void(TSender Sender)> OnSelectionChange;

    int Count() const { return CommentCount() + ArrowCount() + HighlightCount(); }
    int CommentCount() const { return static_cast<int>(comments_.size()); }
    int ArrowCount() const { return static_cast<int>(arrows_.size()); }
    int HighlightCount() const { return static_cast<int>(highlights_.size()); }

    // Append and clear the selection (with the event). A record without the points its kind needs is
    // refused with eAnnotationException.
    void AddComment(const TCommentInfo& CommentInfo);
    void AddArrow(const TArrowInfo& ArrowInfo);
    void AddHighlight(const THighlightInfo& HighlightInfo);

    // Empties the lists; the selection stays as it was.
    void Clear();
    // No event.
    void ClearSelection();
    // Deletes the selected item; a comment takes its attached arrows with it and the arrows of later
    // comments are renumbered. The selection becomes none (with the event).
    void DeleteSelected();

    // Selects the first item with a point in the square ptTest1 ± SelectionRadius (edges included):
    // arrow points first, then comment anchors, then highlight points. ptTest2 is not used.
    void TestSelection(const TKroRealPoint& ptTest1, const TKroRealPoint& ptTest2);

    TAnnotationSelection Selected() const { return selected_; }
    void SetSelected(TAnnotationSelection Value) { selected_ = Value; }
    int SelectedIndex() const { return selectedIndex_; }
    void SetSelectedIndex(int Value) { selectedIndex_ = Value; }
    // The hit point of the selected arrow or highlight, -1 none.
    int SelectedPoint() const { return selectedPoint_; }
    void SetSelectedPoint(int Value) { selectedPoint_ = Value; }

    // Records by index; an index outside the list raises eAnnotationException. Replacing checks the
    // record like adding does.
    const TCommentInfo& getCommentInfo(int Index) const;
    void setCommentInfo(int Index, const TCommentInfo& Value);
    const TArrowInfo& getArrowInfo(int Index) const;
    void setArrowInfo(int Index, const TArrowInfo& Value);
    const THighlightInfo& getHighlightInfo(int Index) const;
    void setHighlightInfo(int Index, const THighlightInfo& Value);

    // A point of comment Comment's box: 0 top left, then anticlockwise on the screen through the
    // middles and corners (1 left middle, 2 bottom left, 3 bottom middle, 4 bottom right, 5 right
    // middle, 6 top right, 7 top middle). Other positions give (0, 0).
    QPoint getArrowStart(int Comment, int ArrowStartPoint) const;

    // One line per comment: its font colour, a comma and its first text line, each ended by CR LF.
    QString CommentLines() const;

    // The annotation text, every line ended by CR LF. Numbers are written with ".".
    QString GetText() const;
    QString Text() const { return GetText(); }
    // Replaces every item with the records of Text. Refuses the whole text with eAnnotationException
    // naming the line when a code inside a record is not a number or a record lacks the points its
    // kind needs; the items held before stay as they were. The selection is not changed.
    void SetText(const QString& Text);

    // Side of the arrowhead in screen pixels: at least 6, else 25 at 100 % on a drawing of screen
    // resolution, growing with the scale and the drawing's resolution.
    double ArrowHeadSize() const;

    // Painting library. Draws all comments, then arrows, then highlights on Canvas; nothing without
    // Canvas or OffsetScalePointEvent. Comments' boxes are updated; stored data never changes.
    void Draw();
    // The screen rectangle of the comment's text at the font's own size (no zoom, no border) at the
    // screen point of its anchor; empty without OffsetScalePointEvent.
    TRect CommentBox(const TCommentInfo& theComment) const;

private:
    void changeSelection(TAnnotationSelection Kind, int Index, int Point);
    void selectionChanged();

    std::vector<TCommentInfo> comments_;
    std::vector<TArrowInfo> arrows_;
    std::vector<THighlightInfo> highlights_;
    TAnnotationSelection selected_ = ats_None;
    int selectedIndex_ = -1;
    int selectedPoint_ = -1;
};

} // namespace zorvex
