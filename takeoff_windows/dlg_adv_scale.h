#pragma once

#include "foundation/adv_base_dialog.h"
#include "foundation/adv_combo_box.h"
#include "foundation/adv_edit.h"
#include "foundation/adv_label.h"

#include <functional>

namespace zorvex {

// The scale dialogs' events pass the sender first.
using TDigScaleClickEvent = std::function<int(TSender Sender)>;
using TDigScaleChangeEvent =
    std::function<void(TSender Sender, const QString& newScale, double newFactor, int newUnits)>;
using TDigUnitChangeEvent = std::function<void(TSender Sender, int newUnits)>;

// The scale dialog's form: a standard scale picked from the list of the units' table, a factor
// measured on the drawing (AutoScale, through the owner's event) or typed (Manual). OK answers 1,
// Cancel 3, a declined AutoScale -1. The raster and CAD forms derive from it.
class TdlgAdvScale_base : public TdlgAdvBasePanelNP {
    Q_OBJECT
public:
    explicit TdlgAdvScale_base(QWidget* parent = nullptr);
    ~TdlgAdvScale_base() override;

    TKroAdvGroupBox* gbSelect = nullptr;
    TKroAdvComboBox* cmbScale = nullptr;
    TKroAdvOfficeRadioButton* rbArchitectural = nullptr;
    TKroAdvOfficeRadioButton* rbEngineering = nullptr;
    TKroAdvLabel* lblFactorCaption = nullptr;
    TKroAdvLabel* lblFactor = nullptr;
    TKroAdvOfficeRadioGroup* rgUnits = nullptr;
    TKroAdvGroupBox* gbAutoScale = nullptr;
    TKroAdvGlowButton* btnDigScale = nullptr;
    TKroAdvGroupBox* gbManual = nullptr;
    TKroAdvGlowButton* btnManual = nullptr;
    TKroAdvGlowButton* btnHelp = nullptr;

    int Units() const { return units_; }
    QString Scale() const { return scale_; }
    double Factor() const { return GetFactor(); }
    void SetFactorValue(double Value) { SetFactor(Value); }
    double AutoScaleFactor() const { return GetFactor(); }
    bool DualScales() const { return dualScales_; }
    void SetDualScales(bool Value);
    bool XScale() const { return xScale_; }
    void SetXScale(bool Value);
    double ScaleSkew() const { return scaleSkew_; }
    void SetScaleSkew(double Value) { scaleSkew_ = Value; }
    bool OnScreen() const { return onScreen_; }
    void SetOnScreen(bool Value) { onScreen_ = Value; }
    bool Phase_2() const { return phase2_; }
    void SetPhase_2(bool Value) { phase2_ = Value; }
    int OldIndex() const { return oldIndex_; }
    // The factor dialog while Manual runs.
    TdlgAdvBaseNP* dlgAdvGetFactor() const { return getFactor_; }

    TDigUnitChangeEvent OnChangeUnits;
    TDigScaleClickEvent OnDigitizeScale;

    // The form's virtual slots, in the order the derived forms override them.
    virtual void LoadScaleList(bool withNonstandard);
    virtual void ApplyUnitsDefaults() = 0;
    virtual double GetFactor() const { return factor_; }
    virtual void SetFactor(double Value) { SetFactorEx(false, Value); }
    virtual void SetFactorEx(bool Flag, double Value) = 0;
    virtual void SetScale(const QString& Value) = 0;
    virtual void SetUnits(int Value);
    virtual void UpdateUnitsControls();
    virtual void SetAutoScaleFactor(double Value) { SetFactor(Value); }

    // The factor as the label shows it: fixed with 4 decimals, or for metric units with Flag the
    // drawing units per metre (1 / Value), "Unknown" for 0.
    void ShowFactor(bool Flag, double Value);

