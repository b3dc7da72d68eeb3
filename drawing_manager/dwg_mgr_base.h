/*
 * Declares the abstract dialog class behind a two-page manager window and holds the widgets,
 * actions, settings accessors and state that its derived class shares. Data about drawings goes
 * through pure virtual functions, addressed by a drawing number and carried as a string, so this
 * class never needs to know how it is stored. User commands run through actions whose handlers
 * first give way to context-help mode. Callers outside the dialog hook in through callback
 * members, and message boxes can be redirected the same way. The drawing list and its rules are
 * owned here and handed out by reference.
 */
#pragma once

#include "drawing_manager/dwg_mgr_list_rules.h"
#include "foundation/base_const.h"
#include "foundation/shortcut_text.h"

#include <QColor>
#include <QDialog>

#include <functional>
#include <memory>
#include <vector>

// Forward declarations are enough because these classes appear below only as pointers. A source
// file that calls into one of them must include its Qt header itself.
class QAction;
class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QRadioButton;
class QTabWidget;
class QToolBar;
class QToolButton;
class QWidget;
class QHBoxLayout;

namespace zorvex {

class TAdvFormStyler;
class TAdvShortcutEditorDlg;
class TFormPosSaver;
class TKroAdvMessageDlg;
class TKroAdvRoundingCombo;
class TKroSaver;

using TOnScaleDrawingEvent = std::function<void(int Units, TSender Sender)>;
using TOnGetShortcutEvent = std::function<void(const QString& AName, int& AShortcut, TSender Sender)>;

// The modal "Project/Drawing Manager": the Project page (report captions, initial drawing settings),
// the Drawings page's shell and toolbars, the actions with their shortcuts and help topics, the
// Setup menu, context help and the saved settings. Only the derived TdlgAdvDwgMgr_OS is created.
class TdlgAdvDwgMgr_Base : public QDialog {
    Q_OBJECT
public:
    // While this constructor runs, the derived object does not exist yet. A virtual call made from
    // it reaches this class's version, not the override, and calling a pure virtual such as
    // FillDrawingList at that point is undefined behaviour.
    explicit TdlgAdvDwgMgr_Base(QWidget* parent = nullptr);
    // Keep the definition out of the header: the unique_ptr members for the shortcut editor and
    // message dialog point to types only declared here, and deleting them needs the complete
    // types.
    ~TdlgAdvDwgMgr_Base() override;

    // Project page
    QTabWidget* pager = nullptr;
    // The widget pointers start null, so nothing may dereference them before the page that
    // contains them has been built.
    QWidget* tsProject = nullptr;
    QWidget* tsDrawings = nullptr;
    QToolButton* btnFile = nullptr;
    QWidget* pnlProjectToolbars = nullptr;
    QWidget* pnlDrawingToolbars = nullptr;
    QToolBar* atbSetup = nullptr;
    QToolBar* atbFinish = nullptr;
    QToolBar* atbHidden = nullptr;
    QToolBar* atbDrawing = nullptr;
    QGroupBox* gbReports = nullptr;
    QGroupBox* gbInitial = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    QLineEdit* Edit1 = nullptr;
    QLineEdit* Edit2 = nullptr;
    QLineEdit* Edit3 = nullptr;
    QLineEdit* Edit4 = nullptr;
    QLineEdit* Edit5 = nullptr;
    QLineEdit* Edit6 = nullptr;
    QCheckBox* cbShowReportTitle = nullptr;
    QGroupBox* rgUnits = nullptr;
    // A QGroupBox only draws a frame and title. The QButtonGroup beside it tracks which button is
    // checked and gives each an id, which is why such a choice needs both pointers.
    QButtonGroup* bgUnits = nullptr;
    QCheckBox* cbUseDualScales = nullptr;
    QGroupBox* rgDualScales = nullptr;
    QButtonGroup* bgDualScales = nullptr;
    QGroupBox* gbRounding = nullptr;
    TKroAdvRoundingCombo* cmbRounding = nullptr;
    QCheckBox* cbRoundUp = nullptr;
    QMenu* mnuSetup = nullptr;
    QMenu* mnuTabDisplay = nullptr;
    QMenu* mnuFile = nullptr;
    QAction* mnuReset = nullptr;
    QAction* mnuSetToTakeoff = nullptr;
    QAction* mnuEditShortcuts = nullptr;
    std::vector<QAction*> mnuTabItems;

