/*
 * Lets the user edit three title texts and two options in a box and hands the result to the code
 * that ran it. TAdvTitleDlg::Execute_Int creates the form, InitDialog copies the owner's values
 * and captions into its controls, and after mrOk the texts are read back before the form is
 * released. The form checks the texts itself when it is asked to close. "Use Previous Values"
 * takes another path: it goes through the PosSaver hooks and takes effect in showEvent, so the
 * owner never sees it.
 */
#include "foundation/adv_title_dlg.h"

#include "foundation/pos_saver.h"

#include <QShowEvent>

#include <algorithm>

namespace zorvex {

namespace {

// Key for both saving and restoring. It is separate from the check box caption, so the caption can
// change without losing stored settings, while a change here would orphan them.
const QString kUsePreviousValues = QStringLiteral("Use Previous Values");

} // namespace

TfrmAdvTitle::TfrmAdvTitle(QWidget* parent)
    : TdlgAdvBaseNP(parent)
{
    setObjectName(QStringLiteral("frmAdvTitle"));
    setWindowTitle(QStringLiteral("Title Block Entries"));
    SetBorderStyle(bsSizeable);
    PosSaver->DefaultWidth = 557;
    PosSaver->DefaultHeight = 227;

    // Creates one label and edit pair on the main panel. The member pointers come in by reference,
    // so the lambda fills them directly.
    const auto row
        = [this](const QString& caption, const char* label, const char* edit, TKroAdvLabel*& l, TKroAdvEdit*& e) {
              l = new TKroAdvLabel(caption, pnlDlgMain);
              l->setObjectName(QLatin1String(label));
              e = new TKroAdvEdit(pnlDlgMain);
              e->setObjectName(QLatin1String(edit));
              l->setBuddy(e);
          };
    row(QStringLiteral("Project:"), "lblProject", "edProject", lblProject, edProject);
    row(QStringLiteral("Location:"), "lblLocation", "edLocation", lblLocation, edLocation);
    row(QStringLiteral("Measurement:"), "lblMeasurement", "edMeasurement", lblMeasurement, edMeasurement);
    cbUsePrevious = new TKroAdvOfficeCheckBox(QStringLiteral("Use Previous Values"), pnlDlgMain);
    cbUsePrevious->setObjectName(QStringLiteral("cbUsePrevious"));
    cbUsePrevious->setChecked(true);
    cbOnlyNew = new TKroAdvOfficeCheckBox(QStringLiteral("Only Show for New Projects"), pnlDlgMain);
    cbOnlyNew->setObjectName(QStringLiteral("cbOnlyNew"));
    cbOnlyNew->setChecked(true);
    btnHelp = new TKroAdvGlowButton(QStringLiteral("Help"), pnlDlgMain);
    btnHelp->setObjectName(QStringLiteral("btnHelp"));
    btnHelp->resize(btnOK->size());
    // Push buttons in a dialog are auto-default, so a focused Help button would take over the
    // Enter key without this.
    btnHelp->setAutoDefault(false);
    connect(btnHelp, &QPushButton::clicked, this, [this] {
        bool callHelp = false;
        FormHelp(HelpContext(), callHelp);
    });

    // Each call places its second widget right after its first, so the chain has to be built from
    // front to back.
    setTabOrder(edProject, edLocation);
    setTabOrder(edLocation, edMeasurement);
    setTabOrder(edMeasurement, cbOnlyNew);
    setTabOrder(cbOnlyNew, cbUsePrevious);
    setTabOrder(cbUsePrevious, btnOK);
    setTabOrder(btnOK, btnCancel);
    setTabOrder(btnCancel, btnHelp);
    resize(ScaleToScreen(557), ScaleToScreen(227));
    LayoutPanels();
}

void TfrmAdvTitle::done(int r)
{
    // Only OK is checked, so Cancel closes with any text. Returning before the base call keeps the
    // box open with the cursor in the refused field; if both fields hold the character, the
    // project is reported first.
    if (r == mrOk) {
        const std::pair<TKroAdvEdit*, QString> checks[] = {
            { edProject, QStringLiteral("The drawing title can not contain the \"|\" character.") },
            { edLocation, QStringLiteral("The location can not contain the \"|\" character.") },
        };
        for (const auto& [edit, message] : checks) {
            if (edit->text().contains(u'|')) {
                ShowDialogMessage(QStringLiteral("Title Error"), message, mtError, mbOKOnly, 0, mbOK);
                edit->setFocus();
                return;
            }
        }
    }
    TdlgAdvBaseNP::done(r);
}

void TfrmAdvTitle::PosSaverRestoring(TKroSaver* Sender)
{
    TdlgAdvBaseNP::PosSaverRestoring(Sender);
    cbUsePrevious->setChecked(Sender->restoreBool(kUsePreviousValues, true));
}

void TfrmAdvTitle::PosSaverSaving(TKroSaver* Sender)
{
    TdlgAdvBaseNP::PosSaverSaving(Sender);
    Sender->saveBool(kUsePreviousValues, cbUsePrevious->isChecked());
}

void TfrmAdvTitle::showEvent(QShowEvent* event)
{
    TdlgAdvBaseNP::showEvent(event);
    setMinimumSize(ScaleToScreen(555), ScaleToScreen(227));
    // The captions may have changed since the form was laid out.
    LayoutPanels();
    // Drops whatever InitDialog put in the edits before the box was shown. OK then hands back
    // empty texts unless the user types new ones.
    if (!cbUsePrevious->isChecked()) {
        edProject->clear();
        edLocation->clear();
        edMeasurement->clear();
    }
    edProject->setFocus();
}

void TfrmAdvTitle::LayoutPanels()
{
    // The base goes first because the panel's size and the OK button's position are read below.
    TdlgAdvBaseNP::LayoutPanels();
    // btnHelp is the last control the constructor creates, so once it is set the labels, edits and
    // check boxes exist too.
    if (!btnHelp)
        return;
    const auto s = [](int v) { return ScaleToScreen(v); };
    const QRect main = pnlDlgMain->rect();
    // The edits start 11 pixels right of the widest label and end 8 from the right edge.
    TKroAdvLabel* labels[] = { lblProject, lblLocation, lblMeasurement };
    int widest = 0;
    for (const TKroAdvLabel* l : labels)
        widest = std::max(widest, l->fontMetrics().horizontalAdvance(l->text()));
    const int left = s(16);
    const int editLeft = left + widest + s(11);
    // With no scaling, a panel 557 wide and a widest caption of 80, the edits start at 16 + 80 +
    // 11 = 107 and are 557 - 8 - 107 = 442 wide. The lower bound of 40 keeps long captions from
    // giving a negative width.
    const int editWidth = std::max(s(40), main.width() - s(8) - editLeft);
    TKroAdvEdit* edits[] = { edProject, edLocation, edMeasurement };
    for (int i = 0; i < 3; ++i) {
        const int top = s(16) + i * s(32);
        edits[i]->setGeometry(editLeft, top, editWidth, s(23));
        labels[i]->setGeometry(left, top, widest + s(2), s(23));
    }
    const int checkTop = s(16) + 3 * s(32) + s(4);
    const int middle = main.width() / 2;
    cbUsePrevious->setGeometry(middle, checkTop, main.width() - middle - s(8), s(21));
    // Ends 16 short of the middle, where the other check box begins; a very narrow panel gives
    // width 0 instead of a negative one.
    cbOnlyNew->setGeometry(left, checkTop, std::max(0, middle - left - s(16)), s(21));
    btnHelp->move(s(8), btnOK->y());
}

// ---------------------------------------------------------------------------------------------

TAdvTitleDlg::TAdvTitleDlg(QWidget* owner)
    : TKroAdvBaseDlgNP(owner)
{
    Caption = QStringLiteral("Title Block Entries");
}

void TAdvTitleDlg::InitDialog()
{
    TKroAdvBaseDlgNP::InitDialog();
    TfrmAdvTitle* form = Dialog();
    if (!form)
        return;
    form->lblProject->setText(ProjectCaption);
    form->lblLocation->setText(LocationCaption);
    form->lblMeasurement->setText(MeasurementCaption);
    form->edProject->setText(Project);
    form->edLocation->setText(Location);
    form->edMeasurement->setText(Measurement);
    form->btnHelp->setVisible(ShowHelpButton);
    // cbUsePrevious is left alone here, as its state comes from the saved settings.
    form->cbOnlyNew->setChecked(OnlyShowNew);
}

int TAdvTitleDlg::Execute_Int()
{
    SetForm(std::make_unique<TfrmAdvTitle>(Owner()));
    // Releases the form on every way out, also when an exception passes through. The destructor
    // runs after the controls have been read below.
    struct Free {
        TAdvTitleDlg* dlg;
        ~Free() { dlg->ReleaseForm(); }
    } free { this };
    const int result = TKroAdvBaseDlgNP::Execute_Int();
    if (result == mrOk) {
        Project = Dialog()->edProject->text();
        Location = Dialog()->edLocation->text();
        Measurement = Dialog()->edMeasurement->text();
        OnlyShowNew = Dialog()->cbOnlyNew->isChecked();
    }
    return result;
}

} // namespace zorvex
