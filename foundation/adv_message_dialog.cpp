/*
 * Builds a message box with all its buttons hidden, then fits it to a request: the button set
 * decides which buttons show and how wide the box must be, the message decides the height, and
 * placeButtons lays out the panels again after each change. TKroAdvMessageDlg keeps the request in
 * its fields, makes a new box for each call, lets InitDialog copy the fields into it and returns
 * what exec() answers. The setters depend on each other's results, so the order in InitDialog
 * matters: SetWide reads the button set, and SetMessage measures with the current font and width.
 */
#include "foundation/adv_message_dialog.h"

#include "foundation/adv_base_dialog.h"
#include "foundation/pos_saver.h"
#include "foundation/screen_cursor.h"
#include "foundation/screen_info.h"
#include "foundation/theme_manager.h"
#include "platform/help/help_system.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QRegularExpression>
#include <QStyle>

namespace zorvex {

namespace {

// A row's place in the table decides where its button stands; the button's value decides its slot
// in buttons_.
struct ButtonInfo {
    TMsgDlgBtn button;
    const char* caption;
    int result;
};

// Right to left as the box places them; Help answers nothing, it shows the help.
constexpr std::array<ButtonInfo, 12> kPlacement = { {
    { mbCancel, "Cancel", mrCancel },
    { mbOK, "OK", mrOk },
    { mbNo, "No", mrNo },
    { mbYes, "Yes", mrYes },
    { mbClose, "Close", mrClose },
    { mbYesToAll, "Yes to All", mrYesToAll },
    { mbNoToAll, "No to All", mrNoToAll },
    { mbAll, "All", mrAll },
    { mbIgnore, "Ignore", mrIgnore },
    { mbRetry, "Retry", mrRetry },
    { mbAbort, "Abort", mrAbort },
    { mbHelp, "Help", mrNone },
} };

constexpr int kMinWidth = 300;
constexpr int kMinHeight = 197;
constexpr int kLabelLeft = 64;

} // namespace

TdlgAdvMessage::TdlgAdvMessage(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("dlgAdvMessage"));
    setWindowTitle(QStringLiteral("Information"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint
        | Qt::WindowStaysOnTopHint);
    setMinimumSize(ScaleToScreen(kMinWidth), ScaleToScreen(kMinHeight));
    resize(ScaleToScreen(kMinWidth), ScaleToScreen(kMinHeight));

    pnlDialog = new QWidget(this);
    pnlDialog->setAutoFillBackground(true);
    pnlDlgMain = new TKroAdvGroupBox(pnlDialog);
    pnlDlgMain->setObjectName(QStringLiteral("pnlDlgMain"));
    pnlDlgMain->SetBorderVisible(false);
    pnlButtons = new TKroAdvGroupBox(pnlDialog);
    pnlButtons->setObjectName(QStringLiteral("pnlButtons"));
    pnlButtons->SetBorderVisible(false);

    Image1 = new QLabel(pnlDlgMain);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(ScaleToScreen(16), ScaleToScreen(16), ScaleToScreen(32), ScaleToScreen(32));
    Label1 = new QLabel(pnlDlgMain);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setWordWrap(true);
    Label1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Label1->move(ScaleToScreen(kLabelLeft), ScaleToScreen(16));

    for (const ButtonInfo& info : kPlacement) {
        auto* button = new TKroAdvGlowButton(QString::fromLatin1(info.caption), pnlButtons);
        button->setObjectName(QStringLiteral("btn") + QString::fromLatin1(info.caption).remove(u' '));
        button->SetModalResult(info.result);
        button->resize(ScaleToScreen(72), ScaleToScreen(33));
        button->hide();
        buttons_[std::size_t(info.button)] = button;
    }
    // Context 0 means that no topic was given, so the button opens the help contents instead.
    Button(mbHelp)->OnClick = [this](TSender) {
        if (helpContext_ != 0)
            HelpSystem::showContext(helpFile_, helpContext_);
        else
            HelpSystem::showContents(helpFile_);
    };
    btnYes = Button(mbYes);
    btnNo = Button(mbNo);
    btnOK = Button(mbOK);
    btnCancel = Button(mbCancel);

    afsDialog = new TAdvFormStyler(this);
    afsDialog->SetStyle(ThemeManager::Windows10);
    placeButtons();
}

void TdlgAdvMessage::SetAppColor(TColor value)
{
    if (value != afsDialog->AppColor())
        afsDialog->SetAppColor(value);
}

// All buttons have the same width, so btnCancel stands for each of them. Unscaled, three buttons
// need 3 * (72 + 8) + 16 = 256, which fits the minimum of 300; four need 336 and widen the box.
int TdlgAdvMessage::buttonsWidth() const
{
    int n = 0;
    for (const ButtonInfo& info : kPlacement)
        n += hasButton(buttonSet_, info.button) ? 1 : 0;
    return n * (btnCancel->width() + ScaleToScreen(8)) + ScaleToScreen(16);
}

void TdlgAdvMessage::SetButtonSet(TMsgDlgButtons value)
{
    buttonSet_ = value;
    for (const ButtonInfo& info : kPlacement)
        Button(info.button)->setVisible(hasButton(value, info.button));
    resize(qMax(ScaleToScreen(kMinWidth), buttonsWidth()), height());
    // Qt holds back the resize event of a hidden widget until it is shown, so the setters place
    // the children themselves. SetMessage relies on this, as it reads the width of pnlDlgMain
    // before the box is visible.
    placeButtons();
}

void TdlgAdvMessage::SetDefaultButton(TMsgDlgBtn value)
{
    defaultButton_ = value;
    // mbClose doubles as the value for no default, so the Close button itself can't be made
    // default here.
    for (const ButtonInfo& info : kPlacement)
        Button(info.button)->setDefault(value != mbClose && info.button == value);
}

void TdlgAdvMessage::SetDialogType(TMsgDlgType value)
{
    dialogType_ = value;
    // The order must match the numbers that IconIndex returns.
    static constexpr QStyle::StandardPixmap icons[]
        = { QStyle::SP_MessageBoxCritical, QStyle::SP_MessageBoxInformation, QStyle::SP_MessageBoxWarning };
    Image1->setPixmap(style()->standardIcon(icons[IconIndex()], nullptr, this).pixmap(Image1->size()));
}

int TdlgAdvMessage::IconIndex() const
{
    switch (dialogType_) {
    case mtError:
        return 0;
    case mtInformation:
        return 1;
    default:
        return 2;
    }
}

void TdlgAdvMessage::SetWide(bool value)
{
    wide_ = value;
    // Never narrower than its buttons, so that each of them can be seen.
    const int width = value ? qMin(ScreenInfo::current().width, ScaleToScreen(750))
                            : qMax(ScaleToScreen(kMinWidth), buttonsWidth());
    resize(width, height());
    placeButtons();
}

// Estimates the wrapped line count from text widths, pads short messages to four lines and makes
// the box higher if needed. It never lowers it: a second message on the same box starts from the
// height the first one left.
void TdlgAdvMessage::SetMessage(const QString& value)
{
    const QFontMetrics metrics(font());
    const int h = metrics.height();
    // What the box needs besides the text, taking six lines as the text's share. With a height of
    // 197 and lines of 16 this is 101: ten lines then ask for 160 + 101 + 2 = 263, while four ask
    // for 167 and leave the box at 197.
    const int fixed = height() - 6 * h;
    // The floor of 1 keeps the division below from dividing by zero in a very narrow box.
    const int avail = qMax(1, pnlDlgMain->contentsRect().width() - ScaleToScreen(kLabelLeft) - ScaleToScreen(16));
    // Starting at 1 leaves a spare line, as the estimate ignores that wrapping at words can take
    // more room.
    int lines = 1;
    // The pair \r\n comes first in the pattern so that it counts as one break, not two.
    for (const QString& line : value.split(QRegularExpression(QStringLiteral("\r\n|\n|\r")))) {
        if (line.isEmpty()) {
            ++lines;
            continue;
        }
        const int w = metrics.horizontalAdvance(line);
        lines += w / avail + (w % avail != 0 ? 1 : 0);
    }
    QString shown = value;
    if (lines < 4) {
        // Short messages start lower, level with the middle of the icon.
        shown.prepend(QString(4 - lines, u'\n'));
        lines = 4;
    }
    // The caller's text is kept without the padding, so Message() returns it unchanged.
    message_ = value;
    lines_ = lines;
    Label1->setText(shown);
    Label1->resize(avail, h * lines);
    resize(width(), qMax(height(), h * lines + fixed + 2));
    placeButtons();
}

// Buttons are set from the right edge leftwards, and those outside the set take no room. In an
// unscaled box 300 wide, Cancel starts at 300 - 16 - 72 = 212 and OK at 212 - 8 - 72 = 132.
void TdlgAdvMessage::placeButtons()
{
    pnlDialog->setGeometry(rect());
    const int panelHeight = ScaleToScreen(49);
    pnlButtons->setGeometry(0, height() - panelHeight, width(), panelHeight);
    pnlDlgMain->setGeometry(0, 0, width(), height() - panelHeight);
    int left = pnlButtons->width() - ScaleToScreen(16);
    const int top = ScaleToScreen(8);
    for (const ButtonInfo& info : kPlacement) {
        TKroAdvGlowButton* button = Button(info.button);
        if (!hasButton(buttonSet_, info.button))
            continue;
        left -= button->width();
        button->move(left, top);
        left -= ScaleToScreen(8);
    }
    // Only the width follows the box; the height stays as SetMessage computed it.
    Label1->resize(
        qMax(1, pnlDlgMain->contentsRect().width() - ScaleToScreen(kLabelLeft) - ScaleToScreen(16)), Label1->height());
}

void TdlgAdvMessage::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    placeButtons();
}