    // Actions of both forms, in the order of the action list.
    QAction* actDeleteAll = nullptr;
    QAction* actUndeleteAll = nullptr;
    QAction* actOK = nullptr;
    QAction* actCancel = nullptr;
    QAction* actScaleDrawing = nullptr;
    QAction* actHelp = nullptr;
    QAction* actDefault = nullptr;
    QAction* actFitInWindow = nullptr;
    QAction* actAddComment = nullptr;
    QAction* actOpenDrawing = nullptr;
    QAction* actEditObject = nullptr;
    QAction* actDeleteObject = nullptr;
    QAction* actSelectObject = nullptr;
    QAction* actClose = nullptr;
    QAction* actCancelAnnotation = nullptr;
    QAction* actAddHighlight = nullptr;
    QAction* actAddArrow = nullptr;
    QAction* actAddHighlightPolygon = nullptr;
    QAction* actAddHighlightCircleCR = nullptr;
    QAction* actAddHighlightCircle3Pt = nullptr;
    QAction* actAddHighlightRectangle = nullptr;
    QAction* actDrawingInfo = nullptr;
    QAction* actRotateDrawing = nullptr;
    QAction* actMoveObject = nullptr;
    QAction* actShowLayers = nullptr;
    QAction* actLayers = nullptr;
    QAction* actZoomSel = nullptr;
    QAction* actZoomInOut = nullptr;
    QAction* actPan = nullptr;
    QAction* actScrollBars = nullptr;
    QAction* actHideEmpty = nullptr;
    QAction* actShowHidden = nullptr;
    QAction* actCADShowHatches = nullptr;
    // Returns the live list by reference, so it is valid only as long as the dialog. The list
    // can't be changed through it, but the actions it points to can.
    const QList<QAction*>& ActionList() const { return actions_; }
    // Static, so it can be asked about an action without having a dialog at hand.
    static int ActionHelp(const QAction* Action);
    static int ActionTag(const QAction* Action);

    TFormPosSaver* FormPosSaver1 = nullptr;
    TAdvFormStyler* FormStyler = nullptr;
    // Owned by the dialog and null until one is assigned, unlike the raw pointers above, which
    // delete nothing by themselves.
    std::unique_ptr<TAdvShortcutEditorDlg> ShortcutEditor;
    std::unique_ptr<TKroAdvMessageDlg> MessageDlg;

    // Events
    TOnScaleDrawingEvent OnScaleDrawing;
    TNotifyEvent OnGetDefaults;
    // The handler answers by overwriting AShortcut; if it leaves it alone, the caller's value
    // stands. An empty std::function throws std::bad_function_call when called, so test it first.
    TOnGetShortcutEvent OnGetShortcut;
    TOnVisibleToAbsoluteEvent OnVisibleToAbsolute;
    TOnVisibleToAbsoluteEvent OnAbsoluteToVisible;

    // Answers the form's message boxes; tests put their own in its place.
    using TMessageFunction = std::function<int(const QString& Caption, const QString& Text, TMsgDlgType Type,
        TMsgDlgButtons Buttons, int HelpContext, TMsgDlgBtn DefaultButton)>;
    TMessageFunction MessageFunction;
    // Takes the same arguments in the same order as TMessageFunction, so keep the two signatures
    // in step.
    int ShowMessage(const QString& Caption, const QString& Text, TMsgDlgType Type, TMsgDlgButtons Buttons,
        int HelpContext, TMsgDlgBtn DefaultButton);

