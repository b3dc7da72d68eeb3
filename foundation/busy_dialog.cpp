/*
 * Shows a modal wait box and runs the caller's handler on the user-interface thread while it is
 * open. Execute prepares the box and enters exec; showing the box posts a start event, and that
 * event calls the handler from inside the modal loop. The handler reports back through the
 * runner's setters, which reach the shared core and, in places, process pending events so that the
 * box can repaint and Cancel can be noticed. Cancelling only raises a flag that the handler has to
 * poll. Exceptions are stored in the core and rethrown by Execute after exec returns.
 */
#include "foundation/busy_dialog.h"

#include "foundation/pos_saver.h"
#include "foundation/qt_color.h"
#include "foundation/screen_info.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QProgressBar>
#include <QTimer>
#include <QVBoxLayout>

namespace zorvex {

namespace {

const QString kCancelling = QStringLiteral("Cancelling. Please be patient.");
const QString kNoExecute = QStringLiteral("Busy Dialog OnExecute not assigned.");

// The range 0..0 makes Qt draw a moving busy indicator instead of a percentage, until
// SetProgressMax gives a positive maximum. The bar colour enters the style sheet in its #rrggbb
// form, so QColor(0x00, 0x4A, 0x94) becomes #004a94.
QProgressBar* makeGauge(QWidget* parent, const QColor& bar)
{
    auto* gauge = new QProgressBar(parent);
    gauge->setTextVisible(false);
    gauge->setRange(0, 0);
    gauge->setMaximum(0);
    gauge->setStyleSheet(QStringLiteral("QProgressBar { border: 1px solid palette(mid); background: palette(button); }"
                                        " QProgressBar::chunk { background-color: %1; }")
                             .arg(bar.name()));
    return gauge;
}

} // namespace

// ---------------------------------------------------------------------------------------------

TBusyHourglass::TBusyHourglass(QWidget* parent)
    : QWidget(parent)
    , timer_(new QTimer(this))
{
    setFixedSize(64, 64);
    timer_->setInterval(150);
    // Frames run from 0 to 15 and wrap to 0, so one turn takes 16 * 150 ms = 2.4 s. The timer
    // needs event processing: while a handler runs, the sand moves only when something in that
    // handler lets events through.
    connect(timer_, &QTimer::timeout, this, [this] {
        frame_ = (frame_ + 1) % FrameCount;
        update();
    });
}

bool TBusyHourglass::Running() const
{
    return timer_->isActive();
}

// The timer runs only between show and hide, so a hidden box costs no ticks. frame_ is not reset,
// and the animation resumes where it stopped.
void TBusyHourglass::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    timer_->start();
}

void TBusyHourglass::hideEvent(QHideEvent* event)
{
    timer_->stop();
    QWidget::hideEvent(event);
}