void TdlgAdvMessage::showEvent(QShowEvent* event)
{
    HelpSystem::initialize(helpFile_);
    currentStyle_ = afsDialog->Style();
    // The box is centred over the main window, or on the desktop if there is none or the box
    // itself is the main window.
    const QWidget* main = TFormPosSaver::ApplicationMainForm();
    const QRect around = main && main != this ? main->geometry() : ScreenInfo::desktop();
    move(around.left() + (around.width() - width()) / 2, around.top() + (around.height() - height()) / 2);
    QDialog::showEvent(event);
}

void TdlgAdvMessage::closeEvent(QCloseEvent* event)
{
    HelpSystem::uninitialize();
    QDialog::closeEvent(event);
}

void TdlgAdvMessage::keyPressEvent(QKeyEvent* event)
{
    // F1 works even when the set has no Help button.
    if (event->key() == Qt::Key_F1) {
        HelpSystem::showContext(helpFile_, helpContext_);
        return;
    }
    QDialog::keyPressEvent(event);
}

// Qt sends both Esc and the close box here. QDialog's own version would answer 0, so this one
// gives mrCancel, even when the set has no Cancel button.
void TdlgAdvMessage::reject()
{
    done(mrCancel);
}

// ---------------------------------------------------------------------------------------------

TKroAdvMessageDlg::TKroAdvMessageDlg(QWidget* owner)
    : owner_(owner)
{
}

