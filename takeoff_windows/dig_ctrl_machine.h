#pragma once

#include "foundation/base_const.h"
#include "platform/core/win_color.h"
#include "takeoff_model/draw_action.h"

#include <QString>
#include <QStringList>

#include <array>

namespace zorvex {

class TKroAdvCustomDrawListVB;
class TKroPointList;

// The actions of the generic takeoff window whose state the mode machine sets.
enum class TKroTakeoffAction {
    CloseArea_EndLine,
    DeleteLast,
    DeleteAll,
    ResumeDrawing,
    Arc,
    Negative,
    Circle,
    Rectangle,
    Annotate,
    Highlight,
    SelectObject,
    ViewTakeoffAll,
    ViewTakeoffCurrent,
    Count
};

struct TKroActionState {
    bool Enabled = true;
    bool Checked = false;
};

// The toolbars whose controls are enabled by takeoff mode.
enum class TKroTakeoffToolbar { Measurement, Scale, Style, StyleSimple, Rounding, Snap, Count };

// What the window shows of the takeoff: the three result boxes and their labels, the "Current:"
// box, the scale and factor labels, the prompt and the status panels, the deduction colouring, and
// the state of the actions and toolbars.
struct TKroTakeoffDisplay {
    QString CountText = QStringLiteral("0");
    QString LengthText = QStringLiteral("0.0");
    QString AreaText = QStringLiteral("0.0");
    // "Area:", or "Last:" for lines (the third box then shows the last segment).
    QString AreaLabel = QStringLiteral("Area:");
    QString CurrentText = QStringLiteral("0.0");
    QString ScaleLabel;
    QString FactorLabel;
    // The takeoff status bar: 0 zoom, 1 snap, 2 rounding, 3 prompt.
    std::array<QString, 4> StatusPanels;
    // The third panel of the information status bar: scale and factor.
    QString InfoScalePanel;
    QString Caption;
    // The Length and Area labels show a deduction in red.
    bool LengthNegative = false;
    bool AreaNegative = false;
    // The Negative button is bound to Positive while a deduction is being entered.
    bool NegativeOn = false;
    bool EditMenuEnabled = false;
    std::array<TKroActionState, std::size_t(TKroTakeoffAction::Count)> Actions {};
    std::array<bool, std::size_t(TKroTakeoffToolbar::Count)> ToolbarsEnabled {};

    TKroActionState& operator[](TKroTakeoffAction a) { return Actions[std::size_t(a)]; }
    const TKroActionState& operator[](TKroTakeoffAction a) const { return Actions[std::size_t(a)]; }
    bool Toolbar(TKroTakeoffToolbar t) const { return ToolbarsEnabled[std::size_t(t)]; }
};

// What the mode machine asks of the window it drives.
class TKroDigCtrlHost {
public:
    virtual ~TKroDigCtrlHost() = default;
    // Shows a message box; the button pressed (1 OK, 2 Cancel, 6 Yes, 7 No).
    virtual int ShowMessage(const QString& Caption, const QString& Text, TMsgDlgType Type, TMsgDlgButtons Buttons,
        int HelpContext, TMsgDlgBtn DefaultButton)
        = 0;
    // The display or the action states changed.
    virtual void DisplayChanged() { }
    virtual int ModalResult() const = 0;
    // Ends the modal run with that result (0 keeps it running).
    virtual void SetModalResult(int Value) = 0;
    // Prepares the window and runs it modally; the modal result.
    virtual int ShowTakeoffModal() = 0;
    // Finishes the point entry once the click that completed it has been handled.
    virtual void PostFinishEntry() = 0;
    // The comment the comment dialog holds: its font as font text, and its lines.
    virtual QString AnnotationFontText() { return QString(); }
    virtual QStringList AnnotationLines() { return QStringList(); }
    // Runs the comment dialog filled with that font and text; true on OK (the new comment is then
    // read through AnnotationFontText and AnnotationLines).
    virtual bool EditComment(const QString& /*FontText*/, const QStringList& /*Lines*/) { return false; }
    // Restores the window's settings unless that has happened already.
    virtual void RestoreSettingsOnce() { }
    virtual void CloseStyleLegend() { }
    virtual void RepaintTakeoff() { }
    // The control the takeoff is painted on is hidden while the scale is set.
    virtual void SetTakeoffVisible(bool /*Visible*/) { }
};

// The mode machine of the generic takeoff window: it turns clicks into the point lines of the
// current cell with their draw actions (figures, arcs, circles, rectangles, deductions, comments,
// highlights), closes and deletes, recalculates and shows the quantities, enables and checks the
// actions, and says what ends a takeoff run. It works on the engine and on a window through
// TKroDigCtrlHost and knows nothing of widgets.
class TKroDigCtrlMachine {
public:
    TKroDigCtrlMachine(TKroAdvCustomDrawListVB& Engine, TKroDigCtrlHost& Host);
    virtual ~TKroDigCtrlMachine();
    TKroDigCtrlMachine(const TKroDigCtrlMachine&) = delete;
    TKroDigCtrlMachine& operator=(const TKroDigCtrlMachine&) = delete;

