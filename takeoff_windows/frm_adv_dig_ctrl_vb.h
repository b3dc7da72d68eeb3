#pragma once

#include "foundation/adv_base_dialog.h"
#include "foundation/adv_color_lookup.h"
#include "foundation/adv_combo_box.h"
#include "foundation/adv_edit.h"
#include "foundation/adv_label.h"
#include "foundation/adv_message_dialog.h"
#include "foundation/adv_tree_combo.h"
#include "foundation/dlg_adv_shortcut_editor.h"
#include "foundation/pos_saver.h"
#include "foundation/rounding_combo.h"
#include "foundation/select_color_dlg.h"
#include "takeoff_model/adv_annotate_dlg.h"
#include "takeoff_model/adv_custom_draw_list_vb.h"
#include "takeoff_model/adv_fill_style.h"
#include "takeoff_model/adv_fill_style_lookup.h"
#include "takeoff_model/adv_style_legend_dlg.h"
#include "takeoff_model/adv_style_palette.h"
#include "takeoff_model/adv_style_set.h"
#include "takeoff_model/style_example.h"
#include "takeoff_windows/dig_ctrl_machine.h"
#include "takeoff_windows/takeoff_settings.h"

#include <QAction>
#include <QActionGroup>
#include <QDialog>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include <exception>
#include <initializer_list>
#include <map>
#include <memory>
#include <vector>

namespace zorvex {

// A status bar of fixed panels whose widths the owner sets.
class TKroStatusPanels : public QWidget {
    Q_OBJECT
public:
    TKroStatusPanels(int Count, QWidget* parent = nullptr);
    int Count() const { return int(panels_.size()); }
    QLabel* Panel(int Index) const { return panels_[std::size_t(Index)]; }
    QString Text(int Index) const { return Panel(Index)->text(); }
    void SetText(int Index, const QString& Text) { Panel(Index)->setText(Text); }
    // The width of a panel but the last, which takes the rest of the bar.
    void SetWidth(int Index, int Width);
    int Width(int Index) const;
    std::function<void(TKroStatusPanels* Sender)> OnResize;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void relayout();

    std::vector<QLabel*> panels_;
    std::vector<int> widths_;
};

// The generic takeoff window ("Digitizer Control"): a modal window around a measuring engine with
// the result boxes, the takeoff and style toolbars, the menus, two status bars and the style
// palette. Its mode machine turns points into takeoff lines; the on-screen window derived from it
// supplies the drawing, the viewer and the mouse. Run by StartFunction, hidden between runs.
class TfrmAdvDigCtrl_VB : public QDialog, public TKroDigCtrlHost {
    Q_OBJECT
public:
    ~TfrmAdvDigCtrl_VB() override;

    // The window's parts, named as the actions, toolbars and controls they stand for.
    QMainWindow* frmMain = nullptr;
    QToolBar* atbMeasurement = nullptr;
    QToolBar* atbFinish = nullptr;
    QToolBar* atbTakeoff = nullptr;
    QToolBar* atbStyle = nullptr;
    QToolBar* atbRounding = nullptr;
    QToolBar* atbScale = nullptr;
    QToolBar* atbStyle_Simple = nullptr;
    QToolBar* atbMenu = nullptr;
    QToolBar* atbView = nullptr;
    TKroAdvLabel* lblCount = nullptr;
    TKroAdvNegLabel* lblLength = nullptr;
    TKroAdvNegLabel* lblArea = nullptr;
    TKroAdvEdit* Edit1 = nullptr;
    TKroAdvEdit* Edit2 = nullptr;
    TKroAdvEdit* Edit3 = nullptr;
    TKroAdvLabel* Label4 = nullptr;
    TKroAdvLabel* Label3 = nullptr;
    TKroAdvRoundingCombo* cmbRounding = nullptr;
    TKroAdvOfficeCheckBox* cbRoundUp = nullptr;
    TKroStyleExample* KroStyleExample1 = nullptr;
    TKroAdvTreeCombo* cmbStyle = nullptr;
    TKroAdvColorLookup* ColorBox1 = nullptr;
    TKroAdvComboBox* cmbPointStyle = nullptr;
    TKroAdvComboBox* cmbLineStyle = nullptr;
    TKroAdvSpinEdit* seWidth = nullptr;
    TKroAdvFillStyleLookup* FillStyleDisplay1 = nullptr;
    QToolButton* btnFile = nullptr;
    TKroStatusPanels* sbInfo = nullptr;
    TKroStatusPanels* sbDigitizer = nullptr;
    QWidget* pnlMain = nullptr;
    QWidget* pnlTakeoff = nullptr;
    QToolButton* pnlStylePaletteDock = nullptr;
    QWidget* pnlStylePalette = nullptr;
    QToolButton* btnHidePalette = nullptr;
    TKroADVStylePalette* StylePalette = nullptr;
    QTimer* timAutoHide = nullptr;

