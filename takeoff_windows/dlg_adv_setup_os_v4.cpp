/*
 * Extends the shared setup dialog with a drawing takeoff program's own options: controls for
 * opening and saving drawings, CAD display, snap, sound, rubberband and number format. The build
 * methods hang these controls on columns the base class has already laid out. After that the
 * widgets themselves hold the state: a caller sets the properties, shows the dialog and reads the
 * properties back. Decimal places and separator take another route, being loaded and stored by the
 * position saver hooks. The Default button resets one page or all of them, and for the Styles page
 * that means rewriting the shared style file on disk.
 */
#include "takeoff_windows/dlg_adv_setup_os_v4.h"

#include "foundation/adv_combo_box.h"
#include "foundation/adv_label.h"
#include "foundation/pos_saver.h"
#include "foundation/rounding_combo.h"
#include "platform/core/app_folders.h"
#include "platform/core/safe_file.h"
#include "platform/sound/sound_player.h"
#include "takeoff_model/frm_adv_style_set.h"

#include <QAbstractItemView>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QTabWidget>
#include <QVBoxLayout>

#include <exception>

namespace zorvex {

namespace {

// Word wrap lets the long note texts fold to the width of their column instead of forcing the page
// wider.
TKroAdvLabel* noteLabel(const QString& text, QWidget* parent)
{
    auto* label = new TKroAdvLabel(text, parent);
    label->setWordWrap(true);
    return label;
}

// The box has no parent here. Adding it to a page column later gives it one, and with that an
// owner.
TKroAdvGroupBox* group(const QString& caption)
{
    auto* box = new TKroAdvGroupBox;
    box->SetCaption(caption);
    return box;
}

} // namespace

// The base constructor has already run, so its page columns and group boxes can be extended here.
// The base class has private build methods with the same names, but they are not virtual; the
// calls below reach the ones of this class.
TdlgAdvOSSetup_V4::TdlgAdvOSSetup_V4(QWidget* parent)
    : TdlgAdvSetup_Base(parent)
{
    setObjectName(QStringLiteral("dlgAdvOSSetup_V4"));
    setWindowTitle(QStringLiteral("Zorvex Setup"));
    appName_ = QStringLiteral("Zorvex");
    // The same 498 that the resize below uses, here without the screen scaling. Keep the two in
    // step.
    PosSaver->DefaultHeight = 498;
    buildOptions();
    buildProject();
    buildTakeoffWindow();
    buildReports();
    // Only the caption of the inherited check box changes; its state still goes through the base
    // property.
    cbCompressPDF->setText(QStringLiteral("Compress PDF Files"));
    resize(ScaleToScreen(642), ScaleToScreen(498));
    // Comes after the build methods, so the layout pass already finds the controls they added.
    LayoutPanels();
}

// Fills the right column of the Options page and adds the Changed Drawings group to the left one.
void TdlgAdvOSSetup_V4::buildOptions()
{
    QVBoxLayout* c = PageColumn(pgOptions, 1);
    // Makes a parentless check box with its name, start state and help number. The number is kept
    // as a dynamic property, so code that needs it must ask for "helpContext" by exactly that
    // name.
    const auto check = [](const QString& caption, const char* name, bool on, int help) {
        auto* box = new TKroAdvOfficeCheckBox(caption);
        box->setObjectName(QLatin1String(name));
        box->setChecked(on);
        box->setProperty("helpContext", help);
        return box;
    };
    cbSuppressAcrobat = check(QStringLiteral("Suppress Acrobat Messages"), "cbSuppressAcrobat", false, 2120);
    cbScalePrompt = check(QStringLiteral("Prompt for Scale on Open Drawing"), "cbScalePrompt", true, 2130);
    cbSuppressAutoscale = check(QStringLiteral("Suppress Autoscale Messages"), "cbSuppressAutoscale", false, 2140);
    cbAcceptMultiple = check(QStringLiteral("Accept Multiple Drawings"), "cbAcceptMultiple", true, 2150);
    cbAcceptSingle = check(QStringLiteral("Accept Single Drawings"), "cbAcceptSingle", false, 2160);
    rgChangedDrawings = new TKroAdvOfficeRadioGroup;
    rgChangedDrawings->setObjectName(QStringLiteral("rgChangedDrawings"));
    rgChangedDrawings->SetCaption(QStringLiteral("Changed Drawings"));
    rgChangedDrawings->SetItems({ QStringLiteral("Always Save"), QStringLiteral("Prompt to Save"), QStringLiteral("Never Save") });
    rgChangedDrawings->SetColumns(1);
    // Starts on Prompt to Save. The item order is fixed by AlwaysSave (0) and ShowSave (1); item 2
    // is what remains when both are False.
    rgChangedDrawings->SetItemIndex(1);
    rgChangedDrawings->setProperty("helpContext", 2190);
    // Both radio buttons get this widget as parent, because Qt pairs auto-exclusive radio buttons
    // by their parent. It also keeps them on one row.
    auto* pdf = new QWidget;
    auto* row = new QHBoxLayout(pdf);
    row->setContentsMargins(0, 0, 0, 0);
    cbVector = new TKroAdvOfficeRadioButton(QStringLiteral("Use Vector"), pdf);
    cbVector->setObjectName(QStringLiteral("cbVector"));
    cbVector->setChecked(true);
    cbAcrobat = new TKroAdvOfficeRadioButton(QStringLiteral("Use Acrobat"), pdf);
    cbAcrobat->setObjectName(QStringLiteral("cbAcrobat"));
    row->addWidget(cbVector);
    row->addWidget(cbAcrobat);
    row->addStretch(1);
    // Inserting at count() - 1 keeps the column's last item last while the new ones line up before
    // it in list order. With one item present the first box goes to 0, the next to 1, and the old
    // item ends up at 5 after all five boxes.
    for (QWidget* w : std::initializer_list<QWidget*> {
             cbSuppressAcrobat, cbScalePrompt, cbSuppressAutoscale, cbAcceptMultiple, cbAcceptSingle })
        c->insertWidget(c->count() - 1, w);
    c->insertWidget(c->count() - 1, pdf);
    PageColumn(pgOptions, 0)->insertWidget(PageColumn(pgOptions, 0)->count() - 1, rgChangedDrawings);
}

// Adds the CAD defaults and an explanatory note to the right column of the Project page.
void TdlgAdvOSSetup_V4::buildProject()
{
    QVBoxLayout* c = PageColumn(pgProject, 1);
    gbCAD = group(QStringLiteral("CAD"));
    gbCAD->setObjectName(QStringLiteral("gbCAD"));
    auto* cad = new QVBoxLayout(gbCAD);
    cbCADColor = new TKroAdvOfficeCheckBox(QStringLiteral("Color"), gbCAD);
    cbCADColor->setObjectName(QStringLiteral("cbCADColor"));
    cbCADThick = new TKroAdvOfficeCheckBox(QStringLiteral("Thick Lines"), gbCAD);
    cbCADThick->setObjectName(QStringLiteral("cbCADThick"));
    cbCADBonW = new TKroAdvOfficeCheckBox(QStringLiteral("Black on White"), gbCAD);
    cbCADBonW->setObjectName(QStringLiteral("cbCADBonW"));
    // All three start checked, the same state DefaultPage gives them.
    for (TKroAdvOfficeCheckBox* b : { cbCADColor, cbCADThick, cbCADBonW }) {
        b->setChecked(true);
        cad->addWidget(b);
    }
    auto* note = group(QStringLiteral("Note"));
    auto* noteBox = new QVBoxLayout(note);
    noteBox->addWidget(noteLabel(QStringLiteral("These values define the initial settings when a project is created. To "
                                                "change the settings of the current project, without affecting these "
                                                "settings, use the project/drawing manager."),
        note));
    c->insertWidget(c->count() - 1, gbCAD);
    c->insertWidget(c->count() - 1, note);
}

// Adds to both columns of the Takeoff Window page and extends two groups that the base class owns,
// the toolbars and the takeoff choice.
void TdlgAdvOSSetup_V4::buildTakeoffWindow()
{
    QVBoxLayout* left = PageColumn(pgTakeoffWindow, 0);
    QVBoxLayout* c = PageColumn(pgTakeoffWindow, 1);
    cbViewToolbar = new TKroAdvOfficeCheckBox(QStringLiteral("Show View Toolbar"), gbToolbars);
    cbViewToolbar->setObjectName(QStringLiteral("cbViewToolbar"));
    cbViewToolbar->setChecked(true);
    // Relies on the base class having given gbToolbars a layout; without one this would
    // dereference null.
    gbToolbars->layout()->addWidget(cbViewToolbar);
    // Replaces the item list of the base group. The third item is the state in which
    // TakeoffCurrent and ShowAll both read False.
    setTakeoffItems({ QStringLiteral("Show Current Cell"), QStringLiteral("Show All Cells"),
        QStringLiteral("Show Selected Cells") });
    // Three items do not fit across the page's column.
    rgTakeoff->SetColumns(1);
    // Chosen after the new list is in place, so the index refers to the new items.
    rgTakeoff->SetItemIndex(0);

    rgCursor = new TKroAdvOfficeRadioGroup;
    rgCursor->setObjectName(QStringLiteral("rgCursor"));
    rgCursor->SetCaption(QStringLiteral("Cursor Style"));
    rgCursor->SetItems({ QStringLiteral("Box Cross"), QStringLiteral("Shadow Cross"), QStringLiteral("Thin Cross") });
    rgCursor->SetColumns(1);
    rgCursor->setProperty("helpContext", 2380);
    cbShowLayerPanel = new TKroAdvOfficeCheckBox(QStringLiteral("Show Layer List"));
    cbShowLayerPanel->setObjectName(QStringLiteral("cbShowLayerPanel"));
    cbShowLayerPanel->setChecked(true);
    cbAutoScroll = new TKroAdvOfficeCheckBox(QStringLiteral("Enable Auto Scroll"));
    cbAutoScroll->setObjectName(QStringLiteral("cbAutoScroll"));
    cbAutoScroll->setChecked(true);

    auto* snap = group(QStringLiteral("Snap"));
    snap->setObjectName(QStringLiteral("gbSnap"));
    auto* snapGrid = new QGridLayout(snap);
    cmbAngle = new TKroAdvComboBox(snap);
    cmbAngle->setObjectName(QStringLiteral("cmbAngle"));
    // SnapAngle passes the index in this list, not degrees: 2 means 45 deg. Reordering the items
    // would change what callers' values mean.
    cmbAngle->addItems({ QStringLiteral("None"), QStringLiteral("30 deg"), QStringLiteral("45 deg"), QStringLiteral("90 deg") });
    cmbAngle->setToolTip(QStringLiteral("Select Snap Angle"));
    cmbGrid = new TKroAdvComboBox(snap);
    cmbGrid->setObjectName(QStringLiteral("cmbGrid"));
    // SnapGrid is an index as well: 0 is no grid and 3 is 1/2".
    cmbGrid->addItems({ QStringLiteral("None"), QStringLiteral("1/8\""), QStringLiteral("1/4\""), QStringLiteral("1/2\""),
        QStringLiteral("1\"") });
    cmbGrid->setToolTip(QStringLiteral("Select Snap Grid Size"));
    snapGrid->addWidget(new TKroAdvLabel(QStringLiteral("Angle:"), snap), 0, 0);
    snapGrid->addWidget(cmbAngle, 0, 1);
    snapGrid->addWidget(new TKroAdvLabel(QStringLiteral("Grid:"), snap), 0, 2);
    snapGrid->addWidget(cmbGrid, 0, 3);

    auto* sound = group(QStringLiteral("Sound"));
    sound->setObjectName(QStringLiteral("gbSound"));
    auto* soundGrid = new QGridLayout(sound);
    cmbSoundAction = new TKroAdvComboBox(sound);
    cmbSoundAction->setObjectName(QStringLiteral("cmbSoundAction"));
    // The position is the sound number handed to playTakeoffSound. Wav File is item 8, and that
    // number is tested in several methods below, so an item inserted before it means changing all
    // of them.
    cmbSoundAction->addItems({ QStringLiteral("No Sound"), QStringLiteral("Asterisk"), QStringLiteral("Question"),
        QStringLiteral("Hand"), QStringLiteral("Exit"), QStringLiteral("Start"), QStringLiteral("Exclamation"),
        QStringLiteral("Default"), QStringLiteral("Wav File") });
    // QComboBox emits activated only when the user picks an item, not on setCurrentIndex. Code
    // that changes the selection itself must therefore update the file box on its own.
    connect(cmbSoundAction, qOverload<int>(&QComboBox::activated), this, [this] { SoundActionChosen(); });
    edtSoundFile = new TKroAdvEdit(sound);
    edtSoundFile->setObjectName(QStringLiteral("edtSoundFile"));
    // The file box and its browse button start disabled; SoundActionChosen enables them when Wav
    // File is picked.
    edtSoundFile->setEnabled(false);
    sbSoundFile = new TKroAdvGlowButton(QStringLiteral("..."), sound);
    sbSoundFile->setObjectName(QStringLiteral("sbSoundFile"));
    sbSoundFile->setEnabled(false);
    sbSoundFile->setFixedWidth(ScaleToScreen(28));
    // OnBrowseSoundFile, when set, replaces the file dialog, so the button can be driven without
    // opening a window.
    connect(sbSoundFile, &QPushButton::clicked, this, [this] {
        QString chosen;
        if (OnBrowseSoundFile)
            chosen = OnBrowseSoundFile();
        else
            chosen = QFileDialog::getOpenFileName(this, QString(), QString(), QStringLiteral("Wave Files(*.WAV *.wav)"));
        // A cancelled file dialog returns an empty string, and the file already shown then stays.
        if (!chosen.isEmpty())
            edtSoundFile->setText(chosen);
    });
    btnTestSound = new TKroAdvGlowButton(QStringLiteral("Test"), sound);
    btnTestSound->setObjectName(QStringLiteral("btnTestSound"));
    connect(btnTestSound, &QPushButton::clicked, this, [this] { btnTestSoundClick(); });
    soundGrid->addWidget(cmbSoundAction, 0, 0);
    soundGrid->addWidget(btnTestSound, 0, 1, 1, 2);
    soundGrid->addWidget(edtSoundFile, 1, 0, 1, 2);
    soundGrid->addWidget(sbSoundFile, 1, 2);

    auto* band = group(QStringLiteral("Rubberband"));
    band->setObjectName(QStringLiteral("gbRubberband"));
    auto* bandRow = new QHBoxLayout(band);
    aseRubberband = new TKroAdvSpinEdit(band);
    aseRubberband->setObjectName(QStringLiteral("aseRubberband"));
    // SetRubberbandWidth checks the same limits by hand, so change the range in both places.
    aseRubberband->setRange(1, 3);
    aseRubberband->setValue(1);
    bandRow->addWidget(new TKroAdvLabel(QStringLiteral("Line Width:"), band));
    bandRow->addWidget(aseRubberband);
    bandRow->addStretch(1);

    // Fixed positions, counted from the items the base class put in this column. Taking 3 before 4
    // places Auto Scroll directly below the layer list box. A change to the base column's order
    // shifts where these two land.
    left->insertWidget(3, cbShowLayerPanel);
    left->insertWidget(4, cbAutoScroll);
    c->insertWidget(c->count() - 1, rgCursor);
    c->insertWidget(c->count() - 1, snap);
    c->insertWidget(c->count() - 1, sound);
    c->insertWidget(c->count() - 1, band);
}

// Puts one check box in the left column of the Reports page and two groups in the right: a note
// about project settings, and the number format that applies to the whole program.
void TdlgAdvOSSetup_V4::buildReports()
{
    QVBoxLayout* left = PageColumn(pgReports, 0);
    QVBoxLayout* c = PageColumn(pgReports, 1);
    cbSuppressPrintScale = new TKroAdvOfficeCheckBox(QStringLiteral("Suppress Scale Warnings"));
    cbSuppressPrintScale->setObjectName(QStringLiteral("cbSuppressPrintScale"));
    cbSuppressPrintScale->setProperty("helpContext", 2140);
    left->insertWidget(left->count() - 1, cbSuppressPrintScale);
    auto* project = group(QStringLiteral("Project Settings"));
    auto* projectBox = new QVBoxLayout(project);
    projectBox->addWidget(noteLabel(QStringLiteral("These values define the initial settings when a project is created. "
                                                   "To change the settings of the current project, without affecting "
                                                   "these settings, use the Project/Drawing Manager."),
        project));
    auto* program = group(QStringLiteral("Program Settings"));
    auto* grid = new QGridLayout(program);
    seDecimalPlaces = new TKroAdvSpinEdit(program);
    seDecimalPlaces->setObjectName(QStringLiteral("seDecimalPlaces"));
    seDecimalPlaces->setRange(0, 4);
    // The same value PosSaverRestoring falls back on when nothing has been saved yet.
    seDecimalPlaces->setValue(2);
    cmbDecimalSep = new TKroAdvComboBox(program);
    cmbDecimalSep->setObjectName(QStringLiteral("cmbDecimalSep"));
    // The index is what gets saved: 0 Default, 1 point, 2 comma. New items belong at the end, or
    // stored settings would change their meaning.
    cmbDecimalSep->addItems({ QStringLiteral("Default"), QStringLiteral("."), QStringLiteral(",") });
    cmbDecimalSep->setCurrentIndex(0);
    grid->addWidget(new TKroAdvLabel(QStringLiteral("Decimal Places:"), program), 0, 0);
    grid->addWidget(seDecimalPlaces, 0, 1);
    grid->addWidget(new TKroAdvLabel(QStringLiteral("Decimal Separator:"), program), 1, 0);
    grid->addWidget(cmbDecimalSep, 1, 1);
    grid->addWidget(noteLabel(QStringLiteral("These settings are defined at the program level. They can not be "
                                             "modified on a project basis."),
                        program),
        2, 0, 1, 2);
    c->insertWidget(c->count() - 1, project);
    c->insertWidget(c->count() - 1, program);
}

// ---------------------------------------------------------------------------------------------

bool TdlgAdvOSSetup_V4::SuppressAcrobat() const { return cbSuppressAcrobat->isChecked(); }
void TdlgAdvOSSetup_V4::SetSuppressAcrobat(bool Value) { cbSuppressAcrobat->setChecked(Value); }
bool TdlgAdvOSSetup_V4::ScalePrompt() const { return cbScalePrompt->isChecked(); }
void TdlgAdvOSSetup_V4::SetScalePrompt(bool Value) { cbScalePrompt->setChecked(Value); }
bool TdlgAdvOSSetup_V4::SuppressAutoscale() const { return cbSuppressAutoscale->isChecked(); }
void TdlgAdvOSSetup_V4::SetSuppressAutoscale(bool Value) { cbSuppressAutoscale->setChecked(Value); }
bool TdlgAdvOSSetup_V4::MultiPreview() const { return cbAcceptMultiple->isChecked(); }
void TdlgAdvOSSetup_V4::SetMultiPreview(bool Value) { cbAcceptMultiple->setChecked(Value); }
// Inverted against the check box: the property is True when Accept Single Drawings is not checked.
bool TdlgAdvOSSetup_V4::SuppressAcceptDrawing() const { return !cbAcceptSingle->isChecked(); }
void TdlgAdvOSSetup_V4::SetSuppressAcceptDrawing(bool Value) { cbAcceptSingle->setChecked(!Value); }
bool TdlgAdvOSSetup_V4::AlwaysSave() const { return rgChangedDrawings->ItemIndex() == 0; }
// AlwaysSave and ShowSave share one radio group. True selects this property's item; False leaves
// it only if it is the current one, moving to Never Save. So after SetAlwaysSave(true),
// SetShowSave(false) keeps item 0, and setting both to False ends on item 2. If both are set to
// True, the later call wins.
void TdlgAdvOSSetup_V4::SetAlwaysSave(bool Value)
{
    if (Value)
        rgChangedDrawings->SetItemIndex(0);
    else if (rgChangedDrawings->ItemIndex() == 0)
        rgChangedDrawings->SetItemIndex(2);
}
bool TdlgAdvOSSetup_V4::ShowSave() const { return rgChangedDrawings->ItemIndex() == 1; }
void TdlgAdvOSSetup_V4::SetShowSave(bool Value)
{
    if (Value)
        rgChangedDrawings->SetItemIndex(1);
    else if (rgChangedDrawings->ItemIndex() == 1)
        rgChangedDrawings->SetItemIndex(2);
}
bool TdlgAdvOSSetup_V4::UseVector() const { return cbVector->isChecked(); }
void TdlgAdvOSSetup_V4::SetUseVector(bool Value) { cbVector->setChecked(Value); }
bool TdlgAdvOSSetup_V4::UseAcrobat() const { return cbAcrobat->isChecked(); }
void TdlgAdvOSSetup_V4::SetUseAcrobat(bool Value) { cbAcrobat->setChecked(Value); }
bool TdlgAdvOSSetup_V4::EnableAcrobat() const { return cbAcrobat->isEnabled(); }
// Only enables or greys the button; which of the two PDF choices is checked does not change.
void TdlgAdvOSSetup_V4::SetEnableAcrobat(bool Value) { cbAcrobat->setEnabled(Value); }
bool TdlgAdvOSSetup_V4::DefaultCADColor() const { return cbCADColor->isChecked(); }
void TdlgAdvOSSetup_V4::SetDefaultCADColor(bool Value) { cbCADColor->setChecked(Value); }
bool TdlgAdvOSSetup_V4::DefaultCADThickLines() const { return cbCADThick->isChecked(); }
void TdlgAdvOSSetup_V4::SetDefaultCADThickLines(bool Value) { cbCADThick->setChecked(Value); }
bool TdlgAdvOSSetup_V4::DefaultCADBonW() const { return cbCADBonW->isChecked(); }
void TdlgAdvOSSetup_V4::SetDefaultCADBonW(bool Value) { cbCADBonW->setChecked(Value); }
bool TdlgAdvOSSetup_V4::ShowViewToolbar() const { return cbViewToolbar->isChecked(); }
void TdlgAdvOSSetup_V4::SetShowViewToolbar(bool Value) { cbViewToolbar->setChecked(Value); }
int TdlgAdvOSSetup_V4::CursorStyle() const { return rgCursor->ItemIndex(); }
void TdlgAdvOSSetup_V4::SetCursorStyle(int Value) { rgCursor->SetItemIndex(Value); }
bool TdlgAdvOSSetup_V4::ShowLayerPanel() const { return cbShowLayerPanel->isChecked(); }
void TdlgAdvOSSetup_V4::SetShowLayerPanel(bool Value) { cbShowLayerPanel->setChecked(Value); }
int TdlgAdvOSSetup_V4::SnapAngle() const { return cmbAngle->currentIndex(); }
void TdlgAdvOSSetup_V4::SetSnapAngle(int Value) { cmbAngle->setCurrentIndex(Value); }
int TdlgAdvOSSetup_V4::SnapGrid() const { return cmbGrid->currentIndex(); }
void TdlgAdvOSSetup_V4::SetSnapGrid(int Value) { cmbGrid->setCurrentIndex(Value); }
bool TdlgAdvOSSetup_V4::EnableAutoScroll() const { return cbAutoScroll->isChecked(); }
void TdlgAdvOSSetup_V4::SetEnableAutoScroll(bool Value) { cbAutoScroll->setChecked(Value); }

int TdlgAdvOSSetup_V4::SoundAction() const { return cmbSoundAction->currentIndex(); }
// Shows the remembered file when Wav File is selected and clears the box for any other sound.
// Together with SetSoundFile it works in either order: with the file set first, soundFile_ holds
// it until action 8 brings it into the box.
void TdlgAdvOSSetup_V4::SetSoundAction(int Value)
{
    cmbSoundAction->setCurrentIndex(Value);
    edtSoundFile->setText(Value == 8 ? soundFile_ : QString());
}
// Reads the box, so a browsed or typed file counts, and returns an empty string unless Wav File is
// selected.
QString TdlgAdvOSSetup_V4::SoundFile() const
{
    return cmbSoundAction->currentIndex() == 8 ? edtSoundFile->text() : QString();
}
void TdlgAdvOSSetup_V4::SetSoundFile(const QString& Value)
{
    // Remembered even while another sound is selected, when the box itself has to stay empty.
    soundFile_ = Value;
    edtSoundFile->setText(cmbSoundAction->currentIndex() == 8 ? Value : QString());
}
int TdlgAdvOSSetup_V4::RubberbandWidth() const { return aseRubberband->value(); }
// Values outside 1 to 3 are ignored, not clamped: 0 or 4 leaves the current width as it was.
void TdlgAdvOSSetup_V4::SetRubberbandWidth(int Value)
{
    if (Value >= 1 && Value <= 3)
        aseRubberband->setValue(Value);
}
bool TdlgAdvOSSetup_V4::SuppressPrintScale() const { return cbSuppressPrintScale->isChecked(); }
void TdlgAdvOSSetup_V4::SetSuppressPrintScale(bool Value) { cbSuppressPrintScale->setChecked(Value); }

// Brings the file box and browse button in line with the selected sound. Leaving Wav File clears
// the box, and coming back fills it again from soundFile_.
void TdlgAdvOSSetup_V4::SoundActionChosen()
{
    const bool wav = cmbSoundAction->currentIndex() == 8;
    edtSoundFile->setText(wav ? soundFile_ : QString());
    edtSoundFile->setEnabled(wav);
    sbSoundFile->setEnabled(wav);
}

void TdlgAdvOSSetup_V4::btnTestSoundClick()
{
    const int item = cmbSoundAction->currentIndex();
    // Wav File without a file has nothing to play, so the button does nothing.
    if (item == 8 && edtSoundFile->text().isEmpty())
        return;
    playTakeoffSound(item, edtSoundFile->text());
}

// Builds the path in the public documents folder, which the users of the machine share. It neither
// creates the folder nor checks that the file exists.
QString TdlgAdvOSSetup_V4::PublicStyleFile()
{
    return QDir(publicDocumentsFolder()).filePath(QStringLiteral("Kelvane/Zorvex/StyleSets.ini"));
}

void TdlgAdvOSSetup_V4::sbStyleFileDefaultClick()
{
    const QString path = PublicStyleFile();
    if (OnMapRedirect) {
        QString mapped = internalStyleFile_;
        OnMapRedirect(path, mapped, this);
    }
    // The box has to be filled first, because ChangeStyleFile takes the new file from it.
    edtStyleFile->setText(path);
    ChangeStyleFile();
}

// Resets the visible page, or with Alt held every page from Options to Themes.
void TdlgAdvOSSetup_V4::btnDefaultClick()
{
    // queryKeyboardModifiers asks for the key state at this moment rather than the state at the
    // last event. OnQueryModifiers can supply the modifiers instead.
    const Qt::KeyboardModifiers mods
        = OnQueryModifiers ? OnQueryModifiers() : QGuiApplication::queryKeyboardModifiers();
    if (mods & Qt::AltModifier) {
        for (int page = pgOptions; page <= pgThemes; ++page)
            DefaultPage(page);
    } else {
        // The tab index is used directly as a Page value, so the tabs must stay in the order of
        // that enum.
        DefaultPage(aoPagerMain->currentIndex());
    }
}

// Resets the controls of one page; apart from the Styles page nothing is written to disk here.
// These values are separate from the start values in the build methods: Auto Scroll is built
// checked but is unchecked here, so editing one place does not change the other.
void TdlgAdvOSSetup_V4::DefaultPage(int Page)
{
    switch (Page) {
    case pgOptions:
        cbVector->setChecked(true);
        cbAcrobat->setChecked(false);
        cbSuppressAcrobat->setChecked(false);
        cbScalePrompt->setChecked(true);
        cbSuppressAutoscale->setChecked(false);
        cbAcceptSingle->setChecked(true);
        cbAcceptMultiple->setChecked(false);
        cbAutoV5->setChecked(true);
        cbFastMode->setChecked(true);
        rgChangedDrawings->SetItemIndex(1);
        cbStyles->setChecked(true);
        cbShareStyles->setChecked(false);
        cbAllowWriting->setChecked(true);
        // Recomputes tab and group visibility once the style boxes have their new values.
        ApplyStyleRule();
        break;
    case pgProject:
        rgUnits->SetItemIndex(0);
        cbDualScales->setChecked(false);
        rgDualScales->SetItemIndex(1);
        rgDualScales->setEnabled(false);
        // Comes after the units group is reset, so the list is loaded for the default units. The
        // index is chosen last, since it refers to the freshly loaded list.
        cmbRounding->LoadList(DefaultUnits());
        cmbRounding->setCurrentIndex(0);
        cbRoundUp->setChecked(false);
        cbCADColor->setChecked(true);
        cbCADBonW->setChecked(true);
        cbCADThick->setChecked(true);
        break;
    case pgTakeoffWindow:
        cbShowLayerPanel->setChecked(true);
        cbAutoScroll->setChecked(false);
        cbShowStylePanel->setChecked(false);
        cbAutoHideStyle->setChecked(true);
        cbRoundingToolbar->setChecked(false);
        cbSnapToolbar->setChecked(false);
        cbViewToolbar->setChecked(true);
        rgCursor->SetItemIndex(2);
        rgTakeoff->SetItemIndex(1);
        cmbAngle->setCurrentIndex(0);
        cmbGrid->setCurrentIndex(0);
        cmbSoundAction->setCurrentIndex(0);
        // setCurrentIndex does not emit activated, so the handler is called directly to clear and
        // disable the file box.
        SoundActionChosen();
        aseRubberband->setValue(1);
        break;
    case pgReports:
        edtRptTitle1->setText(QStringLiteral("Project:"));
        edtRptTitle2->setText(QStringLiteral("Location:"));
        edtRptTitle3->setText(QStringLiteral("Estimator:"));
        cbOnlyShowNew->setChecked(false);
        cbStyle_2nd->setChecked(false);
        cbPrintMetaFiles->setChecked(false);
        cbSuppressPrintScale->setChecked(false);
        cbCompressPDF->setChecked(false);
        break;
    case pgStyles:
        // This page overwrites a file, so it asks first, also when Alt resets all pages. Any
        // answer but Yes skips only this page; Themes is still reset afterwards.
        if (Message(QStringLiteral("Zorvex"),
                QStringLiteral("Are you sure you want to restore the styles to the installed values?"), mtWarning,
                mbYesNo)
            == mrYes)
            restoreInstalledStyles();
        break;
    case pgThemes:
        SetSetupTheme(DefaultTheme());
        break;
    default:
        break;
    }
}

// Copies the installed style sets over the public file and then points the dialog at that file,
// even if another style file was in use before.
void TdlgAdvOSSetup_V4::restoreInstalledStyles()
{
    const QString installed = QDir(InstallPath()).filePath(QStringLiteral("StyleSets.ini"));
    const QString target = PublicStyleFile();
    try {
        QFile source(installed);
        if (!source.open(QIODevice::ReadOnly))
            throw Exception(QStringLiteral("Cannot read ") + installed);
        // The whole source is read before the target is touched, so an unreadable installed file
        // leaves the existing style sets as they are.
        const QByteArray bytes = source.readAll();
        // The target folder may not exist yet, and the write needs it.
        QDir().mkpath(QFileInfo(target).absolutePath());
        writeFileAtomically(target, bytes);
    } catch (const std::exception&) {
        Message(QStringLiteral("Zorvex"), QStringLiteral("Restoring the styles failed."), mtError, mbOKOnly);
        return;
    }
    edtStyleFile->setText(target);
    internalStyleFile_ = target;
    if (OnChangeStyleFile) {
        // The owner receives the pointer by reference and may replace it. Starting from the
        // current list means an owner that assigns nothing leaves the editor with the one it had.
        TStyleStringList* list = frmStyleSet1->SetList;
        OnChangeStyleFile(target, list, this);
        frmStyleSet1->SetList = list;
        // The owner may hand back null; the editor is only initialized when there is a list to
        // show.
        if (list)
            frmStyleSet1->Initialize();
    }
}

// Loads the number format from the "Print Preview" section, not from the section the dialog itself
// uses.
void TdlgAdvOSSetup_V4::PosSaverRestoring(TKroSaver* Sender)
{
    TdlgAdvSetup_Base::PosSaverRestoring(Sender);
    // The saver has one current section, so it is remembered here and put back at the end;
    // otherwise later reads through the same saver would look in "Print Preview".
    const QString previous = Sender->IniSection();
    Sender->SetIniSection(QStringLiteral("Print Preview"));
    seDecimalPlaces->setValue(Sender->restoreInteger(QStringLiteral("Decimal Places"), 2));
    const int separator = Sender->restoreInteger(QStringLiteral("Thousands Seperator"), 0);
    // A stored index outside the list falls back to Default: 2 selects the comma, while 3 or -1
    // becomes 0.
    cmbDecimalSep->setCurrentIndex(separator >= 0 && separator < cmbDecimalSep->count() ? separator : 0);
    Sender->SetIniSection(previous);
}

void TdlgAdvOSSetup_V4::PosSaverSaving(TKroSaver* Sender)
{
    // The base class does its saving whatever the result; the number format below is stored only
    // after OK.
    TdlgAdvSetup_Base::PosSaverSaving(Sender);
    // Returns before the section is switched, so there is nothing to put back on this path.
    if (result() != mrOk)
        return;
    const QString previous = Sender->IniSection();
    Sender->SetIniSection(QStringLiteral("Print Preview"));
    Sender->saveInteger(QStringLiteral("Decimal Places"), seDecimalPlaces->value());
    // Stores the index of the decimal separator box. The key text must match the one in
    // PosSaverRestoring letter for letter, or the saved choice would not be found again.
    Sender->saveInteger(QStringLiteral("Thousands Seperator"), cmbDecimalSep->currentIndex());
    Sender->SetIniSection(previous);
}

} // namespace zorvex