    TKroAdvCustomDrawListVB& Engine() const { return engine_; }
    TKroDigCtrlHost& Host() const { return host_; }
    const TKroTakeoffDisplay& Display() const { return display_; }
    TKroTakeoffDisplay& Display() { return display_; }

    // The window's mode. The setter runs UpdateActionStates, then lets the engine draw its print
    // preview (taPrint) or redraw (other modes but taNone).
    TTabletAction TabletAction() const { return tabletAction_; }
    virtual void SetTabletAction(TTabletAction Value);
    TTabletAction SavedTabletAction() const { return savedTabletAction_; }

    // The next click starts a new figure.
    virtual bool IsFirstPoint() const { return firstPoint_; }
    virtual void SetFirstPoint(bool Value) { firstPoint_ = Value; }
    virtual bool GetTabletOpen() const { return tabletOpen_; }
    virtual void SetTabletOpen(bool Value);
    virtual TButtonAction GetLastButtonAction() const { return ba_NoAction; }
    virtual void SetLastButtonAction(TButtonAction /*Value*/) { }
    // The first point of the open figure: where an area or highlight is closed.
    TKroRealPoint FirstPointXY() const { return { firstX_, firstY_ }; }

    // Guard of the handlers against re-entry (OK and Cancel are ignored while it is set).
    bool Busy() const { return btnBusy_; }
    void SetBusy(bool Value) { btnBusy_ = Value; }
    // Change events of the style and rounding controls are ignored while set.
    bool InhibitChanges() const { return inhibitChanges_; }
    void SetInhibitChanges(bool Value) { inhibitChanges_ = Value; }

    // Runs the window in a mode: the answer of the modal run, 2 when the user keeps a cell of
    // another kind, or what ResetPointEntry answered when not 0.
    virtual int StartFunction(const QString& sCaption, TTabletAction tAction);
    // The engine shows the takeoffs of all cells (View All) or of the current cell.
    virtual void SetAllCells(bool Value);
    bool AllCells() const;

    // Point entry.
    virtual void AddTakeoffPoint(bool Closing, double X, double Y);
    virtual void SetLastDrawAction(TDrawAction Value);
    virtual void SetNegative(bool Value);
    virtual void AddAnnotation(double X, double Y);
    virtual void UpdateActionStates();
    virtual void ToggleSelectObject();
    virtual int ResetPointEntry() { return 0; }
    virtual void FinishTakeoff() { }
    virtual bool OpenTabletContext() { return true; }
    virtual int EnableTablet(bool /*Value*/) { return 0; }
    virtual void ShowStatusText(const QString& Text);
    virtual void MoveSelectedPoint(const TKroRealPoint& /*P*/) { }
    void AddCountPoint(double X, double Y);
    void AddNegCountPoint(double X, double Y);
    void AddMovePoint(double X, double Y);
    void AddNegMovePoint(double X, double Y);
    void AddLinePoint(double X, double Y);
    void AddClosePoint(double X, double Y);

    // The prompt of a draw action in a mode; empty where the mode shows none.
    static QString PromptFor(TTabletAction Mode, TDrawAction Value);
    // The takeoff kind as the "Invalid Cell" warning names it.
    static QString TakeoffKindName(TTabletAction Kind);