    QAction* actCloseArea_EndLine = nullptr;
    QAction* actDeleteLast = nullptr;
    QAction* actDeleteAll = nullptr;
    QAction* actResumeDrawing = nullptr;
    QAction* actArc = nullptr;
    QAction* actNegative = nullptr;
    QAction* actPositive = nullptr;
    QAction* actCircle = nullptr;
    QAction* actRectangle = nullptr;
    QAction* actClose = nullptr;
    QAction* actCancel = nullptr;
    QAction* actAnnotate = nullptr;
    QAction* actHighlight = nullptr;
    QAction* actChangeStyles = nullptr;
    QAction* actStyleShowPalette = nullptr;
    QAction* actStyleHidePalette = nullptr;
    QAction* actStyleAutohidePalette = nullptr;
    QAction* actStopTakeoff = nullptr;
    QAction* actSelectObject = nullptr;
    QAction* actTOHelp = nullptr;
    QAction* actViewTakeoffAll = nullptr;
    QAction* actViewTakeoffCurrent = nullptr;
    QAction* actTOEdit = nullptr;
    QAction* actToDelSelObj = nullptr;
    // The action list, in design order (the shortcut editor's and the shortcut settings' list).
    QList<QAction*> alMain;

    QMenu* apmMain = nullptr;
    QMenu* apmFile = nullptr;
    QMenu* mnuEdit = nullptr;
    QMenu* mnuView = nullptr;
    QMenu* mnuViewTakeoff = nullptr;
    QMenu* mnuOptions = nullptr;
    QMenu* mnuLengthRounding = nullptr;
    QList<QAction*> mnuRoundingItems;
    QAction* mnuRoundUp = nullptr;
    QAction* mnuEditShortcuts = nullptr;
    QAction* mnuSelectionColor = nullptr;
    QMenu* mnuStyle = nullptr;
    QAction* mnuStyleLegend = nullptr;
    QMenu* mnuStyleSimple = nullptr;
    QMenu* mnuHelp = nullptr;
    QAction* mnu1200x900 = nullptr;
    QMenu* popView = nullptr;
    QAction* popMove = nullptr;
    QAction* popCancel = nullptr;

    TFormPosSaver* FormPosSaver1 = nullptr;
    TKroSaver* KroSaver3 = nullptr;
    std::unique_ptr<TKroAdvStyleSet> KroStyleSet1;
    std::unique_ptr<TAdvStyleLegendDlg> StyleLegendDlg;
    std::unique_ptr<TAdvShortcutEditorDlg> ShortcutEditorDlg1;
    std::unique_ptr<TSelectColorDlg> SelectColorDlg1;
    std::unique_ptr<TKroAdvAnnotateDlg> AnnotateDlg;
    std::unique_ptr<TKroAdvMessageDlg> KroAdvMessageDlg;
    TAdvFormStyler* afsTakeoff = nullptr;

    TKroDigCtrlMachine& Machine() const { return *machine_; }
    TKroAdvCustomDrawListVB& DrawList() const { return *drawList_; }

    // Runs the window in a mode; the command's result (1 OK, 2 cancelled, 3 failed).
    virtual int StartFunction(const QString& sCaption, TTabletAction tAction);
    TTabletAction TabletAction() const { return machine_->TabletAction(); }
    double digCount() const { return drawList_->digCount(); }
    double digLength() const { return drawList_->digLength(); }
    double digArea() const { return drawList_->digArea(); }

