#pragma once

#include "foundation/adv_base_dialog.h"
#include "foundation/adv_edit.h"
#include "foundation/adv_message_dialog.h"
#include "foundation/base_const.h"
#include "foundation/theme_manager.h"
#include "platform/core/win_color.h"

#include <QList>
#include <QPixmap>
#include <QString>

#include <functional>
#include <memory>

class QGridLayout;
class QListWidget;
class QTabWidget;
class QVBoxLayout;

namespace zorvex {

class TStyleStringList;
class TSelectColorDlg;
class TfrmAdvStyleSet;
class TKroAdvColorLookup;
class TKroAdvRoundingCombo;
class TKroAdvLabel;

// The owner switches to another style-set file and hands back the set list to edit.
using TStyleFileChangeEvent
    = std::function<void(const QString& NewStyleFile, TStyleStringList*& NewSetList, TSender Sender)>;
// The owner maps a network path to the form it uses.
using TOnMapRedirect = std::function<void(const QString& Redirect, QString& Mapped, TSender Sender)>;

// The product-neutral setup dialog: six pages (Options, Project, Takeoff Window, Reports, Styles,
// Themes) whose controls the caller fills through the properties, shows modally and reads back
// when the result is 1. The Styles page embeds the style-set editor; the style file is validated
// on browse and on OK; Backup and Restore keep a copy of the style sets in the user's data folder.
class TdlgAdvSetup_Base : public TdlgAdvBaseNP {
    Q_OBJECT
public:
    explicit TdlgAdvSetup_Base(QWidget* parent = nullptr);
    ~TdlgAdvSetup_Base() override;

    // Pages in their order.
    enum Page { pgOptions, pgProject, pgTakeoffWindow, pgReports, pgStyles, pgThemes };

    QTabWidget* aoPagerMain = nullptr;
    TKroAdvGroupBox* pnlButtons = nullptr;
    TKroAdvGlowButton* btnDefault = nullptr;
    TKroAdvGlowButton* btnHelp = nullptr;
    TKroAdvGlowButton* btnBackup = nullptr;
    TKroAdvGlowButton* btnRestore = nullptr;

    // Options
    TKroAdvOfficeCheckBox* cbAutoV5 = nullptr;
    TKroAdvOfficeCheckBox* cbFastMode = nullptr;
    TKroAdvOfficeCheckBox* cbStyles = nullptr;
    TKroAdvGroupBox* pnlStyleInfo = nullptr;
    TKroAdvOfficeCheckBox* cbShareStyles = nullptr;
    TKroAdvOfficeCheckBox* cbAllowWriting = nullptr;
    TKroAdvGroupBox* gbStyleFile = nullptr;
    TKroAdvEdit* edtStyleFile = nullptr;
    TKroAdvGlowButton* sbStyleFile = nullptr;
    TKroAdvGlowButton* sbStyleFileDefault = nullptr;
    // Project
    TKroAdvOfficeCheckBox* cbDualScales = nullptr;
    TKroAdvOfficeRadioGroup* rgDualScales = nullptr;
    TKroAdvGroupBox* gbRounding = nullptr;
    TKroAdvRoundingCombo* cmbRounding = nullptr;
    TKroAdvOfficeCheckBox* cbRoundUp = nullptr;
    TKroAdvOfficeRadioGroup* rgUnits = nullptr;
    // Takeoff Window
    TKroAdvOfficeCheckBox* cbShowStylePanel = nullptr;
    TKroAdvOfficeCheckBox* cbAutoHideStyle = nullptr;
    TKroAdvGroupBox* gbToolbars = nullptr;
    TKroAdvOfficeCheckBox* cbRoundingToolbar = nullptr;
    TKroAdvOfficeCheckBox* cbSnapToolbar = nullptr;
    TKroAdvOfficeRadioGroup* rgTakeoff = nullptr;
    TKroAdvGlowButton* btnEditShortcuts = nullptr;
    TKroAdvGroupBox* gbSelectionColor = nullptr;
    TKroAdvColorLookup* clSelectionColor = nullptr;
    // Reports
    TKroAdvGroupBox* gbReportTitle = nullptr;
    TKroAdvEdit* edtRptTitle1 = nullptr;
    TKroAdvEdit* edtRptTitle2 = nullptr;
    TKroAdvEdit* edtRptTitle3 = nullptr;
    TKroAdvOfficeCheckBox* cbOnlyShowNew = nullptr;
    TKroAdvOfficeCheckBox* cbStyle_2nd = nullptr;
    TKroAdvOfficeCheckBox* cbCompressPDF = nullptr;
    TKroAdvOfficeCheckBox* cbPrintMetaFiles = nullptr;
    // Styles
    TfrmAdvStyleSet* frmStyleSet1 = nullptr;
    // Themes
    TKroAdvGroupBox* gbThemes = nullptr;
    QListWidget* ListBoxLoadedStyles = nullptr;

    // Every message of the dialog goes through this box unless OnMessageEvent answers it.
    TKroAdvMessageDlg AdvMessage;

