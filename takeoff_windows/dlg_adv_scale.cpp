/*
 * Lets the user settle a drawing scale as three linked values: units, a scale name and a numeric
 * factor. The TKroAdvScaleDlg classes hold these between runs; each run creates a form, loads it
 * in the order units, scale, factor, skew, and copies the values back only after OK. In the form,
 * a list choice sets the factor, while a typed factor looks up the nearest name. Changing units
 * resets both to defaults. Code that moves the controls sets inhibitChanges_ and then restores its
 * former value, so that nested calls do not lift the block too early.
 */
#include "takeoff_windows/dlg_adv_scale.h"

#include "foundation/adv_message_dialog.h"
#include "platform/core/number_text.h"
#include "takeoff_windows/dlg_adv_get_factor.h"
#include "takeoff_windows/dlg_adv_get_factor_cad.h"

#include <QMetaObject>
#include <QPainter>
#include <QPointer>
#include <QShowEvent>

namespace zorvex {

namespace {

// Results the form can end with besides mrOk: the first for Cancel, Esc or closing the window, the
// second when the digitizing handler reports anything but mrOk.
constexpr int mrScaleCancel = 3;
constexpr int mrAutoScaleFailed = -1;

// The image buttons' glyphs, drawn for the screen's resolution: a ruler for AutoScale, a pencil
// line over figures for Manual.
QPixmap scaleGlyph(bool ruler)
{
    const int size = ScaleToScreen(24);
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // One unit of a 24 by 24 grid, so the coordinates below hold at every screen scaling.
    const double u = size / 24.0;
    if (ruler) {
        p.setPen(QPen(QColor(0x80, 0x60, 0x20), u));
        p.setBrush(QColor(0xF0, 0xD0, 0x70));
        p.drawRect(QRectF(2 * u, 8 * u, 20 * u, 8 * u));
        // Seven ticks at x = 4, 7, 10 and so on to 22, hanging from the top edge at 8. Even ones
        // reach down to 13 and odd ones to 11, which gives long and short marks in turn.
        for (int i = 0; i < 7; ++i) {
            const double x = (4 + 3 * i) * u;
            p.drawLine(QPointF(x, 8 * u), QPointF(x, (i % 2 ? 11 : 13) * u));
        }
    } else {
        p.setPen(QPen(QColor(0x20, 0x40, 0x90), 1.5 * u));
        QFont font = p.font();
        font.setPixelSize(int(10 * u));
        font.setBold(true);
        p.setFont(font);
        p.drawText(QRectF(0, 2 * u, 24 * u, 12 * u), Qt::AlignCenter, QStringLiteral("1.2"));
        p.drawLine(QPointF(3 * u, 19 * u), QPointF(21 * u, 19 * u));
    }
    return pixmap;
}

} // namespace

// ---------------------------------------------------------------------------------------------

TdlgAdvScale_base::TdlgAdvScale_base(QWidget* parent)
    : TdlgAdvBasePanelNP(parent)
{
    setObjectName(QStringLiteral("dlgAdvScale_base"));
    setWindowTitle(QStringLiteral("Scale"));
    PosSaver->DefaultWidth = 330;
    PosSaver->DefaultHeight = 300;
    // The same code as in reject, so the button and the Esc key cannot be told apart by the
    // caller.
    btnCancel->SetModalResult(mrScaleCancel);
    btnCancel->setDefault(false);
    btnOK->setDefault(true);

    gbSelect = new TKroAdvGroupBox(pnlDlgMain);
    gbSelect->setObjectName(QStringLiteral("gbSelect"));
    gbSelect->SetCaption(QStringLiteral("Select"));
    cmbScale = new TKroAdvComboBox(gbSelect);
    cmbScale->setObjectName(QStringLiteral("cmbScale"));
    cmbScale->setEditable(false);
    cmbScale->setMaxVisibleItems(16);
    rbArchitectural = new TKroAdvOfficeRadioButton(QStringLiteral("Architectural"), gbSelect);
    rbArchitectural->setObjectName(QStringLiteral("rbArchitectural"));
    rbArchitectural->setChecked(true);
    rbEngineering = new TKroAdvOfficeRadioButton(QStringLiteral("Engineering"), gbSelect);
    rbEngineering->setObjectName(QStringLiteral("rbEngineering"));
    lblFactorCaption = new TKroAdvLabel(QStringLiteral("Factor:"), gbSelect);
    lblFactor = new TKroAdvLabel(gbSelect);
    lblFactor->setObjectName(QStringLiteral("lblFactor"));

    rgUnits = new TKroAdvOfficeRadioGroup(pnlDlgMain);
    rgUnits->setObjectName(QStringLiteral("rgUnits"));
    rgUnits->SetCaption(QStringLiteral("Units"));
    rgUnits->SetItems({ QStringLiteral("English"), QStringLiteral("Metric") });
    rgUnits->SetItemIndex(0);
    // Named, so that a host's script can choose the units as a person would.
    rgUnits->Button(0)->setObjectName(QStringLiteral("rbEnglish"));
    rgUnits->Button(1)->setObjectName(QStringLiteral("rbMetric"));

    gbAutoScale = new TKroAdvGroupBox(pnlDlgMain);
    gbAutoScale->setObjectName(QStringLiteral("gbAutoScale"));
    gbAutoScale->SetCaption(QStringLiteral("AutoScale"));
    btnDigScale = new TKroAdvGlowButton(QString(), gbAutoScale);
    btnDigScale->setObjectName(QStringLiteral("btnDigScale"));
    btnDigScale->setIcon(scaleGlyph(true));
    btnDigScale->setToolTip(QStringLiteral("Measure a known distance on the drawing"));
    gbManual = new TKroAdvGroupBox(pnlDlgMain);
    gbManual->setObjectName(QStringLiteral("gbManual"));
    gbManual->SetCaption(QStringLiteral("Manual"));
    btnManual = new TKroAdvGlowButton(QString(), gbManual);
    btnManual->setObjectName(QStringLiteral("btnManual"));
    btnManual->setIcon(scaleGlyph(false));
    btnManual->setToolTip(QStringLiteral("Type the scale factor"));
    for (TKroAdvGlowButton* button : { btnDigScale, btnManual })
        button->setIconSize(QSize(ScaleToScreen(24), ScaleToScreen(24)));

    btnHelp = new TKroAdvGlowButton(QStringLiteral("Help"), pnlButtons);
    btnHelp->setObjectName(QStringLiteral("btnHelp"));
    btnHelp->resize(btnOK->size());

    // The handlers are connected after the starting choices above are made. clicked and activated
    // report the user's actions, not setChecked or setCurrentIndex, so filling the list does not
    // count as choosing from it.
    connect(rbArchitectural, &QRadioButton::clicked, this, [this] { rbUnitsClick(rbArchitectural); });
    connect(rbEngineering, &QRadioButton::clicked, this, [this] { rbUnitsClick(rbEngineering); });
    rgUnits->OnClick = [this](TSender) { rgUnitsClick(); };
    connect(cmbScale, &QComboBox::activated, this, [this](int) { cmbScaleSelect(); });
    btnDigScale->OnClick = [this](TSender) { btnDigScaleClick(); };
    btnManual->OnClick = [this](TSender) { btnManualClick(); };
    btnHelp->OnClick = [this](TSender) {
        bool callHelp = false;
        FormHelp(HelpContext(), callHelp);
    };

    setTabOrder(cmbScale, rbArchitectural);
    setTabOrder(rbArchitectural, rbEngineering);
    setTabOrder(rbEngineering, btnDigScale);
    setTabOrder(btnDigScale, btnManual);
    setTabOrder(btnManual, btnOK);
    setTabOrder(btnOK, btnCancel);
    setTabOrder(btnCancel, btnHelp);
    resize(ScaleToScreen(330), ScaleToScreen(300));
    LayoutPanels();
}

TdlgAdvScale_base::~TdlgAdvScale_base() = default;

void TdlgAdvScale_base::SetDualScales(bool Value)
{
    dualScales_ = Value;
    UpdateUnitsControls();
}

void TdlgAdvScale_base::SetXScale(bool Value)
{
    xScale_ = Value;
    UpdateUnitsControls();
}

// Only drops the skew; the derived class fills the list. Every reload therefore loses the skew,
// which is why PrepareDialog sets it last.
void TdlgAdvScale_base::LoadScaleList(bool)
{
    scaleSkew_ = 0;
}

void TdlgAdvScale_base::SetUnits(int Value)
{
    units_ = Value;
    const bool inhibited = inhibitChanges_;
    inhibitChanges_ = true;
    // Metric has no split into architectural and engineering, so both buttons are hidden. Their
    // checked state is left alone and decides the units when the user goes back to English.
    rbArchitectural->setVisible(Value != 2);
    rbEngineering->setVisible(Value != 2);
    if (Value == 1)
        rbArchitectural->setChecked(true);
    else if (Value == 3)
        rbEngineering->setChecked(true);
    inhibitChanges_ = inhibited;
}

// Units are locked in one case here: two scales are in use and this is not the X one. The derived
// class adds a lock for the second phase.
void TdlgAdvScale_base::UpdateUnitsControls()
{
    const bool enabled = !dualScales_ || xScale_;
    rgUnits->setEnabled(enabled);
    rbArchitectural->setEnabled(enabled);
    rbEngineering->setEnabled(enabled);
}

void TdlgAdvScale_base::ShowFactor(bool Flag, double Value)
{
    // Flag asks for the metric factor as a ratio, so 250 is shown as 1 / 250 = 0.004. Zero has no
    // reciprocal and is shown as a word instead.
    if (units_ == 2 && Flag)
        lblFactor->setText(Value == 0 ? QStringLiteral("Unknown") : formatFixed(1 / Value, 4));
    else
        lblFactor->setText(formatFixedPrecision(Value, 8, 4));
}

// Group index 1 is Metric, units 2. Under English the hidden or visible radio button tells 1 from
// 3.
int TdlgAdvScale_base::unitsFromControls() const
{
    if (rgUnits->ItemIndex() == 1)
        return 2;
    return rbArchitectural->isChecked() ? 1 : 3;
}

void TdlgAdvScale_base::rbUnitsClick(TKroAdvOfficeRadioButton* Button)
{
    if (inhibitChanges_)
        return;
    scaleSkew_ = 0;
    const int units = Button == rbArchitectural ? 1 : 3;
    {
        const bool inhibited = inhibitChanges_;
        inhibitChanges_ = true;
        // SetUnits is virtual and may move the units group, so the block keeps that from coming
        // back in as another click. It must precede ApplyUnitsDefaults, which chooses by units_.
        SetUnits(units);
        inhibitChanges_ = inhibited;
    }
    ApplyUnitsDefaults();
}

void TdlgAdvScale_base::rgUnitsClick()
{
    if (inhibitChanges_)
        return;
    scaleSkew_ = 0;
    const int units = unitsFromControls();
    {
        const bool inhibited = inhibitChanges_;
        inhibitChanges_ = true;
        SetUnits(units);
        inhibitChanges_ = inhibited;
    }
    ApplyUnitsDefaults();
}

// Empty here; the constructor's connection calls it virtually, so a derived form supplies the
// reaction.
void TdlgAdvScale_base::cmbScaleSelect()
{
}

void TdlgAdvScale_base::btnDigScaleClick()
{
    if (!OnDigitizeScale)
        return;
    // The handler runs outside code that may destroy this form, so the pointer is tested before
    // any member is touched. After mrOk the form stays open for the user to confirm; another
    // result closes it.
    QPointer<TdlgAdvScale_base> alive(this);
    const int result = OnDigitizeScale(this);
    if (alive && result != mrOk)
        done(mrAutoScaleFailed);
}

void TdlgAdvScale_base::btnManualClick()
{
}

// Runs one of the two factor dialogs with this form's settings. Value is written only when OK was
// pressed, so a caller's number survives a cancel.
bool TdlgAdvScale_base::runFactorDialog(bool CadDialog, double& Value)
{
    std::unique_ptr<TdlgAdvBaseNP> dialog;
    if (CadDialog) {
        auto cad = std::make_unique<TdlgAdvGetFactorCAD>(this);
        cad->SetUnits(units_);
        dialog = std::move(cad);
    } else {
        auto plain = std::make_unique<TdlgAdvGetFactor>(this);
        plain->SetUnits(units_);
        dialog = std::move(plain);
    }
    dialog->setFont(font());
    dialog->SetHelpFile(HelpFile());
    dialog->SetHelpContext(5430);
    dialog->SetRegKey(RegKey());
    dialog->SetINIFile(INIFile());
    // Replaces the section the dialog chose for itself, giving each host form's factor dialog its
    // own stored settings.
    dialog->SetINISection(INISection() + QStringLiteral(" Manual"));
    dialog->SetUseINI(UseINI());
    dialog->SetTheme(Theme());
    dialog->OnMessageEvent = OnMessageEvent;
    getFactor_ = dialog.get();
    // Declared after dialog and so destroyed before it: getFactor_ is null again by the time the
    // dialog is deleted, on every way out of the method.
    struct Clear {
        TdlgAdvBaseNP*& ref;
        ~Clear() { ref = nullptr; }
    } clear { getFactor_ };
    if (dialog->exec() != mrOk)
        return false;
    if (auto* cad = qobject_cast<TdlgAdvGetFactorCAD*>(dialog.get()))
        Value = cad->Factor();
    else
        Value = static_cast<TdlgAdvGetFactor*>(dialog.get())->Factor();
    return true;
}

bool TdlgAdvScale_base::Confirm(const QString& Text)
{
    TKroAdvMessageDlg box(this);
    box.SetFormStyler(afsDialog);
    return box.KroMessageDlg(QStringLiteral("Confirm"), Text, mtConfirmation, mbYesNo, 0) == mrYes;
}

// Moves the list without running a choice. oldIndex_ keeps its value, so the row remembered at
// opening is still known.
void TdlgAdvScale_base::selectItem(int Index)
{
    const bool inhibited = inhibitChanges_;
    inhibitChanges_ = true;
    cmbScale->setCurrentIndex(Index);
    inhibitChanges_ = inhibited;
}

void TdlgAdvScale_base::showEvent(QShowEvent* event)
{
    FormShow();
    TdlgAdvBasePanelNP::showEvent(event);
    // Queued, so it runs from the event loop once the show has been handled, and is dropped if the
    // form is gone by then. Spontaneous events, such as a restore from minimized, do not repeat
    // it.
    if (!event->spontaneous())
        QMetaObject::invokeMethod(this, [this] { WMAfterShow(); }, Qt::QueuedConnection);
}

void TdlgAdvScale_base::FormShow()
{
    UpdateUnitsControls();
}

void TdlgAdvScale_base::WMAfterShow()
{
    const bool inhibited = inhibitChanges_;
    inhibitChanges_ = true;
    if (cmbScale->count() == 0)
        LoadScaleList(false);
    // The row selected at opening. cmbScaleSelect asks before picking this same row again replaces
    // a factor that differs from the row's.
    oldIndex_ = cmbScale->currentIndex();
    lblFactor->setText(formatFixedPrecision(factor_, 10, 2));
    inhibitChanges_ = inhibited;
}

// Qt calls this for Esc and for closing the window; without the override those would end with 0
// instead of the Cancel code.
void TdlgAdvScale_base::reject()
{
    done(mrScaleCancel);
}

void TdlgAdvScale_base::afsDialogChange(TAdvFormStyler* Sender)
{
    TdlgAdvBasePanelNP::afsDialogChange(Sender);
    const TColor border = StyleBorderColor(std::uint8_t(Sender->Style()));
    // The cast gives the list one element type, which the braces need for the loop.
    for (TKroAdvGroupBox* box : { gbSelect, static_cast<TKroAdvGroupBox*>(rgUnits), gbAutoScale, gbManual })
        box->SetBorderColor(border);
    cmbScale->SetBorderColor(border);
}

void TdlgAdvScale_base::LayoutPanels()
{
    TdlgAdvBasePanelNP::LayoutPanels();
    // gbManual is the last group box to be created, so the other groups and their controls exist
    // when it does. The Help button comes later still and has its own test below.
    if (!gbManual)
        return;
    const auto s = [](int v) { return ScaleToScreen(v); };
    const QRect main = pnlDlgMain->rect();
    const int width = main.width() - s(16);
    gbSelect->setGeometry(s(8), s(8), width, s(112));
    cmbScale->setGeometry(s(12), s(22), width - s(24), s(23));
    rbArchitectural->setGeometry(s(12), s(52), s(110), s(20));
    rbEngineering->setGeometry(s(124), s(52), s(110), s(20));
    lblFactorCaption->setGeometry(s(12), s(80), s(50), s(20));
    lblFactor->setGeometry(s(64), s(80), width - s(76), s(20));
    rgUnits->setGeometry(s(8), s(128), width, s(74));
    // Two equal groups with a gap of 8: a panel 266 wide gives width 250 and half 121, so they
    // span 8 to 129 and 137 to 258.
    const int half = (width - s(8)) / 2;
    gbAutoScale->setGeometry(s(8), s(210), half, s(72));
    gbManual->setGeometry(s(16) + half, s(210), half, s(72));
    const QSize button(s(40), s(36));
    btnDigScale->setGeometry((half - button.width()) / 2, s(24), button.width(), button.height());
    btnManual->setGeometry((half - button.width()) / 2, s(24), button.width(), button.height());
    if (btnHelp)
        btnHelp->move(btnCancel->x(), btnCancel->y() + btnCancel->height() + s(8));
}

// ---------------------------------------------------------------------------------------------

TdlgAdvScale_v2::TdlgAdvScale_v2(QWidget* parent)
    : TdlgAdvScale_base(parent)
{
    setObjectName(QStringLiteral("dlgAdvScale_v2"));
    // TKroAdvScaleDlg_base::InitDialog puts this context back when the owner's own is 0.
    SetHelpContext(263);
}

void TdlgAdvScale_v2::LoadScaleList(bool withNonstandard)
{
    TdlgAdvScale_base::LoadScaleList(withNonstandard);
    const bool inhibited = inhibitChanges_;
    inhibitChanges_ = true;
    cmbScale->clear();
    const TScaleInfoArray& table = ScaleTableForUnits(units_ == 2 ? 2 : (units_ == 3 ? 3 : 1));
    // The table is listed from its last row to its first and unnamed rows are skipped, so a list
    // index is not a table index. Other methods match rows by name for that reason.
    for (auto row = table.rbegin(); row != table.rend(); ++row) {
        if (!row->Scale.isEmpty())
            cmbScale->addItem(row->Scale);
    }
    if (withNonstandard)
        cmbScale->addItem(QStringLiteral("Nonstandard"));
    if (scale_.isEmpty()) {
        cmbScale->setCurrentIndex(-1);
    } else {
        const int found = cmbScale->findText(scale_, Qt::MatchExactly | Qt::MatchCaseSensitive);
        // A name missing from this table, such as one left from other units, selects the last
        // entry, "Nonstandard", if it was added, else the first. scale_ itself is not changed.
        if (found >= 0)
            cmbScale->setCurrentIndex(found);
        else
            cmbScale->setCurrentIndex(withNonstandard ? cmbScale->count() - 1 : 0);
    }
    inhibitChanges_ = inhibited;
}

// Each name and factor belong together: 1/8 in to 1 ft is 12 / 0.125 = 96, 1 in to 100 ft is 100 *
// 12 = 1200, and metric 1:1000 is plainly 1000. TKroAdvScaleDlg_v2::SetUnits holds the same pairs,
// so change both together.
void TdlgAdvScale_v2::ApplyUnitsDefaults()
{
    switch (units_) {
    case 2:
        SetScale(QStringLiteral("1:1000"));
        SetFactor(1000);
        break;
    case 3:
        SetScale(QStringLiteral("1:100"));
        SetFactor(1200);
        break;
    default:
        SetScale(QStringLiteral("1/8\""));
        SetFactor(96);
        break;
    }
    // The remembered row belonged to the previous list. No real row has index -1, so choices made
    // after a change of units are not questioned.
    oldIndex_ = -1;
    rbArchitectural->setVisible(units_ != 2);
    rbEngineering->setVisible(units_ != 2);
    if (OnChangeUnits)
        OnChangeUnits(this, units_);
}

// Zero stands for "not given" and takes a default by units, whose 250, 240 and 96 match the names
// SetScale falls back on. Even an unchanged factor refreshes the label and has its name looked up
// again, so the factor decides over a name set earlier.
void TdlgAdvScale_v2::SetFactorEx(bool Flag, double Value)
{
    if (Value != factor_ || factor_ == 0) {
        if (Value != 0)
            factor_ = Value;
        else
            factor_ = units_ == 2 ? 250 : (units_ == 3 ? 240 : 96);
    }
    ShowFactor(Flag, factor_);
    int index = -1;
    NearestScaleName(units_, factor_, scale_, index);
    if (index >= 0) {
        const int found = cmbScale->findText(scale_, Qt::MatchExactly | Qt::MatchCaseSensitive);
        selectItem(found >= 0 ? found : 0);
    }
}

// An empty name becomes the default for the current units, so the units must be set first. The
// factor is left alone; callers set it afterwards. The list is rebuilt only if the name changes or
// was empty.
void TdlgAdvScale_v2::SetScale(const QString& Value)
{
    if (Value != scale_ || scale_.isEmpty()) {
        if (!Value.isEmpty())
            scale_ = Value;
        else
            scale_ = units_ == 2 ? QStringLiteral("1:250") : (units_ == 3 ? QStringLiteral("1:20") : QStringLiteral("1/8\""));
        LoadScaleList(true);
    }
}

void TdlgAdvScale_v2::SetUnits(int Value)
{
    if (Value < 1 || Value > 3)
        Value = 1;
    TdlgAdvScale_base::SetUnits(Value);
    // scale_ may still name a row of the former units here. The list then shows "Nonstandard"
    // until the caller sets a matching scale.
    LoadScaleList(true);
    const bool inhibited = inhibitChanges_;
    inhibitChanges_ = true;
    rgUnits->SetItemIndex(Value == 2 ? 1 : 0);
    inhibitChanges_ = inhibited;
}

void TdlgAdvScale_v2::UpdateUnitsControls()
{
    TdlgAdvScale_base::UpdateUnitsControls();
    if (!dualScales_)
        setWindowTitle(QStringLiteral("Scale"));
    else if (phase2_)
        setWindowTitle(QStringLiteral("Vertical Scale"));
    else
        setWindowTitle(QStringLiteral("Horizontal Scale"));
    // Comes after the base call, which may just have enabled the controls: in the second phase the
    // units stay fixed even for an X scale.
    if (dualScales_ && phase2_) {
        rgUnits->setEnabled(false);
        rbArchitectural->setEnabled(false);
        rbEngineering->setEnabled(false);
    }
}

void TdlgAdvScale_v2::FormShow()
{
    if (phase2_) {
        // Only the name is wanted here, so index is not used afterwards.
        int index = -1;
        NearestScaleName(units_, factor_, scale_, index);
    }
    TdlgAdvScale_base::FormShow();
}

// Looks the chosen text up in the table for the current units and takes over that row's name and
// factor. The list position serves only for the comparison with oldIndex_.
void TdlgAdvScale_v2::cmbScaleSelect()
{
    if (inhibitChanges_)
        return;
    scaleSkew_ = 0;
    const int index = cmbScale->currentIndex();
    const QString item = cmbScale->currentText();
    const TScaleInfoArray& table = ScaleTableForUnits(units_);
    const TScaleInfo* row = nullptr;
    for (const TScaleInfo& candidate : table) {
        if (!candidate.Scale.isEmpty() && candidate.Scale == item) {
            row = &candidate;
            break;
        }
    }
    if (!row) {
        // "Nonstandard" names no row: the factor stays as it is.
        scale_ = QStringLiteral("Nonstandard");
        ShowFactor(false, factor_);
        return;
    }
    // Choosing the opening row again is a change only if the factor has moved away from it. If the
    // form opened on 1/8" with a factor of 97, picking 1/8" asks whether to go to 96; a different
    // row is taken without asking.
    if (index == oldIndex_ && row->Factor != factor_) {
        const QString question
            = QStringLiteral("Change scale factor to ") + formatFixedPrecision(row->Factor, 10, 2) + QStringLiteral("?");
        if (!Confirm(question))
            return;
    }
    scale_ = row->Scale;
    factor_ = row->Factor;
    ShowFactor(false, factor_);
}

// Architectural units get the dialog with the inches and feet calculator, the others the plain
// one. The test for a positive value is written as a negation so that a NaN is turned away as
// well.
void TdlgAdvScale_v2::btnManualClick()
{
    double value = 0;
    if (!runFactorDialog(units_ != 1, value))
        return;
    // A factor of 0 or below has no meaning as a scale: it changes nothing.
    if (!(value > 0))
        return;
    factor_ = value;
    ShowFactor(false, factor_);
    int index = -1;
    NearestScaleName(units_, factor_, scale_, index);
    const int found = index >= 0 ? cmbScale->findText(scale_, Qt::MatchExactly | Qt::MatchCaseSensitive) : -1;
    // Without a matching row the last entry is selected, which is "Nonstandard" in a list loaded
    // with it. SetFactorEx differs: it falls back on the first row, or leaves the selection alone
    // when no index came back.
    selectItem(found >= 0 ? found : cmbScale->count() - 1);
}

// ---------------------------------------------------------------------------------------------

TKroAdvScaleDlg_base::TKroAdvScaleDlg_base(QWidget* owner)
    : TKroAdvBaseDlgNP(owner)
{
}

TKroAdvScaleDlg_base::~TKroAdvScaleDlg_base() = default;

// The unchecked cast relies on CreateForm returning a TdlgAdvScale_base, as its return type
// requires.
TdlgAdvScale_base* TKroAdvScaleDlg_base::ScaleForm() const
{
    return static_cast<TdlgAdvScale_base*>(Form());
}

// While a form exists its current values are reported, so a handler called during the run sees the
// user's unsaved choice; otherwise the stored ones are.
int TKroAdvScaleDlg_base::GetUnits() const
{
    return ScaleForm() ? ScaleForm()->Units() : units_;
}

QString TKroAdvScaleDlg_base::GetScale() const
{
    return ScaleForm() ? ScaleForm()->Scale() : scale_;
}

double TKroAdvScaleDlg_base::GetFactor() const
{
    return ScaleForm() ? ScaleForm()->GetFactor() : factor_;
}

void TKroAdvScaleDlg_base::SetUnits(int Value)
{
    units_ = Value >= 1 && Value <= 3 ? Value : 1;
}

void TKroAdvScaleDlg_base::InitDialog()
{
    TdlgAdvScale_base* form = ScaleForm();
    if (!form)
        return;
    // Both are read before the base class runs, since its InitDialog can overwrite them.
    const int formContext = form->HelpContext();
    const QString formCaption = form->windowTitle();
    TKroAdvBaseDlgNP::InitDialog();
    // The form's own help context and caption stand unless the owner gave others.
    if (HelpContext == 0)
        form->SetHelpContext(formContext);
    if (Caption.isEmpty())
        form->setWindowTitle(formCaption);
    form->SetDualScales(DualScales);
    form->SetXScale(XScale);
}

// The order matters. The units select the table, the scale loads the list from it, the factor may
// then correct the name, and the skew comes last because loading the list clears it.
void TKroAdvScaleDlg_base::PrepareDialog()
{
    TdlgAdvScale_base* form = ScaleForm();
    // The wrapper passes the form to the owner's handler in place of the sender. An unset handler
    // must stay an empty function, since btnDigScaleClick tests for that.
    form->OnDigitizeScale = OnDigitizeScale ? [this](TSender) { return OnDigitizeScale(ScaleForm()); }
                                            : TDigScaleClickEvent();
    form->OnChangeUnits = OnChangeUnits;
    form->SetUnits(units_ >= 1 && units_ <= 3 ? units_ : 1);
    form->SetScale(scale_);
    form->SetFactor(factor_);
    form->SetScaleSkew(ScaleSkew);
    form->btnHelp->setVisible(ShowHelpButton);
}

int TKroAdvScaleDlg_base::RunDialog()
{
    const int result = TKroAdvBaseDlgNP::Execute_Int();
    // Any other result leaves the stored values as they were before the run.
    if (result != mrOk)
        return result;
    TdlgAdvScale_base* form = ScaleForm();
    scale_ = form->Scale();
    units_ = form->Units();
    factor_ = form->GetFactor();
    ScaleSkew = form->ScaleSkew();
    // Called after the fields are updated but before run releases the form, so the getters still
    // read from the form, which holds the same values.
    if (OnChangeScale)
        OnChangeScale(this, scale_, factor_, units_);
    return result;
}

int TKroAdvScaleDlg_base::run(bool Phase2)
{
    SetForm(CreateForm());
    // The form goes however the run ends.
    struct Release {
        TKroAdvScaleDlg_base* self;
        ~Release() { self->ReleaseForm().reset(); }
    } release { this };
    PrepareDialog();
    // Must be set before the form is shown, because FormShow and the window title depend on the
    // phase.
    ScaleForm()->SetPhase_2(Phase2);
    return RunDialog();
}

int TKroAdvScaleDlg_base::Execute_Int()
{
    return run(false);
}

// The second pass of a pair of scales: the same run on a new form, titled as the vertical scale
// when DualScales is set and with the units locked.
int TKroAdvScaleDlg_base::Execute_2()
{
    return run(true);
}

// ---------------------------------------------------------------------------------------------

TKroAdvScaleDlg_v2::TKroAdvScaleDlg_v2(QWidget* owner)
    : TKroAdvScaleDlg_base(owner)
{
}

// Resets the scale and factor even when the units stay the same, so an owner must set the units
// before giving its own values. Out-of-range units have become 1 by now and take the architectural
// pair.
void TKroAdvScaleDlg_v2::SetUnits(int Value)
{
    TKroAdvScaleDlg_base::SetUnits(Value);
    switch (units_) {
    case 2:
        scale_ = QStringLiteral("1:1000");
        factor_ = 1000;
        break;
    case 3:
        scale_ = QStringLiteral("1:100");
        factor_ = 1200;
        break;
    default:
        scale_ = QStringLiteral("1/8\"");
        factor_ = 96;
        break;
    }
}

std::unique_ptr<TdlgAdvScale_base> TKroAdvScaleDlg_v2::CreateForm()
{
    return std::make_unique<TdlgAdvScale_v2>(Owner());
}

} // namespace zorvex
