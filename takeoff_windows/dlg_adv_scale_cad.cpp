/*
 * Lets the user settle the real length of one CAD drawing unit. A component keeps units, scale and
 * options between runs, copies its options into a form when that is set up and reads the elevation
 * answers back after OK. In the form, a list pick goes through applyItem, while a measured or
 * typed factor goes through DetectCadDrawingUnit, which may snap it to a standard unit. Both end
 * in factor_, which the form converts only on handing it out. Units must be set before scale,
 * since list texts and defaults depend on them.
 */
#include "takeoff_windows/dlg_adv_scale_cad.h"

#include "takeoff_windows/dlg_adv_get_factor_cad.h"

namespace zorvex {

namespace {

bool within(double value, double low, double high)
{
    return value >= low && value <= high;
}

} // namespace

TdlgAdvScale_cad::TdlgAdvScale_cad(QWidget* parent)
    : TdlgAdvScale_base(parent)
{
    setObjectName(QStringLiteral("dlgAdvScale_cad"));
    setWindowTitle(QStringLiteral("CAD Drawing Unit"));
    SetHelpContext(270);
    PosSaver->DefaultHeight = 328;

    cbDisplayFeet = new TKroAdvOfficeCheckBox(QStringLiteral("Display Feet"), gbSelect);
    cbDisplayFeet->setObjectName(QStringLiteral("cbDisplayFeet"));
    cbDisplayFeet->hide();
    rgElevation = new TKroAdvOfficeRadioGroup(gbSelect);
    rgElevation->setObjectName(QStringLiteral("rgElevation"));
    rgElevation->SetCaption(QStringLiteral("Elevation Units"));
    rgElevation->SetItems({ QStringLiteral("Feet"), QStringLiteral("Drawing Units") });
    rgElevation->SetItemIndex(0);
    rgElevation->hide();
    resize(width(), ScaleToScreen(328));
    // Called here because virtual calls made during the base constructor cannot reach this class's
    // override.
    LayoutPanels();
}

// The flag takes effect in DetectCadDrawingUnit, where it decides whether the elevation choice may
// appear; the check box stays hidden for either value.
void TdlgAdvScale_cad::SetAllowDisplayFeet(bool Value)
{
    allowDisplayFeet_ = Value;
    cbDisplayFeet->hide();
}

bool TdlgAdvScale_cad::StandardElevation() const
{
    // isVisibleTo rather than isVisible, so the answer still holds once the dialog has closed,
    // which is when RunDialog asks for it.
    return !(rgElevation->isVisibleTo(this) && rgElevation->ItemIndex() == 1);
}

// The order is relied on by index elsewhere: 0 is the small unit, 1 the large one, 2 "unknown".
// The previous inhibit state is restored rather than cleared, so a caller such as SetUnits stays
// protected. Nothing is selected afterwards; the caller picks the item.
void TdlgAdvScale_cad::LoadScaleList(bool withUnknown)
{
    const bool inhibited = inhibitChanges_;
    inhibitChanges_ = true;
    cmbScale->clear();
    if (units_ == 2)
        cmbScale->addItems({ QStringLiteral("millimeter"), QStringLiteral("meter") });
    else
        cmbScale->addItems({ QStringLiteral("inch"), QStringLiteral("foot") });
    if (withUnknown)
        cmbScale->addItem(QStringLiteral("unknown"));
    cmbScale->setCurrentIndex(-1);
    inhibitChanges_ = inhibited;
}

void TdlgAdvScale_cad::SetScale(const QString& Value)
{
    if (Value != scale_ || scale_.isEmpty())
        scale_ = !Value.isEmpty() ? Value : (units_ == 2 ? QStringLiteral("meter") : QStringLiteral("foot"));
    LoadScaleList(true);
    const int found = cmbScale->findText(scale_, Qt::MatchExactly | Qt::MatchCaseSensitive);
    // A text missing from the list selects the last item, "unknown": "foot" under metric units
    // gives index 2, while scale_ keeps "foot".
    selectItem(found >= 0 ? found : cmbScale->count() - 1);
}

// Switches list and buttons but leaves scale_ and factor_ alone, unlike ApplyUnitsDefaults. Units
// 1 and 3 share group index 0, so only the radio buttons tell them apart.
void TdlgAdvScale_cad::SetUnits(int Value)
{
    if (Value < 1 || Value > 3)
        Value = 1;
    units_ = Value;
    const bool inhibited = inhibitChanges_;
    inhibitChanges_ = true;
    if (Value == 1)
        rbArchitectural->setChecked(true);
    else if (Value == 3)
        rbEngineering->setChecked(true);
    LoadScaleList(true);
    rgUnits->SetItemIndex(Value == 2 ? 1 : 0);
    if (QRadioButton* first = rgElevation->Button(0))
        first->setText(Value == 2 ? QStringLiteral("Meters") : QStringLiteral("Feet"));
    inhibitChanges_ = inhibited;
}

// A foot (1) gives 1200, an inch (1/12) gives 100, and a metre (1) gives 1200 × 3.280833 =
// 3936.9996.
double TdlgAdvScale_cad::GetFactor() const
{
    const double factor = factor_ * 1200;
    return units_ == 2 ? factor * CadMetricFeetPerMetre : factor;
}

// Divides by 1200 whatever the units, so the metric constant must already be removed, as
// SetAutoScaleFactor does. Zero is never stored: the selected list item supplies the factor
// instead, or 1 when nothing is selected.
void TdlgAdvScale_cad::SetFactorEx(bool Flag, double Value)
{
    const double x = Value / 1200;
    if (x != factor_ || factor_ == 0) {
        if (x != 0)
            factor_ = x;
        else if (cmbScale->currentIndex() < 0)
            factor_ = 1;
        else
            applyItem();
    }
    ShowFactor(Flag, factor_);
}

void TdlgAdvScale_cad::SetAutoScaleFactor(double Value)
{
    // The same constant as GetFactor, so that a factor handed in comes back unchanged.
    if (units_ == 2)
        SetFactorEx(true, Value / CadMetricFeetPerMetre);
    else
        SetFactorEx(false, Value);
}

void TdlgAdvScale_cad::UpdateUnitsControls()
{
    TdlgAdvScale_base::UpdateUnitsControls();
    if (!dualScales_)
        setWindowTitle(QStringLiteral("CAD Drawing Unit"));
    else if (xScale_)
        setWindowTitle(QStringLiteral("CAD Drawing Unit (Horizontal)"));
    else
        setWindowTitle(QStringLiteral("CAD Drawing Unit (Vertical)"));
}

void TdlgAdvScale_cad::ApplyUnitsDefaults()
{
    LoadScaleList(true);
    QRadioButton* elevation = rgElevation->Button(0);
    switch (units_) {
    case 2:
        SetScale(QStringLiteral("meter"));
        factor_ = 1;
        elevation->setText(QStringLiteral("Meters"));
        break;
    case 3:
        SetScale(QStringLiteral("foot"));
        factor_ = 1;
        elevation->setText(QStringLiteral("Feet"));
        break;
    default:
        SetScale(QStringLiteral("inch"));
        factor_ = 1.0 / 12;
        elevation->setText(QStringLiteral("Feet"));
        break;
    }
    cbDisplayFeet->hide();
    // Raised last, so the owner's handler finds scale and factor already matching the new units.
    if (OnChangeUnits)
        OnChangeUnits(this, units_);
}

// Derives everything from the list position and discards any skew. With English units index 1
// gives 1 and any other index 1/12; with metric units index 0 gives 0.001 and any other index 1.
void TdlgAdvScale_cad::applyItem()
{
    scaleSkew_ = 0;
    const int index = cmbScale->currentIndex();
    scale_ = cmbScale->currentText();
    QRadioButton* elevation = rgElevation->Button(0);
    if (units_ == 2) {
        factor_ = index == 0 ? 0.001 : 1;
        elevation->setText(QStringLiteral("Meters"));
    } else {
        factor_ = index == 1 ? 1 : 1.0 / 12;
        elevation->setText(QStringLiteral("Feet"));
        cbDisplayFeet->setEnabled(index != 1);
    }
    ShowFactor(false, factor_);
}

void TdlgAdvScale_cad::cmbScaleSelect()
{
    if (inhibitChanges_)
        return;
    applyItem();
}

void TdlgAdvScale_cad::rgUnitsClick()
{
    if (inhibitChanges_)
        return;
    TdlgAdvScale_base::rgUnitsClick();
    applyItem();
}

void TdlgAdvScale_cad::btnDigScaleClick()
{
    if (!OnDigitizeScale)
        return;
    // The owner's handler may destroy the form, so no member is touched until the pointer has been
    // checked.
    QPointer<TdlgAdvScale_cad> alive(this);
    const int result = OnDigitizeScale(this);
    if (!alive)
        return;
    // Detection works on factor_ as it stands after the handler. A result of 0 leaves the dialog
    // open unchanged; any other code closes it with that code.
    if (result == mrOk)
        DetectCadDrawingUnit();
    else if (result != 0)
        done(result);
}

void TdlgAdvScale_cad::btnManualClick()
{
    double value = 0;
    if (!runFactorDialog(true, value))
        return;
    // A unit of no length or less changes nothing.
    if (!(value > 0))
        return;
    // Stored as typed, in feet or metres per drawing unit, without the 1200 used outside. The test
    // above is written as a negation so that NaN is rejected too.
    factor_ = value;
    ShowFactor(false, factor_);
    DetectCadDrawingUnit();
}

void TdlgAdvScale_cad::selectUnit(int Index)
{
    selectItem(Index);
}

// UnitText needs its article, as in "a meter", because it is placed in the sentence twice. Any
// answer but Yes counts as No.
bool TdlgAdvScale_cad::ConfirmDrawingUnit(const QString& UnitText)
{
    const QString text = QStringLiteral("The drawing unit appears to be ") + UnitText
        + QStringLiteral(". Press \"Yes\" if you want to set the drawing unit to ") + UnitText + QStringLiteral(".");
    return ShowDialogMessage(QStringLiteral("Set Drawing Unit"), text, mtConfirmation, mbYesNo, 0, mbClose) == mrYes;
}

void TdlgAdvScale_cad::DetectCadDrawingUnit()
{
    const double f = factor_;
    rgElevation->hide();
    if (units_ == 2) {
        rgElevation->setVisible(allowDisplayFeet_);
        // "unknown" is selected before asking, so a No, or a factor near no standard unit, keeps
        // the factor as measured or typed. For example 1.01 becomes exactly 1 on Yes and stays
        // 1.01 on No.
        selectUnit(2);
        if (within(f, 0.98, 1.02)) {
            if (ConfirmDrawingUnit(QStringLiteral("a meter"))) {
                factor_ = 1;
                selectUnit(1);
                rgElevation->hide();
            }
        } else if (within(f * 1000, 0.98, 1.02)) {
            if (ConfirmDrawingUnit(QStringLiteral("a millimeter"))) {
                factor_ = 0.001;
                selectUnit(0);
                rgElevation->hide();
            }
        }
    } else {
        selectUnit(2);
        if (within(f, 0.98, 1.02)) {
            if (ConfirmDrawingUnit(QStringLiteral("a foot"))) {
                factor_ = 1;
                selectUnit(1);
            }
        } else if (within(f, 0.98 / 12, 0.085)) {
            // The bounds are an inch in feet, give or take 2 percent: 0.98 / 12 = 0.0817 up to
            // 1.02 / 12 = 0.085. A factor of 0.082 asks, and Yes makes it 1/12.
            if (ConfirmDrawingUnit(QStringLiteral("an inch"))) {
                factor_ = 1.0 / 12;
                selectUnit(0);
                rgElevation->setVisible(allowDisplayFeet_);
            }
        } else {
            rgElevation->setVisible(allowDisplayFeet_);
        }
    }
    scale_ = cmbScale->currentText();
    // With the flag set, metric units show as drawing units per metre, so 0.001 reads as 1000.
    ShowFactor(true, factor_);
}

void TdlgAdvScale_cad::FormShow()
{
    TdlgAdvScale_base::FormShow();
    rbArchitectural->hide();
    rbEngineering->hide();
    // The second run starts with a factor already present, so it is checked at once and the
    // question may come up while the form is being shown.
    if (phase2_) {
        SetScale(scale_);
        DetectCadDrawingUnit();
    }
}

void TdlgAdvScale_cad::WMAfterShow()
{
    TdlgAdvScale_base::WMAfterShow();
    // Puts the plain factor back on the label, replacing the per-metre figure that detection
    // leaves there in a second metric run.
    ShowFactor(false, factor_);
}

void TdlgAdvScale_cad::LayoutPanels()
{
    TdlgAdvScale_base::LayoutPanels();
    // rgElevation is created after cbDisplayFeet, so this one test covers both controls.
    if (!rgElevation)
        return;
    const auto s = [](int v) { return ScaleToScreen(v); };
    cbDisplayFeet->setGeometry(s(12), s(52), s(110), s(20));
    rgElevation->setGeometry(s(124), s(44), gbSelect->width() - s(136), s(60));
}

// ---------------------------------------------------------------------------------------------

TKroAdvScaleDlg_CAD::TKroAdvScaleDlg_CAD(QWidget* owner)
    : TKroAdvScaleDlg_base(owner)
{
}

// Overwrites scale and factor, so the owner must assign those after the units.
void TKroAdvScaleDlg_CAD::SetUnits(int Value)
{
    TKroAdvScaleDlg_base::SetUnits(Value);
    scale_ = units_ == 2 ? QStringLiteral("meter") : QStringLiteral("foot");
    factor_ = 1;
}

std::unique_ptr<TdlgAdvScale_base> TKroAdvScaleDlg_CAD::CreateForm()
{
    return std::make_unique<TdlgAdvScale_cad>(Owner());
}

void TKroAdvScaleDlg_CAD::PrepareDialog()
{
    // The cast holds because CreateForm makes no other kind of form. Unlike InitDialog, this needs
    // the form to exist.
    static_cast<TdlgAdvScale_cad*>(ScaleForm())->SetDPI(DPI);
    TKroAdvScaleDlg_base::PrepareDialog();
}

void TKroAdvScaleDlg_CAD::InitDialog()
{
    TKroAdvScaleDlg_base::InitDialog();
    auto* form = static_cast<TdlgAdvScale_cad*>(ScaleForm());
    if (!form)
        return;
    form->SetDPI(DPI);
    form->SetOnScreen(OnScreen);
    form->SetAllowDisplayFeet(AllowDisplayFeet);
    form->SetDisplayFeet(DisplayFeet);
}

int TKroAdvScaleDlg_CAD::RunDialog()
{
    const int result = TKroAdvScaleDlg_base::RunDialog();
    // After any result but OK the component keeps its earlier option values.
    if (result == mrOk) {
        auto* form = static_cast<TdlgAdvScale_cad*>(ScaleForm());
        DisplayFeet = form->DisplayFeet();
        StandardElevation = form->StandardElevation();
    }
    return result;
}

} // namespace zorvex