void TBusyHourglass::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double w = width();
    const double h = height();
    const double cx = w / 2;
    const double top = h * 0.14;
    const double bottom = h * 0.86;
    const double mid = h / 2;
    const double half = w * 0.28;
    // Dividing by FrameCount - 1 makes the last frame reach exactly 1.0: frame 0 gives 0, frame 15
    // gives 15 / 15 = 1.
    const double fall = double(frame_) / (FrameCount - 1);

    const QColor wood(0x8B, 0x5A, 0x2B);
    const QColor glass(0x9E, 0xB8, 0xCF);
    const QColor sand(0xE0, 0xB0, 0x4C);

    // Sand of the upper bulb shrinks towards the neck, the lower heap grows from the base.
    const double upperLevel = top + (mid - top) * (0.15 + 0.85 * fall);
    // At height 64, top is 8.96 and mid is 32, so the sand level starts at 8.96 + 23.04 * 0.15 =
    // 12.4 and sinks to 32. On the last frame the upper bulb is empty, and both its sand and the
    // falling stream are left out.
    if (fall < 1.0) {
        // Similar triangles keep the sand inside the slanted glass: the half-width shrinks in
        // proportion to the distance left to the neck, from 0.85 * half on frame 0 to 0 at the
        // neck.
        const double width = half * (mid - upperLevel) / (mid - top);
        QPainterPath upper;
        upper.moveTo(cx - width, upperLevel);
        upper.lineTo(cx + width, upperLevel);
        upper.lineTo(cx + 1, mid - 1);
        upper.lineTo(cx - 1, mid - 1);
        upper.closeSubpath();
        p.fillPath(upper, sand);
        p.setPen(QPen(sand, 1.5));
        p.drawLine(QPointF(cx, mid), QPointF(cx, bottom - 2));
    }
    // The heap never vanishes: at height 64 it grows from 23.04 * 0.8 * 0.1 = 1.8 pixels to 18.4,
    // which leaves room below the neck.
    const double heap = (bottom - mid) * 0.8 * (0.1 + 0.9 * fall);
    QPainterPath lower;
    lower.moveTo(cx - half * 0.95, bottom);
    lower.lineTo(cx + half * 0.95, bottom);
    lower.lineTo(cx + half * 0.3, bottom - heap);
    lower.lineTo(cx - half * 0.3, bottom - heap);
    lower.closeSubpath();
    p.fillPath(lower, sand);

    QPainterPath outline;
    outline.moveTo(cx - half, top);
    outline.lineTo(cx + half, top);
    outline.lineTo(cx + 2, mid);
    outline.lineTo(cx + half, bottom);
    outline.lineTo(cx - half, bottom);
    outline.lineTo(cx - 2, mid);
    outline.closeSubpath();
    p.setPen(QPen(glass.darker(130), 1.5));
    p.setBrush(Qt::NoBrush);
    p.drawPath(outline);

    p.setPen(Qt::NoPen);
    p.setBrush(wood);
    p.drawRoundedRect(QRectF(cx - half - 6, top - 6, 2 * half + 12, 6), 2, 2);
    p.drawRoundedRect(QRectF(cx - half - 6, bottom, 2 * half + 12, 6), 2, 2);
}

// ---------------------------------------------------------------------------------------------

TBusyBoxCore::TBusyBoxCore(QDialog* box, bool styled)
    : box_(box)
    , styled_(styled)
{
}

// Clears what the previous run left behind, because a box can be reused. Without it, Executing
// would still be true and PostStart would post no start event.
void TBusyBoxCore::Reset()
{
    Executing = false;
    CancelPressed = false;
    error_ = nullptr;
}

// Called from the box's showEvent. Posting the event instead of calling Start lets the show finish
// and exec enter its loop before the handler runs. If the box is shown again during a run,
// Executing keeps a second start event from being posted.
void TBusyBoxCore::PostStart()
{
    lblCancelling->hide();
    if (!Executing)
        QCoreApplication::postEvent(box_, new QEvent(QEvent::Type(StartEvent)));
}

void TBusyBoxCore::Start()
{
    // Reached without a handler, or when a start event arrives although this run has already
    // started; either way the box ends with Abort.
    if (!Handler || Executing) {
        box_->done(mrAbort);
        return;
    }
    Executing = true;
    // Becomes null if the handler destroys the box, so the check after a normal return does not
    // touch it.
    QPointer<QDialog> alive(box_);
    try {
        Handler(box_);
    } catch (...) {
        // Nothing may cross the event loop: the caller of Execute gets it once the box is closed.
        error_ = std::current_exception();
        // Set so that a handler failure also counts as cancelled for whoever reads the flag.
        CancelPressed = true;
        if (alive)
            box_->done(mrAbort);
        return;
    }
    // A handler that forgot to end the box must not leave it open without any way out.
    if (alive && box_->isVisible())
        box_->done(CancelPressed ? mrCancel : mrOk);
}

// Does not stop the operation or close the box; the handler must poll the flag and return. Hiding
// the button also makes reject() ignore further Escape presses, and processing events paints the
// message before the operation continues.
void TBusyBoxCore::PressCancel()
{
    CancelPressed = true;
    btnCancelRun->hide();
    lblCancelling->show();
    QCoreApplication::processEvents();
}

