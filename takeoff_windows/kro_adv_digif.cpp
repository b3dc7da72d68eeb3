/*
 * Forwards property reads and writes, measuring commands and setup values between calling code and
 * one takeoff window with its draw-list engine. The window is held by a guarded pointer that turns
 * null when the window is destroyed, so methods test it, or the engine reached through it, and
 * otherwise answer a fallback or drop the write. A measuring command goes through StartTakeoff,
 * which runs the window in a given mode, and the measured value is fetched from the window after
 * OK. The derived class copies settings into a dialog's value struct, shows it and writes them
 * back on OK, and feeds a print preview that has to exist before PrintSetup. A small event filter,
 * parented to the window, carries the tooltip setting.
 */
#include "takeoff_windows/kro_adv_digif.h"

#include "takeoff_model/adv_draw_list_os.h"
#include "takeoff_model/adv_style_set.h"

#include <QChildEvent>
#include <QEvent>

namespace zorvex {

TKroHintSwitch::TKroHintSwitch(QWidget& Window)
    : QObject(&Window)
{
    // The base constructor has already made this object a child of the window, so the walk started
    // here meets the switch itself and has to skip it.
    watch(&Window);
}

// A new switch needs no delete by the caller: the window is its QObject parent and destroys it.
TKroHintSwitch& TKroHintSwitch::Of(QWidget& Window)
{
    if (TKroHintSwitch* found = Find(Window))
        return *found;
    return *new TKroHintSwitch(Window);
}

// The search stops at direct children, so a switch that belongs to a widget nested deeper is not
// taken for this window's own.
TKroHintSwitch* TKroHintSwitch::Find(const QWidget& Window)
{
    return Window.findChild<TKroHintSwitch*>(QString(), Qt::FindDirectChildrenOnly);
}

// Installs the filter on an object and, by recursion, on its whole subtree. Visiting an object
// twice does no harm, since Qt moves an already installed filter instead of adding a second one.
void TKroHintSwitch::watch(QObject* Object)
{
    if (Object == this)
        return;
    Object->installEventFilter(this);
    for (QObject* child : Object->children())
        watch(child);
}

bool TKroHintSwitch::eventFilter(QObject* Watched, QEvent* Event)
{
    switch (Event->type()) {
    // A child may be reported while it is still being constructed and has no children yet. Once it
    // carries the filter, its own later children raise ChildAdded on it and are picked up the same
    // way.
    case QEvent::ChildAdded:
        // Controls made later (rebuilt toolbars, menus) follow the setting too.
        watch(static_cast<QChildEvent*>(Event)->child());
        break;
    // Returning true ends the event here, so the control does not get to show its tooltip; with
    // hints on, false lets it through.
    case QEvent::ToolTip:
        return !showHint_;
    default:
        break;
    }
    return QObject::eventFilter(Watched, Event);
}

// ---------------------------------------------------------------------------------------------

TKroAdvCustomDigitizerInterface::TKroAdvCustomDigitizerInterface(QObject* Owner)
    : owner_(Owner)
{
}

TKroAdvCustomDigitizerInterface::~TKroAdvCustomDigitizerInterface()
{
    // The font belongs to the caller, so the pointer is dropped and nothing is deleted.
    font_ = nullptr;
}

void TKroAdvCustomDigitizerInterface::Loaded()
{
    // The trailing space matters: StartTakeoff appends its suffix directly, giving "Digitizer
    // Control (Count)".
    if (caption_.isEmpty())
        caption_ = QStringLiteral("Digitizer Control ");
}

// Null exactly when there is no window, because DrawList() answers a reference. Code that has
// checked the window may therefore use the result without a second test.
TKroAdvCustomDrawListVB* TKroAdvCustomDigitizerInterface::engine() const
{
    return frmDigCtrl_ ? &frmDigCtrl_->DrawList() : nullptr;
}

void TKroAdvCustomDigitizerInterface::message(const QString& Caption, const QString& Text, TMsgDlgType Type)
{
    // Cleared before the event, so that without a handler MessageResult() answers 0 and not the
    // answer to an earlier message.
    messageResult_ = 0;
    if (OnMessageEvent)
        OnMessageEvent(Caption, Text, Type, mbOKOnly, 0, mbOK, messageResult_, this);
}

int TKroAdvCustomDigitizerInterface::Style() const
{
    return frmDigCtrl_ ? frmDigCtrl_->Theme() : 8;
}

void TKroAdvCustomDigitizerInterface::SetStyle(int Value)
{
    if (frmDigCtrl_)
        frmDigCtrl_->SetTheme(Value);
}

// The window is not owned. Null detaches it, and the hint copy then does nothing. Of the stored
// settings, this method passes on just the hint flag; others, such as the INI file, reach the
// window when their setters run.
void TKroAdvCustomDigitizerInterface::SetFrmDigCtrl(TfrmAdvDigCtrl_VB* Value)
{
    frmDigCtrl_ = Value;
    copyShowHint();
}

quintptr TKroAdvCustomDigitizerInterface::Handle() const
{
    // winId() makes Qt create the native window if it does not exist yet, so reading this property
    // can have that side effect.
    return frmDigCtrl_ ? quintptr(frmDigCtrl_->winId()) : 0;
}

// The switch on the window takes precedence over the stored flag, since other code can change it
// through TKroHintSwitch::Of.
bool TKroAdvCustomDigitizerInterface::ShowHint() const
{
    if (frmDigCtrl_) {
        if (const TKroHintSwitch* hints = TKroHintSwitch::Find(*frmDigCtrl_))
            return hints->ShowHint();
    }
    return showHint_;
}

void TKroAdvCustomDigitizerInterface::SetShowHint(bool Value)
{
    showHint_ = Value;
    copyShowHint();
}

void TKroAdvCustomDigitizerInterface::copyShowHint()
{
    if (frmDigCtrl_)
        TKroHintSwitch::Of(*frmDigCtrl_).SetShowHint(showHint_);
}

int TKroAdvCustomDigitizerInterface::Units() const
{
    return engine() ? engine()->GetUnits() : 1;
}

// Set the units before the scale or the factor: both read the units back from the engine, to pick
// the scale table and the divisor. Without a window the value is dropped.
void TKroAdvCustomDigitizerInterface::SetUnits(int Value)
{
    if (!frmDigCtrl_)
        return;
    frmDigCtrl_->SetUnits(Value);
    engine()->SetUnits(Value);
}

int TKroAdvCustomDigitizerInterface::Rounding() const
{
    return engine() ? engine()->GetRounding() : 0;
}

void TKroAdvCustomDigitizerInterface::SetRounding(int Value)
{
    if (engine())
        engine()->SetRounding(Value);
}

QString TKroAdvCustomDigitizerInterface::Scale() const
{
    return engine() ? engine()->GetScale() : QString();
}

// Stores the scale text and, if the table for the current units knows it, the matching factor too.
// A text that is not in the table leaves the factor as it was, so the caller has to follow with
// SetFactor.
void TKroAdvCustomDigitizerInterface::SetScale(const QString& Value)
{
    TKroAdvCustomDrawListVB* e = engine();
    if (!e)
        return;
    e->SetScale(Value);
    // With a single scale the vertical text follows the horizontal one; with dual scale it is left
    // for SetScaleY.
    if (!e->DualScale())
        e->SetYScale(Value);
    for (const TScaleInfo& row : ScaleTableForUnits(e->GetUnits())) {
        // Rows without text are skipped, so an empty scale matches nothing and does not pull in
        // some row's factor.
        if (!row.Scale.isEmpty() && row.Scale == Value) {
            // Goes through the virtual setter, so an override takes part and the adjusted factor
            // is updated along with the plain one.
            SetFactor(row.Factor);
            break;
        }
    }
}

QString TKroAdvCustomDigitizerInterface::ScaleY() const
{
    return engine() ? engine()->YScale() : QString();
}

// The text is looked up in the same table as the horizontal scale, and the first equal row
// supplies the factor. An empty text is stored without a lookup.
void TKroAdvCustomDigitizerInterface::SetScaleY(const QString& Value)
{
    TKroAdvCustomDrawListVB* e = engine();
    if (!e)
        return;
    e->SetYScale(Value);
    if (Value.isEmpty())
        return;
    for (const TScaleInfo& row : ScaleTableForUnits(e->GetUnits())) {
        if (!row.Scale.isEmpty() && row.Scale == Value) {
            SetFactorY(row.Factor);
            break;
        }
    }
}

double TKroAdvCustomDigitizerInterface::Factor() const
{
    return engine() ? engine()->GetFactor() : 1.0;
}

// Keeps two engine values in step: the factor as given and the same factor divided by 100 for
// units 2, or by 12 for other units. A factor of 48 gives an adjusted 4 in units 1, and 50 gives
// 0.5 in units 2.
void TKroAdvCustomDigitizerInterface::SetFactor(double Value)
{
    TKroAdvCustomDrawListVB* e = engine();
    if (!e)
        return;
    e->SetFactor(Value);
    // The engine's adjusted factor also sets the vertical one unless dual scale is on.
    e->SetAdjFactor(adjusted(Value, e->GetUnits()));
}

double TKroAdvCustomDigitizerInterface::FactorY() const
{
    return engine() ? engine()->FactorY() : 1.0;
}

void TKroAdvCustomDigitizerInterface::SetFactorY(double Value)
{
    TKroAdvCustomDrawListVB* e = engine();
    // Without dual scale the vertical factor comes from SetFactor, so a separate value is ignored.
    if (!e || !e->DualScale())
        return;
    e->SetFactorY(Value);
    e->SetAdjFactorY(adjusted(Value, e->GetUnits()));
}

bool TKroAdvCustomDigitizerInterface::DualScale() const
{
    return engine() ? engine()->DualScale() : false;
}

// Turn dual scale on before giving a vertical factor, because SetFactorY does nothing while it is
// off.
void TKroAdvCustomDigitizerInterface::SetDualScale(bool Value)
{
    if (engine())
        engine()->SetDualScale(Value);
}

double TKroAdvCustomDigitizerInterface::ScaleSkew() const
{
    return engine() ? engine()->ScaleSkew() : 0;
}

void TKroAdvCustomDigitizerInterface::SetScaleSkew(double Value)
{
    if (engine())
        engine()->SetScaleSkew(Value);
}

// Makes a getter and setter pair over a public engine field of the same name: Job yields Job() and
// SetJob(), which read and write engine()->Job. The argument must therefore match both the
// declared methods and the field.
#define ZORVEX_ENGINE_TEXT(Name)                                                                                       \
    QString TKroAdvCustomDigitizerInterface::Name() const { return engine() ? engine()->Name : QString(); }           \
    void TKroAdvCustomDigitizerInterface::Set##Name(const QString& Value)                                              \
    {                                                                                                                  \
        if (engine())                                                                                                  \
            engine()->Name = Value;                                                                                    \
    }
ZORVEX_ENGINE_TEXT(Job)
ZORVEX_ENGINE_TEXT(Location)
ZORVEX_ENGINE_TEXT(Measurement)
ZORVEX_ENGINE_TEXT(AppProgram)
#undef ZORVEX_ENGINE_TEXT

QString TKroAdvCustomDigitizerInterface::SheetDescription() const
{
    return engine() ? engine()->SheetDescription() : QString();
}

// The engine offers this text through accessors and not as a plain field, so the macro above does
// not fit it.
void TKroAdvCustomDigitizerInterface::SetSheetDescription(const QString& Value)
{
    if (engine())
        engine()->SetSheetDescription(Value);
}

QString TKroAdvCustomDigitizerInterface::SRC() const
{
    return engine() ? engine()->SRC() : QString();
}

void TKroAdvCustomDigitizerInterface::SetSRC(const QString& Value)
{
    if (engine())
        engine()->SetSRC(Value);
    // Raised with or without a window, and also when the new value equals the old one.
    if (OnSheetChange)
        OnSheetChange(this);
}

// Works as a refresh: the argument is not used, and the adjusted factor is worked out again from
// the engine's present factor and units before listeners are told.
void TKroAdvCustomDigitizerInterface::SetSheet(const QString&)
{
    if (TKroAdvCustomDrawListVB* e = engine())
        e->SetAdjFactor(adjusted(e->GetFactor(), e->GetUnits()));
    if (OnSheetChange)
        OnSheetChange(this);
}

TColor TKroAdvCustomDigitizerInterface::LineColor() const
{
    return engine() ? engine()->GetLineColor() : 0;
}

// Written through the window, although LineColor reads the engine.
void TKroAdvCustomDigitizerInterface::SetLineColor(TColor Value)
{
    if (frmDigCtrl_)
        frmDigCtrl_->SetLineColorAndShow(Value);
}

QString TKroAdvCustomDigitizerInterface::InternalStyleFile() const
{
    return frmDigCtrl_ ? frmDigCtrl_->InternalStyleFile() : QString();
}

void TKroAdvCustomDigitizerInterface::SetInternalStyleFile(const QString& Value)
{
    if (frmDigCtrl_)
        frmDigCtrl_->SetInternalStyleFile(Value);
}

// The value is kept even when it cannot be passed on, so INIFile() answers it without a window.
// The window gets it when it has its position saver. SetINISection and SetUseRegistry follow the
// same pattern.
void TKroAdvCustomDigitizerInterface::SetINIFile(const QString& Value)
{
    iniFile_ = Value;
    if (frmDigCtrl_ && frmDigCtrl_->FormPosSaver1)
        frmDigCtrl_->SetINIFile(Value);
}

void TKroAdvCustomDigitizerInterface::SetINISection(const QString& Value)
{
    iniSection_ = Value;
    if (frmDigCtrl_ && frmDigCtrl_->FormPosSaver1)
        frmDigCtrl_->SetINISection(Value);
}

void TKroAdvCustomDigitizerInterface::SetUseRegistry(bool Value)
{
    useRegistry_ = Value;
    if (frmDigCtrl_ && frmDigCtrl_->FormPosSaver1)
        frmDigCtrl_->SetUseRegistry(Value);
}

bool TKroAdvCustomDigitizerInterface::AllCells() const
{
    return frmDigCtrl_ ? frmDigCtrl_->AllCells() : false;
}

void TKroAdvCustomDigitizerInterface::SetAllCells(bool Value)
{
    if (frmDigCtrl_)
        frmDigCtrl_->SetAllCells(Value);
}

bool TKroAdvCustomDigitizerInterface::OnlyShowTitleNew() const
{
    return frmDigCtrl_ ? frmDigCtrl_->OnlyShowTitleNew() : false;
}

void TKroAdvCustomDigitizerInterface::SetOnlyShowTitleNew(bool Value)
{
    if (frmDigCtrl_)
        frmDigCtrl_->SetOnlyShowTitleNew(Value);
}

bool TKroAdvCustomDigitizerInterface::FastMode() const
{
    return frmDigCtrl_ ? frmDigCtrl_->FastMode() : false;
}

void TKroAdvCustomDigitizerInterface::SetFastMode(bool Value)
{
    if (frmDigCtrl_)
        frmDigCtrl_->SetFastMode(Value);
}

QString TKroAdvCustomDigitizerInterface::StyleFile() const
{
    return frmDigCtrl_ ? frmDigCtrl_->KroStyleSet1->StyleFile : QString();
}

void TKroAdvCustomDigitizerInterface::SetStyleFile(const QString& Value)
{
    if (frmDigCtrl_)
        frmDigCtrl_->KroStyleSet1->StyleFile = Value;
}

bool TKroAdvCustomDigitizerInterface::UseStyles() const
{
    return frmDigCtrl_ ? frmDigCtrl_->UseStyles() : false;
}

void TKroAdvCustomDigitizerInterface::SetUseStyles(bool Value)
{
    if (frmDigCtrl_)
        frmDigCtrl_->SetUseStyles(Value);
}

bool TKroAdvCustomDigitizerInterface::RoundUp() const
{
    return engine() ? engine()->GetRoundUp() : false;
}

// Goes through the window's machine and not straight to the engine, from which RoundUp reads the
// flag.
void TKroAdvCustomDigitizerInterface::SetRoundUp(bool Value)
{
    if (frmDigCtrl_)
        frmDigCtrl_->Machine().ApplyRoundUp(Value);
}

TColor TKroAdvCustomDigitizerInterface::SelectionColor() const
{
    return frmDigCtrl_ ? frmDigCtrl_->SelectionColor() : TColor(0xFFFF00);
}

void TKroAdvCustomDigitizerInterface::SetSelectionColor(TColor Value)
{
    if (frmDigCtrl_)
        frmDigCtrl_->SetSelectionColor(Value);
}

int TKroAdvCustomDigitizerInterface::Version() const
{
    return engine() ? engine()->Version : 0;
}

void TKroAdvCustomDigitizerInterface::SetVersion(int Value)
{
    if (engine())
        engine()->Version = Value;
}

// Entries "A" and "B" give "A\r\nB\r\n": the last one is terminated as well, so a reader that
// splits on CR LF gets an empty piece at the end. No window, no list and an empty list all give an
// empty text.
QString TKroAdvCustomDigitizerInterface::DrawingData() const
{
    const TKroAdvCustomDrawListVB* e = engine();
    const TKroCustomDrawingList* list = e ? e->DrawingList() : nullptr;
    QString text;
    if (!list)
        return text;
    for (int i = 0; i < list->DrawingCount(); ++i)
        text += list->getDrawingInfo(i) + QStringLiteral("\r\n");
    return text;
}

QString TKroAdvCustomDigitizerInterface::HelpFile() const
{
    return frmDigCtrl_ ? frmDigCtrl_->HelpFile() : helpFile_;
}

// The stored copy is what HelpFile() answers while there is no window; with one, the window's own
// value is answered.
void TKroAdvCustomDigitizerInterface::SetHelpFile(const QString& Value)
{
    helpFile_ = Value;
    if (frmDigCtrl_)
        frmDigCtrl_->SetHelpFile(Value);
}

void TKroAdvCustomDigitizerInterface::SetButtonKey(const QString& Value)
{
    btnKey_ = Value;
    // No separator is inserted, so the value has to bring its own: "Main " gives "Main Control
    // Form". SetRegKey of the derived class writes the same saver key, so the later of the two
    // calls wins.
    if (frmDigCtrl_ && frmDigCtrl_->FormPosSaver1)
        frmDigCtrl_->FormPosSaver1->SetRegKey(Value + QStringLiteral("Control Form"));
}

// Keeps the pointer, so the font has to outlive its use here. Null clears the stored pointer but
// leaves the window with the font it has.
void TKroAdvCustomDigitizerInterface::SetFont(const QFont* Value)
{
    font_ = Value;
    if (frmDigCtrl_ && Value)
        frmDigCtrl_->SetFont(*Value);
}

// Answers a copy of the window's handler, or an empty one without a window, so test it before
// calling. The setters of the four help events drop the handler when there is no window to hold
// it.
TNotifyEvent TKroAdvCustomDigitizerInterface::OnHelpAbout() const
{
    return frmDigCtrl_ ? frmDigCtrl_->OnHelpAbout : TNotifyEvent();
}

void TKroAdvCustomDigitizerInterface::SetOnHelpAbout(TNotifyEvent Value)
{
    if (frmDigCtrl_)
        frmDigCtrl_->OnHelpAbout = std::move(Value);
}

TNotifyEvent TKroAdvCustomDigitizerInterface::OnHelpContents() const
{
    return frmDigCtrl_ ? frmDigCtrl_->OnHelpContents : TNotifyEvent();
}

void TKroAdvCustomDigitizerInterface::SetOnHelpContents(TNotifyEvent Value)
{
    if (frmDigCtrl_)
        frmDigCtrl_->OnHelpContents = std::move(Value);
}

TNotifyEvent TKroAdvCustomDigitizerInterface::OnHelpDigitizerInfo() const
{
    return frmDigCtrl_ ? frmDigCtrl_->OnHelpDigitizerInfo : TNotifyEvent();
}

void TKroAdvCustomDigitizerInterface::SetOnHelpDigitizerInfo(TNotifyEvent Value)
{
    if (frmDigCtrl_)
        frmDigCtrl_->OnHelpDigitizerInfo = std::move(Value);
}

TNotifyEvent TKroAdvCustomDigitizerInterface::OnHelpIndex() const
{
    return frmDigCtrl_ ? frmDigCtrl_->OnHelpIndex : TNotifyEvent();
}

void TKroAdvCustomDigitizerInterface::SetOnHelpIndex(TNotifyEvent Value)
{
    if (frmDigCtrl_)
        frmDigCtrl_->OnHelpIndex = std::move(Value);
}

TAdvFormStyler* TKroAdvCustomDigitizerInterface::FormStyler() const
{
    return frmDigCtrl_ ? frmDigCtrl_->afsTakeoff : nullptr;
}

// The gate StartTakeoff passes before each run. An override may answer true only when the window
// pointer is set, because StartTakeoff uses the window right afterwards without another test.
bool TKroAdvCustomDigitizerInterface::Digitize_Test()
{
    return frmDigCtrl_ != nullptr;
}

// Common start of the four measuring commands: 3 means that there was nothing to run, any other
// result is the window's own answer.
int TKroAdvCustomDigitizerInterface::StartTakeoff(const QString& Suffix, TTabletAction Mode)
{
    if (!Digitize_Test())
        return 3;
    frmDigCtrl_->SetHelpFile(HelpFile());
    // Repeated for each run, so the interface's stored setting replaces a change made to the
    // window's switch in between.
    copyShowHint();
    return frmDigCtrl_->StartFunction(caption_ + Suffix, Mode);
}

// The count is written on OK alone. After any other result the caller's variable keeps its old
// value, so check the result first; the other measuring commands work the same way.
int TKroAdvCustomDigitizerInterface::Digitize_Count(double& nCount)
{
    const int result = StartTakeoff(QStringLiteral("(Count)"), taCount);
    if (result == mrOk)
        nCount = frmDigCtrl_->digCount();
    return result;
}

int TKroAdvCustomDigitizerInterface::Digitize_SecLength(double& nLength)
{
    const int result = StartTakeoff(QStringLiteral("(Section Length)"), taSecLine);
    if (result == mrOk)
        nLength = frmDigCtrl_->digLength();
    return result;
}

// Reads the same window value as Digitize_SecLength; the mode passed to StartTakeoff is what tells
// the two apart.
int TKroAdvCustomDigitizerInterface::Digitize_ContLength(double& nLength)
{
    const int result = StartTakeoff(QStringLiteral("(Continuous Length)"), taContLine);
    if (result == mrOk)
        nLength = frmDigCtrl_->digLength();
    return result;
}

int TKroAdvCustomDigitizerInterface::Digitize_Area(double& nArea)
{
    const int result = StartTakeoff(QStringLiteral("(Area)"), taArea);
    if (result == mrOk)
        nArea = frmDigCtrl_->digArea();
    return result;
}

// Tests the window directly and calls StartFunction itself, so overrides of Digitize_Test and
// StartTakeoff have no part in printing.
int TKroAdvCustomDigitizerInterface::Digitize_Print(QStringList& sPrintCells)
{
    if (!frmDigCtrl_)
        return 3;
    // The engine borrows the caller's list for the length of the run. The pointer is taken back
    // afterwards, as the list may be gone once the caller returns.
    engine()->PrintCells = &sPrintCells;
    const int result = frmDigCtrl_->StartFunction(caption_ + QStringLiteral("(Print)"), taPrint);
    engine()->PrintCells = nullptr;
    return result;
}

// Without a window this reports through OnMessageEvent and answers 0; otherwise the result of the
// rescale is passed on unchanged.
double TKroAdvCustomDigitizerInterface::Digitize_ChangeScale()
{
    if (!frmDigCtrl_) {
        message(QStringLiteral("ChangeScale"), QStringLiteral("Digitize Test failed."), mtInformation);
        return 0;
    }
    copyShowHint();
    return frmDigCtrl_->Machine().ReScale();
}

void TKroAdvCustomDigitizerInterface::ClearCells()
{
    if (engine())
        engine()->ClearCellLists();
}

void TKroAdvCustomDigitizerInterface::NewDrawing()
{
    if (!engine())
        return;
    // An empty scale matches no table row and so leaves the factor alone, which is why the factor
    // is set to 0 in a step of its own.
    SetScale(QString());
    SetFactor(0);
    SetSheetDescription(QString());
    engine()->Empty();
}

void TKroAdvCustomDigitizerInterface::Restore()
{
    if (frmDigCtrl_ && frmDigCtrl_->FormPosSaver1)
        frmDigCtrl_->FormPosSaver1->Restore();
}

// ---------------------------------------------------------------------------------------------

TKroAdvCustomDigitizerInterfaceVB::TKroAdvCustomDigitizerInterfaceVB(QObject* Owner)
    : TKroAdvCustomDigitizerInterface(Owner)
{
}

TKroAdvCustomDigitizerInterfaceVB::~TKroAdvCustomDigitizerInterfaceVB() = default;

// The base class stores the key even without a window; the window's position saver gets it when
// there is one.
void TKroAdvCustomDigitizerInterfaceVB::SetRegKey(const QString& Value)
{
    TKroAdvCustomDigitizerInterface::SetRegKey(Value);
    if (FrmDigCtrl() && FrmDigCtrl()->FormPosSaver1)
        FrmDigCtrl()->FormPosSaver1->SetRegKey(Value);
}

// Answers -1 when there is no drawing list, which tells that case from an existing but empty list
// with 0. DrawingIndex answers 0 in the same situation.
int TKroAdvCustomDigitizerInterfaceVB::DrawingCount() const
{
    const TKroAdvCustomDrawListVB* e = engine();
    return e && e->DrawingList() ? e->DrawingList()->DrawingCount() : -1;
}

int TKroAdvCustomDigitizerInterfaceVB::DrawingIndex() const
{
    const TKroAdvCustomDrawListVB* e = engine();
    return e && e->DrawingList() ? e->DrawingList()->DrawingIndex() : 0;
}

void TKroAdvCustomDigitizerInterfaceVB::SetDrawingIndex(int Value)
{
    TKroAdvCustomDrawListVB* e = engine();
    if (e && e->DrawingList())
        e->DrawingList()->SetDrawingIndex(Value);
}

// Empties the drawing list, whereas Clear calls Empty on the engine itself.
void TKroAdvCustomDigitizerInterfaceVB::InitDrawingData()
{
    TKroAdvCustomDrawListVB* e = engine();
    if (e && e->DrawingList())
        e->DrawingList()->Empty();
}

// The second argument, the version, is not used at this level; an override may need it.
void TKroAdvCustomDigitizerInterfaceVB::LoadDrawingInfo(const QString& DrawingInfo, int)
{
    TKroAdvCustomDrawListVB* e = engine();
    if (e && e->DrawingList())
        e->DrawingList()->LoadDrawingInfo(DrawingInfo);
}

void TKroAdvCustomDigitizerInterfaceVB::Clear()
{
    if (engine())
        engine()->Empty();
}

// A missing window, a missing list and a drawing number for which the list has no cells all count
// as 0.
int TKroAdvCustomDigitizerInterfaceVB::getCellCount(int DrawingNo) const
{
    const TKroAdvCustomDrawListVB* e = engine();
    if (!e || !e->DrawingList())
        return 0;
    const TKroCellListOS* cells = e->DrawingList()->getCells(DrawingNo);
    return cells ? cells->Count() : 0;
}

bool TKroAdvCustomDigitizerInterfaceVB::getHidden(int iDwg) const
{
    const TKroAdvCustomDrawListVB* e = engine();
    return e ? e->getHidden(iDwg) : false;
}

QString TKroAdvCustomDigitizerInterfaceVB::getDrawingNameExt(const QString& SRC) const
{
    // The extended name exists on the on-screen engine type alone. The cast gives null for another
    // engine type and for no engine at all, and both end in an empty text.
    const auto* e = dynamic_cast<const TKroAdvDrawListOS*>(engine());
    return e ? e->ExtDrawingName(SRC) : QString();
}

// Serves the setup dialog when another style-set file is picked. The answer list is filled even if
// the file did not change, and is left untouched when there is no style set control.
void TKroAdvCustomDigitizerInterfaceVB::ChangeStyleFileHandler(const QString& Value, QStringList& SetList)
{
    TfrmAdvDigCtrl_VB* window = FrmDigCtrl();
    if (window && Value != window->KroStyleSet1->StyleFile) {
        // Starts out equal to the picked file, so without a redirect handler both names are the
        // same. If the handler turns "a" into "b", the style set's StyleFile becomes "a" and the
        // internal style file "b".
        QString mapped = Value;
        if (OnMapRedirect)
            OnMapRedirect(Value, mapped, this);
        window->KroStyleSet1->StyleFile = Value;
        window->SetInternalStyleFile(mapped);
    }
    if (TKroAdvStyleSet* styles = StyleSetControl())
        SetList = styles->SetList.Lines;
}

// Gathers the dialog's values from three sources: the window, the style set control and the fields
// of this object. Where the window or the style set control is missing, the values it would supply
// stay as the struct already holds them.
void TKroAdvCustomDigitizerInterfaceVB::FillSetup(TKroSetupValues& v)
{
    TfrmAdvDigCtrl_VB* window = FrmDigCtrl();
    v.HelpFile = HelpFile();
    v.INISection = QStringLiteral("Setup");
    if (window) {
        v.INIFile = window->INIFile();
        // The window keeps the opposite flag, so it is inverted here.
        v.UseINI = !window->UseRegistry();
        v.UseStyles = window->UseStyles();
        v.TakeoffCurrent = window->TakeoffCurrent();
        v.ShowAll = window->AllCells();
        v.FastMode = window->FastMode();
        v.OnlyShowTitleNew = window->OnlyShowTitleNew();
        v.ShowRoundingToolbar = window->ShowRoundingToolbar();
        v.ShareStyles = window->ShareStyles();
        v.AllowWriting = window->AllowWriting();
        v.ShowStylePanel = window->ShowStylePalette();
        v.AutoHideStylePanel = window->Settings().AutoHideStylePalette;
        v.PrintStyle_2nd = window->Settings().PrintStyle_2nd;
        v.CompressPDF = window->Settings().CompressPDF;
        v.SelectionColor = window->SelectionColor();
        v.StyleTreeImages = window->KroStyleSet1->Images;
        v.StyleImages = window->KroStyleSet1->StyleImages;
    }
    v.ShowHint = ShowHint();
    v.InstallPath = installPath_;
    if (TKroAdvStyleSet* styles = StyleSetControl()) {
        v.StyleFile = styles->StyleFile;
        v.InternalStyleFile = styles->StyleFile;
        v.SetList = styles->SetList.Lines;
    }
    v.AutomaticV5Conversion = autoConvert_;
    v.PrintMetaFiles = false;
    v.ReportTitle1 = reportTitle1_;
    v.ReportTitle2 = reportTitle2_;
    v.ReportTitle3 = reportTitle3_;
    v.DefaultTheme = defaultTheme_;
    v.SetupTheme = setupTheme_;
    v.DefaultUnits = defaultUnits_;
    v.DefaultLengthRounding = defaultLengthRounding_;
    v.DefaultRoundUp = defaultRoundUp_;
    v.DualScaleDefault = dualScaleDefault_;
    v.UseDualScaleDefault = useDualScaleDefault_;
}

// Writes the dialog's answers back to the style set control, the window and this object. The
// fields of this object are stored even without a window, so the defaults survive until one
// exists.
void TKroAdvCustomDigitizerInterfaceVB::StoreSetup(const TKroSetupValues& v)
{
    TfrmAdvDigCtrl_VB* window = FrmDigCtrl();
    TKroAdvStyleSet* styles = StyleSetControl();
    if (styles)
        styles->StyleFile = v.StyleFile;
    if (window) {
        TKroAdvCustomDrawListVB& e = window->DrawList();
        // Has to run before SetUseStyles below: the old setting is needed to see the change from
        // on to off. If styles were off already, the current line and fill settings stay as they
        // are.
        if (!v.UseStyles && window->UseStyles()) {
            // Styles off: new cells get the plain defaults.
            e.SetLineColor(clBlue);
            e.SetLineWidth(2);
            e.SetLineStyle(0);
            e.SetFillStyle(5);
            e.SetPointStyle(vokpsCross);
        }
        window->SetUseStyles(v.UseStyles);
        window->SetShareStyles(v.ShareStyles);
        window->SetAllowWriting(v.AllowWriting);
        window->SetShowStylePalette(v.ShowStylePanel);
        window->SetTakeoffCurrent(v.TakeoffCurrent);
        window->SetAllCells(v.ShowAll);
        window->SetFastMode(v.FastMode);
        window->SetOnlyShowTitleNew(v.OnlyShowTitleNew);
        window->Settings().AutoHideStylePalette = v.AutoHideStylePanel;
        window->SetShowRoundingToolbar(v.ShowRoundingToolbar);
        window->Settings().PrintStyle_2nd = v.PrintStyle_2nd;
        window->Settings().CompressPDF = v.CompressPDF;
        window->SetSelectionColor(v.SelectionColor);
        e.PrintMetaFiles = false;
    }
    autoConvert_ = v.AutomaticV5Conversion;
    reportTitle1_ = v.ReportTitle1;
    reportTitle2_ = v.ReportTitle2;
    reportTitle3_ = v.ReportTitle3;
    defaultLengthRounding_ = v.DefaultLengthRounding;
    defaultRoundUp_ = v.DefaultRoundUp;
    useDualScaleDefault_ = v.UseDualScaleDefault;
    defaultUnits_ = v.DefaultUnits;
    setupTheme_ = v.SetupTheme;
}

// Fills the dialog, runs it modally, then stores the values on OK or reloads the style sets
// otherwise. The dialog belongs to the caller and is reachable through SetupDialog() only during
// the call.
int TKroAdvCustomDigitizerInterfaceVB::runSetup(IKroSetupDialog& Dialog)
{
    setupDialog_ = &Dialog;
    // Resets the member on every way out, including an exception, so that it does not point to a
    // dialog the caller has since destroyed.
    struct Clear {
        IKroSetupDialog*& ref;
        ~Clear() { ref = nullptr; }
    } clear { setupDialog_ };
    FillSetup(Dialog.Values());
    // Both handlers capture this object and stay in the dialog after the call, so the dialog must
    // not raise them once this object is gone.
    Dialog.OnChangeStyleFile = [this](const QString& Value, QStringList& SetList) {
        ChangeStyleFileHandler(Value, SetList);
    };
    Dialog.OnEditMenuShortcuts = [this] {
        // Looked up when the user asks for it, not when the handler is set, so a window that has
        // gone in the meantime is noticed.
        if (FrmDigCtrl() && FrmDigCtrl()->mnuEditShortcuts)
            FrmDigCtrl()->mnuEditShortcuts->trigger();
    };
    const int result = Dialog.ShowModal();
    TKroAdvStyleSet* styles = StyleSetControl();
    if (result == mrOk) {
        WaitCursorGuard hourglass;
        StoreSetup(Dialog.Values());
        // The style sets are written when they were edited and styles are in use; otherwise OK
        // leaves the saved sets alone.
        if (styles && Dialog.Values().UseStyles && Dialog.StylesChanged())
            styles->SaveStyleSets();
    } else if (styles) {
        // Edits made in the dialog's style editor are dropped.
        styles->LoadStyleSets();
    }
    return result;
}

int TKroAdvCustomDigitizerInterfaceVB::Digitize_Setup()
{
    // The member has to point to a dialog beforehand, or the answer is 3. runSetup clears it on
    // return, so it must be set again for each further run.
    if (!setupDialog_)
        return 3;
    return runSetup(*setupDialog_);
}

// Destroys the preview. From then on PrintAppend does nothing, while PrintSetup throws.
void TKroAdvCustomDigitizerInterfaceVB::PrintTerminate()
{
    frmPreview_.reset();
}

void TKroAdvCustomDigitizerInterfaceVB::PrintAppend(const QString& buffer, const QString& AppendCell)
{
    if (frmPreview_)
        frmPreview_->PrintAppend(buffer, AppendCell);
}

// Unlike PrintAppend, this treats a missing preview as misuse, so the preview must be created
// first. Earlier output is cleared before the current scale is handed over.
void TKroAdvCustomDigitizerInterfaceVB::PrintSetup()
{
    if (!frmPreview_)
        throw eInvalidCall(QStringLiteral("Preview form not created"));
    frmPreview_->PrintClear();
    frmPreview_->SetPrintScale(previewScale());
}

TKroPreviewScale TKroAdvCustomDigitizerInterfaceVB::previewScale() const
{
    TKroPreviewScale s;
    if (TKroAdvCustomDrawListVB* e = engine()) {
        s.XAxis = *e->XAxis();
        s.YAxis = *e->YAxis();
        s.PrintUnits = e->GetUnits();
        s.PrintDualScale = e->DualScale();
        s.PrintScale = e->GetScale();
        s.PrintScaleY = e->YScale();
        s.PrintFactor = e->GetFactor();
        s.PrintFactorY = e->FactorY();
    }
    // Stands outside the engine block because UseStyles() has its own fallback, false without a
    // window.
    s.UseStyles = UseStyles();
    return s;
}

} // namespace zorvex
