/*
 * Runs a takeoff session: it turns clicks and commands into points of the engine's current list
 * and keeps labels, prompts and action states in step with them. StartFunction prepares a run,
 * then waits in the host's modal call; meanwhile the commands act by the current mode
 * (tabletAction_), the engine's LastDrawAction and a flag telling whether the next click starts a
 * figure. After a change, UpdateActionStates derives what is enabled from that state. Batch
 * objects nest, so one command gives the host a single display notice when the outermost one ends.
 */
#include "takeoff_windows/dig_ctrl_machine.h"

#include "platform/core/number_text.h"
#include "takeoff_model/adv_custom_draw_list_vb.h"
#include "takeoff_model/point_list.h"

#include <exception>

namespace zorvex {

// Tells whether a new figure may begin after this action. daNone counts because nothing has been
// drawn yet.
bool IsFigureEnd(TDrawAction Action)
{
    switch (Action) {
    case daNone:
    case daClose:
    case daCircle3:
    case daRect3:
    case daAnnotateEnd:
    case daHighlightEnd:
    case daBez4:
        return true;
    default:
        return false;
    }
}

// Covers shapes that are announced (daArc0, daCircle0, daRect0) and shapes that still lack points.
// The switch in AddTakeoffPoint has to know each value listed here: one it doesn't name falls into
// its default and is stored as the last corner of a rectangle.
bool IsShapeInProgress(TDrawAction Action)
{
    switch (Action) {
    case daArc2:
    case daCircle1:
    case daCircle2:
    case daRect1:
    case daRect2:
    case daNegCircle1:
    case daNegRect1:
    case daArc0:
    case daCircle0:
    case daRect0:
        return true;
    default:
        return false;
    }
}

namespace {

bool isCircleOrRectStarted(TDrawAction a)
{
    return a == daCircle1 || a == daCircle2 || a == daRect1 || a == daRect2;
}

bool isMeasuring(TTabletAction a)
{
    // A range test, so it depends on the order of the enum's values between taCount and taArea.
    return a >= taCount && a <= taArea;
}

bool isLineOrArea(TTabletAction a)
{
    return a == taContLine || a == taArea;
}

bool isCommentLine(TDrawAction a)
{
    return (a >= daAnnotateStart && a <= daAnnotateEnd) || a == daAnnotateFont;
}

// writeComment puts this in front of the font text and EditAnnotation strips it again, so both
// must keep using the same prefix.
const QString kFontPrefix = QStringLiteral("27,0,0,");
const QString kLinePrefix = QStringLiteral("21,0,0,");

} // namespace

TKroDigCtrlMachine::Batch::Batch(TKroDigCtrlMachine& M)
    : m_(M)
{
    ++m_.batchDepth_;
}

TKroDigCtrlMachine::Batch::~Batch()
{
    // The depth is already 0 and the dirty mark cleared before the host is called, so changes made
    // from inside DisplayChanged are tracked afresh instead of being lost.
    if (--m_.batchDepth_ == 0 && m_.dirty_) {
        m_.dirty_ = false;
        m_.host_.DisplayChanged();
    }
}

TKroDigCtrlMachine::TKroDigCtrlMachine(TKroAdvCustomDrawListVB& Engine, TKroDigCtrlHost& Host)
    : engine_(Engine)
    , host_(Host)
{
    // The check mark is itself the setting that AllCells() reads, so a new machine starts by
    // showing the takeoff of all cells.
    display_[TKroTakeoffAction::ViewTakeoffAll].Checked = true;
}

TKroDigCtrlMachine::~TKroDigCtrlMachine() = default;

TKroPointList* TKroDigCtrlMachine::list() const
{
    return engine_.CurrentList();
}

int TKroDigCtrlMachine::pointCount() const
{
    // No list counts as no points, so a count above 0 also proves that list() isn't null.
    const TKroPointList* l = list();
    return l ? l->Count() : 0;
}

int TKroDigCtrlMachine::message(
    const QString& Caption, const QString& Text, TMsgDlgType Type, TMsgDlgButtons Buttons, TMsgDlgBtn DefaultButton)
{
    // An open Batch would hold back the display changes until the box is answered; passing them on
    // first lets the window behind it show the current state.
    if (dirty_) {
        dirty_ = false;
        host_.DisplayChanged();
    }
    return host_.ShowMessage(Caption, Text, Type, Buttons, 0, DefaultButton);
}

void TKroDigCtrlMachine::SetTabletAction(TTabletAction Value)
{
    Batch batch(*this);
    // The mode is stored first because UpdateActionStates and the toolbars it sets are derived
    // from it.
    tabletAction_ = Value;
    UpdateActionStates();
    if (Value == taPrint)
        engine_.Preview();
    else if (Value != taNone)
        engine_.Draw();
}

void TKroDigCtrlMachine::SetTabletOpen(bool Value)
{
    tabletOpen_ = Value;
    action(TKroTakeoffAction::ResumeDrawing).Enabled = !Value;
}

void TKroDigCtrlMachine::SetAllCells(bool Value)
{
    action(TKroTakeoffAction::ViewTakeoffAll).Checked = Value;
    action(TKroTakeoffAction::ViewTakeoffCurrent).Checked = !Value;
    // The host is told directly here, without waiting for a surrounding Batch to end.
    host_.DisplayChanged();
}

bool TKroDigCtrlMachine::AllCells() const
{
    return display_[TKroTakeoffAction::ViewTakeoffAll].Checked;
}

void TKroDigCtrlMachine::ShowStatusText(const QString& Text)
{
    display_.StatusPanels[3] = Text;
    changed();
}

// An empty result means that there is no prompt for this state, and SetLastDrawAction then leaves
// the status text as it is.
QString TKroDigCtrlMachine::PromptFor(TTabletAction Mode, TDrawAction Value)
{
    switch (Mode) {
    case taScale:
        // The first scale click is stored as daMove, so from then on the prompt asks for the end
        // of the distance.
        return Value == daMove ? QStringLiteral("Select end of known distance.")
                               : QStringLiteral("Select beginning of known distance.");
    case taCount:
        return QStringLiteral("Select next point.");
    case taSecLine:
        return Value == daMove ? QStringLiteral("Select end point of line.")
                               : QStringLiteral("Select start point of next line.");
    case taContLine:
    case taArea:
    case taHighlight: {
        const QString noun = Mode == taContLine ? QStringLiteral("line")
            : Mode == taArea                    ? QStringLiteral("perimeter of area")
                                                : QStringLiteral("perimeter of hightlight");
        // The noun completes the sentence: an area after daLine gives "Select next point on
        // perimeter of area."
        switch (Value) {
        case daNone:
        case daClose:
        case daCircle3:
        case daRect3:
            return QStringLiteral("Select first point on ") + noun + u'.';
        case daMove:
        case daLine:
        case daNegMove:
        case daArc3:
            return QStringLiteral("Select next point on ") + noun + u'.';
        case daArc0:
            return QStringLiteral("Select second point on arc.");
        case daArc2:
            return QStringLiteral("Select last point of arc.");
        case daCircle0:
            return QStringLiteral("Select first point on circle.");
        case daCircle1:
        case daNegCircle1:
            return QStringLiteral("Select second point on circle.");
        case daCircle2:
            return QStringLiteral("Select last point on circle.");
        case daRect0:
            return QStringLiteral("Select first corner of rectangle.");
        case daRect1:
        case daNegRect1:
            return QStringLiteral("Select second corner of rectangle.");
        case daRect2:
            return QStringLiteral("Select last corner of rectangle.");
        default:
            return QString();
        }
    }
    default:
        return QString();
    }
}

QString TKroDigCtrlMachine::TakeoffKindName(TTabletAction Kind)
{
    switch (Kind) {
    case taScale:
        return QStringLiteral("scale");
    case taCount:
        return QStringLiteral("count");
    case taContLine:
        return QStringLiteral("continuous line");
    case taSecLine:
        return QStringLiteral("sectional line");
    case taArea:
        return QStringLiteral("area");
    case taPrint:
        return QStringLiteral("print");
    default:
        // Fits the sentence in StartFunction, which then reads "contains no information".
        return QStringLiteral("no");
    }
}

// Records the action in the engine and brings the prompt and the shape check marks in line with
// it. Passing the engine's own LastDrawAction, as DeleteLast does, just refreshes the display.
void TKroDigCtrlMachine::SetLastDrawAction(TDrawAction Value)
{
    Batch batch(*this);
    engine_.LastDrawAction = Value;
    const QString prompt = PromptFor(tabletAction_, Value);
    if (!prompt.isEmpty())
        ShowStatusText(prompt);
    action(TKroTakeoffAction::Arc).Checked = Value == daArc2 || Value == daArc0;
    action(TKroTakeoffAction::Circle).Checked = Value == daCircle1 || Value == daCircle2;
    action(TKroTakeoffAction::Rectangle).Checked = Value == daRect1 || Value == daRect2;
}

void TKroDigCtrlMachine::SetNegative(bool Value)
{
    Batch batch(*this);
    engine_.Negative = Value;
    // The sign marks follow the kind of the cell's takeoff in the engine, not the window's mode,
    // which may be a passing one such as highlighting.
    const TTabletAction kind = engine_.TabletAction();
    display_.LengthNegative = Value && (kind == taContLine || kind == taSecLine);
    display_.AreaNegative = Value && kind == taArea;
    display_.NegativeOn = Value;
    action(TKroTakeoffAction::Negative).Checked = Value;
}

void TKroDigCtrlMachine::AddCountPoint(double X, double Y)
{
    engine_.AddPoint(X, Y, daPoint);
    SetLastDrawAction(daPoint);
}

void TKroDigCtrlMachine::AddNegCountPoint(double X, double Y)
{
    engine_.AddPoint(X, Y, daNegPoint);
    SetLastDrawAction(daNegPoint);
}

void TKroDigCtrlMachine::AddMovePoint(double X, double Y)
{
    engine_.AddPoint(X, Y, daMove);
    SetLastDrawAction(daMove);
}

void TKroDigCtrlMachine::AddNegMovePoint(double X, double Y)
{
    // Doesn't set the last action itself; the callers in AddTakeoffPoint then set daMove, so a
    // deducting figure gets the same prompts as a normal one.
    engine_.AddPoint(X, Y, daNegMove);
}

void TKroDigCtrlMachine::AddLinePoint(double X, double Y)
{
    engine_.AddPoint(X, Y, daLine);
    SetLastDrawAction(daLine);
}

void TKroDigCtrlMachine::AddClosePoint(double X, double Y)
{
    engine_.AddPoint(X, Y, daClose);
    SetLastDrawAction(daClose);
}

void TKroDigCtrlMachine::ShowLineLength(int Index, bool Negative)
{
    engine_.LineLength(Index, Negative);
    display_.LengthText = engine_.digLengthString();
    const TTabletAction kind = engine_.TabletAction();
    // For lines the area field shows the last segment; for an area it is left to CalcAreaAndShow.
    if (kind == taContLine || kind == taSecLine)
        display_.AreaText = engine_.digSegmentString();
    changed();
}

// Handles one click according to the mode. Scale, count, sectional line and annotation are
// finished inside the switch; continuous line, area and highlight go on to the shared code below.
// Closing marks the click that ends a figure.
void TKroDigCtrlMachine::AddTakeoffPoint(bool Closing, double X, double Y)
{
    Batch batch(*this);
    const TTabletAction mode = tabletAction_;
    switch (mode) {
    case taScale:
        AddMovePoint(X, Y);
        // The count is taken after adding, so the host is asked to finish as soon as both ends of
        // the known distance are there.
        if (pointCount() == 2)
            host_.PostFinishEntry();
        setFirstPointXY(X, Y);
        SetFirstPoint(false);
        return;
    case taCount:
        AddCountPoint(X, Y);
        display_.CountText = engine_.digCountString();
        SetLastDrawAction(daPoint);
        return;
    case taSecLine: {
        // This click isn't stored yet, so a count of 1 means the first line is about to get its
        // end and its length starts from zero.
        if (pointCount() == 1)
            engine_.SetdigLength(0);
        // Clicks come in pairs: the first stores a move, the second a line, and the flag flips
        // each time. Ending is allowed only after the flip back to "first point", when no line is
        // left half drawn.
        if (IsFirstPoint()) {
            if (engine_.Negative)
                AddNegMovePoint(X, Y);
            else
                AddMovePoint(X, Y);
            SetLastDrawAction(daMove);
        } else {
            AddLinePoint(X, Y);
            ShowLineLength(pointCount() - 1, engine_.Negative);
            SetLastDrawAction(daLine);
        }
        display_.CountText = engine_.digCountString();
        SetFirstPoint(!IsFirstPoint());
        action(TKroTakeoffAction::CloseArea_EndLine).Enabled = IsFirstPoint();
        return;
    }
    case taContLine:
    case taArea:
    case taHighlight:
        break;
    case taAnnotate:
        AddAnnotation(X, Y);
        return;
    default:
        return;
    }

    // Shape continuation: the click belongs to the announced arc, circle or rectangle.
    const TDrawAction last = engine_.LastDrawAction;
    // Each click moves the shape one step on. An announced arc needs two clicks (daArc0, daArc2,
    // daArc3) because it starts at the figure's previous point; a circle or rectangle needs three,
    // from daCircle0 over daCircle1 and daCircle2 to daCircle3.
    if (IsShapeInProgress(last)) {
        SetFirstPoint(false);
        TDrawAction next = daNone;
        switch (last) {
        case daArc0:
            next = daArc2;
            break;
        case daArc2:
            next = daArc3;
            break;
        case daCircle0:
            // A deducting circle or rectangle differs just in its first point; the second and
            // third use the same actions for both signs.
            next = engine_.Negative ? daNegCircle1 : daCircle1;
            break;
        case daCircle1:
        case daNegCircle1:
            next = daCircle2;
            break;
        case daCircle2:
            next = daCircle3;
            break;
        case daRect0:
            next = engine_.Negative ? daNegRect1 : daRect1;
            break;
        case daRect1:
        case daNegRect1:
            next = daRect2;
            break;
        default:
            next = daRect3;
            break;
        }
        SetLastDrawAction(next);
        engine_.AddPoint(X, Y, next);
        if (mode != taHighlight) {
            // A full circle or rectangle is a figure of its own, so the next click starts a new
            // one. An arc is one part of a longer outline, so the figure stays open after daArc3.
            if (next == daCircle3 || next == daRect3) {
                CalcContLengthAndShow();
                if (mode == taArea)
                    CalcAreaAndShow(true);
                SetFirstPoint(true);
            } else if (next == daArc3) {
                CalcContLengthAndShow();
            }
        }
        // Ending is blocked while a shape still lacks points.
        action(TKroTakeoffAction::CloseArea_EndLine).Enabled = next == daArc3 || next == daCircle3 || next == daRect3;
        return;
    }

    if (mode == taHighlight) {
        // The first point is remembered because CloseAreaEndLine closes the highlight by clicking
        // there again.
        if (pointCount() == 0 || IsFirstPoint()) {
            engine_.AddPoint(X, Y, daHighlightStart);
            setFirstPointXY(X, Y);
        } else {
            engine_.AddPoint(X, Y, Closing ? daHighlightEnd : daHighlightLine);
        }
        SetFirstPoint(Closing);
        return;
    }

    // Continuous line and area.
    action(TKroTakeoffAction::CloseArea_EndLine).Enabled = true;
    // The first click of a figure stores a move with the figure's sign; later ones add lines until
    // the closing click.
    if (pointCount() > 0 && !IsFirstPoint()) {
        if (Closing)
            AddClosePoint(X, Y);
        else
            AddLinePoint(X, Y);
    } else {
        if (engine_.Negative)
            AddNegMovePoint(X, Y);
        else
            AddMovePoint(X, Y);
        SetLastDrawAction(daMove);
        setFirstPointXY(X, Y);
    }
    const int n = pointCount();
    // Both tests use the flag as it was before this click. The first point of a second figure
    // meets neither branch, so the length shown so far stays.
    if (n > 1 && !IsFirstPoint()) {
        // Area perimeters are shown positive whatever the figure deducts.
        const bool negative = mode == taArea ? engine_.Negative && engine_.TabletAction() != taArea : engine_.Negative;
        ShowLineLength(n - 1, negative);
    } else if (n <= 1) {
        engine_.SetdigLength(0);
    }
    display_.CountText = engine_.digCountString();
    // Set after the length is shown, since the test above needs the old value; a closing click
    // makes the next one a first point.
    SetFirstPoint(Closing);
    if (mode == taArea && Closing)
        CalcAreaAndShow(true);
}

void TKroDigCtrlMachine::writeComment(double X, double Y, const QString& FontText, const QStringList& Lines)
{
    // The order is fixed: start point, font line, text lines, end mark. EditAnnotation counts on
    // the font at the start's index + 1 and the text from + 2.
    engine_.AddPoint(X, Y, daAnnotateStart);
    if (TKroPointList* l = list()) {
        l->Add(kFontPrefix + FontText);
        for (const QString& line : Lines)
            l->Add(kLinePrefix + line);
    }
    engine_.AddPoint(0, 0, daAnnotateEnd);
}

void TKroDigCtrlMachine::AddAnnotation(double X, double Y)
{
    Batch batch(*this);
    writeComment(X, Y, host_.AnnotationFontText(), host_.AnnotationLines());
    // The comment counts as a finished figure, so after the mode returns to the saved one the next
    // click starts a new figure instead of drawing a line from the comment.
    SetFirstPoint(true);
    SetLastDrawAction(daClose);
    SetTabletAction(savedTabletAction_);
    action(TKroTakeoffAction::Annotate).Checked = tabletAction_ == taAnnotate;
}

void TKroDigCtrlMachine::AnnounceArc()
{
    Batch batch(*this);
    if (tabletAction_ != taContLine && tabletAction_ != taArea && tabletAction_ != taHighlight)
        return;
    const TDrawAction last = engine_.LastDrawAction;
    // An arc continues an open figure, so it is refused when the next click would be a first
    // point, and also when an arc is already announced or half drawn.
    if (IsFirstPoint() || last == daArc2 || last == daArc0)
        return;
    SetLastDrawAction(daArc0);
}

void TKroDigCtrlMachine::AnnounceCircle()
{
    Batch batch(*this);
    if (tabletAction_ != taContLine && tabletAction_ != taArea && tabletAction_ != taHighlight)
        return;
    const TDrawAction last = engine_.LastDrawAction;
    // Unlike an arc, a circle stands alone: it can be announced only between figures, when the
    // last one is complete or the list is empty.
    if ((IsFigureEnd(last) || last == daPoint) && (pointCount() == 0 || IsFirstPoint()))
        SetLastDrawAction(daCircle0);
}

void TKroDigCtrlMachine::AnnounceRectangle()
{
    Batch batch(*this);
    if (tabletAction_ != taContLine && tabletAction_ != taArea && tabletAction_ != taHighlight)
        return;
    const TDrawAction last = engine_.LastDrawAction;
    // The same condition as for a circle, because a rectangle is a separate figure too.
    if ((IsFigureEnd(last) || last == daPoint) && (pointCount() == 0 || IsFirstPoint()))
        SetLastDrawAction(daRect0);
}

void TKroDigCtrlMachine::CloseAreaEndLine()
{
    Batch batch(*this);
    // Nothing is open, or a shape still lacks points; ending here would leave a partial shape in
    // the list.
    if (IsFirstPoint() || IsShapeInProgress(engine_.LastDrawAction))
        return;
    if (tabletAction_ == taArea) {
        // An area is closed by a repeated click on its first point. A continuous line, further
        // down, gets no extra point and is just marked as ended.
        AddTakeoffPoint(true, firstX_, firstY_);
    } else if (tabletAction_ == taHighlight) {
        AddTakeoffPoint(true, firstX_, firstY_);
        // Ending a highlight by command also leaves highlight mode. When Highlight itself is the
        // caller, endingHighlight_ is set and the call is left out, or the two methods would do
        // the switch twice.
        if (!endingHighlight_)
            Highlight();
        SetLastDrawAction(daClose);
    } else {
        SetLastDrawAction(daClose);
    }
    // Must come before the check: CheckTakeoffComplete can call this method, and it returns at
    // once only because the flag is now set.
    SetFirstPoint(true);
    if (!CheckTakeoffComplete().isEmpty())
        return;
    UpdateActionStates();
}

// Toggles highlight mode. The first use saves the current mode and enters highlighting, the second
// returns to the saved mode; either way an open figure is ended first.
void TKroDigCtrlMachine::Highlight()
{
    Batch batch(*this);
    struct Ending {
        bool& flag;
        explicit Ending(bool& f)
            : flag(f)
        {
            flag = true;
        }
        // Cleared in a destructor, so the flag also drops when CloseAreaEndLine throws.
        ~Ending() { flag = false; }
    };
    {
        Ending ending(endingHighlight_);
        CloseAreaEndLine();
    }
    // Set before the mode changes, because UpdateActionStates, run by SetTabletAction, keeps the
    // command enabled while it is checked.
    action(TKroTakeoffAction::Highlight).Checked = tabletAction_ != taHighlight;
    if (tabletAction_ == taHighlight) {
        SetTabletAction(savedTabletAction_);
    } else {
        savedTabletAction_ = tabletAction_;
        SetTabletAction(taHighlight);
        SetLastDrawAction(daNone);
    }
}

void TKroDigCtrlMachine::recompute(bool ShowAreaErrors)
{
    // The length goes first: it writes the last segment into the area field, which the area then
    // overwrites.
    CalcContLengthAndShow();
    if (tabletAction_ == taArea)
        CalcAreaAndShow(ShowAreaErrors);
}

void TKroDigCtrlMachine::DeleteLast()
{
    Batch batch(*this);
    // No clicks are taken while points are removed; the small object below switches the tablet on
    // again however the method is left.
    EnableTablet(false);
    struct Reenable {
        TKroDigCtrlMachine& m;
        ~Reenable() { m.EnableTablet(true); }
    } reenable { *this };

    TKroPointList* l = list();
    const int count = pointCount();
    switch (tabletAction_) {
    case taScale:
        if (count >= 1) {
            engine_.DeleteLast();
            SetFirstPoint(true);
        }
        break;
    case taCount:
        if (count >= 1)
            engine_.DeleteLast();
        break;
    case taContLine:
    case taArea:
        if (count > 1) {
            int cursor = count - 1;
            TDrawAction a = l->ActionAt(cursor);
            // Take move, line, line, close. The search runs back from index 2 to the move at 0 and
            // restores that point and its sign, then a becomes daMove. The last branch below
            // removes the close, and since the point before it is a line, the flag ends up false
            // and the figure is open again.
            if (a == daClose) {
                // Reopen the figure: its first point and its sign come back.
                int start = cursor - 1;
                while (start > 0 && l->ActionAt(start) != daMove && l->ActionAt(start) != daNegMove)
                    --start;
                if (start < 0)
                    start = 0;
                const TKroRealPoint p = l->ParsedLines()[std::size_t(start)].Point;
                setFirstPointXY(p.X, p.Y);
                SetFirstPoint(true);
                SetNegative(l->ActionAt(start) == daNegMove);
                cursor = start;
                a = l->ActionAt(cursor);
            }
            // The comparison relies on the enum's order: the values from daArc0 upwards leave the
            // list alone.
            if (a == daNone || a == daPoint || a >= daArc0) {
                // Nothing is deleted.
            } else if (a == daArc3 || a == daCircle2 || a == daCircle3 || a == daRect2 || a == daRect3) {
                engine_.DeleteLast();
                recompute(false);
                SetFirstPoint(false);
            } else {
                // If the point before ended a figure, the one being removed started the next, and
                // the following click has to start it again.
                const TDrawAction before = l->ActionAt(count - 2);
                SetFirstPoint(before == daClose || before == daCircle3 || before == daRect3);
                engine_.DeleteLast();
                recompute(false);
            }
        } else {
            engine_.DeleteLast();
            recompute(false);
            SetFirstPoint(true);
        }
        break;
    case taSecLine:
        if (count >= 1) {
            engine_.DeleteLast();
            CalcSecLengthAndShow();
            // When a move is now last, its line still lacks an end; otherwise the next click
            // starts a new line.
            SetFirstPoint(engine_.LastDrawAction != daMove && engine_.LastDrawAction != daNegMove);
        }
        break;
    default:
        break;
    }
    // Halves go to the even number: a count of 2.5 is shown as 2.
    display_.CountText = QString::number(roundHalfEven(engine_.digCount()));
    changed();
    engine_.Draw();
    // Run after the deletion, so that prompt and check marks describe the point that is now last.
    SetLastDrawAction(engine_.LastDrawAction);
    UpdateActionStates();
}

void TKroDigCtrlMachine::DeleteAll()
{
    Batch batch(*this);
    // Clearing is refused while a figure is open, so that a half-drawn figure has to be ended or
    // removed point by point.
    if (!display_.EditMenuEnabled || !IsFirstPoint() || isCircleOrRectStarted(engine_.LastDrawAction))
        return;
    display_.CountText = QStringLiteral("0");
    display_.LengthText = QStringLiteral("0.0");
    display_.AreaText = QStringLiteral("0.0");
    changed();
    engine_.DeleteAll();
    SetLastDrawAction(daNone);
    SetNegative(false);
    UpdateActionStates();
}

void TKroDigCtrlMachine::ToggleSelectObject()
{
    Batch batch(*this);
    // Points can be selected only when the open line or area is complete. OK ends it through
    // CloseAreaEndLine; another answer leaves everything as it was.
    if (isLineOrArea(tabletAction_) && !IsFigureEnd(engine_.LastDrawAction)) {
        const int answer = message(QStringLiteral("Complete Takeoff"),
            QStringLiteral("Selecting an object requires closing the current area or ending the current line. "
                           "Press OK to have Zorvex complete the current area or line.Press Cancel to complete "
                           "the current area or line manually."),
            mtConfirmation, mbOKCancel);
        if (answer != mrOk)
            return;
        CloseAreaEndLine();
    }
    engine_.SetShowPoints(!engine_.ShowPoints());
    action(TKroTakeoffAction::SelectObject).Checked = engine_.ShowPoints();
    UpdateActionStates();
}

// Derives the enabled and checked states from the engine's list, the last action, the mode and the
// first-point flag. It has to run after a change to one of these, or the menus keep showing the
// old state.
void TKroDigCtrlMachine::UpdateActionStates()
{
    Batch batch(*this);
    const TKroPointList* l = list();
    const int count = pointCount();
    const bool hasCell = engine_.SRC() != QStringLiteral("**");
    const bool selecting = engine_.ShowPoints();
    const TDrawAction last = engine_.LastDrawAction;
    const TTabletAction mode = tabletAction_;

    // Only a mode that is on is left: toggling one already off would turn it on, and its status
    // change would come back here.
    if (display_[TKroTakeoffAction::SelectObject].Checked && selecting && hasCell && count == 0) {
        // The list is empty, so there is nothing left to select. The toggle turns selection off
        // and runs this method again, which is why this call ends here.
        ToggleSelectObject();
        return;
    }
    TKroActionState& select = action(TKroTakeoffAction::SelectObject);
    select.Enabled = hasCell && l && count >= 1;
    select.Checked = engine_.ShowPoints();

    const TTabletAction kind = engine_.TabletAction();
    // For lines and areas this state is set by AddTakeoffPoint with each click; here it is worked
    // out for the other kinds, where only an open highlight can be ended.
    if (kind != taContLine && kind != taSecLine && kind != taArea) {
        action(TKroTakeoffAction::CloseArea_EndLine).Enabled
            = l && !selecting && (last == daHighlightStart || last == daHighlightLine);
    }
    action(TKroTakeoffAction::DeleteLast).Enabled = select.Enabled && !selecting;
    action(TKroTakeoffAction::Arc).Enabled
        = l && isLineOrArea(mode) && count > 0 && !IsFirstPoint() && !selecting && !isCircleOrRectStarted(last);
    // A circle or rectangle may start only between figures. The same value feeds commentOk below,
    // since a comment mustn't split a line or area either.
    const bool circle = l && isLineOrArea(mode) && !selecting && (IsFigureEnd(last) || count == 0);
    action(TKroTakeoffAction::Circle).Enabled = circle;
    action(TKroTakeoffAction::Rectangle).Enabled = circle;
    TKroActionState& negative = action(TKroTakeoffAction::Negative);
    negative.Enabled = l && display_.EditMenuEnabled && IsFirstPoint() && !isCircleOrRectStarted(last) && !selecting;
    negative.Checked = engine_.Negative;
    const bool commentOk = l && !selecting
        && (circle || mode == taAnnotate || (mode == taSecLine && IsFirstPoint())
            || (mode == taCount
                && (last == daNone || last == daPoint || last == daClose || last == daAnnotateStart
                    || last == daAnnotateEnd || last == daHighlightEnd)));
    action(TKroTakeoffAction::Annotate).Enabled = commentOk;
    TKroActionState& highlight = action(TKroTakeoffAction::Highlight);
    // While highlighting is on, the command stays enabled, as it is also the way to switch it off.
    highlight.Enabled = commentOk || highlight.Checked;

    const bool measuring = isMeasuring(mode);
    setToolbar(TKroTakeoffToolbar::Measurement, measuring);
    setToolbar(TKroTakeoffToolbar::Scale, measuring);
    setToolbar(TKroTakeoffToolbar::Style, measuring);
    setToolbar(TKroTakeoffToolbar::StyleSimple, measuring);
    setToolbar(TKroTakeoffToolbar::Rounding, mode >= taContLine && mode <= taArea);
}

// Returns an empty string when the run may end, else the complaint, which has already been shown
// to the user. It isn't a pure query: an open area with enough points is closed on the way.
QString TKroDigCtrlMachine::CheckTakeoffComplete()
{
    Batch batch(*this);
    if (!isLineOrArea(tabletAction_) || IsFirstPoint())
        return QString();
    QString complaint;
    const TDrawAction last = engine_.LastDrawAction;
    // A shape that lacks points can't be completed automatically, as the missing clicks decide its
    // form.
    if (IsShapeInProgress(last)) {
        QString shape;
        if (last == daArc2 || last == daArc0)
            shape = QStringLiteral("arc");
        else if (last == daCircle1 || last == daCircle2 || last == daNegCircle1 || last == daCircle0)
            shape = QStringLiteral("circle");
        else
            shape = QStringLiteral("rectangle");
        complaint = QStringLiteral("Complete the ") + shape + QStringLiteral(" before ending the takeoff.");
    } else if (tabletAction_ == taArea) {
        // Three points are the least that enclose an area. With three or more it is closed here;
        // with two or fewer the user is asked to go on.
        if (pointCount() > 2)
            CloseAreaEndLine();
        else
            complaint = QStringLiteral("Complete the area before ending the takeoff.");
    }
    if (!complaint.isEmpty()) {
        message(tabletAction_ == taArea ? QStringLiteral("Area Takeoff") : QStringLiteral("Line Takeoff"), complaint,
            mtWarning, mbOKOnly);
    }
    return complaint;
}

void TKroDigCtrlMachine::CloseOK()
{
    Batch batch(*this);
    // An unfinished shape or area keeps the window open; the complaint has been shown by then.
    if (!CheckTakeoffComplete().isEmpty())
        return;
    if (!btnBusy_)
        host_.SetModalResult(mrOk);
}

void TKroDigCtrlMachine::ExitCancel()
{
    if (!btnBusy_)
        host_.SetModalResult(mrCancel);
}

bool TKroDigCtrlMachine::TakeoffChanged() const
{
    // Compares the list with the copy StartFunction took just before the window opened. Runs that
    // don't measure, such as scale or print, report no change.
    return isMeasuring(runAction_) && (list() ? list()->Lines() : QStringList()) != runStartLines_;
}

void TKroDigCtrlMachine::Closing(int ModalResult)
{
    Batch batch(*this);
    int result = ModalResult;
    // Closing without a result or by abort counts as cancel, so FinishTakeoff below runs only for
    // an accepted result.
    if (result == mrNone || result == mrCancel || result == mrAbort)
        result = mrCancel;
    host_.SetModalResult(result);
    if (GetTabletOpen() && result != mrCancel)
        FinishTakeoff();
    host_.CloseStyleLegend();
    // Done last: FinishTakeoff above still runs under the mode of the run.
    SetTabletAction(taNone);
}

// Prepares the window for one run, shows it and returns its result. Cancelling the wrong-kind
// question returns mrCancel, and a nonzero code from ResetPointEntry is returned as it is; in both
// cases the window isn't shown.
int TKroDigCtrlMachine::StartFunction(const QString& sCaption, TTabletAction tAction)
{
    // A cell emptied to measure it anew gets its points back unless the run is accepted, so that
    // memory keeps agreeing with the text the host still holds.
    struct Restore {
        explicit Restore(TKroDigCtrlMachine& M)
            : m(M)
        {
        }
        TKroDigCtrlMachine& m;
        TKroPointList* list = nullptr;
        QStringList lines;
        TTabletAction kind = taNone;
        bool armed = false;
        bool accepted = false;
        ~Restore()
        {
            // Writes back only when this run emptied the cell, wasn't accepted, and the engine
            // still has the same list; after a move to another cell the saved lines would land in
            // the wrong place.
            if (!armed || accepted || m.engine_.CurrentList() != list || !list)
                return;
            list->Clear();
            for (const QString& line : lines)
                list->Add(line);
            m.engine_.SetTabletAction(kind);
            // The last action is taken from the restored lines, so drawing can go on where the old
            // takeoff ended.
            m.engine_.LastDrawAction = list->Count() > 0 ? list->ActionAt(list->Count() - 1) : daNone;
        }
    } restore(*this);

    int result = 0;
    {
        // The scope ends the batch before the modal call, so the host receives the prepared
        // display before the window runs.
        Batch batch(*this);
        const bool measuring = isMeasuring(tAction);
        engine_.AllCells = AllCells() && (measuring || tAction == taDisplay);

        // The field beside this label has two uses: the last segment for lines, the area
        // otherwise.
        display_.AreaLabel
            = tAction == taContLine || tAction == taSecLine ? QStringLiteral("Last:") : QStringLiteral("Area:");
        action(TKroTakeoffAction::ResumeDrawing).Enabled = measuring;
        setToolbar(TKroTakeoffToolbar::Rounding, tAction >= taContLine && tAction <= taArea);
        display_.Caption = sCaption;
        SetNegative(false);

        if (tAction != taNone && tAction != taScale && tAction != taPrint && tAction != taDisplay) {
            const TTabletAction kind = engine_.TabletAction();
            // A cell holds one kind of takeoff. Opening a count cell for an area, for example,
            // asks first; on Cancel the points are still untouched and the saved copy isn't armed.
            if (kind != taNone && kind != taDisplay && kind != tAction) {
                const QString text = QStringLiteral("This cell currently contains ") + TakeoffKindName(kind)
                    + QStringLiteral(" information. You are trying to digitize ") + TakeoffKindName(tAction)
                    + QStringLiteral(" information.\n\nPress OK to clear the current information and start "
                                     "digitizing. Press Cancel to save the current information and return to the "
                                     "workbook.");
                if (message(QStringLiteral("Invalid Cell"), text, mtWarning, mbOKCancel) != mrOk)
                    return mrCancel;
                // The copy has to be taken before DeleteAll empties the list.
                if (TKroPointList* l = list()) {
                    restore.list = l;
                    restore.lines = l->Lines();
                    restore.kind = kind;
                    restore.armed = true;
                }
                engine_.DeleteAll();
            }
        }

        SetTabletAction(tAction);
        display_.EditMenuEnabled = tAction >= taCount;
        if (!measuring) {
            display_.ScaleLabel.clear();
            display_.FactorLabel.clear();
            display_.InfoScalePanel.clear();
        }
        changed();
        host_.SetTakeoffVisible(tAction != taScale);

        bool finished = false;
        // These two modes measure nothing: the takeoff is finished, the texts are cleared and
        // point entry isn't reset.
        if (tAction == taNone || tAction == taPrint) {
            FinishTakeoff();
            host_.SetModalResult(mrNone);
            display_.CountText.clear();
            display_.LengthText.clear();
            display_.AreaText.clear();
            display_.ScaleLabel.clear();
            display_.FactorLabel.clear();
            finished = true;
        } else if (tAction == taScale) {
            // The list must start empty, because the second point in it ends the scale entry.
            if (TKroPointList* l = list())
                l->Clear();
        } else {
            engine_.SetTabletAction(tAction);
        }

        if (!finished) {
            display_.CountText = engine_.digCountString();
            display_.LengthText.clear();
            display_.AreaText.clear();
            // An empty list sets the totals back; a list with points is measured again, so that
            // old results from another cell don't stay on show.
            if (list() && pointCount() == 0) {
                if (tAction != taCount && tAction != taContLine)
                    engine_.SetdigLength(0);
                engine_.SetdigArea(0);
            } else if (list()) {
                ReCalculate(tAction);
            }
            const int reset = ResetPointEntry();
            if (reset != 0)
                return reset;
        }

        UpdateActionStates();
        host_.RestoreSettingsOnce();
        if (tAction != taNone && tAction != taPrint)
            EnableTablet(true);
    }
    runAction_ = tAction;
    // Taken after the cell may have been emptied, so TakeoffChanged sees just what happens in the
    // window.
    runStartLines_ = list() ? list()->Lines() : QStringList();
    result = host_.ShowTakeoffModal();
    // Any other result lets the destructor of restore bring the old points back.
    restore.accepted = result == mrOk;
    return result;
}

TKroDigCtrlMachine::TKroPopupState TKroDigCtrlMachine::PopupState()
{
    // Run first because it can turn selection off for an empty list, and the items below depend on
    // ShowPoints().
    UpdateActionStates();
    TKroPopupState s;
    if (tabletAction_ == taMovePoint || tabletAction_ == taEditObject) {
        s.TakeoffItemsVisible = false;
        s.SelectionItemsVisible = false;
        s.CancelOnly = true;
    } else {
        s.TakeoffItemsVisible = !engine_.ShowPoints();
        s.SelectionItemsVisible = engine_.ShowPoints();
    }
    if (engine_.ShowPoints()) {
        s.DeleteSelectedEnabled = engine_.PointSelected();
        // Comments are the one kind of object that can be moved.
        s.MoveEnabled = s.DeleteSelectedEnabled && isCommentLine(engine_.SelectedPointType());
        s.EditEnabled = s.DeleteSelectedEnabled;
    }
    s.NegativeAreaEnabled = tabletAction_ == taContLine || tabletAction_ == taSecLine || tabletAction_ == taArea;
    return s;
}

void TKroDigCtrlMachine::PopupMove()
{
    Batch batch(*this);
    savedTabletAction_ = tabletAction_;
    SetTabletAction(taMovePoint);
    engine_.ShowPointAction = taMovePoint;
    // Written directly, since PromptFor has no text for this mode.
    ShowStatusText(QStringLiteral("Select new point for annotation."));
    UpdateActionStates();
}

void TKroDigCtrlMachine::PopupCancel()
{
    Batch batch(*this);
    engine_.SetShowPoints(false);
    action(TKroTakeoffAction::SelectObject).Checked = false;
    host_.RepaintTakeoff();
    UpdateActionStates();
}

void TKroDigCtrlMachine::DeleteSelectedObject()
{
    Batch batch(*this);
    engine_.DeleteSelectedPoint();
    // Passes on the action that is last after the deletion, which updates the prompt and check
    // marks before the totals are worked out again.
    SetLastDrawAction(engine_.LastDrawAction);
    ReCalculate(tabletAction_);
    UpdateActionStates();
}

void TKroDigCtrlMachine::EditAnnotation()
{
    Batch batch(*this);
    savedTabletAction_ = tabletAction_;
    // The selection's index, type and position are read before selecting is switched off just
    // below.
    const int selected = engine_.SelectedPoint;
    const TDrawAction type = engine_.SelectedPointType();
    const TKroRealPoint at = engine_.SelectedPointXY();
    engine_.SetShowPoints(false);
    TKroPointList* l = list();
    if (l && selected >= 0 && selected + 1 < l->Count() && isCommentLine(type)) {
        const QString fontLine = l->Strings(selected + 1);
        const QString fontText = fontLine.startsWith(kFontPrefix) ? fontLine.mid(kFontPrefix.size()) : QString();
        QStringList lines;
        bool continues = true;
        // Collects the text lines behind the font line and stops at the first other action, or
        // when GetAnnotateLine clears continues.
        for (int i = selected + 2; continues && i < l->Count(); ++i) {
            if (l->ActionAt(i) != daAnnotateLine)
                break;
            lines << engine_.GetAnnotateLine(i, continues);
        }
        // The old comment is removed only when the edit is accepted. New lines go back at the same
        // position; with none, the comment is simply gone.
        if (host_.EditComment(fontText, lines)) {
            engine_.DeleteAnnotation(selected);
            const QStringList newLines = host_.AnnotationLines();
            if (!newLines.isEmpty())
                writeComment(at.X, at.Y, host_.AnnotationFontText(), newLines);
        }
    }
    SetTabletAction(savedTabletAction_);
    PopupCancel();
}

void TKroDigCtrlMachine::ReCalculate(TTabletAction tAction)
{
    Batch batch(*this);
    switch (tAction) {
    case taCount:
        engine_.CalcCount();
        break;
    case taContLine:
        CalcContLengthAndShow();
        break;
    case taSecLine:
        CalcSecLengthAndShow();
        break;
    case taArea:
        CalcContLengthAndShow();
        // Comes after the length, which writes the last segment into the same field.
        CalcAreaAndShow(true);
        break;
    default:
        break;
    }
    display_.CountText = engine_.digCountString();
    changed();
}

double TKroDigCtrlMachine::ReScale()
{
    Batch batch(*this);
    // Makes sure a list is loaded for the current cell before measuring, so this also works when
    // none has been opened yet.
    if (!engine_.CurrentList())
        engine_.ChangeSRC(engine_.SRC());
    const TTabletAction kind = engine_.TabletAction();
    ReCalculate(kind);
    // The result is the quantity of the cell's own kind, a count, a length or an area, whatever
    // mode the window is in.
    switch (kind) {
    case taCount:
        return engine_.digCount();
    case taContLine:
    case taSecLine:
        return engine_.digLength();
    case taArea:
        return engine_.digArea();
    default:
        return 0;
    }
}

int TKroDigCtrlMachine::CalcAreaAndShow(bool ShowErrors)
{
    const int result = engine_.CalcArea(ShowErrors);
    display_.AreaText = engine_.digAreaString();
    changed();
    return result;
}

void TKroDigCtrlMachine::CalcContLengthAndShow()
{
    engine_.CalcContLength();
    display_.CountText = engine_.digCountString();
    display_.LengthText = engine_.digLengthString();
    display_.AreaText = engine_.digSegmentString();
    changed();
}

void TKroDigCtrlMachine::CalcSecLengthAndShow()
{
    engine_.CalcSecLength();
    display_.CountText = engine_.digCountString();
    display_.LengthText = engine_.digLengthString();
    display_.AreaText = engine_.digSegmentString();
    changed();
}

void TKroDigCtrlMachine::ApplyRounding(int Code)
{
    Batch batch(*this);
    // While changes are inhibited, the choice neither reaches the engine nor starts a new
    // calculation.
    if (inhibitChanges_)
        return;
    engine_.SetRounding(Code);
    switch (tabletAction_) {
    case taContLine:
        CalcContLengthAndShow();
        break;
    case taSecLine:
        CalcSecLengthAndShow();
        break;
    case taArea:
        CalcContLengthAndShow();
        // Errors are suppressed here, so changing the rounding of an incomplete area brings up no
        // message.
        CalcAreaAndShow(false);
        break;
    default:
        break;
    }
}

void TKroDigCtrlMachine::ApplyRoundUp(bool Value)
{
    Batch batch(*this);
    if (inhibitChanges_)
        return;
    engine_.SetRoundUp(Value);
    switch (tabletAction_) {
    case taContLine:
    case taArea:
        CalcContLengthAndShow();
        break;
    case taSecLine:
        CalcSecLengthAndShow();
        break;
    default:
        break;
    }
}

double TKroDigCtrlMachine::RoundLength(double Value) const
{
    return RoundToStep(Value, engine_.GetUnits(), engine_.GetRounding(), engine_.GetRoundUp());
}

QString TKroDigCtrlMachine::ScaleLabelText(const QString& Scale, const QString& ScaleY, bool DualScale, int Units)
{
    // With scales "1/4" and "1/8", a dual scale and units 3 this gives "Scale: 1/4-1/8(English)".
    // Other unit numbers add nothing.
    QString text = QStringLiteral("Scale: ") + Scale;
    if (DualScale)
        text += u'-' + ScaleY;
    if (Units == 2)
        text += QStringLiteral("(Metric)");
    else if (Units == 3)
        text += QStringLiteral("(English)");
    return text;
}

QString TKroDigCtrlMachine::FactorLabelText(double Factor, double FactorY, bool DualScale)
{
    QString text = QStringLiteral("Factor: ") + formatFixedWidth(Factor, 10, 4);
    if (DualScale)
        text += u'-' + formatFixedWidth(FactorY, 10, 4);
    return text;
}

void TKroDigCtrlMachine::ShowScaleLabels()
{
    const bool dual = engine_.DualScale();
    display_.ScaleLabel = ScaleLabelText(engine_.GetScale(), engine_.YScale(), dual, engine_.GetUnits());
    display_.FactorLabel = FactorLabelText(engine_.GetFactor(), engine_.FactorY(), dual);
    // Joined from the two labels, so they must be set first.
    display_.InfoScalePanel = display_.ScaleLabel + QStringLiteral("  ") + display_.FactorLabel;
    changed();
}

void TKroDigCtrlMachine::PrepareTakeoffWindow()
{
    Batch batch(*this);
    if (tabletAction_ == taPrint)
        engine_.Preview();
    // Starts from "nothing drawn", so the prompt asks for a first point in the modes that have
    // one.
    SetLastDrawAction(daNone);
    endingHighlight_ = false;
    host_.RestoreSettingsOnce();
    action(TKroTakeoffAction::Highlight).Checked = false;
    engine_.SetShowPoints(false);
    // Comes after the highlight and selection marks are cleared, because it reads both.
    UpdateActionStates();
    ShowScaleLabels();
}

} // namespace zorvex