int TBusyBoxCore::Progress() const
{
    // QProgressBar reports minimum - 1 while it has no value, for example -1 with a minimum of 0;
    // callers see 0 instead.
    return Gauge->value() < Gauge->minimum() ? 0 : Gauge->value();
}

void TBusyBoxCore::SetProgress(int value)
{
    // Clamps because QProgressBar ignores values outside its range: with a maximum of 100, a value
    // of 150 shows as 100. The inner qMax keeps the upper bound from falling below the lower one,
    // which qBound requires.
    if (value != Gauge->value())
        Gauge->setValue(qBound(Gauge->minimum(), value, qMax(Gauge->minimum(), Gauge->maximum())));
    // The plain box handles events on each call, even when the value is unchanged, so Cancel
    // clicks can arrive here. The styled box does so on a progress change only through the timer
    // wait below.
    if (!styled_)
        QCoreApplication::processEvents();
    if (UseTimer)
        waitForTimer();
}

int TBusyBoxCore::ProgressMax() const
{
    return Gauge->maximum();
}

void TBusyBoxCore::SetProgressMax(int value)
{
    // A negative maximum becomes 0, which with the minimum of 0 shows the busy indicator.
    Gauge->setMaximum(qMax(0, value));
}

bool TBusyBoxCore::ProgressVisible() const
{
    // isHidden() reflects the panel's own setting; isVisible() would also be false whenever the
    // box itself is not showing.
    return !pnlProgress->isHidden();
}

void TBusyBoxCore::SetProgressVisible(bool value)
{
    pnlProgress->setVisible(value);
}

void TBusyBoxCore::SetCancelVisible(bool value)
{
    // The box changes height only when the state really changes, so repeated calls do not make it
    // drift. With a row of 49, a box 225 high becomes 176 when the row is hidden and 225 again
    // when it returns. The row is switched before the resize because the plain box's resizeEvent
    // checks whether it is hidden.
    if (value != cancelVisible_) {
        cancelVisible_ = value;
        const int row = CancelRow->height();
        CancelRow->setVisible(value);
        box_->resize(box_->width(), box_->height() + (value ? row : -row));
    }
    // Runs even when the visibility stays the same: prepareBox relies on it to bring back the
    // button that a cancelled earlier run had hidden.
    lblCancelling->hide();
    btnCancelRun->show();
}

QString TBusyBoxCore::StatusMessage() const
{
    return lblStatus->text();
}

void TBusyBoxCore::SetStatusMessage(const QString& value)
{
    lblStatus->setText(value);
    // The styled box gives an empty status line no space, while the plain box keeps its label in
    // place.
    if (styled_)
        lblStatus->setVisible(!value.isEmpty());
    // Lets the new text paint before the handler goes on. Any other pending event runs here too,
    // including a Cancel click, so the flag may have changed when this returns.
    QCoreApplication::processEvents();
}

// Waits in a nested event loop rather than sleeping, so the box keeps painting and accepts Cancel
// during the pause. The pause always lasts the full interval unless the loop is ended from
// elsewhere; pressing Cancel does not shorten it.
void TBusyBoxCore::waitForTimer()
{
    QEventLoop wait;
    QTimer::singleShot(TimerInterval, &wait, &QEventLoop::quit);
    wait.exec();
}

// ---------------------------------------------------------------------------------------------