    // The handlers of the form's controls; each does its work when the user acts.
    virtual void rbUnitsClick(TKroAdvOfficeRadioButton* Button);
    virtual void rgUnitsClick();
    virtual void cmbScaleSelect();
    virtual void btnDigScaleClick();
    virtual void btnManualClick();
    // The work done once the form has appeared (posted when it is shown).
    virtual void WMAfterShow();

    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;
    virtual void FormShow();
    void LayoutPanels() override;
    void afsDialogChange(TAdvFormStyler* Sender) override;
    // The units chosen with the radio buttons and the group: 1, 2 or 3.
    int unitsFromControls() const;
    // Asks Yes or No with the standard confirmation box; true for Yes.
    virtual bool Confirm(const QString& Text);
    // Runs the factor dialog for Manual; the typed factor on OK, nothing otherwise.
    bool runFactorDialog(bool CadDialog, double& Value);
    void selectItem(int Index);

    int units_ = 1;
    QString scale_;
    double factor_ = 0;
    int oldIndex_ = -1;
    bool inhibitChanges_ = false;
    bool onScreen_ = false;
    bool phase2_ = false;
    bool dualScales_ = false;
    bool xScale_ = false;
    double scaleSkew_ = 0;

private:
    TdlgAdvBaseNP* getFactor_ = nullptr;
};

// The scale form for raster, PDF and DWF drawings: the standard scales of the units' table.
class TdlgAdvScale_v2 : public TdlgAdvScale_base {
    Q_OBJECT
public:
    explicit TdlgAdvScale_v2(QWidget* parent = nullptr);

    void LoadScaleList(bool withNonstandard) override;
    void ApplyUnitsDefaults() override;
    void SetFactorEx(bool Flag, double Value) override;
    void SetScale(const QString& Value) override;
    void SetUnits(int Value) override;
    void UpdateUnitsControls() override;
    void cmbScaleSelect() override;
    void btnManualClick() override;

protected:
    void FormShow() override;
};

// Runs a scale form: the owner sets units, scale and factor, runs it once (Execute_Int) or, for a
// drawing with two scales, a second time for the vertical scale (Execute_2), and reads the answers
// back after 1. The form exists only during a run.
class TKroAdvScaleDlg_base : public TKroAdvBaseDlgNP {
public:
    explicit TKroAdvScaleDlg_base(QWidget* owner = nullptr);
    ~TKroAdvScaleDlg_base() override;

    TDigScaleChangeEvent OnChangeScale;
    TDigUnitChangeEvent OnChangeUnits;
    TDigScaleClickEvent OnDigitizeScale;
    bool ShowHelpButton = true;
    bool OnScreen = false;
    bool XScale = false;
    bool DualScales = false;
    double ScaleSkew = 0;

    // While a form exists these read the form's values.
    virtual int GetUnits() const;
    virtual QString GetScale() const;
    virtual double GetFactor() const;
    // Units 1 to 3; any other value becomes 1.
    virtual void SetUnits(int Value);
    void SetScale(const QString& Value) { scale_ = Value; }
    void SetFactor(double Value) { factor_ = Value; }
    int Units() const { return GetUnits(); }
    QString Scale() const { return GetScale(); }
    double Factor() const { return GetFactor(); }

    void InitDialog() override;
    // The first (or only) run.
    int Execute_Int() override;
    // The second, vertical run of a pair.
    virtual int Execute_2();

    TdlgAdvScale_base* ScaleForm() const;

protected:
    // A new form of the kind the component runs.
    virtual std::unique_ptr<TdlgAdvScale_base> CreateForm() = 0;
    virtual void PrepareDialog();
    virtual int RunDialog();
    int run(bool Phase2);

    int units_ = 1;
    QString scale_;
    double factor_ = 0;
};

// The component for raster, PDF and DWF drawings (help context 263).
class TKroAdvScaleDlg_v2 : public TKroAdvScaleDlg_base {
public:
    explicit TKroAdvScaleDlg_v2(QWidget* owner = nullptr);
    // Also resets the scale to the units' default: metric "1:1000" (1000), engineering "1:100"
    // (1200), architectural 1/8" (96).
    void SetUnits(int Value) override;

protected:
    std::unique_ptr<TdlgAdvScale_base> CreateForm() override;
};

} // namespace zorvex
