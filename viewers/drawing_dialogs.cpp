/*
 * Builds five dialogs used around loading a drawing and turns what the person enters into plain
 * values for the caller. Each constructor creates its controls on the panels of the base dialog,
 * and the resize and show handlers place them again from the current panel sizes. Several of those
 * handlers test a control pointer first, because they can be called while the constructor is still
 * creating controls. Settings such as a file name, a page count or a reference list go in before
 * the dialog is shown, and the getters read the answer back from the controls themselves.
 */
#include "viewers/drawing_dialogs.h"

#include "viewers/lead_image.h"

#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QResizeEvent>
#include <QTableWidget>

#include <cmath>

namespace zorvex {

namespace {

// Two wordings, so that the text does not mention a Blank button while SetShowBlank has it hidden.
const QString LongInstruction = QStringLiteral(
    "The drawing file does not exist. Press Browse to locate the file manually. Press Blank to load an empty "
    "drawing file. Press Cancel to abort.");
const QString ShortInstruction = QStringLiteral(
    "The drawing file does not exist. Press Browse to locate the file manually. Press Cancel to abort.");

// The number a person typed: "." always, the user's own separator too.
bool parseNumber(const QString& Text, double& Value)
{
    // The C locale is tried first and the user's locale after it has failed, so a text that both
    // can read gets the C reading.
    bool ok = false;
    const QString t = Text.trimmed();
    Value = QLocale::c().toDouble(t, &ok);
    if (!ok)
        Value = QLocale().toDouble(t, &ok);
    // Texts such as "inf" and "nan" convert without an error, so they are refused here; Rotation
    // can then do arithmetic on the result.
    return ok && std::isfinite(Value);
}

} // namespace

// --- Rotation -------------------------------------------------------------------------------

TdlgAdvRotate::TdlgAdvRotate(QWidget* AOwner)
    : TdlgAdvBaseNP(AOwner)
{
    setObjectName(QStringLiteral("dlgAdvRotate"));
    setWindowTitle(QStringLiteral("Rotation"));
    SetINISection(QStringLiteral("Rotation Dialog"));
    PosSaver->SetRegKey(QStringLiteral("software\\kelvane\\TessatXL\\rotation dialog"));
    PosSaver->DefaultWidth = 325;
    PosSaver->DefaultHeight = 252;

    Label1 = new QLabel(QStringLiteral(
                            "Enter the desired rotation in degrees. Positive values result in a counterclockwise "
                            "rotation. Negative values result in a clockwise rotation. Accuracy is 1/100th of a degree."),
        pnlDlgMain);
    Label1->setWordWrap(true);
    Label1->setGeometry(8, 8, 281, 57);
    Label5 = new QLabel(QStringLiteral("Rotation"), pnlDlgMain);
    Label5->move(8, 77);
    numRotate = new TKroAdvEdit(pnlDlgMain);
    numRotate->SetEditType(etFloat);
    numRotate->SetSigned(true);
    numRotate->SetPrecision(2);
    numRotate->SetMinValue(-180.0);
    numRotate->SetMaxValue(180.0);
    // Rotation converts whatever number the edit holds and does not apply these limits itself.
    numRotate->SetMinMaxEnable(false);
    numRotate->setGeometry(8, 95, 65, 21);
    numRotate->setText(QStringLiteral("0.00"));

    int left = 93;
    const char* captions[] = { "1", "0.1", "0.01" };
    // Addresses of the three button fields, so that one loop can create the buttons and still fill
    // each named field.
    TKroAdvUpDown** buttons[] = { &udUnits, &udTenths, &udHundredths };
    for (int i = 0; i < 3; ++i) {
        auto* label = new QLabel(QString::fromLatin1(captions[i]), pnlDlgMain);
        label->move(left, 77);
        auto* ud = new TKroAdvUpDown(pnlDlgMain);
        ud->setGeometry(left, 93, 16, 24);
        if (i == 0) {
            ud->SetMin(-180);
            ud->SetMax(180);
        } else {
            // A digit runs 0 to 9; the extra positions -1 and 10 are the signals on which
            // digitChanging borrows from or carries into the next higher digit.
            ud->SetMin(-1);
            ud->SetMax(10);
        }
        ud->SetPosition(0);
        // The handler is attached after the starting position is set, because digitChanging reads
        // all three buttons and the later ones do not exist yet in the first rounds. The button is
        // captured by value, as the loop variable is gone when the handler runs.
        ud->OnChangingEx = [this, ud](QObject*, bool& Allow, int NewValue, TUpDownDirection) {
            digitChanging(ud, Allow, NewValue);
        };
        *buttons[i] = ud;
        left += 24;
    }
    // Qt hides a widget when its parent changes, so both buttons have to be shown again after the
    // move.
    btnOK->setParent(pnlDlgMain);
    btnCancel->setParent(pnlDlgMain);
    btnOK->show();
    btnCancel->show();
    resize(307, 212);
}

// Writes the three digits into the edit as one number with two decimals. Units may be negative
// while tenths and hundredths count upward from it, so the three are summed before the sign is
// taken.
void TdlgAdvRotate::compose(int Units, int Tenths, int Hundredths)
{
    // One signed count of hundredths: units -1 with tenths 9 and hundredths 9 is -0.01.
    const int v = Units * 100 + Tenths * 10 + Hundredths;
    // Sign and size are written separately, because a small negative count divided by 100 gives 0
    // and would lose its minus: -5 becomes "-", 0 and 05, which reads -0.05.
    const int a = std::abs(v);
    numRotate->setText(QStringLiteral("%1%2.%3")
                           .arg(v < 0 ? QStringLiteral("-") : QString())
                           .arg(a / 100)
                           .arg(a % 100, 2, 10, QLatin1Char('0')));
}

// Runs while a button is about to change, and rebuilds the text from the button positions. The
// changing button still has its old position at that moment, so NewValue is passed to compose in
// its place.
void TdlgAdvRotate::digitChanging(TKroAdvUpDown* Which, bool& Allow, int NewValue)
{
    if (Which == udUnits) {
        Allow = true;
        compose(NewValue, udTenths->Position(), udHundredths->Position());
        return;
    }
    TKroAdvUpDown* higher = Which == udTenths ? udUnits : udTenths;
    if (NewValue == -1 || NewValue == 10) {
        // The step to -1 or 10 is refused and replaced by a step of the higher digit and a wrap of
        // this one. With 2.95 shown, tenths going from 9 to 10 moves units to 3 and tenths to 0,
        // giving 3.05. Hundredths carry into tenths, which can carry on into units through the
        // same handler.
        Allow = false;
        higher->Step(NewValue == -1 ? btPrev : btNext);
        Which->SetPosition(NewValue == -1 ? 9 : 0);
        // The positions are final by now, so all three are read back.
        compose(udUnits->Position(), udTenths->Position(), udHundredths->Position());
        return;
    }
    Allow = true;
    if (Which == udTenths)
        compose(udUnits->Position(), NewValue, udHundredths->Position());
    else
        compose(udUnits->Position(), udTenths->Position(), NewValue);
}

// Needed beside Rotation, whose 0 can mean either a typed zero or a text that is no number.
bool TdlgAdvRotate::RotationValid() const
{
    double v;
    return parseNumber(numRotate->text(), v);
}

int TdlgAdvRotate::Rotation() const
{
    double v;
    if (!parseNumber(numRotate->text(), v))
        return 0;
    // The small nudge away from zero makes up for binary rounding: 0.29 times 100 comes out just
    // below 29 and would be cut to 28. Real further decimals are still cut, so 1.239 gives 123 and
    // -1.239 gives -123.
    const double h = std::trunc(v * 100 + (v >= 0 ? 1e-9 : -1e-9));
    // Converting a double outside the int range is undefined in C++, so such a number gives 0
    // instead.
    if (h > 2147483647.0 || h < -2147483648.0)
        return 0;
    return static_cast<int>(h);
}

// Checks the text before the base class closes the dialog, so an accepted dialog has a number for
// Rotation to read.
void TdlgAdvRotate::accept()
{
    if (!RotationValid()) {
        // No number: say so and keep the dialog.
        ShowDialogMessage(windowTitle(), QStringLiteral("\"%1\" is not a number.").arg(numRotate->text()),
            mtError, msgButtons({ mbOK }), 0, mbOK);
        numRotate->setFocus();
        return;
    }
    TdlgAdvBaseNP::accept();
}

void TdlgAdvRotate::resizeEvent(QResizeEvent* Event)
{
    TdlgAdvBaseNP::resizeEvent(Event);
    const int h = pnlDlgMain->height();
    const int w = pnlDlgMain->width();
    // Cancel is placed first, since the position of OK is measured from it.
    btnCancel->move(w - btnCancel->width() - 8, h - btnCancel->height() - 8);
    btnOK->move(btnCancel->x() - btnCancel->width() - 8, btnCancel->y());
    Label1->setFixedWidth(std::max(20, w - Label1->x() - 8));
}

void TdlgAdvRotate::showEvent(QShowEvent* Event)
{
    TdlgAdvBaseNP::showEvent(Event);
    // Enter in the number field does not close the dialog.
    btnOK->setAutoDefault(false);
    btnCancel->setAutoDefault(false);
}

// --- File does not exist ---------------------------------------------------------------------

TdlgAdvNoFile::TdlgAdvNoFile(QWidget* AOwner)
    : TdlgAdvBasePanelNP(AOwner)
{
    setObjectName(QStringLiteral("dlgAdvNoFile"));
    setWindowTitle(QStringLiteral("File Does Not Exist"));
    SetButtonPanelAlign(alBottom, 49);
    PosSaver->DefaultWidth = 362;
    PosSaver->DefaultHeight = 224;
    lblFileName = new QLabel(pnlDlgMain);
    lblFileName->setWordWrap(true);
    lblInstructions = new QLabel(pnlDlgMain);
    lblInstructions->setWordWrap(true);
    lblInstructions->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    btnBrowse = new TKroAdvGlowButton(pnlButtons);
    btnBrowse->setText(QStringLiteral("Browse"));
    btnBrowse->resize(76, 33);
    btnBrowse->SetModalResult(1);
    btnBlank = new TKroAdvGlowButton(pnlButtons);
    btnBlank->setText(QStringLiteral("Blank"));
    btnBlank->resize(76, 33);
    btnBlank->SetModalResult(5);
    // Index 4 is the highest one used, so a shorter image list leaves both buttons without icons.
    if (ilBase.size() > 4) {
        btnBrowse->setIcon(QIcon(ilBase.value(3)));
        btnBlank->setIcon(QIcon(ilBase.value(4)));
    }
    // The result codes passed to done match the SetModalResult values above; callers tell the
    // choices apart by them, so change both together.
    connect(btnBrowse, &QPushButton::clicked, this, [this] { done(1); });
    connect(btnBlank, &QPushButton::clicked, this, [this] { done(5); });
    btnOK->hide();
    btnCancel->move(btnCancel->x(), 8);
    setMinimumSize(293, 179);
    resize(344, 184);
    // showBlank_ starts as false, so this call gets past the equality test in SetShowBlank and
    // sets the first instruction text. If the field started as true, the label would stay empty.
    SetShowBlank(true);
}

void TdlgAdvNoFile::SetShowBlank(bool Value)
{
    if (Value == showBlank_)
        return;
    showBlank_ = Value;
    btnBlank->setVisible(Value);
    lblInstructions->setText(Value ? LongInstruction : ShortInstruction);
    layoutMain();
}

void TdlgAdvNoFile::SetFileName(const QString& Value)
{
    fileName_ = Value;
    lblFileName->setText(Value);
    layoutMain();
}

void TdlgAdvNoFile::layoutMain()
{
    // Leaves a margin of 16 on both sides; the floor of 20 keeps the width usable while the panel
    // is still tiny.
    const int w = std::max(20, pnlDlgMain->width() - 32);
    lblFileName->setGeometry(16, 16, w, lblFileName->heightForWidth(w));
    // QRect::bottom is one less than top plus height, hence the 1; 12 is the gap. A file name 30
    // high starts at 16, has its bottom at 45 and puts the instructions at 58.
    const int top = lblFileName->geometry().bottom() + 1 + 12;
    lblInstructions->setGeometry(16, top, w, std::max(0, pnlDlgMain->height() - top - 4));
}

void TdlgAdvNoFile::pnlButtonsResize(TSender Sender)
{
    TdlgAdvBasePanelNP::pnlButtonsResize(Sender);
    // SetButtonPanelAlign is called in the constructor before the buttons are created, so a resize
    // may arrive without them.
    if (!btnBrowse)
        return;
    const int top = (pnlButtons->height() - btnBrowse->height()) / 2;
    btnBrowse->move(8, top);
    btnBlank->move(btnBrowse->x() + btnBrowse->width() + 8, top);
}

void TdlgAdvNoFile::resizeEvent(QResizeEvent* Event)
{
    TdlgAdvBasePanelNP::resizeEvent(Event);
    // This label is created after lblFileName, so testing it covers both labels that layoutMain
    // places.
    if (lblInstructions)
        layoutMain();
}

// Lays everything out again on showing, when the panels have the sizes they will be seen with.
void TdlgAdvNoFile::showEvent(QShowEvent* Event)
{
    TdlgAdvBasePanelNP::showEvent(Event);
    layoutMain();
    pnlButtonsResize(pnlButtons);
}

// --- Select page ------------------------------------------------------------------------------

TdlgAdvSelPageL::TdlgAdvSelPageL(QWidget* AOwner)
    : TdlgAdvBasePanelNP(AOwner)
{
    setObjectName(QStringLiteral("dlgAdvSelPageL"));
    setWindowTitle(QStringLiteral("SelectPage"));
    PosSaver->DefaultWidth = 392;
    PosSaver->DefaultHeight = 248;
    KroLEADImage1 = new TKroLEADImage(pnlDlgMain);
    lblPreviewError = new QLabel(pnlDlgMain);
    lblPreviewError->setWordWrap(true);
    lblPreviewError->setAlignment(Qt::AlignCenter);
    lblPreviewError->hide();
    lblPage = new QLabel(QStringLiteral("Page No:"), pnlButtons);
    sePage = new TKroAdvSpinEdit(pnlButtons);
    sePage->setMinimum(1);
    sePage->setMaximum(9999);
    sePage->setValue(1);
    sePage->setMinimumWidth(73);
    // Connected after the starting value is set, so the constructor does not load a preview before
    // FileName is known.
    connect(sePage, &QSpinBox::valueChanged, this, [this] { sePageChange(); });
    resize(384, 218);
}

TdlgAdvSelPageL::~TdlgAdvSelPageL() = default;

// The spin box maximum is the stored page count, so this returns 9999 until SetNumPages is called.
int TdlgAdvSelPageL::NumPages() const
{
    return sePage->maximum();
}

void TdlgAdvSelPageL::SetNumPages(int Value)
{
    // Lowering the maximum can pull the current value down, from 5 to 3 for a three-page file.
    // With signals blocked that does not start a load, so the preview stays as it is until
    // sePageChange runs.
    const QSignalBlocker block(sePage);
    sePage->setMaximum(Value);
}

int TdlgAdvSelPageL::PageNo() const
{
    return sePage->value();
}

void TdlgAdvSelPageL::sePageChange()
{
    // A call that arrives while a page is loading returns at once, so loads do not nest.
    if (busy_)
        return;
    busy_ = true;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    bool loaded = false;
    QString error;
    // A false result and a standard exception both end up as error text and go on to the clean-up
    // below, which has to undo the override cursor and the busy flag.
    try {
        loaded = KroLEADImage1->Load(FileName, Bits, 0, PageNo());
        if (!loaded)
            error = KroLEADImage1->ErrorMsg();
    } catch (const std::exception& e) {
        error = QString::fromLocal8Bit(e.what());
    }
    QApplication::restoreOverrideCursor();
    busy_ = false;
    if (loaded) {
        lblPreviewError->hide();
        KroLEADImage1->show();
        KroLEADImage1->update();
    } else {
        lblPreviewError->setText(QStringLiteral("Page %1 cannot be shown: %2").arg(PageNo()).arg(error));
        lblPreviewError->show();
        // The label has the same rectangle as the preview, so it must be raised to be seen over
        // it.
        lblPreviewError->raise();
    }
}

void TdlgAdvSelPageL::pnlButtonsResize(TSender Sender)
{
    TdlgAdvBasePanelNP::pnlButtonsResize(Sender);
    if (!sePage)
        return;
    // The page controls stand below Cancel in the button column, 16 pixels down, and line up with
    // OK.
    const int top = btnCancel->y() + btnCancel->height() + 16;
    lblPage->move(btnOK->x(), top);
    sePage->setGeometry(btnOK->x(), top + lblPage->sizeHint().height() + 2, std::max(73, btnOK->width()), 22);
}

void TdlgAdvSelPageL::resizeEvent(QResizeEvent* Event)
{
    TdlgAdvBasePanelNP::resizeEvent(Event);
    if (KroLEADImage1) {
        const QRect r = pnlDlgMain->rect().adjusted(8, 8, 0, -8);
        KroLEADImage1->setGeometry(r);
        lblPreviewError->setGeometry(r);
    }
}

// --- Update drawing location -----------------------------------------------------------------

TdlgAdvUpdateDrawing::TdlgAdvUpdateDrawing(QWidget* AOwner)
    : TdlgAdvBasePanelNP(AOwner)
{
    setObjectName(QStringLiteral("dlgAdvUpdateDrawing"));
    setWindowTitle(QStringLiteral("Update Drawing Location"));
    SetINISection(QStringLiteral("Update Drawing Location Dialog"));
    PosSaver->SetRegKey(QStringLiteral("software\\kelvane\\Zorvex\\update drawing location"));
    PosSaver->DefaultWidth = 250;
    PosSaver->DefaultHeight = 200;
    SetButtonPanelAlign(alBottom, 49);
    rgUpdateType = new TKroAdvOfficeRadioGroup(pnlDlgMain);
    rgUpdateType->SetCaption(QStringLiteral("Update"));
    rgUpdateType->SetItems({ QStringLiteral("This drawing only"), QStringLiteral("All drawings with the same path"),
        QStringLiteral("Change path for all drawings") });
    // The second choice is the default.
    rgUpdateType->SetItemIndex(1);
    setMinimumSize(250, 200);
    resize(242, 169);
}

// There is no separate flag: the presence of the third choice is the state.
bool TdlgAdvUpdateDrawing::AllDrawings() const
{
    return rgUpdateType->Items().size() == 3;
}

// Adds or removes the last choice only, so indexes 0 and 1 keep their meaning for updateType.
void TdlgAdvUpdateDrawing::SetAllDrawings(bool Value)
{
    QStringList items = rgUpdateType->Items();
    const int selected = rgUpdateType->ItemIndex();
    if (Value && items.size() < 3) {
        items << QStringLiteral("Change path for all drawings");
    } else if (!Value && items.size() > 2) {
        items.removeAt(2);
    } else {
        return;
    }
    rgUpdateType->SetItems(items);
    // The selection is set again after the items are replaced. If the removed third choice was
    // selected, nothing is selected and updateType returns -1.
    rgUpdateType->SetItemIndex(selected < items.size() ? selected : -1);
}

int TdlgAdvUpdateDrawing::updateType() const
{
    return rgUpdateType->ItemIndex();
}

void TdlgAdvUpdateDrawing::SetupdateType(int Value)
{
    // An index without a choice is ignored and the selection stays, for example 2 after
    // SetAllDrawings(false).
    if (Value < 0 || Value >= rgUpdateType->Items().size())
        return;
    rgUpdateType->SetItemIndex(Value);
}

void TdlgAdvUpdateDrawing::resizeEvent(QResizeEvent* Event)
{
    TdlgAdvBasePanelNP::resizeEvent(Event);
    if (rgUpdateType)
        rgUpdateType->setGeometry(pnlDlgMain->rect().adjusted(8, 8, -8, 0));
}

// --- External references ---------------------------------------------------------------------

namespace {
// Two widths are stored; the third column stretches to fill the rest.
const QString Col0Key = QStringLiteral("Grid Col 0 Width");
const QString Col1Key = QStringLiteral("Grid Col 1 Width");
} // namespace

Tdlg_XRefs::Tdlg_XRefs(QWidget* AOwner)
    : TdlgAdvBasePanelNP(AOwner)
{
    setObjectName(QStringLiteral("dlgXRefs"));
    setWindowTitle(QStringLiteral("dlg_XRefs"));
    SetINISection(QStringLiteral("External References Dialog"));
    PosSaver->DefaultWidth = 550;
    PosSaver->DefaultHeight = 300;
    sgXRefs = new QTableWidget(pnlDlgMain);
    sgXRefs->setColumnCount(3);
    sgXRefs->setHorizontalHeaderLabels({ QStringLiteral("Filename"), QStringLiteral("Loaded"), QStringLiteral("Path") });
    sgXRefs->verticalHeader()->hide();
    sgXRefs->horizontalHeader()->setStretchLastSection(true);
    sgXRefs->horizontalHeader()->setFixedHeight(22);
    sgXRefs->setColumnWidth(0, 107);
    sgXRefs->setColumnWidth(1, 64);
    sgXRefs->setColumnWidth(2, 259);
    sgXRefs->setEditTriggers(QAbstractItemView::NoEditTriggers);
    sgXRefs->setSelectionMode(QAbstractItemView::ContiguousSelection);
    btnCancel->hide();
    btnCopy = new TKroAdvGlowButton(pnlButtons);
    btnCopy->setText(QStringLiteral("Copy"));
    btnCopy->resize(72, 33);
    connect(btnCopy, &QPushButton::clicked, this, &Tdlg_XRefs::CopyClick);
    setMinimumSize(550, 300);
    resize(542, 271);
}

// Rebuilds the rows from the caller's list, which must still exist at this point. A null list
// gives an empty grid, and the table owns the items and replaces those of an earlier fill.
void Tdlg_XRefs::FillGrid()
{
    const int n = XRefCollection ? static_cast<int>(XRefCollection->size()) : 0;
    sgXRefs->setRowCount(n);
    for (int i = 0; i < n; ++i) {
        const TXRefInfo& x = (*XRefCollection)[static_cast<std::size_t>(i)];
        sgXRefs->setItem(i, 0, new QTableWidgetItem(x.FileName));
        sgXRefs->setItem(i, 1, new QTableWidgetItem(x.Loaded ? QStringLiteral("Yes") : QStringLiteral("No")));
        // The path is left blank for a reference that was not loaded.
        sgXRefs->setItem(i, 2, new QTableWidgetItem(x.Loaded ? x.Path : QString()));
    }
}

// Reads the grid and not XRefCollection, so the text matches what is displayed. With no rows it is
// the header line alone.
QString Tdlg_XRefs::GridText() const
{
    QStringList lines;
    QStringList header;
    for (int c = 0; c < sgXRefs->columnCount(); ++c)
        header << sgXRefs->horizontalHeaderItem(c)->text();
    lines << header.join(QLatin1Char('\t'));
    for (int r = 0; r < sgXRefs->rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < sgXRefs->columnCount(); ++c) {
            const QTableWidgetItem* item = sgXRefs->item(r, c);
            // A cell without an item still adds an empty field, which keeps the columns aligned.
            cells << (item ? item->text() : QString());
        }
        lines << cells.join(QLatin1Char('\t'));
    }
    // The last line gets its line end too, as join puts one between lines only.
    return lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
}