    // The actions.
    virtual void CloseAreaEndLine();
    void Highlight();
    void AnnounceArc();
    void AnnounceCircle();
    void AnnounceRectangle();
    virtual void DeleteLast();
    virtual void DeleteAll();
    // Close (OK): a complaint keeps the window open; otherwise, unless a handler is busy, the modal
    // result becomes 1. Exit (Cancel): 2 unless a handler is busy.
    virtual void CloseOK();
    virtual void ExitCancel();
    // The complaint about an incomplete takeoff, shown as a warning; empty when complete (an area
    // of more than two points is closed on the way).
    QString CheckTakeoffComplete();
    // What closing the window by any means does with the modal result: none (the close box), 2 and 3
    // become 2; point entry still open finishes the takeoff (which may set the result); the mode
    // becomes taNone. The window then ends with Host().ModalResult().
    virtual void Closing(int ModalResult);
    // The window's close box, before Closing: true when the window may close as cancelled. Here
    // it always may.
    virtual bool CloseBox() { return true; }
    // Whether a measuring run has changed the cell's points since its window came up.
    bool TakeoffChanged() const;

    // The drawing popup.
    struct TKroPopupState {
        // Items up to and including Select Object; those after it (Edit, Move, Delete Selected
        // Object, Cancel); and only the items from "Cancel" on.
        bool TakeoffItemsVisible = true;
        bool SelectionItemsVisible = false;
        bool CancelOnly = false;
        bool DeleteSelectedEnabled = false;
        bool MoveEnabled = false;
        bool EditEnabled = false;
        bool NegativeAreaEnabled = false;
    };
    TKroPopupState PopupState();
    void PopupMove();
    void PopupCancel();
    virtual void DeleteSelectedObject();
    void EditAnnotation();

    // Results and displays.
    void ReCalculate(TTabletAction tAction);
    double ReScale();
    int CalcAreaAndShow(bool ShowErrors);
    void CalcContLengthAndShow();
    void CalcSecLengthAndShow();
    void ShowLineLength(int Index, bool Negative);
    // Rounding: the engine's code and Round Up flag, then the results again.
    void ApplyRounding(int Code);
    void ApplyRoundUp(bool Value);
    double RoundLength(double Value) const;
    // The scale and factor labels and the information panel of the engine's current scale.
    void ShowScaleLabels();
    static QString ScaleLabelText(const QString& Scale, const QString& ScaleY, bool DualScale, int Units);
    static QString FactorLabelText(double Factor, double FactorY, bool DualScale);

    // What runs before every modal show: the prompt, select mode off, the action states and the
    // scale labels.
    virtual void PrepareTakeoffWindow();

protected:
    // Collects display changes and tells the host once, when the outermost operation ends.
    class Batch {
    public:
        explicit Batch(TKroDigCtrlMachine& M);
        ~Batch();
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;

    private:
        TKroDigCtrlMachine& m_;
    };
    void changed() { dirty_ = true; }
    // Flushes the display before a message box.
    int message(const QString& Caption, const QString& Text, TMsgDlgType Type, TMsgDlgButtons Buttons,
        TMsgDlgBtn DefaultButton = mbOK);
    TKroPointList* list() const;
    int pointCount() const;
    TKroActionState& action(TKroTakeoffAction a)
    {
        changed();
        return display_[a];
    }
    void setToolbar(TKroTakeoffToolbar t, bool Enabled)
    {
        changed();
        display_.ToolbarsEnabled[std::size_t(t)] = Enabled;
    }
    // The window's mode itself, without the setter's work.
    void storeTabletAction(TTabletAction Value) { tabletAction_ = Value; }
    void setSavedTabletAction(TTabletAction Value) { savedTabletAction_ = Value; }
    void setFirstPointXY(double X, double Y)
    {
        firstX_ = X;
        firstY_ = Y;
    }
    void writeComment(double X, double Y, const QString& FontText, const QStringList& Lines);

private:
    void recompute(bool ShowAreaErrors);

    TKroAdvCustomDrawListVB& engine_;
    TKroDigCtrlHost& host_;
    TKroTakeoffDisplay display_;
    double firstX_ = 0;
    double firstY_ = 0;
    bool tabletOpen_ = false;
    bool btnBusy_ = false;
    bool endingHighlight_ = false;
    bool inhibitChanges_ = false;
    bool firstPoint_ = true;
    TTabletAction tabletAction_ = taNone;
    TTabletAction savedTabletAction_ = taNone;
    // The run's kind and its cell's points as its window came up.
    TTabletAction runAction_ = taNone;
    QStringList runStartLines_;
    int batchDepth_ = 0;
    bool dirty_ = false;
};

// Shape actions: E ends a figure, P is a shape still waiting for its points.
bool IsFigureEnd(TDrawAction Action);
bool IsShapeInProgress(TDrawAction Action);

} // namespace zorvex