TKroAdvMessageDlg::~TKroAdvMessageDlg() = default;

// Does nothing unless a call is running, since form_ is set only for that time.
void TKroAdvMessageDlg::InitDialog()
{
    TdlgAdvMessage* form = form_;
    if (!form)
        return;
    // Wide comes after the button set and decides the width; the message is laid out last.
    form->SetAppColor(AppColor);
    // The font has to be set before SetMessage measures with it. Only a pointer is held, so the
    // caller's font must still exist when a box is shown.
    if (font_)
        form->setFont(*font_);
    if (formStyler_) {
        form->DialogFormStyler()->SetEnabled(true);
        form->SetTheme(formStyler_->Style());
    }
    form->SetHelpContext(HelpContext);
    form->SetHelpFile(HelpFile);
    form->SetShowHints(false);
    form->setWindowTitle(Caption);
    form->SetButtonSet(ButtonSet);
    form->SetDefaultButton(DefaultButton);
    form->SetDialogType(DialogType);
    form->SetWide(Wide);
    form->SetMessage(Message);
}

// The arguments overwrite the public fields and stay there after the call. AppColor, HelpFile and
// Wide are not arguments and keep what the owner has set.
int TKroAdvMessageDlg::KroMessageDlg(const QString& ACaption, const QString& AMessage, TMsgDlgType ADialogType,
    TMsgDlgButtons AButtonSet, int AHelpContext, TMsgDlgBtn ADefaultButton)
{
    Caption = ACaption;
    Message = AMessage;
    DialogType = ADialogType;
    ButtonSet = AButtonSet;
    HelpContext = AHelpContext;
    DefaultButton = ADefaultButton;

    ScreenCursorGuard cursor;
    // A box asked for while another one runs gets its own form; the running one stays intact.
    auto form = std::make_unique<TdlgAdvMessage>();
    // Declared after form, so it is destroyed first: form_ points to the previous box again, or to
    // null, before this one is deleted, also when an exception leaves the call.
    struct CurrentForm {
        TdlgAdvMessage*& current;
        TdlgAdvMessage* previous;
        ~CurrentForm() { current = previous; }
    } restore { form_, std::exchange(form_, form.get()) };
    InitDialog();
    return form->exec();
}

int TKroAdvMessageDlg::KroMessageDlg(const QString& ACaption, const QString& AMessage, TMsgDlgType ADialogType,
    TMsgDlgButtons AButtonSet, int AHelpContext)
{
    return KroMessageDlg(ACaption, AMessage, ADialogType, AButtonSet, AHelpContext, mbClose);
}

TKroMessageDialogEvent TKroAdvMessageDlg::MessageEventHandler()
{
    // The handler captures this object by pointer, so the object must outlive it. The answer goes
    // back through result, once the box has closed.
    return [this](const QString& caption, const QString& message, TMsgDlgType type, TMsgDlgButtons buttons,
               int helpContext, TMsgDlgBtn defaultButton, int& result,
               TSender) { result = KroMessageDlg(caption, message, type, buttons, helpContext, defaultButton); };
}

} // namespace zorvex