TdlgAdvBusy::TdlgAdvBusy(QWidget* parent)
    : TdlgAdvBasePanelNP(parent)
    , Core(this, true)
{
    setObjectName(QStringLiteral("dlgAdvBusy"));
    setWindowTitle(QStringLiteral("Calculating"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint);
    SetBorderStyle(bsSizeable);
    setMinimumSize(ScaleToScreen(454), ScaleToScreen(279));
    setMaximumSize(ScaleToScreen(640), ScaleToScreen(480));
    PosSaver->DefaultWidth = 454;
    PosSaver->DefaultHeight = 307;
    SetButtonPanelAlign(alBottom, 49);
    btnOK->hide();
    // With a modal result the button would close the box while the handler is still running.
    // mrNone leaves the click to OnClick, which only asks the operation to stop.
    btnCancel->SetModalResult(mrNone);
    btnCancel->setDefault(false);
    btnCancel->OnClick = [this](TSender) { Core.PressCancel(); };

    const int gap = ScaleToScreen(8);
    auto* column = new QVBoxLayout(pnlDlgMain);
    column->setContentsMargins(gap, gap, gap, gap);
    AdvGroupBox1 = new TKroAdvGroupBox(pnlDlgMain);
    AdvGroupBox1->setObjectName(QStringLiteral("AdvGroupBox1"));
    column->addWidget(AdvGroupBox1);
    auto* inner = new QVBoxLayout(AdvGroupBox1);
    inner->setContentsMargins(1, 1, 1, 1);
    inner->setSpacing(0);

    AdvGroupBox2 = new TKroAdvGroupBox(AdvGroupBox1);
    AdvGroupBox2->setObjectName(QStringLiteral("AdvGroupBox2"));
    AdvGroupBox2->SetBorderVisible(false);
    AdvGroupBox2->setFixedHeight(ScaleToScreen(81));
    auto* top = new QHBoxLayout(AdvGroupBox2);
    Core.Hourglass = new TBusyHourglass(AdvGroupBox2);
    Core.lblPleaseWait = new QLabel(QStringLiteral("Please wait."), AdvGroupBox2);
    top->addWidget(Core.Hourglass);
    top->addWidget(Core.lblPleaseWait, 1);
    inner->addWidget(AdvGroupBox2);

    AdvGroupBox3 = new TKroAdvGroupBox(AdvGroupBox1);
    AdvGroupBox3->setObjectName(QStringLiteral("AdvGroupBox3"));
    auto* statusBox = new QVBoxLayout(AdvGroupBox3);
    Core.lblStatus = new QLabel(AdvGroupBox3);
    Core.lblStatus->setObjectName(QStringLiteral("lblStatus"));
    Core.lblStatus->setAlignment(Qt::AlignCenter);
    Core.lblStatus->setWordWrap(true);
    statusBox->addWidget(Core.lblStatus);
    inner->addWidget(AdvGroupBox3, 1);

    Core.pnlProgress = new QWidget(AdvGroupBox1);
    Core.pnlProgress->setFixedHeight(ScaleToScreen(17));
    auto* gaugeRow = new QHBoxLayout(Core.pnlProgress);
    gaugeRow->setContentsMargins(0, 0, 0, 0);
    Core.Gauge = makeGauge(Core.pnlProgress, QColor(0x00, 0x4A, 0x94));
    gaugeRow->addWidget(Core.Gauge);
    Core.pnlProgress->hide();
    inner->addWidget(Core.pnlProgress);

    // The base dialog's own button panel and Cancel button serve as the core's Cancel row, so the
    // shared code can hide, show and measure them as it does in the plain box.
    Core.CancelRow = pnlButtons;
    Core.btnCancelRun = btnCancel;
    Core.lblCancelling = new QLabel(kCancelling, pnlButtons);
    Core.lblCancelling->setObjectName(QStringLiteral("lblCancelling"));
    Core.lblCancelling->adjustSize();
    Core.lblCancelling->hide();
    resize(ScaleToScreen(454), ScaleToScreen(307));
    LayoutPanels();
}

// Only the outer and the status group follow the style's border colour; AdvGroupBox2 has its
// border switched off.
void TdlgAdvBusy::afsDialogChange(TAdvFormStyler* Sender)
{
    TdlgAdvBasePanelNP::afsDialogChange(Sender);
    AdvGroupBox1->SetBorderColor(StyleBorderColor(std::uint8_t(Sender->Style())));
    AdvGroupBox3->SetBorderColor(StyleBorderColor(std::uint8_t(Sender->Style())));
}

void TdlgAdvBusy::PosSaverRestoring(TKroSaver* Sender)
{
    TdlgAdvBasePanelNP::PosSaverRestoring(Sender);
    // Overrides the show state of the saved placement, so the box always opens in its normal
    // state.
    PosSaver->WindowPlacement.showCmd = SW_SHOWNORMAL;
}

void TdlgAdvBusy::pnlButtonsResize(TSender Sender)
{
    TdlgAdvBasePanelNP::pnlButtonsResize(Sender);
    // The panel can be resized while the constructor is still at work, before the label exists.
    if (!Core.lblCancelling)
        return;
    // Recentres the button horizontally after the base class has placed it and keeps the vertical
    // position chosen there.
    btnCancel->move((pnlButtons->width() - btnCancel->width()) / 2, btnCancel->y());
    Core.lblCancelling->move((pnlButtons->width() - Core.lblCancelling->width()) / 2,
        (pnlButtons->height() - Core.lblCancelling->height()) / 2);
}

// The base reject() is never called, since it would end exec under a running handler. Without a
// Cancel row, or once Cancel has been pressed, Escape does nothing.
void TdlgAdvBusy::reject()
{
    // Escape is the Cancel button: it asks the operation to stop, it does not close the box.
    if (Core.CancelVisible() && !btnCancel->isHidden())
        Core.PressCancel();
}

void TdlgAdvBusy::LayoutPanels()
{
    TdlgAdvBasePanelNP::LayoutPanels();
    // When the Cancel row is hidden, the main panel takes over the whole dialog area, including
    // the strip the row would occupy.
    if (pnlButtons->isHidden())
        pnlDlgMain->setGeometry(pnlDialog->rect());
}

bool TdlgAdvBusy::event(QEvent* event)
{
    if (event->type() == QEvent::Type(TBusyBoxCore::StartEvent)) {
        Core.Start();
        return true;
    }
    return TdlgAdvBasePanelNP::event(event);
}

void TdlgAdvBusy::showEvent(QShowEvent* event)
{
    TdlgAdvBasePanelNP::showEvent(event);
    // The Cancel row may have been switched while the box was hidden, so the panels are laid out
    // again before the run starts.
    LayoutPanels();
    Core.PostStart();
}

void TdlgAdvBusy::closeEvent(QCloseEvent* event)
{
    // The box has no close button; only the operation ends it.
    event->ignore();
}

// ---------------------------------------------------------------------------------------------

TdlgBusy::TdlgBusy(QWidget* parent)
    : QDialog(parent)
    , Core(this, false)
{
    setObjectName(QStringLiteral("dlgBusy"));
    setWindowTitle(QStringLiteral("Calculating"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint);
    setAutoFillBackground(true);
    // Qt holds back the resize event of a widget that is not yet shown, so resizeEvent first runs
    // when both panels exist.
    resize(ScaleToScreen(396), ScaleToScreen(225));

    pnlClient = new QFrame(this);
    static_cast<QFrame*>(pnlClient)->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    auto* client = new QVBoxLayout(pnlClient);
    const int border = ScaleToScreen(10);
    client->setContentsMargins(border, border, border, border);
    auto* top = new QWidget(pnlClient);
    top->setFixedHeight(ScaleToScreen(82));
    auto* topRow = new QHBoxLayout(top);
    Core.Hourglass = new TBusyHourglass(top);
    Core.lblPleaseWait = new QLabel(QStringLiteral("Please wait."), top);
    Core.lblPleaseWait->setAlignment(Qt::AlignCenter);
    topRow->addWidget(Core.Hourglass);
    topRow->addWidget(Core.lblPleaseWait, 1);
    client->addWidget(top);
    Core.lblStatus = new QLabel(pnlClient);
    Core.lblStatus->setObjectName(QStringLiteral("lblStatus"));
    Core.lblStatus->setAlignment(Qt::AlignCenter);
    Core.lblStatus->setWordWrap(true);
    client->addWidget(Core.lblStatus, 1);
    Core.pnlProgress = new QWidget(pnlClient);
    Core.pnlProgress->setFixedHeight(ScaleToScreen(17));
    auto* gaugeRow = new QHBoxLayout(Core.pnlProgress);
    gaugeRow->setContentsMargins(0, 0, 0, 0);
    Core.Gauge = makeGauge(Core.pnlProgress, QColor(Qt::darkBlue));
    gaugeRow->addWidget(Core.Gauge);
    Core.pnlProgress->hide();
    client->addWidget(Core.pnlProgress);

    pnlBottom = new QWidget(this);
    pnlBottom->setFixedHeight(ScaleToScreen(49));
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), pnlBottom);
    cancel->setObjectName(QStringLiteral("btnCancel"));
    // Keeps Enter from triggering Cancel through the auto-default behaviour that push buttons have
    // in a QDialog.
    cancel->setAutoDefault(false);
    cancel->resize(ScaleToScreen(81), ScaleToScreen(41));
    connect(cancel, &QPushButton::clicked, this, [this] { Core.PressCancel(); });
    Core.btnCancelRun = cancel;
    Core.lblCancelling = new QLabel(kCancelling, pnlBottom);
    Core.lblCancelling->setObjectName(QStringLiteral("lblCancelling"));
    Core.lblCancelling->adjustSize();
    Core.lblCancelling->hide();
    Core.CancelRow = pnlBottom;
}