    // Settings
    virtual QString INIFile() const;
    virtual void SetINIFile(const QString& Value);
    virtual QString INISection() const;
    virtual void SetINISection(const QString& Value);
    virtual QString RegKey() const;
    virtual void SetRegKey(const QString& Value);
    virtual bool UseINI() const;
    virtual void SetUseINI(bool Value);
    QString HelpFile() const { return helpFile_; }
    void SetHelpFile(const QString& Value) { helpFile_ = Value; }

    // Project page
    QString Job() const;
    void SetJob(const QString& Value);
    QString Location() const;
    void SetLocation(const QString& Value);
    QString Measurement() const;
    void SetMeasurement(const QString& Value);
    QString PrintCaption1() const;
    void SetPrintCaption1(const QString& Value);
    QString PrintCaption2() const;
    void SetPrintCaption2(const QString& Value);
    QString PrintCaption3() const;
    void SetPrintCaption3(const QString& Value);
    bool ShowReportTitleDialog() const;
    void SetShowReportTitleDialog(bool Value);
    int DefaultUnits() const;
    void SetDefaultUnits(int Value);
    int DefaultLengthRounding() const;
    void SetDefaultLengthRounding(int Value);
    bool DefaultRoundUp() const;
    void SetDefaultRoundUp(bool Value);
    bool DualScale() const;
    void SetDualScale(bool Value);
    bool UseDualScaleDefault() const;
    void SetUseDualScaleDefault(bool Value);
    bool DualScaleDefault() const;
    void SetDualScaleDefault(bool Value);
    int VisibleTab() const;
    // Only records the number: it neither switches the page nor checks the range.
    void SetVisibleTab(int Value) { lastTab_ = Value; }
    int DefaultTab() const { return defaultTab_; }
    void SetDefaultTab(int Value) { defaultTab_ = Value; }
    int DrawingIndex() const { return drawingIndex_; }
    // Stores the index without a range check. An override that doesn't call this version must
    // update drawingIndex_ itself.
    virtual void SetDrawingIndex(int Value) { drawingIndex_ = Value; }
    bool DrawingDualScale() const;
    // Dereferences the owning pointer, so the list must already exist. Although the method is
    // const, the caller gets a list it can modify.
    TKroDrawingListOS& DrawingList() const { return *drawingList_; }
    TKroDwgMgrListRules& ListRules() const { return *rules_; }
    bool EmptyCell() const { return emptyCell_; }
    void SetEmptyCell(bool Value) { emptyCell_ = Value; }
    int HelpContextProject() const { return helpContextProject_; }
    void SetHelpContextProject(int Value) { helpContextProject_ = Value; }
    int HelpContextDrawing() const { return helpContextDrawing_; }
    void SetHelpContextDrawing(int Value) { helpContextDrawing_ = Value; }
    TColor SelectionColor() const { return selectionColor_; }
    virtual void SetSelectionColor(TColor Value) { selectionColor_ = Value; }
    int Style() const;
    void SetStyle(int Value);
    // The page captions, the "File" button and the toolbars' colours for a style.
    virtual void ApplyStyleLook(int AStyle);
    QColor FileButtonColor() const { return fileColor_; }
    int LastDrawing() const { return lastDrawing_; }
    int CurrentDPI() const { return currentDPI_; }
    int LastDPI() const { return lastDPI_; }

    // The caller's contract
    virtual QString getDrawingInfo(int DrawingNo) const = 0;
    // Together with getDrawingInfo, Clear, FillDrawingList and ShowSelectedDrawing, this must be
    // implemented before a derived class can be created.
    virtual void setDrawingInfo(int DrawingNo, const QString& Value) = 0;
    virtual void Clear() = 0;
    int GetCellCount(int DrawingNo) const;
    void SetCellCount(int DrawingNo, int Value);
    void SetDialogCaption(const QString& NewCaption) { setWindowTitle(NewCaption); }

