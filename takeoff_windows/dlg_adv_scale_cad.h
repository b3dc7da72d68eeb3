#pragma once

#include "takeoff_windows/dlg_adv_scale.h"

namespace zorvex {

// Metres to feet in the factors handed out by the CAD drawing-unit dialog.
constexpr double CadMetricFeetPerMetre = 3.280833;

// "CAD Drawing Unit": the real length of one drawing unit of a CAD drawing (inch or foot, millimetre
// or metre, or "unknown"). Inside the form the factor is feet (English) or metres (metric) per drawing
// unit; through Factor and AutoScaleFactor it is handed out × 1200 (and × 3.280833 for metric). After
// a measured or typed factor the standard units are recognised and the user is asked through the
// message event (no handler counts as No).
class TdlgAdvScale_cad : public TdlgAdvScale_base {
    Q_OBJECT
public:
    explicit TdlgAdvScale_cad(QWidget* parent = nullptr);

    TKroAdvOfficeCheckBox* cbDisplayFeet = nullptr;
    TKroAdvOfficeRadioGroup* rgElevation = nullptr;

    bool AllowDisplayFeet() const { return allowDisplayFeet_; }
    void SetAllowDisplayFeet(bool Value);
    bool DisplayFeet() const { return true; }
    void SetDisplayFeet(bool Value) { cbDisplayFeet->setChecked(Value); }
    // False only while the elevation choice is shown with "Drawing Units" selected.
    bool StandardElevation() const;
    void SetStandardElevation(bool Value) { rgElevation->SetItemIndex(Value ? 0 : 1); }
    int DPI() const { return dpi_; }
    void SetDPI(int Value) { dpi_ = Value; }
    // The unit factor inside the form (feet or metres per drawing unit).
    double UnitFactor() const { return factor_; }

    void LoadScaleList(bool withUnknown) override;
    void ApplyUnitsDefaults() override;
    double GetFactor() const override;
    void SetFactorEx(bool Flag, double Value) override;
    void SetScale(const QString& Value) override;
    void SetUnits(int Value) override;
    void UpdateUnitsControls() override;
    void SetAutoScaleFactor(double Value) override;

    void rgUnitsClick() override;
    void cmbScaleSelect() override;
    void btnDigScaleClick() override;
    void btnManualClick() override;
    void WMAfterShow() override;

    // Recognises a foot, an inch, a metre or a millimetre in the factor and asks to use it.
    void DetectCadDrawingUnit();
    // True when the user answers Yes to the drawing-unit question.
    bool ConfirmDrawingUnit(const QString& UnitText);

protected:
    void FormShow() override;
    void LayoutPanels() override;

private:
    void applyItem();
    void selectUnit(int Index);

    int dpi_ = 0;
    bool allowDisplayFeet_ = false;
};

// The component for CAD drawings; the form exists only during a run.
class TKroAdvScaleDlg_CAD : public TKroAdvScaleDlg_base {
public:
    explicit TKroAdvScaleDlg_CAD(QWidget* owner = nullptr);

    int DPI = 100;
    bool AllowDisplayFeet = false;
    bool DisplayFeet = false;
    bool StandardElevation = false;

    // Units 1 to 3 (any other 1); the scale becomes "meter" for metric, else "foot", factor 1.
    void SetUnits(int Value) override;
    void InitDialog() override;

protected:
    std::unique_ptr<TdlgAdvScale_base> CreateForm() override;
    void PrepareDialog() override;
    int RunDialog() override;
};

} // namespace zorvex