// The two panels are not in a layout, so their geometry is set here. A hidden row counts as 0 high
// and the client panel fills the box. Unscaled, a button 81 wide in a box 396 wide sits at x =
// (396 - 81) / 2 = 157.
void TdlgBusy::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    const int bottom = pnlBottom->isHidden() ? 0 : pnlBottom->height();
    pnlClient->setGeometry(0, 0, width(), height() - bottom);
    pnlBottom->setGeometry(0, height() - bottom, width(), pnlBottom->height());
    Core.btnCancelRun->move(
        (width() - Core.btnCancelRun->width()) / 2, (pnlBottom->height() - Core.btnCancelRun->height()) / 2);
    Core.lblCancelling->move(
        (width() - Core.lblCancelling->width()) / 2, (pnlBottom->height() - Core.lblCancelling->height()) / 2);
}

// Uses the size the box has at the time of the call. For a main form at left 100 and 800 wide, a
// box 396 wide goes to 100 + (800 - 396) / 2 = 302. The desktop area is used when ScreenCenter is
// set or there is no other main form.
void TdlgBusy::PlaceBox()
{
    const QWidget* main = TFormPosSaver::ApplicationMainForm();
    const QRect around = !Core.ScreenCenter && main && main != this ? main->geometry() : ScreenInfo::desktop();
    move(around.left() + (around.width() - width()) / 2, around.top() + (around.height() - height()) / 2);
}