void Tdlg_XRefs::CopyClick()
{
    QApplication::clipboard()->setText(GridText());
}

void Tdlg_XRefs::pnlButtonsResize(TSender Sender)
{
    TdlgAdvBasePanelNP::pnlButtonsResize(Sender);
    if (!btnCopy)
        return;
    btnCopy->move(btnOK->x(), btnOK->y() + (btnOK->height() / 2) * 3);
}

void Tdlg_XRefs::PosSaverRestoring(TKroSaver* Sender)
{
    TdlgAdvBasePanelNP::PosSaverRestoring(Sender);
    // The current width is the fallback, so a first run keeps 107 and 64; the floor of 8 keeps a
    // column from being restored too narrow to grab.
    sgXRefs->setColumnWidth(0, std::max(8, Sender->restoreInteger(Col0Key, sgXRefs->columnWidth(0))));
    sgXRefs->setColumnWidth(1, std::max(8, Sender->restoreInteger(Col1Key, sgXRefs->columnWidth(1))));
}

void Tdlg_XRefs::PosSaverSaving(TKroSaver* Sender)
{
    TdlgAdvBasePanelNP::PosSaverSaving(Sender);
    Sender->saveInteger(Col0Key, sgXRefs->columnWidth(0));
    Sender->saveInteger(Col1Key, sgXRefs->columnWidth(1));
}

// Filling happens on showing, so XRefCollection can be set any time between construction and
// display.
void Tdlg_XRefs::showEvent(QShowEvent* Event)
{
    TdlgAdvBasePanelNP::showEvent(Event);
    FillGrid();
    pnlButtonsResize(pnlButtons);
}

void Tdlg_XRefs::resizeEvent(QResizeEvent* Event)
{
    TdlgAdvBasePanelNP::resizeEvent(Event);
    if (sgXRefs)
        sgXRefs->setGeometry(pnlDlgMain->rect().adjusted(8, 8, -8, -4));
}

} // namespace zorvex
