// The takeoff window base's settings, shortcuts, themes and help.
#include "takeoff_windows/frm_adv_dig_ctrl_vb.h"

#include "foundation/qt_color.h"
#include "foundation/screen_info.h"
#include "foundation/shortcut_text.h"
#include "platform/help/help_system.h"

namespace zorvex {

// ---------------------------------------------------------------------------------------------
// Settings

void TfrmAdvDigCtrl_VB::SetINIFile(const QString& Value)
{
    // The same path goes to both savers and to the dialogs that keep settings of their own.
    // SetUseRegistry must reach the same seven objects, so a new one needs a line in both.
    FormPosSaver1->SetIniName(Value);
    KroSaver3->SetIniName(Value);
    AnnotateDlg->SetINIFile(Value);
    KroStyleSet1->SetINIFile(Value);
    StyleLegendDlg->SetINIFile(Value);
    ShortcutEditorDlg1->SetINIFile(Value);
    SelectColorDlg1->SetINIFile(Value);
}

// Reaches FormPosSaver1 alone; KroSaver3 and the dialogs keep the section they already have.
void TfrmAdvDigCtrl_VB::SetINISection(const QString& Value)
{
    FormPosSaver1->SetIniSection(Value);
}

void TfrmAdvDigCtrl_VB::SetUseRegistry(bool Value)
{
    FormPosSaver1->SetUseRegistry(Value);
    KroSaver3->SetUseRegistry(Value);
    AnnotateDlg->SetUseRegistry(Value);
    KroStyleSet1->SetUseRegistry(Value);
    StyleLegendDlg->SetUseRegistry(Value);
    ShortcutEditorDlg1->SetUseRegistry(Value);
    SelectColorDlg1->SetUseRegistry(Value);
}

// The style set gets a subkey of its own, so a key of "Software\App" becomes "Software\App\styles"
// there while the form position stays under "Software\App".
void TfrmAdvDigCtrl_VB::SetRegKey(const QString& Value)
{
    KroStyleSet1->SetRegKey(Value + QStringLiteral("\\styles"));
    FormPosSaver1->SetRegKey(Value);
}

// Guarded by haveRestored_, so repeated calls cost nothing once settings are in. On the path that
// reads a store the flag is not set here but at the end of RestoreSettings.
void TfrmAdvDigCtrl_VB::RestoreSettingsOnce()
{
    if (haveRestored_)
        return;
    // With neither an INI file nor the registry there is nothing to read. This still counts as
    // restored, so naming an INI file later does not trigger a load through this method.
    if (INIFile().isEmpty() && !UseRegistry()) {
        haveRestored_ = true;
        return;
    }
    FormPosSaver1->Restore();
    if (!UseRegistry())
        FormPosSaver1->ApplyPlacement(this);
}

// Reads settings_ first and then hands the values to the objects that use them; SaveSettings makes
// the opposite trip.
void TfrmAdvDigCtrl_VB::RestoreSettings(TKroSaver* Sender)
{
    settings_.Restore(*Sender, ScreenInfo::current().pixelsPerInch);
    drawList_->CompressPDF = settings_.CompressPDF;
    drawList_->PrintStyle_2nd = settings_.PrintStyle_2nd;
    // Not taken from settings_: every restore turns it off.
    drawList_->PrintMetaFiles = false;
    KroStyleSet1->ShareStyles = settings_.ShareStyles;
    KroStyleSet1->AllowWriting = settings_.AllowWriting;
    // These go through setters because more than a field must change; this one also shows or hides
    // the palette.
    SetShowStylePalette(settings_.ShowStylePalette);
    SetAllCells(settings_.ShowAllTakeoffs);
    SetSelectionColor(settings_.SelectionColor);
    // Must be assigned before KroSaver3->Restore() below. The actions' present shortcuts serve as
    // the starting list, RestoreShortcuts changes that list, and the result is written back to the
    // actions.
    KroSaver3->Restoring = [this](TKroSaver* s) {
        std::vector<TKroShortcutSetting> shortcuts = shortcutSettings();
        RestoreShortcuts(*s, shortcuts);
        applyShortcutSettings(shortcuts);
    };
    KroSaver3->Restore();
    haveRestored_ = true;
}

// Collects values that may have changed in the drawing list and the style set since the restore.
// The palette and legend switches are not collected, since their setters already keep settings_ up
// to date.
void TfrmAdvDigCtrl_VB::SaveSettings(TKroSaver* Sender)
{
    settings_.ShowAllTakeoffs = AllCells();
    settings_.SelectionColor = drawList_->SelectionColor;
    settings_.PrintStyle_2nd = drawList_->PrintStyle_2nd;
    settings_.CompressPDF = drawList_->CompressPDF;
    settings_.ShareStyles = KroStyleSet1->ShareStyles;
    settings_.AllowWriting = KroStyleSet1->AllowWriting;
    settings_.Save(*Sender, ScreenInfo::current().pixelsPerInch);
}

void TfrmAdvDigCtrl_VB::SavePrintSettings()
{
    if (INIFile().isEmpty())
        return;
    // Remembers whether this call opened the files, so that files a caller already had open are
    // not closed under it.
    const bool opened = FormPosSaver1->OpenFiles();
    // Closing from a destructor also covers an exception thrown while the settings are written.
    struct Close {
        TKroSaver* s;
        bool opened;
        ~Close()
        {
            if (opened)
                s->closeFiles(true);
        }
    } close { FormPosSaver1, opened };
    // Copied in first, or the style from the last restore or save would be written instead of the
    // current one.
    settings_.PrintStyle_2nd = drawList_->PrintStyle_2nd;
    settings_.SavePrintSettings(*FormPosSaver1);
}

// Builds one entry per action in the order of alMain. That position is the sole link back to the
// action in applyShortcutSettings, so the list must not be sorted or filtered in between.
std::vector<TKroShortcutSetting> TfrmAdvDigCtrl_VB::shortcutSettings() const
{
    std::vector<TKroShortcutSetting> list;
    for (QAction* a : alMain) {
        TKroShortcutSetting s;
        s.Caption = a->text();
        s.Tag = a->property(kActionTagProperty).toInt();
        s.Visible = a->isVisible();
        s.ShortCut = KeySequenceToShortCut(a->shortcut());
        list.push_back(s);
    }
    return list;
}

// Matches by position and stops at the shorter list: 12 settings against 10 actions change at most
// the first 10.
void TfrmAdvDigCtrl_VB::applyShortcutSettings(const std::vector<TKroShortcutSetting>& Settings)
{
    for (std::size_t i = 0; i < Settings.size() && i < std::size_t(alMain.size()); ++i) {
        QAction* a = alMain[qsizetype(i)];
        // An entry without a stored value leaves the action's present shortcut alone.
        if (!Settings[i].Stored())
            continue;
        // Compared in converted form, so an unchanged action keeps its own key sequence rather
        // than one rebuilt from the setting.
        if (KeySequenceToShortCut(a->shortcut()) != Settings[i].ShortCut)
            a->setShortcut(ShortCutToKeySequence(Settings[i].ShortCut));
    }
}

// Help file, font and styler are passed again on each call, so the dialog follows changes made
// since it was last open.
void TfrmAdvDigCtrl_VB::editShortcuts()
{
    ShortcutEditorDlg1->HelpFile = helpFile_;
    ShortcutEditorDlg1->SetFont(&font());
    ShortcutEditorDlg1->SetFormStyler(afsTakeoff);
    ShortcutEditorDlg1->Execute();
}

// ---------------------------------------------------------------------------------------------
// Themes, help

void TfrmAdvDigCtrl_VB::SetTheme(int Value)
{
    // Setting the current style again does nothing, so the borders and button colour below are not
    // refreshed by it.
    if (Value == afsTakeoff->Style())
        return;
    afsTakeoff->SetStyle(Value);
    const TColor border = StyleBorderColor(std::uint8_t(Value));
    for (TKroAdvEdit* e : { Edit1, Edit2, Edit3 })
        e->SetBorderColor(border);
    cmbStyle->SetBorderColor(border);
    cmbLineStyle->SetBorderColor(border);
    cmbPointStyle->SetBorderColor(border);
    cmbRounding->SetBorderColor(border);
    // The dialogs are of different classes, so the list names their common base to let one loop
    // serve them.
    for (auto* dlg : std::initializer_list<TKroAdvBaseDlgNP*> { KroStyleSet1.get(), StyleLegendDlg.get(),
             ShortcutEditorDlg1.get(), SelectColorDlg1.get(), AnnotateDlg.get() })
        dlg->SetFormStyler(afsTakeoff);
    const bool green = Value == ksOffice2013White || Value == ksOffice2013LightGray || Value == ksOffice2013Gray;
    // Converted to a QColor because the style sheet takes the "#rrggbb" text that name() returns.
    const QColor file = toQColor(green ? TColor(4616993) : TColor(13005312));
    btnFile->setStyleSheet(
        QStringLiteral("QToolButton { background-color: %1; color: white; padding: 2px 8px; }").arg(file.name()));
}

void TfrmAdvDigCtrl_VB::SetFont(const QFont& Value)
{
    setFont(Value);
}

void TfrmAdvDigCtrl_VB::SetContextHelpMode(bool Value)
{
    contextHelp_ = Value;
    if (Value)
        setCursor(Qt::WhatsThisCursor);
    else
        unsetCursor();
}

bool TfrmAdvDigCtrl_VB::ShowHelpContext(int Context)
{
    return HelpSystem::showContext(helpFile_, Context);
}

// Returns true when the click was used up by help, and the caller must then drop its normal
// action, as chooseFill and styleComboClosed do. Help mode lasts for one click: it is switched off
// here whether or not the topic could be shown.
bool TfrmAdvDigCtrl_VB::ShowHelpInHelpMode(int Context)
{
    if (!contextHelp_)
        return false;
    ShowHelpContext(Context);
    SetContextHelpMode(false);
    return true;
}

} // namespace zorvex
