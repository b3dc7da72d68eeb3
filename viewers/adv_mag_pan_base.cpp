/*
 * Runs a floating tool window with a zoom bar along its bottom edge, and the component that holds
 * its form and carries its settings. The form stores its size when it closes and takes it again
 * when shown, while each resize restarts a timer whose handler descendants override. ProgramClose,
 * set before the component closes the form, decides in closeEvent whether UserClosed is emitted;
 * the component passes that signal on. Size, close button and message handle are kept in the
 * component too, so ShowWindow can hand them to a new form.
 */
#include "viewers/adv_mag_pan_base.h"

#include <QCloseEvent>
#include <QLabel>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTimer>

namespace zorvex {

namespace {
constexpr int ResizeDelay = 1000;
// The height the title bar takes that a first placement did not count.
constexpr int HeightAdjustment = -28;
} // namespace

TfrmAdvMagPan_Base::TfrmAdvMagPan_Base(QWidget* parent)
    : TdlgAdvBaseNP(parent)
{
    savedHeight_ = -1;
    savedWidth_ = -1;
    setObjectName(QStringLiteral("frmAdvMagPan_Base"));
    setWindowTitle(QStringLiteral("Zorvex Pan Window"));
    setModal(false);
    SetBorderStyle(bsSizeable);
    // A tool window shows its own picture; it has nothing to confirm.
    btnOK->hide();
    btnCancel->hide();

    Panel1 = new QWidget(pnlDlgMain);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Label1 = new QLabel(QStringLiteral("Zoom:"), Panel1);
    Label1->setObjectName(QStringLiteral("Label1"));
    TrackBar1 = new QSlider(Qt::Horizontal, Panel1);
    TrackBar1->setObjectName(QStringLiteral("TrackBar1"));
    TrackBar1->setTickPosition(QSlider::TicksBelow);
    TrackBar1->setRange(0, 100);
    // The track bar's "Pos: %d" label shows as its tip.
    auto showPos = [this](int pos) { TrackBar1->setToolTip(QStringLiteral("Pos: %1").arg(pos)); };
    connect(TrackBar1, &QSlider::valueChanged, this, showPos);
    showPos(TrackBar1->value());

    timResize = new QTimer(this);
    timResize->setObjectName(QStringLiteral("timResize"));
    connect(timResize, &QTimer::timeout, this, [this] { timResizeTimer(); });

    SetAllowCloseButton(false);
    resize(ScaleToScreen(260), ScaleToScreen(220));
    haveShown_ = false;
    LayoutPanels();
}

TfrmAdvMagPan_Base::~TfrmAdvMagPan_Base() = default;

void TfrmAdvMagPan_Base::SetAllowCloseButton(bool value)
{
    allowCloseButton_ = value;
    const bool wasVisible = isVisible();
    Qt::WindowFlags flags = Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    if (value)
        flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    // Qt hides a visible window when its flags change, hence the state read beforehand and the
    // second show(). That show runs showEvent again, which clears ProgramClose and applies any
    // stored size.
    setWindowFlags(flags);
    if (wasVisible)
        show();
}

bool TfrmAdvMagPan_Base::ShowTrackBar() const
{
    // isHidden() gives the panel's own state, so the answer also holds while the whole window is
    // not on screen; isVisible() would then be false.
    return !Panel1->isHidden();
}

void TfrmAdvMagPan_Base::SetShowTrackBar(bool value)
{
    Panel1->setVisible(value);
    LayoutPanels();
}

void TfrmAdvMagPan_Base::LayoutPanels()
{
    TdlgAdvBaseNP::LayoutPanels();
    if (!Panel1)
        return;
    const QRect main = pnlDlgMain->rect();
    const int h = ScaleToScreen(41);
    // The bar's panel covers the bottom strip: at scale 1, a main panel 200 high puts it at y =
    // 159 with height 41.
    Panel1->setGeometry(0, main.height() - h, main.width(), h);
    Panel1Resize();
}

// Gives the bar the width the label leaves. At scale 1, a panel 260 wide and a label 34 wide give
// left = 50 and a bar of 260 - 50 - 8 = 202, with a tick every 5 steps; below 240 the ticks are 10
// apart.
void TfrmAdvMagPan_Base::Panel1Resize()
{
    Label1->adjustSize();
    const int h = Panel1->height();
    const int left = Label1->width() + ScaleToScreen(16);
    const int barHeight = std::min(h, TrackBar1->sizeHint().height());
    TrackBar1->setGeometry(
        left, (h - barHeight) / 2, std::max(0, Panel1->width() - left - ScaleToScreen(8)), barHeight);
    TrackBar1->setTickInterval(Panel1->width() >= ScaleToScreen(240) ? 5 : 10);
    // The label stands level with the bar's groove, not with the ticks below it.
    QStyleOptionSlider option;
    // initFrom() fills in only the general widget state, so the slider's own fields are set by
    // hand before the style is asked for the groove.
    option.initFrom(TrackBar1);
    option.orientation = Qt::Horizontal;
    option.tickPosition = TrackBar1->tickPosition();
    option.minimum = TrackBar1->minimum();
    option.maximum = TrackBar1->maximum();
    const QRect groove
        = TrackBar1->style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderGroove, TrackBar1);
    const int grooveMiddle = TrackBar1->y() + (groove.isValid() ? groove.center().y() : barHeight / 2);
    Label1->move(ScaleToScreen(8), grooveMiddle - Label1->height() / 2);
}