    // Settings and components.
    QString INIFile() const { return FormPosSaver1->IniName(); }
    virtual void SetINIFile(const QString& Value);
    QString INISection() const { return FormPosSaver1->IniSection(); }
    virtual void SetINISection(const QString& Value);
    bool UseRegistry() const { return FormPosSaver1->UseRegistry(); }
    virtual void SetUseRegistry(bool Value);
    QString RegKey() const { return FormPosSaver1->RegKey(); }
    virtual void SetRegKey(const QString& Value);
    QString HelpFile() const { return helpFile_; }
    void SetHelpFile(const QString& Value) { helpFile_ = Value; }
    int Theme() const { return afsTakeoff->Style(); }
    void SetTheme(int Value);
    void SetFont(const QFont& Value);
    bool HaveRestored() const { return haveRestored_; }
    const TKroDigCtrlSettings& Settings() const { return settings_; }
    TKroDigCtrlSettings& Settings() { return settings_; }

    bool UseStyles() const { return drawList_->UseStyles; }
    virtual void SetUseStyles(bool Value);
    bool ShareStyles() const { return KroStyleSet1->ShareStyles; }
    void SetShareStyles(bool Value);
    bool AllowWriting() const { return KroStyleSet1->AllowWriting; }
    void SetAllowWriting(bool Value);
    QString InternalStyleFile() const { return internalStyleFile_; }
    void SetInternalStyleFile(const QString& Value);
    bool ShowStylePalette() const { return settings_.ShowStylePalette; }
    void SetShowStylePalette(bool Value);
    bool AllCells() const { return machine_->AllCells(); }
    virtual void SetAllCells(bool Value);
    // View Current: the opposite of AllCells.
    bool TakeoffCurrent() const { return !AllCells(); }
    void SetTakeoffCurrent(bool Value) { SetAllCells(!Value); }
    bool OnlyShowTitleNew() const { return onlyShowTitleNew_; }
    void SetOnlyShowTitleNew(bool Value) { onlyShowTitleNew_ = Value; }
    bool FastMode() const { return fastMode_; }
    void SetFastMode(bool Value) { fastMode_ = Value; }
    TColor SelectionColor() const { return drawList_->SelectionColor; }
    virtual void SetSelectionColor(TColor Value);
    int Units() const { return drawList_->GetUnits(); }
    virtual void SetUnits(int Value);
    virtual void RefreshUnitsAndRounding();
    bool ShowRoundingToolbar() const { return settings_.ShowRoundingToolbar; }
    void SetShowRoundingToolbar(bool Value) { settings_.ShowRoundingToolbar = Value; }
    bool ContextHelpMode() const { return contextHelp_; }
    void SetContextHelpMode(bool Value);

    TNotifyEvent OnHelpAbout;
    TNotifyEvent OnHelpContents;
    TNotifyEvent OnHelpDigitizerInfo;
    TNotifyEvent OnHelpIndex;

    // Style controls and named styles.
    virtual void LoadStyleControls();
    virtual void ApplySelectedStyle();
    virtual bool SelectStyleById(int Value);
    virtual void SetLineColorAndShow(TColor AColor);
    virtual void SetDrawColor(TColor Value);
    virtual void SetDrawLineStyle(int Value);
    virtual void SetDrawPointStyle(int Value);
    virtual void SetDrawFillStyle(int Value);
    virtual void SetDrawLineWidth(int Value);
    void ReloadStyles();
    void ShowStyleName();
    void ApplyStyleControls();
    virtual void UpdateStylePaletteVisibility();
    void ShowPalette();
    void HidePalette();
    void StartPaletteAutoHide();
    // The palette's width step while it narrows, and whether it is shown.
    int PaletteStep() const { return paletteStep_; }
    bool PaletteShown() const;
    void SetShowStyleLegend(bool Value);
    void SavePrintSettings();

    // Restores the window's settings unless that has happened already.
    void RestoreSettingsOnce() override;
    // Applies the action states and displays of the mode machine to the widgets.
    void DisplayChanged() override;
    int ShowMessage(const QString& Caption, const QString& Text, TMsgDlgType Type, TMsgDlgButtons Buttons,
        int HelpContext, TMsgDlgBtn DefaultButton) override;
    int ModalResult() const override;
    void SetModalResult(int Value) override;
    int ShowTakeoffModal() override;
    void PostFinishEntry() override;
    QString AnnotationFontText() override;
    QStringList AnnotationLines() override;
    bool EditComment(const QString& FontText, const QStringList& Lines) override;
    void CloseStyleLegend() override;