    // The properties.
    bool AutomaticV5Conversion() const;
    void SetAutomaticV5Conversion(bool Value);
    bool FastMode() const;
    void SetFastMode(bool Value);
    bool UseStyles() const;
    void SetUseStyles(bool Value);
    bool ShareStyles() const;
    void SetShareStyles(bool Value);
    bool AllowWriting() const;
    void SetAllowWriting(bool Value);
    QString StyleFile() const;
    void SetStyleFile(const QString& Value);
    bool UseDualScaleDefault() const;
    void SetUseDualScaleDefault(bool Value);
    bool DualScaleDefault() const;
    void SetDualScaleDefault(bool Value);
    int DefaultLengthRounding() const;
    void SetDefaultLengthRounding(int Value);
    bool DefaultRoundUp() const;
    void SetDefaultRoundUp(bool Value);
    int DefaultUnits() const;
    void SetDefaultUnits(int Value);
    bool ShowStylePanel() const;
    void SetShowStylePanel(bool Value);
    bool AutoHideStylePanel() const;
    void SetAutoHideStylePanel(bool Value);
    bool ShowRoundingToolbar() const;
    void SetShowRoundingToolbar(bool Value);
    bool ShowSnapToolbar() const;
    void SetShowSnapToolbar(bool Value);
    // Item 0 shows the current cell, item 1 all cells; with a third item ("Show Selected Cells")
    // both read False there, and writing False moves off the written item to it.
    bool TakeoffCurrent() const;
    void SetTakeoffCurrent(bool Value);
    bool ShowAll() const;
    void SetShowAll(bool Value);
    TColor SelectionColor() const { return selectionColor_; }
    void SetSelectionColor(TColor Value);
    QString ReportTitle1() const;
    void SetReportTitle1(const QString& Value);
    QString ReportTitle2() const;
    void SetReportTitle2(const QString& Value);
    QString ReportTitle3() const;
    void SetReportTitle3(const QString& Value);
    bool OnlyShowTitleNew() const;
    void SetOnlyShowTitleNew(bool Value);
    bool PrintStyle_2nd() const;
    void SetPrintStyle_2nd(bool Value);
    bool CompressPDF() const;
    void SetCompressPDF(bool Value);
    bool PrintMetaFiles() const { return false; }
    void SetPrintMetaFiles(bool Value);
    TStyleStringList* SetList() const;
    void SetSetList(TStyleStringList* Value);
    TSelectColorDlg* SelectColorDialog() const;
    void SetSelectColorDialog(TSelectColorDlg* Value);
    // The style editor's tree images and style images; borrowed.
    const QList<QPixmap>* Images() const;
    void SetImages(const QList<QPixmap>* Value);
    const QList<QPixmap>* StyleImages() const;
    void SetStyleImages(const QList<QPixmap>* Value);
    bool StylesChanged() const;
    int SetupTheme() const { return setupTheme_; }
    void SetSetupTheme(int Value);
    int DefaultTheme() const { return defaultTheme_; }
    void SetDefaultTheme(int Value) { defaultTheme_ = Value; }
    QString InstallPath() const { return installPath_; }
    void SetInstallPath(const QString& Value) { installPath_ = Value; }
    QString InternalStyleFile() const { return internalStyleFile_; }
    void SetInternalStyleFile(const QString& Value) { internalStyleFile_ = Value; }

    std::function<void(TSender Sender)> OnEditMenuShortcuts;
    TStyleFileChangeEvent OnChangeStyleFile;
    TOnMapRedirect OnMapRedirect;

    // The theme list: names and the theme numbers they stand for.
    static const QList<QPair<QString, int>>& ThemeList();

    // fInternalStyleFile := the box; the owner hands back the set list of the new file.
    void ChangeStyleFile();
    // "StyleSets.ini" in the chosen file's folder when that exists; otherwise a warning and the
    // file in use.
    QString ValidateStyleFile(const QString& ChosenFile);
    // The per-user copy Backup and Restore use.
    static QString BackupStyleFile();
    // Asks for a style file (the browse button); the test seam replaces the file dialog.
    std::function<QString(const QString& StartFile)> OnBrowseStyleFile;

    // The button handlers.
    void sbStyleFileClick();
    virtual void sbStyleFileDefaultClick();
    virtual void btnDefaultClick();
    void btnBackupClick();
    void btnRestoreClick();
    void btnOKClick();
    void btnHelpClick();
    // The style rule: tab and group visibility; with CheckFile the first-activation warning.
    void ApplyStyleRule(bool CheckFile = false);
    // Moves the active page (the Styles page writes its tree back before it is left).
    void SetActivePage(int Index);
    bool StylesTabVisible() const;

    void afsDialogChange(TAdvFormStyler* Sender) override;

protected:
    void showEvent(QShowEvent* event) override;
    void LayoutPanels() override;
    // A message through OnMessageEvent, else the message box.
    int Message(const QString& Caption, const QString& Text, TMsgDlgType Type, TMsgDlgButtons Buttons);
    // The page's column to which derived dialogs add controls: 0 left, 1 right.
    QVBoxLayout* PageColumn(int Page, int Column) const;
    void setTakeoffItems(const QStringList& Items);

    QString appName_;
    int setupTheme_ = ThemeManager::Windows10;
    QString internalStyleFile_;

private:
    void buildOptions();
    void buildProject();
    void buildTakeoffWindow();
    void buildReports();
    void buildStyles();
    void buildThemes();
    void pageChanged(int Index);
    void unitsChanged();
    void fastModeClicked();
    void shareStylesClicked();
    void layoutButtons();

    int defaultTheme_ = ThemeManager::Windows10;
    bool activated_ = false;
    QString installPath_;
    TColor selectionColor_ = clNone;
    int lastPage_ = 0;
    QWidget* pages_[6] {};
    QVBoxLayout* columns_[6][2] {};
};

} // namespace zorvex