    virtual void FillDrawingList() = 0;
    virtual void ShowSelectedDrawing(bool Reload) = 0;
    virtual void EnableDrawingControls(bool Enabled);
    // In context-help mode opens the topic and leaves the mode (true); otherwise false.
    virtual bool ShowContextHelp(int HelpContext);
    virtual void ArrangeDrawingToolbars();
    virtual void ArrangeProjectToolbars();

    bool HelpMode() const { return helpMode_; }
    void SetHelpMode(bool Value);

    // "Set to Takeoff Window": takes the takeoff window's shortcuts.
    virtual void SetToTakeoffWindow();
    // Gives Action the shortcut Value after taking it from every other action.
    void AssignShortcut(QAction* Action, TShortCut Value);

    // QDialog's accept() and reject() both end here, and Escape leads to reject(), so one override
    // sees the dialog finish either way. The result r tells them apart: 1 is accepted, 0 is
    // rejected.
    void done(int r) override;

protected:
    QAction* makeAction(const char* Name, const QString& Caption, const QString& Category,
        const QKeySequence& Shortcut, const QString& Hint, int Help, int Tag, bool Enabled);
    // Runs Handler unless context-help mode opens the action's topic instead.
    void bindAction(QAction* Action, std::function<void()> Handler);
    // Undoes a click on a check box made in help mode; true when it did.
    bool helpClick(QCheckBox* Box, int HelpContext);
    // Qt can deliver this event more than once, for example after the window was hidden and shown
    // again, so work meant for the first showing needs a guard.
    void showEvent(QShowEvent* event) override;
    virtual void RestoreSettings(TKroSaver* Sender);
    // Counterpart of RestoreSettings: a value written here comes back only if that method reads it
    // under the same name.
    virtual void SaveSettings(TKroSaver* Sender);
    virtual void PageChanged(int Index);
    // An empty hook, so an override has no base version to call.
    virtual void OnFormShown() { }
    // Stores the work of the shown drawing before the window closes.
    virtual void StoreShownDrawing() { }

    // The Drawings page's toolbar rows.
    QHBoxLayout* drawingBars1_ = nullptr;
    QHBoxLayout* drawingBars2_ = nullptr;
    QHBoxLayout* drawingBars3_ = nullptr;
    std::unique_ptr<TKroDrawingListOS> drawingList_;
    // Members are destroyed in reverse order, so the rules go before the list above. Both are gone
    // before the QDialog base deletes its child widgets, so nothing triggered by that deletion may
    // use them.
    std::unique_ptr<TKroDwgMgrListRules> rules_;
    bool ignoreLBChange_ = false;
    int drawingIndex_ = -1;
    // Like drawingIndex_, starts at -1, which can't be mistaken for the first entry, 0.
    int lastDrawing_ = -1;
    int unitsIndex_ = 0;
    int dualScaleIndex_ = 0;
    int units_DwgIndex_ = 0;
    // Starts true, unlike the other flags, so it is already set when the constructor body begins.
    bool loading_ = true;

private:
    void buildActions();
    void buildProjectPage();
    void buildDrawingsShell();
    void buildSetupMenu();
    void reloadProjectRounding(int Units);

    QList<QAction*> actions_;
    // Holds the key sequences by value, so a later change to an action's shortcut leaves these
    // entries as they were.
    std::vector<std::pair<QAction*, QKeySequence>> designShortcuts_;
    QString helpFile_;
    int helpContextProject_ = 0;
    int helpContextDrawing_ = 0;
    int defaultTab_ = 0;
    int lastTab_ = 0;
    int lastDPI_ = 96;
    // Equal to lastDPI_ at the start, so scaling by their ratio gives 96 / 96 = 1 until one of
    // them changes.
    int currentDPI_ = 96;
    TColor selectionColor_ = 0xFF0000;
    // Red, green and blue in that order, the same colour as hex 0072C6.
    QColor fileColor_{ 0, 114, 198 };
    bool emptyCell_ = false;
    bool helpMode_ = false;
    bool shownOnce_ = false;
};

} // namespace zorvex