void TfrmAdvMagPan_Base::afsDialogChange(TAdvFormStyler* Sender)
{
    TdlgAdvBaseNP::afsDialogChange(Sender);
    // Ticks, slider and thumb take the theme's application colour.
    QPalette p = TrackBar1->palette();
    const TColor c = AppColor();
    p.setColor(QPalette::Highlight, QColor(GetRValue(c), GetGValue(c), GetBValue(c)));
    TrackBar1->setPalette(p);
}

void TfrmAdvMagPan_Base::showEvent(QShowEvent* event)
{
    TdlgAdvBaseNP::showEvent(event);
    haveShown_ = true;
    // Each showing starts as one the user may close; code that closes the window must set the flag
    // after this point.
    ProgramClose = false;
    // Both sizes must be set; a -1 in either leaves the current size alone.
    if (savedHeight_ != -1 && savedWidth_ != -1) {
        PosSaver->SetWindowHeight(savedHeight_);
        PosSaver->SetWindowWidth(savedWidth_);
        if (PosSaver->FirstRestore || HeightAdjusted())
            PosSaver->AdjustWindowHeight(HeightAdjustment);
        const TRect& r = PosSaver->WindowPlacement.rcNormalPosition;
        resize(savedWidth_, r.height() > 0 ? r.height() : savedHeight_);
    }
    PosSaver->SetUsePlacement(false);
}

void TfrmAdvMagPan_Base::reject()
{
    // Escape would hide a dialog without a close event, so it is sent through close() to reach
    // closeEvent. Qt's dialog close handling calls reject() in turn, and closing_ then lets that
    // call through to the base class instead of looping.
    if (!closing_ && isVisible()) {
        close();
        return;
    }
    TdlgAdvBaseNP::reject();
}

void TfrmAdvMagPan_Base::closeEvent(QCloseEvent* event)
{
    closing_ = true;
    // Taken before the base class hides the window, for the next showEvent of this same form.
    savedHeight_ = height();
    savedWidth_ = width();
    PosSaver->SetUsePlacement(true);
    if (!ProgramClose)
        Q_EMIT UserClosed();
    TdlgAdvBaseNP::closeEvent(event);
    closing_ = false;
}

void TfrmAdvMagPan_Base::resizeEvent(QResizeEvent* event)
{
    TdlgAdvBaseNP::resizeEvent(event);
    // Restarting puts the timeout off until resizing pauses: events at 0, 300 and 600 ms give one
    // timeout at about 1600 ms.
    timResize->stop();
    timResize->setInterval(ResizeDelay);
    timResize->start();
}

void TfrmAdvMagPan_Base::timResizeTimer()
{
    // A QTimer repeats by default, so this stop makes it fire once per pause; an override has to
    // stop it as well or call this one.
    timResize->stop();
}

// ---------------------------------------------------------------------------------------------

TKroAdvMagPan_Base::TKroAdvMagPan_Base(QWidget* owner)
    : QObject(owner)
    , TKroAdvBaseDlgNP(owner)
{
    savedHeight_ = -1;
    savedWidth_ = -1;
}

// Virtual calls no longer reach descendants here, so a descendant that must close its form does so
// in its own destructor.
TKroAdvMagPan_Base::~TKroAdvMagPan_Base()
{
    // The program's close: the owner is not told.
    TKroAdvMagPan_Base::HideWindow();
}