    // Opens the help topic of a context number in the window's help file; true when it could.
    bool ShowHelpContext(int Context);
    // In context-help mode: opens the topic and leaves the mode (true); otherwise false.
    virtual bool ShowHelpInHelpMode(int Context);

    void done(int r) override;
    void reject() override;

protected:
    // The derived window hands in the engine (owned from then on) and then the machine.
    TfrmAdvDigCtrl_VB(std::unique_ptr<TKroAdvCustomDrawListVB> Engine, QWidget* parent);
    void SetMachine(std::unique_ptr<TKroDigCtrlMachine> Machine);

    virtual void PrepareTakeoffWindow();
    virtual void RestoreSettings(TKroSaver* Sender);
    virtual void SaveSettings(TKroSaver* Sender);
    // Runs an action's handler unless context-help mode opens its topic instead.
    void bindAction(QAction* Action, std::function<void()> Handler);
    QAction* makeAction(const QString& Caption, const QString& Category, const QKeySequence& Shortcut, int Tag,
        const QString& Hint = QString());
    // The shortcut settings of alMain, and applying them back.
    std::vector<TKroShortcutSetting> shortcutSettings() const;
    void applyShortcutSettings(const std::vector<TKroShortcutSetting>& Settings);
    void layoutInfoBar();
    virtual void layoutTakeoffBar();
    void setToolbarControlsEnabled(QToolBar* Bar, bool Enabled);
    // Adds a control to a toolbar; its visibility then goes through setToolbarWidgetVisible.
    QAction* addToolbarWidget(QToolBar* Bar, QWidget* Widget);
    void setToolbarWidgetVisible(QWidget* Widget, bool Visible);
    // The view popup's item that stands for an action (none when the popup has none); items are
    // found by their action, as a derived window adds items of its own.
    QAction* popViewItemOf(const QAction* Action) const;
    // A new item of the view popup (not yet placed) that runs Action. The popup shows and hides its
    // items by the mode: an action the toolbars and menus share goes into it only through such an
    // item, or hiding it there would hide it everywhere. With ShowShortcut the item names the
    // action's shortcut, as the action's own item would.
    QAction* newPopViewItem(QAction* Action, bool ShowShortcut = false);
    // The popup items of these actions take the actions' present state.
    void syncPopViewItems(std::initializer_list<const QAction*> Actions);
    void finishEntryPosted();
    // Runs a handler of the window's events (actions, mouse, timers): an error it raises must not
    // leave through Qt. During the window's run the run ends and the error reaches its caller, as
    // a command's errors do; outside a run the message box shows it.
    void guarded(const std::function<void()>& Handler);
    // The window's own message box, for the machine and every component.
    TKroMessageDialogEvent messageHandler();

    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

    std::exception_ptr pendingError_;

private:
    void buildActions();
    void buildMenus();
    void buildToolbars();
    void buildPanels();
    void connectControls();
    void roundingComboChanged();
    void roundingMenuOpened();
    void roundingItemChosen(int Item);
    void roundUpClicked();
    void styleComboClosed();
    void editStyles();
    void chooseColor();
    void chooseSelectionColor();
    void chooseFill(bool FromButton);
    void editShortcuts();
    void popupAboutToShow();
    void optionsAboutToShow();
    void autoHideTick();
    void placePalette();
    TKroCustomCellList* currentCellList() const;
    static QPixmap swatch(TColor Color, const QColor& Frame);

    std::unique_ptr<TKroAdvCustomDrawListVB> drawList_;
    std::unique_ptr<TKroDigCtrlMachine> machine_;
    TKroDigCtrlSettings settings_;
    QString helpFile_;
    QString internalStyleFile_;
    bool haveRestored_ = false;
    bool onlyShowTitleNew_ = false;
    // The separator the view popup keeps hidden.
    QAction* popViewHiddenSeparator_ = nullptr;
    bool fastMode_ = false;
    bool closing_ = false;
    int pendingResult_ = 0;
    bool contextHelp_ = false;
    bool destroying_ = false;
    bool syncing_ = false;
    bool finishPosted_ = false;
    int paletteStep_ = 0;
    bool paletteHidden_ = true;
    int dockTag_ = 0;
    QPixmap selectionSwatch_;
    std::map<QAction*, int> helpContexts_;
    std::map<QAction*, QKeySequence> designShortcuts_;
    std::map<QWidget*, QAction*> widgetActions_;
};

} // namespace zorvex