// Same rule as in the styled box: Escape presses Cancel while the button is available and
// otherwise does nothing.
void TdlgBusy::reject()
{
    if (Core.CancelVisible() && !Core.btnCancelRun->isHidden())
        Core.PressCancel();
}

bool TdlgBusy::event(QEvent* event)
{
    if (event->type() == QEvent::Type(TBusyBoxCore::StartEvent)) {
        Core.Start();
        return true;
    }
    return QDialog::event(event);
}

void TdlgBusy::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    Core.PostStart();
}

// Ignoring the event leaves done() as the way to end the box, so a close request cannot end exec
// before the handler has finished.
void TdlgBusy::closeEvent(QCloseEvent* event)
{
    event->ignore();
}

// ---------------------------------------------------------------------------------------------

namespace {

// What both runners hand a box before it shows.
template <class Runner>
void prepareBox(TBusyBoxCore& core, QDialog& box, const Runner& runner, int progressMax, int progress,
    bool progressVisible, bool cancelVisible)
{
    // Must come first, as it drops the cancel flag and any stored exception of the previous run.
    core.Reset();
    core.ScreenCenter = runner.ScreenCenter;
    box.setProperty("Tag", runner.Tag);
    core.Handler = runner.OnExecute;
    // The maximum goes in before the value, because QProgressBar drops a value above its current
    // maximum. The value is set on the gauge directly, as the core's SetProgress could process
    // events or wait before the box is even showing.
    core.SetProgressMax(progressMax);
    core.Gauge->setValue(progress);
    core.SetProgressVisible(progressVisible);
    // Changing a window flag hides a visible widget in Qt, so this belongs before exec.
    box.setWindowFlag(Qt::WindowStaysOnTopHint, runner.StaysOnTop);
    core.SetCancelVisible(cancelVisible);
    // The timer settings are handed over only here; changing them on the runner during a run
    // affects the next one.
    core.UseTimer = runner.UseTimer;
    core.TimerInterval = runner.TimerInterval;
}

} // namespace