TfrmAdvMagPan_Base* TKroAdvMagPan_Base::PanWindow() const
{
    // Null when there is no form or it is of another type, which is why callers test the result.
    return qobject_cast<TfrmAdvMagPan_Base*>(Form());
}

void TKroAdvMagPan_Base::SetPanForm(std::unique_ptr<TfrmAdvMagPan_Base> form)
{
    // Connected before the move, after which the local pointer is empty.
    if (form)
        connect(form.get(), &TfrmAdvMagPan_Base::UserClosed, this, &TKroAdvMagPan_Base::UserClosed);
    SetForm(std::move(form));
}

void TKroAdvMagPan_Base::InitDialog()
{
    TKroAdvBaseDlgNP::InitDialog();
    if (TfrmAdvMagPan_Base* form = PanWindow()) {
        // showEvent reads these, so they must be set before the form is shown.
        form->SetSavedHeight(savedHeight_);
        form->SetSavedWidth(savedWidth_);
    }
}

// Expects the descendant to have set its form already; with none, it does nothing.
void TKroAdvMagPan_Base::ShowWindow()
{
    TfrmAdvMagPan_Base* form = PanWindow();
    if (!form)
        return;
    InitDialog();
    form->SetAllowCloseButton(allowCloseButton_);
    form->SetMessageHandle(messageHandle_);
}

void TKroAdvMagPan_Base::HideWindow()
{
    // Also a form not shown yet: closing it is no more the user's doing.
    if (TfrmAdvMagPan_Base* form = PanWindow())
        form->ProgramClose = true;
}

void TKroAdvMagPan_Base::SetVisible(bool value)
{
    if (value)
        ShowWindow();
    else if (Form())
        HideWindow();
}

void TKroAdvMagPan_Base::CloseWindow()
{
    TfrmAdvMagPan_Base* form = PanWindow();
    if (!form || !form->HaveShown())
        return;
    // Copied into the component because the form's own copy goes when the form is freed.
    savedHeight_ = form->height();
    savedWidth_ = form->width();
    // Must precede close(), since closeEvent tests the flag during that call.
    form->ProgramClose = true;
    form->close();
}

void TKroAdvMagPan_Base::Restore()
{
    // Only the minimized bit changes, so a maximized state is kept.
    if (TfrmAdvMagPan_Base* form = PanWindow())
        form->setWindowState(form->windowState() & ~Qt::WindowMinimized);
}

void TKroAdvMagPan_Base::Minimize()
{
    if (TfrmAdvMagPan_Base* form = PanWindow())
        form->setWindowState(form->windowState() | Qt::WindowMinimized);
}

int TKroAdvMagPan_Base::SavedWidth() const
{
    const TfrmAdvMagPan_Base* form = PanWindow();
    // An open form answers with its live width, not the stored one: after SetSavedWidth(400) on a
    // window 260 wide this still gives 260.
    return form ? form->SavedWidth() : savedWidth_;
}

int TKroAdvMagPan_Base::SavedHeight() const
{
    const TfrmAdvMagPan_Base* form = PanWindow();
    return form ? form->SavedHeight() : savedHeight_;
}

void TKroAdvMagPan_Base::SetSavedWidth(int value)
{
    savedWidth_ = value;
    if (TfrmAdvMagPan_Base* form = PanWindow())
        form->SetSavedWidth(value);
}

void TKroAdvMagPan_Base::SetSavedHeight(int value)
{
    // The component's copy serves a form made later, the form's copy its own next showing.
    savedHeight_ = value;
    if (TfrmAdvMagPan_Base* form = PanWindow())
        form->SetSavedHeight(value);
}

bool TKroAdvMagPan_Base::HaveShown() const
{
    const TfrmAdvMagPan_Base* form = PanWindow();
    return form && form->HaveShown();
}

void TKroAdvMagPan_Base::SetAllowCloseButton(bool value)
{
    allowCloseButton_ = value;
    if (TfrmAdvMagPan_Base* form = PanWindow())
        form->SetAllowCloseButton(value);
}

void TKroAdvMagPan_Base::SetMessageHandle(QObject* value)
{
    // Held through a QPointer, so it is not owned and turns null once the object is destroyed.
    messageHandle_ = value;
    if (TfrmAdvMagPan_Base* form = PanWindow())
        form->SetMessageHandle(value);
}

} // namespace zorvex
