#pragma once

#include "takeoff_windows/dlg_adv_setup_base.h"

namespace zorvex {

class TKroAdvComboBox;
class TKroAdvSpinEdit;

// The on-screen product's setup dialog: the base pages with drawing handling, CAD defaults, the
// takeoff window's view options (cursor, layer list, snap, auto scroll, point sound, rubber band)
// and the report number format, kept in "Print Preview" only when the dialog closes with OK. Its
// Default resets the active page, or every page with Alt held, and can put the installed style
// sets back over the shared copy.
class TdlgAdvOSSetup_V4 : public TdlgAdvSetup_Base {
    Q_OBJECT
public:
    explicit TdlgAdvOSSetup_V4(QWidget* parent = nullptr);

    // Options
    TKroAdvOfficeCheckBox* cbSuppressAcrobat = nullptr;
    TKroAdvOfficeCheckBox* cbScalePrompt = nullptr;
    TKroAdvOfficeCheckBox* cbSuppressAutoscale = nullptr;
    TKroAdvOfficeCheckBox* cbAcceptMultiple = nullptr;
    TKroAdvOfficeCheckBox* cbAcceptSingle = nullptr;
    TKroAdvOfficeRadioGroup* rgChangedDrawings = nullptr;
    TKroAdvOfficeRadioButton* cbVector = nullptr;
    TKroAdvOfficeRadioButton* cbAcrobat = nullptr;
    // Project
    TKroAdvGroupBox* gbCAD = nullptr;
    TKroAdvOfficeCheckBox* cbCADColor = nullptr;
    TKroAdvOfficeCheckBox* cbCADThick = nullptr;
    TKroAdvOfficeCheckBox* cbCADBonW = nullptr;
    // Takeoff Window
    TKroAdvOfficeCheckBox* cbViewToolbar = nullptr;
    TKroAdvOfficeRadioGroup* rgCursor = nullptr;
    TKroAdvOfficeCheckBox* cbShowLayerPanel = nullptr;
    TKroAdvComboBox* cmbAngle = nullptr;
    TKroAdvComboBox* cmbGrid = nullptr;
    TKroAdvOfficeCheckBox* cbAutoScroll = nullptr;
    TKroAdvComboBox* cmbSoundAction = nullptr;
    TKroAdvEdit* edtSoundFile = nullptr;
    TKroAdvGlowButton* sbSoundFile = nullptr;
    TKroAdvGlowButton* btnTestSound = nullptr;
    TKroAdvSpinEdit* aseRubberband = nullptr;
    // Reports
    TKroAdvSpinEdit* seDecimalPlaces = nullptr;
    TKroAdvComboBox* cmbDecimalSep = nullptr;
    TKroAdvOfficeCheckBox* cbSuppressPrintScale = nullptr;

    bool SuppressAcrobat() const;
    void SetSuppressAcrobat(bool Value);
    bool ScalePrompt() const;
    void SetScalePrompt(bool Value);
    bool SuppressAutoscale() const;
    void SetSuppressAutoscale(bool Value);
    bool MultiPreview() const;
    void SetMultiPreview(bool Value);
    bool SuppressAcceptDrawing() const;
    void SetSuppressAcceptDrawing(bool Value);
    bool AlwaysSave() const;
    void SetAlwaysSave(bool Value);
    bool ShowSave() const;
    void SetShowSave(bool Value);
    bool UseVector() const;
    void SetUseVector(bool Value);
    bool UseAcrobat() const;
    void SetUseAcrobat(bool Value);
    bool EnableAcrobat() const;
    void SetEnableAcrobat(bool Value);
    bool DefaultCADColor() const;
    void SetDefaultCADColor(bool Value);
    bool DefaultCADThickLines() const;
    void SetDefaultCADThickLines(bool Value);
    bool DefaultCADBonW() const;
    void SetDefaultCADBonW(bool Value);
    bool ShowViewToolbar() const;
    void SetShowViewToolbar(bool Value);
    int CursorStyle() const;
    void SetCursorStyle(int Value);
    bool ShowLayerPanel() const;
    void SetShowLayerPanel(bool Value);
    int SnapAngle() const;
    void SetSnapAngle(int Value);
    int SnapGrid() const;
    void SetSnapGrid(int Value);
    bool EnableAutoScroll() const;
    void SetEnableAutoScroll(bool Value);
    int SoundAction() const;
    void SetSoundAction(int Value);
    QString SoundFile() const;
    void SetSoundFile(const QString& Value);
    int RubberbandWidth() const;
    // Values outside 1..3 are ignored.
    void SetRubberbandWidth(int Value);
    bool SuppressPrintScale() const;
    void SetSuppressPrintScale(bool Value);

    // The shared style file the style-file Default and the installed-styles restore point at.
    static QString PublicStyleFile();

    // The handlers.
    void sbStyleFileDefaultClick() override;
    void btnDefaultClick() override;
    // Resets one page as Default does.
    void DefaultPage(int Page);
    // The sound list closed on an item.
    void SoundActionChosen();
    void btnTestSoundClick();
    // The test seam for the Alt state of the Default click and for the sound file dialog.
    std::function<Qt::KeyboardModifiers()> OnQueryModifiers;
    std::function<QString()> OnBrowseSoundFile;

    void PosSaverRestoring(TKroSaver* Sender) override;
    void PosSaverSaving(TKroSaver* Sender) override;

private:
    void buildOptions();
    void buildProject();
    void buildTakeoffWindow();
    void buildReports();
    void restoreInstalledStyles();

    QString soundFile_;
};

} // namespace zorvex