TAdvBusyDialog::TAdvBusyDialog(QWidget* owner)
    : TKroAdvBasePanelDlgNP(owner)
{
    // Each run copies the caption into the box.
    Caption = QStringLiteral("Calculating");
}

TAdvBusyDialog::~TAdvBusyDialog() = default;

// While a box exists it supplies the answer, so the result can differ from the stored number:
// after setting -5 this returns 0 with a box and -5 without one. The other getters that keep a
// stored value choose in the same way.
int TAdvBusyDialog::GetProgressMax() const
{
    return BusyForm() ? BusyForm()->Core.ProgressMax() : progressMax_;
}

void TAdvBusyDialog::SetProgressMax(int value)
{
    progressMax_ = value;
    if (BusyForm())
        BusyForm()->Core.SetProgressMax(value);
}

int TAdvBusyDialog::GetProgress() const
{
    return BusyForm() ? BusyForm()->Core.Progress() : progress_;
}

// The stored value outlives the run and becomes the starting position of the next one, so set it
// back before running again if the gauge should start at 0.
void TAdvBusyDialog::SetProgress(int value)
{
    progress_ = value;
    if (BusyForm())
        BusyForm()->Core.SetProgress(value);
}

bool TAdvBusyDialog::GetProgressVisible() const
{
    return BusyForm() ? BusyForm()->Core.ProgressVisible() : progressVisible_;
}

void TAdvBusyDialog::SetProgressVisible(bool value)
{
    progressVisible_ = value;
    if (BusyForm())
        BusyForm()->Core.SetProgressVisible(value);
}

bool TAdvBusyDialog::GetCancelVisible() const
{
    return BusyForm() ? BusyForm()->Core.CancelVisible() : cancelVisible_;
}

void TAdvBusyDialog::SetCancelVisible(bool value)
{
    cancelVisible_ = value;
    if (BusyForm())
        BusyForm()->Core.SetCancelVisible(value);
}

QString TAdvBusyDialog::GetStatusMessage() const
{
    return BusyForm() ? BusyForm()->Core.StatusMessage() : QString();
}

// Nothing is stored, so a message set while there is no box is lost. Execute also clears the
// status line, which leaves the handler as the place to set it.
void TAdvBusyDialog::SetStatusMessage(const QString& value)
{
    if (BusyForm())
        BusyForm()->Core.SetStatusMessage(value);
}

bool TAdvBusyDialog::GetCancelled() const
{
    return BusyForm() && BusyForm()->Core.CancelPressed;
}

void TAdvBusyDialog::SetCancelled(bool value)
{
    if (BusyForm())
        BusyForm()->Core.CancelPressed = value;
}

bool TAdvBusyDialog::Execute()
{
    if (!OnExecute)
        throw eNoExecuteException(kNoExecute);
    // The handler runs inside exec and could call Execute again; the visible box turns that call
    // away.
    if (BusyForm() && BusyForm()->isVisible())
        return false;
    if (!BusyForm())
        SetForm(std::make_unique<TdlgAdvBusy>());
    // This pointer stays usable after the handler calls CloseDialog, which takes the form away
    // from BusyForm() but keeps it in retired_.
    TdlgAdvBusy* box = BusyForm();
    InitDialog();
    box->Core.lblStatus->clear();
    box->Core.lblStatus->hide();
    prepareBox(box->Core, *box, *this, progressMax_, progress_, progressVisible_, cancelVisible_);

    const int result = box->exec();
    // The flag and the error are read out before retired_ is cleared, since that may destroy this
    // box. An error from the handler takes precedence over one held by the base dialog.
    const bool cancelled = box->Core.CancelPressed;
    std::exception_ptr error = box->Core.TakeError();
    if (!error)
        error = box->TakePendingError();
    // Done before rethrowing, so that a failed run also frees its retired box.
    retired_.clear();
    if (error)
        std::rethrow_exception(error);
    // CloseDialog ends the box with mrOk even after Cancel was pressed, so the flag has to be
    // checked as well.
    return result == mrOk && !cancelled;
}

void TAdvBusyDialog::CloseDialog()
{
    TdlgAdvBusy* box = BusyForm();
    if (!box)
        return;
    box->setResult(mrOk);
    // Handles waiting events while the box is still open. A Cancel click delivered here still
    // makes Execute return false.
    QCoreApplication::processEvents();
    // Hides the box and makes exec return once control is back in its loop. Start then finds the
    // box hidden and leaves the mrOk result alone.
    box->done(mrOk);
    // The next run gets a new box; this one lives until the running Execute has finished with it.
    retired_.push_back(ReleaseForm());
}

void TAdvBusyDialog::FocusOnDialog()
{
    if (BusyForm()) {
        BusyForm()->activateWindow();
        BusyForm()->setFocus();
    }
}

// ---------------------------------------------------------------------------------------------

TBusyDialog::TBusyDialog(QWidget* owner)
    : form_(std::make_unique<TdlgBusy>())
{
    Q_UNUSED(owner);
}

TBusyDialog::~TBusyDialog() = default;

int TBusyDialog::GetProgressMax() const
{
    return form_->Core.ProgressMax();
}

void TBusyDialog::SetProgressMax(int value)
{
    progressMax_ = value;
    form_->Core.SetProgressMax(value);
}

int TBusyDialog::GetProgress() const
{
    // Outside a run the stored value counts, as SetProgress does not touch a hidden box;
    // prepareBox passes that value on when the next run begins.
    return form_->isVisible() ? form_->Core.Progress() : progress_;
}

void TBusyDialog::SetProgress(int value)
{
    progress_ = value;
    if (form_->isVisible())
        form_->Core.SetProgress(value);
}

bool TBusyDialog::GetProgressVisible() const
{
    return progressVisible_;
}

void TBusyDialog::SetProgressVisible(bool value)
{
    progressVisible_ = value;
    form_->Core.SetProgressVisible(value);
}

bool TBusyDialog::GetCancelVisible() const
{
    return form_->Core.CancelVisible();
}

void TBusyDialog::SetCancelVisible(bool value)
{
    cancelVisible_ = value;
    form_->Core.SetCancelVisible(value);
}

QString TBusyDialog::GetStatusMessage() const
{
    return form_->Core.StatusMessage();
}

void TBusyDialog::SetStatusMessage(const QString& value)
{
    form_->Core.SetStatusMessage(value);
}

bool TBusyDialog::GetCancelled() const
{
    // The flag stays readable after the run, until the next Execute resets it or SetCancelled
    // changes it.
    return form_->Core.CancelPressed;
}

void TBusyDialog::SetCancelled(bool value)
{
    form_->Core.CancelPressed = value;
}

bool TBusyDialog::Execute()
{
    if (!OnExecute)
        throw eNoExecuteException(kNoExecute);
    TdlgBusy* box = form_.get();
    if (box->isVisible())
        return false;
    box->Core.lblStatus->clear();
    box->setWindowTitle(DialogCaption);
    prepareBox(box->Core, *box, *this, progressMax_, progress_, progressVisible_, cancelVisible_);
    // Has to follow prepareBox, which copies ScreenCenter into the core and may change the box's
    // height with the Cancel row.
    box->PlaceBox();
    const int result = box->exec();
    // TakeError also empties the stored error, so the same exception is not thrown again by a
    // later run.
    if (std::exception_ptr error = box->Core.TakeError())
        std::rethrow_exception(error);
    return result == mrOk && !box->Core.CancelPressed;
}

// No box needs retiring here: form_ keeps it alive beyond the run, so the handler can end it and
// still return through it.
void TBusyDialog::CloseDialog()
{
    form_->done(mrOk);
}

void TBusyDialog::FocusOnDialog()
{
    form_->activateWindow();
    form_->setFocus();
}

} // namespace zorvex
